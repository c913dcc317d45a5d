#pragma once
// The section record of a clip shape: the new edges its clipping made along
// the boundary of closed bodies, welded at their ends, joined into chains,
// nested by containment, and emitted as loops (outer boundaries with their
// holes) and open polylines.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "geometry/clip/HvClipContext.h"
#include "geometry/clip/HvClipGeom.h"
#include "geometry/spatialindex/WzGiExtentsSpaceTree.h"

namespace HvClip
{
struct ClipPolylineList;

class ClipSectionChainPolyline : public WzGiExtents3dSpaceChainPolyline
{
public:
    bool intersects2d(const WzGeExtents2d& box) const override;
    void addPoint(WzGiExtents3dSpacePoint* p) override;
    // Winding number of a point about this chain in its projection.
    int winding(const WzGePoint3d& p) const noexcept;

    bool prepared = false;
    bool closed = false;
    ClipSectionChainPolyline* pParent = nullptr;
    std::vector<ClipSectionChainPolyline*> children;
    bool emitted = false;
    WzGePoint3d extMin{1e20, 1e20, 1e20};
    WzGePoint3d extMax{-1e20, -1e20, -1e20};
    ClipPlaneRecord plane{WzGePoint3d(), WzGeVector3d(0, 0, 1), 0.0};
    int axis = 3;
    WzGeExtents2d ext2d;
    std::set<const ClipSectionChainPolyline*> compared;
    std::int32_t baseId = 0;
};

class ClipShapeSections
{
public:
    ClipShapeSections();
    ~ClipShapeSections();
    ClipShapeSections(const ClipShapeSections&) = delete;
    ClipShapeSections& operator=(const ClipShapeSections&) = delete;

    std::uint32_t index() const noexcept { return m_nIndex; }
    void setIndex(std::uint32_t n) noexcept { m_nIndex = n; }
    void setWeldTolerance(const ToleranceOverride& request) noexcept { m_weld = request; }

    void collectSectionEdges(ClipChainList& chains);
    void buildChains(const ClipPlaneRecord& plane);
    void emitPolygons(ClipChainList& out, ClipContext& ctx);
    void emitPolylines(ClipPolylineList& out, ClipContext& ctx);
    // Deletes the chains; with `bAll` also the points, edges and the tree.
    void reset(bool bAll);

    std::size_t pointCount() const noexcept { return m_points.size(); }
    std::size_t edgeCount() const noexcept { return m_edges.size(); }
    const std::vector<std::unique_ptr<ClipSectionChainPolyline>>& chains() const noexcept { return m_chains; }

private:
    bool claimEdge(ClipVertex& v, ClipVertex& w) const noexcept;
    void addEdge(const WzGePoint3d& a, const WzGePoint3d& b);
    WzGiExtents3dSpacePoint* weld(const WzGePoint3d& p, bool& bExisting);
    void nestChains();
    int compareChains(ClipSectionChainPolyline* o, ClipSectionChainPolyline* t);
    void nestUnder(ClipSectionChainPolyline* inner, ClipSectionChainPolyline* container);
    std::int32_t emitChain(ClipSectionChainPolyline& c, std::int32_t base, ClipChainList& out, ClipContext& ctx);

    std::uint32_t m_nIndex = 2;
    std::unique_ptr<WzGiExtents3dSpaceTree> m_pTree;
    ToleranceOverride m_weld;
    std::vector<std::unique_ptr<WzGiExtents3dSpacePoint>> m_points;
    std::vector<std::unique_ptr<WzGiExtents3dSpaceEdge>> m_edges;
    std::vector<std::unique_ptr<ClipSectionChainPolyline>> m_chains;
};
}  // namespace HvClip
