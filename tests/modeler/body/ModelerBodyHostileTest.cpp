// Damaged models through the body: rings that run off their start, loop
// chains that come back on themselves and partner rings that never return.
// Every list, marker, colour, extraction and explode walk ends, and the
// numbering stays within the records.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/builders/AcisModelExtraction.h"
#include "modeler/body/BodyFixtures.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/values/WzCmColor.h"

namespace modeler_body_hostile_test
{
using namespace acistest;

// The box with one token of record `record` (0-based after the header)
// replaced: token 0 is the record's name.
std::string damaged(int record, int token, const std::string& value)
{
    std::istringstream in(bodytest::boxSat(0.5, -1, 2, 3, 1.25, 0.75));
    std::string line, out;
    for (int i = 0; std::getline(in, line); ++i)
    {
        if (i == record + 3)
        {
            std::istringstream words(line);
            std::vector<std::string> tokens;
            for (std::string w; words >> w;) tokens.push_back(w);
            tokens.at(std::size_t(token)) = value;
            line.clear();
            for (const std::string& t : tokens) line += (line.empty() ? "" : " ") + t;
        }
        out += line + "\n";
    }
    return out;
}

TEST(ModelerBodyHostile, DamagedRingsAndChainsEndEveryWalk)
{
    // Records: body 0, lump 1, shell 2, faces 3-8, loops 9-14, coedges
    // 15-38 (four per loop), edges 39-50.
    struct Case
    {
        const char* what;
        int record, token;
        const char* value;
    };
    const Case kCases[] = {
        {"ring runs off into the next loop", 15, 2, "$19"},
        {"ring runs back to its second coedge", 18, 2, "$16"},
        {"loop chain comes back to itself", 9, 2, "$9"},
        {"loop chain runs through two faces' loops", 9, 2, "$10"},
        {"partner ring never returns", 15, 4, "$15"},
        {"partner of another loop's coedge", 16, 4, "$19"},
        {"face chain comes back to the first", 8, 2, "$3"},
    };
    int read = 0;
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const std::string sat = damaged(c.record, c.token, c.value);
        WzSmartPtr<WzModelerGeometryImpl> pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
        if (pBody->readModel(streamOf(sat).get(), nullptr, true) != eOk) continue;
        ++read;
        ACIS::File& model = *pBody->model();
        EXPECT_LE(model.faceList().size(), 6u);
        EXPECT_LE(model.edgeList().size(), 12u);
        EXPECT_LE(model.vertexList().size(), 8u);
        WzDbObjectIdArray ids;
        ids.append(WzDbObjectId());
        WzCmColor red;
        red.setRGB(255, 0, 0);
        for (std::int64_t face = 1; face <= std::int64_t(model.faceList().size()); ++face)
        {
            WzArray<std::int64_t> markers;
            const WzResult result =
                pBody->getGsMarkersAtSubentPath(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(1, face)), markers);
            EXPECT_TRUE(result == eOk || result == WzResult(eInvalidObjectId)) << result;
            EXPECT_LE(markers.length(), 1u + 4u * 24u);
            for (std::uint32_t i = 1; i < markers.length(); ++i)
            {
                WzDbSubentityPathArray paths;
                EXPECT_EQ(pBody->getSubentPathsAtGsMarker(1, markers[i], paths, ids), WzResult{eOk});
                EXPECT_LE(paths.length(), 24u);
            }
            pBody->setSubentColor(WzDbSubentityId(1, face), red);
            std::unique_ptr<ACIS::File> pFace;
            ACIS::extractFaceBySubentity(model, 1, face, pFace);
        }
        std::vector<std::unique_ptr<ACIS::File>> files;
        std::vector<std::unique_ptr<WzGeCurve3d>> curves;
        std::vector<WzGePoint3d> points;
        EXPECT_TRUE(ACIS::explode(model, files, curves, points));
        EXPECT_LE(files.size(), 6u);
        EXPECT_EQ(pBody->addHistoryAttributes(1), WzResult{eOk});
        // Still written and read back.
        const WzMemoryStreamPtr pOut = newMemoryStream();
        EXPECT_EQ(pBody->writeModel(pOut.get(), ACIS::File::kFormatSab, true), WzResult{eOk});
    }
    // The damage is in the links, not the syntax: every model reads.
    EXPECT_EQ(read, int(std::size(kCases)));
}
} // namespace modeler_body_hostile_test
