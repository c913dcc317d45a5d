#pragma once
// The typed view of the line style modifiers a drawable sets on its
// sub-entity traits: the flags word, then five doubles. The traits carry the
// value as six raw words (WzGiLineStyleModifiers); this view reads and writes
// them field by field.

#include <cstdint>

#include "gi/WzGiSubEntityTraits.h"

struct WzGiDgLinetypeModifiers
{
    enum Flags : std::uint32_t
    {
        kDashScale = 0x01,
        kGapScale = 0x02,
        kWidthMask = 0x0C,
        kConstantWidth = 0x04,
        kTaperedWidth = 0x0C,
        kShiftMask = 0x70,
        kShiftDistance = 0x10,
        kShiftFraction = 0x30,
        kShiftCentred = 0x50,
        kAbsoluteWidths = 0x80,
        kCornerMask = 0x300,
        kCornerMode1 = 0x100,
        kCornerMode2 = 0x200,
    };

    std::uint32_t m_flags = 0;
    double m_dashScale = 1.0;
    double m_gapScale = 1.0;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    double m_shift = 0.0;

    // The flags are the low 32 bits of the first word.
    static WzGiDgLinetypeModifiers fromWords(const WzGiLineStyleModifiers& words) noexcept;
    WzGiLineStyleModifiers toWords() const noexcept;
};

// True when the flags or any double differ; NaN always differs.
bool operator!=(const WzGiDgLinetypeModifiers& a, const WzGiDgLinetypeModifiers& b) noexcept;
inline bool operator==(const WzGiDgLinetypeModifiers& a, const WzGiDgLinetypeModifiers& b) noexcept
{
    return !(a != b);
}

// The one comparison of traits values: both absent, or both present and not
// different.
bool wzGiSameLineStyleModifiers(const WzGiLineStyleModifiers* a, const WzGiLineStyleModifiers* b) noexcept;
