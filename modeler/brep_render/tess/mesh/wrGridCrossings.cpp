#include "modeler/brep_render/tess/mesh/wrGridCrossingsImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/mesh/GridEndListImpl.h"
#include "modeler/brep_render/tess/mesh/GridLineGroupsImpl.h"
#include "modeler/brep_render/tess/mesh/wrGridLinesImpl.h"

namespace
{
// The value of a line: the fixed coordinate of its first segment's start.
double crossLineValue(const WzArray<stEdge*>& line, bool uLine)
{
    if (line.isEmpty()) return 0.0;
    const stNode* s = line[0]->start;
    return uLine ? s->u : s->v;
}

// Splits the segments of `lines` (constant u when uLines) at the lines
// crossing them, filling table entries [line][other] (row-major by u line).
void crossPass(WzArray<WzArray<stNode*>>& table, WzArray<WzArray<stEdge*>>& lines, const WzArray<double>& others,
               bool uLines, stEdgePool& edgePool, stNodePool& nodePool)
{
    for (std::uint32_t i = 0; i < lines.length(); ++i)
    {
        WzArray<stEdge*>& line = lines[i];
        for (std::uint32_t k = 0; k < line.length(); ++k)
            for (std::uint32_t j = 0; j < others.length(); ++j)
            {
                stEdge* seg = line[k];
                stNode* a = seg->start;
                stNode* b = seg->end;
                const double pa = uLines ? a->v : a->u, pb = uLines ? b->v : b->u;
                stNode* lo = pa <= pb ? a : b;
                stNode* hi = pa <= pb ? b : a;
                const double c = std::min(pa, pb), d = std::max(pa, pb);
                const double e = others[j];
                stNode*& slot = uLines ? table[i][j] : table[j][i];
                if (std::fabs(e - c) <= 1e-10)
                    slot = lo;
                else if (c < e && e < d && std::fabs(d - e) > 1e-10)
                {
                    if (!slot)
                    {
                        slot = nodePool.allocate();
                        slot->u = uLines ? a->u : e;
                        slot->v = uLines ? e : a->v;
                        slot->vertexIndex = kNoVertex;
                    }
                    stNode* x = slot;
                    seg->splitAt(x, edgePool);
                    // Go on with the part towards the upper end.
                    stEdge* up = x->findFanEdge(hi);
                    if (up) line[k] = up;
                }
            }
    }
}
} // namespace

void crossGridLines(WzArray<WzArray<stNode*>>& crossings, GridLineGroups& uLines, GridLineGroups& vLines,
                    GridEndList& ends, stEdgePool& edgePool, stNodePool& nodePool, wrFaceTess& face)
{
    const std::uint64_t nU = uLines.lines.length(), nV = vLines.lines.length();
    nodePool.raiseNextBlockSize(nU * nV);
    std::uint64_t edges = nU ? (nU - 1) * (nV + 1) : 0;
    if (nV) edges += (nU + 1) * (nV - 1);
    edgePool.raiseNextBlockSize(edges);

    crossings.setLogicalLength(0);
    WzArray<stNode*> row;
    row.setLogicalLength(std::uint32_t(nV));
    for (std::uint32_t j = 0; j < nV; ++j) row[j] = nullptr;
    for (std::uint64_t i = 0; i < nU; ++i)
    {
        WzArray<stNode*> r = row;
        r.detach();
        crossings.append(r);
    }

    WzArray<double> uValues, vValues;
    for (const WzArray<stEdge*>& line : uLines.lines) uValues.append(crossLineValue(line, true));
    for (const WzArray<stEdge*>& line : vLines.lines) vValues.append(crossLineValue(line, false));
    crossPass(crossings, uLines.lines, vValues, true, edgePool, nodePool);
    crossPass(crossings, vLines.lines, uValues, false, edgePool, nodePool);

    snapGridEnds(ends, face.loops, edgePool, nodePool);
}
