// zynlib/xml/xmlwritehandler.cpp
#include "zynlib/xml/xmlwritehandler.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zynlib/core/debuglog.h"
#include "zynlib/core/jobthreadmanager.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/text/textencoding.h"
#include "zynlib/xml/xmlmanager.h"
#include "zynlib/xml/xmlnode.h"

namespace ZynLib {

namespace {

constexpr std::string_view kEscapeMarker("[\\0", 3);
constexpr const char kSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

const xmlChar* AsXml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

bool IsControlCharacter(char c) { return c >= 1 && c <= 31; }

// Whether XML 1.0 can carry the code point as a character (the control characters are
// escaped apart, so only the non-characters at the top of the plane matter here).
bool IsXMLCharacter(uint32_t codePoint) { return codePoint != 0xFFFE && codePoint != 0xFFFF; }

// One flag per byte of `text`: whether it must be written as an escape group. Control
// characters must; so must every byte of 128 and above that is no part of a character XML
// can carry, for libxml2 refuses the whole document over one such byte.
std::vector<bool> BytesToEscape(const std::string& text) {
    std::vector<bool> escape(text.size(), false);
    const char* const end = text.data() + text.size();
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            escape[at] = IsControlCharacter(static_cast<char>(c));
            ++at;
            continue;
        }
        uint32_t codePoint = 0;
        const size_t length = WellFormedUTF8Length(text.data() + at, end, codePoint);
        if (length != 0 && IsXMLCharacter(codePoint)) {
            at += length;
            continue;
        }
        escape[at++] = true;
    }
    return escape;
}

bool HasByteToEscape(std::string_view value) {
    bool high = false;
    for (const char c : value) {
        if (IsControlCharacter(c))
            return true;
        high = high || static_cast<unsigned char>(c) >= 0x80;
    }
    if (!high)
        return false;
    const std::vector<bool> escape = BytesToEscape(std::string(value));
    return std::find(escape.begin(), escape.end(), true) != escape.end();
}

// Whether reading would decode the group that starts with the marker at `at` and ends with
// the ']' at `close`, so that a literal group must be guarded by one more "0".
bool ReadingWouldDecode(const std::string& text, size_t at, size_t close) {
    const size_t digits = at + kEscapeMarker.size();
    return text[digits] == '0' || EscapedGroupValue(text.c_str() + digits, text.c_str() + close) != 0;
}

}  // namespace

XMLWriteHandlerBase::XMLWriteHandlerBase(xmlTextWriterPtr writer, bool indent, bool writeComments,
                                         FormatFunction format, bool escapeValues)
    : writer_(writer), format_(format), writeComments_(writeComments), escapeValues_(escapeValues), indent_(indent) {
    if (!writer_) {
        failed_ = true;
        return;
    }
    // Every element on its own line; the indentation text is all that the switch changes.
    if (xmlTextWriterSetIndent(writer_, 1) < 0 || xmlTextWriterSetIndentString(writer_, AsXml(indent ? "  " : "")) < 0 ||
        xmlTextWriterStartDocument(writer_, "1.0", "UTF-8", nullptr) < 0) {
        xmlFreeTextWriter(writer_);
        writer_ = nullptr;
        failed_ = true;
        return;
    }
    open_ = true;
}

XMLWriteHandlerBase::~XMLWriteHandlerBase() {
    if (async_) {
        (void)SendBatch();   // what was posted is written before the end, as with Finish
        MutexLock lock(mutex_);
        if (jobRunning_) {
            commands_.push_back(CommandEntry{CommandEndElement, nullptr, std::string(), true});
            posted_.Signal();
        }
        while (jobRunning_)
            finished_.Wait(mutex_);
    }
    if (writer_)
        xmlFreeTextWriter(writer_);
}

void XMLWriteHandlerBase::ReportUnfinished() {
    Debug::Error("~XMLWriteHandler(): Failed to finalize the streamed XML document. See the error log for additional "
                 "details.");
}

bool XMLWriteHandlerBase::Check(int result) {
    if (result >= 0)
        return true;
    failed_ = true;
    return false;
}

bool XMLWriteHandlerBase::WriteNode(const XMLNode& node, const std::string& schemaLocation) {
    // A comment that is not written succeeds even on a writer that could not start.
    if (node.IsComment() && (!writeComments_ || !node.text))
        return true;
    if (!writer_ || failed_)
        return false;
    if (node.IsComment()) {
        startTagOpen_ = false;
        return Check(xmlTextWriterWriteComment(writer_, AsXml(node.text->c_str())));
    }
    // An id without a name (0, a gap, past the table) would be written as "<>", which no
    // reader takes back, and the whole document would be lost for one element: the element
    // is left out instead, reported by the lookup's own line.
    const char* name = format_(node.key);
    if (!*name)
        return true;
    // The writer's calls per attribute cost more than the text itself: a subtree it would
    // write without indentation is made here and handed over whole.
    if (!indent_ && schemaLocation.empty() && WriteNodeText(node))
        return !failed_;
    return StartElement(name) && WriteSchemaAttributes(schemaLocation) && WriteAttributes(node) &&
           WriteText(node) && WriteChildren(node) && EndElement();
}

bool XMLWriteHandlerBase::WriteNodeText(const XMLNode& node) {
    text_.clear();
    // A newline first closes a parent's open start tag as the writer does before a child
    // element (">" from WriteRaw, then the line break).
    if (startTagOpen_)
        text_.push_back('\n');
    if (!AppendNodeText(node, text_)) {
        text_.clear();
        return false;
    }
    startTagOpen_ = false;
    (void)Check(xmlTextWriterWriteRawLen(writer_, AsXml(text_.data()), int(text_.size())));
    return true;
}

namespace {

// The writer's attribute escapes (its document names its encoding, so UTF-8 passes as it is).
void AppendAttributeValue(const char* value, std::string& out) {
    const char* run = value;
    for (const char* at = value;; ++at) {
        const char* escape = nullptr;
        switch (*at) {
            case '\0': out.append(run, size_t(at - run)); return;
            case '\n': escape = "&#10;"; break;
            case '\r': escape = "&#13;"; break;
            case '\t': escape = "&#9;"; break;
            case '"': escape = "&quot;"; break;
            case '<': escape = "&lt;"; break;
            case '>': escape = "&gt;"; break;
            case '&': escape = "&amp;"; break;
            default: continue;
        }
        out.append(run, size_t(at - run));
        out += escape;
        run = at + 1;
    }
}

// The writer's text escapes (xmlEncodeSpecialChars): UTF-8 passes as it is.
void AppendText(const char* text, std::string& out) {
    for (const char* at = text; *at; ++at) {
        switch (*at) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\r': out += "&#13;"; break;
            default: out.push_back(*at); break;
        }
    }
}

}  // namespace

bool XMLWriteHandlerBase::AppendNodeText(const XMLNode& node, std::string& out) const {
    if (node.IsComment())
        return false;
    const char* name = format_(node.key);
    if (!*name || std::strcmp(name, "signature") == 0)
        return false;
    out.push_back('<');
    out += name;
    for (const XMLAttribute& attribute : node.attributes) {
        // Left out as the writer's own calls leave it out; the lookup has said so once.
        const char* attributeName = format_(attribute.key);
        if (!*attributeName)
            continue;
        out.push_back(' ');
        out += attributeName;
        out += "=\"";
        if (escapeValues_ && NeedsEscape(attribute.value))
            AppendAttributeValue(EscapeAttributeValue(attribute.value).c_str(), out);
        else
            AppendAttributeValue(attribute.value.c_str(), out);
        out.push_back('"');
    }
    // Text, even empty, closes the start tag with ">"; a child element first closes it with
    // ">" and a line break; an element with neither ends in "/>". Every element ends its line.
    bool closed = false;
    if (node.text) {
        out.push_back('>');
        AppendText(node.text->c_str(), out);
        closed = true;
    }
    for (const XMLNode::Ptr& child : node.children) {
        if (child->IsComment()) {
            if (!writeComments_ || !child->text)
                continue;
            return false;
        }
        // A nameless child is left out before it can close the start tag, so the text stays
        // what the writer's own calls make, and the lookup reports it once, not again on a
        // second pass through those calls.
        if (!*format_(child->key))
            continue;
        if (!closed) {
            out += ">\n";
            closed = true;
        }
        if (!AppendNodeText(*child, out))
            return false;
    }
    if (!closed) {
        out += "/>\n";
        return true;
    }
    out += "</";
    out += name;
    out += ">\n";
    return true;
}

bool XMLWriteHandlerBase::StartElement(const char* name) {
    if (!writer_ || failed_)
        return false;
    // The signing output signs every byte before the signature element, so those bytes must
    // leave the writer before its start tag.
    if (std::strcmp(name, "signature") == 0 && !Check(xmlTextWriterFlush(writer_)))
        return false;
    startTagOpen_ = Check(xmlTextWriterStartElement(writer_, AsXml(name)));
    return startTagOpen_;
}

bool XMLWriteHandlerBase::WriteSchemaAttributes(const std::string& location) {
    if (location.empty())
        return true;
    if (!writer_ || failed_)
        return false;
    return Check(xmlTextWriterWriteAttributeNS(writer_, AsXml("xmlns"), AsXml("xsi"), nullptr,
                                               AsXml(kSchemaInstanceNamespace))) &&
           Check(xmlTextWriterWriteAttributeNS(writer_, AsXml("xsi"), AsXml("noNamespaceSchemaLocation"), nullptr,
                                               AsXml(location.c_str())));
}

bool XMLWriteHandlerBase::WriteAttributes(const XMLNode& node) {
    if (!writer_ || failed_)
        return false;
    for (const XMLAttribute& attribute : node.attributes) {
        const char* name = format_(attribute.key);
        if (!*name)
            continue;   // as an element without a name: left out, reported by the lookup
        int result;
        if (escapeValues_ && NeedsEscape(attribute.value))
            result = xmlTextWriterWriteAttribute(writer_, AsXml(name), AsXml(EscapeAttributeValue(attribute.value).c_str()));
        else
            result = xmlTextWriterWriteAttribute(writer_, AsXml(name), AsXml(attribute.value.c_str()));
        if (!Check(result))
            return false;
    }
    return true;
}

bool XMLWriteHandlerBase::WriteText(const XMLNode& node) {
    if (!node.text)
        return true;
    if (!writer_ || failed_)
        return false;
    startTagOpen_ = false;
    return Check(xmlTextWriterWriteString(writer_, AsXml(node.text->c_str())));
}

bool XMLWriteHandlerBase::WriteChildren(const XMLNode& node) {
    static const std::string noSchema;
    for (const XMLNode::Ptr& child : node.children)
        if (!WriteNode(*child, noSchema))
            return false;
    return true;
}

bool XMLWriteHandlerBase::EndElement() {
    if (!writer_ || failed_)
        return false;
    startTagOpen_ = false;
    return Check(xmlTextWriterEndElement(writer_));
}

void XMLWriteHandlerBase::ReleaseNode(NodePtr node, NodePool* pool, size_t limit) {
    XMLNode::Release(std::move(node), pool, limit);
}

void XMLWriteHandlerBase::DestroyNodes(NodePool& nodes) { ClearPool(nodes); }

void XMLWriteHandlerBase::ClearPool(NodePool& pool) { XMLNode::DestroyAll(pool); }

size_t XMLWriteHandlerBase::GetPoolTrimFloor() const { return 0; }

size_t XMLWriteHandlerBase::GetPoolHeadroom() const { return 0; }

bool XMLWriteHandlerBase::StartAsyncWrite() {
    if (!writer_ || async_ || failed_)
        return false;
    JobThreadManager* pool = JobThreadManager::Get();
    if (!pool)
        return false;
    {
        MutexLock lock(mutex_);
        jobRunning_ = true;
    }
    XMLWriteHandlerBase* self = this;
    // No kind bits: a paused or cancelled writer job would leave Finish waiting forever.
    if (pool->QueueJobWith(&WriterJob, self, 0) == InvalidJobId) {
        MutexLock lock(mutex_);
        jobRunning_ = false;
        return false;
    }
    async_ = true;
    return true;
}

namespace {
// Commands handed to the writer job at once: a lock and a wake-up per batch, not per node.
constexpr size_t kPostBatch = 64;
}  // namespace

bool XMLWriteHandlerBase::Post(Command command, NodePtr& node, std::string text) {
    if (failed_)
        return false;
    batch_.push_back(CommandEntry{command, std::move(node), std::move(text), false});
    if (command == CommandWriteNode && batch_.size() < kPostBatch)
        return true;
    if (SendBatch())
        return true;
    // The job has ended: the command stays with the caller.
    node = std::move(batch_.back().node);
    batch_.clear();
    return false;
}

bool XMLWriteHandlerBase::SendBatch() {
    if (batch_.empty())
        return true;
    MutexLock lock(mutex_);
    if (!jobRunning_)
        return false;
    for (CommandEntry& entry : batch_)
        commands_.push_back(std::move(entry));
    batch_.clear();
    posted_.Signal();
    return true;
}

XMLWriteHandlerBase::NodePtr XMLWriteHandlerBase::TakeSpareNode() {
    if (callerSpares_.empty()) {
        MutexLock lock(mutex_);
        callerSpares_.swap(spares_);
    }
    if (callerSpares_.empty())
        return std::make_unique<XMLNode>();
    NodePtr node = std::move(callerSpares_.back());
    callerSpares_.pop_back();
    return node;
}

void XMLWriteHandlerBase::WriterJob(void* data, void*) {
    XMLWriteHandlerBase* self;
    std::memcpy(&self, data, sizeof(self));
    self->RunWriterJob();
}

void XMLWriteHandlerBase::RunWriterJob() {
    XMLManager::PrepareThread();
    std::deque<CommandEntry> taken;
    NodePool returned;
    bool finish = false;
    while (!finish) {
        {
            MutexLock lock(mutex_);
            // The nodes of the last batch go back for the caller's next hand-overs.
            for (NodePtr& node : returned)
                if (spares_.size() < kPostBatch)
                    spares_.push_back(std::move(node));
            returned.clear();
            while (commands_.empty())
                posted_.Wait(mutex_);
            taken.swap(commands_);
        }
        for (CommandEntry& entry : taken) {
            if (entry.finish) {
                // Commands behind the finish (none in normal use) are dropped with their nodes.
                finish = true;
                break;
            }
            // A command that fails without a writer error (a missing node) still leaves the
            // document incomplete: the writer must report it as failed.
            if (!failed_ && !Execute(entry))
                failed_ = true;
            if (entry.node) {
                entry.node->Clear();
                returned.push_back(std::move(entry.node));
            }
        }
        taken.clear();
    }
    MutexLock lock(mutex_);
    commands_.clear();
    jobRunning_ = false;
    finished_.Broadcast();
}

bool XMLWriteHandlerBase::Execute(CommandEntry& entry) {
    static const std::string noSchema;
    switch (entry.command) {
        case CommandWriteNode:
            return entry.node && WriteNode(*entry.node, noSchema);
        case CommandWriteNodeWithSchema:
            return entry.node && WriteNode(*entry.node, entry.text);
        case CommandStartElement:
            return StartElement(entry.text.c_str());
        case CommandEndElement:
            return EndElement();
    }
    return false;
}

bool XMLWriteHandlerBase::Finish() {
    if (async_)
        (void)SendBatch();   // a job that has ended has nothing left to write
    MutexLock lock(mutex_);
    if (async_) {
        if (jobRunning_) {
            commands_.push_back(CommandEntry{CommandEndElement, nullptr, std::string(), true});
            posted_.Signal();
        }
        while (jobRunning_)
            finished_.Wait(mutex_);
        async_ = false;
    }
    if (writer_) {
        if (!failed_)
            (void)Check(xmlTextWriterEndDocument(writer_));  // a failure is recorded in failed_
        xmlFreeTextWriter(writer_);
        writer_ = nullptr;
    }
    open_ = false;
    return !failed_;
}

bool XMLWriteHandlerBase::NeedsEscape(std::string_view value) {
    return HasByteToEscape(value) || value.find(kEscapeMarker) != std::string_view::npos;
}

std::string XMLWriteHandlerBase::EscapeAttributeValue(std::string_view value) {
    const std::string text(value);   // zero-terminated, as the group test reads numbers
    std::string escaped;
    escaped.reserve(text.size() + 16);
    const std::vector<bool> mustEscape = BytesToEscape(text);
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (mustEscape[at]) {
            escaped.append(kEscapeMarker);
            if (c >= 64)
                escaped.push_back(char('0' + (c >> 6)));
            if (c >= 8)
                escaped.push_back(char('0' + ((c >> 3) & 7)));
            escaped.push_back(char('0' + (c & 7)));
            escaped.push_back(']');
            ++at;
            continue;
        }
        if (text.compare(at, kEscapeMarker.size(), kEscapeMarker) != 0) {
            escaped.push_back(c);
            ++at;
            continue;
        }
        // A literal "[\0": reading takes everything up to the next ']' as its group.
        const size_t digits = at + kEscapeMarker.size();
        const size_t close = text.find(']', digits);
        const size_t end = close == std::string::npos ? text.size() : close;
        bool controlInside = false;
        for (size_t i = digits; i < end && !controlInside; ++i)
            controlInside = mustEscape[i];
        if (controlInside) {
            // The escapes of those characters cannot stand inside a group: the marker is
            // written bare, as "[\00]", and the characters after it one by one.
            escaped.append(kEscapeMarker).append("0]");
            at = digits;
        } else if (close == std::string::npos) {
            escaped.append(text, at, std::string::npos);   // no ']' follows: nothing decodes
            at = text.size();
        } else {
            escaped.append(kEscapeMarker);
            if (ReadingWouldDecode(text, at, close))
                escaped.push_back('0');
            escaped.append(text, digits, close + 1 - digits);
            at = close + 1;
        }
    }
    return escaped;
}

}  // namespace ZynLib
