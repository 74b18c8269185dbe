// tools/uiexport/presentationsource.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace UIExport {

// A presentation as its readable source describes it, in file order.
struct Presentation {
    struct Attribute {
        uint32_t key = 0;        // hash | type << 27 | bit 31
        uint32_t extension = 0;  // bit 0: bit 32 of the key
        uint32_t value = 0;      // raw, or a string index for strings
        std::string text;        // the string of a string attribute
    };
    struct Element {
        uint32_t nameHash = 0;
        int32_t parent = -1;
        uint32_t association = 0;
        uint8_t type = 1;
        bool active = true;
        bool component = false;
        uint32_t componentValue = 0;
        std::vector<Attribute> attributes;
    };
    struct Contract {
        uint32_t element = 0;
        std::vector<std::string> names;
    };
    struct Key {
        uint32_t time = 0, time1 = 0, time2 = 0;
        float value = 0, value1 = 0, value2 = 0;
    };
    struct Track {
        uint32_t element = 0, key = 0;
        bool active = true, dynamic = false;
        std::vector<Key> keys;
    };
    struct Action {
        uint32_t target = 0, owner = 0, command = 0, argument1 = 0, argument2 = 0;
        std::string text;  // the string of a string property
        bool stringArgument = false;
    };
    struct Event {
        uint32_t hash = 0;
        std::vector<Action> actions;
    };
    struct Trigger {
        uint32_t element = 0;
        std::vector<Event> events;
    };
    struct Parameter {
        uint32_t type = 0, value = 0;
        std::string text;
        bool isString = false;
    };
    struct SlideAction {
        uint8_t kind = 0;  // 0 animation track, 1 logic action
        bool on = true;
        int16_t index = 0;
    };
    struct SlideElement {
        uint32_t element = 0;
        bool active = true;
        std::vector<Attribute> attributes;
        std::vector<SlideAction> actions;
    };
    struct Slide {
        std::string name;
        uint32_t component = 0;
        uint8_t flags = 0;
        uint32_t start = 0, end = 0;
        std::vector<SlideElement> elements;
    };

    uint16_t width = 0, height = 0;
    uint8_t mode = 0;
    std::vector<Element> elements;
    std::vector<Contract> contracts;
    std::vector<Track> tracks;
    std::vector<Trigger> triggers;
    std::vector<Parameter> parameters;
    std::vector<Slide> slides;
};

// One line of a readable source: words, and texts in double quotes (with \" and \n escapes);
// "//" starts a comment. Blank lines are left out.
struct SourceLine {
    int number = 0;
    std::vector<std::string> tokens;
    std::vector<bool> quoted;
};
bool TokenizeSource(const std::string& text, std::vector<SourceLine>& lines, std::string& error);
// A text in double quotes with the escapes TokenizeSource reads.
std::string QuoteText(const std::string& text);

// Parses the readable source; on failure error holds "line N: what".
bool ParsePresentation(const std::string& text, Presentation& out, std::string& error);
// The presentation file's bytes; bigEndian writes the other byte order.
std::vector<uint8_t> WritePresentation(const Presentation& presentation, bool bigEndian);
// The readable source of a presentation file, through the runtime's own reader; false when it does not load.
bool DumpPresentation(const std::vector<uint8_t>& bytes, std::string& text, std::string& error);

}  // namespace UIExport
