#pragma once
// The hatch's pattern lines and boundary loops in their DWG and DXF forms and
// their transformation by a matrix of the hatch plane: what the hatch and its
// per-scale data file and transform alike.

#include <vector>

#include "database/hatch/WzDbHatchImpl.h"

class WzDbDwgFiler;
class WzDbDxfFiler;
class WzGeMatrix2d;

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

// DWG loop record: BL flags; a polyline (B bulges, B closed, BL count, 2RD
// and BD bulge per vertex) or BL edge count and per edge RC type and its
// data; then BL boundary object count and a soft pointer per object. An
// edge of an unknown type is dropped.
void wzWriteHatchLoopDwg(WzDbDwgFiler* pFiler, const WzDbHatchLoop& loop);
void wzReadHatchLoopDwg(WzDbDwgFiler* pFiler, WzDbHatchLoop& loop);
// The data of one edge whose type is set already, and of a polyline loop
// (after its flags), in the DWG order.
void wzReadHatchEdgeDwg(WzDbDwgFiler* pFiler, WzDbHatchEdge& edge);
void wzReadHatchPolylineDwg(WzDbDwgFiler* pFiler, WzDbHatchLoop& loop);

// DXF groups of one edge (after its 72 type) and of a polyline loop (72
// bulges, 73 closed, 93 count, 10 and 42 per vertex). The readers take the
// values by position; an edge type outside 1 to 4 is 67 "Invalid group
// code".
void wzWriteHatchEdgeDxf(WzDbDxfFiler* pFiler, const WzDbHatchEdge& edge);
void wzReadHatchEdgeDxf(WzDbDxfFiler* pFiler, std::int16_t type, WzDbHatchEdge& edge);
void wzWriteHatchPolylineDxf(WzDbDxfFiler* pFiler, const WzDbHatchLoop& loop);
void wzReadHatchPolylineDxf(WzDbDxfFiler* pFiler, WzDbHatchLoop& loop);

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
