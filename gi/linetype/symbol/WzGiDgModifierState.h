#pragma once
// The symbol-based linetyper's working copy of the line style modifiers,
// refreshed from the sub-entity traits at the start of every curve, with the
// modes decoded from the flags.

#include <cstdint>

#include "gi/WzGiDgLinetypeModifiers.h"

class WzGiSubEntityTraits;

struct WzGiDgModifierState
{
    enum State : std::uint16_t
    {
        kLoaded = 0x01,
        kActive = 0x02,
        kSwitch4 = 0x04,
        kSwitch8 = 0x08,
    };
    enum WidthMode : std::int32_t
    {
        kNoWidth = 0,
        kConstant = 1,
        kTapered = 2,
    };
    enum ShiftMode : std::int32_t
    {
        kNoShift = 0,
        kDistance = 1,
        kFraction = 2,
        kCentreStretch = 3,
    };

    std::uint16_t m_state = 0;
    WzGiDgLinetypeModifiers m_modifiers;
    std::int32_t m_widthMode = kNoWidth;
    std::int32_t m_shiftMode = kNoShift;
    std::int32_t m_cornerMode = 0;
    double m_curveLength = 0.0;

    bool isActive() const noexcept { return (m_state & kActive) != 0; }
    // The traits' modifiers when their flags are not 0; otherwise a loaded
    // state goes back to the initial values. Values that are not usable (not
    // finite, a scale not above 0) count as absent, each with its flag.
    void load(const WzGiSubEntityTraits* pTraits) noexcept;
    void reset() noexcept;
};
