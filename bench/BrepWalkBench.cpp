// The B-rep access over a generated model of 50,000 quadrilateral faces (a
// 250 x 200 grid of topology records): every face, loop, coedge, edge and
// vertex through the traversers, and each vertex's edges.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepComplexTraverser.h"
#include "modeler/brep/WzBrBrepEdgeTraverser.h"
#include "modeler/brep/WzBrBrepVertexTraverser.h"
#include "modeler/brep/WzBrComplex.h"
#include "modeler/brep/WzBrComplexShellTraverser.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrShell.h"
#include "modeler/brep/WzBrShellFaceTraverser.h"

namespace
{
// The grid has 251 x 201 = 50,451 vertices and 250 x 201 + 251 x 200 = 100,450 edges. The index
// arithmetic in gridModel() is built on these two constants, and so are the item rates both
// benchmarks report.
constexpr int kColumns = 250;
constexpr int kRows = 200; // 50,000 faces

// Built on the first call and never deleted, so both benchmarks work on the same model and
// whatever one changes in it the other sees. Both call it ahead of their timing loop, which keeps
// the construction out of the figures.
ACIS::File& gridModel()
{
    static ACIS::File* pFile = [] {
        auto* pModel = new ACIS::File;
        std::vector<ACIS::Vertex*> v;
        // Vertices go in row by row, so (i, j) lands at j * 251 + i; at(3, 2) reads v[505]. The
        // height 0.01 * i * j twists the sheet: the four corners of a cell are never in one plane.
        for (int j = 0; j <= kRows; ++j)
            for (int i = 0; i <= kColumns; ++i)
                v.push_back(ACIS::makeVertexAt(pModel, WzGePoint3d(i, j, 0.01 * i * j)));
        const auto at = [&](int i, int j) { return v[std::size_t(j * (kColumns + 1) + i)]; };
        std::vector<ACIS::Edge*> across, up; // (i, j) to (i + 1, j); (i, j) to (i, j + 1)
        // A row of across holds 250 edges and a row of up holds 251, so the two lists need
        // different strides when a cell looks up its sides. Every edge runs towards the higher i
        // or j.
        for (int j = 0; j <= kRows; ++j)
            for (int i = 0; i < kColumns; ++i) across.push_back(new ACIS::Edge(nullptr, at(i, j), at(i + 1, j), 0));
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i <= kColumns; ++i) up.push_back(new ACIS::Edge(nullptr, at(i, j), at(i, j + 1), 0));
        auto* pBody = new ACIS::Body(pModel);
        ACIS::Face* pLast = nullptr;
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i)
            {
                // The sides go round the cell as bottom, right, top, left. The top and left edges
                // run against that direction, hence the 1 in their coedges. Cell (0, 0) takes
                // across[0], up[1], across[250] and up[0]. An inner edge is shared by two cells,
                // once with 0 and once with 1: across[250] is also the bottom of cell (0, 1).
                ACIS::Coedge* c[4] = {
                    new ACIS::Coedge(across[std::size_t(j * kColumns + i)], 0),
                    new ACIS::Coedge(up[std::size_t(j * (kColumns + 1) + i + 1)], 0),
                    new ACIS::Coedge(across[std::size_t((j + 1) * kColumns + i)], 1),
                    new ACIS::Coedge(up[std::size_t(j * (kColumns + 1) + i)], 1),
                };
                auto* pFace = new ACIS::Face(new ACIS::Loop(c, 4), nullptr);
                // The first face brings the shell, lump and body into being; each later one is
                // linked behind its predecessor. Keeping pLast makes that a single step per face
                // and leaves the faces in row order.
                if (!pLast) pBody->setLump(new ACIS::Lump(new ACIS::Shell(pFace)));
                else pLast->insertAfter(pFace);
                pLast = pFace;
            }
        return pModel;
    }();
    return *pFile;
}

void BM_BrepWalkEveryItem(benchmark::State& state)
{
    ACIS::File& file = gridModel();
    WzBrBrep brep;
    brep.setImplementation(&file.brepFile());
    for (auto _ : state)
    {
        // Starts again at zero for each iteration, so the counter shows the items of a single
        // walk, not a sum over the run.
        long items = 0;
        WzBrBrepComplexTraverser complexes;
        complexes.setBrep(brep);
        for (; !complexes.done(); complexes.next())
        {
            WzBrComplex complex;
            complexes.getComplex(complex);
            WzBrComplexShellTraverser shells;
            shells.setComplex(complex);
            for (; !shells.done(); shells.next())
            {
                WzBrShell shell;
                shells.getShell(shell);
                WzBrShellFaceTraverser faces;
                faces.setShell(shell);
                for (; !faces.done(); faces.next())
                {
                    ++items;
                    WzBrFace face;
                    faces.getFace(face);
                    WzBrFaceLoopTraverser loops;
                    loops.setFace(face);
                    for (; !loops.done(); loops.next())
                    {
                        ++items;
                        WzBrLoop loop;
                        loops.getLoop(loop);
                        WzBrLoopEdgeTraverser coedges;
                        coedges.setLoop(loop);
                        // Coedges are only stepped over and counted, without fetching the edge
                        // behind them. The grid has 4 x 50,000 = 200,000 of them, about twice its
                        // edges, because inner edges are used from both sides.
                        for (; !coedges.done(); coedges.next()) ++items;
                    }
                }
            }
        }
        WzBrBrepEdgeTraverser edges;
        edges.setBrep(brep);
        for (; !edges.done(); edges.next()) ++items;
        // Each vertex with the edges that meet there.
        WzIBrFile& model = file.brepFile();
        // Two nulls ask for the first vertex. If there is none, the loop below does not run at
        // all.
        WzIBrVertex* pFirstVertex = model.nextVertex(nullptr, nullptr);
        for (WzIBrVertex* pVertex = pFirstVertex; pVertex;)
        {
            ++items;
            WzIBrEdge* pFirst = pVertex->nextEdge(nullptr, nullptr);
            for (WzIBrEdge* p = pFirst; p;)
            {
                ++items;
                // The first edge is passed along with the current one so that the end of the round
                // can be recognised. The loop stops on null as well as on a return to pFirst;
                // without the second test a ring of edges would be walked forever. The vertex loop
                // around it ends the same way.
                p = pVertex->nextEdge(pFirst, p);
                if (p == pFirst) break;
            }
            pVertex = model.nextVertex(pFirstVertex, pVertex);
            if (pVertex == pFirstVertex) break;
        }
        benchmark::DoNotOptimize(items);
        state.counters["items"] = double(items);
    }
    // The rate counts faces only, 50,000 per iteration, although a walk touches far more; the
    // "items" counter holds the full number.
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_BrepWalkEveryItem)->Unit(benchmark::kMillisecond);

// The subentity lists of the grid: every face, edge and vertex numbered in
// topology order, then each face found by its number.
void BM_SubentityIndexOfTheGrid(benchmark::State& state)
{
    ACIS::File& file = gridModel();
    // Done once before the loop, so an iteration measures just the index build and the lookups
    // that follow.
    file.renumberRecords();
    for (auto _ : state)
    {
        file.buildSubentityIndex();
        long found = 0;
        // Subentity numbers start at 1, so the loop includes size() itself. Each iteration
        // rebuilds the index first and then looks up every face in it.
        for (std::int64_t i = 1; i <= std::int64_t(file.faceList().size()); ++i)
            if (file.subentityAt(1, i)) ++found;
        benchmark::DoNotOptimize(found);
        state.counters["faces"] = double(file.faceList().size());
        state.counters["edges"] = double(file.edgeList().size());
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_SubentityIndexOfTheGrid)->Unit(benchmark::kMillisecond);
} // namespace
