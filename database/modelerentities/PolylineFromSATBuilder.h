#pragma once
// Turns the edges a wire body draws into one curve entity: the body draws
// itself into the builder, whose segments keep every line, arc and NURBS
// edge as a geometry curve; the curves are chained end to start and become a
// spline (a NURBS edge), a 3D polyline or a lightweight polyline.

#include <cstdint>
#include <memory>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "gi/WzGiDummyDraw.h"

class WzDbSpline;
class WzDb3dPolyline;
class WzDbPolyline;

class PolylineFromSATBuilder : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    // Two points are one when at most this far apart.
    static constexpr double kPointTolerance = 1e-8;

    // The geometry sink: lines (a segment per pair of points), elliptical
    // and circular arcs and NURBS curves, each kept as a curve in the model
    // transform in force; everything else is ignored.
    class Segments : public WzGiDummyWorldGeometry
    {
    public:
        WzGeMatrix3d getModelToWorldTransform() const override;
        WzGeMatrix3d getWorldToModelTransform() const override;
        void pushModelTransform(const WzGeMatrix3d& xform) override;
        void pushModelTransform(const WzGeVector3d& normal) override;
        void popModelTransform() override;
        void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                      std::int64_t marker) override;
        void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPoints, std::int32_t arcType) override;
        void nurbs(const WzGeNurbCurve3d& curve) override;
        void circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                         const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType) override;
        void circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                         std::int32_t arcType) override;
        void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) override;
        void circle(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c) override;
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }

        std::vector<std::unique_ptr<WzGeCurve3d>> m_curves;
        std::int32_t m_nurbsCount = 0;
        std::int32_t m_lineCount = 0;
        std::int32_t m_arcCount = 0;

    private:
        void append(std::unique_ptr<WzGeCurve3d> pCurve);
        std::vector<WzGeMatrix3d> m_transforms;
    };

    PolylineFromSATBuilder();

    WzGiWorldGeometry& geometry() const override { return m_segments; }
    WzGiGeometry* rawGeometry() const override { return &m_segments; }
    WzGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    Segments& segments() noexcept { return m_segments; }
    std::vector<std::unique_ptr<WzGeCurve3d>>& curves() noexcept { return m_segments.m_curves; }

    // Orders the curves into one chain, reversing curves where their end
    // meets the chain: the same choices and order as a pass over every
    // remaining curve per step, found through an index of end points.
    void chainSegments();
    // Every curve starts where the one before ends (one curve is a chain).
    bool isChained() const;
    // The first curve starts where the last ends.
    bool isClosedChain() const;
    // The entity of the chained curves for a profile type (16: a 3D
    // polyline; a spline when a NURBS edge came); null when they do not
    // chain or a spline's first curve is no NURBS curve.
    WzSmartPtr<WzDbEntity> makeCurve(std::int32_t type);

    WzSmartPtr<WzDbSpline> toSpline() const;
    WzSmartPtr<WzDb3dPolyline> to3dPolyline() const;
    WzSmartPtr<WzDbPolyline> toLightweightPolyline() const;

private:
    mutable WzStaticRxObject<Segments> m_segments;
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> m_traits;
};
