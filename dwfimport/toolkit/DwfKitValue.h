#pragma once
// One operand of a W2D opcode as the reading library hands it over: a whole
// number, a real, a text, a list of logical points (absolute, or each
// relative to the one before), or raw bytes (image data, a colour map).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DwfKit {

struct DwfKitPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class DwfKitValue
{
public:
    enum Kind : std::uint8_t
    {
        kInteger,
        kReal,
        kText,
        kPoints,          // absolute logical points
        kRelativePoints,  // each point is the offset from the one before
        kBytes,
    };

    static DwfKitValue integer(std::int64_t value) { DwfKitValue v(kInteger); v.m_integer = value; return v; }
    static DwfKitValue real(double value) { DwfKitValue v(kReal); v.m_real = value; return v; }
    static DwfKitValue text(std::u16string value) { DwfKitValue v(kText); v.m_text = std::move(value); return v; }
    static DwfKitValue points(std::vector<DwfKitPoint> value, bool relative = false)
    {
        DwfKitValue v(relative ? kRelativePoints : kPoints);
        v.m_points = std::move(value);
        return v;
    }

    // Copies share the bytes.
    static DwfKitValue bytes(std::vector<std::uint8_t> value)
    {
        DwfKitValue v(kBytes);
        v.m_bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(value));
        return v;
    }

    Kind kind() const noexcept { return m_kind; }
    // The value of its own kind; another kind reads as 0, 0.0, "" or no
    // points, so that a wrong operand never reads memory it does not hold.
    std::int64_t asInteger() const noexcept { return m_kind == kInteger ? m_integer : 0; }
    double asReal() const noexcept { return m_kind == kReal ? m_real : 0.0; }
    const std::u16string& asText() const noexcept { return m_text; }
    const std::vector<DwfKitPoint>& asPoints() const noexcept { return m_points; }
    const std::vector<std::uint8_t>& asBytes() const noexcept { return m_bytes ? *m_bytes : noBytes(); }

private:
    explicit DwfKitValue(Kind kind) : m_kind(kind) {}
    static const std::vector<std::uint8_t>& noBytes() noexcept
    {
        static const std::vector<std::uint8_t> kNone;
        return kNone;
    }

    Kind m_kind;
    std::int64_t m_integer = 0;
    double m_real = 0.0;
    std::u16string m_text;
    std::vector<DwfKitPoint> m_points;
    std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
};

} // namespace DwfKit
