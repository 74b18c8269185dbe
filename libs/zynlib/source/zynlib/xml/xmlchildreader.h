// zynlib/xml/xmlchildreader.h
#pragma once
#include <cstdint>
#include <string>

#include "zynlib/xml/xmldocbase.h"
#include "zynlib/xml/xmlnode.h"

namespace ZynLib {

// Walks the children of a document's root one at a time, so that a large document never
// stands whole in memory: each child comes with its start tag read (key, attributes,
// line), and its content is read only when the caller asks for it. Works on a document
// loaded with rootOnly and on one that Load read whole anyway (validation or patches),
// whose children it hands over in order, their content already read. Used by one thread.
class XMLChildReader {
public:
    // `document` stays alive and is not read otherwise while this reader is used.
    // `fileName` is the name the document was loaded by, for the error text.
    XMLChildReader(XMLDocCore& document, std::string fileName);

    // The next child of the root (a kept comment too). The content of the child before,
    // when it was not read, is passed over without building nodes. True without a child
    // after the root's end tag, once the rest of the file was read and found sound. False
    // when the document is broken (the error text then says so, in the words of a failed
    // Load), and from then on.
    [[nodiscard]] bool Next(XMLNode::Ptr& child);
    // Reads the children and text of the child that Next gave last. False as Next.
    [[nodiscard]] bool ReadContent(XMLNode& child);
    // Gives a child back; a reader that reads ahead reuses its nodes.
    void Release(XMLNode::Ptr child);

    const std::string& GetErrorText() const { return errorText_; }

private:
    bool Fail();

    XMLDocCore& document_;
    std::string fileName_;
    std::string errorText_;
    size_t nextLoaded_ = 0;   // the next child of a document read whole
    // What SkipElement needs of the last child whose content is still in the file.
    uint8_t unreadFlags_ = 0;
    int16_t unreadDepth_ = 0;
    bool unread_ = false;
    bool ended_ = false;
};

}  // namespace ZynLib
