#include "BuilderTestSupport.h"

#include <vector>

#include "../AcisTestSupport.h"
#include "../AcisTopologyWalk.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Vertex.h"

namespace buildertest
{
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
        for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        {
            out.append(corners[0]);
            out.append(pFace->isReversed() ? corners[k + 1] : corners[k]);
            out.append(pFace->isReversed() ? corners[k] : corners[k + 1]);
        }
    }
    return out;
}

std::string satText(ACIS::File& file, int version)
{
    return acistest::writeModel(file, ACIS::File::kFormatSat | static_cast<std::uint32_t>(version));
}

bool writesAndReadsBack(ACIS::File& file, ACIS::File& again, int version)
{
    return acistest::readModel(again, satText(file, version));
}
} // namespace buildertest
