// data/parameterfields.h
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <variant>

#include "data/parameterlistxml.h"
#include "zynlib/containers/hashstring.h"
#include "zynlib/math/curve.h"

namespace U {

// A read that finds the element but not the attribute keeps the value the block holds.
inline constexpr double kParameterKeep = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kParameterNoLimit = std::numeric_limits<double>::infinity();

// One value of a parameter section, described once: where it sits below the section
// element, the member it fills, the value a reset gives it, the value a present element
// without the attribute gives it, and the limits every read value is clamped to.
template <typename Block>
struct ParameterField {
    using Member = std::variant<float Block::*, double Block::*, int32_t Block::*, uint32_t Block::*,
                                uint64_t Block::*, bool Block::*, ZynLib::SimpleHashString Block::*,
                                ZynLib::LinearCurve Block::*, std::string Block::*>;

    // A number, flag, key or curve. A curve's `initial` is its default value; a key resets
    // to the empty text and an element without the attribute gives the empty text.
    // `unit` converts the file's number into the block's (degrees into radians, say); the
    // reset value, the absent value and the limits are in the block's unit.
    ParameterField(std::array<int32_t, 4> path, int32_t attribute, Member member, double initial,
                   double absent = kParameterKeep, double min = -kParameterNoLimit, double max = kParameterNoLimit,
                   double unit = 1.0)
        : path(path), attribute(attribute), member(member), initial(initial), absent(absent), min(min), max(max),
          unit(unit) {}
    // A text: `initialText` after a reset; with `absentEmpty` an element without the
    // attribute gives the empty text, else the text is kept.
    ParameterField(std::array<int32_t, 4> path, int32_t attribute, std::string Block::*member, const char* initialText,
                   bool absentEmpty = false)
        : path(path), attribute(attribute), member(member), initialText(initialText), absentEmpty(absentEmpty) {}

    std::array<int32_t, 4> path;   // child elements below the section; 0 ends the path
    int32_t attribute;             // 0 for a curve, which is the element itself
    Member member;
    double initial = 0.0;
    double absent = kParameterKeep;
    double min = -kParameterNoLimit;
    double max = kParameterNoLimit;
    double unit = 1.0;
    const char* initialText = "";
    bool absentEmpty = false;
};

// The engine that every table-described section goes through.
namespace ParameterFields {

template <typename Block>
void Reset(Block& block, std::span<const ParameterField<Block>> fields) {
    for (const ParameterField<Block>& field : fields) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(block.*member)>;
                if constexpr (std::is_same_v<Value, ZynLib::LinearCurve>)
                    block.*member = ZynLib::LinearCurve(static_cast<float>(field.initial));
                else if constexpr (std::is_same_v<Value, ZynLib::SimpleHashString>)
                    block.*member = ZynLib::SimpleHashString();
                else if constexpr (std::is_same_v<Value, std::string>)
                    block.*member = field.initialText;
                else if constexpr (std::is_same_v<Value, bool>)
                    block.*member = field.initial != 0.0;
                else
                    block.*member = static_cast<Value>(field.initial);
            },
            field.member);
    }
}

namespace Detail {

template <typename Value>
Value Clamp(Value value, double min, double max) {
    // Compared as doubles so that an open limit never has to be cast to the value's type.
    // A value that is no number takes the lower limit, when there is one.
    const double wide = static_cast<double>(value);
    if (wide < min || (wide != wide && min != -kParameterNoLimit))
        return static_cast<Value>(min);
    if (wide > max)
        return static_cast<Value>(max);
    return value;
}

template <typename Value>
Value ReadValue(const ParametersXMLNode& node, int32_t key, Value fallback) {
    if constexpr (std::is_same_v<Value, float>)
        return ParameterRead::Float(node, key, fallback);
    else if constexpr (std::is_same_v<Value, double>)
        return ParameterRead::Double(node, key, fallback);
    else if constexpr (std::is_same_v<Value, int32_t>)
        return ParameterRead::Int(node, key, fallback);
    else if constexpr (std::is_same_v<Value, uint32_t>)
        return ParameterRead::Unsigned(node, key, fallback);
    else if constexpr (std::is_same_v<Value, uint64_t>)
        return ParameterRead::LargeUnsigned(node, key, fallback);
    else
        return ParameterRead::Bool(node, key, fallback);
}

}  // namespace Detail

// Reads the fields whose elements the section holds; the others keep their values.
template <typename Block>
void Read(Block& block, const ParametersXMLNode& section, std::span<const ParameterField<Block>> fields) {
    for (const ParameterField<Block>& field : fields) {
        const ParametersXMLNode* node = &section;
        for (int32_t key : field.path)
            if (key != 0)
                node = ParameterRead::Child(node, key);
        if (!node)
            continue;
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(block.*member)>;
                Value& value = block.*member;
                if constexpr (std::is_same_v<Value, ZynLib::LinearCurve>) {
                    ParameterRead::Curve(*node, value);
                } else if constexpr (std::is_same_v<Value, ZynLib::SimpleHashString>) {
                    value = ParameterRead::Key(*node, field.attribute);
                } else if constexpr (std::is_same_v<Value, std::string>) {
                    value = ParameterRead::String(*node, field.attribute, field.absentEmpty ? std::string() : value);
                } else {
                    Value fallback = value;
                    if (field.absent == field.absent)   // not kParameterKeep
                        fallback = static_cast<Value>(field.absent);
                    if constexpr (std::is_floating_point_v<Value>) {
                        // The file holds the other unit: the fallback goes there and back.
                        if (field.unit != 1.0)
                            fallback = static_cast<Value>(fallback / field.unit);
                        Value read = Detail::ReadValue(*node, field.attribute, fallback);
                        if (field.unit != 1.0)
                            read = static_cast<Value>(read * field.unit);
                        value = Detail::Clamp(read, field.min, field.max);
                    } else {
                        value = Detail::Clamp(Detail::ReadValue(*node, field.attribute, fallback), field.min, field.max);
                    }
                }
            },
            field.member);
    }
}

}  // namespace ParameterFields

}  // namespace U
