#pragma once
// The old-format planar polyline: a header entity that owns its vertices
// (WzDb2dVertex entities) closed by a SEQEND. The header carries the plane
// (normal and elevation), thickness, default widths, flags and curve type;
// each vertex its position, widths, bulge and tangent. The curve parameter is
// the segment index plus the fraction along the segment; spline frame points
// take no part in the geometry.

#include <cstdint>

#include "database/curves/WzDbCurve.h"
#include "database/curves/WzDbVertex.h"

class WzDb2dPolylineImpl;
class WzDb2dVertex;
class WzDbObjectIterator;
class WzGePlane;

class WzDb2dPolyline : public WzDbCurve
{
    WZ_RX_DECLARE_MEMBERS(WzDb2dPolyline)
    WZ_DB_FILES_OWN_STATE(WzDbCurve)

    static WzSmartPtr<WzDb2dPolyline> createObject();
    static WzRxObjectPtr pseudoConstructor();

    enum PolyType : int
    {
        k2dSimplePoly = 0,
        k2dFitCurvePoly = 1,
        k2dQuadSplinePoly = 2,
        k2dCubicSplinePoly = 3,
    };

    int polyType() const;
    // Changes only the flags and the curve type; an unknown kind changes nothing.
    void setPolyType(int kind);

    // Rebuilds the vertices for the kind (0 straightens keeping bulges, 1
    // curve-fits, 2 and 3 spline-fit with SPLINESEGS); throws 5 for another
    // kind. The status of the last step.
    WzResult convertToPolyType(int kind);
    // Removes generated vertices; frame points become simple ones (with
    // clearBulges their bulges become 0).
    void straighten(bool clearBulges);
    // Joins the vertices (only the spline-fit ones with splineVerticesOnly)
    // by pairs of tangent-continuous arcs, one new vertex per segment.
    void curveFit(bool splineVerticesOnly = false);
    // The vertices become the frame of a B-spline (kind 2 quadratic, 3
    // cubic) sampled with the segment count per frame span (negative: the
    // samples are then curve-fitted); 5 for another kind, 4 below three frame
    // points, 5 with nothing changed beyond 1,000,000 new vertices.
    WzResult splineFit(int kind, std::int32_t segments);

    void makeClosed();
    void makeOpen();
    bool isLinetypeGenerationOn() const;
    void setLinetypeGenerationOn();
    void setLinetypeGenerationOff();
    double defaultStartWidth() const;
    void setDefaultStartWidth(double width);
    double defaultEndWidth() const;
    void setDefaultEndWidth(double width);
    double thickness() const;
    void setThickness(double thickness);
    double elevation() const;
    void setElevation(double elevation);
    WzGeVector3d normal() const;
    // 5 for a length not above the tolerance.
    void setNormal(const WzGeVector3d& normal);
    std::uint16_t flags() const;
    std::int16_t curveType() const;

    // The world position of an owned vertex: (x, y, elevation) through the ECS.
    WzGePoint3d vertexPosition(const WzDb2dVertex* pVertex) const;
    WzSmartPtr<WzDbObjectIterator> vertexIterator() const;
    // Appends (write-open step); the vertex's negative widths take the defaults.
    WzDbObjectId appendVertex(WzDb2dVertex* pVertex);
    // After the vertex (at the front for null).
    WzDbObjectId insertVertexAt(const WzDb2dVertex* pAfter, WzDb2dVertex* pVertex);
    WzDbObjectId insertVerticesAt(const WzDb2dVertex* pAfter, const WzArray<WzDb2dVertex*>& vertices);
    WzDbObjectId sequenceEndId() const;
    // Two vertices at least: with an audit info reported (and added when
    // fixing), else warned and added.
    void fixTooFewVertices(WzAuditInfo* pAuditInfo);

    bool isClosed() const override;
    WzResult getEndParam(double& param) const override;
    WzResult getStartParam(double& param) const override;
    WzResult getStartPoint(WzGePoint3d& point) const override;
    WzResult getEndPoint(WzGePoint3d& point) const override;
    WzResult getPointAtParam(double param, WzGePoint3d& point) const override;
    WzResult getParamAtPoint(const WzGePoint3d& point, double& param) const override;
    WzResult getDistAtParam(double param, double& dist) const override;
    WzResult getParamAtDist(double dist, double& param) const override;
    WzResult getFirstDeriv(double param, WzGeVector3d& deriv) const override;
    WzResult getSecondDeriv(double param, WzGeVector3d& deriv) const override;
    WzResult getArea(double& area) const override;
    WzResult reverseCurve() override;
    WzResult getGeCurve(WzGeCurve3d*& pCurve) const override;
    // The curve and every piece are checked before anything changes.
    WzResult setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d* pNormal = nullptr) override;
    unsigned vertexIndex(const WzDbEntity* pVertex) const override;

    bool isPlanar() const override { return true; }
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    void getEcs(WzGeMatrix3d& ecs) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // Lines and arcs, one per segment.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    // Markers count the vertices that are not spline frame points from 1;
    // marker n names the edge (kind 2) starting at the n-th of them or that
    // vertex (kind 3); 5 when there is no such vertex or for another kind.
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;
    // The edge as a line or arc with the polyline's normal (no other
    // property); null for another kind or an edge the polyline lacks.
    WzSmartPtr<WzDbEntity> getSubentity(const WzDbSubentityPath& path) const override;
    // Draws through a temporary lightweight polyline.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void audit(WzAuditInfo* pAuditInfo) override;
    void subClose() override;

    WzResult readDxf(WzDbDxfFiler* pFiler) override;
    void writeDxf(WzDbDxfFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDb2dPolyline(WzDb2dPolylineImpl* pImpl) noexcept;
};

using WzDb2dPolylinePtr = WzSmartPtr<WzDb2dPolyline>;

class WzDb2dVertexImpl;

class WzDb2dVertex : public WzDbVertex
{
    WZ_RX_DECLARE_MEMBERS(WzDb2dVertex)
    WZ_DB_FILES_OWN_STATE(WzDbVertex)

    static WzSmartPtr<WzDb2dVertex> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzGePoint3d position() const;
    void setPosition(const WzGePoint3d& position);
    double startWidth() const;
    void setStartWidth(double width);
    double endWidth() const;
    void setEndWidth(double width);
    double bulge() const;
    void setBulge(double bulge);
    double tangent() const;
    // Does not touch the tangent-used flag.
    void setTangent(double tangent);
    bool isTangentUsed() const;
    void useTangent();
    void clearTangentUsed();
    std::int32_t vertexIdentifier() const;
    void setVertexIdentifier(std::int32_t id);
    // 0 simple, 1 spline frame point, 2 spline-fit, 3 curve-fit.
    int vertexType() const;
    // Keeps the other flag bits; 5 above 3.
    void setVertexType(int kind);
    std::uint8_t flags() const;
    void setFlags(std::uint8_t flags);

    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    void copyContentsFrom(const WzRxObject* pSource) override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

    // The identifier in the extension dictionary's round-trip xrecord
    // (versions without the field), and back (the xrecord then goes).
    void writeRoundTripIdentifier();
    void readRoundTripIdentifier();

protected:
    explicit WzDb2dVertex(WzDb2dVertexImpl* pImpl) noexcept;
};

using WzDb2dVertexPtr = WzSmartPtr<WzDb2dVertex>;
