/*
 * Makes the edge records of a spline face and shares vertices between them. A point is looked up
 * in a hash grid before a vertex is made, and the grid, the list of far points and the two
 * parallel vectors must grow together. An intcurve is built first from the 3D and 2D curves, and
 * the edge is then made on it by the caller.
 */
#include "modeler/acis/builders/AcisBrepBuildContext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "geometry/base/WzGeSettings.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/curves/BS3_Curve.h"
#include "modeler/acis/geometry/curves/IntCurSubtypes.h"
#include "modeler/acis/geometry/curves/Intcurve.h"
#include "modeler/acis/geometry/surfaces/Surface.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Tedge.h"
#include "modeler/acis/records/Vertex.h"

namespace ACIS
{
std::size_t BrepBuildContext::CellHash::operator()(const CellKey& k) const noexcept
{
    // Unsigned arithmetic, so overflow wraps by definition. A collision costs only time, as the
    // keys are still compared for equality.
    std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

bool BrepBuildContext::cellOf(const WzGePoint3d& p, CellKey& key) const noexcept
{
    // Cells one tolerance wide; beyond 2^60 cells from the origin (or for a
    // point that is not finite) the point is kept on the scanned list.
    const double cell = WzGeSettings::defaultTolerance.pointValue;
    // The bound also keeps the casts to 64-bit integers, and the steps to neighbouring cells, in
    // range.
    const double limit = 1152921504606846976.0; // 2^60
    const double cx = std::floor(p.x / cell), cy = std::floor(p.y / cell), cz = std::floor(p.z / cell);
    // Written as a negated "less than" so that NaN, which fails any comparison, is refused as
    // well.
    if (!(std::fabs(cx) < limit && std::fabs(cy) < limit && std::fabs(cz) < limit)) return false;
    key = {static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy), static_cast<std::int64_t>(cz)};
    return true;
}

Vertex* BrepBuildContext::findOrCreateVertex(const WzGePoint3d& point)
{
    const auto noMatch = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t found = noMatch;
    const auto consider = [&](std::uint32_t i) {
        // The lowest index wins whatever order the cells are visited in: matches at 7 and 3 give
        // 3, the older vertex.
        if (i < found && m_positions[i].isEqualTo(point)) found = i;
    };
    // Scanned for points inside the grid too, since a point near the limit may match one kept
    // outside it.
    for (const std::uint32_t i : m_outside) consider(i);
    CellKey key{};
    const bool inGrid = cellOf(point, key);
    // Equal points can fall on two sides of a cell border. With a tolerance of 0.001, x = 0.0029
    // is in cell 2 and x = 0.0031 in cell 3 though they are 0.0002 apart, so the 27 cells around
    // the point are searched.
    if (inGrid)
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz)
                {
                    const auto it = m_cells.find({key.x + dx, key.y + dy, key.z + dz});
                    if (it == m_cells.end()) continue;
                    for (const std::uint32_t i : it->second) consider(i);
                }
    if (found != noMatch) return m_vertices[found];

    Vertex* pVertex = makeVertexAt(&m_file, point);
    // Taken before the two pushes, so it indexes both vectors.
    const auto index = static_cast<std::uint32_t>(m_vertices.size());
    m_vertices.push_back(pVertex);
    m_positions.push_back(point);
    if (inGrid) m_cells[key].push_back(index);
    else m_outside.push_back(index);
    return pVertex;
}

Edge* BrepBuildContext::makeSplineFaceEdge(const WzGeNurbCurve3d& curve3d, Curve* pCurveRecord,
                                           Surface* pSurfaceRecord, double tolerance)
{
    if (!pSurfaceRecord) return nullptr;
    // Checked before any vertex is made, so a refused surface leaves no stray vertex in the
    // context.
    std::string name = pSurfaceRecord->recordName(m_file.version());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "spline-surface") return nullptr;
    Vertex* pStart = findOrCreateVertex(curve3d.startPoint());
    // On a closed curve this finds the vertex just made for the start, and the edge has one vertex
    // at both ends.
    Vertex* pEnd = findOrCreateVertex(curve3d.endPoint());
    // Zero or a negative value means a plain edge.
    if (tolerance > 0.0)
    {
        auto* pEdge = new Tedge(pCurveRecord, pStart, pEnd, 0);
        pEdge->setTolerance(tolerance);
        return pEdge;
    }
    return new Edge(pCurveRecord, pStart, pEnd, 0);
}

void setFirstParamCurve(Int_cur& subtype, const WzGeNurbCurve2d& curve)
{
    // The parameter curve: (u, v) stored as (u, v, 0).
    int degree = 0;
    bool rational = false, periodic = false;
    WzGeKnotVector knots(1e-9);
    WzArray<WzGePoint2d> uv;
    WzArray<double> weights;
    curve.getDefinitionData(degree, rational, periodic, knots, uv, weights);
    // Set again after the fill, so the tolerance holds whatever the call left in the knots.
    knots.setTolerance(1e-9);
    WzArray<WzGePoint3d> points;
    for (WzArray<WzGePoint2d>::size_type i = 0; i < uv.length(); ++i) points.append(WzGePoint3d(uv[i].x, uv[i].y, 0.0));
    // A non-rational curve hands on an empty weight list.
    if (!rational) weights.setLogicalLength(0);
    subtype.pcurve1().setNurbsData(degree, knots, points, weights, periodic);
}

Intcurve* BrepBuildContext::makeParIntcurve(const WzGeNurbCurve3d& curve3d, const WzGeNurbCurve2d* pCurve2d,
                                            Surface* pSurfaceRecord)
{
    // Tested before anything is allocated, so a null result leaves nothing behind.
    if (!pCurve2d || !pSurfaceRecord) return nullptr;
    auto* pSubtype = new Par_int_cur(&m_file);
    auto* pIntcurve = new Intcurve(&m_file, pSubtype, false);
    pSubtype->setApproximation(new BS3_Curve(curve3d), true);
    pSubtype->setSurface1(&pSurfaceRecord->definition(), false);
    setFirstParamCurve(*pSubtype, *pCurve2d);
    return pIntcurve;
}
} // namespace ACIS
