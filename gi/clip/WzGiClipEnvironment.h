#pragma once
// The geometry of a clip prism: the boundary polygon as rings in both
// orientations, the Z planes with their tolerances, parameter-range clips
// against planes and slabs, crossings of a line with the boundary, the
// point-in-boundary test, and the polyline clipper that reports the inside
// pieces of a polyline to a reactor.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

class WzGiConveyorGeometry;

namespace WzGiClip
{
// The points as an array.
WzArray<WzGePoint2d> pointArray(std::uint32_t numPoints, const WzGePoint2d* pPoints);
// The box of the points; false when there are none or one is not finite.
bool pointsBox(std::uint32_t numPoints, const WzGePoint3d* pPoints, WzGePoint3d& lo, WzGePoint3d& hi) noexcept;

// A vertex of a boundary ring; the last node's next is the first.
struct RingNode
{
    const RingNode* next = nullptr;
    const WzGePoint2d* point = nullptr;
};

// Receives the crossings of a line with a ring: the line parameter, the
// position on the ring (vertex counter plus the fraction along the edge) and
// the ring node the edge starts at.
class Intersections
{
public:
    virtual void addCrossing(double t, double ringPosition, const RingNode* pNode) = 0;

protected:
    ~Intersections() = default;
};

// Receives the inside pieces of a clipped polyline.
class Reactor
{
public:
    virtual ~Reactor() = default;
    void addPoint2d(const WzGePoint2d& point) { addVertex(WzGePoint3d(point.x, point.y, 0.0), -1); }
    // A vertex of the current piece on input segment `index`.
    virtual void addVertex(const WzGePoint3d& point, std::int32_t index) = 0;
    virtual void endPiece() = 0;
    virtual void reserved() {}
    virtual void addSinglePoint(const WzGePoint3d& point, std::int32_t index)
    {
        addVertex(point, index);
        endPiece();
    }
};

// Used where only the classification matters.
class EmptyClipReactor : public Reactor
{
public:
    void addVertex(const WzGePoint3d&, std::int32_t) override {}
    void endPiece() override {}
    void addSinglePoint(const WzGePoint3d&, std::int32_t) override {}
};

class BaseClipReactor : public Reactor
{
};

// Sends each piece on as a polyline; the marker of a piece is the base
// marker plus the index of the segment it starts on (a negative marker stays).
class PolylineClipReactor : public BaseClipReactor
{
public:
    PolylineClipReactor(WzGiConveyorGeometry& destination, std::vector<WzGePoint3d>& buffer,
                        const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion, std::int64_t baseMarker) noexcept
        : m_destination(destination), m_buffer(buffer), m_pNormal(pNormal), m_pExtrusion(pExtrusion),
          m_marker(baseMarker)
    {
    }
    void addVertex(const WzGePoint3d& point, std::int32_t index) override;
    void endPiece() override;
    void addSinglePoint(const WzGePoint3d& point, std::int32_t index) override;

protected:
    WzGiConveyorGeometry& m_destination;
    std::vector<WzGePoint3d>& m_buffer;
    const WzGeVector3d* m_pNormal;
    const WzGeVector3d* m_pExtrusion;
    std::int32_t m_firstIndex = -1;
    std::int64_t m_marker;
};

// As its base, with every vertex moved to one Z.
class PolylineClipReactorMoveZ : public PolylineClipReactor
{
public:
    PolylineClipReactorMoveZ(WzGiConveyorGeometry& destination, std::vector<WzGePoint3d>& buffer,
                             const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion, std::int64_t baseMarker,
                             double z) noexcept
        : PolylineClipReactor(destination, buffer, pNormal, pExtrusion, baseMarker), m_z(z)
    {
    }
    void addVertex(const WzGePoint3d& point, std::int32_t index) override
    {
        PolylineClipReactor::addVertex(WzGePoint3d(point.x, point.y, m_z), index);
    }
    void addSinglePoint(const WzGePoint3d& point, std::int32_t index) override
    {
        PolylineClipReactor::addSinglePoint(WzGePoint3d(point.x, point.y, m_z), index);
    }

private:
    double m_z;
};

// Results of clipPolyline.
enum PolylineClipResult : int
{
    kPolylineCut = 0,
    kPolylineInside = 1,
    kPolylineOutside = 2,
};

// Results of classifyLine besides a crossing count.
enum LineClass : int
{
    kLineHidden = -1,
    kLineWhole = -2,
};

class Environment : public Intersections
{
public:
    static constexpr double kNoLower = -1.7976931348623157e308;
    static constexpr double kNoUpper = 1.7976931348623157e308;

    Environment() = default;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // One point throws WzError 5 and changes nothing. Non-finite values are
    // refused the same way.
    void set(const WzArray<WzGePoint2d>& boundary, double lowerZ, double upperZ, double tolerance);

    const WzArray<WzGePoint2d>& boundary() const noexcept { return m_boundary; }
    bool hasPolygon() const noexcept { return !m_ring.empty(); }
    bool isRectangle() const noexcept { return m_boundary.length() == 2; }
    // A boundary whose points all coincide, or a lower plane above the
    // upper one: nothing lies inside.
    bool isEmptyRegion() const noexcept { return m_emptyRegion; }
    bool hasLower() const noexcept { return m_lowerZ != kNoLower; }
    bool hasUpper() const noexcept { return m_upperZ != kNoUpper; }
    bool enabled() const noexcept { return !m_boundary.isEmpty() || hasLower() || hasUpper(); }
    double lowerZ() const noexcept { return m_lowerZ; }
    double upperZ() const noexcept { return m_upperZ; }
    double minX() const noexcept { return m_minX; }
    double minY() const noexcept { return m_minY; }
    double maxX() const noexcept { return m_maxX; }
    double maxY() const noexcept { return m_maxY; }
    const WzGeVector2d& extentsSize() const noexcept { return m_extentsSize; }
    double tolerance() const noexcept { return m_tolerance; }
    double xyTolerance() const noexcept { return m_xyTolerance; }
    double zTolerance() const noexcept { return m_zTolerance; }
    // Clockwise and counter-clockwise rings (empty without polygon).
    const std::vector<RingNode>& ring() const noexcept { return m_ring; }
    const std::vector<RingNode>& ringCcw() const noexcept { return m_ringCcw; }
    // The boundary as a polygon: a rectangle as its four corners.
    const std::vector<WzGePoint2d>& polygon() const noexcept { return m_points; }

    std::vector<double>& crossings() noexcept { return m_crossings; }
    void addCrossing(double t, double ringPosition, const RingNode* pNode) override;

    // Narrows [t0, t1] to the side coordinate >= v (upper false) or <= v.
    static bool clipToPlane(double p, double d, double v, double& t0, double& t1, bool upper, double tolerance) noexcept;
    bool clipToZRange(const WzGePoint3d& p, const WzGeVector3d& d, double& t0, double& t1) const noexcept;
    // Crossings of the line P + tD with `count` edges of the ring from
    // pStart, delivered when t0 <= t < t1.
    void findCrossings(const WzGePoint3d& p, const WzGeVector3d& d, double t0, double t1, std::size_t count,
                       const RingNode* pStart, Intersections& receiver) const;
    bool isPointInside(const WzGePoint3d& point);
    // kLineHidden, kLineWhole (range narrowed) or the number of crossings,
    // which then stand sorted in crossings().
    int classifyLine(const WzGePoint3d& p, const WzGeVector3d& d, double& t0, double& t1);
    int clipPolyline(std::uint32_t numPoints, const WzGePoint3d* pPoints, Reactor& reactor);
    // Where an axis-aligned box lies: kBoxInside (everything in it is kept
    // whole), kBoxOutside (nothing in it is kept) or kBoxUnknown.
    enum BoxClass : int
    {
        kBoxUnknown = -1,
        kBoxOutside = 0,
        kBoxInside = 1,
    };
    BoxClass classifyBox(const WzGePoint3d& lo, const WzGePoint3d& hi);
    // The segment's [r0, r1] against the Z planes; false when nothing is left.
    bool clipSegmentZ(const WzGePoint3d& start, double dz, double& r0, double& r1) const noexcept;

private:
    double distanceFromLine(const WzGePoint2d& q, const WzGePoint3d& p, double nx, double ny) const noexcept
    {
        const double v = (q.x - p.x) * nx + (q.y - p.y) * ny;
        return v < 0 ? -v : v;
    }

    WzArray<WzGePoint2d> m_boundary;
    std::vector<WzGePoint2d> m_points;
    std::vector<RingNode> m_ring;
    std::vector<RingNode> m_ringCcw;
    std::vector<double> m_crossings;
    double m_lowerZ = kNoLower;
    double m_upperZ = kNoUpper;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    WzGeVector2d m_extentsSize{1.0, 1.0};
    double m_tolerance = 1e-10;
    double m_xyTolerance = 1e-10;
    double m_zTolerance = 0;
    bool m_emptyRegion = false;
};
}  // namespace WzGiClip
