#pragma once
// The ray and the construction line: infinite lines through a base point
// along a unit direction, the ray from the base point on, the construction
// line both ways. They draw as the graphics interface's ray and xline, which
// views cut to what they show; they have no extents.

#include "database/curves/WzDbCurve.h"

class WzDbEntityImpl;
class WzDbRayImpl;

// What the two share; each class below is one of them.
class WzDbInfiniteLine : public WzDbCurve
{
public:
    WzGePoint3d basePoint() const;
    void setBasePoint(const WzGePoint3d& point);
    WzGeVector3d unitDir() const;
    // Normalised; 5 "Invalid input" for a vector not longer than 1e-10 or not finite.
    void setUnitDir(const WzGeVector3d& direction);
    // The base point plus the unit direction.
    WzGePoint3d secondPoint() const;

    bool isClosed() const override { return false; }
    bool isPeriodic() const override { return false; }
    // Parameters are distances from the base point along the direction: a
    // ray starts at 0, a construction line has no start; neither has an end
    // (4 "Not applicable"). A ray has no point behind its base point (5).
    WzResult getStartParam(double& param) const override;
    WzResult getEndParam(double& param) const override;
    WzResult getStartPoint(WzGePoint3d& point) const override;
    WzResult getEndPoint(WzGePoint3d& point) const override;
    WzResult getPointAtParam(double param, WzGePoint3d& point) const override;
    // 5 for a point off the line (for a ray, also behind the base point).
    WzResult getParamAtPoint(const WzGePoint3d& point, double& param) const override;
    WzResult getDistAtParam(double param, double& dist) const override;
    WzResult getParamAtDist(double dist, double& param) const override;
    WzResult getFirstDeriv(double param, WzGeVector3d& deriv) const override;
    WzResult getSecondDeriv(double param, WzGeVector3d& deriv) const override;
    // A new ray or line of the geometry library; setFromGeCurve answers 39
    // "Wrong object type" for another kind and changes nothing.
    WzResult getGeCurve(WzGeCurve3d*& pCurve) const override;
    WzResult setFromGeCurve(const WzGeCurve3d& curve, const WzGeVector3d* pNormal = nullptr) override;
    bool isPlanar() const override { return true; }
    // The plane through the base point across the direction; linear (2).
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // No box holds an infinite line: 35 "Invalid extents".
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    void copyContentsFrom(const WzRxObject* pSource) override;

protected:
    explicit WzDbInfiniteLine(WzDbEntityImpl* pImpl) noexcept;
    // A ray (from the base point on) rather than a construction line.
    virtual bool isHalfLine() const noexcept = 0;
};

class WzDbRay : public WzDbInfiniteLine
{
    WZ_RX_DECLARE_MEMBERS(WzDbRay)
    WZ_DB_FILES_OWN_STATE(WzDbInfiniteLine)

    static WzSmartPtr<WzDbRay> createObject();
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbRay(WzDbEntityImpl* pImpl) noexcept;
    bool isHalfLine() const noexcept override { return true; }
};

class WzDbXline : public WzDbInfiniteLine
{
    WZ_RX_DECLARE_MEMBERS(WzDbXline)
    WZ_DB_FILES_OWN_STATE(WzDbInfiniteLine)

    static WzSmartPtr<WzDbXline> createObject();
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbXline(WzDbEntityImpl* pImpl) noexcept;
    bool isHalfLine() const noexcept override { return false; }
};

using WzDbRayPtr = WzSmartPtr<WzDbRay>;
using WzDbXlinePtr = WzSmartPtr<WzDbXline>;
