// data/parameterfields.h
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "data/parameterlistxml.h"
#include "zynlib/containers/hashstring.h"
#include "zynlib/core/assert.h"
#include "zynlib/core/debuglog.h"
#include "zynlib/math/curve.h"
#include "zynlib/math/posrot.h"

// An angle kept together with its cosine, so that readers compare either without
// recomputing.
struct AngleCosine {
    float radians = 0.0f;
    float cosine = 1.0f;
};

namespace U {

// A read that finds the element but not the attribute keeps the value the block holds.
inline constexpr double kParameterKeep = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kParameterNoLimit = std::numeric_limits<double>::infinity();

inline constexpr float kParameterRadiansPerDegree = 0.017453292f;

// Turns the number the file holds into the value the block keeps.
using ParameterConvert = double (*)(double);
// An angle in degrees to its cosine.
inline double CosineOfDegrees(double degrees) { return std::cos(degrees * kParameterRadiansPerDegree); }
// A range to its square, which distance checks compare against.
inline double Squared(double value) { return value * value; }

// One value of a parameter section, described once: where it sits below the section
// element, the member it fills, the value a reset gives it, the value a present element
// without the attribute gives it, and the limits every read value is clamped to.
// The refinements below (Converted, Logged, ...) add a rule of reading to one field.
template <typename Block>
struct ParameterField {
    using Member = std::variant<float Block::*, double Block::*, int32_t Block::*, uint32_t Block::*,
                                int64_t Block::*, uint64_t Block::*, bool Block::*, ZynLib::SimpleHashString Block::*,
                                ZynLib::LinearCurve Block::*, std::string Block::*, Math::Vector3 Block::*,
                                AngleCosine Block::*>;

    // A number, flag, key, curve, vector or angle. A curve's `initial` is its default value;
    // a key resets to the empty text and an element without the attribute gives the empty
    // text. `unit` converts the file's number into the block's (degrees into radians, say;
    // an integer amount is saturated so that the product cannot wrap); the reset value, the
    // absent value and the limits are in the block's unit. A vector is read from its
    // attributes "x", "y" and "z", each with the absent rule of a number; an angle
    // is in degrees in the file, in radians with its cosine in the block.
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

    // The file's number goes through `convert` (after the unit); an element without the
    // attribute, or with text that is no number, gives the absent value unconverted.
    ParameterField Converted(ParameterConvert function) const {
        ParameterField field = *this;
        field.convert = function;
        return field;
    }
    // A read value outside the limits is reported with `text` before it is clamped.
    ParameterField Logged(const char* text) const {
        ParameterField field = *this;
        field.message = text;
        return field;
    }
    // A present element without the attribute gives the value `other` holds as this field
    // is read (fields are read in the order of their table).
    ParameterField AbsentFrom(Member other) const {
        ParameterField field = *this;
        field.absentFrom = other;
        return field;
    }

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
    ParameterConvert convert = nullptr;
    const char* message = nullptr;
    std::optional<Member> absentFrom;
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
                else if constexpr (std::is_same_v<Value, Math::Vector3>)
                    block.*member = Math::Vector3(float(field.initial), float(field.initial), float(field.initial));
                else if constexpr (std::is_same_v<Value, AngleCosine>)
                    block.*member = {float(field.initial), std::cos(float(field.initial))};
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
Value Clamp(Value value, double min, double max, const char* message) {
    // Compared as doubles so that an open limit never has to be cast to the value's type.
    // A value that is no number takes the lower limit, when there is one.
    const double wide = static_cast<double>(value);
    const bool low = wide < min || (wide != wide && min != -kParameterNoLimit);
    if (!low && !(wide > max))
        return value;
    if (message)
        Debug::Error("%s", message);
    return static_cast<Value>(low ? min : max);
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
    else if constexpr (std::is_same_v<Value, int64_t>)
        return ParameterRead::LargeInt(node, key, fallback);
    else if constexpr (std::is_same_v<Value, uint64_t>)
        return ParameterRead::LargeUnsigned(node, key, fallback);
    else
        return ParameterRead::Bool(node, key, fallback);
}

// A number of the file into the block's value, by the field's unit and conversion.
template <typename Block, typename Value>
Value ReadNumber(const ParameterField<Block>& field, const ParametersXMLNode& node, int32_t key, Value fallback) {
    if constexpr (std::is_floating_point_v<Value>) {
        if (field.convert) {
            const Value read = ReadValue(node, key, std::numeric_limits<Value>::quiet_NaN());
            if (read != read)
                return fallback;
            return static_cast<Value>(field.convert(read * field.unit));
        }
        // The file holds the other unit: the fallback goes there and back.
        if (field.unit == 1.0)
            return ReadValue(node, key, fallback);
        const Value read = ReadValue(node, key, static_cast<Value>(fallback / field.unit));
        return static_cast<Value>(read * field.unit);
    } else if constexpr (!std::is_same_v<Value, bool>) {
        if (field.unit == 1.0)
            return ReadValue(node, key, fallback);
        // Saturated, so that an amount beyond what the block's unit holds cannot wrap.
        const auto scale = static_cast<Value>(field.unit);
        const Value limit = std::numeric_limits<Value>::max() / scale;
        const Value lowest = std::is_signed_v<Value> ? Value(0 - limit) : Value(0);
        return std::clamp(ReadValue(node, key, Value(fallback / scale)), lowest, limit) * scale;
    } else {
        return ReadValue(node, key, fallback);
    }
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
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(block.*member)>;
                Value& value = block.*member;
                if (!node)
                    return;
                if constexpr (std::is_same_v<Value, ZynLib::LinearCurve>) {
                    ParameterRead::Curve(*node, value);
                } else if constexpr (std::is_same_v<Value, ZynLib::SimpleHashString>) {
                    value = ParameterRead::Key(*node, field.attribute);
                } else if constexpr (std::is_same_v<Value, std::string>) {
                    value = ParameterRead::String(*node, field.attribute, field.absentEmpty ? std::string() : value);
                } else if constexpr (std::is_same_v<Value, Math::Vector3>) {
                    const std::pair<int32_t, float*> axes[] = {{ParametersKey::AxisX, &value.x},
                                                               {ParametersKey::AxisY, &value.y},
                                                               {ParametersKey::AxisZ, &value.z}};
                    for (const auto& [key, axis] : axes) {
                        const float fallback = field.absent == field.absent ? float(field.absent) : *axis;
                        *axis = Detail::ReadNumber(field, *node, key, fallback);
                    }
                } else if constexpr (std::is_same_v<Value, AngleCosine>) {
                    const float fallback = field.absent == field.absent ? float(field.absent) : value.radians;
                    const float degrees =
                        ParameterRead::Float(*node, field.attribute, std::numeric_limits<float>::quiet_NaN());
                    if (degrees == degrees)
                        value.radians = degrees * kParameterRadiansPerDegree;
                    else
                        value.radians = fallback;
                    value.cosine = std::cos(value.radians);
                } else {
                    Value fallback = value;
                    const auto* other = field.absentFrom ? std::get_if<Value Block::*>(&*field.absentFrom) : nullptr;
                    ZYN_ASSERT(other || !field.absentFrom, "AbsentFrom names a member of another type");
                    if (other)
                        fallback = block.**other;
                    else if (field.absent == field.absent)   // not kParameterKeep
                        fallback = static_cast<Value>(field.absent);
                    value = Detail::Clamp(Detail::ReadNumber(field, *node, field.attribute, fallback), field.min,
                                          field.max, field.message);
                }
            },
            field.member);
    }
}

}  // namespace ParameterFields

}  // namespace U
