// A modeler body over hand-made models: the subentity lists, graphics
// markers and paths, colours spreading from a face to its edges, materials
// and mappings, history numbering, the whole-model colour edits, and a
// transform that survives writing and reading back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/attributes/AcisColorAttributes.h"
#include "modeler/acis/attributes/Adesksolidhistory.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/body/BodyFixtures.h"
#include "modeler/body/ModelColors.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrFace.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzCmEntityColor.h"

namespace modeler_body_subentities_test
{
using namespace acistest;
using namespace bodytest;

// Checks the modeler body against three small SAT models, a box, a region and a wire, whose
// counts, positions and adjacency are known beforehand. Each test reads fresh bodies through
// bodyOf, so edits made in one cannot reach another. Subentities are addressed by kind (1 face, 2
// edge, 3 vertex) and an index from 1, and results are checked through the body's own calls or on
// the records of its model. Bodies created without reading a model stand for the empty case.
WzSmartPtr<WzModelerGeometryImpl> bodyOf(const std::string& sat)
{
    WzSmartPtr<WzModelerGeometryImpl> pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    const WzMemoryStreamPtr pStream = streamOf(sat);
    // EXPECT rather than ASSERT, since a function returning a value cannot use ASSERT; after a
    // failed read the body is still returned and the test carries on with it.
    EXPECT_EQ(pBody->readModel(pStream.get(), nullptr, true), WzResult{eOk});
    return pBody;
}

// Arbitrary corner and sides, so that no coordinate is special.
std::string box() { return boxSat(-1.25, 3.5, 0.75, 2.0, 0.5, 7.0); }

// A path needs an id to start from; this empty array is the input that must be refused.
WzDbObjectIdArray noIds() { return WzDbObjectIdArray(); }

WzCmColor indexColor(std::uint16_t index)
{
    WzCmColor color;
    color.setColorIndex(index);
    return color;
}

TEST(ModelerBodySubentities, BoxListsFacesEdgesAndVerticesOnce)
{
    const auto pBody = bodyOf(box());
    const ACIS::File& model = *pBody->model();
    ASSERT_EQ(model.faceList().size(), 6u);
    ASSERT_EQ(model.edgeList().size(), 12u);
    ASSERT_EQ(model.vertexList().size(), 8u);
    // The stored index is the place in the list plus one, so list and subentityAt agree on
    // numbering.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(model.faceList()[i]->subentityIndex(), std::int32_t(i + 1));
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(model.edgeList()[i]->subentityIndex(), std::int32_t(i + 1));
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(model.vertexList()[i]->subentityIndex(), std::int32_t(i + 1));
    // Just below the range, just above it, and a kind that does not exist: each answers null
    // instead of reading outside the lists.
    EXPECT_EQ(model.subentityAt(1, 0), nullptr);
    EXPECT_EQ(model.subentityAt(1, 7), nullptr);
    EXPECT_EQ(model.subentityAt(4, 1), nullptr);
    // The kinds met in these tests are 0 for a cleared body, 1 for a wire, 2 for a closed box, 3
    // for a region and 4 for a box with double-sided faces.
    EXPECT_EQ(pBody->bodyKind(), 2);
    EXPECT_EQ(bodyOf(regionSat(0.5, -2, 3, 1, 4))->bodyKind(), 3);
    const auto pWire = bodyOf(wireSat());
    EXPECT_EQ(pWire->bodyKind(), 1);
    // Three edges with four vertices make an open chain; a closed one would have as many vertices
    // as edges.
    EXPECT_EQ(pWire->model()->edgeList().size(), 3u);
    EXPECT_EQ(pWire->model()->vertexList().size(), 4u);
}

// A marker packs index and kind into one number, 4 * index + kind. Face 3 is 13 and edge 3 is 14,
// so dividing by 4 gives the index and the remainder gives the kind.
TEST(ModelerBodySubentities, MarkersOfAFaceAreItsOwnThenItsEdges)
{
    const auto pBody = bodyOf(box());
    for (std::int64_t face = 1; face <= 6; ++face)
    {
        WzArray<std::int64_t> markers;
        ASSERT_EQ(pBody->getGsMarkersAtSubentPath(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(1, face)),
                                                  markers),
                  WzResult{eOk});
        ASSERT_EQ(markers.length(), 5u);
        // The face's own marker comes first; callers that want just the edges start at position 1.
        EXPECT_EQ(markers[0], 4 * face + 1);
        std::set<std::int64_t> edges;
        for (std::uint32_t i = 1; i < markers.length(); ++i)
        {
            EXPECT_EQ(markers[i] % 4, 2);
            edges.insert(markers[i]);
            // The face is among the faces of each of its edges.
            WzDbSubentityPathArray paths;
            // One null id is enough here: the array must not be empty, but its entry need not name
            // an entity.
            WzDbObjectIdArray ids;
            ids.append(WzDbObjectId());
            // Kind 1 asked at an edge's marker answers with the faces that meet at the edge, and
            // on a closed box that is two different faces.
            ASSERT_EQ(pBody->getSubentPathsAtGsMarker(1, markers[i], paths, ids), WzResult{eOk});
            ASSERT_EQ(paths.length(), 2u);
            EXPECT_TRUE(paths[0].subentId().index() == face || paths[1].subentId().index() == face);
            EXPECT_NE(paths[0].subentId().index(), paths[1].subentId().index());
        }
        // The set drops repeats, so a size of 4 proves that no edge was listed twice.
        EXPECT_EQ(edges.size(), 4u);
    }
    // An edge's markers are its own; vertices have none; a missing index is 28.
    WzArray<std::int64_t> markers;
    EXPECT_EQ(pBody->getGsMarkersAtSubentPath(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(2, 12)), markers),
              WzResult{eOk});
    ASSERT_EQ(markers.length(), 1u);
    // Edge 12 gives 4 * 12 + 2 = 50.
    EXPECT_EQ(markers[0], 50);
    EXPECT_EQ(pBody->getGsMarkersAtSubentPath(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(3, 1)), markers),
              WzResult{eWrongSubentityType});
    // The box has 12 edges, so 13 is the first index that is missing.
    EXPECT_EQ(pBody->getGsMarkersAtSubentPath(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(2, 13)), markers),
              WzResult{eInvalidIndex});
    // Without a model there are no faces at all, so even face 1 counts as a missing index.
    const auto pEmpty = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    EXPECT_EQ(pEmpty->getGsMarkersAtSubentPath(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(1, 1)), markers),
              WzResult{eInvalidIndex});
}

// Goes the other way from the test above: from a marker and a wanted kind to subentity paths. A
// marker answers for its own kind, and an edge's marker also for faces.
TEST(ModelerBodySubentities, PathsAtMarkers)
{
    const auto pBody = bodyOf(box());
    WzDbObjectIdArray ids;
    ids.append(WzDbObjectId());
    struct Case
    {
        std::int32_t kind;
        std::int64_t marker;
        WzResult result;
        std::uint32_t paths;
        std::int32_t pathKind;
        std::int64_t pathIndex; // of the first path
    };
    // Markers 9, 10 and 11 are face 2, edge 2 and vertex 2. Markers 4 and 8 leave remainder 0,
    // which is no kind, so they are invalid whatever is asked. Kinds 0 and 4 fail on a good
    // marker, and a face's marker cannot give edges, nor a vertex's marker faces. The last row is
    // 54, edge 13 of a box with 12. A pathIndex of -1 means the two faces may come in either
    // order.
    const Case kCases[] = {
        {2, 10, eOk, 1, 2, 2},    {1, 9, eOk, 1, 1, 2},   {3, 11, eOk, 1, 3, 2},
        {1, 10, eOk, 2, 1, -1},   {1, 8, eInvalidInput, 0, 0, 0},  {1, 4, eInvalidInput, 0, 0, 0},
        {0, 10, eWrongSubentityType, 0, 0, 0}, {4, 10, eWrongSubentityType, 0, 0, 0},
        {2, 9, eWrongSubentityType, 0, 0, 0},  {1, 11, eWrongSubentityType, 0, 0, 0},
        {1, 4 * 13 + 2, eInvalidIndex, 0, 0, 0},
    };
    for (const Case& c : kCases)
    {
        WzDbSubentityPathArray paths;
        EXPECT_EQ(pBody->getSubentPathsAtGsMarker(c.kind, c.marker, paths, ids), c.result) << c.kind << " " << c.marker;
        // This has to stop the test on a mismatch, as paths[0] is read below. Refused requests
        // must leave the array empty.
        ASSERT_EQ(paths.length(), c.paths) << c.kind << " " << c.marker;
        for (std::uint32_t i = 0; i < paths.length(); ++i) EXPECT_EQ(paths[i].subentId().type(), c.pathKind);
        if (c.paths && c.pathIndex > 0)
        {
            EXPECT_EQ(paths[0].subentId().index(), c.pathIndex);
        }
    }
    WzDbSubentityPathArray paths;
    // The same kind and marker succeed in the first row of the table, so the empty id array alone
    // is what is refused here.
    EXPECT_EQ(pBody->getSubentPathsAtGsMarker(2, 10, paths, noIds()), WzResult{eInvalidInput});
}

TEST(ModelerBodySubentities, FaceColourReachesItsEdges)
{
    const auto pBody = bodyOf(box());
    WzCmColor color;
    // A face that exists but has no colour gives eNotApplicable, unlike a missing face or a
    // vertex, which give eInvalidInput further down.
    EXPECT_EQ(pBody->getSubentColor(WzDbSubentityId(1, 2), color), WzResult{eNotApplicable});
    WzCmColor red;
    red.setRGB(255, 0, 0);
    ASSERT_EQ(pBody->setSubentColor(WzDbSubentityId(1, 2), red), WzResult{eOk});
    ASSERT_EQ(pBody->getSubentColor(WzDbSubentityId(1, 2), color), WzResult{eOk});
    EXPECT_EQ(color.color(), red.color());
    WzArray<std::int64_t> markers;
    ASSERT_EQ(pBody->getGsMarkersAtSubentPath(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(1, 2)), markers),
              WzResult{eOk});
    std::set<std::int64_t> coloured;
    // Position 0 is the face's own marker, so the edges start at 1.
    for (std::uint32_t i = 1; i < markers.length(); ++i)
    {
        // Whole division drops the kind: marker 10 is edge 2.
        const std::int64_t edge = markers[i] / 4;
        coloured.insert(edge);
        WzCmColor edgeColor;
        ASSERT_EQ(pBody->getSubentColor(WzDbSubentityId(2, edge), edgeColor), WzResult{eOk});
        EXPECT_EQ(edgeColor.color(), red.color()) << edge;
    }
    // The other edges have no colour of their own (an edge without one
    // shows its face's true colour, so look at the records themselves).
    for (std::int64_t edge = 1; edge <= 12; ++edge)
    {
        const auto* pEdge = static_cast<const ACIS::Edge*>(pBody->model()->subentityAt(2, edge));
        // Exactly the edges of face 2 may carry a true colour; a set that spread further, or
        // missed one, fails for the edge printed.
        EXPECT_EQ(pEdge->hasColor(ACIS::ColoredEntity::kTrueColorKind), coloured.count(edge) == 1) << edge;
    }
    EXPECT_TRUE(pBody->hasTrueColorAttributes());
    // An index colour of an edge alone.
    ASSERT_EQ(pBody->setSubentColor(WzDbSubentityId(2, 1), indexColor(5)), WzResult{eOk});
    const auto* pEdge = static_cast<const ACIS::Edge*>(pBody->model()->subentityAt(2, 1));
    std::uint16_t index = 0;
    ASSERT_TRUE(pEdge->attachedColorIndex(index));
    EXPECT_EQ(index, 5);
    // Vertices and missing subentities.
    EXPECT_EQ(pBody->setSubentColor(WzDbSubentityId(3, 1), red), WzResult{eInvalidInput});
    EXPECT_EQ(pBody->setSubentColor(WzDbSubentityId(1, 7), red), WzResult{eInvalidInput});
    EXPECT_EQ(pBody->getSubentColor(WzDbSubentityId(3, 1), color), WzResult{eInvalidInput});
    // The colours go with the model: removed, nothing is coloured.
    pBody->removeColorAttributes();
    EXPECT_FALSE(pBody->hasTrueColorAttributes());
    // Removal puts the face back to the same answer as before it was coloured, and the line after
    // shows that the geometry stays.
    EXPECT_EQ(pBody->getSubentColor(WzDbSubentityId(1, 2), color), WzResult{eNotApplicable});
    EXPECT_EQ(pBody->model()->faceList().size(), 6u);
}

TEST(ModelerBodySubentities, MaterialsOfFacesAndTheWholeModel)
{
    const auto pBody = bodyOf(box());
    std::uint64_t handle = 0;
    // The answer has three values: 0 for a model without materials, 1 for one with them and 2 when
    // there is no model.
    EXPECT_EQ(pBody->hasMaterials(), 0);
    // Reading tells three failures apart: a face without a material, a face that does not exist,
    // and a kind other than face.
    EXPECT_EQ(pBody->getSubentMaterial(WzDbSubentityId(1, 3), handle), WzResult{eKeyNotFound});
    EXPECT_EQ(pBody->getSubentMaterial(WzDbSubentityId(1, 9), handle), WzResult{eOutOfRange});
    EXPECT_EQ(pBody->getSubentMaterial(WzDbSubentityId(2, 1), handle), WzResult{eInvalidInput});
    EXPECT_EQ(pBody->setSubentMaterial(WzDbSubentityId(2, 1), WzDbObjectId()), WzResult{eInvalidInput});
    // Writing treats the two ends of the range differently: index 0 is invalid input, while 7,
    // past the last face, gives eDeletedEntry.
    EXPECT_EQ(pBody->setSubentMaterial(WzDbSubentityId(1, 0), WzDbObjectId()), WzResult{eInvalidInput});
    EXPECT_EQ(pBody->setSubentMaterial(WzDbSubentityId(1, 7), WzDbObjectId()), WzResult{eDeletedEntry});

    // Handles through the model directly: the body takes them from ids.
    ASSERT_TRUE(pBody->model()->setSubentityMaterial(1, 3, 0x1A2B3C4D5E6F7081ull));
    // The flag keeps materials already set, so face 3 holds on to its own and the other five take
    // 0x42.
    pBody->model()->setFacesMaterial(0x42, true);
    for (std::int64_t face = 1; face <= 6; ++face)
    {
        ASSERT_EQ(pBody->getSubentMaterial(WzDbSubentityId(1, face), handle), WzResult{eOk});
        // Face 3's handle needs more than 32 bits, so one cut to its low half would fail here.
        EXPECT_EQ(handle, face == 3 ? 0x1A2B3C4D5E6F7081ull : 0x42u) << face;
    }
    EXPECT_EQ(pBody->hasMaterials(), 1);
    // Without keeping, every face takes the new one.
    pBody->model()->setFacesMaterial(0x43, false);
    ASSERT_EQ(pBody->getSubentMaterial(WzDbSubentityId(1, 3), handle), WzResult{eOk});
    EXPECT_EQ(handle, 0x43u);
    // A face whose colour comes before its material takes a new material.
    const auto pColoured = bodyOf(box());
    // The colour is set first so that the material is not the first attribute on the face; the
    // second material must then replace the earlier one, not be added behind it where a lookup
    // would still find 0x51.
    ASSERT_EQ(pColoured->setSubentColor(WzDbSubentityId(1, 2), indexColor(4)), WzResult{eOk});
    ASSERT_TRUE(pColoured->model()->setSubentityMaterial(1, 2, 0x51));
    ASSERT_TRUE(pColoured->model()->setSubentityMaterial(1, 2, 0x52));
    ASSERT_EQ(pColoured->getSubentMaterial(WzDbSubentityId(1, 2), handle), WzResult{eOk});
    EXPECT_EQ(handle, 0x52u);
    // A null material changes nothing.
    EXPECT_EQ(pBody->setMaterial(WzDbObjectId()), WzResult{eOk});
    // The null material just before this reports success without touching the faces, so there are
    // still materials to remove.
    pBody->removeMaterialAttributes();
    EXPECT_EQ(pBody->hasMaterials(), 0);

    // Mappers.
    WzGeMatrix3d m;
    m.setToTranslation(WzGeVector3d(0.25, -3, 9));
    WzGeMatrix3d got;
    std::uint8_t projection = 0, tiling = 0, autoTransform = 0;
    EXPECT_EQ(pBody->getSubentMaterialMapper(WzDbSubentityId(1, 4), got, projection, tiling, autoTransform),
              WzResult{eDeletedEntry});
    // The three small numbers differ from each other (2, 3, 1), so that parts returned in the
    // wrong order would be noticed.
    ASSERT_EQ(pBody->setSubentMaterialMapper(WzDbSubentityId(1, 4), m, 2, 3, 1), WzResult{eOk});
    // The mapper for the whole body fills in faces that have none. Face 4 keeps the translation
    // and 2, 3, 1 set above, and face 5 takes 1, 1, 1.
    ASSERT_EQ(pBody->setMaterialMapper(WzGeMatrix3d(), 1, 1, 1), WzResult{eOk});
    ASSERT_EQ(pBody->getSubentMaterialMapper(WzDbSubentityId(1, 4), got, projection, tiling, autoTransform),
              WzResult{eOk});
    EXPECT_TRUE(got.isEqualTo(m));
    EXPECT_EQ(projection, 2);
    EXPECT_EQ(tiling, 3);
    EXPECT_EQ(autoTransform, 1);
    ASSERT_EQ(pBody->getSubentMaterialMapper(WzDbSubentityId(1, 5), got, projection, tiling, autoTransform),
              WzResult{eOk});
    EXPECT_EQ(projection, 1);
    // Removes a face's own mapper as well as those set through the body, which returns face 4 to
    // its first answer.
    pBody->removeMapperAttributes();
    EXPECT_EQ(pBody->getSubentMaterialMapper(WzDbSubentityId(1, 4), got, projection, tiling, autoTransform),
              WzResult{eDeletedEntry});

    // A body without a model.
    const auto pEmpty = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    // With no model each call reports its own kind of failure, so a caller cannot test for one
    // common code.
    EXPECT_EQ(pEmpty->hasMaterials(), 2);
    EXPECT_EQ(pEmpty->getSubentMaterial(WzDbSubentityId(1, 1), handle), WzResult{eInvalidInput});
    EXPECT_EQ(pEmpty->setMaterial(WzDbObjectId()), WzResult{eInvalidInput});
    EXPECT_EQ(pEmpty->setFacesDoubleSided(true), WzResult{eGeneralModelingFailure});
}

// Numbers run on across the kinds without starting again: faces are 1 to 6, edges 7 to 18 and
// vertices 19 to 26, which makes edge 1 number 7 and vertex 1 number 19.
TEST(ModelerBodySubentities, HistoryNumbersFacesThenEdgesThenVertices)
{
    const auto pBody = bodyOf(box());
    ASSERT_EQ(pBody->addHistoryAttributes(7), WzResult{eOk});
    const ACIS::File& model = *pBody->model();
    // Rebuilds the expected order by joining the three lists; the loop below then needs just a
    // counter.
    std::vector<const ACIS::ENTITY*> order(model.faceList().begin(), model.faceList().end());
    order.insert(order.end(), model.edgeList().begin(), model.edgeList().end());
    order.insert(order.end(), model.vertexList().begin(), model.vertexList().end());
    ASSERT_EQ(order.size(), 26u);
    std::int32_t expected = 0;
    for (const ACIS::ENTITY* p : order)
    {
        // The box starts without attributes on these records, so the history is expected at the
        // head of each chain.
        const auto* pHistory = dynamic_cast<const ACIS::Adesksolidhistory_persubent*>(p->firstAttribute());
        ASSERT_NE(pHistory, nullptr);
        ASSERT_EQ(pHistory->entries().size(), 1u);
        // An entry holds the number passed to addHistoryAttributes, then the running number, then
        // 0.
        EXPECT_EQ(pHistory->entries()[0].first, 7);
        EXPECT_EQ(pHistory->entries()[0].second, ++expected);
        EXPECT_EQ(pHistory->entries()[0].third, 0);
    }
    // They are written and read back with the model.
    const Bytes written = writeModel(*pBody->model(), ACIS::File::kFormatSat);
    ACIS::File again;
    ASSERT_TRUE(readModel(again, written));
    // Comparing the record text covers the whole model, so a lost or reordered attribute shows
    // even where no single field is checked.
    EXPECT_EQ(recordLines(again), recordLines(*pBody->model()));
}

TEST(ModelerBodySubentities, WholeModelColours)
{
    const auto pBody = bodyOf(box());
    // A face with its own colour keeps it under the model's colour.
    ASSERT_EQ(pBody->setSubentColor(WzDbSubentityId(1, 1), indexColor(3)), WzResult{eOk});
    // Fills in the faces without a colour; face 1 keeps index 3 and the others take index 1.
    ASSERT_EQ(pBody->setColor(indexColor(1)), WzResult{eOk});
    WzCmColor color;
    ASSERT_EQ(pBody->getSubentColor(WzDbSubentityId(1, 1), color), WzResult{eOk});
    EXPECT_EQ(color.colorIndex(), 3);
    ASSERT_EQ(pBody->getSubentColor(WzDbSubentityId(1, 6), color), WzResult{eOk});
    EXPECT_EQ(color.colorIndex(), 1);
    // Index colours become the palette's RGB.
    normalizeModelColors(*pBody->model(), nullptr);
    // No entity was given, which is enough here, since palette indexes need no layer to be
    // resolved.
    for (std::int64_t face = 1; face <= 6; ++face)
    {
        const auto* pFace = static_cast<const ACIS::Face*>(pBody->model()->subentityAt(1, face));
        double r = -1, g = -1, b = -1;
        ASSERT_TRUE(pFace->attachedRgb(r, g, b)) << face;
        // Face 1 must become the RGB of its own index 3, showing that normalizing works face by
        // face.
        const std::uint32_t rgb = WzCmEntityColor::indexToRgb(face == 1 ? 3 : 1);
        EXPECT_DOUBLE_EQ(r, ((rgb >> 16) & 255) / 255.0);
        EXPECT_DOUBLE_EQ(g, ((rgb >> 8) & 255) / 255.0);
        EXPECT_DOUBLE_EQ(b, (rgb & 255) / 255.0);
    }
    // By block and by layer are indexes 0 and 256; by block stays as it is.
    const auto pOther = bodyOf(box());
    WzCmColor byBlock;
    byBlock.setColorMethod(WzCmEntityColor::kByBlock);
    ASSERT_EQ(pOther->setColor(byBlock), WzResult{eOk});
    ASSERT_EQ(pOther->getSubentColor(WzDbSubentityId(1, 1), color), WzResult{eOk});
    EXPECT_TRUE(color.isByBlock());
    normalizeModelColors(*pOther->model(), nullptr);
    double r = 0, g = 0, b = 0;
    // By block depends on where the block is inserted, so no RGB may be attached to the face.
    EXPECT_FALSE(static_cast<const ACIS::Face*>(pOther->model()->subentityAt(1, 1))->attachedRgb(r, g, b));
    // A true colour over the whole model.
    WzCmColor teal;
    teal.setRGB(0, 128, 128);
    const auto pThird = bodyOf(box());
    ASSERT_EQ(pThird->setColor(teal), WzResult{eOk});
    EXPECT_TRUE(pThird->hasTrueColorAttributes());
    // Asked of an edge on purpose: a colour set on the whole model must be seen there and not just
    // on faces.
    ASSERT_EQ(pThird->getSubentColor(WzDbSubentityId(2, 7), color), WzResult{eOk});
    EXPECT_EQ(color.color(), teal.color());
}

TEST(ModelerBodySubentities, DoubleSidedFacesMakeTheBoxOpen)
{
    const auto pBody = bodyOf(box());
    ASSERT_EQ(pBody->setFacesDoubleSided(true), WzResult{eOk});
    // Double-sided faces no longer bound a solid, so the kind goes from 2 to 4; clearing the flag
    // must bring 2 back, with no trace left in the model.
    EXPECT_EQ(pBody->bodyKind(), 4);
    ASSERT_EQ(pBody->setFacesDoubleSided(false), WzResult{eOk});
    EXPECT_EQ(pBody->bodyKind(), 2);
}

TEST(ModelerBodySubentities, HandlesNeedAPathThatFitsThem)
{
    const auto pBody = bodyOf(box());
    WzBrLoop loop;
    // The path names a face that exists, so it is the loop handle itself that cannot be set up
    // from a path.
    EXPECT_EQ(pBody->initBrEntity(loop, WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(1, 1))),
              WzResult{eNotApplicable});
    WzBrFace face;
    // A default path has no ids, which is reported before the subentity is looked at.
    EXPECT_EQ(pBody->initBrEntity(face, WzDbSubentityPath()), WzResult{eNullObjectId});
    WzBrBrep brep;
    EXPECT_TRUE(pBody->initBrep(brep));
    EXPECT_FALSE(brep.isNull());
    const auto pEmpty = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    // The handle was bound to the box just above. Setting it up from an empty body succeeds and
    // leaves it null, so success alone does not mean that there is something to walk.
    EXPECT_TRUE(pEmpty->initBrep(brep));
    EXPECT_TRUE(brep.isNull());
}

TEST(ModelerBodySubentities, UnitsScaleAndClear)
{
    const auto pBody = bodyOf(regionSat(1, 1, 0, 2, 2));
    struct Case
    {
        double scale;
        bool taken;
    };
    // Positive finite scales are taken, and so is -1, the single negative value accepted here; 0,
    // -2, NaN and infinity are refused. The order matters: 25.4 comes before the last two, so the
    // check below also proves that a refused scale leaves the held one alone.
    for (const Case& c : {Case{0.0, false}, Case{-2.0, false}, Case{-1.0, true}, Case{25.4, true},
                          Case{std::numeric_limits<double>::quiet_NaN(), false},
                          Case{std::numeric_limits<double>::infinity(), false}})
        EXPECT_EQ(pBody->setUnitsScale(c.scale), c.taken) << c.scale;
    double scale = 0;
    ASSERT_TRUE(pBody->getUnitsScale(scale));
    EXPECT_EQ(scale, 25.4);
    EXPECT_FALSE(pBody->isEmpty());
    // Clearing drops the model and the scale with it, so getUnitsScale fails afterwards and the
    // kind falls to 0.
    EXPECT_EQ(pBody->clear(), WzResult{eOk});
    EXPECT_TRUE(pBody->isNull());
    EXPECT_TRUE(pBody->isEmpty());
    EXPECT_FALSE(pBody->getUnitsScale(scale));
    EXPECT_EQ(pBody->bodyKind(), 0);
}

TEST(ModelerBodySubentities, TransformedBodyWritesAndReadsBackExactly)
{
    for (const std::string& sat : {box(), regionSat(0.5, -2, 3, 1, 4), wireSat()})
    {
        const auto pBody = bodyOf(sat);
        WzGeMatrix3d xform;
        // A body that was never transformed has no transform, which is reported as false rather
        // than as an identity matrix.
        EXPECT_FALSE(pBody->getTransformation(xform));
        // A rotation about an arbitrary axis, then a translation and scale.
        WzGeMatrix3d rotation, move, scale;
        rotation.setToRotation(0.7, WzGeVector3d(1, -2, 0.5).normal(), WzGePoint3d(3, 1, -4));
        move.setToTranslation(WzGeVector3d(-12.5, 0.125, 1e3));
        scale.setToScaling(2.5, WzGePoint3d(1, 2, 3));
        // Two separate calls, so that the second has to be combined with a transform already held.
        pBody->transformBy(rotation);
        pBody->transformBy(move * scale);
        ASSERT_TRUE(pBody->getTransformation(xform));
        // A later transform multiplies from the left: rotation first, then scale, then move. The
        // other order would give a different matrix. The tolerance allows for rounding, as the
        // products are grouped differently.
        EXPECT_TRUE(xform.isEqualTo(move * scale * rotation, WzGeTolerance(1e-9, 1e-9)));
        // The text form and the binary form are both tried, since numbers take a different route
        // through each.
        for (std::uint32_t format : {std::uint32_t(ACIS::File::kFormatSat), std::uint32_t(ACIS::File::kFormatSab | 21800)})
        {
            const WzMemoryStreamPtr pOut = newMemoryStream();
            ASSERT_EQ(pBody->writeModel(pOut.get(), format, true), WzResult{eOk});
            // Writing leaves the stream at its end, so without this the read would find nothing.
            pOut->rewind();
            const auto pBack = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
            ASSERT_EQ(pBack->readModel(pOut.get(), nullptr, true), WzResult{eOk});
            WzGeMatrix3d back;
            ASSERT_TRUE(pBack->getTransformation(back));
            // Compared without tolerance: what is written must carry enough digits to restore each
            // double to the last bit.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) EXPECT_EQ(back(i, j), xform(i, j)) << i << j;
            EXPECT_EQ(recordLines(*pBack->model()), recordLines(*pBody->model()));
        }
    }
}
// The plane of a region: its first corner and its normal, against a face
// reversed on its surface; a box answers its first face's plane, a wire
// none.
TEST(ModelerBodySubentities, PlaneOfTheFirstFace)
{
    std::string reversed = regionSat(0.5, -2, 3.25, 1, 4);
    const std::size_t at = reversed.find(" forward double out #");
    // Stops the test if the text is not found; replace would throw on npos.
    ASSERT_NE(at, std::string::npos);
    // The 8 characters replaced are " forward" with its leading space, so the rest of the record
    // stays as it was and just the face's sense flips.
    reversed.replace(at, 8, " reversed");
    struct Case
    {
        std::string sat;
        WzResult result;
        double nz;
    };
    // Reversing the face turns the normal from +z to -z on the same plane. An nz of 0.0 also
    // selects the box's checks below, as its first face stands upright.
    const Case kCases[] = {
        {regionSat(0.5, -2, 3.25, 1, 4), eOk, 1.0},
        {reversed, eOk, -1.0},
        {box(), eOk, 0.0},
        {wireSat(), eDegenerateGeometry, 0.0},
    };
    for (const Case& c : kCases)
    {
        const auto pBody = bodyOf(c.sat);
        WzGePlane plane;
        EXPECT_EQ(pBody->getPlane(plane), c.result);
        if (c.result != eOk) continue;
        EXPECT_NEAR(plane.normal().z, c.nz, 1e-12);
        if (c.nz != 0.0)
        {
            // The region lies at z = 3.25, so a point of its plane must have that z whichever way
            // the normal points.
            EXPECT_NEAR(plane.pointOnPlane().z, 3.25, 1e-12);
            // Moved with the body.
            WzGeMatrix3d move;
            move.setToTranslation(WzGeVector3d(0, 0, 10));
            pBody->transformBy(move);
            ASSERT_EQ(pBody->getPlane(plane), WzResult{eOk});
            // The plane follows the transform held by the body: 3.25 + 10 = 13.25.
            EXPECT_NEAR(plane.pointOnPlane().z, 13.25, 1e-12);
        }
        else
        {
            // The box's first face is at x = -1.25.
            EXPECT_NEAR(std::abs(plane.normal().x), 1.0, 1e-12);
            // This is the x of the corner passed to boxSat in box(), so the two must be changed
            // together.
            EXPECT_NEAR(plane.pointOnPlane().x, -1.25, 1e-12);
        }
    }
    const auto pEmpty = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    WzGePlane plane;
    // An empty body answers like a wire: there is no face to take a plane from.
    EXPECT_EQ(pEmpty->getPlane(plane), WzResult{eDegenerateGeometry});
    double length = -1;
    // The length of no edges is 0 and counts as success. Starting at -1 shows that the call really
    // writes it.
    EXPECT_EQ(pEmpty->edgesLength(length), WzResult{eOk});
    EXPECT_EQ(length, 0.0);
}
} // namespace modeler_body_subentities_test
