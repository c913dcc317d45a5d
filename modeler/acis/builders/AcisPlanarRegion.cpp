/*
 * Builds a one-face body from an ordered loop of curves, bottom up after the plane is known:
 * vertices, edges, coedges, loop, face, shell, lump. A first pass over the curves makes the start
 * vertices and measures the extent on the plane; a second makes the edges, which need all vertices
 * to exist. Failures inside are thrown as ABException, and the public function turns them into a
 * cleared model and false.
 */
#include "modeler/acis/builders/AcisPlanarRegion.h"

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePlaneOfCurves.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/curves/AcisCurveRecords.h"
#include "modeler/acis/geometry/curves/Curve.h"
#include "modeler/acis/geometry/surfaces/Plane.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Vertex.h"
#include "runtime/objects/WzArray.h"

namespace ACIS
{
namespace
{
// An interval that holds nothing yet and grows to hold every value added.
struct RegionSpan
{
    // The limits start crossed, so the first value sets both; the two tests in add must therefore
    // stay independent. Adding 3 gives [3, 3], then adding -1 gives [-1, 3].
    double lower = std::numeric_limits<double>::max();
    double upper = -std::numeric_limits<double>::max();
    void add(double v) noexcept
    {
        if (v < lower) lower = v;
        if (v > upper) upper = v;
    }
    WzGeInterval interval() const noexcept { return WzGeInterval(lower, upper, 1e-12); }
};

void buildPlanarRegion(File& file, const WzGeCurve3d* const* curves, std::int32_t count)
{
    if (!curves || count <= 0) throw ABException(kAbBadToken);
    for (std::int32_t i = 0; i < count; ++i)
        if (!curves[i]) throw ABException(kAbBadToken);
    auto* pBody = new Body(&file);
    WzGePlane plane;
    if (gePlaneOfCurves(curves, count, plane, WzGeSettings::defaultTolerance) != kGeOk)
        throw ABException(kAbBadToken);
    WzGeVector3d normal = plane.normal();
    auto* pSurface = new Plane(&file, plane.pointOnPlane(), normal);
    const PlaneDef& def = pSurface->definition();
    if (!def.hasGeometry()) throw ABException(kAbBadToken);

    // The envelope, in the plane record's own axes.
    RegionSpan u, v;
    std::vector<Vertex*> vertices;
    WzArray<WzGePoint3d> samples;
    for (std::int32_t i = 0; i < count; ++i)
    {
        WzGeInterval range(1e-12);
        curves[i]->getInterval(range);
        WzGePoint3d start;
        // A curve that reports no start point is evaluated at the lower end of its interval
        // instead.
        if (!curves[i]->hasStartPoint(start)) start = curves[i]->evalPoint(range.lowerBound());
        curves[i]->getSamplePoints(&range, 0.0, samples);
        for (WzArray<WzGePoint3d>::size_type k = 0; k < samples.length(); ++k)
        {
            // Offsets from the root are projected on the plane's axes: with root (1, 0, 0) and u
            // axis (1, 0, 0), the sample (4, 2, 0) has u = 3.
            const WzGeVector3d d = samples[k] - def.root();
            u.add(d.dotProduct(def.uAxis()));
            v.add(d.dotProduct(def.vAxis()));
        }
        // Only starts become vertices; the end of a curve is taken to be the start of the next,
        // and no gap is measured.
        vertices.push_back(makeVertexAt(&file, start));
    }
    // The extent covers the sample points of all curves, so it can be set only after the loop.
    pSurface->definition().setRanges(u.interval(), v.interval());

    std::vector<Coedge*> coedges;
    for (std::int32_t i = 0; i < count; ++i)
    {
        Curve* pCurve = createCurveRecord(&file, *curves[i]);
        // The modulo closes the loop: with four curves the last edge runs from vertex 3 to vertex
        // 0, and a single closed curve has vertex 0 at both ends.
        auto* pEdge = new Edge(pCurve, vertices[std::size_t(i)], vertices[std::size_t((i + 1) % count)], 0);
        coedges.push_back(new Coedge(pEdge, 0));
    }
    auto* pLoop = new Loop(coedges.data(), coedges.size());
    auto* pFace = new Face(pLoop, pSurface);
    pFace->setDoubleSided(false);
    auto* pShell = new Shell(pFace);
    auto* pLump = new Lump(pShell);
    pBody->setLump(pLump);
}
} // namespace

bool makePlanarRegionBody(File& file, const WzGeCurve3d* const* curves, std::int32_t count)
{
    file.clear();
    try
    {
        buildPlanarRegion(file, curves, count);
        return true;
    }
    catch (const ABException&)
    {
        // Removes the partly built records. Only ABException is answered this way; other
        // exceptions pass to the caller.
        file.clear();
        return false;
    }
}
} // namespace ACIS
