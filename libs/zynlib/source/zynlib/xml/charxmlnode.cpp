// zynlib/xml/charxmlnode.cpp
#include "zynlib/xml/charxmlnode.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include "zynlib/text/numbertext.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmlmanager.h"

namespace ZynLib {
namespace {

const char* AsText(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

struct XMLCharFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XMLCharPtr = std::unique_ptr<xmlChar, XMLCharFree>;

CharXMLNode::Ptr BuildNode(const xmlNode* element) {
    auto node = std::make_unique<CharXMLNode>(AsText(element->name));
    node->line = uint32_t(xmlGetLineNo(element) > 0 ? xmlGetLineNo(element) : 0);
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        XMLCharPtr value(xmlNodeListGetString(element->doc, attribute->children, 1));
        node->attributes.push_back({AsText(attribute->name), value ? AsText(value.get()) : ""});
    }
    std::string text;
    bool hasText = false;
    for (const xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            node->children.push_back(BuildNode(child));
        } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (child->content)
                text += AsText(child->content);
            hasText = true;
        }
    }
    if (hasText)
        node->text = std::move(text);
    return node;
}

xmlNode* BuildElement(xmlDoc* doc, const CharXMLNode& node) {
    xmlNode* element = xmlNewDocNode(doc, nullptr, BAD_CAST(node.name ? node.name->c_str() : ""), nullptr);
    for (const CharXMLAttribute& attribute : node.attributes)
        xmlSetProp(element, BAD_CAST attribute.name.c_str(), BAD_CAST attribute.value.c_str());
    if (node.text && !node.text->empty())
        xmlAddChild(element, xmlNewDocTextLen(doc, BAD_CAST node.text->data(), int(node.text->size())));
    for (const CharXMLNode::Ptr& child : node.children) {
        if (child->IsComment())
            xmlAddChild(element, xmlNewDocComment(doc, BAD_CAST(child->text ? child->text->c_str() : "")));
        else
            xmlAddChild(element, BuildElement(doc, *child));
    }
    return element;
}

}  // namespace

bool CharXMLNode::IsNamed(std::string_view other) const {
    return !IsComment() && name && EqualsNoCase(*name, other);
}

CharXMLNode::Ptr CharXMLNode::Clone() const {
    auto copy = std::make_unique<CharXMLNode>();
    copy->flags = flags;
    copy->line = line;
    copy->name = name;
    copy->text = text;
    for (const CharXMLAttribute& attribute : attributes)
        copy->attributes.push_back(attribute);
    for (const Ptr& child : children)
        copy->children.push_back(child->Clone());
    return copy;
}

CharXMLNode& CharXMLNode::AddChild(std::string elementName) {
    return *children.emplace_back(std::make_unique<CharXMLNode>(std::move(elementName)));
}

void CharXMLNode::RemoveChild(size_t index) {
    if (index < children.size())
        children.erase(index);
}

const CharXMLAttribute* CharXMLNode::FindAttribute(std::string_view attributeName) const {
    for (const CharXMLAttribute& attribute : attributes)
        if (EqualsNoCase(attribute.name, attributeName))
            return &attribute;
    return nullptr;
}

void CharXMLNode::SetAttribute(std::string_view attributeName, std::string_view value) {
    for (CharXMLAttribute& attribute : attributes)
        if (EqualsNoCase(attribute.name, attributeName)) {
            attribute.value = value;
            return;
        }
    attributes.push_back({std::string(attributeName), std::string(value)});
}

uint32_t CharXMLNode::GetAttributeInt(std::string_view attributeName, uint32_t defaultValue) const {
    const CharXMLAttribute* attribute = FindAttribute(attributeName);
    if (!attribute || attribute->value.empty())
        return defaultValue;
    bool error = false;
    const uint32_t value = ParseUInt32(attribute->value.c_str(), 10, ';', nullptr, &error, defaultValue);
    return error ? defaultValue : value;
}

void CharXMLDoc::Load(const char* fileName, bool personal, const char* extensions) {
    root_.reset();
    errorText_.clear();
    const std::string name = fileName ? fileName : "";
    XMLManager* manager = XMLManager::Get();
    XMLDocPtr doc = manager ? manager->LoadWithPatches(name.c_str(), extensions, personal, {}, 3, "", false) : nullptr;
    if (!doc) {
        errorText_ = "Error loading from XML file '" + name + "'. Check the log for further information.";
        return;
    }
    if (const xmlNode* element = xmlDocGetRootElement(doc.get()))
        root_ = BuildNode(element);
}

bool CharXMLDoc::Save(const CharXMLNode& root, const char* fileName, bool personal, bool indent, bool sign) {
    XMLDocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
    if (!doc)
        return false;
    xmlDocSetRootElement(doc.get(), BuildElement(doc.get(), root));
    std::string path = fileName ? fileName : "";
    path += ".xml";
    const std::string masked = XMLManager::MaskFilename(path, "", personal, 0, 3, sign);
    // The masked name routes the bytes through the XML manager's output, which writes a
    // temporary file and renames it into place only when everything (signature included)
    // succeeded.
    return xmlSaveFormatFileEnc(masked.c_str(), doc.get(), "UTF-8", indent ? 1 : 0) >= 0;
}

}  // namespace ZynLib
