#pragma once
// Isoline drawing of a body (draw modes 1 and 0x10): for every face, lines
// of constant u and of constant v of its surface, cut to the part of the
// parameter plane its loops enclose and drawn on the surface. The face
// loops are traced through the face's surface adapter only to clip against.
//
// A face whose drawing fails with an engine error is skipped, counted and
// reported through the host services; running out of memory ends the draw.

#include <atomic>
#include <cstdint>

#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/tess/WzGeHatchStrokes.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"
#include "runtime/objects/WzArray.h"

class WzBrBrep;
class WzBrFace;
class WzDbHostAppServices;
class WzGiCommonDraw;
class wrEdgeRegister;
class wrFaceTess;
class wrSurface;

class wrDrawBrep
{
public:
    // Faces skipped because their drawing failed.
    static std::atomic<std::uint64_t> skippedFaces;

    explicit wrDrawBrep(const wrIsolineRequest& request) : isolineRequest(request) {}

    void drawBody(const WzBrBrep& body, WzGiCommonDraw* pDraw, WzDbHostAppServices* pServices = nullptr);
    void traceFaceLoops(wrFaceTess& face, wrSurface& adapter, const WzBrFace& brFace, WzGiCommonDraw& draw,
                        bool noIsolines, wrEdgeRegister& edges);
    void drawFaceIsolines(wrFaceTess& face, wrSurface& adapter, bool noU, bool noV, WzGiCommonDraw& draw);

    static void loopsToSegments(const wrFaceTess& face, WzArray<WzGeHatchSegment2d>& segments,
                                WzArray<std::int32_t>& loopNumbers);
    static void dropStrokesOutsideEnvelope(WzArray<WzGeHatchSegment2d>& strokes, const wrSurface& adapter);
    // One-loop faces on cylinders and cones take their sense from the loop.
    static void adjustSenseForSingleLoop(const wrFaceTess& face, bool& sense);

    wrIsolineRequest isolineRequest;
    WzGeNurbCurve2d scratchParamCurve;
};
