#include "modeler/brep_render/tess/mesh/wrPlanarLoopOrderImpl.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "runtime/objects/WzArray.h"

namespace
{
constexpr double kPlanarBoxMargin = 1e-10;

struct PlanarLoop
{
    stLoop loop;
    wrLoopBox box;
    double area;
};

bool samePlanarChain(const stLoop& a, const stLoop& b)
{
    if (a.nodes.length() != b.nodes.length()) return false;
    for (std::uint32_t i = 0; i < a.nodes.length(); ++i)
        if (a.nodes[i] != b.nodes[i]) return false;
    return true;
}

bool boxStrictlyInside(const wrLoopBox& h, const wrLoopBox& o)
{
    return h.umin > o.umin + kPlanarBoxMargin && h.vmin > o.vmin + kPlanarBoxMargin &&
           h.umax < o.umax - kPlanarBoxMargin && h.vmax < o.vmax - kPlanarBoxMargin;
}
} // namespace

bool orderPlanarLoops(wrFaceTess& face)
{
    const std::uint32_t n = face.loops.length();
    if (n == 0) return false;
    std::uint32_t largest = 0;
    double largestArea = 0.0;
    WzArray<double> areas(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        wrLoopBox box{0, 0, 0, 0};
        loopParamBox(box, face.loops[i]);
        const double area = (box.umax - box.umin) * (box.vmax - box.vmin);
        areas.append(area);
        if (i == 0 || area > largestArea)
        {
            largest = i;
            largestArea = area;
        }
    }
    bool swapped = false;
    if (!(face.loops[largest].kind & stLoop::kClockwise))
    {
        face.swapLoopKinds();
        swapped = true;
    }

    std::vector<PlanarLoop> sorted;
    sorted.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        wrLoopBox box{0, 0, 0, 0};
        loopParamBox(box, face.loops[i]);
        sorted.push_back({face.loops[i], box, areas[i]});
    }
    // An exchange needs a clear difference, so near-equal loops keep the
    // order the walk leaves them in.
    for (std::size_t q = 0; q < sorted.size(); ++q)
        for (std::size_t t = sorted.size() - 1; t > q; --t)
            if (sorted[t].area > sorted[q].area + kPlanarBoxMargin) std::swap(sorted[t], sorted[q]);

    std::vector<const PlanarLoop*> ordered;
    for (std::size_t o = 0; o < sorted.size(); ++o)
    {
        if (sorted[o].loop.kind != stLoop::kClockwise) continue;
        ordered.push_back(&sorted[o]);
        for (std::size_t h = o + 1; h < sorted.size(); ++h)
            if (sorted[h].loop.kind == stLoop::kCounterClockwise && boxStrictlyInside(sorted[h].box, sorted[o].box))
                ordered.push_back(&sorted[h]);
    }
    // A hole inside several outer boxes keeps its last place only. Every
    // entry before the scan position has no later twin, so the entry at it
    // is the first of its chain. (Stopping once the list is as long as the
    // loops were would keep a duplicate when other loops were dropped.)
    for (std::size_t s = 0; s < ordered.size();)
    {
        bool twin = false;
        for (std::size_t later = s + 1; later < ordered.size() && !twin; ++later)
            twin = samePlanarChain(ordered[s]->loop, ordered[later]->loop);
        if (twin)
            ordered.erase(ordered.begin() + std::ptrdiff_t(s));
        else
            ++s;
    }

    clearLoops(face.loops);
    for (const PlanarLoop* p : ordered) face.loops.append(p->loop);
    return swapped;
}
