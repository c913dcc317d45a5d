#pragma once
// Implementation records of the curve entities (line, circle, arc, point,
// ellipse, lightweight polyline, spline) with their defaults.

#include <cstdint>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "runtime/objects/WzArray.h"

class WzGeMatrix3d;
class WzDbDxfFiler;
class WzDbDwgFiler;
class WzDbR12DwgRecord;

class WzDbCurveImpl : public WzDbEntityImpl
{
};

class WzDbLineImpl : public WzDb2dEntityImpl
{
public:
    WzGePoint3d m_startPoint;
    WzGePoint3d m_endPoint;
};

class WzDbCircleImpl : public WzDb2dEntityImpl
{
public:
    // The planar transform: 137 for a matrix that does not scale the plane
    // uniformly (nothing changes), else normal, thickness, centre and radius.
    virtual WzResult transformPlanar(const WzGeMatrix3d& matrix);
    // The centre read in entity coordinates taken to world coordinates.
    void centerToWorld();
    // The step of the field table after the planar part: the centre, filed
    // in entity coordinates, taken to world coordinates (a radius below 0 in
    // a DWG record is read as 0). The R12 DWG tables end with it too.
    struct CentreToWorld
    {
        static void readDwg(WzDbDwgFiler* pFiler, WzDbCircleImpl& record);
        static WzResult endDxf(WzDbDxfFiler* pFiler, WzDbCircleImpl& record);
        static void readR12Dwg(WzDbR12DwgRecord& record, WzDbCircleImpl& circle);
    };
    // Undo and page records end with the centre, thickness and normal as
    // held: the centre's round trip through entity coordinates moves its
    // last bits under a tilted normal, and the file form drops a thickness
    // within 1e-10 of 0.
    static bool filesHeldValues(int kind) noexcept;
    struct HeldValues
    {
        static void readDwg(WzDbDwgFiler* pFiler, WzDbCircleImpl& record);
        static void writeDwg(WzDbDwgFiler* pFiler, const WzDbCircleImpl& record);
    };
    // World points of the ECS point (r cos a, r sin a) about the centre, and
    // the ECS vector (r cos a, r sin a, 0) in world coordinates.
    WzGePoint3d pointAtAngle(double angle) const;
    WzGeVector3d vectorAtAngle(double angle, double length) const;

    double m_radius = 0.0;
    WzGePoint3d m_center;
};

class WzDbArcImpl : public WzDbCircleImpl
{
public:
    WzResult transformPlanar(const WzGeMatrix3d& matrix) override;

    double m_startAngle = 0.0;
    double m_endAngle = 0.0;
};

class WzDbPointImpl : public WzDb2dEntityImpl
{
public:
    WzGePoint3d m_position;
    double m_xAxisAngle = 0.0;
};

class WzDbEllipseImpl : public WzDbCurveImpl
{
public:
    // The full unit circle in the xy plane.
    WzGeEllipArc3d m_arc;
};

// Start and end width of a polyline segment.
struct WzDbPolylineWidths
{
    double start = 0.0;
    double end = 0.0;
};

class WzDbPolylineImpl : public WzDb2dEntityImpl
{
public:
    // Vertex positions in the entity coordinate system of the normal.
    WzArray<WzGePoint2d> m_vertices;
    // Per-vertex arrays, each possibly shorter than the vertices: a missing
    // bulge is 0, a missing width pair the constant width, a missing
    // identifier 0.
    WzArray<double> m_bulges;
    WzArray<std::int32_t> m_vertexIds;
    WzArray<WzDbPolylineWidths> m_widths;
    // Vertex identifiers for a target of version code 20 to 27 (with the host's
    // SAVEROUNDTRIP on) kept in the round-trip xrecord, and taken back from it
    // after a load (the xrecord then goes, and an extension dictionary left
    // empty with it).
    void writeRoundTripData(WzDbObject* pObject, int version);
    void restoreRoundTripData(WzDbObject* pObject);
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;

    double m_elevation = 0.0;
    double m_constantWidth = 0.0;
    std::uint8_t m_closed = 0;
    std::uint8_t m_plinegen = 0;
};

class WzDbSplineImpl : public WzDbCurveImpl
{
public:
    // Status bits.
    static constexpr std::uint8_t kStartEqualsEnd = 0x1;
    static constexpr std::uint8_t kPlanar = 0x2;
    static constexpr std::uint8_t kLinearOrUnknown = 0x4;
    // Spline flags.
    static constexpr std::uint32_t kFitMethod = 0x1;
    static constexpr std::uint32_t kShowControlPoints = 0x2;
    static constexpr std::uint32_t kClosed = 0x4;
    static constexpr std::uint32_t kFitDataStored = 0x8;

    WzDbSplineImpl();
    // The first and last defining points (fit points when there are any,
    // else control points) nearer than 1e-6; 147 without either.
    bool startEqualsEnd() const;
    // Brings status 0x2 and 0x4 up to date when planarity is to be computed.
    void updatePlanarity();
    // Fit method, shown control points, closed flag and knot parameterisation
    // of a spline saved before version code 30 kept in extended data of
    // "ACAD_SPLINE_DATA" and "ACAD_SPLINE_DATA2" (save and load kind 0), and
    // taken back (the extended data then go).
    void writeRoundTripData(WzDbObject* pObject, int saveKind, int version);
    void restoreRoundTripData(WzDbObject* pObject, int loadKind, int version);
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Planarity is to be computed again.
    void invalidatePlanarity() noexcept
    {
        m_status = std::uint8_t((m_status & ~kPlanar) | kLinearOrUnknown);
    }

    WzGeNurbCurve3d m_curve;
    std::uint8_t m_status = kPlanar;
    std::uint32_t m_splineFlags = 0;
    std::int32_t m_knotParameterization = 0;
    double m_controlPointTolerance = 1e-10;
    WzGeVector3d m_normal = WzGeVector3d(0.0, 0.0, 1.0);
};
