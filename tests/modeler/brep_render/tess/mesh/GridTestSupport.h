#pragma once
// A small graph fixture for the grid steps: a face record on an adapter
// whose mesh grid is given outright, loops made from parameter points, and
// the general grid path of a face run step by step.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceCommonImpl.h"
#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/mesh/GridEndListImpl.h"
#include "modeler/brep_render/tess/mesh/GridLineGroupsImpl.h"
#include "modeler/brep_render/tess/mesh/wrBoundaryRefinementImpl.h"
#include "modeler/brep_render/tess/mesh/wrGraphRegionsImpl.h"
#include "modeler/brep_render/tess/mesh/wrGridCrossingsImpl.h"

namespace grid_test
{
// An adapter over the xy plane whose mesh grid (and degenerate sides) the
// test sets, or, with fromSteps, whose grid comes from the common rule over
// the step limits given.
class FixedGridAdapter : public wrSurfaceImpl
{
public:
    FixedGridAdapter() : plane(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0)) {}
    bool isDegenerateSide(int mask) override { return (degenerate & mask) != 0; }
    bool meshGrid(const wrParamBox* pBox, wrParamGrid& g, const wrIsolineRequest*) override
    {
        if (fromSteps) return wrSurfaceImpl::meshGrid(pBox, g, nullptr);
        if (!pBox) return true;
        g = grid;
        return false;
    }
    double seamJumpU() override { return HUGE_VAL; }
    double seamJumpV() override { return HUGE_VAL; }
    int isolineCountU(const wrIsolineRequest&) override { return 0; }
    int isolineCountV(const wrIsolineRequest&) override { return 0; }
    const WzGeSurface& geSurface() const override { return plane; }
    void computeMaxSteps(double& u, double& v) override
    {
        u = stepU;
        v = stepV;
    }

    WzGePlane plane;
    wrParamGrid grid;
    int degenerate = 0;
    bool fromSteps = false;
    double stepU = 0.0, stepV = 0.0;
};

struct GraphFixture
{
    GraphFixture() : tess(&adapter, &points, &edges, &nodes) {}
    // Pools of at most maxRecords records each: work past what a case needs fails.
    explicit GraphFixture(std::uint64_t maxRecords)
        : nodes(maxRecords), edges(maxRecords), tess(&adapter, &points, &edges, &nodes)
    {
    }

    stNode* node(double u, double v)
    {
        stNode* n = nodes.allocate();
        n->u = u;
        n->v = v;
        return n;
    }
    // A loop of new nodes with its boundary edges, the last node joined to
    // the first (as the boundary steps leave a loop: not closed by repeating
    // its first node). As after those steps, outer loops run clockwise
    // (kind 2) and holes counter-clockwise (kind 1).
    stLoop& loop(std::initializer_list<WzGePoint2d> pts, int kind = 2, bool connect = true)
    {
        stLoop& l = tess.appendLoop();
        for (const WzGePoint2d& p : pts) l.nodes.append(node(p.x, p.y));
        l.kind = kind;
        const std::uint32_t n = l.nodes.length();
        if (connect)
            for (std::uint32_t i = 0; i < n; ++i) edges.newEdge(l.nodes[i], l.nodes[(i + 1) % n], 1);
        return l;
    }
    // The general grid path after the boundary steps: the boundary refined
    // to the grid, lines, crossings, outer sides, regions and their triangles.
    void meshGrid()
    {
        WzGeLineSeg2d scratch;
        ASSERT_TRUE(refineBoundary(tess, *tess.surface, true, nullptr, scratch));
        GridLineGroups u(edges, nodes), v(edges, nodes);
        GridEndList ends(edges, nodes);
        tess.surface->tessellate(tess, u, v, ends);
        crossGridLines(crossings, u, v, ends, edges, nodes, tess);
        markBoundarySides(tess.loops);
        buildRegions(crossings, tess.loops, triangles, edges);
        shareTrianglesAcrossLinks(triangles);
    }
    // The values of a line set's lines.
    static std::vector<double> lineValues(const GridLineGroups& g, bool uLines)
    {
        std::vector<double> out;
        for (const WzArray<stEdge*>& l : g.lines)
            if (!l.isEmpty()) out.push_back(uLines ? l[0]->start->u : l[0]->start->v);
        return out;
    }
    double triangleArea() const
    {
        double sum = 0.0;
        for (const stLoop& t : triangles)
        {
            const stNode* a = t.nodes[0];
            const stNode* b = t.nodes[1];
            const stNode* c = t.nodes[2];
            sum += std::fabs((b->u - a->u) * (c->v - a->v) - (b->v - a->v) * (c->u - a->u)) * 0.5;
        }
        return sum;
    }

    FixedGridAdapter adapter;
    WzArray<WzGePoint3d> points;
    stNodePool nodes;
    stEdgePool edges;
    wrFaceTess tess;
    WzArray<WzArray<stNode*>> crossings;
    WzArray<stLoop> triangles;
};
} // namespace grid_test
