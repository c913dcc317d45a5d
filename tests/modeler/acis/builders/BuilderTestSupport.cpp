/*
 * Helpers that turn a model into something a test can compare: triangles, area and perimeter, or
 * SAT text. The geometric ones walk the topology and follow a face's first loop coedge by coedge,
 * so further loops such as holes do not count. The text ones write the model and can read it back
 * into a second file.
 */
#include "BuilderTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../AcisTestSupport.h"
#include "../AcisTopologyWalk.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/surfaces/Plane.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Vertex.h"

namespace buildertest
{
// Fans out from the first corner: four corners give the triangles 0, 1, 2 and 0, 2, 3. This fits
// convex faces with straight edges. Reversed faces swap the last two points so that the winding
// follows the face.
WzArray<WzGePoint3d> polygonFaceTriangles(const ACIS::File& file)
{
    WzArray<WzGePoint3d> out;
    const acistest::TopologyWalk w = acistest::walkTopology(file);
    for (ACIS::Face* pFace : w.faceList)
    {
        ACIS::Loop* pLoop = pFace->loop();
        if (!pLoop) continue;
        std::vector<WzGePoint3d> corners;
        for (ACIS::Coedge* pCoedge : pLoop->ringCoedges())
            if (ACIS::Vertex* pVertex = pCoedge->startVertex()) corners.push_back(pVertex->position());
        // Written as k + 1 < size because size - 1 would wrap round for an empty list; fewer than
        // three corners give no triangle.
        for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        {
            out.append(corners[0]);
            out.append(pFace->isReversed() ? corners[k + 1] : corners[k]);
            out.append(pFace->isReversed() ? corners[k] : corners[k + 1]);
        }
    }
    return out;
}

// The area is signed: positive when the ring turns from the plane's u axis to its v axis. A failed
// ASSERT leaves just this function, so the caller carries on with the values set so far.
void regionMeasures(const ACIS::File& file, double& area, double& perimeter)
{
    area = 0.0;
    perimeter = 0.0;
    const acistest::TopologyWalk w = acistest::walkTopology(file);
    ASSERT_EQ(w.faces, 1);
    const auto* pPlane = dynamic_cast<const ACIS::Plane*>(w.faceList[0]->surfaceRecord());
    ASSERT_NE(pPlane, nullptr);
    const ACIS::PlaneDef& def = pPlane->definition();
    std::vector<WzGePoint3d> ring;
    for (ACIS::Coedge* pCoedge : w.faceList[0]->loop()->ringCoedges())
    {
        std::unique_ptr<WzGeCurve3d> pCurve(pCoedge->newCurve(2));
        ASSERT_NE(pCurve, nullptr);
        WzGeInterval range;
        pCurve->getInterval(range);
        perimeter += pCurve->lengthBetween(range.lowerBound(), range.upperBound());
        WzArray<WzGePoint3d> samples;
        pCurve->getSamplePoints(&range, 1e-7, samples);
        // The last sample is dropped because the next coedge starts there.
        for (WzArray<WzGePoint3d>::size_type i = 0; i + 1 < samples.length(); ++i) ring.push_back(samples[i]);
    }
    for (std::size_t i = 0; i < ring.size(); ++i)
    {
        const WzGeVector3d a = ring[i] - def.root(), b = ring[(i + 1) % ring.size()] - def.root();
        // Sums cross products in plane coordinates; a unit square starting at the root gives 0 + 1
        // + 1 + 0 = 2, halved below to 1.
        area += a.dotProduct(def.uAxis()) * b.dotProduct(def.vAxis()) - a.dotProduct(def.vAxis()) * b.dotProduct(def.uAxis());
    }
    area /= 2.0;
}

// The version shares one number with the format flag, as in kFormatSat | 700.
std::string satText(ACIS::File& file, int version)
{
    return acistest::writeModel(file, ACIS::File::kFormatSat | static_cast<std::uint32_t>(version));
}

bool writesAndReadsBack(ACIS::File& file, ACIS::File& again, int version)
{
    return acistest::readModel(again, satText(file, version));
}
} // namespace buildertest
