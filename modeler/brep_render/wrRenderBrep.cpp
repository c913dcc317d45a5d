// Shaded drawing of the faces of a body.

#include "modeler/brep_render/wrRenderBrepImpl.h"

#include <cmath>
#include <new>
#include <utility>

#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepComplexTraverser.h"
#include "modeler/brep/WzBrComplex.h"
#include "modeler/brep/WzBrComplexShellTraverser.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrShell.h"
#include "modeler/brep/WzBrShellFaceTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep_render/AutoMaterialImpl.h"
#include "modeler/brep_render/WzBrMaterialResolver.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeWiresImpl.h"
#include "modeler/brep_render/tess/edges/wrFaceTableImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/loops/wrSeamContextImpl.h"
#include "modeler/brep_render/tess/mesh/GridEndListImpl.h"
#include "modeler/brep_render/tess/mesh/GridLineGroupsImpl.h"
#include "modeler/brep_render/tess/mesh/wrBoundaryRefinementImpl.h"
#include "modeler/brep_render/tess/mesh/wrGraphRegionsImpl.h"
#include "modeler/brep_render/tess/mesh/wrGridCrossingsImpl.h"
#include "modeler/brep_render/tess/mesh/wrGridPointImpl.h"
#include "modeler/brep_render/tess/mesh/wrPlanarLoopOrderImpl.h"
#include "modeler/brep_render/tess/mesh/wrPlanarTriangulationImpl.h"
#include "modeler/brep_render/tess/mesh/wrTrimGridImpl.h"
#include "modeler/brep_render/wrBrepTransformImpl.h"
#include "modeler/brep_render/wrDrawBrepImpl.h"
#include "modeler/brep_render/wrFaceMeshOutputImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzDbHandle.h"
#include "runtime/text/WzString.h"

// Both counters belong to the class, not to one renderer, and are only incremented here; to count
// for one draw, compare the values before and after it.
std::atomic<std::uint64_t> wrRenderBrep::skippedFaces{0};
std::atomic<std::uint64_t> wrRenderBrep::failedDraws{0};

namespace
{
// The subdivision limits of the NURBS trimmed grid: long edges and a coarse
// deviation, whatever the body's settings say.
constexpr double kNurbsGridEdgeLength = 10000.0;
constexpr double kNurbsGridDeviation = 0.1;

// Tells whether a face can be triangulated as a plain polygon. Steps within 1e-10 of zero count as
// no limit: steps of 0 and 0 give true, while a step of 0.5 in either direction sends the plane to
// the parameter grid. Other surfaces return before their steps are asked for.
bool planeWithoutStepLimit(wrSurface& adapter)
{
    if (adapter.geSurface().type() != kPlane) return false;
    const double su = adapter.maxStepU(false, nullptr), sv = adapter.maxStepV(false, nullptr);
    return su >= -1e-10 && su <= 1e-10 && sv >= -1e-10 && sv <= 1e-10;
}

// What a face's attributes made the geometry stand for ends with the face.
void clearRenderBrepFaceReference(WzGiCommonDraw* pDraw)
{
    if (pDraw) pDraw->subEntityTraits().setReferenceObject(nullptr);
}

// Both pools hand their records out again for the next face, whatever
// became of this one.
class FacePoolsRewind
{
public:
    // Holds references only, so both pools must outlive this object. The rewind happens in the
    // destructor and so also runs when a face throws.
    FacePoolsRewind(stEdgePool& edges, stNodePool& nodes) : m_edges(edges), m_nodes(nodes) {}
    FacePoolsRewind(const FacePoolsRewind&) = delete;
    FacePoolsRewind& operator=(const FacePoolsRewind&) = delete;
    ~FacePoolsRewind()
    {
        m_edges.rewind();
        m_nodes.rewind();
    }

private:
    stEdgePool& m_edges;
    stNodePool& m_nodes;
};
} // namespace

// The caller owns the slot and keeps it beyond this renderer; a cache already in it is kept, which
// is what lets a later renderer replay it.
wrRenderBrep::wrRenderBrep(const wrRenderSettings& renderSettings, std::unique_ptr<wrRenderCache>* pCacheSlot,
                           WzBrMaterialResolver* pResolver)
    : settings(renderSettings), cacheSlot(pCacheSlot), materialResolver(pResolver)
{
    if (cacheSlot && !*cacheSlot) *cacheSlot = std::make_unique<wrRenderCache>();
}

wrRenderBrep::~wrRenderBrep() = default;

// Replays the cache when it still fits, otherwise walks the body and fills it anew. The cache is
// marked complete only at the very end, so any early exit makes the next draw start over.
void wrRenderBrep::drawFaces(const WzBrBrep& body, WzGiCommonDraw* pDraw, WzDbHostAppServices* pServices)
{
    wrRenderCache* pCache = cache();
    // This call does more than test: on a match it has already drawn the cache, and on a mismatch
    // it has emptied it and reset its transform. It therefore has to come before the transform is
    // put on below.
    if (pCache && pCache->isValidFor(settings, pDraw)) return;
    if (body.isNull()) return;
    // The body's transform goes on the cache before the walk: silhouettes
    // also use a cache that the walk leaves incomplete.
    WzGeMatrix3d xfm;
    // The cache's transform is the identity at this point, so multiplying leaves exactly the
    // body's own. Doing this without the reset above would apply the transform once more with each
    // draw.
    if (pCache && body.getTransformation(xfm)) pCache->transformCache(xfm, true);
    // An error outside the faces' own steps (the face table, the edge
    // wires, the walk) ends the draw: the faces drawn so far stay drawn, the
    // cache stays incomplete, and the error is counted and reported.
    try
    {
        // The walk stands first in the condition because it must run even without a cache.
        if (walkFaces(body, pDraw, pServices) && pCache)
        {
            // The settings used are stored with the result, since the next draw compares its own
            // against them.
            pCache->settings = settings;
            pCache->complete = true;
        }
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const WzError& e)
    {
        ++failedDraws;
        // Grouped, so that a host sorting warnings by group (the converter's)
        // hears it too.
        if (pServices) pServices->reportWarning(WzString(u"MODELER"), e.description());
    }
}

// Builds what the faces share (table, wires, pools), then takes the faces one at a time through
// traits, boundary and mesh. Errors in one face are caught inside the loop; those from the shared
// steps pass to drawFaces.
bool wrRenderBrep::walkFaces(const WzBrBrep& body, WzGiCommonDraw* pDraw, WzDbHostAppServices* pServices)
{
    const wrBrepTransformScope pushed(body, pDraw ? pDraw->rawGeometry() : nullptr);
    wrFaceTable table;
    table.buildFaceTable(body, &settings);
    // Nothing to draw is a finished walk; wires that cannot be made are not.
    if (table.isEmpty()) return true;
    // One point array serves the whole body: the wires, each face's tessellation and the triangle
    // output all work on it, so it is declared before them and outlives them.
    WzArray<WzGePoint3d> points(0, -100);
    wrEdgeWires wires(points);
    if (!wires.buildWires(body, table, settings, nullptr))
    {
        // Edges sampled past the wires' point limit: the body draws nothing.
        ++failedDraws;
        return false;
    }
    // The pools are made once and rewound after each face, so the records of one face must not be
    // used while the next is handled.
    stEdgePool edgePool;
    stNodePool nodePool;

    bool aborted = false, failed = false;
    WzBrBrepComplexTraverser complexes;
    // A body whose complexes cannot be walked leaves the cache incomplete, though no counter is
    // raised.
    if (complexes.setBrep(body) != kWzBrOk) return false;
    for (; !complexes.done(); complexes.next())
    {
        WzBrComplex complex;
        complexes.getComplex(complex);
        WzBrComplexShellTraverser shells;
        // A complex without a shell walk is passed over and does not make the result false; the
        // same holds for a shell without a face walk.
        if (shells.setComplex(complex) != kWzBrOk) continue;
        for (; !shells.done(); shells.next())
        {
            WzBrShell shell;
            shells.getShell(shell);
            WzBrShellFaceTraverser faces;
            if (faces.setShell(shell) != kWzBrOk) continue;
            for (; !faces.done(); faces.next())
            {
                // Asked before each face, so an abort costs at most the face in hand. The break
                // leaves only this shell; the first face of a following shell asks again, and the
                // flag keeps the whole walk from counting as finished.
                if (pDraw && pDraw->regenAbort())
                {
                    aborted = true;
                    break;
                }
                WzBrFace face;
                faces.getFace(face);
                wrFaceInfo* pInfo = table.findFaceInfo(face);
                // A face without a table entry or surface is left out silently: it is not counted
                // as failed and does not keep the cache from being complete.
                if (!pInfo || !pInfo->surface) continue;
                // Declared outside the try block, so the pools are rewound only after the
                // tessellation object inside it is gone, also when a handler below has run.
                const FacePoolsRewind rewind(edgePool, nodePool);
                try
                {
                    const AutoMaterial material(pDraw);
                    applyFaceTraits(face, pInfo->faceIndex, pDraw);
                    wrSurface& adapter = *pInfo->surface;
                    wrFaceTess tess(&adapter, &points, &edgePool, &nodePool);
                    // Each step needs the one before, and a false from any of them means that the
                    // face draws nothing but is not a failure. Only an exception makes the walk
                    // incomplete.
                    if (prepareFaceBoundary(tess, face, wires, edgePool, nodePool) && !tess.loops.isEmpty() &&
                        refineBoundary(tess, adapter, true, nullptr, scratchSegment))
                        meshFace(face, adapter, tess, points, edgePool, nodePool, pDraw,
                                 4 * std::int64_t(pInfo->faceIndex) + 5);
                    clearRenderBrepFaceReference(pDraw);
                }
                catch (const std::bad_alloc&)
                {
                    throw;
                }
                catch (const WzError& e)
                {
                    // The face costs only itself; the cache misses it, so the
                    // next draw tessellates again.
                    ++skippedFaces;
                    // The loop goes on to the next face; this flag alone makes the walk return
                    // false at the end.
                    failed = true;
                    if (pServices) pServices->reportWarning(WzString(u"MODELER"), e.description());
                    clearRenderBrepFaceReference(pDraw);
                }
            }
        }
    }
    return !aborted && !failed;
}

// Sets the traits in a fixed order: resolved material, attributes of the referenced object,
// material by name, marker, mapper. Later steps write over earlier ones where they touch the same
// trait.
void wrRenderBrep::applyFaceTraits(const WzBrFace& face, std::int32_t faceIndex, WzGiCommonDraw* pDraw)
{
    bool materialSet = false;
    std::uint64_t reference = 0;
    if (materialResolver && face.getMaterialId(reference))
    {
        WzDbObjectId id;
        // A result of zero means that the id was resolved; with any other the material name
        // further down still gets its chance.
        if (materialResolver->resolve(reference, id) == 0)
        {
            if (pDraw) pDraw->subEntityTraits().setMaterial(id);
            materialSet = true;
        }
    }
    // Without a draw context there are no traits to set, and the walk only fills the cache.
    if (!pDraw) return;
    WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
    WzGiContext* pContext = pDraw->context();
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    std::uint64_t attribute = 0;
    // The face stores a plain number that is turned into a handle and looked up in the context's
    // database, so without a database the attributes are skipped.
    if (pDb && face.getAttributeId(attribute))
    {
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(attribute));
        if (!id.isNull())
            if (const WzGiDrawablePtr pDrawable = pContext->openDrawable(id)) pDrawable->setAttributes(&traits);
    }
    WzString name;
    // The name is a fallback for faces whose material was not resolved by id. A missing dictionary
    // or an unknown name leaves the material as it is.
    if (!materialSet && pDb && face.getMaterialName(name) && !name.isEmpty())
    {
        const WzDbObjectId dictId = pDb->materialDictionaryId(false);
        const WzDbDictionaryPtr pDict = dictId.isNull() ? WzDbDictionaryPtr()
                                                          : tryCast<WzDbDictionary>(dictId.open(WzDb::kForRead).get());
        WzDbObjectId id;
        if (pDict && pDict->getAt(name, id)) traits.setMaterial(id);
    }
    // Set after the object's attributes so that they cannot replace it. It is the same formula as
    // the marker passed to meshFace, and the two must stay alike: face index 2 gives 13 in both.
    traits.setSelectionMarker(4 * std::int64_t(faceIndex) + 5);
    WzGeMatrix3d xfm;
    std::int32_t projection = 0, tiling = 0, autoTransform = 0;
    if (face.getMaterialMapping(xfm, projection, tiling, autoTransform))
    {
        WzGiMapper mapper;
        mapper.m_projection = projection;
        // The face has one tiling value, which serves both directions.
        mapper.m_uTiling = tiling;
        mapper.m_vTiling = tiling;
        mapper.m_autoTransform = autoTransform;
        mapper.m_transform = xfm;
        traits.setMapper(&mapper);
    }
}

// Chooses one of three ways to triangulate. The planar and parameter grid ways fill the triangle
// list and share the output at the end; the NURBS grid has its own point format and does its own
// output.
void wrRenderBrep::meshFace(const WzBrFace& face, wrSurface& adapter, wrFaceTess& tess, WzArray<WzGePoint3d>& points,
                            stEdgePool& edgePool, stNodePool& nodePool, WzGiCommonDraw* pDraw, std::int64_t marker)
{
    WzArray<stLoop> triangles(0, -100);
    const double areaTolerance = tess.degenerateAreaTolerance();
    if (planeWithoutStepLimit(adapter))
        triangulatePlanarFace(tess, triangles, edgePool);
    else if (adapter.geSurface().type() == kNurbSurface && settings.nurbsGridSwitch)
    {
        // Returns at once because the triangle list stays empty on this path.
        meshNurbsGridFace(face, adapter, tess, pDraw, marker, areaTolerance);
        return;
    }
    else
    {
        // The grid lines and the list of their ends take their records from the same pools as the
        // boundary, so that all of them form one graph.
        GridLineGroups uLines(edgePool, nodePool), vLines(edgePool, nodePool);
        GridEndList ends(edgePool, nodePool);
        adapter.tessellate(tess, uLines, vLines, ends);
        WzArray<WzArray<stNode*>> crossings(0, -100);
        // The steps from here build on each other: the crossings need the filled line groups, and
        // the regions need both the crossings and the marked boundary sides.
        crossGridLines(crossings, uLines, vLines, ends, edgePool, nodePool, tess);
        markBoundarySides(tess.loops);
        buildRegions(crossings, tess.loops, triangles, edgePool);
        shareTrianglesAcrossLinks(triangles);
    }
    // Draws and fills the cache in one go; the draw context and the cache may each be null.
    wrFaceMeshOutput::outputFaceTriangles(pDraw, triangles, face, adapter, points, cache(), marker, areaTolerance);
}

// Copies the loops into plain parameter points, builds a grid over their bounding range and cuts
// it with the loops' segments. The graph's nodes are only read here.
void wrRenderBrep::meshNurbsGridFace(const WzBrFace& face, wrSurface& adapter, wrFaceTess& tess,
                                     WzGiCommonDraw* pDraw, std::int64_t marker, double areaTolerance)
{
    WzArray<WzArray<WzGePoint2d>> loops;
    // The limits start inverted so that the first node sets all four of them.
    double umin = 1e20, vmin = 1e20, umax = -1e20, vmax = -1e20;
    for (const stLoop& loop : tess.loops)
    {
        // Two nodes or fewer enclose no area, and such a loop must not widen the range either.
        if (loop.nodes.length() <= 2) continue;
        WzArray<WzGePoint2d> uv(loop.nodes.length());
        for (const stNode* node : loop.nodes)
        {
            uv.append(node->point());
            umin = std::fmin(umin, node->u), vmin = std::fmin(vmin, node->v);
            umax = std::fmax(umax, node->u), vmax = std::fmax(vmax, node->v);
        }
        // Turns the point order round in place, from both ends towards the middle: 1, 2, 3, 4
        // becomes 4, 3, 2, 1. The length is at least 3 here, so the unsigned length - 1 does not
        // wrap.
        if (!adapter.orientToSurface)
            for (std::uint32_t i = 0, j = uv.length() - 1; i < j; ++i, --j) std::swap(uv[i], uv[j]);
        loops.append(uv);
    }
    // Without a loop the limits would still be inverted, so the face ends here and draws nothing.
    if (loops.isEmpty()) return;
    const WzGeInterval u(umin, umax, 1e-12), v(vmin, vmax, 1e-12);
    // The grid's own limits stay local: the body's settings (and with them
    // the later faces and the cache) keep the renderer's values.
    wrRenderSettings local = settings;
    local.maxEdgeLength = kNurbsGridEdgeLength;
    local.surfaceDeviation = kNurbsGridDeviation;
    wrTrimGrid grid(adapter.geSurface());
    grid.build(u, v, local);
    for (const WzArray<WzGePoint2d>& loop : loops)
    {
        // The sign of the area gives the loop's direction, measured after any reversal above; all
        // segments of the loop carry the same flag.
        const bool reversed = loopSignedArea(loop) < 0;
        const std::uint32_t n = loop.length();
        for (std::uint32_t k = 0; k < n; ++k)
        {
            wrGridPoint a, b;
            // Segments run from the following point back to the current one, and the remainder
            // closes the loop: with three points they are 1 to 0, 2 to 1 and 0 to 2.
            a.uv = loop[(k + 1) % n];
            b.uv = loop[k];
            a.onBoundary = b.onBoundary = true;
            grid.addBoundarySegment(a, b, reversed, 0);
        }
    }
    WzArray<std::int32_t> faces;
    WzArray<wrGridPoint> gridPoints;
    // Has to come after all loops are added, since the grid's triangles depend on every boundary
    // segment.
    grid.output(faces, gridPoints, loops);
    wrFaceMeshOutput::outputGridTriangles(pDraw, gridPoints, faces, face, adapter, cache(), marker, areaTolerance);
}

// Turns the shared wires into loops ready for meshing. A surface closed in U or V first has its
// loops cut at the seams and put together again within the domain; other surfaces only need
// ordering, linking and clean-up.
bool prepareFaceBoundary(wrFaceTess& tess, const WzBrFace& face, const wrEdgeWires& wires, stEdgePool& edgePool,
                         stNodePool& nodePool)
{
    wrSurface& adapter = *tess.surface;
    bool reversed = adapter.isParamReversed();
    if (!tess.buildLoopsFromWires(face, wires)) return false;
    tess.sampleLoops(reversed, nullptr, false);
    tess.closeAllLoops();
    const WzGeSurface& surface = adapter.geSurface();
    const bool plane = surface.type() == kPlane;
    if (surface.isClosedInU() || surface.isClosedInV())
    {
        wrSeamContext seams(&edgePool, nodePool, adapter, *tess.points);
        wrDrawBrep::adjustSenseForSingleLoop(tess, reversed);
        // All loops register their crossings before any are sorted or reversed, because the later
        // steps work on the crossings of the whole face.
        for (std::uint32_t i = 0; i < tess.loops.length(); ++i)
            if (!seams.registerSeamCrossings(tess, i)) return false;
        if (plane)
        {
            if (orderPlanarLoops(tess)) adapter.setMeshFlipped();
        }
        else if (reversed)
        {
            // On a reversed surface the crossings and the kinds of the loops have to change
            // together, or the seam assembly would see loops and crossings of opposite sense.
            seams.reverseCrossings();
            tess.swapLoopKinds();
        }
        seams.sortSides();
        if (!seams.addDomainCorners(tess)) return false;
        // Sorted a second time because the corners have just been added to the sides.
        seams.sortSides();
        tess.connectLoopEdges();
        if (!seams.assembleSeamLoops(tess, true)) return false;
        // Merging nodes can collapse a loop, so degenerate loops are removed after it and not
        // before.
        tess.mergeCoincidentNodes();
        tess.removeDegenerateLoops();
    }
    else
    {
        // A true here ends the preparation early, before ordering and linking; the caller tests
        // for itself whether loops are left.
        if (tess.removeDegenerateLoops()) return true;
        if (plane)
        {
            // The ordering reports whether the mesh has to be flipped, and the adapter keeps that
            // for the output.
            if (orderPlanarLoops(tess)) adapter.setMeshFlipped();
        }
        else if (reversed)
        {
            tess.swapLoopKinds();
            // The kinds were swapped just above, so a single loop that is counter-clockwise now
            // was of the other kind before.
            if (tess.loops.length() == 1 && tess.loops[0].kind == stLoop::kCounterClockwise) adapter.setMeshFlipped();
        }
        tess.connectLoopEdges();
        tess.mergeCoincidentNodes();
        // Second removal, for the loops that merging has made degenerate.
        tess.removeDegenerateLoops();
    }
    return !tess.loops.isEmpty();
}
