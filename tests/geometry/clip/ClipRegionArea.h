#pragma once
// Areas of clipped chains computed independently of the engine's normals:
// shared by the clip space tests and the clip space fuzz harness.

#include "geometry/clip/HvClipContext.h"

namespace ClipRegionArea
{
// Area of a planar loop: half the length of the sum of Pi x Pi+1.
inline double loopArea(const HvClip::ClipChain& c)
{
    WzGeVector3d s(0, 0, 0);
    for (const HvClip::ClipVertex* v = c.pFirst; v; v = v->m_pNext)
    {
        const WzGePoint3d& a = v->point;
        const WzGePoint3d& b = (v->m_pNext ? v->m_pNext : c.pFirst)->point;
        s += WzGeVector3d(a.x, a.y, a.z).crossProduct(WzGeVector3d(b.x, b.y, b.z));
    }
    return s.length() / 2;
}

// Outer loops count positive, holes negative.
inline double regionArea(const HvClip::ClipChainList& list)
{
    double a = 0;
    for (const HvClip::ClipChain* c = list.pFirst; c; c = c->m_pNext)
        a += (c->flags & HvClip::ClipChain::kHole) ? -loopArea(*c) : loopArea(*c);
    return a;
}
}  // namespace ClipRegionArea
