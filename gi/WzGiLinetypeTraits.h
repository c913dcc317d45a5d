#pragma once
// The linetype part of the traits a drawable fills: the dash pattern that the
// linetype generation walks, its length and the linetype scale. Object ids
// travel as their stubs, which the graphics side never looks into.

#include <cstdint>

#include "runtime/text/WzString.h"

class WzDbStub;

// One element of a linetype pattern: a dash (positive length), a gap
// (negative) or a dot (0), optionally carrying a shape or a text.
struct WzLinetypeDash
{
    // Element flag bits.
    enum : std::int16_t
    {
        kAbsoluteRotation = 1,
        kText = 2,
        kShape = 4,
        kUpright = 8,
    };

    double m_length = 0.0;
    double m_shapeScale = 0.0;
    double m_rotation = 0.0;  // radians
    std::int16_t m_flags = 0;
    std::uint16_t m_shapeNumber = 0;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    WzString m_text;
    WzDbStub* m_pStyleId = nullptr;  // the text style (shape file or font)
};

// Implemented beside the drawable traits by traits objects that generate
// linetypes; a drawable finds it on the traits it is handed.
class WzGiLinetypeTraits
{
public:
    virtual ~WzGiLinetypeTraits() = default;
    virtual void setDashes(const WzLinetypeDash* pDashes, std::uint32_t count) = 0;
    virtual void setPatternLength(double length) = 0;
    virtual double scale() const = 0;
    virtual void setScale(double scale) = 0;

protected:
    WzGiLinetypeTraits() = default;
};
