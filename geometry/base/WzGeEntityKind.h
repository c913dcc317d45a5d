#pragma once
// Kind number of every geometry entity, and its printable name.

#include <cstdint>

class WzString;

#define WZ_GE_ENTITY_KINDS(X)                                                                          \
    X(kEntity2d) X(kEntity3d) X(kPointEnt2d) X(kPointEnt3d) X(kPosition2d) X(kPosition3d)              \
    X(kPointOnCurve2d) X(kPointOnCurve3d) X(kPointOnSurface) X(kBoundedPlane) X(kCircArc2d)            \
    X(kCircArc3d) X(kConic2d) X(kConic3d) X(kCurve2d) X(kCurve3d) X(kEllipArc2d) X(kEllipArc3d)        \
    X(kLine2d) X(kLine3d) X(kLinearEnt2d) X(kLinearEnt3d) X(kLineSeg2d) X(kLineSeg3d) X(kPlanarEnt)    \
    X(kPlane) X(kRay2d) X(kRay3d) X(kSurface) X(kSphere) X(kCylinder) X(kTorus) X(kCone)               \
    X(kSplineEnt2d) X(kPolyline2d) X(kAugPolyline2d) X(kNurbCurve2d) X(kDSpline2d)                     \
    X(kCubicSplineCurve2d) X(kSplineEnt3d) X(kPolyline3d) X(kAugPolyline3d) X(kNurbCurve3d)            \
    X(kDSpline3d) X(kCubicSplineCurve3d) X(kTrimmedCrv2d) X(kCompositeCrv2d) X(kCompositeCrv3d)        \
    X(kExternalSurface) X(kNurbSurface) X(kTrimmedSurface) X(kOffsetSurface) X(kEnvelope2d)            \
    X(kCurveBoundedSurface) X(kExternalCurve3d) X(kExternalCurve2d) X(kSurfaceCurve2dTo3d)             \
    X(kSurfaceCurve3dTo2d) X(kExternalBoundedSurface) X(kCurveCurveInt2d) X(kCurveCurveInt3d)          \
    X(kBoundBlock2d) X(kBoundBlock3d) X(kOffsetCurve2d) X(kOffsetCurve3d) X(kPolynomCurve3d)           \
    X(kBezierCurve3d) X(kObject) X(kFitData3d) X(kHatch) X(kTrimmedCurve2d) X(kTrimmedCurve3d)         \
    X(kCurveSampleData) X(kEllipCone) X(kEllipCylinder) X(kIntervalBoundBlock) X(kClipBoundary2d)      \
    X(kExternalObject) X(kCurveSurfaceInt) X(kSurfaceSurfaceInt) X(kHelix) X(kSpunSurface)

// Values are dense from 0 (kEntity2d) to 81 (kSpunSurface). A few classes
// report kinds beyond the named ones (the 2D segment chain reports 82).
enum WzGeEntityKind : std::int32_t
{
#define WZ_GE_KIND_ENUM(name) name,
    WZ_GE_ENTITY_KINDS(WZ_GE_KIND_ENUM)
#undef WZ_GE_KIND_ENUM
};

// The enumerator's name, or "???" for a kind outside 0..81.
WzString geEntityKindName(WzGeEntityKind kind);
