#pragma once
// One component of a symbol-based linetype: a stroke sequence with its
// phase, repetition rule and offset beside the curve.

#include <cstdint>

#include "gi/linetype/symbol/WzGiDgLinetypeStroke.h"
#include "runtime/objects/WzArray.h"

using WzGiDgLinetypeStrokes = WzArray<WzGiDgLinetypeStroke>;

struct WzGiDgLinetypeComponent
{
    enum Flags : std::uint32_t
    {
        kPhaseIsFraction = 0x01,
        kIterationLimit = 0x02,
        kRestartAtVertices = 0x04,
        kCentreStretch = 0x08,
        kIgnoresModifiers = 0x10,
        kDeviceUnits = 0x20,
    };

    std::uint32_t m_flags = 0;
    double m_solidLength = 0.0;
    double m_phase = 0.0;
    std::uint32_t m_iterationLimit = 0;
    double m_offset = 0.0;
    WzGiDgLinetypeStrokes m_strokes;

    std::uint32_t strokeCount() const noexcept { return m_strokes.length(); }
    // WzError_InvalidIndex past the last stroke.
    const WzGiDgLinetypeStroke& strokeAt(std::uint32_t index) const;
    // Drawn as one stroke over the whole curve: strokes without any symbol
    // and no solid length.
    bool isSolid() const noexcept;
};

using WzGiDgLinetypeComponents = WzArray<WzGiDgLinetypeComponent>;
