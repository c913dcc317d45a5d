#pragma once
// The leader: a straight or spline path of vertices from an arrowhead to an
// annotation (a multiline text, a tolerance frame or a block reference). Its
// look comes from its dimension style and per-object overrides; the
// annotation is an entity of its own and draws itself.

#include "database/curves/WzDbCurve.h"
#include "database/header/WzDbHeaderVarTypes.h"

class WzDbLeaderImpl;

class WzDbLeader : public WzDbCurve
{
    WZ_RX_DECLARE_MEMBERS(WzDbLeader)
    WZ_DB_FILES_OWN_STATE(WzDbCurve)

    static WzSmartPtr<WzDbLeader> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzGeVector3d normal() const;
    int numVertices() const;
    // The point projected onto the leader's plane; false (nothing appended)
    // when it equals the last vertex.
    bool appendVertex(const WzGePoint3d& point);
    void removeLastVertex();
    // 28 "Invalid index" without vertices or for an index out of range.
    WzGePoint3d firstVertex() const;
    WzGePoint3d lastVertex() const;
    WzGePoint3d vertexAt(int index) const;
    // False (nothing changed) when the projected point equals a neighbour.
    bool setVertexAt(int index, const WzGePoint3d& point);

    bool isArrowHeadOn() const;
    void setArrowHeadOn();
    void setArrowHeadOff();
    bool hasHookLine() const;
    bool hookLineAlongDirection() const;
    bool isSplinePath() const;
    void setSplinePath();
    void setStraightPath();

    WzDbObjectId dimensionStyle() const;
    void setDimensionStyle(const WzDbObjectId& styleId);
    WzDbObjectId annotationId() const;
    // 0 multiline text, 1 tolerance frame, 2 block reference, 3 none.
    int annotationType() const;
    WzGeVector3d annotationDirection() const;
    WzGeVector3d annotationOffset() const;
    void setAnnotationOffset(const WzGeVector3d& offset);
    double annotationHeight() const;
    double annotationWidth() const;

    // Moves the last vertex next to the annotation (the annotation's own
    // attachment may turn to face the leader): 4 "Not applicable" without
    // annotation, for one of another class, out of the leader's plane or
    // without size; 147 "Degenerate geometry" for fewer than two vertices.
    WzResult followAnnotation();

    // Effective dimension variables: the override, else the style's value.
    double dimasz() const;
    WzCmColor dimclrd() const;
    double dimgap() const;
    WzDbObjectId dimldrblk() const;
    double dimscale() const;
    int dimtad() const;

    bool isClosed() const override { return false; }
    bool isPeriodic() const override { return false; }
    // The straight path is parameterised by vertex index; a spline path by
    // the length of the polyline through the vertices.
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
    bool isPlanar() const override { return true; }
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;

    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // 135 "Explode before transform" unless the matrix is uniformly scaled
    // and orthogonal.
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;
    // The path, its arrowhead and hook line; annotative leaders draw per
    // viewport. The extents pass reports the vertices' box.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;

    // The dimension style, then the annotation link and the arrow block.
    void audit(WzAuditInfo* pAuditInfo) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbLeader(WzDbLeaderImpl* pImpl) noexcept;
};
using WzDbLeaderPtr = WzSmartPtr<WzDbLeader>;
