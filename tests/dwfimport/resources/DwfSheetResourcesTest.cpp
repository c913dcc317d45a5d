// Sheet resources: raster overlays placed by their transforms with the
// leaves of their HREFs as names, the package parts a DWFx page may refer
// to, and DWFx pages read as their DWF twins are.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <typeinfo>

#include "database/curves/WzDbPolyline.h"
#include "database/raster/WzDbRasterImage.h"
#include "database/raster/WzDbRasterImageDef.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/layouts/WzDbLayout.h"
#include "database/mtext/WzDbMText.h"
#include "database/objects/WzDbDictionary.h"
#include "dwfimport/DwfEventReactor.h"
#include "dwfimport/DwfImportResult.h"
#include "dwfimport/resources/DwfPackageAccess.h"
#include "dwfimport/resources/DwfSheetResources.h"
#include "gi/WzGiTextStyle.h"
#include "render/text/truetype/WzTrueTypeFont.h"
#include "render/text/truetype/WzTrueTypeMemoryFace.h"
#include "runtime/text/WzTypefaceDescriptor.h"
#include "tests/dwfimport/DwfImportFixture.h"

namespace {

using dwftest::DwfPackageBuilder;
using dwftest::DwfSheetBuilder;
using dwftest::DwfTestReader;
using dwftest::W2dEventsBuilder;
using DwfKit::DwfKitResource;

// The first bytes of the stream for a DWF import. The sheets and resources come from the test
// reader's package, so the stream needs no more than a recognisable start; the DWFx case further
// down passes the zip signature instead.
const std::string kResPackageHeader = "(DWF V06.00)PK";

// Builds an overlay resource. The extents are two opposite corners, x and y of each, so {10, 20,
// 110, 70} describes an image of 100 by 50.
DwfKitResource resOverlay(std::u16string href, std::array<double, 4> extents, std::array<double, 16> transform)
{
    DwfKitResource r;
    r.resourceClass = DwfKitResource::kImage;
    r.role = DwfKit::kRoleRasterOverlay;
    r.mimeType = u"image/png";
    r.href = std::move(href);
    r.extents = extents;
    r.transform = transform;
    // No image the raster services read: a definition of the size only.
    r.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
    return r;
}

// The entities of the layout's block.
std::vector<WzSmartPtr<WzDbEntity>> resLayoutEntities(WzDbDatabase* db, const std::u16string& name)
{
    std::vector<WzSmartPtr<WzDbEntity>> out;
    const WzSmartPtr<WzDbDictionary> dict =
        checkedCast<WzDbDictionary>(db->layoutDictionaryId(true).openOrThrow(WzDb::kForRead).get());
    const WzDbObjectId layoutId = dict->getAt(WzString(name.c_str(), int(name.size())));
    // An unknown layout gives an empty list and does not throw, so a wrong layout name shows up in
    // the caller's checks on counts.
    if (layoutId.isNull()) return out;
    const auto layout = checkedCast<WzDbLayout>(layoutId.openOrThrow(WzDb::kForRead).get());
    const auto block = checkedCast<WzDbBlockTableRecord>(layout->blockTableRecordId().openOrThrow(WzDb::kForRead).get());
    // The entities are listed in the order of the block, which the tests below rely on when they
    // index images or compare two drawings entry by entry.
    for (WzDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        out.push_back(checkedCast<WzDbEntity>(it->objectId().openOrThrow(WzDb::kForRead).get()));
    return out;
}

using DwfSheetResourcesTest = DwfImportTest;

TEST_F(DwfSheetResourcesTest, OverlaysArePlacedByTheirTransformRows)
{
    // Rows: x axis (0, 1, 0), y axis (-1, 0, 0), origin (5, 6, 0).
    const std::array<double, 16> turned{0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 0, 0, 0, 0, 1};
    // Four values make one line of the matrix, so the axes are read downwards: entries 0, 4 and 8
    // of the turned one give the x axis (0, 1, 0), and entries 3, 7 and 11 the origin (5, 6, 0).
    const std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    DwfSheetBuilder sheet(u"a");
    // The second overlay names its corners in reverse, maximum first. It must still come out as
    // 100 by 50, which the loop over both images checks.
    sheet.layoutName(u"Plan")
        .resource(DwfKit::kRoleGraphics2d, W2dEventsBuilder().polyline({{0, 0}, {1000, 500}}).build())
        .resource(resOverlay(u"folder\\sub\\photo.png", {10, 20, 110, 70}, turned))
        .resource(resOverlay(u"plain.png", {110, 70, 10, 20}, identity));
    DwfKitResource notAnImage = resOverlay(u"x.png", {0, 0, 1, 1}, identity);
    // Only the class differs from a valid overlay; role, type and bytes are the same. That is
    // enough for it to be passed over, so two images are expected and not three.
    notAnImage.resourceClass = DwfKitResource::kOther;
    sheet.resource(notAnImage);
    DwfTestReader reader;
    reader.setPackage(DwfPackageBuilder().sheet(sheet));
    const WzDbDatabasePtr db = newDatabase();
    const auto importer = newImporter(db.get(), kResPackageHeader);
    ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
    std::vector<WzSmartPtr<WzDbRasterImage>> images;
    for (const auto& e : resLayoutEntities(db.get(), u"Plan"))
        if (auto* p = dynamic_cast<WzDbRasterImage*>(e.get())) images.emplace_back(p);
    ASSERT_EQ(images.size(), 2u);
    WzGePoint3d origin;
    WzGeVector3d u, v;
    images[0]->getOrientation(origin, u, v);
    // The origin is the transform's alone. The lower corner of the extents, (10, 20), is not added
    // to it; the extents contribute only the size.
    EXPECT_NEAR(origin.distanceTo(WzGePoint3d(5, 6, 0)), 0.0, 1e-12);
    // The sides are the transform's axes stretched to the size: (0, 1, 0) times the width 100, and
    // (-1, 0, 0) times the height 50.
    EXPECT_NEAR((u - WzGeVector3d(0, 100, 0)).length(), 0.0, 1e-12);
    EXPECT_NEAR((v - WzGeVector3d(-50, 0, 0)).length(), 0.0, 1e-12);
    for (const auto& image : images)
    {
        EXPECT_EQ(image->brightness(), 50);
        EXPECT_EQ(image->contrast(), 50);
        EXPECT_TRUE(image->isDisplayOptionSet(WzDbRasterImage::kShow | WzDbRasterImage::kShowUnAligned));
        const WzArray<WzGePoint2d> clip = image->clipBoundary();
        // Two points describe a rectangular clip by opposite corners; the second one equals the
        // image size, so the whole image is shown.
        ASSERT_EQ(clip.length(), 2);
        EXPECT_EQ(clip[1].x, 100.0);
        EXPECT_EQ(clip[1].y, 50.0);
        const auto def = checkedCast<WzDbRasterImageDef>(image->imageDefId().openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(def->size().x, 100.0);
        EXPECT_EQ(def->size().y, 50.0);
    }
    ASSERT_EQ(importer->imageTable.embedded.size(), 2u);
    // The name is the last part of the HREF, with "folder\sub\" dropped. The table follows the
    // order of the resources, which is what lets the test address it by index.
    EXPECT_EQ(importer->imageTable.embedded[0].imageName, u"photo.png");
    EXPECT_EQ(importer->imageTable.embedded[1].imageName, u"plain.png");
    // Both are written out when the drawing is saved, under those names.
    const HV_DWF_IMPORT::DwfEventReactor* pReactor = HV_DWF_IMPORT::DwfEventReactor::reactorFor(db.get());
    ASSERT_NE(pReactor, nullptr);
    ASSERT_EQ(pReactor->images().size(), 2u);
    EXPECT_EQ(pReactor->images()[1].imageName, u"plain.png");
    EXPECT_EQ(pReactor->images()[1].definitionId, importer->imageTable.embedded[1].definitionId);
}

TEST_F(DwfSheetResourcesTest, HrefLeavesNeverLeaveTheDrawingsFolder)
{
    // Both kinds of slash end a directory, and only what follows the last one counts. "C:\x.png"
    // therefore passes as "x.png", while "x:y.png" has its colon in the leaf and is refused. A
    // refusal is an empty name: for "..", for nothing after the slash, for a space, and for more
    // than 64 characters. Lengths 65 and 64 test both sides of that limit.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"a\\b\\c.png", u"c.png"},
        {u"c.png", u"c.png"},
        {u"..\\..\\x.png", u"x.png"},
        {u"../../x.png", u"x.png"},
        {u"C:\\x.png", u"x.png"},
        {u"a\\..", u""},
        {u"a\\", u""},
        {u"name with spaces.png", u""},
        {u"\\\\server\\share\\x:y.png", u""},
        {std::u16string(65, u'a'), u""},
        {std::u16string(64, u'a'), std::u16string(64, u'a')},
    };
    for (const auto& [href, leaf] : cases)
        EXPECT_EQ(HV_DWF_IMPORT::dwfImageNameLeaf(href), leaf) << std::string(href.begin(), href.end());
}

TEST_F(DwfSheetResourcesTest, OverlaysOfNoFinitePlacementAreSkippedWithAWarning)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::array<double, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<double, 16> broken = identity;
    // Entry 3 closes the first line of the matrix and is the x of the origin, so here only the
    // position is not finite while the axes are still good.
    broken[3] = std::numeric_limits<double>::infinity();
    DwfSheetBuilder sheet(u"a");
    // The third overlay has a second corner far out and below the first. Its numbers are finite,
    // so neither its size nor its negative height keeps it from being placed.
    sheet.layoutName(u"Plan")
        .resource(resOverlay(u"a.png", {0, 0, nan, 1}, identity))
        .resource(resOverlay(u"b.png", {0, 0, 1, 1}, broken))
        .resource(resOverlay(u"c.png", {0, 0, 1e300, -1e300}, identity));
    DwfTestReader reader;
    reader.setPackage(DwfPackageBuilder().sheet(sheet));
    const WzDbDatabasePtr db = newDatabase();
    const auto importer = newImporter(db.get(), kResPackageHeader);
    ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
    // There is one warning for each skipped overlay, and the import as a whole still reports
    // success.
    EXPECT_EQ(importer->warningCount, 2u);
    // The huge one is placed; its description keeps to the raster limits.
    int images = 0;
    for (const auto& e : resLayoutEntities(db.get(), u"Plan")) images += dynamic_cast<WzDbRasterImage*>(e.get()) ? 1 : 0;
    ASSERT_EQ(images, 1);
    // The placed overlay is the third resource but the first entry of the table, so the skipped
    // ones have left no entry before it.
    const auto def = checkedCast<WzDbRasterImageDef>(
        importer->imageTable.embedded.at(0).definitionId.openOrThrow(WzDb::kForRead).get());
    // The size of 1e300 is cut to 65535 in the definition.
    EXPECT_EQ(def->size().x, 65535.0);
}

TEST_F(DwfSheetResourcesTest, OverlaysWhoseAxesOverflowAreSkippedWithAWarning)
{
    // Finite extents and transform whose products are not.
    const std::array<double, 16> huge{1e200, 0, 0, 0, 0, 1e200, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The first overlay's width gives 1e200 * 1e200 = 1e400, beyond the double range of about
    // 1.8e308, and the second does the same with its height. Checking the inputs alone would miss
    // both, so the products have to be checked too. The third stays finite at 2e200 by 3e200.
    DwfSheetBuilder sheet(u"a");
    sheet.layoutName(u"Plan")
        .resource(resOverlay(u"a.png", {0, 0, 1e200, 1}, huge))
        .resource(resOverlay(u"b.png", {0, 0, 1, 1e200}, huge))
        .resource(resOverlay(u"c.png", {0, 0, 2, 3}, huge));
    DwfTestReader reader;
    reader.setPackage(DwfPackageBuilder().sheet(sheet));
    const WzDbDatabasePtr db = newDatabase();
    const auto importer = newImporter(db.get(), kResPackageHeader);
    ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
    EXPECT_EQ(importer->warningCount, 2u);
    std::vector<WzDbRasterImage*> images;
    // The list is kept in a variable because images holds plain pointers; the smart pointers in
    // here keep the entities alive while those are used.
    const auto entities = resLayoutEntities(db.get(), u"Plan");
    for (const auto& e : entities)
        if (auto* p = dynamic_cast<WzDbRasterImage*>(e.get())) images.push_back(p);
    ASSERT_EQ(images.size(), 1u);
    WzGePoint3d origin;
    WzGeVector3d u, v;
    images[0]->getOrientation(origin, u, v);
    EXPECT_EQ(u.x, 2e200);
    EXPECT_EQ(v.y, 3e200);
}

TEST(DwfPackageAccessTest, PartsResolveInsideThePackageOnly)
{
    // The section holds a page and a font in "pages/" and an image at the top, so a name can be
    // tried both relative to the page and as a full HREF.
    DwfKit::DwfKitSection section;
    for (const char16_t* href : {u"pages/1.fpage", u"pages/font.odttf", u"image.png"})
    {
        DwfKitResource r;
        r.href = href;
        section.resources.push_back(r);
    }
    // The image is present but cannot be opened, which has to be told apart from a part that is
    // absent.
    section.resources[2].openFails = true;
    // The pointer to the page is taken only after the resources are all added, since a later
    // push_back could move them and leave it dangling.
    const HV_DWF_IMPORT::Access access(&section, &section.resources[0]);
    struct Case
    {
        std::u16string name;
        std::int32_t code;
        int found;  // index of the resource, -1 none
    };
    // Code 15 refuses the name itself, 17 finds no such part, 10 finds one that does not open, and
    // 0 succeeds. "./font.odttf" is tried in the page's directory and becomes "pages/font.odttf",
    // resource 1. "./pages/font.odttf" matches as a full HREF. "./a/../image.png" is refused
    // although it would lead back inside, because ".." is not accepted anywhere in a name.
    const Case cases[] = {
        {u"./font.odttf", 0, 1},  // only in the directory of the first HREF
        {u"font.odttf", 0, 1},
        {u"pages/font.odttf", 15, -1},  // a "/" without a leading "./"
        {u"./pages/font.odttf", 0, 1},
        {u"./missing.png", 17, -1},
        {u"./image.png", 10, -1},
        {u"./../image.png", 15, -1},
        {u"./a/../image.png", 15, -1},
        {u"..\\..\\x.png", 15, -1},
        {u"C:x.png", 15, -1},
        {u"./", 15, -1},
    };
    for (const Case& k : cases)
    {
        // The pointer starts out non-null, so the check below proves that a failed call clears it
        // and does not merely leave it alone.
        const DwfKitResource* p = &section.resources[0];
        EXPECT_EQ(access.materialize(k.name, &p), k.code) << std::string(k.name.begin(), k.name.end());
        EXPECT_EQ(p, k.found < 0 ? nullptr : &section.resources[std::size_t(k.found)])
            << std::string(k.name.begin(), k.name.end());
    }
    // Without a place for the result the call answers 18, even though this same name resolves in
    // the table above.
    EXPECT_EQ(access.materialize(u"./font.odttf", nullptr), 18);
    const HV_DWF_IMPORT::Access noSection(nullptr, nullptr);
    const DwfKitResource* p = nullptr;
    // Without a section there is nothing to search, and the answer is the same as for a missing
    // part.
    EXPECT_EQ(noSection.materialize(u"./font.odttf", &p), 17);
}

// A sheet's graphics as a DWF resource or as a DWFx page.
DwfSheetBuilder resTwin(bool page)
{
    // Both forms share these events, so a difference between the two imports can come only from
    // how the resources are packaged.
    W2dEventsBuilder events;
    events.polyline({{0, 0}, {4000, 0}, {4000, 3000}})
        .event(DwfKit::DwfOpcode::kPolygon,
               {DwfKit::DwfKitValue::integer(3), DwfKit::DwfKitValue::points({{100, 100}, {900, 100}, {900, 700}})})
        .text(u"Note", {2000, 2000});
    DwfSheetBuilder sheet(u"a");
    sheet.layoutName(u"Plan").paper(420.0, 297.0, DwfKit::DwfKitPaper::kMillimeters, 0xFFFFFF);
    DwfKitResource r;
    r.role = DwfKit::kRoleGraphics2d;
    r.href = page ? u"pages/1.fpage" : u"1.w2d";
    r.objectId = u"p1";
    r.events = events.build();
    if (page)
    {
        r.mimeType = u"application/vnd.ms-package.xps-fixedpage+xml";
        // The relation names the extension by its object id, "ext", which has to equal the id
        // given to that resource below.
        r.relationships.push_back({DwfKit::kRelationW2dExtension, u"ext"});
        // The first reference resolves beside the page to "pages/font.odttf". The second climbs
        // out of the package and is the cause of the single warning the page import expects.
        r.pageReferences = {u"./font.odttf", u"..\\..\\outside.ttf"};
        DwfKitResource font;
        font.resourceClass = DwfKitResource::kOther;
        font.href = u"pages/font.odttf";
        DwfKitResource extension;
        extension.role = u"2d graphics extension";
        extension.objectId = u"ext";
        // This is the same short line that the DWF form carries in its markup resource. It must
        // come last in both forms, because the drawings are compared entity by entity.
        extension.events = W2dEventsBuilder().polyline({{10, 10}, {20, 20}}).build();
        sheet.resource(r).resource(font).resource(extension);
    }
    else
    {
        sheet.resource(r);
        DwfKitResource more;
        // A DWF sheet has no page extension, so the second line comes in as vector markup instead.
        more.role = DwfKit::kRoleVectorMarkup;
        more.events = W2dEventsBuilder().polyline({{10, 10}, {20, 20}}).build();
        sheet.resource(more);
    }
    return sheet;
}

TEST_F(DwfSheetResourcesTest, ADwfxPageImportsAsItsDwfTwin)
{
    // The drawings outlive the entities read from them.
    std::vector<WzDbDatabasePtr> drawings;
    // Locals are destroyed in reverse order, so this list has to be declared after the drawings if
    // its entities are to be released first.
    std::vector<std::vector<WzSmartPtr<WzDbEntity>>> made;
    std::vector<std::uint32_t> warnings;
    for (bool page : {false, true})
    {
        DwfTestReader reader;
        reader.setPackage(DwfPackageBuilder().sheet(resTwin(page)));
        drawings.push_back(newDatabase());
        WzDbDatabase* db = drawings.back().get();
        // The page import starts with the zip signature, as a DWFx package does. The length is
        // given explicitly and covers all 12 characters.
        const auto importer = newImporter(db, page ? std::string("PK\x03\x04....xxxx", 12) : kResPackageHeader);
        ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk) << page;
        made.push_back(resLayoutEntities(db, u"Plan"));
        warnings.push_back(importer->warningCount);
    }
    // The page's reference outside the package is warned of once.
    EXPECT_EQ(warnings[0], 0u);
    EXPECT_EQ(warnings[1], 1u);
    ASSERT_EQ(made[0].size(), made[1].size());
    // Four are the least to expect: the polyline, the polygon, the text and the second line. The
    // check also keeps the comparison from passing on two empty lists.
    ASSERT_GE(made[0].size(), 4u);
    for (std::size_t i = 0; i < made[0].size(); ++i)
    {
        // References are taken first because typeid reports the actual class of an object only for
        // a reference or a dereferenced pointer, not for a smart pointer.
        const WzDbEntity& fromDwf = *made[0][i];
        const WzDbEntity& fromPage = *made[1][i];
        EXPECT_EQ(typeid(fromDwf), typeid(fromPage)) << i;
        WzGeExtents3d a, b;
        const WzResult codeA = made[0][i]->getGeomExtents(a);
        // The two codes have to agree before either is judged, so an entity without extents must
        // lack them in both drawings.
        ASSERT_EQ(codeA, made[1][i]->getGeomExtents(b)) << i;
        if (codeA != eOk) continue;  // the layout's viewport
        EXPECT_NEAR(a.minPoint().distanceTo(b.minPoint()), 0.0, 1e-6) << i;
        EXPECT_NEAR(a.maxPoint().distanceTo(b.maxPoint()), 0.0, 1e-6) << i;
    }
}

// A font file of the system as the bytes of a font resource (null when the
// file is not installed).
std::shared_ptr<const std::vector<std::uint8_t>> resFontBytes(const char* file)
{
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + file, std::ios::binary);
    // A missing file is no failure here: the caller sees null and skips its test.
    if (!in) return nullptr;
    return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
}

// Builds a font resource under the given logfont name. The bytes may be null, which stands for a
// font whose data cannot be had. The HREF is the same for each font, so the logfont name is what
// tells them apart.
DwfKitResource resFont(std::u16string logfont, std::shared_ptr<const std::vector<std::uint8_t>> bytes)
{
    DwfKitResource r;
    r.resourceClass = DwfKitResource::kFont;
    r.role = DwfKit::kRoleFont;
    r.href = u"font.ttf";
    r.logfontName = std::move(logfont);
    r.bytes = std::move(bytes);
    return r;
}

// A sheet whose text is in the W2D font "Arial".
DwfSheetBuilder resTextSheet(std::u16string id, std::u16string layout, std::vector<DwfKitResource> fonts)
{
    using DwfKit::DwfKitValue;
    DwfSheetBuilder sheet(std::move(id));
    // The font event stands before the text because W2D attributes apply to what is drawn after
    // them; in the other order the text would not be in Arial.
    sheet.layoutName(std::move(layout))
        .resource(DwfKit::kRoleGraphics2d,
                  W2dEventsBuilder()
                      .event(DwfKit::DwfOpcode::kFont, {DwfKitValue::text(u"Arial"), DwfKitValue::integer(200)})
                      .text(u"Embedded", {100, 100})
                      .polyline({{0, 0}, {4000, 3000}})
                      .build());
    // The fonts follow the graphics that use them, so the import cannot count on meeting a font
    // before its text. The list was passed by value, which is why its entries may be moved from.
    for (DwfKitResource& f : fonts) sheet.resource(std::move(f));
    return sheet;
}

// The font the text of the layout draws with.
WzSmartPtr<WzTrueTypeFontFt> resTextFont(WzDbDatabase* db, const std::u16string& layout)
{
    // The first text of the layout decides, and the test sheets have just one. Null is the answer
    // when there is no text, when its style cannot be read, or when the loaded font is not a
    // TrueType one.
    for (const auto& e : resLayoutEntities(db, layout))
        if (auto* pText = dynamic_cast<WzDbMText*>(e.get()))
        {
            WzGiTextStyle style;
            if (!fillGiTextStyleFromId(pText->textStyle(), style)) return nullptr;
            return WzSmartPtr<WzTrueTypeFontFt>(dynamic_cast<WzTrueTypeFontFt*>(style.loadedFont().get()));
        }
    return nullptr;
}

TEST_F(DwfSheetResourcesTest, EmbeddedFontsServeTheSheetsTextForTheDrawingsLife)
{
    const auto serif = resFontBytes("DejaVuSerif.ttf");
    const auto mono = resFontBytes("DejaVuSansMono.ttf");
    if (!serif || !mono) GTEST_SKIP() << "the DejaVu fonts are not installed";
    // The live count is global, so it is compared with its value at the start and not with zero.
    const std::size_t reactorsBefore = HV_DWF_IMPORT::DwfEventReactor::liveCount();
    // Declared outside the block because the face is looked up by this name after the drawing has
    // gone.
    WzString serifName;
    {
        // The second sheet's face of the same logfont name takes over the
        // name; each sheet's text draws in its own sheet's face.
        DwfTestReader reader;
        reader.setPackage(DwfPackageBuilder()
                              .sheet(resTextSheet(u"a", u"One", {resFont(u"Arial", serif)}))
                              .sheet(resTextSheet(u"b", u"Two", {resFont(u"Arial", mono)})));
        WzDbDatabasePtr db = newDatabase();
        auto importer = newImporter(db.get(), kResPackageHeader);
        ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
        EXPECT_EQ(importer->warningCount, 0u);
        ASSERT_EQ(importer->embeddedFaces.size(), 2u);
        // After both sheets the map holds the later entry: Arial leads to the second sheet's mono
        // face. The serif face of the first sheet is still in embeddedFaces.
        const std::u16string mapped = importer->embeddedFontNames.at(u"Arial");
        // Finding the text at position 0 makes this a test of the beginning only; what follows
        // "(embedded " is left open.
        EXPECT_EQ(mapped.rfind(u"DejaVu Sans Mono (embedded ", 0), 0u);
        serifName = importer->embeddedFaces[0]->typeface();
        // The importer is released before any font is fetched, so the fonts found below cannot
        // depend on it.
        importer = nullptr;
        // Two sheets and two faces still make only one reactor, since there is one per drawing.
        EXPECT_EQ(HV_DWF_IMPORT::DwfEventReactor::liveCount(), reactorsBefore + 1);

        // The importer gone, the drawing's text still draws in the face the
        // package held, from memory.
        const WzSmartPtr<WzTrueTypeFontFt> pFont = resTextFont(db.get(), u"One");
        ASSERT_TRUE(pFont);
        EXPECT_TRUE(pFont->fromMemory());
        EXPECT_EQ(pFont->faceFamilyFor(u'E'), WzString(u"DejaVu Serif"));
        WzTypefaceDescriptor d;
        pFont->fillTypeface(d);
        // The family inside the font file is the plain "DejaVu Serif", but the typeface the text
        // uses is the unique embedded name. That keeps it apart from an installed font of the same
        // family.
        EXPECT_EQ(d.typeface, serifName);
        const WzSmartPtr<WzTrueTypeFontFt> pSecond = resTextFont(db.get(), u"Two");
        ASSERT_TRUE(pSecond);
        EXPECT_TRUE(pSecond->fromMemory());
        EXPECT_EQ(pSecond->faceFamilyFor(u'E'), WzString(u"DejaVu Sans Mono"));
        // The drawing is released here, and the two fonts held in this block go at its closing
        // brace. The lookup of the face therefore has to come after the block.
        db = nullptr;
    }
    // The drawing gone, so are its faces and its reactor.
    EXPECT_FALSE(WzTrueTypeMemoryFace::find(serifName));
    EXPECT_EQ(HV_DWF_IMPORT::DwfEventReactor::liveCount(), reactorsBefore);
}

TEST_F(DwfSheetResourcesTest, EmbeddedFontsThatCannotBeReadLeaveTheirTextTheSubstitute)
{
    const auto serif = resFontBytes("DejaVuSerif.ttf");
    if (!serif) GTEST_SKIP() << "the DejaVu fonts are not installed";
    // The first 3000 bytes keep an intact header and lose most of what it refers to, so the damage
    // shows only when the tables are followed.
    auto truncated = std::make_shared<const std::vector<std::uint8_t>>(serif->begin(), serif->begin() + 3000);
    // A changeable copy, since the loaded bytes are shared and const. Bytes 4 and 5 of a font file
    // hold its table count, high byte first, so 0xFF in both claims far more tables than the file
    // has.
    auto huge = std::make_shared<std::vector<std::uint8_t>>(*serif);
    (*huge)[4] = 0xFF;  // 65535 tables
    (*huge)[5] = 0xFF;
    DwfTestReader reader;
    reader.setPackage(DwfPackageBuilder().sheet(resTextSheet(
        u"a", u"One",
        {resFont(u"Arial", truncated), resFont(u"Arial", std::make_shared<const std::vector<std::uint8_t>>(64, 0)),
         resFont(u"Arial", huge), resFont(u"Arial", nullptr)})));
    const WzDbDatabasePtr db = newDatabase();
    const auto importer = newImporter(db.get(), kResPackageHeader);
    ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
    // The four fonts fail one by one, for being cut short, all zero, overcounted and without
    // bytes. Each costs one warning, and the import still succeeds.
    EXPECT_EQ(importer->warningCount, 4u);
    EXPECT_TRUE(importer->embeddedFaces.empty());
    // No mapping for Arial may remain, or the text would be sent to a face that does not exist.
    EXPECT_EQ(importer->embeddedFontNames.count(u"Arial"), 0u);
    // Null is allowed here because a substitute depends on the fonts installed on the machine.
    // What is checked is that any font found comes from a file and not from the package.
    const WzSmartPtr<WzTrueTypeFontFt> pFont = resTextFont(db.get(), u"One");
    // The installed stand-in of Arial, from its file.
    if (pFont)
    {
        EXPECT_FALSE(pFont->fromMemory());
        EXPECT_FALSE(pFont->faceFile().empty());
    }
}

} // namespace
