#pragma once
// The translation node: moves every point by one vector and leaves
// directions, normals, radii and angles alone. On its own it is a node with
// its own connections; attached to a transform node it borrows that node's
// connections and takes its geometry while the matrix is a pure translation.

#include <cstdint>
#include <memory>
#include <vector>

#include "gi/conveyor/WzGiXform.h"

class WzGeEllipArc3d;
class WzGeNurbCurve3d;

class WzGiTranslationXformImpl : public WzGiConveyorNodeImpl<WzGiTranslationXformImpl, WzGiTranslationXform>,
                                 public WzGiConveyorGeometry
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiTranslationXformImpl, WzGiTranslationXform>;

public:
    WzGiTranslationXformImpl();
    ~WzGiTranslationXformImpl() override;

    // While attached, the owner's connection points.
    WzGiConveyorInput& input() override { return m_pOwner ? m_pOwner->input() : NodeBase::input(); }
    WzGiConveyorOutput& output() override { return m_pOwner ? m_pOwner->output() : NodeBase::output(); }

    bool setTransform(const WzGeMatrix3d& xfm) override;
    WzGeMatrix3d transform() const override;
    void attachTo(WzGiXform* pOwner) override;
    WzGiConveyorGeometry& optimizedGeometry() override;
    bool setTranslation(const WzGeVector3d& translation) override;
    const WzGeVector3d& translation() const override { return m_t; }

    bool isActive() const noexcept { return m_bActive; }
    WzGiXform* owner() const noexcept { return m_pOwner; }
    // On its own: itself while active, else the destination.
    WzGiConveyorGeometry& conveyorTarget();

    // --- conveyor geometry ---------------------------------------------------------
    // Every primitive and the extents.
#define WZ_GI_OVERRIDE_RECORDED
#include "gi/WzGiPrimitives.def"
    std::int32_t queryProc(std::int32_t query, void* pData) override;
    bool ttfCharProc(char16_t ch, const WzGePoint3d& position, const WzGeBoundBlock3d* pBlock) override;
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override;

private:
    const WzGePoint3d* moved(std::uint32_t count, const WzGePoint3d* pPoints);
    WzGePoint3d moved(const WzGePoint3d& p) const noexcept { return {p.x + m_t.x, p.y + m_t.y, p.z + m_t.z}; }
    void movedBlock(const WzGeBoundBlock3d& in, WzGeBoundBlock3d& out) const;
    void detach();

    bool m_bActive = false;
    WzGeVector3d m_t;
    WzGiXform* m_pOwner = nullptr;
    std::vector<WzGePoint3d> m_points;
    std::unique_ptr<WzGeEllipArc3d> m_pEllipse;
    std::unique_ptr<WzGeNurbCurve3d> m_pNurbs;
};
