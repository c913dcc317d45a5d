#pragma once
// The order of positions along a chain and the mark a clip shape leaves on a
// chain it clips alone. Positions compare by segment index first (signed),
// then by parameter exactly; a parameter that is not a number on either side
// counts as after, so such a position is never before another.

#include "geometry/clip/HvClipContext.h"

namespace HvClip
{
// -1 when a lies before b, 0 when equal, +1 otherwise.
inline int comparePositions(const ClipParam& a, const ClipParam& b) noexcept
{
    if (a.segment != b.segment) return a.segment < b.segment ? -1 : 1;
    if (a.t == b.t) return 0;
    return a.t < b.t ? -1 : 1;
}

inline bool isPositionBefore(const ClipParam& a, const ClipParam& b) noexcept
{
    return comparePositions(a, b) < 0;
}

inline bool isPositionAfter(const ClipParam& a, const ClipParam& b) noexcept
{
    return comparePositions(a, b) > 0;
}

// The single-chain decision is made: clip as one chain that is not convex.
inline void markChainChecked(ClipChain& chain) noexcept
{
    chain.flags |= ClipChain::kSimpleKnown | ClipChain::kSimple;
}
}  // namespace HvClip
