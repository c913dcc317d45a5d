#pragma once
// 2D polylines of straight and circular segments: vertex i to vertex i + 1,
// each turned into an arc by its bulge (the tangent of a quarter of the signed
// sweep; bulges beyond the stored ones are 0). The parameter is the length
// along the curve from vertex 0. A segment chain adds an explicit closed flag:
// then a closing segment runs from the last vertex back to vertex 0.
//
// The vertex and bulge arrays are shared copy-on-write between copies.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/nurbs/WzGeSplineEnt2dImpl.h"
#include "runtime/objects/WzArray.h"

class WzGePolyline2dImpl : public WzGeSplineEnt2dImpl
{
    WZ_GE_POOLED_IMPL(WzGePolyline2dImpl)

public:
    WzGePolyline2dImpl() = default;
    WzGePolyline2dImpl(const WzGePolyline2dImpl&) = default;
    // Shares both arrays.
    WzGePolyline2dImpl& operator=(const WzGePolyline2dImpl&) = default;
    // The curve's samples over its bounded interval; an unbounded curve reports
    // 5 and leaves the polyline empty.
    WzGePolyline2dImpl(const WzGeCurve2dImpl& curve, double approximation);

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const override;
    WzGeEntity2dImpl& transformBy(const WzGeMatrix2d& m) override;

    void getInterval(WzGeInterval& interval) const override;
    using WzGeSplineEnt2dImpl::getInterval;
    // A point on no segment reports 5 (unless it is the last vertex) and gives
    // the total length; no vertices: WzError_InvalidIndex.
    double paramOf(const WzGePoint2d& point, const WzGeTolerance& tol) const override;
    // True without vertices, else whether the first and last vertex coincide.
    bool isClosed(const WzGeTolerance& tol) const override;
    // The enclosed area (absolute) of the whole curve or of the part between
    // two parameters closed by its chord.
    bool area(double start, double end, double& value, const WzGeTolerance& tol) const override;
    bool hasStartPoint(WzGePoint2d& point) const override;
    bool hasEndPoint(WzGePoint2d& point) const override;
    // A negative parameter, or one beyond the end of an open curve, reports 5;
    // a closed curve repeats with its length as period. No vertices:
    // WzError_InvalidIndex.
    WzGePoint2d evalPoint(double param) const override;
    using WzGeSplineEnt2dImpl::evalPoint;
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint2d>& points,
                            WzArray<double>* params) const override;
    using WzGeSplineEnt2dImpl::appendSamplePoints;

    double startParam() const override;
    double endParam() const override;
    // No vertices: WzError_InvalidIndex.
    WzGePoint2d startPoint() const override;
    WzGePoint2d endPoint() const override;

    int numFitPoints() const noexcept { return static_cast<int>(m_vertices.length()); }
    // An index out of range throws WzError_InvalidIndex.
    WzGePoint2d fitPointAt(int index) const;
    // An index out of range reports 5 and changes nothing.
    WzGePolyline2dImpl& setFitPointAt(int index, const WzGePoint2d& point);

    const WzArray<WzGePoint2d>& vertices() const noexcept { return m_vertices; }
    const WzArray<double>& bulges() const noexcept { return m_bulges; }
    WzArray<WzGePoint2d>& vertices() noexcept { return m_vertices; }
    WzArray<double>& bulges() noexcept { return m_bulges; }

protected:
    WzArray<double> m_bulges;
    WzArray<WzGePoint2d> m_vertices;
};

class WzGeSegmentChain2dImpl : public WzGePolyline2dImpl
{
    WZ_GE_POOLED_IMPL(WzGeSegmentChain2dImpl)

public:
    static constexpr WzGeEntityKind kKind = static_cast<WzGeEntityKind>(82);

    WzGeSegmentChain2dImpl() = default;
    WzGeSegmentChain2dImpl(const WzGeSegmentChain2dImpl&) = default;
    WzGeSegmentChain2dImpl& operator=(const WzGeSegmentChain2dImpl&) = default;
    // Shares the polyline's arrays (and copies the flag of a chain).
    explicit WzGeSegmentChain2dImpl(const WzGePolyline2dImpl& polyline);

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity2dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const override;
    // The closed flag, whatever the tolerance.
    bool isClosed(const WzGeTolerance& tol) const override;

    bool closed() const noexcept { return m_closed; }
    void setClosed(bool closed) noexcept { m_closed = closed; }

private:
    bool m_closed = false;
};

// Signed area of the figure closed from the last vertex back to vertex 0,
// with the circular segments of the bulged segments; 0 below two vertices.
double bulgedPolygonArea(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges);
// lengths[i] = length along the polyline from vertex 0 to vertex i + 1.
void bulgedPolylineLengths(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges,
                           WzArray<double>& lengths);
// The part between two length parameters, as vertices and bulges (bulges left
// empty when every segment is straight); false when it cannot be formed.
bool trimBulgedPolyline(const WzArray<WzGePoint2d>& vertices, const WzArray<double>& bulges, double from,
                        double to, WzArray<WzGePoint2d>& outVertices, WzArray<double>& outBulges);
// Any stored bulge above 1e-10 or below -1e-10.
bool hasBulges(const WzGeSegmentChain2dImpl& chain);
