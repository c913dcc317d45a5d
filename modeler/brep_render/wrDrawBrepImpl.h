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
class WzGeCurve3d;
struct wrParamBox;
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
    // Per direction, the lines of an analytic kind on the sides of the face's
    // box run along its edges, which draw themselves: left out.
    static void dropStrokesOnSides(WzArray<WzGeHatchSegment2d>& strokes, double lo, double hi, bool constU);
    // Per direction, the lines of a face across the seam of a closed
    // direction: its own arc split as a box of its own, in ascending order
    // within the turn. False when the face does not cross the seam there.
    bool seamCrossingLines(const WzArray<WzGeHatchSegment2d>& segments, wrSurface& adapter, const wrParamBox& box,
                           bool alongU, WzArray<double>& lines);
    // A plane face's strokes per direction span the box of its edges' hulls
    // (a whole ellipse's rectangle on its axes, a spline's control points,
    // a line's ends) in (u, v), not the box of the loop points: the part of
    // the drawing between the hull and the curve gets no stroke, as in the
    // surfaces' own graphics.
    void addEdgeHull(const WzGeCurve3d& curve, wrSurface& adapter);
    // One-loop faces on cylinders and cones take their sense from the loop.
    static void adjustSenseForSingleLoop(const wrFaceTess& face, bool& sense);

    wrIsolineRequest isolineRequest;
    WzGeNurbCurve2d scratchParamCurve;
    // The current face's edge hull box (umin, vmin, umax, vmax); empty while
    // umin > umax.
    double edgeHull[4] = {1.0, 1.0, 0.0, 0.0};
};
