// zynlib/xml/xmldocbase.h
#pragma once
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <cstdint>
#include <memory>
#include <string>

#include "zynlib/xml/xmlnode.h"

// The document of one XML format: the loaded or written tree and the handlers that read or
// write it. Load is the one road by which library importers, databases, game starts,
// scripts, settings and saved games read their files; it hides the ".xml"/".xml.gz"
// variants, the numbered part files, extension patches, validation, and the choice between
// a streamed read and a whole-document read. Used by one thread at a time.
//
// After Load: a non-empty error text means the load failed (the caller logs it with its
// own prefix and skips the file); else a root means the tree is loaded; else the file held
// no element at all.
class XMLDocCore {
public:
    // Bits of the option byte.
    static constexpr uint8_t OptionFormatB1 = 0x01;
    static constexpr uint8_t OptionFormatB2 = 0x02;
    static constexpr uint8_t OptionKeepComments = 0x08;

    // Closes the reader, finishes the writer (logging when that fails), then frees the tree.
    virtual ~XMLDocCore();
    XMLDocCore(const XMLDocCore&) = delete;
    XMLDocCore& operator=(const XMLDocCore&) = delete;

    ZynLib::XMLNode* GetRoot() { return root_.get(); }
    const ZynLib::XMLNode* GetRoot() const { return root_.get(); }
    // Hands the tree over to the caller; the document keeps no root.
    ZynLib::XMLNode::Ptr TakeRoot() { return std::move(root_); }
    // The loaded name with its variants, e.g. "libraries/wares.(xml|xml.gz)"; "" after LoadFromMemory.
    const std::string& GetFileName() const { return fileName_; }
    const std::string& GetErrorText() const { return errorText_; }
    // Written as "xsi:noNamespaceSchemaLocation" on the root element.
    const std::string& GetSchemaLocation() const { return schemaLocation_; }
    void SetSchemaLocation(std::string location) { schemaLocation_ = std::move(location); }
    uint8_t GetOptions() const { return options_; }
    bool KeepsComments() const { return options_ & OptionKeepComments; }
    // Comments are kept on reading and written on writing.
    void SetKeepComments(bool keep);

    // Present only while a read stays open (after a rootOnly load): the caller reads the
    // root's children through it (ReadQueuedNode serves both modes).
    ZynLib::XMLReadHandlerBase* GetReadHandler() { return reader_.get(); }
    ZynLib::XMLWriteHandlerBase* GetWriteHandler() { return writer_.get(); }

    // Reads the data file `fileName` (path without extension, relative to the game data or,
    // with `personal`, to the personal folder). See the class comment for the outcome.
    // rootOnly: streamed reads stop after the root element and leave the reader open.
    // schema: XSD to validate against, only used when the whole document is read.
    // loaderMode: read the whole document first. maxSize: streamed reads read at most this
    // many bytes (0: all). markedExtensionsOnly: patches only from marked extensions.
    // validate: validate whole documents. preferGz: ".xml.gz" before ".xml". mergeFiles:
    // also merge the numbered part files. readAhead: with rootOnly, a job reads ahead.
    // withVentureExtension: also patches of the online-venture extension in the game folder.
    void Load(const char* fileName, bool personal = false, bool rootOnly = false, const char* schema = "",
              bool loaderMode = false, uint64_t maxSize = 0, bool markedExtensionsOnly = false, bool validate = false,
              bool preferGz = false, bool mergeFiles = false, bool readAhead = false, bool withVentureExtension = true);
    // Builds the tree from XML text in memory; false (with the error text) when it fails.
    [[nodiscard]] bool LoadFromMemory(const char* text, int32_t length);

    // Reads the content of `node`, made by the document's reader, into the node.
    void ReadTree(ZynLib::XMLNode& node);
    // Writes `node` through the document's writer and empties it (key id 0, no text,
    // attributes or children; flags, depth and line kept), so that it can be filled again
    // for the next section. A streamed node (start tag already written) gets its end tag
    // only. The root gets the schema attributes. With skipWhenEmpty, a node without
    // attributes, children and text is skipped (true, untouched). False when there is no
    // writer or writing failed; the node is then unchanged.
    [[nodiscard]] bool WriteTree(ZynLib::XMLNode& node, bool skipWhenEmpty = false);

    // Replaces the root by a new node of the format with the key id.
    ZynLib::XMLNode& InitRoot(int32_t keyId);
    // Writes the bare start tag of `node` at once and marks it streamed (flag bit 2): its
    // content follows piece by piece with WriteTree, and WriteTree on the node itself writes
    // the end tag. The node's own attributes, text and children are not written. False
    // without a writer or when writing failed.
    [[nodiscard]] bool StartStreamed(ZynLib::XMLNode& node);
    // Replaces the root by a new node with the key id and starts it streamed.
    [[nodiscard]] bool StartStreamedRoot(int32_t keyId) { return StartStreamed(InitRoot(keyId)); }

    // Writes through `writer` (owned from now on) with the format's writer; comments are
    // written when the document keeps them. False when the XML declaration failed.
    [[nodiscard]] bool StartWriting(xmlTextWriterPtr writer, bool indent);
    // Opens the masked file name for writing (compression and signing as the name says).
    // False (logged) when it cannot be opened.
    [[nodiscard]] bool StartWritingFile(const std::string& maskedName, bool indent);
    // Lets a writer job do the writing from now on (when the job pool exists).
    [[nodiscard]] bool StartAsyncWrite();
    // Ends the document, closes the output and drops the writer. True when every write,
    // and the closing of the output, succeeded.
    bool FinishWriting();

protected:
    explicit XMLDocCore(uint8_t formatFlags);

    virtual std::unique_ptr<ZynLib::XMLReadHandlerBase> CreateReadHandler(xmlTextReaderPtr reader) = 0;
    virtual std::unique_ptr<ZynLib::XMLWriteHandlerBase> CreateWriteHandler(xmlTextWriterPtr writer, bool indent) = 0;
    virtual void BuildFromDocument(ZynLib::XMLNode& node, const xmlNode* element) = 0;

private:
    void LoadStreamed(const char* fileName, const char* extensions, bool personal, bool rootOnly, uint64_t maxSize,
                      bool readAhead);
    void FailLoad(const char* fileName);
    void CloseReader();

    ZynLib::XMLNode::Ptr root_;
    std::string fileName_;
    std::string schemaLocation_;
    uint8_t options_;
    std::string errorText_;
    std::unique_ptr<ZynLib::XMLReadHandlerBase> reader_;
    std::unique_ptr<ZynLib::XMLWriteHandlerBase> writer_;
    struct OutputState;
    std::unique_ptr<OutputState> output_;   // the open output of StartWritingFile
};

// The document of the node format `Format` (an instance of ZynLib::XMLNodeBase).
template <class Format>
class XMLDocBase : public XMLDocCore {
public:
    XMLDocBase() : XMLDocCore(Format::FormatFlags) {}

    typename Format::XMLReadHandler* GetFormatReadHandler() {
        return static_cast<typename Format::XMLReadHandler*>(GetReadHandler());
    }

protected:
    std::unique_ptr<ZynLib::XMLReadHandlerBase> CreateReadHandler(xmlTextReaderPtr reader) override {
        return std::make_unique<typename Format::XMLReadHandler>(reader, GetFileName(), KeepsComments());
    }
    std::unique_ptr<ZynLib::XMLWriteHandlerBase> CreateWriteHandler(xmlTextWriterPtr writer, bool indent) override {
        return std::make_unique<typename Format::XMLWriteHandler>(writer, indent, KeepsComments());
    }
    void BuildFromDocument(ZynLib::XMLNode& node, const xmlNode* element) override {
        Format::BuildFromDocument(node, *this, element);
    }
};

// The text of a libxml2 document with its XML declaration, unindented; "" on failure.
std::string XMLDocumentToString(const xmlDoc* document);
