#pragma once
// The record of text along an arc: its font description, placement rules,
// the arc's geometry and the cached placement of every character.

#include <cstdint>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzDbArc;

// Where one character of the text was placed (arc plane, centre at the origin).
struct ArcCharLayout
{
    WzString chars;
    double inkWidth = 0.0;       // 0 for a space
    double advance = 0.0;
    double leftBearing = 0.0;
    double chordAngle = 0.0;     // the angle the character's baseline spans
    double cornerDistance = 0.0; // centre to the baseline's ends
    WzGePoint3d position;
    WzGeVector3d baselineDirection;
    bool isUnderlined = false;
    WzGePoint3d underlineStart;
    WzGePoint3d underlineEnd;
};

class WzDbArcAlignedTextImpl : public WzDbEntityImpl
{
public:
    static constexpr std::uint32_t kItalicBit = 1u << 24;
    static constexpr std::uint32_t kBoldBit = 1u << 25;
    static constexpr std::uint16_t kUnderlined = 0x8;
    static constexpr std::uint16_t kShapeFont = 0x20;

    int charset() const noexcept { return int((m_fontDescriptor >> 8) & 0xFF); }
    int pitchAndFamily() const noexcept { return int(m_fontDescriptor & 0xFF); }
    bool isBold() const noexcept { return (m_fontDescriptor & kBoldBit) != 0; }
    bool isItalic() const noexcept { return (m_fontDescriptor & kItalicBit) != 0; }
    bool isUnderlined() const noexcept { return (m_styleFlags & kUnderlined) != 0; }
    bool isShapeFont() const noexcept { return (m_styleFlags & kShapeFont) != 0; }
    void setDescriptorBit(std::uint32_t bit, bool on) noexcept
    {
        m_fontDescriptor = on ? (m_fontDescriptor | bit) : (m_fontDescriptor & ~bit);
    }
    void setStyleFlag(std::uint16_t bit, bool on) noexcept
    {
        m_styleFlags = on ? std::uint16_t(m_styleFlags | bit) : std::uint16_t(m_styleFlags & ~bit);
    }
    // Values not above 0 store 1, as the drawing style does.
    void setWidthFactor(double factor) noexcept { m_widthFactor = factor > 0.0 ? factor : 1.0; }
    // A big font makes the text a shape font text (a later 79 group decides).
    void setBigFontName(const WzString& name)
    {
        m_bigFontName = name;
        setStyleFlag(kShapeFont, true);
    }
    // Copies the arc's centre, radius, angles and normal.
    void copyArcGeometry(const WzDbArc* pArc);

    WzDbObjectId m_textStyleId;       // DXF 7 (by name)
    std::uint32_t m_fontDescriptor = 0; // pitch and family, charset, italic, bold
    WzString m_fontName;              // DXF 2
    WzString m_bigFontName;           // DXF 3
    double m_textHeight = 0.2;        // DXF 42
    double m_widthFactor = 1.0;       // DXF 41
    double m_obliqueAngle = 0.0;      // not filed
    std::uint16_t m_styleFlags = 0;   // underlined, shape font
    WzCmEntityColor m_textColor;      // DXF 90 (by layer), filed only
    std::int16_t m_reversed = 0;      // DXF 70
    std::int16_t m_alignment = 1;     // DXF 72: 1 fit, 2 left, 3 right, 4 centre
    std::int16_t m_side = 1;          // DXF 73: 1 outside the arc
    std::uint8_t m_auxFlag = 0;       // DXF 280, filed only
    std::int16_t m_direction = 1;     // DXF 71: 2 tops toward the centre
    WzString m_textString;            // DXF 1
    double m_offsetFromArc = 0.0;     // DXF 44
    double m_rightOffset = 0.0;       // DXF 45
    double m_leftOffset = 0.0;        // DXF 46
    WzGePoint3d m_center;             // DXF 10
    WzGeVector3d m_normal = WzGeVector3d(0.0, 0.0, 1.0); // DXF 210
    double m_radius = 0.0;            // DXF 40
    double m_startAngle = 0.0;        // DXF 50
    double m_endAngle = 0.0;          // DXF 51
    double m_charSpacing = 0.0;       // DXF 43
    WzDbObjectId m_arcId;             // DXF 330
    mutable WzArray<ArcCharLayout> m_charLayout;
    // A drawing that could not lay out (no radius) was reported.
    mutable bool m_bReportedUnplaceable = false;
};
