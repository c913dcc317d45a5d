#pragma once
// Shaded drawing of a body (draw mode 4): every face is triangulated in its
// parameter plane (as a polygon on a plane without step limit, over the
// NURBS trimmed grid when asked for, else over its parameter grid) and drawn
// as one shell with its material, mapper and selection marker; the same walk
// fills the render cache, which later draws replay while their settings
// match. Without a draw context the walk only fills the cache.
//
// A face whose tessellation fails with an engine error is skipped, counted
// and reported; the cache then stays incomplete so that the next draw
// tessellates again. An error outside the faces' steps ends the draw the
// same way; running out of memory propagates.

#include <atomic>
#include <cstdint>
#include <memory>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "modeler/brep_render/wrBaseRenderImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "runtime/objects/WzArray.h"

class WzBrBrep;
class WzBrFace;
class WzBrMaterialResolver;
class WzDbHostAppServices;
class WzGiCommonDraw;
class stEdgePool;
class stNodePool;
class wrEdgeWires;
class wrFaceTess;
class wrRenderCache;
class wrSurface;

class wrRenderBrep : public wrBaseRender
{
public:
    // Faces skipped because their tessellation failed.
    static std::atomic<std::uint64_t> skippedFaces;
    // Draws ended by an error outside the faces' own steps.
    static std::atomic<std::uint64_t> failedDraws;

    // With a slot that is empty, a new cache is made in it.
    wrRenderBrep(const wrRenderSettings& settings, std::unique_ptr<wrRenderCache>* pCacheSlot,
                 WzBrMaterialResolver* pResolver);
    ~wrRenderBrep() override;

    void drawFaces(const WzBrBrep& body, WzGiCommonDraw* pDraw, WzDbHostAppServices* pServices = nullptr);

    wrRenderSettings settings;
    std::unique_ptr<wrRenderCache>* cacheSlot;
    WzGeLineSeg2d scratchSegment;
    WzBrMaterialResolver* materialResolver;

private:
    // True when every face was walked: no abort, no failing face.
    bool walkFaces(const WzBrBrep& body, WzGiCommonDraw* pDraw, WzDbHostAppServices* pServices);
    wrRenderCache* cache() const noexcept { return cacheSlot ? cacheSlot->get() : nullptr; }
    // The face's material, attributes, marker and mapper on the traits.
    void applyFaceTraits(const WzBrFace& face, std::int32_t faceIndex, WzGiCommonDraw* pDraw);
    // Triangulates and draws one face whose boundary is prepared.
    void meshFace(const WzBrFace& face, wrSurface& adapter, wrFaceTess& tess, WzArray<WzGePoint3d>& points,
                  stEdgePool& edgePool, stNodePool& nodePool, WzGiCommonDraw* pDraw, std::int64_t marker);
    // The NURBS trimmed grid with its own subdivision limits.
    void meshNurbsGridFace(const WzBrFace& face, wrSurface& adapter, wrFaceTess& tess, WzGiCommonDraw* pDraw,
                           std::int64_t marker, double areaTolerance);
};

// The face's loops from the body's wires, repaired and (on closed surfaces)
// cut at the seams, ordered on planes; false when the face cannot be
// tessellated.
bool prepareFaceBoundary(wrFaceTess& tess, const WzBrFace& face, const wrEdgeWires& wires, stEdgePool& edgePool,
                         stNodePool& nodePool);
