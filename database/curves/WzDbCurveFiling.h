#pragma once
// Helpers the curve entities share: the open checks on their records, the
// filing of the planar part (thickness and normal) in DWG and DXF, the
// finiteness checks of values read from files, and the angle constants.

#include <cmath>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObject.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbDwgFiler;
class WzDbDxfFiler;
class WzDbFiler;
class WzDbObject;
class WzDbCircle;
class WzDbCircleImpl;
class WzDbPolylineImpl;
class WzDbPolyline;
class WzDbEntity;
template <class T>
class WzSmartPtr;

namespace wzcurves
{
inline constexpr double kCurvePi = 3.14159265358979323846;
inline constexpr double kCurveTwoPi = 6.28318530717958647692;

// The record of an object open for read (61 otherwise) or write (62).
template <class TImpl>
TImpl* readable(const WzDbObject* pObject)
{
    return static_cast<TImpl*>(WzDbObject::requireReadOpen(pObject));
}
template <class TImpl>
TImpl* writable(const WzDbObject* pObject)
{
    WzDbObject::requireWriteOpen(pObject, true, true);
    return static_cast<TImpl*>(WzDbObjectImpl::getImpl(pObject));
}

// A point tolerance no finer than the rounding of the coordinates compared:
// far from the origin (survey drawings) one unit in the last place of a
// coordinate exceeds the default tolerance.
inline double pointToleranceAt(double floor, const WzGePoint3d& a, const WzGePoint3d& b) noexcept
{
    const double scale = std::fmax(std::fmax(std::fmax(std::fabs(a.x), std::fabs(a.y)), std::fabs(a.z)),
                                   std::fmax(std::fmax(std::fabs(b.x), std::fabs(b.y)), std::fabs(b.z)));
    const double rounding = 16.0 * 2.220446049250313e-16 * scale;
    return rounding > floor ? rounding : floor;
}

inline bool isFinite(double v) noexcept { return std::isfinite(v); }
inline bool isFinite(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
inline bool isFinite(const WzGePoint2d& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool isFinite(const WzGeVector3d& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// A value of a record that is not finite marks the record damaged: throws 83.
void requireFinite(bool allFinite);

inline WzGePoint3d transformed(const WzGeMatrix3d& m, WzGePoint3d p) { return p.transformBy(m); }
inline WzGeVector3d transformed(const WzGeMatrix3d& m, WzGeVector3d v) { return v.transformBy(m); }
// Whether the normal differs from (0, 0, 1) by more than 1e-10 in a component.
bool isNonDefaultNormal(const WzGeVector3d& normal) noexcept;
// The entity coordinates of a world point, and back (identity for (0, 0, 1)).
WzGePoint3d worldToEcs(const WzGeVector3d& normal, const WzGePoint3d& p);
WzGePoint3d ecsToWorld(const WzGeVector3d& normal, const WzGePoint3d& p);

// DWG thickness and extrusion (BT and BE from version code 22 on, BD and
// 3BD before); the extrusion read passes through validateNormal.
void readPlanarDwg(WzDbDwgFiler* pFiler, WzDb2dEntityImpl* pImpl);
void writePlanarDwg(WzDbDwgFiler* pFiler, const WzDb2dEntityImpl* pImpl);
// A normal read from a file, validated and reported against the object.
WzGeVector3d validatedNormal(const WzGeVector3d& given, WzDbFiler* pFiler, const WzDbObjectImpl* pImpl);

// DXF 39 when not 0 (or with default values) and 210 when not (0, 0, 1)
// (or with default values, or always for a result-buffer filer).
void writeDxfThickness(WzDbDxfFiler* pFiler, double thickness);
void writeDxfNormal(WzDbDxfFiler* pFiler, const WzGeVector3d& normal);

// The copy step of the curve entities' clones: common properties and
// extended data (the class copies its own data after it); a source of another
// class throws 39 "Wrong object type".
void copyEntityContents(const WzRxObject* pSource, WzDbEntity* pTarget);
void copyPlanarPart(WzDb2dEntityImpl* pTarget, const WzDb2dEntityImpl* pSource);

// A lightweight polyline read from a file, or made from a 2D polyline, has
// at least two vertices: (0, 0) when it has none, then copies of its first.
void ensureTwoVertices(WzDbPolylineImpl* p);

// Segment i of a lightweight polyline as an entity of its own, not in a
// database: an arc when its bulge exceeds 1e-10 in magnitude and its ends
// differ, else a line; either keeps the polyline's normal. WzError_InvalidIndex for a segment the
// polyline does not have.
WzSmartPtr<WzDbEntity> polylineSegmentEntity(const WzDbPolyline* pPolyline, std::uint32_t segment);

// The copy a circle (sweep 0 to 2 pi) or an arc gives when the matrix does not
// keep it one: an ellipse over the same sweep, or, when it is too small for
// one, a line (the centre twice, or the arc's end points).
WzResult circleEllipseCopy(const WzDbCircle* pSource, const WzDbCircleImpl* p, double start, double end,
                           const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy, bool isArc);
} // namespace wzcurves
