// zynlib/xml/xmlreadhandler.h
#pragma once
#include <libxml/tree.h>
#include <libxml/xmlstring.h>
#include <libxml/xmlreader.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zynlib/core/mutex.h"

namespace ZynLib {

class XMLNode;
class XMLText;

// Turns the nodes of a libxml2 text reader into typed XML nodes, either straight from
// libxml2 or, for large documents, from a queue that a read-ahead job on the job pool fills
// while the caller builds from the nodes already read. One per document being read, used
// by one thread at a time (the read-ahead job aside).
class XMLReadHandlerBase {
public:
    // Entity references are expanded by the reader, within these bounds: what one attribute
    // value or text, and what a whole document, may gain (bytes, plus one per reference).
    static constexpr size_t MaxExpandedText = size_t(1) << 20;
    static constexpr size_t MaxExpandedDocument = size_t(1) << 24;

    // What expanding entity references may still add to one document; the first expansion
    // cut for it is reported, the later ones only repeat it.
    struct EntityBudget {
        size_t left = MaxExpandedDocument;
        bool reported = false;
    };
    // One run of character data being joined: text, blanks and entity references side by
    // side in one element. depth -1: no run open.
    struct TextRun {
        int depth = -1;
        bool blank = true;
        size_t expansionLeft = MaxExpandedText;   // what its entity references may still add
        std::string text;
    };

    // A format's name lookup: the LookupName of its table.
    using LookupFunction = int32_t (*)(const char* name, const char* origin);
    using NodePtr = std::unique_ptr<XMLNode>;
    using NodePool = std::vector<NodePtr>;

    // Each of the two read-ahead queues holds this many entries, and the pool of released
    // nodes as many while a job reads ahead.
    static constexpr size_t QueueCapacity = 6144;
    // The read-ahead job hands this many entries over at once.
    static constexpr size_t PushBatch = 128;

    // Takes ownership of `reader` (may be null: every read then ends at once). `fileName`
    // names the document in the reports of unknown names. b1 and b2 are the format's
    // template flags, recorded in flag bits 0 and 1 of every node made; b2 also decodes the
    // escaped form of attribute values.
    XMLReadHandlerBase(xmlTextReaderPtr reader, std::string fileName, bool b1, bool b2, bool keepComments,
                       LookupFunction lookup);
    // Closes the handler when still open. A derived reader closes first itself, since the
    // read-ahead job calls its CreateNode.
    virtual ~XMLReadHandlerBase();
    XMLReadHandlerBase(const XMLReadHandlerBase&) = delete;
    XMLReadHandlerBase& operator=(const XMLReadHandlerBase&) = delete;

    // The read-ahead job calls it with the capacity of its batch when it starts and with 0
    // when it ends. Nothing to do for the formats so far.
    virtual void OnStreamingBuffer(size_t capacity);
    // Makes the typed node of the reader's current node: an element (node type 1) with its
    // key id and attributes, or a kept comment (8). `reuse` is filled instead of a new node
    // when given (it keeps flag bits 0 and 1 only). Always true; `out` is null when the node
    // was discarded (read failure or another node type).
    [[nodiscard]] virtual bool CreateNode(NodePtr& out, NodePtr reuse, int nodeType, int depth);
    // Gives a node and its subtree back into this reader's pool (see XMLNode::Release), up
    // to the pool limit; the rest is destroyed.
    virtual void ReleaseNode(NodePtr node);
    // Destroys the node with its subtree; null is ignored.
    virtual void DestroyNode(NodePtr node);
    // Destroys every node of `nodes` (null entries skipped) and empties it, keeping its storage.
    virtual void DestroyNodes(NodePool& nodes);
    // The band in which the read-ahead job trims its spare nodes; both 0: never trimmed.
    virtual size_t GetPoolTrimFloor() const;
    virtual size_t GetPoolHeadroom() const;

    // The next element (or kept comment) at `depth` or below. True without a node when the
    // content at `depth` has ended (a node above `depth`, normally the parent's end tag) or
    // the document has ended. A run of text at `depth` (text and entity references side by
    // side, the references expanded) replaces *text (when given) unless it is blank; a child
    // element, comment or CDATA section ends a run, so an element keeps its last run. With
    // stopAfterText a piece of text ends the call (*text then holds the run so far). False on a parse error (libxml2 has logged it),
    // and from then on. While reading ahead it takes the node from the queue.
    [[nodiscard]] bool ReadNode(NodePtr& out, NodePtr reuse, XMLText* text, int depth, int* outDepth = nullptr,
                  bool stopAfterText = false);
    // ReadNode for a handler that reads ahead: the same answers, taken from the queue.
    // Waits while the job is behind. A failed read-ahead stops the job and answers false
    // from then on. On a handler that does not read ahead it is ReadNode.
    [[nodiscard]] bool ReadQueuedNode(NodePtr& out, NodePtr reuse, XMLText* text, int depth,
                        int* outDepth = nullptr, bool stopAfterText = false);
    // Reads the whole content of `node` (created by CreateNode) into its children and text,
    // through ReadQueuedNode when reading ahead. A read failure sets flag bit 7 on the node
    // being filled; its ancestors read on.
    void ReadTree(XMLNode& node);

    // Skips what is left of the element of `node` (made by CreateNode, its content not read)
    // up to and including its end tag, building no nodes, so that the next read at its depth
    // gives its next sibling. False on a parse error, as ReadNode.
    [[nodiscard]] bool SkipElement(const XMLNode& node);

    // From now on a job on the job pool reads ahead; nodes come from its queue. Does nothing
    // without a text reader or when already started; without a job pool the handler keeps
    // reading directly.
    void StartAsyncRead();
    // Stops a read-ahead job and waits for it, drops queued nodes, frees the text reader.
    void Close();
    // Drops the queued nodes.
    void Reset();

    bool IsOpen() const { return reader_ != nullptr; }
    bool IsAsync() const { return async_; }
    bool KeepsComments() const { return keepComments_; }
    uint8_t GetFormatFlags() const { return formatFlags_; }
    const std::string& GetFileName() const { return fileName_; }
    // The libxml2 reader; not to be touched while reading ahead.
    xmlTextReaderPtr GetTextReader() const { return reader_; }

    // Nodes released into the pool are refilled by the reads of ReadTree instead of
    // allocated. The limit is 0 (every released node destroyed) until reading ahead starts,
    // QueueCapacity from then on; the read-ahead job then fills the pooled nodes.
    void SetPoolLimit(size_t limit) { poolLimit_ = limit; }
    size_t GetPoolLimit() const { return poolLimit_; }
    size_t GetPoolSize() const { return pool_.size(); }
    static void ReleaseNode(NodePtr node, NodePool* pool, size_t limit);
    // The names the typed-tree reader first had for DestroyNode and DestroyNodes.
    static void DeleteNode(NodePtr node) { node.reset(); }
    static void ClearPool(NodePool& pool);

    // Fills `node` and its subtree from an already parsed element (or comment), for
    // documents read whole. The "xxi" attribute becomes the node's origin; an element
    // without one (or with 0) takes `inheritedOrigin`, its parent's. `fileName` names the
    // file in unknown-name reports. Room for all attributes and element children is made
    // first, so each list grows at most once.
    static void BuildFromDocument(XMLNode& node, const xmlNode* source, LookupFunction lookup, uint8_t formatFlags,
                                  bool keepComments, const char* fileName, int32_t inheritedOrigin = 0);
    // The same within a document's entity budget, shared by the whole tree.
    static void BuildFromDocument(XMLNode& node, const xmlNode* source, LookupFunction lookup, uint8_t formatFlags,
                                  bool keepComments, const char* fileName, int32_t inheritedOrigin,
                                  EntityBudget& budget);

private:
    // One libxml2 node that the read-ahead job passes on.
    struct QueueEntry {
        enum Kind : uint8_t { Node, Text, EndTag, End, Error };
        Kind kind = End;
        int16_t depth = 0;
        NodePtr node;   // Node: the node made, or null when CreateNode discarded it
        std::string text;
    };

    static void ReadAheadJob(void* data, void* scratch);
    void RunReadAhead();
    // Appends the batch to the queue (waiting while it has no room) and refills `spares`
    // from the released nodes; false when the job is asked to stop.
    [[nodiscard]] bool PushAll(std::vector<QueueEntry>& batch, NodePool& spares);
    QueueEntry* Front();
    void StopReadAhead();
    NodePtr TakePooledNode();
    // Adds the reader's current node to `run` when it is character data (text, blanks or an
    // entity reference, expanded); false for any other node, which the caller lets end the run.
    [[nodiscard]] bool ReadTextPiece(TextRun& run, int type, int depth);
    static void CloseRun(TextRun& run);
    uint32_t LineOf(const xmlNode* node) const;
    int32_t LookupName(const xmlChar* name);

    xmlTextReaderPtr reader_;
    std::string fileName_;
    LookupFunction lookup_;
    uint8_t formatFlags_;
    bool keepComments_;
    bool async_ = false;
    bool failed_ = false;   // a read failed: every later read answers false
    TextRun run_;           // the run of text the direct reads are in
    EntityBudget entityBudget_;

    size_t poolLimit_ = 0;
    NodePool pool_;

    // The reader hands out names from its parser's dictionary, one address per name for as
    // long as the reader lives, so a known name is found again by its address alone.
    struct CachedName {
        const xmlChar* name = nullptr;
        int32_t id = 0;
    };
    static constexpr size_t NameCacheSize = 512;
    CachedName nameCache_[NameCacheSize];

    // Read-ahead: the job appends to fill_ under the mutex; the caller drains drain_ alone
    // and swaps the two when drain_ is used up, so it takes the lock once per batch.
    Mutex mutex_;
    ConditionVariable filled_;   // an entry was added or the job ended
    ConditionVariable drained_;  // fill_ has room again, or the job is asked to stop
    std::vector<QueueEntry> fill_;
    std::vector<QueueEntry> drain_;
    NodePool jobPool_;   // released nodes handed to the job with each batch taken
    size_t drainPos_ = 0;
    uint32_t jobId_ = 0xFFFFFFFF;
    bool jobRunning_ = false;
    bool stop_ = false;
    bool consumerWaiting_ = false;
    bool producerWaiting_ = false;
};

}  // namespace ZynLib
