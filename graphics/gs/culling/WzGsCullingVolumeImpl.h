#pragma once
// The two culling volumes. Both test against planes whose normals point into
// the volume; the parallel one keeps its field as a rectangle while it lies
// in an XY plane, as a bound block otherwise.

#include <cstdint>

#include "graphics/gs/culling/WzGsCullingVolume.h"

// A plane n.x + e = 0 with n unit and pointing inwards.
struct WzGsCullingPlane
{
    WzGeVector3d normal;
    double constant = 0.0;
    bool enabled = false;
    double distance(const WzGePoint3d& p) const
    {
        return normal.x * p.x + normal.y * p.y + normal.z * p.z + constant;
    }
    static WzGsCullingPlane through(const WzGePoint3d& p, const WzGeVector3d& unitNormal)
    {
        WzGsCullingPlane plane;
        plane.normal = unitNormal;
        plane.constant = -(unitNormal.x * p.x + unitNormal.y * p.y + unitNormal.z * p.z);
        plane.enabled = true;
        return plane;
    }
    // 0 outside, 1 across, 2 inside.
    std::int32_t classifyBox(const WzGeExtents3d& box) const;
    std::int32_t classifyBlock(const WzGeBoundBlock3d& block) const;
    bool transformBy(const WzGeMatrix3d& m);
};

class WzGsOrthoCullingVolumeImpl : public WzGsOrthoCullingVolume
{
public:
    Kind kind() const override { return kOrtho; }
    bool intersects(const WzGsCullingPrimitive& primitive) const override;
    std::int32_t classify(const WzGsCullingPrimitive& primitive) const override;
    using WzGsCullingVolume::classify;
    using WzGsCullingVolume::intersects;
    void transformBy(const WzGeMatrix3d& m) override;
    WzRxObjectPtr copyVolume() const override;
    void copyContentsFrom(const WzRxObject* pSource) override;
    void set(const WzGePoint3d& target, const WzGeVector3d& direction, const WzGeVector3d& up, double width,
             double height) override;

    // 0 a rectangle at a depth, 1 a bound block.
    std::int32_t form() const noexcept { return m_form; }
    double depth() const noexcept { return m_depth; }
    const WzGeBoundBlock3d& block() const noexcept { return m_block; }
    bool cullsNothing() const noexcept { return m_cullsNothing; }

private:
    // The four boundary planes of the current form.
    void boundaryPlanes(WzGsCullingPlane planes[4]) const;
    // Offsets of a point from the field's centre along its two axes, and
    // the half-lengths along them.
    void fieldFrame(const WzGePoint3d& p, double offsets[2], double halves[2]) const;

    std::int32_t m_form = 0;
    double m_minX = 1e20, m_minY = 1e20, m_maxX = -1e20, m_maxY = -1e20;
    double m_depth = 0.0;
    WzGeBoundBlock3d m_block;
    bool m_cullsNothing = false;
};

class WzGsFrustumCullingVolumeImpl : public WzGsFrustumCullingVolume
{
public:
    Kind kind() const override { return kFrustum; }
    bool intersects(const WzGsCullingPrimitive& primitive) const override;
    std::int32_t classify(const WzGsCullingPrimitive& primitive) const override;
    using WzGsCullingVolume::classify;
    using WzGsCullingVolume::intersects;
    void transformBy(const WzGeMatrix3d& m) override;
    WzRxObjectPtr copyVolume() const override;
    void copyContentsFrom(const WzRxObject* pSource) override;
    void set(const WzGePoint3d& eye, const WzGeVector3d& direction, const WzGeVector3d& up, double verticalAngle,
             double aspect, std::int32_t planes, double nearDistance, double farDistance) override;
    void setFromHorizontalAngle(const WzGePoint3d& eye, const WzGeVector3d& direction, const WzGeVector3d& up,
                                double horizontalAngle, bool angleIsAspect, double aspectOrVerticalAngle,
                                std::int32_t planes, double nearDistance, double farDistance) override;

    std::uint32_t planeCount() const noexcept { return m_count; }
    const WzGsCullingPlane& plane(int i) const { return m_planes[i]; }

private:
    void build(const WzGePoint3d& eye, const WzGeVector3d& direction, const WzGeVector3d& up, double width,
               double height, std::int32_t planes, double nearDistance, double farDistance);

    std::uint32_t m_count = 0;
    WzGsCullingPlane m_planes[6];
};
