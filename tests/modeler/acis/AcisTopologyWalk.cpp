/*
 * Counts a model's topology and checks it against known drawings. The walk goes from each body
 * record down through lumps, shells, faces and loops to coedges, and collects edges and vertices
 * in sets, so shared ones appear once. One set of visited addresses serves all chains and bodies.
 * A separate reader turns a record list fixture into comparable counts per handle. The check of
 * known values reads each model, walks it, and uses the first body's transform to bring normals,
 * lengths and points into world coordinates before comparing.
 */
#include "modeler/acis/AcisTopologyWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/geometry/surfaces/Plane.h"
#include "modeler/acis/records/Transform.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Vertex.h"

namespace acistest
{
ACIS::Body* firstBody(const ACIS::File& file)
{
    // recordAt takes a signed 32-bit number, hence the cast from the unsigned index; record order
    // decides which body is first.
    for (std::size_t i = 0; i < file.recordCount(); ++i)
        if (auto* p = dynamic_cast<ACIS::Body*>(file.recordAt(std::int32_t(i)))) return p;
    return nullptr;
}

TopologyWalk walkTopology(const ACIS::File& file)
{
    TopologyWalk w;
    // Shared by all levels and kept across bodies, so a lump reachable from two bodies is counted
    // under the first alone.
    std::set<const void*> seen;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
    {
        auto* pBody = dynamic_cast<ACIS::Body*>(file.recordAt(std::int32_t(i)));
        if (!pBody) continue;
        ++w.bodies;
        // The insert both tests and marks: a repeated lump yields false and ends the chain before
        // it is counted.
        for (ACIS::Lump* pLump = pBody->lump(); pLump && seen.insert(pLump).second; pLump = pLump->nextLump())
        {
            ++w.lumps;
            for (ACIS::Shell* pShell = pLump->shell(); pShell && seen.insert(pShell).second;
                 pShell = pShell->nextShell())
            {
                ++w.shells;
                for (ACIS::Face* pFace = pShell->face(); pFace; pFace = pFace->nextFace())
                {
                    // Tested inside the loop rather than in its condition so that the repeat can
                    // be counted. The break leaves this shell's chain and the walk goes on with
                    // the next shell.
                    if (!seen.insert(pFace).second)
                    {
                        ++w.facesRepeated;
                        break;
                    }
                    ++w.faces;
                    w.faceList.push_back(pFace);
                    for (ACIS::Loop* pLoop = pFace->loop(); pLoop && seen.insert(pLoop).second;
                         pLoop = pLoop->nextLoop())
                    {
                        ++w.loops;
                        if (pLoop->startCoedge() != pLoop->coedge()) ++w.openRings;
                        // Coedges do not enter the visited set; the end of this loop rests on
                        // ringCoedges giving a finite list.
                        for (ACIS::Coedge* pCoedge : pLoop->ringCoedges())
                        {
                            ++w.coedges;
                            ACIS::Edge* pEdge = pCoedge->edge();
                            // A coedge without an edge still counts as a coedge but adds nothing
                            // to the edge data.
                            if (!pEdge) continue;
                            // A new key starts at zero. In a closed box each of the 12 edges ends
                            // at 2, from 24 coedges.
                            ++w.usesOfEdge[pEdge];
                            w.edges.insert(pEdge);
                            if (pEdge->startVertex()) w.vertices.insert(pEdge->startVertex());
                            if (pEdge->endVertex()) w.vertices.insert(pEdge->endVertex());
                        }
                    }
                }
            }
        }
    }
    return w;
}

// A line "== handle type" opens a model and the lines after it count towards it by their first
// word. A file that cannot be opened gives an empty map.
std::map<std::string, FixtureCounts> fixtureCounts(const std::string& path)
{
    std::map<std::string, FixtureCounts> out;
    std::ifstream in(path);
    std::string line;
    FixtureCounts* pCurrent = nullptr;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name == "==")
        {
            std::string handle;
            words >> handle;
            // Map elements do not move on later inserts, so the pointer stays good. A handle met
            // again continues its earlier counts.
            pCurrent = &out[handle];
            words >> pCurrent->type;
            continue;
        }
        if (!pCurrent) continue;
        // Whole words are compared, so "coedge" does not count as an edge.
        if (name == "face") ++pCurrent->faces;
        else if (name == "loop") ++pCurrent->loops;
        else if (name == "edge" || name == "tedge-edge") ++pCurrent->edges;
        else if (name == "vertex" || name == "tvertex-vertex") ++pCurrent->vertices;
    }
    return out;
}

void expectTs1Values(const std::map<std::string, std::string>& models, const std::string& what)
{
    // Proves that both handles were present; without it a map lacking them would pass with nothing
    // compared.
    int checked = 0;
    for (const auto& [handle, bytes] : models)
    {
        ACIS::File file;
        ASSERT_TRUE(readModel(file, bytes)) << what << " " << handle;
        const TopologyWalk w = walkTopology(file);
        ACIS::Body* pBody = firstBody(file);
        ASSERT_NE(pBody, nullptr) << what;
        WzGeMatrix3d toWorld;
        if (ACIS::Transform* pTransform = pBody->transform()) pTransform->fullMatrix(toWorld);
        if (handle == "227")
        {
            ++checked;
            ASSERT_EQ(w.faces, 1) << what;
            auto* pPlane = dynamic_cast<ACIS::Plane*>(w.faceList[0]->surfaceRecord());
            ASSERT_NE(pPlane, nullptr) << what;
            WzGeVector3d normal = pPlane->definition().normal();
            // The face's sense is applied to the plane's normal first; normalizing after the
            // transform removes any scale the matrix brings in.
            if (w.faceList[0]->isReversed()) normal = -normal;
            normal.transformBy(toWorld);
            normal.normalize();
            EXPECT_NEAR(normal.x, 0.0, 1e-9) << what;
            EXPECT_NEAR(normal.y, 0.0, 1e-9) << what;
            EXPECT_NEAR(normal.z, 1.0, 1e-9) << what;
            // Summed in model units over distinct edges, then scaled once to world units in the
            // comparison below.
            double perimeter = 0.0;
            for (ACIS::Edge* pEdge : w.edges)
            {
                // newCurve hands over a raw pointer, which is owned here.
                std::unique_ptr<WzGeCurve3d> pCurve(pEdge->newCurve(1));
                ASSERT_NE(pCurve, nullptr) << what;
                WzGeInterval range;
                pCurve->getInterval(range);
                perimeter += pCurve->lengthBetween(range.lowerBound(), range.upperBound());
            }
            EXPECT_NEAR(perimeter * toWorld.scale(), 11.993, 5e-4) << what;
        }
        if (handle == "21D")
        {
            ++checked;
            EXPECT_EQ(w.faces, 6) << what;
            EXPECT_EQ(w.loops, 6) << what;
            EXPECT_EQ(w.edges.size(), 12u) << what;
            // Fatal on a mismatch, since with no vertices the box below would keep its starting
            // values.
            ASSERT_EQ(w.vertices.size(), 8u) << what;
            // Starts inside out, so the first point sets both corners.
            WzGePoint3d lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
            for (const ACIS::Vertex* pVertex : w.vertices)
            {
                // Points are transformed before the box is taken, because the box of rotated
                // points differs from a rotated box.
                const WzGePoint3d p = WzGePoint3d(pVertex->position()).transformBy(toWorld);
                lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
            EXPECT_NEAR((lo.x + hi.x) / 2, 27.7793, 5e-4) << what;
            EXPECT_NEAR((lo.y + hi.y) / 2, 26.5618, 5e-4) << what;
            EXPECT_NEAR((lo.z + hi.z) / 2, 0.72045, 5e-5) << what;
        }
    }
    EXPECT_EQ(checked, 2) << what;
}
} // namespace acistest
