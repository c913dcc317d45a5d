#pragma once
// The polyline of 3D points: a header entity owning WzDb3dPolylineVertex
// entities closed by a SEQEND. A spline-fit one keeps its frame (control
// vertices) and the generated fit vertices in one list; the segments join
// the vertices that are not control vertices, straight, and the parameter is
// the segment index plus the fraction along it.

#include <cstdint>

#include "database/curves/WzDbCurve.h"
#include "database/curves/WzDbVertex.h"

class WzDb3dPolylineImpl;
class WzDb3dPolylineVertex;
class WzDbObjectIterator;

class WzDb3dPolyline : public WzDbCurve
{
    WZ_RX_DECLARE_MEMBERS(WzDb3dPolyline)
    WZ_DB_FILES_OWN_STATE(WzDbCurve)

    static WzSmartPtr<WzDb3dPolyline> createObject();
    static WzRxObjectPtr pseudoConstructor();

    enum PolyType : int
    {
        k3dSimplePoly = 0,
        k3dQuadSplinePoly = 1,
        k3dCubicSplinePoly = 2,
    };

    int polyType() const;
    // 0 straightens, 1 and 2 spline-fit (quadratic, cubic) with SPLINESEGS;
    // 5 thrown for another kind. 0 also when fitting could not run (two
    // frame points or fewer: straightened); 5 with nothing changed beyond
    // 1,000,000 new vertices.
    WzResult convertToPolyType(int kind);
    void makeClosed();
    void makeOpen();
    std::uint16_t flags() const;
    std::int16_t curveType() const;
    WzSmartPtr<WzDbObjectIterator> vertexIterator() const;
    WzDbObjectId appendVertex(WzDb3dPolylineVertex* pVertex);
    WzDbObjectId insertVertexAt(const WzDb3dPolylineVertex* pAfter, WzDb3dPolylineVertex* pVertex);
    WzDbObjectId sequenceEndId() const;

    bool isClosed() const override;
    bool isPeriodic() const override { return false; }
    WzResult getStartParam(double& param) const override;
    WzResult getEndParam(double& param) const override;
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

    bool isPlanar() const override;
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // Markers name the segments as drawn: 1, 2, ... the curve (the fit
    // vertices of a spline-fit polyline), then, with SPLFRAME on, the frame
    // from the marker its drawing gives it. Kinds 2 (edge) and 3 (vertex); 5
    // for another kind or a segment the polyline lacks, 4 for a spline-fit
    // polyline without database.
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;
    // The marked segment as a line; null for another kind or no segment.
    WzSmartPtr<WzDbEntity> getSubentity(const WzDbSubentityPath& path) const override;
    // One line per segment.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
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
    explicit WzDb3dPolyline(WzDb3dPolylineImpl* pImpl) noexcept;
};

using WzDb3dPolylinePtr = WzSmartPtr<WzDb3dPolyline>;

class WzDb3dPolylineVertexImpl;

class WzDb3dPolylineVertex : public WzDbVertex
{
    WZ_RX_DECLARE_MEMBERS(WzDb3dPolylineVertex)
    WZ_DB_FILES_OWN_STATE(WzDbVertex)

    static WzSmartPtr<WzDb3dPolylineVertex> createObject();
    static WzRxObjectPtr pseudoConstructor();

    enum VertexType : int
    {
        k3dSimpleVertex = 0,
        k3dControlVertex = 1,
        k3dFitVertex = 2,
    };

    WzGePoint3d position() const;
    void setPosition(const WzGePoint3d& position);
    int vertexType() const;
    // 5 for another type.
    void setVertexType(int kind);
    std::uint8_t flags() const;

    void copyContentsFrom(const WzRxObject* pSource) override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDb3dPolylineVertex(WzDb3dPolylineVertexImpl* pImpl) noexcept;
};

using WzDb3dPolylineVertexPtr = WzSmartPtr<WzDb3dPolylineVertex>;
