#pragma once
// What a B-rep build keeps per model: the model the records go to and the
// vertices made so far with their positions, so that edges meeting at one
// place (within the global tolerance) share one vertex. Also the makers of
// the edges of faces on spline surfaces: plain or tolerant edges, and
// intcurves carrying both the 3D curve and its curve in the face's
// parameter space.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/base/WzGePoint3d.h"

class WzGeNurbCurve2d;
class WzGeNurbCurve3d;

namespace ACIS
{
class Curve;
class Edge;
class File;
class Int_cur;
class Intcurve;
class Surface;
class Vertex;

// The subtype's first parameter curve from a 2D NURBS curve: degree, knots
// (tolerance 1e-9), weights, periodicity, and each (u, v) as (u, v, 0).
void setFirstParamCurve(Int_cur& subtype, const WzGeNurbCurve2d& curve);

class BrepBuildContext
{
public:
    explicit BrepBuildContext(File& file) noexcept : m_file(file) {}
    BrepBuildContext(const BrepBuildContext&) = delete;
    BrepBuildContext& operator=(const BrepBuildContext&) = delete;

    File& file() const noexcept { return m_file; }

    // The first vertex made at a point equal to this one within the global
    // tolerance, else a new vertex with a point there. Found through a grid
    // of cells one tolerance wide: the same answer as a scan in order.
    Vertex* findOrCreateVertex(const WzGePoint3d& point);
    std::size_t vertexCount() const noexcept { return m_vertices.size(); }

    // An edge from the curve's start to its end on the curve record, or
    // null when the face's surface record is not a spline surface. A
    // tolerance above 0 makes a tolerant edge.
    Edge* makeSplineFaceEdge(const WzGeNurbCurve3d& curve3d, Curve* pCurveRecord, Surface* pSurfaceRecord,
                             double tolerance);
    // An intcurve on a parameter-space subtype over the surface's
    // definition: the 3D curve as its approximation, the 2D curve as its
    // first parameter curve. Null without a 2D curve or a surface record.
    Intcurve* makeParIntcurve(const WzGeNurbCurve3d& curve3d, const WzGeNurbCurve2d* pCurve2d,
                              Surface* pSurfaceRecord);

private:
    struct CellKey
    {
        std::int64_t x, y, z;
        bool operator==(const CellKey&) const = default;
    };
    struct CellHash
    {
        std::size_t operator()(const CellKey& k) const noexcept;
    };
    bool cellOf(const WzGePoint3d& p, CellKey& key) const noexcept;

    File& m_file;
    std::vector<Vertex*> m_vertices;
    std::vector<WzGePoint3d> m_positions;
    // Vertex indexes by cell; points too far out for a cell are scanned.
    std::unordered_map<CellKey, std::vector<std::uint32_t>, CellHash> m_cells;
    std::vector<std::uint32_t> m_outside;
};
} // namespace ACIS
