// The body renderer's edge, isoline and shaded modes over bodies built from bytes: counts,
// vertices, edges with their curve kinds, parameters and colours, faces
// with loops of coedges, then next-links and partner rings broken on
// purpose, and a body transform. Every draw mode runs into geometry that
// draws nothing, and the edge ranges of every edge are asked.
// Layout of an input:
//   3 bytes   vertex, edge and face counts (each modulo a small cap)
//   per vertex  three values
//   per edge    start and end vertex (a byte each; past the count: none),
//               a curve kind byte, two angle values, a colour byte
//   per face    a loop count byte; per loop a coedge count byte, then per
//               coedge an edge byte (past the count: no edge) and a sense bit;
//               then a surface kind byte and a size value
//   (each face's surface adapter traces the edges of its loops and lays its
//   mesh grid over a box of the size value)
//   then pairs of bytes until the input ends: a link to break and its target
// The shaded mode (4) runs once, on the parameter grid or the NURBS trimmed
// grid, with the render cache kept and its silhouettes drawn in a viewport.
// Checks: each draw ends normally or with a WzError (a broken ring's 3020
// among them); nothing else escapes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzGeometryBytes.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiDummyDraw.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceCommonImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeRegisterImpl.h"
#include "modeler/brep_render/wrDrawBrepImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeEllipCone.h"
#include "geometry/surfaces/WzGeEllipCylinder.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "modeler/brep/WzBrFace.h"
#include "runtime/errors/WzError.h"
#include "tests/modeler/brep/BrepMockBody.h"

namespace
{
// Curve data that a file reader lets through is finite.
double finite(FuzzGeometryBytes& in)
{
    const double v = in.special();
    return std::isfinite(v) ? v : 0.0;
}

class DeviationDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    explicit DeviationDraw(double deviation) : m_deviation(deviation) {}
    WzGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
    WzGiGeometry* rawGeometry() const override { return &m_geometry; }
    WzGiWorldGeometry& geometry() const override { return m_geometry; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return m_deviation; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

private:
    double m_deviation;
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> m_traits;
    mutable WzStaticRxObject<WzGiDummyWorldGeometry> m_geometry;
};

std::shared_ptr<WzGeCurve3d> curveOf(std::uint8_t kind, const WzGePoint3d& center, double a0, double a1,
                                    WzGeEntityKind& edgeKind)
{
    const WzGeVector3d normal(0.36, -0.48, 0.8);
    const WzGeVector3d ref = normal.perpVector();
    const double radius = 0.5 + std::fabs(std::fmod(a1 - a0, 7.0));
    switch (kind % 6)
    {
    case 0: edgeKind = kLineSeg3d; return nullptr;
    case 1:
        edgeKind = kEllipArc3d;
        return std::make_shared<WzGeEllipArc3d>(center, ref, normal.crossProduct(ref), radius, radius * 0.5,
                                                std::fmod(a0, 100.0), std::fmod(a1, 100.0));
    case 2:
        edgeKind = kNurbCurve3d;
        return std::make_shared<WzGeNurbCurve3d>(
            WzGeEllipArc3d(center, ref, normal.crossProduct(ref), radius, radius, 0, 0.25 + std::fabs(std::fmod(a1, 6.0))),
            2);
    case 3:
        edgeKind = kCircArc3d;
        return std::make_shared<WzGeCircArc3d>(center, normal, ref, radius, std::fmod(a0, 100.0),
                                               std::fmod(a1, 100.0));
    case 4: edgeKind = kExternalCurve3d; return nullptr;
    default:
        edgeKind = kExternalCurve3d;
        return std::make_shared<WzGeCircArc3d>(center, normal, ref, radius, std::fmod(a0, 7.0), std::fmod(a1, 7.0));
    }
}
// A surface of one of the adapter kinds (or one of no kind) about a point.
WzGeSurface* surfaceOf(std::uint8_t kind, const WzGePoint3d& at, double size)
{
    const WzGeVector3d axis = WzGeVector3d(0.36, -0.48, 0.8);
    const WzGeVector3d ref = axis.perpVector().normal();
    const double r = 0.25 + std::fabs(std::fmod(size, 50.0));
    const double pi = 3.141592653589793;
    switch (kind % 9)
    {
    case 0: return new WzGePlane(at, axis);
    case 1: return new WzGeSphere(r, at, axis, ref, -pi / 2, pi / 2, -pi, pi);
    case 2: return new WzGeCylinder(r, at, axis, ref, WzGeInterval(-r, r), -pi, pi);
    case 3: return new WzGeCone(0.8, 0.6, at, r, axis, ref, WzGeInterval(-r, r), -pi, pi);
    case 4: return new WzGeTorus(r, std::fmod(size, 7.0), at, axis, ref, -pi, pi, -pi, pi);
    case 5: return new WzGeEllipCylinder(r, 2 * r, at, axis, ref, WzGeInterval(-1, 1), -pi, pi);
    case 6: return new WzGeEllipCone(0.8, 0.6, at, r, 2 * r, axis, ref, WzGeInterval(-1, 1), -pi, pi);
    case 7: return new WzGeNurbSurface();
    default: return nullptr;
    }
}

// Each face's adapter: the edges of its loops traced into its parameter
// plane, its steps and its mesh grid over a box of the given size.
void traceFaces(brep_mock::MockBody& body, const std::vector<double>& sizes)
{
    wrRenderSettings settings;
    settings.maxEdgeLength = 0.5;
    wrEdgeRegister reg;
    for (std::size_t f = 0; f < body.faceList.size(); ++f)
    {
        WzBrFace face;
        face.setImplementation(body.faceList[f]);
        std::unique_ptr<wrSurface> pAdapter;
        try
        {
            pAdapter.reset(createWrSurface(face));
        }
        catch (const WzError&)
        {
            continue; // the geometry library refused the surface
        }
        if (!pAdapter) continue;
        auto& adapter = static_cast<wrSurfaceImpl&>(*pAdapter);
        adapter.renderSettings = &settings;
        adapter.edgeCursor = &reg;
        adapter.deviation = 0.05;
        for (brep_mock::MockLoop* loop : body.faceList[f]->loops)
            for (brep_mock::MockCoedge* c : loop->coedges)
            {
                brep_mock::MockEdge* e = c->pEdge;
                if (!e || !e->pCurve) continue;
                WzBrEdge edge;
                edge.setImplementation(e);
                WzGePoint3d start, end;
                if (!wrEdgeParams::getEdgeEndPoints(edge, &start, &end)) continue;
                try
                {
                    reg.noteEdge(edge, e->kind == kNurbCurve3d);
                    WzArray<WzGePoint2d> trace;
                    adapter.edgeParamPoints(start, end, e->alongCurve, c->sense, *e->pCurve, nullptr, &trace);
                    for (const WzGePoint2d& p : trace)
                        if (!isNoParam(p) && !(std::isfinite(p.x) && std::isfinite(p.y))) std::abort();
                }
                catch (const WzError&)
                {
                    // A curve the geometry library cannot sample.
                }
            }
        const double step = adapter.maxStepU(false, nullptr);
        if (!std::isfinite(step) || step < 0) std::abort();
        const double w = sizes[f];
        const wrParamBox box{-w, -w, w, w};
        wrParamGrid grid;
        adapter.meshGrid(&box, grid, nullptr);
        // Finite boxes get finite grids of at most the capped line count.
        for (const double d : {grid.du, grid.dv})
            if (!std::isfinite(d) || 2 * std::fabs(w / d) > wrSurfaceImpl::kMaxGridLines * (1 + 1e-9))
                std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzGeometryBytes in(data, size);
    brep_mock::MockBody body;
    const int vertices = 1 + in.byte() % 16, edges = in.byte() % 32, faces = in.byte() % 8;
    for (int i = 0; i < vertices; ++i)
    {
        const double x = finite(in), y = finite(in), z = finite(in);
        body.addVertex(WzGePoint3d(x, y, z));
    }
    for (int i = 0; i < edges; ++i)
    {
        const int v1 = in.byte(), v2 = in.byte();
        const std::uint8_t kind = in.byte();
        const double a0 = finite(in), a1 = finite(in);
        const std::uint8_t colour = in.byte();
        WzGeEntityKind edgeKind = kLineSeg3d;
        const WzGePoint3d center = body.vertexList[std::size_t(v1 % vertices)]->position;
        std::shared_ptr<WzGeCurve3d> pCurve;
        try
        {
            pCurve = curveOf(kind, center, a0, a1, edgeKind);
        }
        catch (const WzError&)
        {
            // The geometry library refuses the curve: the edge goes without one.
            edgeKind = kExternalCurve3d;
        }
        body.addEdge(v1 < vertices ? v1 : -1, v2 < vertices ? v2 : -1, edgeKind, pCurve);
        brep_mock::MockEdge* e = body.edgeList.back();
        e->alongCurve = (kind & 0x40) == 0;
        if (colour & 0x80) e->trueColorValue = 0xC2000000u | colour;
        if (colour & 0x40) e->colorIndexValue = std::uint16_t(colour * 3);
        e->flags = colour & 0x0C;
    }
    std::vector<double> sizes;
    for (int f = 0; f < faces; ++f)
    {
        const int face = body.addFace();
        const int loops = in.byte() % 3;
        for (int l = 0; l < loops; ++l)
        {
            std::vector<std::pair<int, bool>> uses;
            const int coedges = in.byte() % 8;
            for (int c = 0; c < coedges; ++c)
            {
                const std::uint8_t b = in.byte();
                const int edge = (b & 0x7F) % (edges + 1);
                uses.emplace_back(edge < edges ? edge : -1, (b & 0x80) == 0);
            }
            body.addLoop(face, uses);
        }
        const std::uint8_t surfaceKind = in.byte();
        const double size = finite(in);
        sizes.push_back(size);
        const WzGePoint3d at = body.vertexList[std::size_t(f % vertices)]->position;
        body.faceList.back()->makeSurface = [=] { return surfaceOf(surfaceKind, at, size); };
    }
    body.linkPartners();
    // Links broken on purpose.
    while (!in.empty())
    {
        const std::uint8_t what = in.byte(), target = in.byte();
        switch (what % 4)
        {
        case 0:
            if (!body.coedgeList.empty())
                body.coedgeList[what % body.coedgeList.size()]->partnerIndex = int(target % (body.coedgeList.size() + 1)) - 1;
            break;
        case 1:
            if (!body.loopList.empty())
            {
                brep_mock::MockLoop* l = body.loopList[what % body.loopList.size()];
                if (l->links.empty())
                    for (std::size_t i = 0; i < l->coedges.size(); ++i) l->links.push_back(int((i + 1) % l->coedges.size()));
                if (!l->links.empty()) l->links[target % l->links.size()] = int(what % (l->links.size() + 1)) - 1;
            }
            break;
        case 2:
        {
            WzGeMatrix3d xfm;
            xfm.setToScaling(1.0 + target / 16.0);
            body.brep.transform = WzGeMatrix3d::translation(WzGeVector3d(target, -1, 2)) * xfm;
        }
            break;
        default:
            if (!body.edgeList.empty())
            {
                if (body.edgeLinks.empty())
                    for (std::size_t i = 0; i < body.edgeList.size(); ++i)
                        body.edgeLinks.push_back(int((i + 1) % body.edgeList.size()));
                body.edgeLinks[target % body.edgeLinks.size()] = int(what % body.edgeLinks.size());
            }
            break;
        }
    }

    WzBrBrep brep;
    brep.setImplementation(&body);
    WzBrepRendererImpl renderer;
    renderer.setBrep(&brep);
    for (const double deviation : {0.05, 0.0, std::nan("")})
    {
        DeviationDraw draw(deviation);
        // The shaded mode (4) does not read the deviation: it runs below.
        for (const std::uint32_t flags : {1u, 2u, 8u, 0x10u, 0x20u})
        {
            try
            {
                renderer.draw(&draw, flags, nullptr);
            }
            catch (const WzError&)
            {
                // The modes' failure path: the body's draw fails.
            }
        }
        // The isoline modes 1 and 0x10; a failing face is skipped inside.
        for (const bool perDirection : {false, true})
        {
            wrIsolineRequest request;
            request.countU = perDirection ? 3 : 4;
            request.count = perDirection ? 5 : 4;
            request.perDirection = perDirection;
            wrDrawBrep(request).drawBody(brep, &draw);
        }
    }
    {
        // One shaded draw per input (it costs more than all the other modes):
        // the grid by the parity of the edge count.
        wrRenderSettings settings;
        settings.nurbsGridSwitch = std::uint8_t(edges & 1);
        renderer.setSettings(&settings);
        WzStaticRxObject<WzGiDummySubEntityTraits> traits;
        WzStaticRxObject<WzGiDummyViewportDraw> view(traits);
        try
        {
            renderer.enableCaching();
            renderer.draw(&view, 4u, nullptr);
            renderer.drawSilhouettes(&view);
        }
        catch (const WzError&)
        {
            // The shaded mode's and the silhouettes' failure path: the draw fails.
        }
        renderer.disableCaching(true);
        renderer.setSettings(nullptr);
    }
    for (brep_mock::MockEdge* e : body.edgeList)
    {
        if (!e->pCurve) continue;
        WzBrEdge edge;
        edge.setImplementation(e);
        double t0 = 0, t1 = 0;
        try
        {
            wrEdgeParams::edgeParamRange(edge, *e->pCurve, t0, t1);
        }
        catch (const WzError&)
        {
            // An edge with one vertex.
        }
    }
    traceFaces(body, sizes);
    return 0;
}
