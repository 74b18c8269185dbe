// zynlib/xml/xmldocbase.cpp
#include "zynlib/xml/xmldocbase.h"

#include <libxml/xmlIO.h>

#include "zynlib/core/debuglog.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmlmanager.h"

using ZynLib::XMLNode;

namespace {

// The options of every streamed read: never the network, never external entities or DTDs.
constexpr int kStreamOptions = XML_PARSE_PEDANTIC | XML_PARSE_NOBLANKS | XML_PARSE_NONET;

const char* AsText(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

}  // namespace

// The output of StartWritingFile: the XML manager's output of the masked name, with the
// result of its close kept so that a failed signature or rename fails FinishWriting.
struct XMLDocCore::OutputState {
    void* context = nullptr;
    bool closeFailed = false;
    // The document's writer, which closes this output when it is freed: a document it
    // could not write whole must not replace the old file, whatever the cause.
    const ZynLib::XMLWriteHandlerBase* writer = nullptr;

    static int Write(void* state, const char* buffer, int length) {
        return XMLManager::OutputWriteCallback(static_cast<OutputState*>(state)->context, buffer, length);
    }
    static int Close(void* state) {
        auto* self = static_cast<OutputState*>(state);
        if (!self->writer || self->writer->HasFailed())
            XMLManager::AbandonOutput(self->context);
        const int result = XMLManager::OutputCloseCallback(self->context);
        self->context = nullptr;
        self->closeFailed = result < 0;
        return result;
    }
};

XMLDocCore::XMLDocCore(uint8_t formatFlags) : options_(formatFlags) {}

XMLDocCore::~XMLDocCore() {
    CloseReader();
    writer_.reset();
    root_.reset();
}

void XMLDocCore::SetKeepComments(bool keep) {
    options_ = keep ? uint8_t(options_ | OptionKeepComments) : uint8_t(options_ & ~OptionKeepComments);
}

void XMLDocCore::CloseReader() {
    // The format reader's destructor stops a read-ahead job before the reader is freed.
    reader_.reset();
}

void XMLDocCore::FailLoad(const char* fileName) {
    root_.reset();
    CloseReader();
    errorText_ = std::string("Error loading from XML file '") + fileName + "'. Check the log for further information.";
}

void XMLDocCore::Load(const char* fileName, bool personal, bool rootOnly, const char* schema, bool loaderMode,
                      uint64_t maxSize, bool markedExtensionsOnly, bool validate, bool preferGz, bool mergeFiles,
                      bool readAhead, bool withVentureExtension) {
    if (!fileName)
        fileName = "";
    if (!schema)
        schema = "";
    if (!loaderMode && *schema)
        Debug::Error("XMLDocBase::Load() - Given parameters specify not using the loader-mode and specify a schema not "
                     "validate the XML file against for loading: '%s'. Schemafile-validation is only supported in "
                     "loader-mode. Validation will be skipped.",
                     fileName);
    XMLManager* manager = XMLManager::Get();
    const bool whole = loaderMode || (manager && manager->IsValidationEnabled());

    root_.reset();
    CloseReader();
    errorText_.clear();
    fileName_ = std::string(fileName) + (preferGz ? ".(xml.gz|xml)" : ".(xml|xml.gz)");

    if (!manager) {
        Debug::Error("XMLDocBase::Load(): No XML manager to open '%s'", fileName);
        FailLoad(fileName);
        return;
    }
    XMLManager::PatchList patches;
    manager->FindFiles(patches, fileName, personal, markedExtensionsOnly, preferGz, mergeFiles, withVentureExtension);
    const char* extensions = XMLManager::GetExtensionList(!preferGz);

    if (!whole && patches.empty()) {
        LoadStreamed(fileName, extensions, personal, rootOnly, maxSize, readAhead);
        return;
    }

    XMLDocPtr document = manager->LoadWithPatches(fileName, extensions, personal, patches, 3, schema, validate);
    if (!document) {
        FailLoad(fileName);
        return;
    }
    const xmlNode* element = xmlDocGetRootElement(document.get());
    if (!element) {
        errorText_ = "Missing root node in XML file '" + std::string(fileName) + "'.";
        return;
    }
    if (ZynLib::EqualsNoCase(AsText(element->name), "diff")) {
        errorText_ = "Ignoring root node '" + std::string(AsText(element->name)) + "' in XML file '" + fileName + "'.";
        return;
    }
    auto root = std::make_unique<XMLNode>();
    BuildFromDocument(*root, element);
    root_ = std::move(root);
}

void XMLDocCore::LoadStreamed(const char* fileName, const char* extensions, bool personal, bool rootOnly,
                              uint64_t maxSize, bool readAhead) {
    std::string path(fileName);
    const std::string masked = XMLManager::MaskFilename(path, extensions, personal, maxSize);
    xmlTextReaderPtr textReader = xmlReaderForFile(masked.c_str(), nullptr, kStreamOptions);
    if (!textReader) {
        FailLoad(fileName);
        return;
    }
    reader_ = CreateReadHandler(textReader);

    XMLNode::Ptr root;
    for (;;) {
        if (!reader_->ReadNode(root, nullptr, nullptr, 0)) {
            FailLoad(fileName);
            return;
        }
        if (!root) {
            // The input held no element.
            if (!rootOnly)
                CloseReader();
            return;
        }
        // Comments before the root are never part of the tree.
        if (!root->IsComment())
            break;
    }

    if (root->HasFailed()) {
        FailLoad(fileName);
        return;
    }
    if (rootOnly) {
        const bool empty = root->IsEmptyElement();
        root_ = std::move(root);
        if (readAhead && !empty)
            reader_->StartAsyncRead();
        return;
    }
    reader_->ReadTree(*root);
    // Read on to the end, so that a document broken after the root's end tag is not taken as sound.
    bool sound = !root->HasFailed();
    while (sound) {
        XMLNode::Ptr rest;
        if (!reader_->ReadNode(rest, nullptr, nullptr, 0))
            sound = false;
        else if (!rest)
            break;
    }
    if (!sound) {
        FailLoad(fileName);
        return;
    }
    root_ = std::move(root);
    CloseReader();
}

bool XMLDocCore::LoadFromMemory(const char* text, int32_t length) {
    root_.reset();
    fileName_.clear();
    XMLManager* manager = XMLManager::Get();
    XMLDocPtr document;
    if (manager && length >= 0)
        document = manager->LoadDocumentFromMemory(text, size_t(length), "", nullptr, false);
    if (!document) {
        errorText_ = "Error loading ''. Check the log for further information.";
        return false;
    }
    const xmlNode* element = xmlDocGetRootElement(document.get());
    if (!element) {
        errorText_ = "Missing root node in XML ''.";
        return false;
    }
    if (ZynLib::EqualsNoCase(AsText(element->name), "diff")) {
        errorText_ = "Ignoring root node '" + std::string(AsText(element->name)) + "' in XML ''.";
        return false;
    }
    auto root = std::make_unique<XMLNode>();
    BuildFromDocument(*root, element);
    root_ = std::move(root);
    return true;
}

void XMLDocCore::ReadTree(XMLNode& node) {
    if (reader_)
        reader_->ReadTree(node);
}

bool XMLDocCore::WriteTree(XMLNode& node, bool skipWhenEmpty) {
    using Writer = ZynLib::XMLWriteHandlerBase;
    if (skipWhenEmpty && node.attributes.empty() && node.children.empty() && (!node.text || node.text->empty()))
        return true;
    if (!writer_)
        return false;
    static const std::string noSchema;
    bool written;
    if (node.IsComment() && !KeepsComments()) {
        written = true;
    } else if (node.IsStreamed()) {
        XMLNode::Ptr none;
        written = writer_->IsAsync() ? writer_->Post(Writer::CommandEndElement, none, std::string())
                                     : writer_->EndElement();
    } else {
        const std::string& schema = &node == root_.get() && !node.IsComment() ? schemaLocation_ : noSchema;
        if (writer_->IsAsync()) {
            // The writer job takes the content; this node stays to be filled again.
            XMLNode::Ptr handOver = writer_->TakeSpareNode();
            handOver->TakeContentFrom(node);
            written = writer_->Post(schema.empty() ? Writer::CommandWriteNode : Writer::CommandWriteNodeWithSchema,
                                    handOver, schema);
            if (!written)
                node.TakeContentFrom(*handOver);
        } else {
            written = writer_->WriteNode(node, schema);
        }
    }
    if (written)
        node.Clear();
    return written;
}

XMLNode& XMLDocCore::InitRoot(int32_t keyId) {
    root_ = std::make_unique<XMLNode>(uint8_t(options_ & ZynLib::XMLNodeFlag::FormatBits), keyId);
    return *root_;
}

bool XMLDocCore::StartStreamed(XMLNode& node) {
    node.flags |= ZynLib::XMLNodeFlag::Streamed;
    if (!writer_)
        return false;
    const char* name = writer_->FormatName(node.key);
    if (writer_->IsAsync()) {
        XMLNode::Ptr none;
        return writer_->Post(ZynLib::XMLWriteHandlerBase::CommandStartElement, none, name);
    }
    return writer_->StartElement(name);
}

bool XMLDocCore::StartWriting(xmlTextWriterPtr writer, bool indent) {
    writer_ = CreateWriteHandler(writer, indent);
    return writer_->IsOpen();
}

bool XMLDocCore::StartWritingFile(const std::string& maskedName, bool indent) {
    auto output = std::make_unique<OutputState>();
    output->context = XMLManager::OutputOpenCallback(maskedName.c_str());
    if (!output->context) {
        Debug::Error("XMLDocBase::StartWritingFile(): Cannot open '%s' for writing", maskedName.c_str());
        return false;
    }
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(&OutputState::Write, &OutputState::Close, output.get(), nullptr);
    if (!buffer) {
        OutputState::Close(output.get());
        Debug::Error("XMLDocBase::StartWritingFile(): Cannot open '%s' for writing", maskedName.c_str());
        return false;
    }
    // From here the buffer owns the output and closes it; the state outlives the writer.
    xmlTextWriterPtr writer = xmlNewTextWriter(buffer);
    if (!writer) {
        xmlOutputBufferClose(buffer);
        Debug::Error("XMLDocBase::StartWritingFile(): Cannot open '%s' for writing", maskedName.c_str());
        return false;
    }
    output_ = std::move(output);
    const bool started = StartWriting(writer, indent);
    output_->writer = writer_.get();
    return started;
}

bool XMLDocCore::StartAsyncWrite() { return writer_ && writer_->StartAsyncWrite(); }

bool XMLDocCore::FinishWriting() {
    if (!writer_)
        return false;
    bool finished = writer_->Finish();
    writer_.reset();
    if (output_) {
        finished = finished && !output_->closeFailed;
        output_.reset();
    }
    return finished;
}

std::string XMLDocumentToString(const xmlDoc* document) {
    XMLBufferPtr buffer = XMLManager::SaveDocumentToBuffer(document, true, false, "utf-8");
    if (!buffer)
        return std::string();
    return std::string(AsText(xmlBufferContent(buffer.get())), size_t(xmlBufferLength(buffer.get())));
}
