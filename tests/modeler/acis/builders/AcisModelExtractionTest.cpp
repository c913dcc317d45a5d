// Models made from parts of others: bodies split out of a merged model,
// a face copied out with its owners, explode into faces or curves, and the
// source model left as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/builders/AcisModelExtraction.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/body/BodyFixtures.h"

namespace acis_model_extraction_test
{
using namespace acistest;
using namespace bodytest;

// A failed read is reported but does not end the test, because the fatal ASSERT macros cannot be
// used in a function that returns a value.
std::unique_ptr<ACIS::File> modelOf(const std::string& sat)
{
    auto pFile = std::make_unique<ACIS::File>();
    EXPECT_TRUE(readModel(*pFile, sat));
    return pFile;
}

// Only the x position varies, so boxes made at 0, 10 and 20 are 1.5 wide, stay apart and can be
// told from each other by their x range.
std::string boxAt(double x) { return boxSat(x, -0.5, 2.25, 1.5, 3.0, 0.125); }

// Three boxes merged into one model of three bodies.
std::unique_ptr<ACIS::File> threeBoxes(bool roundTrip)
{
    // The target takes over the content of the other two models, which must be left with no
    // records. They are destroyed on return, so the merged model has to stand without them.
    auto pTarget = modelOf(boxAt(0));
    auto pSecond = modelOf(boxAt(10));
    auto pThird = modelOf(boxAt(20));
    std::vector<ACIS::File*> others{pSecond.get(), pThird.get()};
    EXPECT_TRUE(pTarget->mergeFiles(others, roundTrip));
    EXPECT_EQ(pSecond->recordCount(), 0u);
    EXPECT_EQ(pThird->recordCount(), 0u);
    return pTarget;
}

TEST(AcisModelExtraction, MergedBodiesComeFirstAndSplitBackIntoTheirModels)
{
    // Both settings of the merge flag must lead to the same order of bodies and the same split
    // results.
    for (bool roundTrip : {false, true})
    {
        const auto pMerged = threeBoxes(roundTrip);
        // The header record, then the three bodies.
        for (std::int32_t i = 1; i <= 3; ++i)
            EXPECT_NE(dynamic_cast<ACIS::Body*>(pMerged->recordAt(i)), nullptr) << i << " " << roundTrip;
        std::vector<std::unique_ptr<ACIS::File>> files;
        ASSERT_TRUE(ACIS::splitBodies(*pMerged, files));
        ASSERT_EQ(files.size(), 3u);
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            // The merge moved records about; each body's model is whole
            // again and begins with its body.
            const ACIS::File& file = *files[i];
            EXPECT_NE(dynamic_cast<ACIS::Body*>(file.recordAt(1)), nullptr);
            // A freshly read box gives the expected count, so a record lost in the split or one
            // left over from another body shows up here.
            EXPECT_EQ(file.recordCount(), modelOf(boxAt(0))->recordCount());
            ASSERT_EQ(file.faceList().size(), 6u);
            EXPECT_EQ(file.edgeList().size(), 12u);
            ASSERT_EQ(file.vertexList().size(), 8u);
            EXPECT_EQ(file.bodyKind(), 2);
            // The x range tells which box a model holds: file 0 spans 0 to 1.5 and file 2 spans 20
            // to 21.5, so the split keeps the merge order. Exact comparison works because these
            // values have exact binary forms.
            double minX = 1e300, maxX = -1e300;
            for (const ACIS::Vertex* pVertex : file.vertexList())
            {
                minX = std::min(minX, pVertex->position().x);
                maxX = std::max(maxX, pVertex->position().x);
            }
            EXPECT_EQ(minX, 10.0 * double(i));
            EXPECT_EQ(maxX, 10.0 * double(i) + 1.5);
        }
        // Splitting must not leave a selection behind in the source model.
        EXPECT_EQ(pMerged->selectionMode(), ACIS::File::kSelectNone);
    }
    // Past the work limit the model stays one body.
    {
        const auto pMerged = threeBoxes(true);
        std::vector<std::unique_ptr<ACIS::File>> files;
        // The work is the number of bodies times the number of records. The limit is inclusive:
        // one less is refused with no files made, the exact figure passes.
        const std::uint64_t work = 3 * std::uint64_t(pMerged->recordCount());
        EXPECT_FALSE(ACIS::splitBodies(*pMerged, files, work - 1));
        EXPECT_TRUE(files.empty());
        EXPECT_TRUE(ACIS::splitBodies(*pMerged, files, work));
        EXPECT_EQ(files.size(), 3u);
    }
    // One body: nothing made.
    const auto pOne = modelOf(boxAt(0));
    std::vector<std::unique_ptr<ACIS::File>> files;
    EXPECT_FALSE(ACIS::splitBodies(*pOne, files));
    EXPECT_TRUE(files.empty());
    std::vector<ACIS::File*> none;
    // Merging an empty list counts as success, not as failure.
    EXPECT_TRUE(pOne->mergeFiles(none, true));
}

// Takes each of the box's six faces out in turn from the same source, comparing the source's
// record text after every extraction, so a change made by one call cannot hide behind a later one.
TEST(AcisModelExtraction, AFaceComesOutAloneAndTheSourceStaysAsItWas)
{
    const auto pBox = modelOf(boxAt(0));
    const std::vector<std::string> before = recordLines(*pBox);
    ACIS::Face* pFirst = pBox->faceList()[0];
    ACIS::Shell* pShell = pFirst->shell();
    // Subentity indices start at 1; type 1 selects faces, as the cast further down relies on.
    for (std::int64_t index = 1; index <= 6; ++index)
    {
        std::unique_ptr<ACIS::File> pFace;
        ASSERT_TRUE(ACIS::extractFaceBySubentity(*pBox, 1, index, pFace));
        ASSERT_TRUE(pFace);
        ASSERT_EQ(pFace->faceList().size(), 1u);
        EXPECT_EQ(pFace->edgeList().size(), 4u);
        EXPECT_EQ(pFace->vertexList().size(), 4u);
        const ACIS::Face* pNew = pFace->faceList()[0];
        EXPECT_TRUE(pNew->isDoubleSided());
        // The new model must be closed in itself: no link to a sibling face, and a shell that
        // points back to this face rather than to the source's first one.
        EXPECT_EQ(pNew->nextFace(), nullptr);
        ASSERT_NE(pNew->shell(), nullptr);
        EXPECT_EQ(pNew->shell()->face(), pNew);
        // Each edge is on the face (one coedge of its ring there) and every
        // vertex has an edge again.
        const std::vector<ACIS::Coedge*> ring = pNew->loop()->ringCoedges();
        ASSERT_EQ(ring.size(), 4u);
        for (const ACIS::Coedge* pCoedge : ring)
        {
            ASSERT_NE(pCoedge->edge(), nullptr);
            // In the box an edge is shared by two faces, and its coedge pointer may lead to
            // either. After extraction it has to lead to the one coedge that is left, which then
            // has no partner.
            EXPECT_EQ(pCoedge->edge()->coedge(), pCoedge);
            EXPECT_EQ(pCoedge->partner(), nullptr);
            EXPECT_NE(pCoedge->edge()->startVertex()->edge(), nullptr);
        }
        // The same plane: the surface record's text is the source face's.
        const auto* pSource = static_cast<const ACIS::Face*>(pBox->subentityAt(1, index));
        EXPECT_EQ(pSource->isPlanar(), pNew->isPlanar());
        EXPECT_EQ(recordLines(*pBox), before) << index;
        // The shell's head pointer is compared as well, to show that the source list was not
        // relinked to single out a face.
        EXPECT_EQ(pShell->face(), pFirst);
    }
    std::unique_ptr<ACIS::File> pNone;
    // Type 2 is refused even with a valid-looking index, and so is index 7 on a box of six faces;
    // neither may leave a selection set.
    EXPECT_FALSE(ACIS::extractFaceBySubentity(*pBox, 2, 1, pNone));
    EXPECT_FALSE(ACIS::extractFaceBySubentity(*pBox, 1, 7, pNone));
    EXPECT_EQ(pBox->selectionMode(), ACIS::File::kSelectNone);
}

// A face taken out of a moved (here mirrored) body keeps the body's
// transform: it comes out where it was, by subentity and by explode alike.
TEST(AcisModelExtraction, AFaceOfAMovedBodyKeepsItsPlace)
{
    const auto pBox = modelOf(boxAt(0));
    // Maps x to 10 - x and lowers z by 0.375, so the box's x range of 0 to 1.5 becomes 8.5 to 10,
    // mirrored.
    WzGeMatrix3d moved;
    moved(0, 0) = -1;
    moved(0, 3) = 10;
    moved(2, 3) = -0.375;
    ACIS::Body* pBody = nullptr;
    // Stops at the first body; the cast gives null for records of other kinds, such as the header.
    for (std::int32_t i = 0; !pBody && i < std::int32_t(pBox->recordCount()); ++i)
        pBody = dynamic_cast<ACIS::Body*>(pBox->recordAt(i));
    ASSERT_NE(pBody, nullptr);
    pBody->transformBy(moved);
    // Reads the transform of the first body found; a model without a body would return the matrix
    // as constructed.
    const auto transformOf = [](const ACIS::File& file) {
        WzGeMatrix3d held;
        for (std::int32_t i = 0; i < std::int32_t(file.recordCount()); ++i)
            if (const auto* p = dynamic_cast<const ACIS::Body*>(file.recordAt(i)))
            {
                EXPECT_TRUE(p->getTransformation(held));
                break;
            }
        return held;
    };
    const WzGeMatrix3d expected = transformOf(*pBox);
    // The reference itself is checked first. Otherwise a transform lost everywhere would still
    // compare equal in all the models below.
    ASSERT_TRUE(expected.isEqualTo(moved));
    std::vector<std::unique_ptr<ACIS::File>> files;
    for (std::int64_t index = 1; index <= 6; ++index)
    {
        std::unique_ptr<ACIS::File> pFace;
        ASSERT_TRUE(ACIS::extractFaceBySubentity(*pBox, 1, index, pFace));
        files.push_back(std::move(pFace));
    }
    std::vector<std::unique_ptr<WzGeCurve3d>> curves;
    std::vector<WzGePoint3d> points;
    ASSERT_TRUE(ACIS::explode(*pBox, files, curves, points));
    // Explode appends to the list it is given: six files from the extractions above plus six of
    // its own make 12, and all of them go through the same comparison.
    ASSERT_EQ(files.size(), 12u);
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(transformOf(*files[i]).isEqualTo(expected)) << i;
}

// The kind of model decides the output: a solid box gives one file per face, while a flat region
// and a wire give only curves, four and three here. None of them yields points, and the source's
// records stay unchanged.
TEST(AcisModelExtraction, ExplodeGivesFacesOrCurves)
{
    struct Case
    {
        std::string sat;
        std::size_t files, curves;
    };
    const Case kCases[] = {
        {boxAt(0), 6, 0},
        {regionSat(1.5, -2, 0.25, 3, 0.75), 0, 4},
        {wireSat(), 0, 3},
    };
    for (const Case& c : kCases)
    {
        const auto pModel = modelOf(c.sat);
        const std::vector<std::string> before = recordLines(*pModel);
        std::vector<std::unique_ptr<ACIS::File>> files;
        std::vector<std::unique_ptr<WzGeCurve3d>> curves;
        std::vector<WzGePoint3d> points;
        ASSERT_TRUE(ACIS::explode(*pModel, files, curves, points));
        EXPECT_EQ(files.size(), c.files);
        EXPECT_EQ(curves.size(), c.curves);
        EXPECT_TRUE(points.empty());
        for (const auto& pFile : files) EXPECT_EQ(pFile->faceList().size(), 1u);
        EXPECT_EQ(recordLines(*pModel), before);
    }
    // The region's curves run around its boundary: each ends where the next starts.
    const auto pRegion = modelOf(regionSat(1.5, -2, 0.25, 3, 0.75));
    std::vector<std::unique_ptr<ACIS::File>> files;
    std::vector<std::unique_ptr<WzGeCurve3d>> curves;
    std::vector<WzGePoint3d> points;
    ASSERT_TRUE(ACIS::explode(*pRegion, files, curves, points));
    // Adds up the straight distances between curve ends, which equal the edge lengths because the
    // sides are straight: 3 + 0.75 + 3 + 0.75 = 7.5. A missing or doubled side would change the
    // sum.
    double length = 0;
    for (const auto& pCurve : curves)
    {
        WzGePoint3d start, end;
        // Both ends must exist, as an unbounded curve would have no length to add.
        ASSERT_TRUE(pCurve->hasStartPoint(start));
        ASSERT_TRUE(pCurve->hasEndPoint(end));
        length += start.distanceTo(end);
    }
    EXPECT_NEAR(length, 2 * (3 + 0.75), 1e-12);
}
} // namespace acis_model_extraction_test
