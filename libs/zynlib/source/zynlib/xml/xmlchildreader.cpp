// zynlib/xml/xmlchildreader.cpp
#include "zynlib/xml/xmlchildreader.h"

#include <utility>

namespace ZynLib {

XMLChildReader::XMLChildReader(XMLDocCore& document, std::string fileName)
    : document_(document), fileName_(std::move(fileName)) {}

bool XMLChildReader::Fail() {
    if (errorText_.empty())
        errorText_ = "Error loading from XML file '" + fileName_ + "'. Check the log for further information.";
    // Stops a read-ahead job at once rather than when the document goes.
    if (XMLReadHandlerBase* handler = document_.GetReadHandler())
        handler->Close();
    return false;
}

bool XMLChildReader::Next(XMLNode::Ptr& child) {
    child.reset();
    if (!errorText_.empty())
        return false;
    XMLNode* root = document_.GetRoot();
    if (!root || ended_)
        return true;
    XMLReadHandlerBase* handler = document_.GetReadHandler();
    if (!handler) {
        // Read whole: its children are handed over as they stand.
        while (nextLoaded_ < root->children.size()) {
            child = std::move(root->children[nextLoaded_++]);
            if (child)
                return true;
        }
        root->children.clear();
        ended_ = true;
        return true;
    }
    if (unread_) {
        unread_ = false;
        XMLNode mark(unreadFlags_);
        mark.depth = unreadDepth_;
        if (!handler->SkipElement(mark))
            return Fail();
    }
    if (!handler->ReadQueuedNode(child, nullptr, &root->text, root->depth + 1))
        return Fail();
    if (child) {
        unread_ = !child->IsEmptyElement() && !child->IsComment();
        unreadFlags_ = child->flags;
        unreadDepth_ = child->depth;
        return true;
    }
    // The root has ended; a file broken behind its end tag is still not a sound document.
    for (;;) {
        XMLNode::Ptr rest;
        if (!handler->ReadQueuedNode(rest, nullptr, nullptr, 0))
            return Fail();
        if (!rest)
            break;
        handler->ReleaseNode(std::move(rest));
    }
    ended_ = true;
    return true;
}

bool XMLChildReader::ReadContent(XMLNode& child) {
    if (!errorText_.empty())
        return false;
    XMLReadHandlerBase* handler = document_.GetReadHandler();
    if (!handler || !unread_)
        return true;
    unread_ = false;
    handler->ReadTree(child);
    return !child.HasFailed() || Fail();
}

void XMLChildReader::Release(XMLNode::Ptr child) {
    if (XMLReadHandlerBase* handler = document_.GetReadHandler())
        handler->ReleaseNode(std::move(child));
}

}  // namespace ZynLib
