// zynlib/xml/xmlmanagerpatches.cpp
// Patch and merge files: finding them and applying them to a base document.
#include "zynlib/xml/xmlmanager.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"
#include "zynlib/io/fileloader.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/pathname.h"
#include "zynlib/core/smem.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmlmanagerinternal.h"

using ZynLib::FileIO;

using namespace ZynLib::XMLManagerDetail;

namespace {

// --- patches ------------------------------------------------------------------------------

bool IsNamed(const xmlNode* node, const char* name) {
    return node && node->name && ZynLib::EqualsNoCase(Text(node->name), name);
}

// One evaluation of a patch's path expression; frees everything it made.
class PathQuery {
public:
    PathQuery(xmlDoc* doc, const std::string& expression) {
        context_ = xmlXPathNewContext(doc);
        if (context_)
            result_ = xmlXPathEvalExpression(BAD_CAST expression.c_str(), context_);
    }
    ~PathQuery() {
        xmlXPathFreeObject(result_);
        xmlXPathFreeContext(context_);
    }
    bool HasContext() const { return context_ != nullptr; }
    xmlXPathObject* Result() const { return result_; }

private:
    xmlXPathContext* context_ = nullptr;
    xmlXPathObject* result_ = nullptr;
};

class PatchApplier {
public:
    PatchApplier(xmlDoc* base, const std::string& patchName, uint32_t extension)
        : base_(base), file_(patchName), tag_(std::to_string(extension)) {}

    void ApplyDiff(xmlNode* diffRoot) {
        for (xmlNode* op = diffRoot->children; op; op = op->next)
            if (op->type == XML_ELEMENT_NODE)
                ApplyOperation(op);
    }

    void Merge(xmlNode* baseRoot, xmlNode* patchRoot) {
        for (xmlAttr* attr = patchRoot->properties; attr; attr = attr->next) {
            if (attr->ns)
                continue;
            XMLText value(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr)));
            xmlNewProp(baseRoot, attr->name, value.get());
        }
        for (xmlNode* child = patchRoot->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                xmlAddChild(baseRoot, TaggedCopy(child));
            } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                xmlNodeAddContent(baseRoot, child->content);
            }
        }
    }

private:
    // The element copied into the base, marked with the extension that supplied it.
    xmlNode* TaggedCopy(xmlNode* element) {
        xmlSetProp(element, BAD_CAST "xxi", BAD_CAST tag_.c_str());
        return xmlDocCopyNode(element, base_, 1);
    }

    void PathMessage(const char* text, const std::string& path, const char* tail) const {
        std::string format = text;
        format += " in %s file '%s'.%s";
        Debug::Error(format.c_str(), path.c_str(), "patch", file_.c_str(), tail);
    }

    bool Condition(const std::string& expression, bool silent) const {
        PathQuery query(base_, expression);
        if (!query.HasContext()) {
            if (!silent)
                PathMessage("Unable to create evaluation context for path '%s'", expression, " Assuming condition true.");
            return true;
        }
        if (!query.Result()) {
            if (!silent)
                PathMessage("Unable to evaluate xpath expression for path '%s'", expression, " Assuming condition true.");
            return true;
        }
        return xmlXPathCastToBoolean(query.Result()) != 0;
    }

    void ApplyOperation(xmlNode* op) {
        const char* name = Text(op->name);
        if (!IsNamed(op, "add") && !IsNamed(op, "replace") && !IsNamed(op, "remove")) {
            Debug::Error("Unknown node '%s' in XML patch file '%s'. Skipping node.", name, file_.c_str());
            return;
        }
        std::string sel, type, pos;
        bool silent = false;
        bool condition = true;
        // Attributes in document order: a "silent" after "if" does not quiet that "if".
        for (xmlAttr* attr = op->properties; attr; attr = attr->next) {
            XMLText value(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr)));
            const std::string text = Text(value.get());
            const std::string_view key = Text(attr->name);
            if (ZynLib::EqualsNoCase(key, "sel"))
                sel = text;
            else if (ZynLib::EqualsNoCase(key, "type"))
                type = text;
            else if (ZynLib::EqualsNoCase(key, "pos"))
                pos = text;
            else if (ZynLib::EqualsNoCase(key, "silent"))
                silent = ZynLib::GetXMLBoolProperty(op, Text(attr->name), silent);
            else if (ZynLib::EqualsNoCase(key, "if"))
                condition = Condition(text, silent);
        }
        if (sel.empty()) {
            Debug::Error("Missing 'sel' attribute in '%s' node in patch file '%s'. Skipping node.", name,
                         file_.c_str());
            return;
        }
        if (!condition)
            return;

        xmlNode* target = nullptr;
        {
            // The query is gone before the document changes: freeing its node set reads the nodes.
            PathQuery query(base_, sel);
            const char* failure = nullptr;
            if (!query.HasContext())
                failure = "Unable to create evaluation context for path '%s'";
            else if (!query.Result())
                failure = "Unable to evaluate xpath expression for path '%s'";
            else if (query.Result()->type != XPATH_NODESET || xmlXPathNodeSetIsEmpty(query.Result()->nodesetval))
                failure = "No matching node for path '%s'";
            else if (query.Result()->nodesetval->nodeNr > 1)
                failure = "Multiple matching nodes for path '%s'";
            else if (query.Result()->nodesetval->nodeTab[0]->type == XML_NAMESPACE_DECL)
                failure = "No matching node for path '%s'";   // a copy that dies with the query
            if (failure) {
                if (!silent)
                    PathMessage(failure, sel, " Skipping node.");
                return;
            }
            target = query.Result()->nodesetval->nodeTab[0];
        }
        if (IsNamed(op, "remove"))
            Remove(target);
        else
            Insert(op, target, sel, type, pos, IsNamed(op, "replace"));
    }

    void Remove(xmlNode* target) {
        switch (target->type) {
        case XML_ATTRIBUTE_NODE:
            xmlRemoveProp(reinterpret_cast<xmlAttr*>(target));
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (target->parent && target->parent->type == XML_ELEMENT_NODE)
                xmlNodeSetContent(target->parent, nullptr);
            break;
        case XML_ELEMENT_NODE:
            xmlUnlinkNode(target);
            xmlFreeNode(target);
            break;
        default:
            break;
        }
    }

    void Insert(xmlNode* op, xmlNode* target, const std::string& sel, const std::string& type, const std::string& pos,
                bool replace) {
        const bool attributeType = !type.empty() && type[0] == '@';
        xmlNode* inserted = nullptr;
        for (xmlNode* child = op->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                if (inserted) {
                    inserted = xmlAddNextSibling(inserted, TaggedCopy(child));
                } else if (replace) {
                    inserted = ReplaceTarget(target, child, sel);
                    if (inserted)
                        target = inserted;   // the old target is freed; later children see the new one
                } else if (attributeType) {
                    Debug::Error("Cannot add a node as an attribute '%s' for path '%s' node in patch file '%s'. "
                                 "Skipping node.",
                                 type.c_str(), sel.c_str(), file_.c_str());
                } else {
                    inserted = AddElement(target, child, sel, pos);
                }
            } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                target = InsertText(target, child->content, sel, type, replace, attributeType);
            }
        }
    }

    xmlNode* AddElement(xmlNode* target, xmlNode* child, const std::string& sel, const std::string& pos) {
        const bool asChild = pos.empty() || ZynLib::EqualsNoCase(pos, "prepend");
        const bool asSibling = ZynLib::EqualsNoCase(pos, "before") || ZynLib::EqualsNoCase(pos, "after");
        if (!asChild && !asSibling) {
            Debug::Error("Invalid pos attribute '%s' for path '%s' node in patch file '%s'. Skipping node.",
                         pos.c_str(), sel.c_str(), file_.c_str());
            return nullptr;
        }
        // Children go into elements only, siblings only beside an element's children: a
        // second root or an element inside text would make the document malformed.
        const bool fits = asChild ? target->type == XML_ELEMENT_NODE
                                  : target->parent && target->parent->type == XML_ELEMENT_NODE;
        if (!fits) {
            Debug::Error("Cannot add a node at '%s' for path '%s' node in patch file '%s'. Skipping node.",
                         pos.c_str(), sel.c_str(), file_.c_str());
            return nullptr;
        }
        xmlNode* copy = TaggedCopy(child);
        if (pos.empty())
            return xmlAddChild(target, copy);
        if (ZynLib::EqualsNoCase(pos, "prepend"))
            return target->children ? xmlAddPrevSibling(target->children, copy) : xmlAddChild(target, copy);
        if (ZynLib::EqualsNoCase(pos, "before"))
            return xmlAddPrevSibling(target, copy);
        return xmlAddNextSibling(target, copy);
    }

    xmlNode* ReplaceTarget(xmlNode* target, xmlNode* child, const std::string& sel) {
        if (target->type != XML_ELEMENT_NODE && target->type != XML_COMMENT_NODE) {
            Debug::Error("Cannot replace a node with an attribute or text for path '%s' node in patch file '%s'. "
                         "Skipping node.",
                         sel.c_str(), file_.c_str());
            return nullptr;
        }
        if (!target->parent) {
            Debug::Error("Cannot replace root node for path '%s' node in patch file '%s'. Skipping node.", sel.c_str(),
                         file_.c_str());
            return nullptr;
        }
        xmlNode* copy = TaggedCopy(child);
        xmlReplaceNode(target, copy);
        xmlFreeNode(target);
        return copy;
    }

    // Returns the node that stands for the target afterwards (a text target is replaced).
    xmlNode* InsertText(xmlNode* target, const xmlChar* text, const std::string& sel, const std::string& type,
                        bool replace, bool attributeType) {
        if (!replace) {
            if (attributeType) {
                if (target->type == XML_ELEMENT_NODE && type.size() > 1)
                    xmlSetProp(target, BAD_CAST type.c_str() + 1, text);
            } else if (target->type == XML_ELEMENT_NODE) {
                xmlNodeAddContent(target, text);
            }
            return target;
        }
        if (target->type == XML_ATTRIBUTE_NODE) {
            xmlNodeSetContent(target, text);
            return target;
        }
        if ((target->type == XML_TEXT_NODE || target->type == XML_CDATA_SECTION_NODE) && target->parent &&
            target->parent->type == XML_ELEMENT_NODE) {
            xmlNode* parent = target->parent;
            xmlNodeSetContent(parent, text);   // frees the old text node
            return parent->children ? parent->children : parent;
        }
        Debug::Error("Cannot replace a node as an attribute or text for path '%s' node in patch file '%s'. "
                     "Skipping node.",
                     sel.c_str(), file_.c_str());
        return target;
    }

    xmlDoc* base_;
    const std::string& file_;
    std::string tag_;
};

}  // namespace

void XMLManager::FindFiles(PatchList& patches, const char* fileName, bool personal, bool alwaysOnOnly, bool gzFirst,
                           bool numbered, bool includeOnlineExtension) const {
    if (!fileName || !FileIO::Get())
        return;
    const char* extensions = GetExtensionList(!gzFirst);
    // The first missing number ends the parts: a later one is an orphan, not a part.
    for (int number = 1; numbered; ++number) {
        std::string name = std::string(fileName) + "_" + std::to_string(number);
        if (!FileIO::FindFile(name, extensions, 0, personal, true, true).found)
            break;
        patches.push_back({std::move(name), personal, 0});
    }
    // Files of the personal folder have no extension variants.
    if (personal || !fileVariantFinder_)
        return;
    fileVariantFinder_(patches, fileName, extensions, alwaysOnOnly, includeOnlineExtension);
}

XMLDocPtr XMLManager::LoadWithPatches(const char* fileName, const char* ext, bool personal, const PatchList& patches,
                                      int32_t verify, const char* schema, bool validate) {
    const std::string baseName = fileName ? fileName : "";
    XMLDocPtr base = LoadDocument(baseName, ext, personal, verify, schema, validate);
    if (!base || patches.empty() || !xmlDocGetRootElement(base.get()))
        return base;
    for (const PatchFile& patchFile : patches) {
        XMLDocPtr patch = LoadDocument(patchFile.name, ext, patchFile.personal, verify, schema, validate);
        if (!patch) {
            Debug::Error("Error loading from XML merge/patch file '%s'. Check the log for further information. "
                         "Skipping file.",
                         patchFile.name.c_str());
            continue;
        }
        xmlNode* patchRoot = xmlDocGetRootElement(patch.get());
        if (!patchRoot) {
            Debug::Error("Root node is missing in file '%s' while loading '%s'. Skipping file.",
                         patchFile.name.c_str(), baseName.c_str());
            continue;
        }
        // Re-read each time: a patch may have removed or replaced the root.
        xmlNode* baseRoot = xmlDocGetRootElement(base.get());
        PatchApplier applier(base.get(), patchFile.name, patchFile.extension);
        if (IsNamed(patchRoot, "diff")) {
            applier.ApplyDiff(patchRoot);
        } else if (baseRoot && baseRoot->name && IsNamed(patchRoot, Text(baseRoot->name))) {
            applier.Merge(baseRoot, patchRoot);
        } else {
            Debug::Error("Root node name '%s' in file '%s' is not 'diff' for patch file or '%s' for merge file while "
                         "loading '%s'. Skipping file.",
                         patchRoot->name ? Text(patchRoot->name) : "(none)", patchFile.name.c_str(),
                         baseRoot && baseRoot->name ? Text(baseRoot->name) : "(none)", baseName.c_str());
        }
    }
    return base;
}
