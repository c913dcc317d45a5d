#pragma once
// The outline of an entity as closed point loops, for the clip boundary of
// a viewport: the entity is drawn through a vectorizer whose output collects
// polylines instead of drawing them. Consecutive pieces that meet end to
// start join one loop; every closed polyline opens a loop of its own.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint3d.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "gi/gsinterface/WzGsView.h"

class WzDbViewport;
class WzGiDeviation;

class ClippingBoundaryBuilder : public WzGiBaseVectorizer
{
public:
    ClippingBoundaryBuilder();
    ~ClippingBoundaryBuilder() override;

    // Draws the entity and collects its loops; true when there is one. A
    // null id or an object that does not open gives false; an object that is
    // no entity, or a viewport (never a clip boundary), the class-mismatch
    // error.
    bool build(const WzDbObjectId& entityId);
    // Curves are sampled with that view's deviations (none for another kind
    // of object).
    void setDeviationFromView(WzRxObject* pView);
    // The simplifier samples curves with these deviations.
    void useDeviation(const WzGiDeviation* pDeviation);

    // How many builds ran in this process (boundaries are built once per
    // change of a viewport, not per update).
    static std::uint64_t buildCount() noexcept;

    std::int32_t loopCount() const noexcept { return static_cast<std::int32_t>(m_counts.size()); }
    const std::vector<std::int32_t>& loopPointCounts() const noexcept { return m_counts; }
    const std::vector<WzGePoint3d>& loopPoints() const noexcept { return m_points; }

    // The deviation queries: the target view's, computed anew; 0 without.
    double deviation(std::int32_t type, const WzGePoint3d& point) const override;

    // Where every primitive ends: a polyline joins the current loop when it
    // starts where that loop ends and is open itself; otherwise it opens a
    // loop.
    void polylineOut(std::uint32_t n, const WzGePoint3d* pPoints);

private:
    class Loops;
    std::unique_ptr<Loops> m_pLoops;
    WzGsViewPtr m_target;
    std::vector<std::int32_t> m_counts;
    std::vector<WzGePoint3d> m_points;
};

// The clip boundary of a viewport in paper space: the loops of its clip
// entity when non-rectangular clipping is on and the entity yields any,
// else its rectangle (lower-left, upper-left, upper-right, lower-right).
// Without a deviation, curves take the deviation of the view presenting the
// viewport's overall viewport. The arrays are filled from empty.
bool viewportClipBoundary(const WzDbViewport* pViewport, std::vector<std::int32_t>& counts,
                          std::vector<WzGePoint3d>& points, const WzGiDeviation* pDeviation);
