// zynlib/math/posrot.cpp
#include "zynlib/math/posrot.h"

#include <fmt/printf.h>

#include <algorithm>
#include <charconv>

#include "zynlib/core/debuglog.h"

namespace Math {
namespace {

constexpr float kMinAxisLength = 1e-4f;
constexpr float kTwoPi = 6.2831855f;

void LogMalformed(const char* operation, std::string_view text) {
    Debug::Error("%s(): malformed text '%.*s'", operation, static_cast<int>(text.size()), text.data());
}

bool ReadPosRotText(DebugTextReader& reader, PosRot& result) {
    Vector3 position;
    Vector3 forward;
    Vector3 up;
    Vector3 right;
    if (!reader.Literal("Pos(") || !reader.Vector(position) || !reader.Literal(") Rot(Forward(") ||
        !reader.Vector(forward) || !reader.Literal(") Up(") || !reader.Vector(up) || !reader.Literal(") Right(") ||
        !reader.Vector(right) || !reader.Literal("))"))
        return false;
    // Through Set, so six-decimal axes come back as unit vectors and degenerate ones are caught.
    // A failure is logged and leaves the identity.
    (void)result.Set(Matrix44::FromRows(right, up, forward, position));
    return true;
}

}  // namespace

std::string Vector3::ToString() const {
    return fmt::sprintf("%f %f %f", static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
}

bool PosRot::Set(const Matrix44& matrix) {
    float lengths[3];
    bool decomposable = true;
    for (int i = 0; i < 3; ++i) {
        lengths[i] = Length(matrix.Row(i));
        // Written so that NaN fails too: the result must always be a usable transform.
        if (!(lengths[i] >= kMinAxisLength) || !std::isfinite(lengths[i]))
            decomposable = false;
    }
    const Vector3 translation = matrix.Row(3);
    if (!std::isfinite(translation.x) || !std::isfinite(translation.y) || !std::isfinite(translation.z))
        decomposable = false;

    if (!decomposable) {
        *this = PosRot();
        std::string values;
        for (int row = 0; row < 4; ++row)
            values += fmt::sprintf("\n%f\t%f\t%f\t%f", static_cast<double>(matrix.m[row][0]),
                                   static_cast<double>(matrix.m[row][1]), static_cast<double>(matrix.m[row][2]),
                                   static_cast<double>(matrix.m[row][3]));
        values += '\n';
        Debug::Error("PosRot::Set() matrix-decompose failed(%s)\n", values.c_str());
        return false;
    }

    position = translation;
    Vector3* axes[3] = {&right, &up, &forward};
    for (int i = 0; i < 3; ++i) {
        const Vector3 row = matrix.Row(i);
        *axes[i] = Vector3(row.x / lengths[i], row.y / lengths[i], row.z / lengths[i], 0.0f);
    }
    return true;
}

PosRot PosRot::FromMatrix(const Matrix44& matrix) {
    PosRot result;
    (void)result.Set(matrix);  // a failure is logged, the result the identity
    return result;
}

Matrix44 PosRot::ToMatrix() const {
    return Matrix44::FromRows(Vector3(right.x, right.y, right.z, 0.0f), Vector3(up.x, up.y, up.z, 0.0f),
                              Vector3(forward.x, forward.y, forward.z, 0.0f),
                              Vector3(position.x, position.y, position.z, 1.0f));
}

bool PosRot::IsIdentity() const {
    return position.x == 0.0f && position.y == 0.0f && position.z == 0.0f && right.x == 1.0f && right.y == 0.0f &&
           right.z == 0.0f && up.x == 0.0f && up.y == 1.0f && up.z == 0.0f && forward.x == 0.0f &&
           forward.y == 0.0f && forward.z == 1.0f;
}

std::string PosRot::ToString() const {
    return "Pos(" + position.ToString() + ") Rot(Forward(" + forward.ToString() + ") Up(" + up.ToString() +
           ") Right(" + right.ToString() + "))";
}

std::string PosRot::ToAnglesString() const {
    // Adding 0 turns a negative zero into 0, so an unrotated transform reads 0.000000, not -0.000000.
    const float yaw = -std::atan2(-forward.x, forward.z) + 0.0f;
    const float pitch = std::asin(std::clamp(forward.y, -1.0f, 1.0f)) + 0.0f;
    const float roll = std::atan2(-right.y, up.y) + 0.0f;
    return "Pos(" + position.ToString() + ") Rot(" + Vector3(yaw, pitch, roll).ToString() + ")";
}

bool PosRot::FromString(std::string_view text, PosRot& result) {
    DebugTextReader reader(text);
    if (ReadPosRotText(reader, result) && reader.AtEnd())
        return true;
    result = PosRot();
    LogMalformed("PosRot::FromString", text);
    return false;
}

Vector3 Circle::PointAt(float fraction) const {
    const float angle = fraction * kTwoPi;
    const Vector3& second = horizontal ? center.forward : center.up;
    return center.position + center.right * (radius * std::cos(angle)) + second * (radius * std::sin(angle));
}

std::string Circle::ToString() const {
    return "Center: " + center.ToString() + fmt::sprintf("\nRadius: %f\nHorizontal: %s", static_cast<double>(radius),
                                                         horizontal ? "true" : "false");
}

bool Circle::FromString(std::string_view text, Circle& result) {
    DebugTextReader reader(text);
    Circle circle;
    if (reader.Literal("Center: ") && ReadPosRotText(reader, circle.center) && reader.Literal("\nRadius: ") &&
        reader.Number(circle.radius) && reader.Literal("\nHorizontal: ")) {
        const bool isTrue = reader.Literal("true");
        if ((isTrue || reader.Literal("false")) && reader.AtEnd()) {
            circle.horizontal = isTrue;
            result = circle;
            return true;
        }
    }
    result = Circle();
    LogMalformed("Circle::FromString", text);
    return false;
}

std::string Velocity::ToString() const {
    return "Linear(" + linear.ToString() + ") Angular(" + angular.ToString() + ")";
}

bool Velocity::FromString(std::string_view text, Velocity& result) {
    DebugTextReader reader(text);
    Velocity velocity;
    if (reader.Literal("Linear(") && reader.Vector(velocity.linear) && reader.Literal(") Angular(") &&
        reader.Vector(velocity.angular) && reader.Literal(")") && reader.AtEnd()) {
        result = velocity;
        return true;
    }
    result = Velocity();
    LogMalformed("Velocity::FromString", text);
    return false;
}

bool DebugTextReader::Literal(std::string_view piece) {
    if (text_.substr(0, piece.size()) != piece)
        return false;
    text_.remove_prefix(piece.size());
    return true;
}

bool DebugTextReader::Number(float& value) {
    float parsed = 0.0f;
    const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), parsed);
    // Out of float range counts as malformed: "%f" of a float never writes such a number.
    if (error != std::errc())
        return false;
    value = parsed;
    text_.remove_prefix(static_cast<size_t>(end - text_.data()));
    return true;
}

bool DebugTextReader::Vector(Vector3& value) {
    DebugTextReader copy = *this;
    Vector3 parsed = value;
    if (!copy.Number(parsed.x) || !copy.Literal(" ") || !copy.Number(parsed.y) || !copy.Literal(" ") ||
        !copy.Number(parsed.z))
        return false;
    value = parsed;
    *this = copy;
    return true;
}

}  // namespace Math
