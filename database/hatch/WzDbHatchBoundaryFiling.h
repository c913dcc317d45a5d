#pragma once
// The hatch's pattern lines and boundary loops in their DWG and DXF forms and
// their transformation by a matrix of the hatch plane: what the hatch and its
// per-scale data file and transform alike.

#include <vector>

#include "database/hatch/WzDbHatchImpl.h"

class HatchXDataFiler;
class WzDbDwgFiler;
class WzDbDxfFiler;
class WzGeCircArc2d;
class WzGeEllipArc2d;
class WzGeLineSeg2d;
class WzGeMatrix2d;
class WzGeNurbCurve2d;
class WzGeSegmentChain2d;

// A count of a DWG record that the bits left can hold at minBits each;
// WzError 83 otherwise (a negative count too).
std::uint32_t wzHatchFittingCount(WzDbDwgFiler* pFiler, std::int64_t count, std::uint64_t minBits);

// DWG: BS count; per line BD angle, BD base x, y, BD offset x, y, BS dash
// count and a BD per dash.
void wzWriteHatchPatternLinesDwg(WzDbDwgFiler* pFiler, const std::vector<WzHatchPatternLine>& lines);
void wzReadHatchPatternLinesDwg(WzDbDwgFiler* pFiler, std::vector<WzHatchPatternLine>& lines);
// DXF: 78 count; per line 53 angle (degrees), 43, 44 base, 45, 46 offset, 79
// dash count and a 49 per dash. The reader starts after group 78 and takes
// the values by position.
void wzWriteHatchPatternLinesDxf(WzDbDxfFiler* pFiler, const std::vector<WzHatchPatternLine>& lines);
void wzReadHatchPatternLinesDxf(WzDbDxfFiler* pFiler, std::vector<WzHatchPatternLine>& lines);

// DWG loop record: BL flags; a polyline (B bulges, true when a bulge is
// above 1e-10 in magnitude, B closed, BL count, 2RD and BD bulge per vertex) or BL edge count and per edge RC type and its
// data; then BL boundary object count and a soft pointer per object. An
// edge of an unknown type is dropped.
void wzWriteHatchLoopDwg(WzDbDwgFiler* pFiler, const WzDbHatchLoop& loop);
void wzReadHatchLoopDwg(WzDbDwgFiler* pFiler, WzDbHatchLoop& loop);
// The data of one edge whose type is set already, and of a polyline loop
// (after its flags), in the DWG order.
void wzReadHatchEdgeDwg(WzDbDwgFiler* pFiler, WzDbHatchEdge& edge);
void wzReadHatchPolylineDwg(WzDbDwgFiler* pFiler, WzDbHatchLoop& loop);
void wzWriteHatchEdgeDwg(WzDbDwgFiler* pFiler, const WzDbHatchEdge& edge);
void wzWriteHatchPolylineDwg(WzDbDwgFiler* pFiler, const WzDbHatchLoop& loop);

// DXF groups of one edge (after its 72 type) and of a polyline loop (72
// bulges, 73 closed, 93 count, 10 and 42 per vertex). The readers take the
// values by position; an edge type outside 1 to 4 is 67 "Invalid group
// code".
void wzWriteHatchEdgeDxf(WzDbDxfFiler* pFiler, const WzDbHatchEdge& edge);
void wzReadHatchEdgeDxf(WzDbDxfFiler* pFiler, std::int16_t type, WzDbHatchEdge& edge);
void wzWriteHatchPolylineDxf(WzDbDxfFiler* pFiler, const WzDbHatchLoop& loop);
void wzReadHatchPolylineDxf(WzDbDxfFiler* pFiler, WzDbHatchLoop& loop);
// The edge list of a loop that is no polyline: 93 count, then per edge its
// 72 type (255 for an unknown one) and its groups. The reader starts at the
// 93 group; its count only announces (the groups there bound the edges). An
// edge of type 0 is passed over when asked (the hatch's rule), else refused
// like any type outside 1 to 4.
void wzWriteHatchEdgesDxf(WzDbDxfFiler* pFiler, const WzDbHatchLoop& loop);
void wzReadHatchEdgesDxf(WzDbDxfFiler* pFiler, WzDbHatchLoop& loop, bool passOverTypeZero);

// Whether a polyline loop files its bulges: any bulge above 1e-10 in
// magnitude (the stored flag is not what is written).
bool wzHatchLoopFilesBulges(const WzDbHatchLoop& loop);

// The filer as the release 14 round-trip filer, which files a spline's
// degree in 16 bits and no fit data; null for any other filer.
HatchXDataFiler* asHatchXDataFiler(WzDbDwgFiler* pFiler);

// One edge or polyline loop over the geometry library's objects, in the
// forms above (the caller files the edge type). Writers take the geometry
// through the object's accessors; readers replace the object's geometry,
// and a value read that is not a finite number fails with WzError 5 and
// leaves the object as it was. An elliptical arc goes to DXF by the angles
// of its start and end points; an arc read gets the x axis as reference.
// A spline holding control points is read by its definition: fit data read
// beside them are not kept (the curve holds one or the other); a spline of
// fit points alone is read as that fit data.
void readLineSeg2dDwg(WzDbDwgFiler* pFiler, WzGeLineSeg2d& line);
void writeLineSeg2dDwg(WzDbDwgFiler* pFiler, const WzGeLineSeg2d& line);
void readCircArc2dDwg(WzDbDwgFiler* pFiler, WzGeCircArc2d& arc);
void writeCircArc2dDwg(WzDbDwgFiler* pFiler, const WzGeCircArc2d& arc);
void readEllipArc2dDwg(WzDbDwgFiler* pFiler, WzGeEllipArc2d& arc);
void writeEllipArc2dDwg(WzDbDwgFiler* pFiler, const WzGeEllipArc2d& arc);
void readNurbCurve2dDwg(WzDbDwgFiler* pFiler, WzGeNurbCurve2d& curve);
void writeNurbCurve2dDwg(WzDbDwgFiler* pFiler, const WzGeNurbCurve2d& curve);
void readSegmentChain2dDwg(WzDbDwgFiler* pFiler, WzGeSegmentChain2d& chain);
void writeSegmentChain2dDwg(WzDbDwgFiler* pFiler, const WzGeSegmentChain2d& chain);
void readLineSeg2dDxf(WzDbDxfFiler* pFiler, WzGeLineSeg2d& line);
void writeLineSeg2dDxf(WzDbDxfFiler* pFiler, const WzGeLineSeg2d& line);
void readCircArc2dDxf(WzDbDxfFiler* pFiler, WzGeCircArc2d& arc);
void writeCircArc2dDxf(WzDbDxfFiler* pFiler, const WzGeCircArc2d& arc);
void readEllipArc2dDxf(WzDbDxfFiler* pFiler, WzGeEllipArc2d& arc);
void writeEllipArc2dDxf(WzDbDxfFiler* pFiler, const WzGeEllipArc2d& arc);
void readNurbCurve2dDxf(WzDbDxfFiler* pFiler, WzGeNurbCurve2d& curve);
void writeNurbCurve2dDxf(WzDbDxfFiler* pFiler, const WzGeNurbCurve2d& curve);
void readSegmentChain2dDxf(WzDbDxfFiler* pFiler, WzGeSegmentChain2d& chain);
void writeSegmentChain2dDxf(WzDbDxfFiler* pFiler, const WzGeSegmentChain2d& chain);

// Keeps of the record what a read keeps: edges that make a curve, finite
// vertices, pattern lines, seed points and gradient stops; scalars that are
// not finite get their defaults. Answers how many items went or were reset.
std::uint32_t wzKeepSoundHatchData(WzDbHatchImpl& record);

// A pattern line by a 2D matrix: base point and offset transformed; the
// angle becomes that of the transformed unit direction, whose length scales
// every dash.
void wzTransformHatchPatternLine(WzHatchPatternLine& line, const WzGeMatrix2d& xform);
// A loop by a 2D matrix taken as a similarity: points, centres, axes and
// vectors transformed, circular radii scaled, arc angles and elliptical
// parameters carried so that each arc covers its image (a mirroring matrix
// also negates the polyline bulges).
void wzTransformHatchLoop(WzDbHatchLoop& loop, const WzGeMatrix2d& xform);
// Moves a line or spline edge point by point (any affine matrix keeps them
// what they are); other kinds are left alone.
void wzTransformLineOrSplineEdge(WzDbHatchEdge& e, const WzGeMatrix2d& xform);
