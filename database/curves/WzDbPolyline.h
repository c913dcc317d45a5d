#pragma once
// The lightweight polyline: planar vertices kept in arrays of its own, each
// with an optional bulge (the segment to the next vertex is then a circular
// arc), start and end widths and a 32-bit identifier. The curve parameter is
// the segment index plus the fraction along the segment.

#include <cstdint>

#include "database/curves/WzDbCurve.h"
#include "geometry/base/WzGePoint2d.h"

class WzDbPolylineImpl;
class WzDb2dPolyline;
class WzGeCircArc2d;
class WzGeCircArc3d;
class WzGeLineSeg2d;
class WzGeLineSeg3d;
class WzGiViewportDraw;

class WzDbPolyline : public WzDbCurve
{
    WZ_RX_DECLARE_MEMBERS(WzDbPolyline)
    WZ_DB_FILES_OWN_STATE(WzDbCurve)

    static WzSmartPtr<WzDbPolyline> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Kinds of segment i, checked in this order.
    enum SegType : std::int32_t
    {
        kLine = 0,
        kArc = 1,
        kCoincident = 2,
        kPoint = 3,
        kEmpty = 4,
    };

    // Indices not below the vertex count throw WzError_InvalidIndex (28).
    std::uint32_t numVerts() const;
    void setClosed(bool closed);
    bool isPlinegen() const;
    void setPlinegen(bool on);
    WzGeVector3d normal() const;
    void setNormal(const WzGeVector3d& normal);
    double thickness() const;
    void setThickness(double thickness);
    double elevation() const;
    void setElevation(double elevation);
    double constantWidth() const;
    // 5 "Invalid input" for a negative (or NaN) width; empties the widths.
    void setConstantWidth(double width);
    void getPointAt(std::uint32_t index, WzGePoint2d& point) const;
    void getPointAt(std::uint32_t index, WzGePoint3d& point) const;
    void setPointAt(std::uint32_t index, const WzGePoint2d& point);
    double getBulgeAt(std::uint32_t index) const;
    void setBulgeAt(std::uint32_t index, double bulge);
    void getWidthsAt(std::uint32_t index, double& startWidth, double& endWidth) const;
    std::int32_t getVertexIdentifierAt(std::uint32_t index) const;
    bool hasWidth() const;
    bool hasBulges() const;
    // Inserts before index (the count appends); the arrays grow only as far
    // as the values need.
    void addVertexAt(std::uint32_t index, const WzGePoint2d& point, double bulge = 0.0, double startWidth = -1.0,
                     double endWidth = -1.0, std::int32_t vertexId = 0);
    void removeVertexAt(std::uint32_t index);
    void reset(bool reuse, std::uint32_t count);

    // Takes the 2D polyline's header data and its vertices that are not
    // spline frame points (positions, bulges, widths, identifiers). Unless
    // for drawing, a vertex carrying extended data refuses with 4 "Not
    // applicable" and the result gets at least two vertices.
    WzResult fillFrom2dPolyline(const WzDb2dPolyline* pSource, bool forDrawing = true);
    // Replaces a simple or curve-fit 2D polyline: 31 when identity is to be
    // taken over and this polyline already has an id, 25 for a source that is
    // no 2D polyline, 4 for a spline-fit one; with transferIdentity this
    // polyline then takes the source's id and place.
    WzResult convertFrom2dPolyline(WzDbEntity* pSource, bool transferIdentity);
    // Takes the header of a 2D polyline and the vertex data of its cache
    // (spline frame points left out); 4 when it has no cache.
    WzResult fillFromCache(const WzDb2dPolyline* pSource);

    SegType segType(std::uint32_t index) const;
    void getLineSegAt(std::uint32_t index, WzGeLineSeg2d& segment) const;
    void getLineSegAt(std::uint32_t index, WzGeLineSeg3d& segment) const;
    void getArcSegAt(std::uint32_t index, WzGeCircArc2d& arc) const;
    void getArcSegAt(std::uint32_t index, WzGeCircArc3d& arc) const;
    bool onSegAt(std::uint32_t index, const WzGePoint2d& point, double& param) const;

    // The closed flag.
    bool isClosed() const override;
    bool isPeriodic() const override;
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
    // From a planar composite curve of line segments, circular arcs and
    // polylines.
    WzResult setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d* pNormal = nullptr) override;

    bool isPlanar() const override { return true; }
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // Markers are the vertex numbers 1 to n, naming the edge (kind 2) that
    // starts at the vertex or the vertex (kind 3); 5 for another marker or kind.
    WzResult getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                      const WzGeMatrix3d& viewXform, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray* pEntityPath = nullptr) const override;
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const override;
    // Edge m as a line or arc with the polyline's properties; null for another
    // kind or an index past n; the closing edge of an open polyline throws
    // WzError_InvalidIndex.
    WzSmartPtr<WzDbEntity> getSubentity(const WzDbSubentityPath& path) const override;
    // Lines and arcs, one per segment (widths are not carried over).
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // Without widths: the vertices, each arc segment's chord widened by its
    // sagitta, in the plane, swept by the thickness.
    bool subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    void audit(WzAuditInfo* pAuditInfo) override;
    void copyContentsFrom(const WzRxObject* pSource) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // The polyline's own fields alone (no entity part), as a lightweight
    // polyline record holds them; throws WzError for a damaged record.
    void readOwnDwgFields(WzDbDwgFiler* pFiler);
    void writeOwnDwgFields(WzDbDwgFiler* pFiler) const;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;

protected:
    explicit WzDbPolyline(WzDbPolylineImpl* pImpl) noexcept;
};

using WzDbPolylinePtr = WzSmartPtr<WzDbPolyline>;
