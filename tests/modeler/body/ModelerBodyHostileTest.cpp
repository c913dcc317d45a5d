// Damaged models through the body: rings that run off their start, loop
// chains that come back on themselves and partner rings that never return;
// transforms the body keeps and those it refuses.
// Every list, marker, colour, extraction and explode walk ends, and the
// numbering stays within the records.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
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
WzGeMatrix3d diagonal(double x, double y, double z)
{
    WzGeMatrix3d m;
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    return m;
}

std::string satOfBody(WzModelerGeometryImpl& body)
{
    const WzMemoryStreamPtr pOut = newMemoryStream();
    EXPECT_EQ(body.writeModel(pOut.get(), ACIS::File::kFormatSat | 700, true), WzResult{eOk});
    std::string text(std::size_t(pOut->size()), '\0');
    pOut->rewind();
    if (!text.empty()) pOut->readBytes(text.data(), std::uint32_t(text.size()));
    // Without the second header line: it holds the time of writing.
    const std::size_t first = text.find('\n'), second = text.find('\n', first + 1);
    return second == std::string::npos ? text : text.substr(0, first + 1) + text.substr(second + 1);
}

// Mirrored, non-uniform, near-singular and sheared placements are kept and
// written so that they read back to the last bit; a matrix that is not
// finite, that would overflow the body's transform, or that is not affine
// (which the model could not write) leaves the body as it was.
TEST(ModelerBodyHostile, OddTransformsAreKeptWholeOrRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    WzGeMatrix3d sheared = diagonal(1, 1, 1);
    sheared(0, 1) = 5;
    sheared(0, 3) = 1e6;
    sheared(2, 3) = -3.25;
    WzGeMatrix3d perspective;
    perspective(3, 0) = 1;
    WzGeMatrix3d infiniteMove;
    infiniteMove(1, 3) = inf;
    struct Case
    {
        const char* what;
        WzGeMatrix3d matrix;
        bool kept;
    };
    const Case kCases[] = {
        {"mirror", diagonal(-1, 1, 1), true},
        {"non-uniform", diagonal(2, 3, 0.5), true},
        {"near-singular", diagonal(1, 1, 1e-300), true},
        {"sheared and moved", sheared, true},
        {"not a number", diagonal(nan, 1, 1), false},
        {"infinite move", infiniteMove, false},
        {"overflowing scale", diagonal(1e300, 1e300, 1e300), false},
        {"perspective", perspective, false},
    };
    for (const Case& c : kCases)
        for (const std::string& sat :
             {bodytest::boxSat(0.5, -1, 2, 3, 1.25, 0.75), bodytest::regionSat(0, 0, 1, 2, 3), bodytest::wireSat()})
        {
            SCOPED_TRACE(c.what);
            WzSmartPtr<WzModelerGeometryImpl> pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
            ASSERT_EQ(pBody->readModel(streamOf(sat).get(), nullptr, true), WzResult{eOk});
            // Twice: the second multiplies onto a transform already held.
            for (int pass = 0; pass < 2; ++pass)
            {
                const std::string before = satOfBody(*pBody);
                pBody->transformBy(c.matrix);
                const std::string after = satOfBody(*pBody);
                if (!c.kept)
                {
                    EXPECT_EQ(after, before);
                    continue;
                }
                WzGeMatrix3d held;
                ASSERT_TRUE(pBody->getTransformation(held));
                for (unsigned r = 0; r < 4; ++r)
                    for (unsigned k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(held(r, k)));
                WzSmartPtr<WzModelerGeometryImpl> pBack = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
                const WzMemoryStreamPtr pWritten = newMemoryStream();
                ASSERT_EQ(pBody->writeModel(pWritten.get(), ACIS::File::kFormatSat | 700, true), WzResult{eOk});
                pWritten->rewind();
                ASSERT_EQ(pBack->readModel(pWritten.get(), nullptr, true), WzResult{eOk});
                EXPECT_EQ(satOfBody(*pBack), after);
            }
        }
}
} // namespace modeler_body_hostile_test
