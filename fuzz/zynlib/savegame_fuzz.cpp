// Fuzzes the save-game format: arbitrary bytes read as a saved game (every name through
// the save-game table, attribute values decoded) and written back, and the escaped form of
// attribute values, which must read back unchanged wherever the form can hold the value.
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "zynlib/core/debuglog.h"
#include "zynlib/xml/savegamexml.h"
#include "zynlib/text/stringutil.h"
#include "zynlib/xml/xmlmanager.h"

namespace {

using ZynLib::LookupKeySource;
using ZynLib::XMLNode;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The save-game table with the names this code uses at their ids and names of our own
// elsewhere, as the tests build it.
struct SaveRows {
    SaveRows() {
        names.resize(U::SaveXMLCount + 1);
        for (size_t id = 1; id < U::SaveXMLCount; ++id)
            names[id] = "key" + std::to_string(id);
        const std::pair<int32_t, const char*> known[] = {
            {110, "blocker"}, {111, "blocker"}, {151, "build"}, {529, "info"}, {1012, "savegame"},
            {1079, "signature"}, {1242, "ui"}, {1287, "version"}, {400, "universe"}, {401, "component"},
            {402, "name"}, {403, "value"},
        };
        for (const auto& [id, name] : known)
            names[size_t(id)] = name;
        for (size_t id = 0; id <= U::SaveXMLCount; ++id)
            rows[id] = {names[id].c_str(), int32_t(id)};
    }
    std::vector<std::string> names;
    LookupKeySource rows[U::SaveXMLCount + 1];
};

void CheckEscapes(std::string_view value) {
    const bool hasControl = value.find_first_of(std::string_view("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"
                                                                 "\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18"
                                                                 "\x19\x1a\x1b\x1c\x1d\x1e\x1f",
                                                                 31)) != std::string_view::npos;
    const bool hasMarker = value.find(std::string_view("[\\0", 3)) != std::string_view::npos;
    Check(ZynLib::XMLWriteHandlerBase::NeedsEscape(value) == (hasControl || hasMarker));
    const std::string escaped = ZynLib::XMLWriteHandlerBase::EscapeAttributeValue(value);
    for (const char c : escaped)
        Check(c < 1 || c > 31);
    // A control character inside a literal "[\0...]" group cannot be written in this form;
    // every other value must come back as it was.
    if (!hasControl || !hasMarker)
        Check(ZynLib::UnescapeControlCharacters(escaped.c_str()) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Debug::CreateLogger();
        Debug::GetLogger()->GetPlatformListener().enabled = false;
        xmlInitParser();
        XMLManager::PrepareThread();
        return true;
    }();
    static const SaveRows rows;
    static const U::SaveXMLTable table("SaveXML", 0, "", rows.rows);
    (void)ready;
    if (size > 1 << 20)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Values are zero-terminated texts in the game.
    CheckEscapes(std::string_view(input.c_str()));

    xmlTextReaderPtr reader = xmlReaderForMemory(input.data(), int(input.size()), "save.xml", nullptr,
                                                 XML_PARSE_PEDANTIC | XML_PARSE_NOBLANKS | XML_PARSE_NONET);
    U::SaveXMLFormat::XMLReadHandler handler(reader, "save.xml", false);
    XMLNode::Ptr root;
    if (!handler.ReadNode(root, nullptr, nullptr, 0) || !root)
        return 0;
    handler.ReadTree(*root);
    if (root->HasFailed())
        return 0;
    for (const XMLNode::Ptr& section : root->children)
        for (const ZynLib::XMLAttribute& attribute : section->attributes)
            CheckEscapes(attribute.value);

    // Written back section by section into a streamed root, as the game saves.
    XMLBufferPtr buffer(xmlBufferCreate());
    U::SaveXMLDoc doc;
    if (doc.StartWriting(xmlNewTextWriterMemory(buffer.get(), 0), true) && doc.StartStreamed(*root)) {
        for (XMLNode::Ptr& section : root->children)
            if (!doc.WriteTree(*section))
                break;
        doc.WriteTree(*root);
    }
    doc.FinishWriting();
    return 0;
}
