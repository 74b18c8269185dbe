// Reads and writes the readable source of UI presentations and writes the presentation file.
#include "presentationsource.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "uiruntime/Framework/filestream.h"
#include "uiruntime/Kernel/akstring.h"
#include "uiruntime/Kernel/presentation.h"

namespace UIExport {

namespace {
constexpr const char* kTypeNames[] = {"unknown", "node", "camera", "light", "text", "material", "texture", "component", "behavior"};
constexpr const char* kAttributeTypes[] = {"none", "int", "int_b", "float", "bool", "string", "ref", "int64"};

using Line = SourceLine;
}  // namespace

bool TokenizeSource(const std::string& text, std::vector<SourceLine>& lines, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        Line line;
        line.number = number;
        size_t i = 0;
        while (i < raw.size()) {
            if (std::isspace(static_cast<unsigned char>(raw[i]))) {
                ++i;
                continue;
            }
            if (raw.compare(i, 2, "//") == 0) break;
            std::string token;
            if (raw[i] == '"') {
                ++i;
                bool closed = false;
                while (i < raw.size()) {
                    char c = raw[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c == '\\' && i < raw.size()) {
                        c = raw[i++];
                        if (c == 'n') c = '\n';
                    }
                    token += c;
                }
                if (!closed) {
                    error = "line " + std::to_string(number) + ": unterminated string";
                    return false;
                }
                line.tokens.push_back(token);
                line.quoted.push_back(true);
                continue;
            }
            while (i < raw.size() && !std::isspace(static_cast<unsigned char>(raw[i]))) token += raw[i++];
            line.tokens.push_back(token);
            line.quoted.push_back(false);
        }
        if (!line.tokens.empty()) lines.push_back(std::move(line));
    }
    return true;
}

namespace {

bool ParseU32(const std::string& token, uint32_t& value) {
    if (token.rfind("hash:", 0) == 0) {
        value = Praxa::HashName(token.c_str() + 5);
        return true;
    }
    if (token.rfind("event:", 0) == 0) {
        value = Praxa::HashEventName(token.c_str() + 6);
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(token.c_str(), &end, 0);
    if (token.empty() || *end || errno || parsed < INT32_MIN || parsed > UINT32_MAX) return false;
    value = uint32_t(parsed);
    return true;
}

bool ParseFloat(const std::string& token, float& value) {
    char* end = nullptr;
    value = std::strtof(token.c_str(), &end);
    return !token.empty() && !*end;
}

// A name, or "#hash" for a name known only by its hash.
uint32_t NameHash(const std::string& token) {
    if (token.size() > 1 && token[0] == '#') return uint32_t(std::strtoul(token.c_str() + 1, nullptr, 10));
    return Praxa::HashName(token.c_str());
}

std::string Escape(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string FloatText(float f) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(f));
    return buffer;
}

class Parser {
public:
    Parser(Presentation& p, std::string& error) : p_(p), error_(error) {}

    bool Run(const std::vector<Line>& lines) {
        for (const Line& line : lines) {
            line_ = &line;
            if (!Statement()) {
                if (error_.empty()) error_ = "bad statement '" + line.tokens[0] + "'";
                error_ = "line " + std::to_string(line.number) + ": " + error_;
                return false;
            }
        }
        return true;
    }

private:
    const std::string& T(size_t i) const {
        static const std::string empty;
        return i < line_->tokens.size() ? line_->tokens[i] : empty;
    }
    size_t Count() const { return line_->tokens.size(); }
    bool Fail(const std::string& what) {
        error_ = what;
        return false;
    }

    bool Element(const std::string& token, uint32_t& index) {
        if (token.size() > 1 && token[0] == '@') {
            uint32_t i = 0;
            if (!ParseU32(token.substr(1), i) || i >= p_.elements.size()) return Fail("no element " + token);
            index = i;
            return true;
        }
        const uint32_t hash = NameHash(token);
        for (uint32_t i = 0; i < p_.elements.size(); ++i)
            if (p_.elements[i].nameHash == hash) {
                index = i;
                return true;
            }
        return Fail("no element named '" + token + "'");
    }

    // name type value [bit31] [bit32] starting at token i.
    bool AttributeAt(size_t i, Presentation::Attribute& a) {
        const uint32_t hash = NameHash(T(i)) & 0x7FFFFFFu;
        const auto* type = std::find(std::begin(kAttributeTypes), std::end(kAttributeTypes), T(i + 1));
        if (type == std::end(kAttributeTypes) || Count() < i + 3) return Fail("attribute needs: name type value");
        const uint32_t typeCode = uint32_t(type - std::begin(kAttributeTypes));
        a.key = hash | (typeCode << 27);
        const std::string& value = T(i + 2);
        if (typeCode == Praxa::ATTRIBUTETYPE_STRING) {
            a.text = value;
        } else if (typeCode == Praxa::ATTRIBUTETYPE_FLOAT) {
            float f = 0;
            if (!ParseFloat(value, f)) return Fail("bad float '" + value + "'");
            std::memcpy(&a.value, &f, 4);
        } else if (!ParseU32(value, a.value)) {
            return Fail("bad value '" + value + "'");
        }
        for (size_t j = i + 3; j < Count(); ++j) {
            if (T(j) == "bit31")
                a.key |= 0x80000000u;
            else if (T(j) == "bit32")
                a.extension = 1;
            else
                return Fail("unknown attribute flag '" + T(j) + "'");
        }
        return true;
    }

    bool Option(const std::string& token, const char* name, uint32_t& value) {
        const std::string prefix = std::string(name) + "=";
        if (token.rfind(prefix, 0) != 0) return false;
        return ParseU32(token.substr(prefix.size()), value);
    }

    bool Statement() {
        const std::string& word = T(0);
        if (word == "presentation") {
            uint32_t w = 0, h = 0, m = 0;
            if (!ParseU32(T(1), w) || !ParseU32(T(2), h) || !ParseU32(T(3), m) || w > 0xFFFF || h > 0xFFFF || m > 0xFF)
                return Fail("presentation needs: width height mode");
            p_.width = uint16_t(w), p_.height = uint16_t(h), p_.mode = uint8_t(m);
            return true;
        }
        if (word == "element") {
            Presentation::Element e;
            e.nameHash = NameHash(T(1));
            const auto* type = std::find(std::begin(kTypeNames), std::end(kTypeNames), T(2));
            if (type == std::end(kTypeNames)) return Fail("unknown element type '" + T(2) + "'");
            e.type = uint8_t(type - std::begin(kTypeNames));
            e.component = e.type == Praxa::ELEMENTTYPE_COMPONENT;
            for (size_t i = 3; i < Count(); ++i) {
                uint32_t v = 0;
                if (T(i) == "inactive") {
                    e.active = false;
                } else if (T(i).rfind("parent=", 0) == 0) {
                    uint32_t parent = 0;
                    if (!Element(T(i).substr(7), parent)) return false;
                    e.parent = int32_t(parent);
                } else if (Option(T(i), "assoc", v)) {
                    e.association = v;
                } else if (Option(T(i), "value", v)) {
                    e.componentValue = v;
                } else {
                    return Fail("unknown element option '" + T(i) + "'");
                }
            }
            p_.elements.push_back(std::move(e));
            lastAttributes_ = &p_.elements.back().attributes;
            return true;
        }
        if (word == "attr") {
            if (!lastAttributes_) return Fail("attr outside an element or slide element");
            Presentation::Attribute a;
            if (!AttributeAt(1, a)) return false;
            for (const auto& other : *lastAttributes_)
                if ((other.key & 0x7FFFFFFu) == (a.key & 0x7FFFFFFu)) return Fail("attribute '" + T(1) + "' given twice");
            lastAttributes_->push_back(std::move(a));
            return true;
        }
        if (word == "contract") {
            Presentation::Contract c;
            if (!Element(T(1), c.element)) return false;
            for (size_t i = 2; i < Count(); ++i) c.names.push_back(T(i));
            p_.contracts.push_back(std::move(c));
            return true;
        }
        if (word == "track") {
            Presentation::Track t;
            if (!Element(T(1), t.element)) return false;
            t.key = NameHash(T(2)) & 0x7FFFFFFu;
            for (size_t i = 3; i < Count(); ++i) {
                if (T(i) == "inactive")
                    t.active = false;
                else if (T(i) == "dynamic")
                    t.dynamic = true;
                else
                    return Fail("unknown track option '" + T(i) + "'");
            }
            p_.tracks.push_back(std::move(t));
            return true;
        }
        if (word == "key") {
            if (p_.tracks.empty()) return Fail("key before a track");
            Presentation::Key k;
            const bool shaped = Count() == 7;
            if ((Count() != 3 && !shaped) || !ParseU32(T(1), k.time) || !ParseFloat(T(2), k.value) ||
                (shaped && (!ParseU32(T(3), k.time1) || !ParseFloat(T(4), k.value1) || !ParseU32(T(5), k.time2) ||
                            !ParseFloat(T(6), k.value2))))
                return Fail("key needs: time value [time1 value1 time2 value2]");
            p_.tracks.back().keys.push_back(k);
            return true;
        }
        if (word == "trigger") {
            Presentation::Trigger t;
            if (!Element(T(1), t.element)) return false;
            p_.triggers.push_back(std::move(t));
            return true;
        }
        if (word == "event") {
            if (p_.triggers.empty() || Count() != 2) return Fail("event needs a trigger and a name");
            Presentation::Event e;
            e.hash = T(1)[0] == '#' ? NameHash(T(1)) : Praxa::HashEventName(T(1).c_str());
            p_.triggers.back().events.push_back(std::move(e));
            return true;
        }
        if (word == "action") {
            if (p_.triggers.empty() || p_.triggers.back().events.empty()) return Fail("action outside an event");
            Presentation::Action a;
            if (!Element(T(1), a.target) || !Element(T(2), a.owner)) return false;
            a.command = T(3)[0] == '#' ? NameHash(T(3)) : Praxa::HashEventName(T(3).c_str());
            if (a.command == Praxa::CommandHash::SetProperty && Count() >= 7) {
                Presentation::Attribute attribute;
                if (!AttributeAt(4, attribute)) return false;
                a.argument1 = attribute.key;
                a.argument2 = attribute.value;
                a.stringArgument = ((attribute.key >> 27) & 7) == Praxa::ATTRIBUTETYPE_STRING;
                a.text = attribute.text;
            } else if (Count() != 6 || !ParseU32(T(4), a.argument1) || !ParseU32(T(5), a.argument2)) {
                return Fail("action needs: target owner command argument1 argument2");
            }
            p_.triggers.back().events.back().actions.push_back(std::move(a));
            return true;
        }
        if (word == "param") {
            Presentation::Parameter param;
            if (Count() != 3) return Fail("param needs: type value");
            param.type = NameHash(T(1));
            if (T(1) == "string") {
                param.isString = true;
                param.text = T(2);
            } else if (T(1) == "float" || T(1).find('.') != std::string::npos) {
                float f = 0;
                if (!ParseFloat(T(2), f)) return Fail("bad float '" + T(2) + "'");
                std::memcpy(&param.value, &f, 4);
            } else if (!ParseU32(T(2), param.value)) {
                return Fail("bad value '" + T(2) + "'");
            }
            p_.parameters.push_back(std::move(param));
            return true;
        }
        if (word == "slide") {
            Presentation::Slide s;
            if (!Element(T(1), s.component)) return false;
            if (T(2).size() > 16) return Fail("a slide name has at most 16 characters");
            s.name = T(2);
            for (size_t i = 3; i < Count(); ++i) {
                uint32_t v = 0;
                if (Option(T(i), "flags", v) && v <= 0xFF)
                    s.flags = uint8_t(v);
                else if (Option(T(i), "start", v))
                    s.start = v;
                else if (Option(T(i), "end", v))
                    s.end = v;
                else
                    return Fail("unknown slide option '" + T(i) + "'");
            }
            p_.slides.push_back(std::move(s));
            lastAttributes_ = nullptr;
            return true;
        }
        if (word == "on") {
            if (p_.slides.empty()) return Fail("on outside a slide");
            Presentation::SlideElement e;
            if (!Element(T(1), e.element)) return false;
            if (Count() > 2) {
                if (T(2) != "inactive") return Fail("unknown option '" + T(2) + "'");
                e.active = false;
            }
            p_.slides.back().elements.push_back(std::move(e));
            lastAttributes_ = &p_.slides.back().elements.back().attributes;
            return true;
        }
        if (word == "anim" || word == "logic") {
            if (p_.slides.empty() || p_.slides.back().elements.empty()) return Fail(word + " outside a slide element");
            uint32_t index = 0;
            if (Count() != 3 || !ParseU32(T(1), index) || index > 0x3FFF || (T(2) != "on" && T(2) != "off"))
                return Fail(word + " needs: index on|off");
            p_.slides.back().elements.back().actions.push_back(
                Presentation::SlideAction{uint8_t(word == "anim" ? 0 : 1), T(2) == "on", int16_t(index)});
            return true;
        }
        return false;
    }

    Presentation& p_;
    std::string& error_;
    const Line* line_ = nullptr;
    std::vector<Presentation::Attribute>* lastAttributes_ = nullptr;
};

class Writer {
public:
    Writer(const Presentation& p, bool bigEndian) : p_(p), big_(bigEndian) {}

    std::vector<uint8_t> Run() {
        CollectStrings();
        U8(big_ ? 1 : 0);
        U8(0);
        U32(26);
        const char tag[8] = {'V', 'E', 'S', 'K', 'B', 'G', 'F', 0};
        out_.insert(out_.end(), tag, tag + 8);
        U32(4);
        U32(0);
        U16(p_.width);
        U16(p_.height);
        U8(p_.mode);
        uint32_t associations = 0;
        for (const auto& e : p_.elements) associations = std::max(associations, e.association);
        U32(associations);
        U8(0);
        Memory();
        Section([&] { Strings(); });
        Section([&] { Elements(); });
        Section([&] { Contracts(); });
        Section([&] { Animation(); });
        Section([&] { Logic(); });
        Section([&] { Parameters(); });
        Section([&] { Slides(); });
        return std::move(out_);
    }

private:
    void Bytes(const void* data, size_t size, bool swap) {
        const auto* b = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) out_.push_back(b[swap ? size - 1 - i : i]);
    }
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) { Bytes(&v, 2, big_); }
    void U32(uint32_t v) { Bytes(&v, 4, big_); }
    void F32(float v) { Bytes(&v, 4, big_); }
    template <class F>
    void Section(F&& body) {
        const size_t at = out_.size();
        U32(0);
        body();
        uint32_t size = uint32_t(out_.size() - at - 4);
        if (big_) Praxa::SwapBytes(&size, 4);
        std::memcpy(out_.data() + at, &size, 4);
    }

    uint32_t StringIndex(const std::string& text) {
        auto it = index_.find(text);
        if (it != index_.end()) return it->second;
        const uint32_t i = uint32_t(strings_.size());
        strings_.push_back(text);
        index_.emplace(text, i);
        return i;
    }
    // In the order the reader meets them, so a dump and a new export give the same table.
    void CollectStrings() {
        for (const auto& e : p_.elements)
            for (const auto& a : e.attributes)
                if (((a.key >> 27) & 7) == Praxa::ATTRIBUTETYPE_STRING) StringIndex(a.text);
        for (const auto& c : p_.contracts)
            for (const auto& n : c.names) StringIndex(n);
        for (const auto& t : p_.triggers)
            for (const auto& e : t.events)
                for (const auto& a : e.actions)
                    if (a.stringArgument) StringIndex(a.text);
        for (const auto& param : p_.parameters)
            if (param.isString) StringIndex(param.text);
        for (const auto& s : p_.slides)
            for (const auto& e : s.elements)
                for (const auto& a : e.attributes)
                    if (((a.key >> 27) & 7) == Praxa::ATTRIBUTETYPE_STRING) StringIndex(a.text);
    }

    void Attribute(const Presentation::Attribute& a) {
        U32(a.key);
        U32(a.extension);
        U32(((a.key >> 27) & 7) == Praxa::ATTRIBUTETYPE_STRING ? index_.at(a.text) : a.value);
    }

    void Memory() {
        uint32_t limits[19] = {};
        for (const auto& e : p_.elements) {
            ++limits[e.component ? 1 : 0];
            limits[2] += uint32_t(e.attributes.size());
        }
        limits[3] = uint32_t(p_.contracts.size());
        for (const auto& c : p_.contracts) limits[4] += uint32_t(c.names.size());
        limits[6] = uint32_t(strings_.size());
        limits[8] = uint32_t(p_.tracks.size());
        for (const auto& t : p_.tracks) limits[9] += uint32_t(t.keys.size());
        limits[10] = uint32_t(p_.triggers.size());
        for (const auto& t : p_.triggers) {
            limits[11] += uint32_t(t.events.size());
            for (const auto& e : t.events) limits[12] += uint32_t(e.actions.size());
        }
        limits[13] = uint32_t(p_.parameters.size());
        limits[14] = uint32_t(p_.slides.size());
        for (const auto& s : p_.slides) {
            limits[15] += uint32_t(s.elements.size());
            for (const auto& e : s.elements) {
                limits[16] += uint32_t(e.attributes.size());
                limits[17] += uint32_t(e.actions.size());
                limits[18] += e.actions.size() & 1;
            }
        }
        U32(100);
        for (uint32_t l : limits) U32(l);
        for (int i = 0; i < 6; ++i) U32(0);
    }

    void Strings() {
        for (const auto& s : strings_) {
            U32(uint32_t(s.size()));
            out_.insert(out_.end(), s.begin(), s.end());
        }
    }
    void Elements() {
        for (const auto& e : p_.elements) {
            U32(e.nameHash);
            U32(uint32_t(e.parent));
            U32(e.association);
            U8(e.type);
            U8(uint8_t((e.active ? 1 : 0) | (e.component ? 4 : 0)));
            if (e.component) {
                U8(0);
                U32(e.componentValue);
            }
            // The runtime keeps an element's attributes sorted by name hash: write them so.
            std::vector<Presentation::Attribute> sorted = e.attributes;
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return (a.key & 0x7FFFFFFu) < (b.key & 0x7FFFFFFu);
            });
            U32(uint32_t(sorted.size()));
            for (const auto& a : sorted) Attribute(a);
        }
    }
    void Contracts() {
        for (const auto& c : p_.contracts) {
            U32(c.element);
            U32(uint32_t(c.names.size()));
            for (const auto& n : c.names) U32(index_.at(n));
        }
    }
    void Animation() {
        for (const auto& t : p_.tracks) {
            U32(t.element);
            U32(t.key);
            U8(t.active ? 1 : 0);
            U8(t.dynamic ? 1 : 0);
            U16(uint16_t(t.keys.size()));
            for (const auto& k : t.keys) {
                U32(k.time);
                F32(k.value);
                U32(k.time1);
                F32(k.value1);
                U32(k.time2);
                F32(k.value2);
            }
        }
    }
    void Logic() {
        for (const auto& t : p_.triggers) {
            U32(t.element);
            U32(uint32_t(t.events.size()));
            for (const auto& e : t.events) {
                U32(e.hash);
                U32(uint32_t(e.actions.size()));
                for (const auto& a : e.actions) {
                    U32(a.target);
                    U32(a.owner);
                    U32(a.command);
                    U32(a.argument1);
                    U32(a.stringArgument ? index_.at(a.text) : a.argument2);
                }
            }
        }
    }
    void Parameters() {
        for (const auto& param : p_.parameters) {
            U32(param.type);
            U32(param.isString ? index_.at(param.text) : param.value);
        }
    }
    void Slides() {
        for (const auto& s : p_.slides) {
            char name[16] = {};
            std::memcpy(name, s.name.data(), std::min<size_t>(16, s.name.size()));
            out_.insert(out_.end(), name, name + 16);
            U32(s.component);
            U8(s.flags);
            U32(s.start);
            U32(s.end);
            U32(uint32_t(s.elements.size()));
            for (const auto& e : s.elements) {
                U32(e.element);
                U8(e.active ? 1 : 0);
                U32(uint32_t(e.attributes.size()));
                for (const auto& a : e.attributes) Attribute(a);
                U32(uint32_t(e.actions.size()));
                for (const auto& a : e.actions) {
                    U8(a.kind);
                    U8(a.on ? 1 : 0);
                    U16(uint16_t(a.index));
                }
            }
        }
    }

    const Presentation& p_;
    bool big_;
    std::vector<uint8_t> out_;
    std::vector<std::string> strings_;
    std::map<std::string, uint32_t> index_;
};
}  // namespace

bool ParsePresentation(const std::string& text, Presentation& out, std::string& error) {
    std::vector<Line> lines;
    if (!TokenizeSource(text, lines, error)) return false;
    out = Presentation{};
    return Parser(out, error).Run(lines);
}

std::vector<uint8_t> WritePresentation(const Presentation& presentation, bool bigEndian) {
    return Writer(presentation, bigEndian).Run();
}

// Exposed to the dumper in presentationdump.cpp.
std::string QuoteText(const std::string& text) { return Escape(text); }
std::string FloatToText(float value) { return FloatText(value); }
const char* ElementTypeName(uint8_t type) { return type < 9 ? kTypeNames[type] : nullptr; }
const char* AttributeTypeName(uint32_t type) { return kAttributeTypes[type & 7]; }

}  // namespace UIExport
