#include "modeler/brep_render/tess/graph/stLoopImpl.h"

#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeTolerance.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "runtime/errors/WzError.h"

double loopSignedArea2(const stLoop& loop)
{
    const std::uint32_t n = loop.nodes.length();
    if (n == 0) throw WzError_InvalidIndex();
    double sum = 0.0;
    for (std::uint32_t i = 0; i + 1 < n; ++i)
    {
        const stNode& p = *loop.nodes[i];
        const stNode& q = *loop.nodes[i + 1];
        sum += p.u * q.v - p.v * q.u;
    }
    const stNode& last = *loop.nodes[n - 1];
    const stNode& first = *loop.nodes[0];
    if (!last.point().isEqualTo(first.point(), WzGeSettings::defaultTolerance))
        sum += last.u * first.v - last.v * first.u;
    return sum;
}

std::int32_t classifyLoop(const stLoop& loop, double t)
{
    double a;
    if (loop.nodes.length() == 3)
    {
        const stNode& p0 = *loop.nodes[0];
        const stNode& p1 = *loop.nodes[1];
        const stNode& p2 = *loop.nodes[2];
        a = ((p0.v - p1.v) * (p2.u - p0.u) + (p2.v - p0.v) * (p1.u - p0.u)) * 0.5;
    }
    else
        a = loopSignedArea2(loop);
    std::int32_t kind = a > 0.0 ? stLoop::kCounterClockwise : stLoop::kClockwise;
    if (-t <= a && a <= t) kind |= stLoop::kNoArea;
    return kind;
}
