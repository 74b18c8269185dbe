// data/parameterlistxml.cpp
#include "data/parameterlistxml.h"

#include <cstring>
#include <string_view>
#include <type_traits>

#include "zynlib/text/numbertext.h"
#include "zynlib/xml/xmlattribute.h"

namespace U {

namespace {

const ZynLib::LookupKeySource kParametersRows[ParametersXMLCount + 1] = {
    {"", ParametersKey::None},
#define VESK_PARAMETERS_ROW(id, name) {name, ParametersKey::id},
    VESK_PARAMETERS_XML_NAMES(VESK_PARAMETERS_ROW)
#undef VESK_PARAMETERS_ROW
    {"", int32_t(ParametersXMLCount)},
};

// The field up to the first ";", without the blanks around it.
std::string_view Field(const char* text) {
    std::string_view field(text);
    field = field.substr(0, field.find(';'));
    const size_t first = field.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const size_t last = field.find_last_not_of(" \t\r\n");
    return field.substr(first, last - first + 1);
}

// A 64-bit integer of the whole field, decimal or "0x" hexadecimal; false when it is none.
template <typename Int>
bool ParseWide(const char* text, Int& value) {
    std::string_view field = Field(text);
    bool negative = false;
    if (std::is_signed_v<Int> && !field.empty() && field.front() == '-') {
        negative = true;
        field.remove_prefix(1);
    }
    int base = 10;
    if (field.size() > 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) {
        base = 16;
        field.remove_prefix(2);
    }
    Int parsed = 0;
    if (!ZynLib::ReadNumber(field, parsed, base))
        return false;
    value = negative ? Int(0 - parsed) : parsed;
    return true;
}

}  // namespace

// Built before main, so that every reader of the library finds the table.
const ParametersXMLTable g_parametersXMLTable("ParametersXML", 0, "", kParametersRows);

namespace ParameterRead {

const ParametersXMLNode* Child(const ParametersXMLNode* node, int32_t key) {
    if (!node)
        return nullptr;
    for (const ZynLib::XMLNode::Ptr& child : node->children)
        if (child->key == key && !child->IsComment())
            return child.get();
    return nullptr;
}

const char* Text(const ParametersXMLNode& node, int32_t key) {
    const ZynLib::XMLAttribute* attribute = node.FindAttribute(key);
    return attribute && !attribute->value.empty() ? attribute->value.c_str() : nullptr;
}

std::string_view Token(const ParametersXMLNode& node, int32_t key) {
    const char* text = Text(node, key);
    return text ? Field(text) : std::string_view();
}

float Float(const ParametersXMLNode& node, int32_t key, float defaultValue) {
    const char* text = Text(node, key);
    if (!text)
        return defaultValue;
    bool error = false;
    const float value = ZynLib::ParseFloat(text, ';', nullptr, &error, defaultValue);
    return error ? defaultValue : value;
}

double Double(const ParametersXMLNode& node, int32_t key, double defaultValue) {
    const char* text = Text(node, key);
    if (!text)
        return defaultValue;
    bool error = false;
    const double value = ZynLib::ParseDouble(text, ';', nullptr, &error, defaultValue);
    return error ? defaultValue : value;
}

int32_t Int(const ParametersXMLNode& node, int32_t key, int32_t defaultValue) {
    const char* text = Text(node, key);
    if (!text)
        return defaultValue;
    bool error = false;
    const int32_t value = ZynLib::ParseInt32(text, 10, ';', nullptr, &error, defaultValue);
    return error ? defaultValue : value;
}

uint32_t Unsigned(const ParametersXMLNode& node, int32_t key, uint32_t defaultValue) {
    const char* text = Text(node, key);
    if (!text)
        return defaultValue;
    bool error = false;
    const uint32_t value = ZynLib::ParseUInt32(text, 10, ';', nullptr, &error, defaultValue);
    return error ? defaultValue : value;
}

uint64_t LargeUnsigned(const ParametersXMLNode& node, int32_t key, uint64_t defaultValue) {
    const char* text = Text(node, key);
    uint64_t value = defaultValue;
    return text && ParseWide(text, value) ? value : defaultValue;
}

int64_t LargeInt(const ParametersXMLNode& node, int32_t key, int64_t defaultValue) {
    const char* text = Text(node, key);
    int64_t value = defaultValue;
    return text && ParseWide(text, value) ? value : defaultValue;
}

bool Bool(const ParametersXMLNode& node, int32_t key, bool defaultValue) {
    return ZynLib::GetAttributeBool(node, key, defaultValue);
}

std::string String(const ParametersXMLNode& node, int32_t key, const std::string& defaultValue) {
    const char* text = Text(node, key);
    return text ? std::string(text) : defaultValue;
}

ZynLib::SimpleHashString Key(const ParametersXMLNode& node, int32_t key) {
    const char* text = Text(node, key);
    return ZynLib::SimpleHashString(text ? text : "");
}

void Curve(const ParametersXMLNode& node, ZynLib::LinearCurve& curve) {
    curve.Clear();
    curve.SetDefaultValue(Float(node, ParametersKey::Default, curve.GetDefaultValue()));
    for (const ParametersXMLNode& point : node.FindChildren(ParametersKey::Point))
        curve.AddPoint(false, Float(point, ParametersKey::Position, 0.0f), Float(point, ParametersKey::Value, 0.0f));
    curve.UpdateRange();
}

}  // namespace ParameterRead

}  // namespace U
