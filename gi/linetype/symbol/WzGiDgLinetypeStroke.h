#pragma once
// One stroke of a symbol-based linetype component: a dash or gap with an
// optional width profile, end caps and point symbol. Lengths, widths and
// offsets are in linetype units; the component's scale multiplies them.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"

struct WzGiDgModifierState;

struct WzGiDgLinetypeStroke
{
    enum Flags : std::uint32_t
    {
        kDash = 0x01,
        kStraight = 0x02,
        kScalable = 0x04,
        kMayWiden = 0x20,
        kMayNarrow = 0x40,
        kCountsAsDash = 0x80,
    };
    enum WidthMode : std::uint32_t
    {
        kNoWidth = 0,
        kLeftSide = 1,
        kRightSide = 2,
        kBothSides = 3,
    };
    enum CapMode : std::int32_t
    {
        kButt = 0,
        kTwoSides = 1,
        kSquare = 2,
        kRound16 = 3,
        kRound8 = 4,
        kRound10 = 5,
        kRoundByDeviation = 30,
    };
    enum SymbolFlags : std::uint32_t
    {
        kAtCurveStart = 0x01,
        kAtCurveEnd = 0x02,
        kAtVertices = 0x04,
        kEndSymbols = 0x07,
        kReadable = 0x08,
        kAbsoluteRotation = 0x10,
        kNoStretch = 0x20,
        kNeverCut = 0x40,
        kOwnColors = 0x200,
        kOwnLineweights = 0x400,
    };
    enum Anchor : std::int32_t
    {
        kByFlags = 0,
        kAtStart = 1,
        kAtEnd = 2,
        kAtCentre = 3,
    };

    std::uint32_t m_flags = 0;
    double m_length = 0.0;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    std::uint32_t m_widthMode = kNoWidth;
    std::int32_t m_capMode = kButt;
    std::uint32_t m_symbolFlags = 0;
    WzDbObjectId m_symbolId;
    std::int32_t m_anchor = kByFlags;
    double m_symbolOffsetX = 0.0;
    double m_symbolOffsetY = 0.0;
    double m_symbolRotation = 0.0;
    double m_symbolScale = 1.0;

    bool isDash() const noexcept { return (m_flags & kDash) != 0; }
    bool isStraight() const noexcept { return (m_flags & kStraight) != 0; }
    bool isScalable() const noexcept { return (m_flags & kScalable) != 0; }
    // Dash or "counts as dash": the modifiers' dash scale applies.
    bool takesDashScale() const noexcept { return (m_flags & (kDash | kCountsAsDash)) != 0; }
    bool hasSymbol() const noexcept { return !m_symbolId.isNull(); }

    // The length after the modifiers' dash or gap scale (scalable strokes).
    double effectiveLength(const WzGiDgModifierState& state) const noexcept;
};
