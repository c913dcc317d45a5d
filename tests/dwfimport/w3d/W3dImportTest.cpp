// 3D model sections: segments as blocks placed by references (the root in
// model space, Y up turned to Z up), their colours, visibility and matrices,
// includes, views, and the geometry each opcode makes; hostile streams end
// with a warning and keep what they made.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbSpline.h"
#include "database/hatch/WzDbHatch.h"
#include "database/meshes/WzDbFace.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/meshes/WzDbSolid.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/text/WzDbText.h"
#include "dwfimport/DwfImportResult.h"
#include "dwfimport/toolkit/W3dKitEvent.h"
#include "tests/dwfimport/DwfImportFixture.h"

namespace {

using DwfKit::W3dKitEvent;
using DwfKit::W3dOpcode;
using Entities = std::vector<WzSmartPtr<WzDbEntity>>;

constexpr double kW3Pi = 3.14159265358979323846;

// Builders of W3D events.
W3dKitEvent w3(W3dOpcode op, std::string name = {}, std::vector<float> points = {}, std::vector<float> values = {},
               std::vector<std::int64_t> integers = {}, std::vector<std::uint8_t> bytes = {})
{
    // The braces fill the event in the fixed order opcode, name, points, values, integers, bytes,
    // which the positional calls in the tests rely on. An argument left out arrives as an empty
    // list.
    return W3dKitEvent{op, std::move(name), std::move(points), std::move(values), std::move(integers), std::move(bytes)};
}
W3dKitEvent w3Open(const std::string& name) { return w3(W3dOpcode::kOpenSegment, name); }
W3dKitEvent w3Close() { return w3(W3dOpcode::kCloseSegment); }
W3dKitEvent w3Line(std::vector<float> points) { return w3(W3dOpcode::kLine, {}, std::move(points)); }
// Packs a shell as one event: the integers open with three counts, the face list follows, colours
// travel in the values and flags in the bytes. The face count is the caller's word and is not
// worked out from the list, so a test can state one that does not fit.
W3dKitEvent w3Shell(std::vector<float> points, std::vector<std::int64_t> faces, std::int64_t faceCount,
                    std::vector<std::uint8_t> flags = {}, std::vector<float> colours = {})
{
    // One quad over four points gives {4, 1, 5, 4, 0, 1, 2, 3}: 12 floats / 3 = 4 points, 1 face,
    // 5 list entries, then the list itself, whose first 4 is the corner count of the face.
    std::vector<std::int64_t> integers = {std::int64_t(points.size() / 3), faceCount, std::int64_t(faces.size())};
    integers.insert(integers.end(), faces.begin(), faces.end());
    return w3(W3dOpcode::kShell, {}, std::move(points), std::move(colours), std::move(integers), std::move(flags));
}
W3dKitEvent w3Translate(float x, float y, float z)
{
    // The offsets stand in elements 12 to 14, the last row, so points are multiplied as row
    // vectors.
    return w3(W3dOpcode::kModellingMatrix, {}, {}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}

// Runs a list of events through a whole import and then looks at the database it filled.
// importModel replaces the database and the importer, so the look-ups below and m_importer's
// counters tell of the latest import alone.
class W3dImportTest : public DwfImportTest
{
protected:
    // Imports a package of one sheet and one model section holding the events.
    std::int32_t importModel(std::vector<W3dKitEvent> events, const char16_t* mime = DwfKit::kMimeW3d,
                             std::uint64_t recordLimit = HV_DWF_IMPORT::kDwfRecordLimit)
    {
        DwfKit::DwfKitResource r;
        r.role = DwfKit::kRoleGraphics3d;
        r.mimeType = mime;
        r.w3dEvents = std::make_shared<const std::vector<W3dKitEvent>>(std::move(events));
        dwftest::DwfSheetBuilder model(u"m");
        model.type(DwfKit::DwfKitSection::kEModel).resource(r);
        dwftest::DwfSheetBuilder sheet(u"s");
        // The ordinary sheet has one polyline, which the importer counts as a record too; the
        // record limit test includes it in its sum.
        sheet.layoutName(u"Plan").resource(DwfKit::kRoleGraphics2d,
                                           dwftest::W2dEventsBuilder().polyline({{0, 0}, {100, 100}}).build());
        m_reader.setPackage(dwftest::DwfPackageBuilder().sheet(sheet).sheet(model));
        // A new database for each import keeps names free: blocks left by an earlier run would
        // otherwise be found by block(), and a test that imports in a loop could look at the wrong
        // "root".
        m_db = newDatabase();
        m_importer = newImporter(m_db.get(), "(DWF V06.00)PK");
        // Has to be set before import(), which counts against it while it runs.
        m_importer->recordLimit = recordLimit;
        return m_importer->import();
    }
    WzDbObjectId block(const char16_t* name) const
    {
        // A name that is not in the table comes back as a null id, which tests use to show that a
        // block was not made.
        const auto table = checkedCast<WzDbBlockTable>(m_db->blockTableId().openOrThrow(WzDb::kForRead).get());
        return table->getAt(WzString(name));
    }
    static Entities entitiesOf(const WzDbObjectId& blockId)
    {
        Entities out;
        // A null id gives an empty list, so a size of 0 does not by itself tell a missing block
        // from an empty one; where that matters, check block() as well.
        if (blockId.isNull()) return out;
        const auto b = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get());
        // The iterator's order is the order in which tests index the result, such as e[0] to e[13]
        // for the curves.
        for (WzDbObjectIteratorPtr it = b->newIterator(); !it->done(); it->step())
            out.push_back(checkedCast<WzDbEntity>(it->objectId().openOrThrow(WzDb::kForRead).get()));
        return out;
    }
    Entities blockEntities(const char16_t* name) const { return entitiesOf(block(name)); }
    Entities modelSpace() const { return entitiesOf(m_db->modelSpaceBlockId()); }
    // The corners of the mesh's faces, as its explode gives them.
    static std::vector<std::vector<WzGePoint3d>> faceCorners(const WzDbEntity* pMesh)
    {
        std::vector<std::vector<WzGePoint3d>> out;
        WzArray<WzRxObjectPtr> pieces;
        // EXPECT and not ASSERT, because ASSERT leaves with a plain return, which a function that
        // returns a value does not allow.
        EXPECT_EQ(pMesh->explode(pieces), eOk);
        for (const auto& p : pieces)
            if (auto* pFace = dynamic_cast<WzDbFace*>(p.get()))
            {
                // Four corners are read for triangles as well. The area sums in ShellFaces come
                // out right because the fourth corner of a triangle adds no area to them.
                out.emplace_back(4);
                for (std::uint16_t i = 0; i < 4; ++i) pFace->getVertexAt(i, out.back()[i]);
            }
        return out;
    }

    WzDbDatabasePtr m_db;
    WzSmartPtr<HV_DWF_IMPORT::DwfImporter> m_importer;
    dwftest::DwfTestReader m_reader;
};

// Walks through the return codes of import() for a model section: unreadable type, good stream, no
// stream at all, and the option turned off.
TEST_F(W3dImportTest, SectionResults)
{
    // The events are the same good ones as in the next import; the mime type alone makes the
    // difference.
    EXPECT_EQ(importModel({w3Open("model"), w3Line({0, 1, 0, 0, 2, 0}), w3Close()}, DwfKit::kMimeW3dUnreadable),
              HV_DWF_IMPORT::importUnreadableStream);
    EXPECT_TRUE(block(u"model").isNull()) << "nothing is read";
    EXPECT_EQ(importModel({w3Open("model"), w3Line({0, 1, 0, 0, 2, 0}), w3Close()}), HV_DWF_IMPORT::importOk);
    EXPECT_FALSE(block(u"model").isNull());
    // A model section without its stream: 3, which ends the import.
    dwftest::DwfSheetBuilder bare(u"m");
    bare.type(DwfKit::DwfKitSection::kEModel);
    m_reader.setPackage(dwftest::DwfPackageBuilder().sheet(bare));
    m_db = newDatabase();
    m_importer = newImporter(m_db.get(), "(DWF V06.00)PK");
    EXPECT_EQ(m_importer->import(), HV_DWF_IMPORT::importBadFile);
    // "ImportW3d" off: the section is not looked at.
    m_importer = newImporter(m_db.get(), "(DWF V06.00)PK");
    // The package is still the one without a stream that gave importBadFile just above, so
    // importOk here shows that the option is tested before the stream is missed.
    putVariant(*m_importer, u"ImportW3d", boolVariant(false));
    EXPECT_EQ(m_importer->import(), HV_DWF_IMPORT::importOk);
}

// The block keeps the stream's own coordinates and the turn from Y up to Z up sits in the
// reference alone. Turning the geometry as well would apply it twice.
TEST_F(W3dImportTest, ARootSegmentIsPlacedYUpInModelSpace)
{
    ASSERT_EQ(importModel({w3Open("model"), w3Line({0, 1, 0, 0, 2, 0}), w3Close()}), 0);
    const Entities inBlock = blockEntities(u"model");
    // ASSERT stops the test here when the size is wrong, so the index on the next lines stays
    // within the list.
    ASSERT_EQ(inBlock.size(), 1u);
    const auto line = checkedCast<WzDbLine>(inBlock[0].get());
    EXPECT_NEAR((line->startPoint()).distanceTo(WzGePoint3d(0, 1, 0)), 0.0, 1e-9);
    const Entities model = modelSpace();
    // One entity and no more: the polyline of the sheet does not land in model space.
    ASSERT_EQ(model.size(), 1u);
    const auto ref = checkedCast<WzDbBlockReference>(model[0].get());
    EXPECT_EQ(ref->blockTableRecord(), block(u"model"));
    WzGePoint3d a = line->startPoint(), b = line->endPoint();
    a.transformBy(ref->blockTransform());
    b.transformBy(ref->blockTransform());
    EXPECT_NEAR(a.distanceTo(WzGePoint3d(0, 0, 1)), 0.0, 1e-12);
    EXPECT_NEAR(b.distanceTo(WzGePoint3d(0, 0, 2)), 0.0, 1e-12);
    // A stream point (x, y, z) lands at (x, -z, y).
    WzGePoint3d p(3, 5, 7);
    p.transformBy(ref->blockTransform());
    EXPECT_NEAR(p.distanceTo(WzGePoint3d(3, -7, 5)), 0.0, 1e-12);
    // The close event took the root off the stack, so nothing is left open after the import.
    EXPECT_TRUE(m_importer->openSegments.empty());
}

// Covers how a segment name becomes a block name, how includes find their segment, and that a
// segment of the library kind gets a block but no reference where it is opened.
TEST_F(W3dImportTest, NamesKeysLibrariesAndIncludes)
{
    ASSERT_EQ(importModel({w3Open("root"),
                           w3Open("a/b?c"), w3Line({0, 0, 0, 1, 0, 0}), w3Close(),
                           w3Open("_Include Library_x"), w3Line({0, 0, 0, 0, 1, 0}), w3Close(),
                           w3Open("user"),
                           w3(W3dOpcode::kIncludeSegment, "a/b?c"),
                           w3(W3dOpcode::kIncludeSegment, "a_b_c"),
                           w3(W3dOpcode::kIncludeSegment, "never opened"),
                           w3(W3dOpcode::kStyleSegment, "_Include Library_x"),
                           // The segment it lies in: skipped with a warning.
                           w3(W3dOpcode::kIncludeSegment, "root"),
                           w3Close(),
                           w3Close(),
                           // A second segment of a name already used.
                           w3Open("root"), w3Close()}),
              0);
    // The characters / and ? are each replaced by an underscore in the block's name.
    EXPECT_FALSE(block(u"a_b_c").isNull());
    EXPECT_TRUE(block(u"a/b?c").isNull());
    // The root holds references to a_b_c and user, not to the library.
    const Entities root = blockEntities(u"root");
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(checkedCast<WzDbBlockReference>(root[0].get())->blockTableRecord(), block(u"a_b_c"));
    EXPECT_EQ(checkedCast<WzDbBlockReference>(root[1].get())->blockTableRecord(), block(u"user"));
    const Entities user = blockEntities(u"user");
    // Five include and style events leave two references: a/b?c and a_b_c yield one between them,
    // the name never opened yields none, the style segment yields one, and the root is refused
    // because it is still open.
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(checkedCast<WzDbBlockReference>(user[0].get())->blockTableRecord(), block(u"a_b_c"));
    EXPECT_EQ(checkedCast<WzDbBlockReference>(user[1].get())->blockTableRecord(), block(u"_Include Library_x"));
    // The one warning is for the include of the open root; an include of an unknown name passes
    // without one.
    EXPECT_EQ(m_importer->warningCount, 1u);
    // The second top-level "root" becomes a block named root1 and gets a reference of its own,
    // which is why model space holds two.
    EXPECT_FALSE(block(u"root1").isNull());
    EXPECT_EQ(modelSpace().size(), 2u);
}

// The number of lines tells the blocks apart. The second "a" takes a1; the third would take a2,
// but a segment of that very name holds it, so it goes on to a3.
TEST_F(W3dImportTest, SegmentsOfOneNameTakeTheNextFreeNumbers)
{
    ASSERT_EQ(importModel({w3Open("a"), w3Close(), w3Open("a2"), w3Close(), w3Open("a"), w3Line({0, 0, 0, 1, 0, 0}),
                           w3Close(), w3Open("a"), w3Line({0, 0, 0, 1, 0, 0}), w3Line({0, 0, 0, 1, 0, 0}), w3Close()}),
              HV_DWF_IMPORT::importOk);
    EXPECT_EQ(blockEntities(u"a").size(), 0u);
    EXPECT_EQ(blockEntities(u"a2").size(), 0u);
    EXPECT_EQ(blockEntities(u"a1").size(), 1u);
    EXPECT_EQ(blockEntities(u"a3").size(), 2u);
}

TEST_F(W3dImportTest, AnIncludeTakesAMatrixThatComesAfterIt)
{
    // A shear (x + y) after the include: the reference cannot take it, its
    // line is placed sheared in its stead.
    const W3dKitEvent shear =
        w3(W3dOpcode::kModellingMatrix, {}, {}, {1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ASSERT_EQ(importModel({w3Open("a"), w3Line({0, 0, 0, 0, 1, 0}), w3Close(), w3Open("b"),
                           w3(W3dOpcode::kIncludeSegment, "a"), shear, w3Close()}),
              HV_DWF_IMPORT::importOk);
    const Entities b = blockEntities(u"b");
    ASSERT_EQ(b.size(), 1u);
    // A block reference here would mean that the include was placed at once, without waiting for
    // the matrix that follows it in the same segment.
    const auto* pLine = dynamic_cast<const WzDbLine*>(b[0].get());
    ASSERT_NE(pLine, nullptr);
    EXPECT_NEAR(pLine->startPoint().distanceTo(WzGePoint3d(0, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(pLine->endPoint().distanceTo(WzGePoint3d(1, 1, 0)), 0.0, 1e-12);
}

// Colour and visibility events carry a mask of the kinds they apply to. As the checks show, 0x04
// reaches lines and 0x01 reaches faces, and a child segment starts from the state of its parent.
TEST_F(W3dImportTest, ColoursVisibilityAndMatricesByKind)
{
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    ASSERT_EQ(importModel({w3Open("root"),
                           w3(W3dOpcode::kColorRgb, {}, {}, {0.5f, 0.25f, 1.0f}, {0x04}),
                           w3Line({0, 0, 0, 1, 0, 0}),
                           w3Shell(square, {4, 0, 1, 2, 3}, 1),
                           w3Open("child"),
                           w3(W3dOpcode::kColorRgb, {}, {}, {1.0f, 0.0f, 0.0f}, {0x01}),
                           w3(W3dOpcode::kVisibility, {}, {}, {}, {0x05, 0x01}),
                           w3Line({0, 0, 0, 1, 0, 0}),
                           w3Shell(square, {4, 0, 1, 2, 3}, 1),
                           w3(W3dOpcode::kText, {}, {0, 0, 0}, {}, {0}, {'a'}),
                           w3Close(),
                           w3Close()}),
              0);
    const Entities root = blockEntities(u"root");
    // The line, the mesh and the reference to the child, in stream order.
    ASSERT_EQ(root.size(), 3u);
    const WzCmColor lineColour = root[0]->colorWithColorBook();
    // The channels are cut and not rounded: 0.5 * 255 = 127.5 gives 127, and 0.25 * 255 = 63.75
    // gives 63.
    EXPECT_EQ(lineColour.red(), 127);
    EXPECT_EQ(lineColour.green(), 63);
    EXPECT_EQ(lineColour.blue(), 255);
    EXPECT_NE(root[1]->colorWithColorBook().blue(), 255) << "faces keep their colour";
    const Entities child = blockEntities(u"child");
    ASSERT_EQ(child.size(), 3u);
    // The child's colour event names 0x01 only, yet its line turns red too: the kind 0x04 named by
    // the parent still counts, and the latest colour goes to all kinds named.
    EXPECT_EQ(child[0]->colorWithColorBook().red(), 255) << "one colour for every kind named so far";
    EXPECT_EQ(child[1]->colorWithColorBook().red(), 255);
    // The event {0x05, 0x01} is a mask followed by values: 0x05 touches lines and faces, and of
    // those two bits 0x01 leaves just the faces on. Text is in neither bit and keeps its state.
    EXPECT_EQ(child[0]->visibility(), 1) << "lines invisible";
    EXPECT_EQ(child[1]->visibility(), 0) << "faces visible";
    EXPECT_EQ(child[2]->visibility(), 0) << "text untouched";
}

// A matrix applies to the whole segment, whatever was drawn before it, and multiplies with the one
// inherited from the parent. Moving an entity a second time would show as a doubled offset.
TEST_F(W3dImportTest, AModellingMatrixMovesEveryEntityOfItsSegmentOnce)
{
    ASSERT_EQ(importModel({w3Open("root"), w3Line({0, 0, 0, 1, 0, 0}), w3Translate(10, 20, 30),
                           w3Line({0, 0, 0, 1, 0, 0}), w3Open("child"), w3Line({0, 0, 0, 1, 0, 0}),
                           w3Translate(1, 2, 3), w3Line({0, 0, 0, 1, 0, 0}), w3Close(), w3Close()}),
              0);
    const Entities root = blockEntities(u"root");
    ASSERT_EQ(root.size(), 3u);
    EXPECT_NEAR((checkedCast<WzDbLine>(root[0].get())->startPoint()).distanceTo(WzGePoint3d(10, 20, 30)), 0.0, 1e-9) << "made before it";
    EXPECT_NEAR((checkedCast<WzDbLine>(root[1].get())->startPoint()).distanceTo(WzGePoint3d(10, 20, 30)), 0.0, 1e-9) << "made after it";
    const Entities child = blockEntities(u"child");
    ASSERT_EQ(child.size(), 2u);
    // Parent (10, 20, 30) plus child (1, 2, 3), stored in the child's own entities, both for the
    // line before the child's matrix and for the one after it.
    EXPECT_NEAR((checkedCast<WzDbLine>(child[0].get())->startPoint()).distanceTo(WzGePoint3d(11, 22, 33)), 0.0, 1e-9);
    EXPECT_NEAR((checkedCast<WzDbLine>(child[1].get())->startPoint()).distanceTo(WzGePoint3d(11, 22, 33)), 0.0, 1e-9);
    // The parent's entities are not moved by the child's matrix.
    EXPECT_NEAR((checkedCast<WzDbLine>(root[0].get())->startPoint()).distanceTo(WzGePoint3d(10, 20, 30)), 0.0, 1e-9);
}

// Feeds shells with different face lists and checks the number of faces made and the area they
// cover, so that a hole left filled or an overlap shows even when the count is right.
TEST_F(W3dImportTest, ShellFaces)
{
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // A pentagon tilted out of every axis plane.
    std::vector<float> pentagon;
    for (int i = 0; i < 5; ++i)
    {
        const double a = 2 * kW3Pi * i / 5;
        const double x = std::cos(a), y = std::sin(a);
        // A linear map of the unit circle, so the five points stay in one plane although none of
        // the axes is normal to it.
        pentagon.insert(pentagon.end(), {float(x), float(0.6 * y), float(0.8 * y + 0.3 * x)});
    }
    // Points 0 to 3 are a 4 x 4 square, points 4 to 7 a 2 x 2 square inside it.
    const std::vector<float> framed = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0, 1, 1, 0, 3, 1, 0, 3, 3, 0, 1, 3, 0};
    // An area of 0.0 means that the loop does not check it; the pentagon's is worked out after the
    // loop.
    struct Case
    {
        const char* what;
        W3dKitEvent shell;
        std::size_t faces;
        double area;
    };
    // A negative corner count marks a hole in the face before it and is included in the face
    // count. The framed square covers 16 - 4 = 12 and takes 8 + 2 - 2 = 8 triangles. In the last
    // case the empty face, the hole without a face and the triangle using point 9 of 4 are
    // dropped, which leaves one triangle of area 0.5.
    const Case cases[] = {
        {"a quad", w3Shell(square, {4, 0, 1, 2, 3}, 1), 1, 1.0},
        {"two triangles", w3Shell(square, {3, 0, 1, 2, 3, 0, 2, 3}, 2), 2, 1.0},
        {"a pentagon fanned", w3Shell(pentagon, {5, 0, 1, 2, 3, 4}, 1), 3, 0.0},
        {"a square with a hole", w3Shell(framed, {4, 0, 1, 2, 3, -4, 4, 5, 6, 7}, 2), 8, 12.0},
        {"counts 0 and negative, an index outside", w3Shell(square, {0, -3, 0, 1, 2, 3, 0, 1, 9, 3, 0, 1, 2}, 4), 1, 0.5},
    };
    for (const Case& k : cases)
    {
        ASSERT_EQ(importModel({w3Open("root"), k.shell, w3Close()}), 0) << k.what;
        const Entities root = blockEntities(u"root");
        ASSERT_EQ(root.size(), 1u) << k.what;
        ASSERT_TRUE(dynamic_cast<const WzDbPolyFaceMesh*>(root[0].get())) << k.what;
        const auto corners = faceCorners(root[0].get());
        EXPECT_EQ(corners.size(), k.faces) << k.what;
        double area = 0.0;
        // The two triangles 0-1-2 and 0-2-3 make up a quad; for a triangular face the second one
        // has no area.
        for (const auto& c : corners)
            area += 0.5 * ((c[1] - c[0]).crossProduct(c[2] - c[0]).length() +
                           (c[2] - c[0]).crossProduct(c[3] - c[0]).length());
        if (k.area > 0.0)
        {
            EXPECT_NEAR(area, k.area, 1e-6) << k.what;
        }
    }
    // The pentagon's triangles cover it: its area by the shoelace in its plane.
    ASSERT_EQ(importModel({w3Open("root"), w3Shell(pentagon, {5, 0, 1, 2, 3, 4}, 1), w3Close()}), 0);
    double area = 0.0;
    // The corners are returned by value, so it does no harm that the list of entities is gone once
    // the call is over.
    for (const auto& c : faceCorners(blockEntities(u"root")[0].get()))
        area += 0.5 * (c[1] - c[0]).crossProduct(c[2] - c[0]).length();
    // Half the length of the summed cross products of neighbouring points is the area of a flat
    // outline in any plane; the modulo closes the ring from point 4 back to point 0.
    WzGeVector3d sum;
    for (int i = 0; i < 5; ++i)
    {
        const auto p = [&](int j) {
            return WzGeVector3d(pentagon[3 * (j % 5)], pentagon[3 * (j % 5) + 1], pentagon[3 * (j % 5) + 2]);
        };
        sum += p(i).crossProduct(p(i + 1));
    }
    EXPECT_NEAR(area, 0.5 * sum.length(), 1e-5);
    // Speaks for the last pentagon import only, as the importers of the cases above have been
    // replaced.
    EXPECT_EQ(m_importer->warningCount, 0u);
}

TEST_F(W3dImportTest, AFaceOfTooManyPointsToTriangulateIsSkippedAndCounted)
{
    // Two stars, of 4,096 and 4,097 points: one mesh of the first one's
    // triangles, the second counted in the warning.
    std::vector<float> points;
    std::vector<std::int64_t> faces;
    for (const int n : {4096, 4097})
    {
        const auto first = std::int64_t(points.size() / 3);
        // Face indices count from the start of the shell's shared point list, so the start is
        // taken before the points go in: 0 for the first star and 4096 for the second.
        faces.push_back(n);
        for (int i = 0; i < n; ++i)
        {
            // Alternating radii make a concave outline, so the face needs a true triangulation.
            const double a = 2 * kW3Pi * i / n, r = (i % 2) ? 1.0 : 0.5;
            points.insert(points.end(), {float(r * std::cos(a)), float(r * std::sin(a)), 0.0f});
            faces.push_back(first + i);
        }
    }
    ASSERT_EQ(importModel({w3Open("root"), w3Shell(points, faces, 2), w3Close()}), 0);
    EXPECT_EQ(m_importer->warningCount, 1u);
    const Entities root = blockEntities(u"root");
    ASSERT_EQ(root.size(), 1u);
    // An outline of n points gives n - 2 triangles: 4096 - 2 = 4094, all from the first star.
    EXPECT_EQ(faceCorners(root[0].get()).size(), 4094u);
}

TEST_F(W3dImportTest, AShellsVerticesAndFacesCountInTheRecordLimit)
{
    // The sheet's polyline and the segment are 2 records; a quad's mesh is 1
    // + 4 vertices + 1 face: a limit of 8 takes the first quad, not the second.
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // The stream stops with the root still open; its block and what it holds are kept all the
    // same. The second quad would need 8 + 6 = 14 records.
    ASSERT_EQ(importModel({w3Open("root"), w3Shell(square, {4, 0, 1, 2, 3}, 1), w3Shell(square, {4, 0, 1, 2, 3}, 1)},
                          DwfKit::kMimeW3d, 8),
              HV_DWF_IMPORT::importOk);
    EXPECT_EQ(blockEntities(u"root").size(), 1u);
    EXPECT_EQ(m_importer->recordsMade, 8u);
    EXPECT_EQ(m_importer->warningCount, 1u);
}

// Point indices do not fit 16 bits in large shells, and a single mesh takes no more than 32,767
// vertices, so the importer has to renumber points and split the shell.
TEST_F(W3dImportTest, AShellPastSixteenBits)
{
    // 70,001 points, one triangle using point 70,000: its corner is that point.
    std::vector<float> many;
    for (int i = 0; i <= 70000; ++i) many.insert(many.end(), {float(i), float(i % 7), 0.0f});
    ASSERT_EQ(importModel({w3Open("root"), w3Shell(many, {3, 0, 1, 70000}, 1), w3Close()}), 0);
    const auto corners = faceCorners(blockEntities(u"root")[0].get());
    ASSERT_EQ(corners.size(), 1u);
    // An index cut to 16 bits would be 70000 - 65536 = 4464 and give the point (4464, 5, 0).
    // Floats hold whole numbers of this size exactly, hence the small tolerance.
    EXPECT_NEAR((corners[0][2]).distanceTo(WzGePoint3d(70000, 70000 % 7, 0)), 0.0, 1e-9);
    // 40,000 triangles over 40,002 points of a strip: more than one mesh.
    std::vector<float> strip;
    std::vector<std::int64_t> faces;
    for (int i = 0; i < 40002; ++i) strip.insert(strip.end(), {float(i / 2), float(i % 2), 0.0f});
    // Triangle i uses points i to i + 2, so the last one, 39999, ends at point 40001, the last of
    // the 40,002.
    for (int i = 0; i < 40000; ++i) faces.insert(faces.end(), {3, i, i + 1, i + 2});
    ASSERT_EQ(importModel({w3Open("root"), w3Shell(strip, faces, 40000), w3Close()}), 0);
    const Entities meshes = blockEntities(u"root");
    // Two meshes suffice because neighbouring triangles share vertices: 40,000 * 3 = 120,000
    // separate corners would need four meshes of 32,767.
    ASSERT_EQ(meshes.size(), 2u);
    std::size_t total = 0;
    for (const auto& m : meshes)
    {
        const auto pMesh = checkedCast<WzDbPolyFaceMesh>(m.get());
        EXPECT_LE(pMesh->numVertices(), 32767);
        total += std::size_t(pMesh->numFaces());
    }
    // No triangle is lost or made twice where the shell is split.
    EXPECT_EQ(total, 40000u);
}

// One segment holds a sample of the curve, polygon and text opcodes, and the checks go by
// position. An event may make two entities or none, so a new event in the middle shifts the
// indices after it.
TEST_F(W3dImportTest, CurvesAndText)
{
    // UTF-16 with the low byte first: 0x0041 and 0x20AC.
    const std::vector<std::uint8_t> wide = {0x41, 0x00, 0xAC, 0x20};  // "A€"
    ASSERT_EQ(importModel({w3Open("root"),
                           w3(W3dOpcode::kCircle, {}, {0, 0, 0, 1, 1, 1, 2, 2, 2}),
                           w3(W3dOpcode::kCircularArc, {}, {1, 0, 0, 0, 1, 0, -1, 0, 0}),
                           w3(W3dOpcode::kCircularWedge, {}, {1, 0, 0, 0, 1, 0, -1, 0, 0}),
                           w3(W3dOpcode::kEllipse, {}, {0, 0, 0, 2, 0, 0, 0, 1, 0}),
                           w3(W3dOpcode::kEllipse, {}, {0, 0, 0, 2, 0, 0, 0, 3, 0}),
                           w3(W3dOpcode::kEllipticalArc, {}, {0, 0, 0, 2, 0, 0, 0, 1, 0}, {0.25f, 0.5f}),
                           w3(W3dOpcode::kNurbsCurve, {}, {0, 0, 0, 1, 1, 0, 2, 0, 0}, {1, 0.5f, 1, 0, 0, 0, 1, 1, 1},
                              {0x03, 2, 3}),
                           w3(W3dOpcode::kNurbsCurve, {}, {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0}, {}, {0x00, 2, 4}),
                           w3(W3dOpcode::kPolygon, {}, {0, 0, 0, 1, 0, 0, 1, 1, 0}, {}, {3}),
                           w3(W3dOpcode::kPolygon, {}, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 2, 0}, {}, {5}),
                           w3(W3dOpcode::kTextFont, "Arial", {}, {2.5f, 0, 1, 0}, {0x0003}),
                           w3(W3dOpcode::kTextWithEncoding, {}, {1, 2, 3}, {}, {5}, wide),
                           w3(W3dOpcode::kText, {}, {1, 2, 3}, {}, {0}, {'h', 'i'}),
                           w3Close()}),
              0);
    const Entities e = blockEntities(u"root");
    // The arc and the wedge leave one entity between them, e[1]; the ellipses give a curve and a
    // hatch each, the three-point polygon a polyline and a solid, the five-point one a polyline
    // alone, and the font event no entity.
    ASSERT_EQ(e.size(), 14u);
    const auto line = checkedCast<WzDbLine>(e[0].get());
    // No circle passes through three points on a line, so the first and last points are joined
    // instead.
    EXPECT_NEAR((line->endPoint()).distanceTo(WzGePoint3d(2, 2, 2)), 0.0, 1e-9) << "collinear: a line";
    const auto arc = checkedCast<WzDbArc>(e[1].get());
    EXPECT_NEAR(arc->radius(), 1.0, 1e-12);
    EXPECT_NEAR(arc->center().distanceTo(WzGePoint3d(0, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(arc->startAngle(), 0.0, 1e-9);
    EXPECT_NEAR(arc->endAngle(), kW3Pi, 1e-9);
    EXPECT_NEAR(std::fabs(arc->normal().z), 1.0, 1e-12);
    const auto full = checkedCast<WzDbEllipse>(e[2].get());
    EXPECT_NEAR(full->radiusRatio(), 0.5, 1e-12);
    EXPECT_NEAR(full->normal().z, 1.0, 1e-12);
    const auto hatch = checkedCast<WzDbHatch>(e[3].get());
    EXPECT_TRUE(hatch->associative());
    // The second axis (3) is longer than the first (2), and the ratio ends as 1.0, neither 1.5
    // nor, with swapped axes, 2 / 3.
    EXPECT_NEAR(checkedCast<WzDbEllipse>(e[4].get())->radiusRatio(), 1.0, 1e-12);
    EXPECT_TRUE(dynamic_cast<const WzDbHatch*>(e[5].get()));
    const auto part = checkedCast<WzDbEllipse>(e[6].get());
    // The values are fractions of a full turn: 0.25 * 2 pi = pi / 2 and 0.5 * 2 pi = pi.
    EXPECT_NEAR(part->startAngle(), kW3Pi / 2, 1e-6);
    EXPECT_NEAR(part->endAngle(), kW3Pi, 1e-6);
    // The integers are flags, degree and number of points. With 0x03 the values hold 3 weights and
    // then 3 + 2 + 1 = 6 knots; the next curve has flags of 0 and no values, so it is not rational
    // and its knots must come from the importer.
    EXPECT_TRUE(checkedCast<WzDbSpline>(e[7].get())->isRational());
    const auto clamped = checkedCast<WzDbSpline>(e[8].get());
    EXPECT_FALSE(clamped->isRational());
    EXPECT_EQ(clamped->numControlPoints(), 4);
    EXPECT_TRUE(dynamic_cast<const WzDb3dPolyline*>(e[9].get()));
    const auto solid = checkedCast<WzDbSolid>(e[10].get());
    const WzGePoint3d corner = solid->getPointAt(2);
    EXPECT_NEAR((corner).distanceTo(WzGePoint3d(1, 1, 0)), 0.0, 1e-9);
    EXPECT_TRUE(dynamic_cast<const WzDb3dPolyline*>(e[11].get()));
    EXPECT_FALSE(dynamic_cast<const WzDbSolid*>(e[12].get())) << "five points: no solid";
    const auto wideText = checkedCast<WzDbText>(e[12].get());
    EXPECT_EQ(wideText->textString(), WzString(u"A\u20AC"));
    EXPECT_NEAR(wideText->height(), 2.5, 1e-6);
    const auto narrow = checkedCast<WzDbText>(e[13].get());
    EXPECT_EQ(narrow->textString(), WzString(u"hi"));
    // The text font's style serves the text and ends as TEXTSTYLE.
    EXPECT_EQ(narrow->textStyle(), m_db->getTEXTSTYLE());
    EXPECT_EQ(narrow->textStyle(), m_importer->fontTable.currentStyle(*m_importer));
    EXPECT_GE(m_importer->fontTable.currentFont, 0);
    EXPECT_EQ(m_importer->warningCount, 0u);
}

TEST_F(W3dImportTest, ViewsAndTheActiveCamera)
{
    ASSERT_EQ(importModel({w3Open("root"),
                           w3(W3dOpcode::kView, "Front", {0, 0, 10, 0, 0, 0, 0, 1, 0}, {4, 3}, {0}),
                           w3(W3dOpcode::kView, "Front", {0, 10, 0, 0, 0, 0, 0, 0, 1}, {8, 6}, {1}),
                           w3(W3dOpcode::kCamera, {}, {0, 10, 0, 0, 0, 0, 0, 0, 1}, {8, 6}, {0}),
                           w3Close()}),
              0);
    const auto table = checkedCast<WzDbSymbolTable>(m_db->viewTableId().openOrThrow(WzDb::kForRead).get());
    const auto view = checkedCast<WzDbViewTableRecord>(table->getAt(WzString(u"Front")).openOrThrow(WzDb::kForRead).get());
    // The first "Front" had a width of 4, so a later view of the same name overwrites the record.
    EXPECT_EQ(view->width(), 8.0);
    // The second view's integer 1 turns perspective on; the unnamed camera after it carries 0 and
    // leaves the named record alone.
    EXPECT_TRUE(view->perspectiveEnabled());
    // The direction runs from the target to the camera, (0, 10, 0) - (0, 0, 0), and stays in the
    // stream's axes; turned to Z up it would be (0, 0, 1).
    EXPECT_NEAR((view->viewDirection().normal() - WzGeVector3d(0, 1, 0)).length(), 0.0, 1e-12);
}

// A stream that breaks off still returns importOk, with what came before the bad event in the
// block and nothing after it.
TEST_F(W3dImportTest, HostileStreamsEndWithAWarningAndKeepWhatTheyMade)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<W3dKitEvent> deep;
    for (int i = 0; i < 100000; ++i) deep.push_back(w3Open("s" + std::to_string(i)));
    struct Case
    {
        const char* what;
        std::vector<W3dKitEvent> events;
        std::size_t rootEntities;
    };
    W3dKitEvent huge = w3Shell({0, 0, 0, 1, 0, 0, 1, 1, 0}, {3, 0, 1, 2}, 1);
    // The count is overwritten after packing while the point list stays at three points, so the
    // claim of 2^31 is not backed by data.
    huge.integers[0] = std::int64_t(1) << 31;
    W3dKitEvent longList = w3Shell({0, 0, 0, 1, 0, 0, 1, 1, 0}, {3, 0, 1, 2}, std::int64_t(1) << 31);
    // The case of opcodes before any segment has to stay last: the warning count after the loop
    // belongs to the last import, and this is the one expected to have none.
    const Case cases[] = {
        {"a NaN", {w3Open("root"), w3Line({0, 0, 0, 1, 0, 0}), w3Line({0, nan, 0, 1, 0, 0}), w3Line({0, 0, 0, 1, 0, 0})}, 1},
        {"a point count of 2^31", {w3Open("root"), w3Line({0, 0, 0, 1, 0, 0}), huge}, 1},
        {"a face count of 2^31", {w3Open("root"), longList}, 1},
        {"a polyline short of its count", {w3Open("root"), w3(W3dOpcode::kPolyline, {}, {0, 0, 0}, {}, {4})}, 0},
        {"opcodes before any segment", {w3Line({0, 0, 0, 1, 0, 0}), w3Close(), w3Open("root")}, 0},
    };
    for (const Case& k : cases)
    {
        ASSERT_EQ(importModel(k.events), 0) << k.what;
        EXPECT_EQ(blockEntities(u"root").size(), k.rootEntities) << k.what;
    }
    EXPECT_EQ(m_importer->warningCount, 0u) << "opcodes without a segment are ignored";
    ASSERT_EQ(importModel(deep), 0);
    EXPECT_EQ(m_importer->warningCount, 1u);
    // Nesting is cut at 256 levels, s0 to s255; the open event after that ends the stream with one
    // warning instead of going 100,000 deep.
    EXPECT_FALSE(block(u"s255").isNull());
    EXPECT_TRUE(block(u"s256").isNull());
}

// Matrices multiply up within a segment. A product that is not finite, or that flattens space,
// ends the stream and must not reach the entities already made.
TEST_F(W3dImportTest, MatricesThatFlattenOrOverflowEndTheStreamWithFinitePoints)
{
    // Each factor fits a float. Eight of them multiply to 1e304, which a double still holds; the
    // ninth gives 1e342, past its limit of about 1.8e308, so the cases need all nine.
    const W3dKitEvent huge =
        w3(W3dOpcode::kModellingMatrix, {}, {}, {1e38f, 0, 0, 0, 0, 1e38f, 0, 0, 0, 0, 1e38f, 0, 0, 0, 0, 1});
    const W3dKitEvent flat = w3(W3dOpcode::kModellingMatrix, {}, {}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    const W3dKitEvent zero = w3(W3dOpcode::kModellingMatrix, {}, {}, std::vector<float>(16, 0.0f));
    const W3dKitEvent line = w3Line({0, 0, 0, 1, 1, 1});
    struct Case
    {
        const char* what;
        std::vector<W3dKitEvent> events;
        std::size_t rootEntities;
    };
    // The count is that of the lines before the bad matrix: the line that follows it is not made,
    // and the one before it stays.
    const Case cases[] = {
        {"products past the doubles, then a line", {w3Open("root"), huge, huge, huge, huge, huge, huge, huge, huge, huge, line}, 0},
        {"a line, then products past the doubles", {w3Open("root"), line, huge, huge, huge, huge, huge, huge, huge, huge, huge}, 1},
        {"a matrix of zeros between two lines", {w3Open("root"), line, zero, line}, 1},
        {"a matrix flattening z after a line", {w3Open("root"), line, flat, line}, 1},
    };
    for (const Case& k : cases)
    {
        ASSERT_EQ(importModel(k.events), HV_DWF_IMPORT::importOk) << k.what;
        EXPECT_EQ(m_importer->warningCount, 1u) << k.what;
        const Entities root = blockEntities(u"root");
        ASSERT_EQ(root.size(), k.rootEntities) << k.what;
        for (const auto& e : root)
        {
            const auto* pLine = dynamic_cast<const WzDbLine*>(e.get());
            ASSERT_NE(pLine, nullptr) << k.what;
            for (const WzGePoint3d& p : {pLine->startPoint(), pLine->endPoint()})
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << k.what;
            // The normal is checked apart from the end points because a degenerate transform can
            // spoil it while the points remain finite.
            EXPECT_TRUE(std::isfinite(pLine->normal().length())) << k.what;
        }
    }
}

TEST_F(W3dImportTest, ASegmentOpenedInsideOneOfItsNameIsABlockOfItsOwn)
{
    // The first close ends the inner A and makes the outer one current again, so the second line
    // goes to the outer block.
    ASSERT_EQ(importModel({w3Open("A"), w3Open("A"), w3Line({0, 0, 0, 1, 0, 0}), w3Close(),
                           w3Line({0, 0, 0, 0, 1, 0}), w3Close()}),
              HV_DWF_IMPORT::importOk);
    // The outer block holds the inner one's reference and its own line;
    // no block refers to itself.
    const Entities outer = blockEntities(u"A");
    ASSERT_EQ(outer.size(), 2u);
    // The reference comes before the line because the inner segment was opened before the line was
    // drawn.
    const auto* pRef = dynamic_cast<const WzDbBlockReference*>(outer[0].get());
    ASSERT_NE(pRef, nullptr);
    EXPECT_EQ(pRef->blockTableRecord(), block(u"A1"));
    EXPECT_NE(dynamic_cast<const WzDbLine*>(outer[1].get()), nullptr);
    const Entities inner = blockEntities(u"A1");
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_NE(dynamic_cast<const WzDbLine*>(inner[0].get()), nullptr);
}

} // namespace
