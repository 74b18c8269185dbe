// zynlib/xml/xmlreadhandler.cpp
#include "zynlib/xml/xmlreadhandler.h"

#include <cstring>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/text/numbertext.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmlmanager.h"
#include "zynlib/xml/xmlnode.h"

namespace ZynLib {

namespace {

constexpr const char kEscapeMarker[] = "[\\0";

const char* AsText(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// Entity references are expanded here, not by the parser, which would also load external
// entities. libxml2 already refuses documents whose references grow out of proportion to
// their size; the reader's bounds cap what a text, a value and a document may still gain.
constexpr int kMaxEntityNesting = 8;

bool IsBlankText(std::string_view text) { return text.find_first_not_of(" \t\n\r") == std::string_view::npos; }

// Expands the entity references of one attribute value or one run of text.
class EntityExpander {
public:
    EntityExpander(size_t& valueLeft, XMLReadHandlerBase::EntityBudget& budget)
        : valueLeft_(valueLeft), budget_(budget) {}

    // Appends the replacement text of entity reference `reference`: its character data with
    // nested references expanded (elements inside a replacement carry no text of the
    // element that refers to it). An undeclared or external entity adds nothing: external
    // ones are never loaded. False when a bound was reached; `out` then holds what fitted.
    bool AppendReference(std::string& out, const xmlDoc* doc, const xmlNode* reference, int nesting = 0) {
        // Every reference costs a unit, so that nested empty entities cannot cost time unbounded.
        if (nesting >= kMaxEntityNesting || !Spend(1))
            return false;
        const xmlEntity* entity = xmlGetDocEntity(doc, reference->name);
        if (!entity)
            return true;
        for (const xmlNode* child = entity->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE && child->content) {
                const std::string_view text = AsText(child->content);
                if (!Spend(text.size()))
                    return false;
                out += text;
            } else if (child->type == XML_ENTITY_REF_NODE && !AppendReference(out, doc, child, nesting + 1)) {
                return false;
            }
        }
        return true;
    }

    // Appends the text of an attribute value's nodes, expanding entity references.
    bool AppendValue(std::string& out, const xmlDoc* doc, const xmlNode* node) {
        for (; node; node = node->next) {
            if (node->type == XML_TEXT_NODE) {
                if (node->content)
                    out += AsText(node->content);
            } else if (node->type == XML_ENTITY_REF_NODE && !AppendReference(out, doc, node)) {
                return false;
            }
        }
        return true;
    }

private:
    bool Spend(size_t cost) {
        if (cost > valueLeft_ || cost > budget_.left)
            return false;
        valueLeft_ -= cost;
        budget_.left -= cost;
        return true;
    }

    size_t& valueLeft_;
    XMLReadHandlerBase::EntityBudget& budget_;
};

// Reports the first cut expansion of a document; the later ones would only repeat it.
void ReportCutExpansion(XMLReadHandlerBase::EntityBudget& budget, const char* operation, const char* what,
                        const char* fileName, long line) {
    if (budget.reported)
        return;
    budget.reported = true;
    Debug::Error("XMLReadHandlerBase::%s(): The %s in '%s' line %ld expands beyond the entity limits and is cut",
                 operation, what, fileName ? fileName : "", line);
}

// Calls visit(attribute, value) for each attribute of a parsed element in document order.
// A value made of several nodes (entity references) is joined for the call; one that
// expands beyond the limits is reported and cut.
template <typename Visit>
void ForEachAttribute(const xmlNode* element, const char* fileName, XMLReadHandlerBase::EntityBudget& budget,
                      Visit visit) {
    std::string joined;
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        const xmlNode* value = attribute->children;
        if (!value || (value->type == XML_TEXT_NODE && !value->next)) {
            visit(attribute, value && value->content ? AsText(value->content) : "");
            continue;
        }
        joined.clear();
        size_t valueLeft = XMLReadHandlerBase::MaxExpandedText;
        if (!EntityExpander(valueLeft, budget).AppendValue(joined, element->doc, value)) {
            const std::string what = std::string("value of attribute '") + AsText(attribute->name) + "'";
            ReportCutExpansion(budget, "CreateNode", what.c_str(), fileName, xmlGetLineNo(element));
        }
        visit(attribute, joined.c_str());
    }
}

// Character data side by side in one element (text, blanks and entity references, which
// the parser leaves as nodes of their own) is one text. Whatever else comes between two
// pieces (a child element, a comment, a CDATA section) ends the run, and the element keeps
// the last run that is not blank.
template <typename Piece>
void AddToRun(XMLReadHandlerBase::TextRun& run, Piece piece) {
    const size_t before = run.text.size();
    piece(run.text);
    if (run.blank && !IsBlankText(std::string_view(run.text).substr(before)))
        run.blank = false;
}

// Sets the attribute (replacing an earlier value with the same key) from the value as it
// stands in the file: formats with escaped values decode it when it holds the marker.
void SetAttributeValue(XMLNode& node, int32_t key, const char* value, bool escaped) {
    const bool decode = escaped && std::strstr(value, kEscapeMarker);
    if (XMLAttribute* attribute = node.FindAttribute(key)) {
        attribute->value = decode ? UnescapeControlCharacters(value) : std::string(value);
        return;
    }
    if (decode)
        node.attributes.emplace_back(key, UnescapeControlCharacters(value));
    else
        node.attributes.emplace_back(key, value);
}

}  // namespace

XMLReadHandlerBase::XMLReadHandlerBase(xmlTextReaderPtr reader, std::string fileName, bool b1, bool b2,
                                       bool keepComments, LookupFunction lookup)
    : reader_(reader),
      fileName_(std::move(fileName)),
      lookup_(lookup),
      formatFlags_(uint8_t((b1 ? XMLNodeFlag::FormatB1 : 0) | (b2 ? XMLNodeFlag::FormatB2 : 0))),
      keepComments_(keepComments) {}

uint32_t XMLReadHandlerBase::LineOf(const xmlNode* node) const {
    // The parser runs ahead of the reader, so its position is not the node's; libxml2 keeps
    // the node's own line up to 65534 and the marker 65535 above.
    if (node && node->line > 0 && node->line < 65535)
        return node->line;
    return uint32_t(xmlTextReaderGetParserLineNumber(reader_));
}

int32_t XMLReadHandlerBase::LookupName(const xmlChar* name) {
    if (!name)
        return lookup_(nullptr, fileName_.c_str());
    const size_t slot = size_t((reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull) >> 55) % NameCacheSize;
    CachedName& cached = nameCache_[slot];
    if (cached.name == name)
        return cached.id;
    const int32_t id = lookup_(AsText(name), fileName_.c_str());
    // Unknown names stay out, so that every occurrence is reported.
    if (id != 0)
        cached = {name, id};
    return id;
}

XMLReadHandlerBase::~XMLReadHandlerBase() {
    if (IsOpen() || jobRunning_)
        Close();
}

void XMLReadHandlerBase::OnStreamingBuffer(size_t) {}

size_t XMLReadHandlerBase::GetPoolTrimFloor() const { return 0; }

size_t XMLReadHandlerBase::GetPoolHeadroom() const { return 0; }

void XMLReadHandlerBase::DestroyNode(NodePtr node) { node.reset(); }

void XMLReadHandlerBase::DestroyNodes(NodePool& nodes) { ClearPool(nodes); }

bool XMLReadHandlerBase::CreateNode(NodePtr& out, NodePtr reuse, int nodeType, int depth) {
    NodePtr node = std::move(reuse);
    if (node)
        node->flags = uint8_t((node->flags & XMLNodeFlag::FormatBits) | formatFlags_);
    else
        node = std::make_unique<XMLNode>(formatFlags_);
    node->depth = int16_t(depth);
    // The reader's own node: its attributes are walked directly, which costs far less than
    // stepping the reader through them.
    const xmlNode* current = xmlTextReaderCurrentNode(reader_);
    node->line = LineOf(current);

    if (nodeType == XML_READER_TYPE_ELEMENT && current) {
        node->key = LookupName(xmlTextReaderConstName(reader_));
        const bool escaped = formatFlags_ & XMLNodeFlag::FormatB2;
        // Room for every attribute at once: a list that spills from its inline places grows once.
        size_t attributes = 0;
        for (const xmlAttr* attribute = current->properties; attribute; attribute = attribute->next)
            ++attributes;
        node->attributes.reserve(attributes);
        ForEachAttribute(current, fileName_.c_str(), entityBudget_, [&](const xmlAttr* attribute, const char* value) {
            // Namespace declarations are not attributes here; "xsi:" attributes are not data.
            if (!attribute->ns)
                SetAttributeValue(*node, LookupName(attribute->name), value, escaped);
        });
        const int empty = xmlTextReaderIsEmptyElement(reader_);
        if (empty == 1)
            node->flags |= XMLNodeFlag::Empty;
        else if (empty < 0)
            node->flags |= XMLNodeFlag::Failed;
    } else if (nodeType == XML_READER_TYPE_COMMENT && keepComments_) {
        node->flags |= XMLNodeFlag::Comment;
        if (const xmlChar* value = xmlTextReaderConstValue(reader_))
            node->text = AsText(value);
        else
            node->text.reset();
    } else {
        node->flags |= XMLNodeFlag::Failed;
    }

    if (node->HasFailed())
        node.reset();
    out = std::move(node);
    return true;
}

bool XMLReadHandlerBase::ReadNode(NodePtr& out, NodePtr reuse, XMLText* text, int depth,
                                  int* outDepth, bool stopAfterText) {
    // The text reader belongs to the read-ahead job while it runs.
    if (async_)
        return ReadQueuedNode(out, std::move(reuse), text, depth, outDepth, stopAfterText);
    out.reset();
    if (failed_) {
        ReleaseNode(std::move(reuse));
        return false;
    }
    if (!reader_)
        return true;
    // Deeper text belongs to an element the caller chose not to read.
    const auto endRun = [&] {
        if (run_.depth == depth && !run_.blank && text)
            *text = run_.text;
        CloseRun(run_);
    };
    for (;;) {
        const int step = xmlTextReaderRead(reader_);
        if (step < 0) {
            // libxml2 answers "end" to the next read after an error; the ancestors of the
            // failed node must fail too, or a broken document would pass as complete.
            failed_ = true;
            CloseRun(run_);
            ReleaseNode(std::move(reuse));
            return false;
        }
        if (step == 0) {
            endRun();
            break;
        }
        const int nodeDepth = xmlTextReaderDepth(reader_);
        const int type = xmlTextReaderNodeType(reader_);
        if (nodeDepth >= depth && ReadTextPiece(run_, type, nodeDepth)) {
            if (stopAfterText) {
                if (nodeDepth == depth && !run_.blank && text)
                    *text = run_.text;
                break;
            }
            continue;
        }
        endRun();
        if (nodeDepth < depth)
            break;
        if (type == XML_READER_TYPE_ELEMENT || (type == XML_READER_TYPE_COMMENT && keepComments_)) {
            CreateNode(out, std::move(reuse), type, nodeDepth);
            if (outDepth)
                *outDepth = nodeDepth;
            return true;
        }
    }
    ReleaseNode(std::move(reuse));
    return true;
}

bool XMLReadHandlerBase::ReadTextPiece(TextRun& run, int type, int depth) {
    if (type != XML_READER_TYPE_TEXT && type != XML_READER_TYPE_WHITESPACE &&
        type != XML_READER_TYPE_SIGNIFICANT_WHITESPACE && type != XML_READER_TYPE_ENTITY_REFERENCE)
        return false;
    if (run.depth != depth) {
        CloseRun(run);
        run.depth = depth;
    }
    if (type != XML_READER_TYPE_ENTITY_REFERENCE) {
        AddToRun(run, [this](std::string& out) {
            if (const xmlChar* value = xmlTextReaderConstValue(reader_))
                out += AsText(value);
        });
        return true;
    }
    const xmlNode* reference = xmlTextReaderCurrentNode(reader_);
    if (!reference)
        return true;
    AddToRun(run, [&](std::string& out) {
        if (!EntityExpander(run.expansionLeft, entityBudget_).AppendReference(out, reference->doc, reference))
            ReportCutExpansion(entityBudget_, "ReadNode", "text", fileName_.c_str(), long(LineOf(reference)));
    });
    return true;
}

void XMLReadHandlerBase::CloseRun(TextRun& run) {
    run.depth = -1;
    run.blank = true;
    run.expansionLeft = MaxExpandedText;
    run.text.clear();
}

bool XMLReadHandlerBase::ReadQueuedNode(NodePtr& out, NodePtr reuse, XMLText* text, int depth,
                                        int* outDepth, bool stopAfterText) {
    if (!async_)
        return ReadNode(out, std::move(reuse), text, depth, outDepth, stopAfterText);
    out.reset();
    ReleaseNode(std::move(reuse));
    for (;;) {
        QueueEntry* entry = failed_ ? nullptr : Front();
        if (!entry || entry->kind == QueueEntry::Error) {
            // The job has ended with the parse error (logged) or could not go on.
            failed_ = true;
            StopReadAhead();
            return false;
        }
        // The end stays at the front, so every later read answers the same.
        if (entry->kind == QueueEntry::End)
            return true;
        ++drainPos_;
        if (entry->depth < depth)
            return true;
        if (entry->kind == QueueEntry::Text) {
            if (entry->depth == depth && text)
                *text = std::move(entry->text);
            if (stopAfterText)
                return true;
            continue;
        }
        if (entry->kind == QueueEntry::Node) {
            out = std::move(entry->node);
            if (outDepth)
                *outDepth = entry->depth;
            return true;
        }
    }
}

void XMLReadHandlerBase::ReadTree(XMLNode& node) {
    if (node.IsEmptyElement())
        return;
    const int depth = node.depth + 1;
    for (;;) {
        NodePtr child;
        const bool read = async_ ? ReadQueuedNode(child, nullptr, &node.text, depth)
                                 : ReadNode(child, TakePooledNode(), &node.text, depth);
        if (!read) {
            child.reset();
            node.flags |= XMLNodeFlag::Failed;
            return;
        }
        if (!child)
            return;
        if (!child->IsComment() && !child->IsEmptyElement() && !child->HasFailed())
            ReadTree(*child);
        node.children.push_back(std::move(child));
    }
}

bool XMLReadHandlerBase::SkipElement(const XMLNode& node) {
    if (node.IsEmptyElement() || node.IsComment())
        return !failed_;
    if (async_) {
        for (;;) {
            QueueEntry* entry = failed_ ? nullptr : Front();
            if (!entry || entry->kind == QueueEntry::Error) {
                failed_ = true;
                StopReadAhead();
                return false;
            }
            if (entry->kind == QueueEntry::End || entry->depth < node.depth)
                return true;
            ++drainPos_;
            ReleaseNode(std::move(entry->node));
            if (entry->kind == QueueEntry::EndTag && entry->depth == node.depth)
                return true;
        }
    }
    if (failed_)
        return false;
    if (!reader_)
        return true;
    for (;;) {
        const int step = xmlTextReaderRead(reader_);
        if (step < 0) {
            failed_ = true;
            return false;
        }
        if (step == 0)
            return true;
        const int depth = xmlTextReaderDepth(reader_);
        if (depth <= node.depth)
            return true;   // its end tag, consumed
    }
}

void XMLReadHandlerBase::StartAsyncRead() {
    if (!reader_ || async_ || failed_)
        return;
    JobThreadManager* pool = JobThreadManager::Get();
    if (!pool)
        return;
    fill_.clear();
    drain_.clear();
    drainPos_ = 0;
    fill_.reserve(QueueCapacity);
    drain_.reserve(QueueCapacity);
    stop_ = false;
    // From here released nodes are worth keeping: the job refills them instead of allocating.
    poolLimit_ = QueueCapacity;
    {
        MutexLock lock(mutex_);
        jobRunning_ = true;
    }
    XMLReadHandlerBase* self = this;
    // No kind bits: the job must never be paused or cancelled unrun, or its reader would wait forever.
    jobId_ = pool->QueueJobWith(&ReadAheadJob, self, 0);
    if (jobId_ == InvalidJobId) {
        MutexLock lock(mutex_);
        jobRunning_ = false;
        return;
    }
    async_ = true;
}

void XMLReadHandlerBase::ReadAheadJob(void* data, void*) {
    XMLReadHandlerBase* self;
    std::memcpy(&self, data, sizeof(self));
    self->RunReadAhead();
}

void XMLReadHandlerBase::RunReadAhead() {
    XMLManager::PrepareThread();
    OnStreamingBuffer(QueueCapacity);
    // Entries go over in batches, and released nodes come back the same way: one lock per
    // batch, not per node.
    std::vector<QueueEntry> batch;
    batch.reserve(PushBatch);
    NodePool spares;
    TextRun run;
    for (bool running = true; running;) {
        QueueEntry entry;
        const int step = xmlTextReaderRead(reader_);
        const int type = step == 1 ? xmlTextReaderNodeType(reader_) : 0;
        const int depth = step == 1 ? xmlTextReaderDepth(reader_) : 0;
        if (step == 1 && ReadTextPiece(run, type, depth))
            continue;
        // Whatever follows a run of text ends it: its joined text goes first.
        if (run.depth >= 0 && !run.blank) {
            QueueEntry text;
            text.kind = QueueEntry::Text;
            text.depth = int16_t(run.depth);
            text.text = std::move(run.text);
            batch.push_back(std::move(text));
        }
        CloseRun(run);
        if (step < 0) {
            entry.kind = QueueEntry::Error;
        } else if (step == 0) {
            entry.kind = QueueEntry::End;
        } else {
            entry.depth = int16_t(depth);
            if (type == XML_READER_TYPE_ELEMENT || (type == XML_READER_TYPE_COMMENT && keepComments_)) {
                entry.kind = QueueEntry::Node;
                NodePtr spare;
                if (!spares.empty()) {
                    spare = std::move(spares.back());
                    spares.pop_back();
                }
                CreateNode(entry.node, std::move(spare), type, depth);
            } else if (type == XML_READER_TYPE_END_ELEMENT) {
                // Only its depth matters: it ends the content of its element.
                entry.kind = QueueEntry::EndTag;
            } else {
                continue;
            }
        }
        const bool last = entry.kind == QueueEntry::End || entry.kind == QueueEntry::Error;
        batch.push_back(std::move(entry));
        if ((last || batch.size() >= PushBatch) && (!PushAll(batch, spares) || last))
            running = false;
    }
    batch.clear();
    spares.clear();
    OnStreamingBuffer(0);
    MutexLock lock(mutex_);
    jobRunning_ = false;
    filled_.Broadcast();
}

bool XMLReadHandlerBase::PushAll(std::vector<QueueEntry>& batch, NodePool& spares) {
    MutexLock lock(mutex_);
    while (fill_.size() + batch.size() > QueueCapacity && !stop_) {
        producerWaiting_ = true;
        drained_.Wait(mutex_);
        producerWaiting_ = false;
    }
    if (stop_)
        return false;
    for (QueueEntry& entry : batch)
        fill_.push_back(std::move(entry));
    batch.clear();
    if (consumerWaiting_)
        filled_.Signal();
    while (spares.size() < PushBatch && !jobPool_.empty()) {
        spares.push_back(std::move(jobPool_.back()));
        jobPool_.pop_back();
    }
    return true;
}

XMLReadHandlerBase::QueueEntry* XMLReadHandlerBase::Front() {
    if (drainPos_ < drain_.size())
        return &drain_[drainPos_];
    drain_.clear();
    drainPos_ = 0;
    MutexLock lock(mutex_);
    while (fill_.empty() && jobRunning_) {
        consumerWaiting_ = true;
        filled_.Wait(mutex_);
        consumerWaiting_ = false;
    }
    fill_.swap(drain_);
    // The nodes released since the last batch go to the job, which reads them full again.
    while (!pool_.empty() && jobPool_.size() < QueueCapacity) {
        jobPool_.push_back(std::move(pool_.back()));
        pool_.pop_back();
    }
    if (producerWaiting_)
        drained_.Signal();
    return drain_.empty() ? nullptr : &drain_[0];
}

void XMLReadHandlerBase::StopReadAhead() {
    MutexLock lock(mutex_);
    stop_ = true;
    drained_.Broadcast();
    while (jobRunning_)
        filled_.Wait(mutex_);
}

void XMLReadHandlerBase::Close() {
    StopReadAhead();
    Reset();
    if (reader_) {
        xmlFreeTextReader(reader_);
        reader_ = nullptr;
    }
}

void XMLReadHandlerBase::Reset() {
    CloseRun(run_);
    MutexLock lock(mutex_);
    fill_.clear();
    drain_.clear();
    drainPos_ = 0;
    ClearPool(jobPool_);
}

XMLReadHandlerBase::NodePtr XMLReadHandlerBase::TakePooledNode() {
    if (pool_.empty())
        return nullptr;
    NodePtr node = std::move(pool_.back());
    pool_.pop_back();
    return node;
}

void XMLReadHandlerBase::ReleaseNode(NodePtr node) { XMLNode::Release(std::move(node), &pool_, poolLimit_); }

void XMLReadHandlerBase::ReleaseNode(NodePtr node, NodePool* pool, size_t limit) {
    XMLNode::Release(std::move(node), pool, limit);
}

void XMLReadHandlerBase::ClearPool(NodePool& pool) { XMLNode::DestroyAll(pool); }

void XMLReadHandlerBase::BuildFromDocument(XMLNode& node, const xmlNode* source, LookupFunction lookup,
                                           uint8_t formatFlags, bool keepComments, const char* fileName,
                                           int32_t inheritedOrigin) {
    EntityBudget budget;
    BuildFromDocument(node, source, lookup, formatFlags, keepComments, fileName, inheritedOrigin, budget);
}

void XMLReadHandlerBase::BuildFromDocument(XMLNode& node, const xmlNode* source, LookupFunction lookup,
                                           uint8_t formatFlags, bool keepComments, const char* fileName,
                                           int32_t inheritedOrigin, EntityBudget& budget) {
    node.Clear();
    node.flags = formatFlags;
    node.depth = -1;
    node.line = 0xFFFFFFFF;
    node.origin = 0;
    if (!source)
        return;
    if (source->type == XML_ELEMENT_NODE) {
        node.key = lookup(AsText(source->name), fileName);
        size_t attributes = 0;
        for (const xmlAttr* attribute = source->properties; attribute; attribute = attribute->next)
            ++attributes;
        node.attributes.reserve(attributes);
        const bool escaped = formatFlags & XMLNodeFlag::FormatB2;
        ForEachAttribute(source, fileName, budget, [&](const xmlAttr* attribute, const char* value) {
            // The patching step marks what an extension added with its number.
            if (EqualsNoCase(AsText(attribute->name), "xxi"))
                node.origin = ParseInt32(value, 10, ';');
            else if (!attribute->ns)
                SetAttributeValue(node, lookup(AsText(attribute->name), fileName), value, escaped);
        });
        // What a patch inserted stays its own down to the leaves, also below an element that
        // names the base content (0) itself.
        if (node.origin == 0)
            node.origin = inheritedOrigin;
        size_t elements = 0;
        for (const xmlNode* child = source->children; child; child = child->next)
            elements += child->type == XML_ELEMENT_NODE;
        if (elements)
            node.children.reserve((node.children.size() + elements + 1) & ~size_t(1));
        TextRun run;
        // The same runs as the streaming reader's (blank ones included), so both roads give one tree.
        const auto endRun = [&] {
            if (run.depth >= 0 && !run.blank) {
                node.text = run.text;
                node.flags &= uint8_t(~XMLNodeFlag::Comment);
            }
            CloseRun(run);
        };
        for (const xmlNode* child = source->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE) {
                run.depth = 0;
                AddToRun(run, [&](std::string& out) {
                    if (child->content)
                        out += AsText(child->content);
                });
                continue;
            }
            if (child->type == XML_ENTITY_REF_NODE) {
                run.depth = 0;
                AddToRun(run, [&](std::string& out) {
                    if (!EntityExpander(run.expansionLeft, budget).AppendReference(out, child->doc, child))
                        ReportCutExpansion(budget, "BuildFromDocument", "text", fileName, xmlGetLineNo(child));
                });
                continue;
            }
            endRun();
            if (child->type == XML_COMMENT_NODE && keepComments && child->name && !child->ns) {
                NodePtr comment = std::make_unique<XMLNode>();
                BuildFromDocument(*comment, child, lookup, formatFlags, keepComments, fileName, node.origin, budget);
                node.children.push_back(std::move(comment));
            } else if (child->type == XML_ELEMENT_NODE && child->name && !child->ns) {
                NodePtr element = std::make_unique<XMLNode>();
                BuildFromDocument(*element, child, lookup, formatFlags, keepComments, fileName, node.origin, budget);
                node.children.push_back(std::move(element));
            }
        }
        endRun();
    } else if (source->type == XML_COMMENT_NODE && keepComments) {
        node.flags = uint8_t(formatFlags | XMLNodeFlag::Comment);
        if (source->content)
            node.text = AsText(source->content);
    }
    node.line = uint32_t(xmlGetLineNo(source));
}

}  // namespace ZynLib
