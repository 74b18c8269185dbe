// zynlib/xml/xmlwritehandler.h
#pragma once
#include <libxml/xmlwriter.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/core/mutex.h"

namespace ZynLib {

class XMLNode;

// Writes typed XML nodes through a libxml2 text writer, either at once or, in the
// asynchronous mode, by a writer job on the job pool that takes commands, so that the
// caller builds the next section while the last one is written. One per document written.
class XMLWriteHandlerBase {
public:
    // A format's id-to-name lookup: the FormatXMLName of its table.
    using FormatFunction = const char* (*)(int32_t id);
    using NodePtr = std::unique_ptr<XMLNode>;
    using NodePool = std::vector<NodePtr>;

    // Commands of the writer job; a node handed over with a command belongs to the job.
    enum Command : uint32_t {
        CommandWriteNode = 0,
        CommandWriteNodeWithSchema = 1,
        CommandStartElement = 2,
        CommandEndElement = 3,
    };

    // Takes ownership of `writer` and writes the XML declaration (version "1.0", encoding
    // "UTF-8"). Every element goes on its own line, indented by two spaces per level when
    // `indent` is set, else not at all. When the declaration cannot be written the text
    // writer is freed and every later write fails. `escapeValues` (the format's b2) writes
    // attribute values in the escaped form.
    XMLWriteHandlerBase(xmlTextWriterPtr writer, bool indent, bool writeComments, FormatFunction format,
                        bool escapeValues);
    // Frees a text writer that was not finished, without ending the document.
    virtual ~XMLWriteHandlerBase();
    XMLWriteHandlerBase(const XMLWriteHandlerBase&) = delete;
    XMLWriteHandlerBase& operator=(const XMLWriteHandlerBase&) = delete;

    // Each answers false at the first failing libxml2 call; writing then stops for good.
    // The element with its schema attributes (when the location is not empty), attributes,
    // text and children. An element or attribute whose id has no name is left out (the
    // lookup reports it) and the rest is written.
    [[nodiscard]] virtual bool WriteNode(const XMLNode& node, const std::string& schemaLocation);
    // The start tag; an empty name fails (an element streamed piece by piece cannot be
    // left out). Before a "signature" element everything written so far is flushed to
    // the output, so that the signing output sees every byte before it on its own.
    [[nodiscard]] virtual bool StartElement(const char* name);
    // The "xmlns:xsi" and "xsi:noNamespaceSchemaLocation" attributes; nothing for "".
    [[nodiscard]] virtual bool WriteSchemaAttributes(const std::string& location);
    [[nodiscard]] virtual bool WriteAttributes(const XMLNode& node);
    // True without writing when the node has no text.
    [[nodiscard]] virtual bool WriteText(const XMLNode& node);
    [[nodiscard]] virtual bool WriteChildren(const XMLNode& node);
    [[nodiscard]] virtual bool EndElement();
    // Releases the children first, then keeps the node (reset) in the pool while it holds
    // fewer than `limit` nodes, else destroys it. No pool destroys (see XMLNode::Release).
    virtual void ReleaseNode(NodePtr node, NodePool* pool, size_t limit);
    // Destroys every node of `nodes` (null entries skipped) and empties it, keeping its storage.
    virtual void DestroyNodes(NodePool& nodes);
    // The trim band of a streaming writer's pool of spare nodes; both 0: never trimmed.
    virtual size_t GetPoolTrimFloor() const;
    virtual size_t GetPoolHeadroom() const;
    // DestroyNodes under the name the typed-tree writer first had for it.
    static void ClearPool(NodePool& pool);

    // The format's name of a key id ("" with a report when it has none).
    const char* FormatName(int32_t id) const { return format_(id); }

    // From now on a writer job does the writing and the calls below post commands to it.
    // False (nothing changes) without a text writer, without a job pool or when started.
    [[nodiscard]] bool StartAsyncWrite();
    bool IsAsync() const { return async_; }
    // Hands a command to the writer job, with the node (taken on success) and the text
    // (schema location or element name). False when the job cannot take it (not running,
    // or writing already failed); the node then stays with the caller.
    [[nodiscard]] bool Post(Command command, NodePtr& node, std::string text);
    // The spare node for a hand-over (reset), or a new one.
    NodePtr TakeSpareNode();

    // Waits for the writer job to finish its commands, ends the document (unless writing
    // failed) and frees the text writer, which closes the output. True when all writing
    // succeeded. Called once; later calls answer the same.
    [[nodiscard]] bool Finish();
    // The text writer is still open (Finish not called yet).
    bool IsOpen() const { return open_; }
    bool HasFailed() const { return failed_.load(std::memory_order_acquire); }
    bool WritesComments() const { return writeComments_; }

    // The escaped form of an attribute value: control characters 1-31, and bytes of 128 and
    // above that are no part of a character XML can carry, become "[\0" + octal + "]"; a literal group that reading would decode gets one more "0" after its "[\0", and a
    // literal "[\0" with a control character before its "]" is written bare, as "[\00]".
    // Every value of bytes 1-255 reads back unchanged (UnescapeControlCharacters).
    static bool NeedsEscape(std::string_view value);
    static std::string EscapeAttributeValue(std::string_view value);

protected:
    // The message of a format writer's destructor when Finish fails.
    static void ReportUnfinished();
    // Records a failed libxml2 call (negative result); true when the call succeeded.
    [[nodiscard]] bool Check(int result);

private:
    struct CommandEntry {
        Command command;
        NodePtr node;
        std::string text;
        bool finish = false;
    };

    static void WriterJob(void* data, void* scratch);
    void RunWriterJob();
    [[nodiscard]] bool Execute(CommandEntry& entry);

    xmlTextWriterPtr writer_;
    FormatFunction format_;
    bool writeComments_;
    bool escapeValues_;
    bool open_ = false;
    std::atomic<bool> failed_{false};   // set by the writer job, read by the caller
    bool async_ = false;

    Mutex mutex_;
    ConditionVariable posted_;    // a command was queued
    ConditionVariable finished_;  // the writer job has ended
    std::deque<CommandEntry> commands_;
    NodePtr spare_;
    bool jobRunning_ = false;
};

}  // namespace ZynLib
