// The fixed-page elements of DWFx pages: path markup read into bounded
// figures, pages imported as their DWF twins are (paths, fills, glyph runs
// in the page's obfuscated font, canvases with transforms and clips), and
// hostile pages kept within their bounds with a warning.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <typeinfo>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/hatch/WzDbHatch.h"
#include "database/raster/WzDbRasterImage.h"
#include "database/raster/WzDbRasterImageDef.h"
#include "database/layouts/WzDbLayout.h"
#include "database/mtext/WzDbMText.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "dwfimport/DwfImportResult.h"
#include "dwfimport/resources/DwfSheetResources.h"
#include "dwfimport/resources/XpsPathData.h"
#include "gi/WzGiTextStyle.h"
#include "render/text/truetype/WzTrueTypeFont.h"
#include "tests/dwfimport/DwfImportFixture.h"

namespace {

using DwfKit::DwfKitPoint;
using DwfKit::DwfKitResource;
using DwfKit::DwfKitValue;
using DwfKit::DwfOpcode;
using DwfKit::XpsKitElement;
using dwftest::DwfPackageBuilder;
using dwftest::DwfSheetBuilder;
using dwftest::DwfTestReader;
using dwftest::W2dEventsBuilder;
using HV_DWF_IMPORT::XpsPathGeometry;

// Each row is parsed once and checked for fill rule, figure sizes, closing and a few sample
// points. The counts fix how finely curves are flattened: a curve or arc adds 16 points to its
// start, giving 17, so index 8 is its middle. Changing that step count in the reader shifts these
// counts and indices together.
TEST(XpsPathDataTest, FiguresCurvesAndArcs)
{
    struct Case
    {
        const char16_t* data;
        bool nonZero;
        // A closed figure does not repeat its first point. In the F1 row, M0 0 H 5 V 5 h -5 z
        // gives four points, the last being (0, 5), and the return to the start is carried by the
        // closed flag alone.
        std::vector<std::size_t> counts;  // points per figure
        std::vector<bool> closed;
        // Points expected at (figure, index); index -1 is the last.
        std::vector<std::tuple<std::size_t, int, double, double>> at;
    };
    // The sampled values follow from the formulas at the half-way parameter. For C 0,10 10,10 10,0
    // the middle is x = (0 + 0 + 30 + 10) / 8 = 5 and y = (0 + 30 + 30 + 0) / 8 = 7.5. The S row
    // mirrors the earlier control point (10, 10) about (10, 0) to (10, -10), so the second curve
    // passes (15, -7.5) at index 16 + 8 = 24. The two arcs of radius 10 differ in the sweep flag
    // alone and pass (0, 10) or (0, -10).
    const Case cases[] = {
        {u"M 0,0 L 10,0 10,10 Z", false, {3}, {true}, {{0, 2, 10, 10}}},
        {u"F1 M0 0 H 5 V 5 h -5 z M 20,20 L 30,20", true, {4, 2}, {true, false}, {{0, 3, 0, 5}, {1, -1, 30, 20}}},
        {u"m 1,1 l 2,0 0,2", false, {3}, {false}, {{0, 1, 3, 1}, {0, 2, 3, 3}}},
        {u"M0,0 C 0,10 10,10 10,0", false, {17}, {false}, {{0, 8, 5, 7.5}, {0, -1, 10, 0}}},
        {u"M0,0 C 0,10 10,10 10,0 S 20,-10 20,0", false, {33}, {false}, {{0, 24, 15, -7.5}}},
        {u"M0,0 Q 5,10 10,0", false, {17}, {false}, {{0, 8, 5, 5}}},
        {u"M 10,0 A 10,10 0 0 1 -10,0", false, {17}, {false}, {{0, 8, 0, 10}, {0, -1, -10, 0}}},
        {u"M 10,0 A 10,10 0 0 0 -10,0", false, {17}, {false}, {{0, 8, 0, -10}}},
        // Radii too small for the chord grow to half of it.
        {u"M 2,0 A 1,1 0 0 1 -2,0", false, {17}, {false}, {{0, 8, 0, 2}}},
        {u"M 1.5e1 -2E0 L+3 .5", false, {2}, {false}, {{0, 0, 15, -2}, {0, 1, 3, 0.5}}},
        // Numbers longer than any buffer are each one number.
        {u"M 0 0 L 1.0000000000000000000000000000000000000000000000000000000000000000000000000000000000 2",
         false, {2}, {false}, {{0, 1, 1, 2}}},
        {u"", false, {}, {}, {}},
    };
    for (const Case& k : cases)
    {
        const std::u16string data(k.data);
        const std::string label(data.begin(), data.end());
        XpsPathGeometry g;
        const char* why = nullptr;
        // A failed read ends the test here, since the checks below index into the figures it
        // should have filled.
        ASSERT_TRUE(HV_DWF_IMPORT::readXpsPathData(data, g, why)) << label << ": " << why;
        EXPECT_EQ(g.nonZero, k.nonZero) << label;
        // This has to be an assertion that stops the test: the loop indexes counts and closed by
        // the figure number, and a surplus figure would run past their ends.
        ASSERT_EQ(g.figures.size(), k.counts.size()) << label;
        for (std::size_t f = 0; f < g.figures.size(); ++f)
        {
            EXPECT_EQ(g.figures[f].points.size(), k.counts[f]) << label << " figure " << f;
            EXPECT_EQ(g.figures[f].closed, k.closed[f]) << label << " figure " << f;
        }
        for (const auto& [f, i, x, y] : k.at)
        {
            const auto& pts = g.figures[f].points;
            // A negative index is turned into the last point before the cast. Casting -1 to size_t
            // directly would give a huge index.
            const HV_DWF_IMPORT::XpsPoint& p = pts[i < 0 ? pts.size() - 1 : std::size_t(i)];
            EXPECT_NEAR(p.x, x, 1e-9) << label << " point " << i;
            EXPECT_NEAR(p.y, y, 1e-9) << label << " point " << i;
        }
    }
    // Every chord of an arc ends on its circle.
    XpsPathGeometry g;
    const char* why = nullptr;
    // Both ends lie 5 from the origin, but a second circle of radius 5, centred on (-1, 7), passes
    // through them too. The flags 1 0 ask for the long way round with falling angle, 270 degrees
    // about the origin, so a wrong choice of centre shows up as a point whose distance is not 5.
    ASSERT_TRUE(HV_DWF_IMPORT::readXpsPathData(u"M 3,4 A 5,5 0 1 0 -4,3", g, why));
    for (const auto& p : g.figures.at(0).points) EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 1e-9);
}

// A refusal has to be complete: the reader returns false, gives a reason and leaves no figures,
// even where a valid part such as M 0,0 came before the bad one. The rows cover missing arguments,
// unknown commands, numbers without a command, values that are not finite and too many points.
TEST(XpsPathDataTest, MarkupThatIsNotWholeReadsAsNothing)
{
    std::u16string many = u"M 0,0";
    for (int i = 0; i < 600; ++i) many += u" L 1,1";
    // The second value is the limit passed to the reader, and it matters in the last row, where
    // the start and 600 lines make 601 points against 500. In the m/l row both numbers are finite
    // as written, but the relative end is 1.7e308 + 1.7e308, beyond the largest double of about
    // 1.8e308, so checking the parsed numbers is not enough.
    const std::pair<std::u16string, std::size_t> cases[] = {
        {u"M 0,0 L", 100},
        {u"M 0 0 X 1 1", 100},
        {u"M nan 0", 100},
        {u"M 1e400,0", 100},
        {u"m 1.7e308,0 l 1.7e308,0", 100},
        {u"M 0,0 S 1e308,1e308 1e308,1e308 S -1e308,-1e308 1e308,1e308", 100},
        {u"F2 M 0 0", 100},
        {u"M 0 0 5", 100},
        {u"1 2", 100},
        {u"M 0,0 Z 1,2", 100},
        {u"M 0,0 A 1 1 0 0 1", 100},
        {many, 500},
    };
    for (const auto& [data, limit] : cases)
    {
        XpsPathGeometry g;
        const char* why = nullptr;
        EXPECT_FALSE(HV_DWF_IMPORT::readXpsPathData(data, g, why, limit)) << std::string(data.begin(), data.end());
        EXPECT_NE(why, nullptr);
        EXPECT_TRUE(g.figures.empty());
    }
}

// Returns null when the font file cannot be opened, and the tests that need it then skip instead
// of failing on a machine without it.
std::shared_ptr<const std::vector<std::uint8_t>> xpsFontBytes()
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", std::ios::binary);
    if (!in) return nullptr;
    // Stream buffer iterators copy the bytes unformatted. Formatted extraction would skip bytes
    // that look like white space and corrupt the font.
    return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
}

// Serves both as the part name and as the source of the key, so the two cannot drift apart.
// Without its dashes it has 32 hex digits, which make 16 key bytes.
const char16_t* const kXpsFontGuid = u"0B1C2D3E-4F50-6172-8394-A5B6C7D8E9FA";

// The font as a DWFx package stores it: its first 32 bytes mixed with the
// key its part name spells, the key's bytes taken from the last to the first.
std::shared_ptr<const std::vector<std::uint8_t>> xpsObfuscated(const std::vector<std::uint8_t>& font)
{
    const std::u16string guid(kXpsFontGuid);
    std::vector<std::uint8_t> key;
    std::string hex;
    for (char16_t c : guid)
        if (c != u'-') hex.push_back(char(c));
    // Two digits make one key byte, in the order they are written: key[0] is 0x0B and key[15] is
    // 0xFA.
    for (std::size_t i = 0; i < 32; i += 2) key.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    auto out = std::make_shared<std::vector<std::uint8_t>>(font);
    // The 16 key bytes are used twice over the 32 font bytes, backwards each time: bytes 0 and 16
    // take key[15], bytes 15 and 31 take key[0]. XOR undoes itself, so the same pass restores the
    // font. The input must hold at least 32 bytes, and what follows them is copied unchanged.
    for (std::size_t i = 0; i < 32; ++i) (*out)[i] ^= key[15 - (i % 16)];
    return out;
}

TEST(XpsObfuscatedFontTest, RestoredOnlyWithTheKeyItsNameSpells)
{
    const auto font = xpsFontBytes();
    if (!font) GTEST_SKIP() << "DejaVu Serif is not installed";
    const auto hidden = xpsObfuscated(*font);
    // Guards the test itself: if mixing had changed nothing, the comparison after restoring would
    // pass without proving anything.
    ASSERT_NE(*hidden, *font);
    std::vector<std::uint8_t> restored = *hidden;
    // The key must be found although the name stands in braces, behind a folder and before an
    // extension.
    ASSERT_TRUE(HV_DWF_IMPORT::dwfxRestoreObfuscatedFont(u"Resources/{" + std::u16string(kXpsFontGuid) + u"}.odttf",
                                                         restored));
    EXPECT_EQ(restored, *font);
    // Names that spell no key: no digits of one, too few groups, one digit too many at the end,
    // and a last digit G that is not hexadecimal.
    for (const char16_t* name : {u"font.odttf", u"0B1C2D3E.odttf", u"0B1C2D3E-4F50-6172-8394-A5B6C7D8E9FAA.odttf",
                                 u"0B1C2D3E-4F50-6172-8394-A5B6C7D8E9FG.odttf"})
    {
        std::vector<std::uint8_t> bytes = *hidden;
        // The label takes the first ten characters, which is the whole length of the shortest
        // name, font.odttf. A shorter name added to the list would be read past its end.
        EXPECT_FALSE(HV_DWF_IMPORT::dwfxRestoreObfuscatedFont(name, bytes)) << std::string(name, name + 10);
    }
    // One byte short of the 32 that are mixed, under a name that does spell a key, so the length
    // is the reason for the refusal.
    std::vector<std::uint8_t> few(31, 0);
    EXPECT_FALSE(HV_DWF_IMPORT::dwfxRestoreObfuscatedFont(std::u16string(kXpsFontGuid) + u".odttf", few));
}

// The entities of the layout's block and of the blocks its references place.
std::vector<WzSmartPtr<WzDbEntity>> xpsEntities(WzDbDatabase* db, const std::u16string& name)
{
    std::vector<WzSmartPtr<WzDbEntity>> out;
    const WzSmartPtr<WzDbDictionary> dict =
        checkedCast<WzDbDictionary>(db->layoutDictionaryId(true).openOrThrow(WzDb::kForRead).get());
    const WzDbObjectId layoutId = dict->getAt(WzString(name.c_str(), int(name.size())));
    // An unknown layout name gives an empty list, which callers see as a wrong count of entities.
    if (layoutId.isNull()) return out;
    const auto layout = checkedCast<WzDbLayout>(layoutId.openOrThrow(WzDb::kForRead).get());
    std::vector<WzDbObjectId> blocks{layout->blockTableRecordId()};
    // The list grows while it is walked, so the loop goes by index and reads the size anew each
    // time; iterators would be invalidated by push_back. Entities of the layout's own block come
    // first, then those of referenced blocks in the order the references were met. A block placed
    // twice is listed twice, and blocks that referred to each other in a circle would keep the
    // loop running.
    for (std::size_t b = 0; b < blocks.size(); ++b)
    {
        const auto block = checkedCast<WzDbBlockTableRecord>(blocks[b].openOrThrow(WzDb::kForRead).get());
        for (WzDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        {
            out.push_back(checkedCast<WzDbEntity>(it->objectId().openOrThrow(WzDb::kForRead).get()));
            if (auto* pRef = dynamic_cast<WzDbBlockReference*>(out.back().get()))
                blocks.push_back(pRef->blockTableRecord());
        }
    }
    return out;
}

// An empty optional for fill or stroke means that the path has none, which differs from giving it
// a colour.
XpsKitElement xpsPath(std::u16string data, std::optional<std::uint32_t> fill, std::optional<std::uint32_t> stroke)
{
    XpsKitElement e;
    e.kind = XpsKitElement::kPath;
    e.data = std::move(data);
    e.fill = fill;
    e.stroke = stroke;
    return e;
}

// The six numbers map (x, y) to (a*x + c*y + e, b*x + d*y + f). With {2, 0, 0, 2, 10, 20} the
// point (10, 10) lands on (30, 40). An empty clip leaves the canvas unclipped.
XpsKitElement xpsCanvas(std::array<double, 6> transform, std::u16string clip = u"")
{
    XpsKitElement e;
    e.kind = XpsKitElement::kCanvasStart;
    e.transform = transform;
    e.clip = std::move(clip);
    return e;
}

// A page is a flat list of elements, so nesting exists only through the pairing of start and end
// markers, and a builder of a page must keep them balanced unless it means not to.
XpsKitElement xpsCanvasEnd()
{
    XpsKitElement e;
    e.kind = XpsKitElement::kCanvasEnd;
    return e;
}

XpsKitElement xpsGlyphs(std::u16string text, double x, double y, double em, std::u16string font)
{
    XpsKitElement e;
    e.kind = XpsKitElement::kGlyphs;
    e.unicodeString = std::move(text);
    e.originX = x;
    e.originY = y;
    e.fontRenderingEmSize = em;
    e.fontUri = std::move(font);
    return e;
}

// The address matters as well as the elements: relative names of fonts and images are resolved
// against the page's folder, Documents/1/Pages, and parts added by the tests must carry addresses
// that match.
DwfKitResource xpsPage(std::vector<XpsKitElement> elements)
{
    DwfKitResource r;
    r.role = DwfKit::kRoleGraphics2d;
    r.href = u"Documents/1/Pages/1.fpage";
    r.mimeType = u"application/vnd.ms-package.xps-fixedpage+xml";
    r.pageElements = std::make_shared<const std::vector<XpsKitElement>>(std::move(elements));
    return r;
}

// Begins with the signature of a ZIP entry. The tests pass it for packages with fixed pages, where
// the W2D twin starts with its own DWF header instead. The length is given explicitly, so the
// string's size does not depend on its contents.
const std::string kXpsPackageHeader("PK\x03\x04....xxxx", 12);

// A sheet's graphics in page units (y down, a canvas moving everything by
// (10, 20) and doubling it, a clip) and the same in W2D logical units of
// another size, y up.
DwfSheetBuilder xpsTwin(bool page, const std::shared_ptr<const std::vector<std::uint8_t>>& font)
{
    // Layout name and paper are shared by both branches, so differences in the result can come
    // from the graphics and the fonts alone.
    DwfSheetBuilder sheet(u"a");
    sheet.layoutName(u"Plan").paper(420.0, 297.0, DwfKit::DwfKitPaper::kMillimeters, 0xFFFFFF);
    if (page)
    {
        std::vector<XpsKitElement> elements = {
            xpsPath(u"M 0,0 L 400,0 400,300", std::nullopt, 0xFF000000u),
            xpsCanvas({2, 0, 0, 2, 10, 20}),
            xpsPath(u"M 10,10 L 90,10 90,70 Z M 30,30 L 50,30 50,50 Z", 0xFF00FF00u, std::nullopt),
            xpsGlyphs(u"Note", 100, 100, 12, u"./{" + std::u16string(kXpsFontGuid) + u"}.odttf"),
            xpsCanvasEnd(),
            xpsCanvas({1, 0, 0, 1, 0, 0}, u"M 200,200 L 300,200 300,280 200,280 Z"),
            xpsPath(u"M 210,210 L 290,270", std::nullopt, 0xFF0000FFu),
            xpsCanvasEnd(),
            xpsPath(u"M 5,5 L 6,6", std::nullopt, 0xFF000000u),
        };
        DwfKitResource fontPart;
        fontPart.resourceClass = DwfKitResource::kOther;
        fontPart.href = u"Documents/1/Pages/{" + std::u16string(kXpsFontGuid) + u"}.odttf";
        fontPart.bytes = xpsObfuscated(*font);
        sheet.resource(xpsPage(std::move(elements))).resource(fontPart);
        return sheet;
    }
    // Logical = (page x * 7, 5000 - page y * 7).
    auto at = [](double x, double y) { return DwfKitPoint{std::int32_t(x * 7), std::int32_t(5000 - y * 7)}; };
    // Counts come before the points they divide. The contour set gives 2 contours of 4 and 4
    // points, then 8 points in one list, each contour ending on its first point. The clip is 1
    // contour of 5 points, and a later viewport with a count of 0 lifts it.
    auto count = [](std::size_t n) { return DwfKitValue::integer(std::int64_t(n)); };
    // Positions are written with the canvas transform already applied: the text origin (100, 100)
    // becomes (210, 220). Sizes take the factor 7 as well, so the font height is 24 * 7 = 168 for
    // an em of 12 that the canvas doubles. The order of events mirrors the order of the page's
    // elements, which the comparison relies on.
    W2dEventsBuilder w;
    w.event(DwfOpcode::kColor, {DwfKitValue::integer(0xFF000000u)})
        .event(DwfOpcode::kLineWeight, {DwfKitValue::integer(7)})
        .polyline({at(0, 0), at(400, 0), at(400, 300)})
        .event(DwfOpcode::kColor, {DwfKitValue::integer(0xFF00FF00u)})
        .event(DwfOpcode::kFill, {DwfKitValue::integer(1)})
        .event(DwfOpcode::kContourSet,
               {count(2), count(4), count(4),
                DwfKitValue::points({at(30, 40), at(190, 40), at(190, 160), at(30, 40), at(70, 80), at(110, 80),
                                     at(110, 120), at(70, 80)})})
        .event(DwfOpcode::kFill, {DwfKitValue::integer(0)})
        .event(DwfOpcode::kFont, {DwfKitValue::text(u"Embedded"), DwfKitValue::integer(24 * 7)})
        .text(u"Note", at(210, 220))
        .event(DwfOpcode::kViewport,
               {DwfKitValue::text(u""), count(1), count(5),
                DwfKitValue::points({at(200, 200), at(300, 200), at(300, 280), at(200, 280), at(200, 200)})})
        .event(DwfOpcode::kColor, {DwfKitValue::integer(0xFF0000FFu)})
        .polyline({at(210, 210), at(290, 270)})
        .event(DwfOpcode::kViewport, {DwfKitValue::text(u""), count(0)})
        .event(DwfOpcode::kColor, {DwfKitValue::integer(0xFF000000u)})
        .polyline({at(5, 5), at(6, 6)});
    DwfKitResource r;
    r.role = DwfKit::kRoleGraphics2d;
    r.href = u"1.w2d";
    r.events = w.build();
    DwfKitResource fontResource;
    fontResource.resourceClass = DwfKitResource::kFont;
    fontResource.role = DwfKit::kRoleFont;
    // Must equal the name in the font event above, by which the text refers to this resource. Here
    // the bytes are the plain font.
    fontResource.logfontName = u"Embedded";
    fontResource.bytes = font;
    sheet.resource(r).resource(fontResource);
    return sheet;
}

using DwfxPageElementsTest = DwfImportTest;

// Imports both forms into drawings of their own and compares the entities pair by pair. The
// pairing goes by position, so both imports must create their entities in the same order.
TEST_F(DwfxPageElementsTest, APageOfElementsImportsAsItsDwfTwin)
{
    const auto font = xpsFontBytes();
    if (!font) GTEST_SKIP() << "DejaVu Serif is not installed";
    // Declared before the entity lists and so destroyed after them: the drawings outlive the smart
    // pointers to their entities.
    std::vector<WzDbDatabasePtr> drawings;
    std::vector<std::vector<WzSmartPtr<WzDbEntity>>> made;
    // False comes first, so index 0 holds the DWF import and index 1 the page import throughout
    // the checks below.
    for (bool page : {false, true})
    {
        DwfTestReader reader;
        reader.setPackage(DwfPackageBuilder().sheet(xpsTwin(page, font)));
        drawings.push_back(newDatabase());
        WzDbDatabase* db = drawings.back().get();
        const auto importer = newImporter(db, page ? kXpsPackageHeader : std::string("(DWF V06.00)PK"));
        ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk) << page;
        EXPECT_EQ(importer->warningCount, 0u) << page;
        EXPECT_EQ(importer->embeddedFaces.size(), 1u) << page;
        made.push_back(xpsEntities(db, u"Plan"));
    }
    ASSERT_EQ(made[0].size(), made[1].size());
    // Three lines, one hatch, one text, one block reference and one viewport make 7. The floor
    // keeps two equally empty imports from passing as equal.
    ASSERT_GE(made[0].size(), 7u);
    int texts = 0;
    for (std::size_t i = 0; i < made[0].size(); ++i)
    {
        const WzDbEntity& fromDwf = *made[0][i];
        const WzDbEntity& fromPage = *made[1][i];
        const char* kind = typeid(fromDwf).name();
        EXPECT_EQ(typeid(fromDwf), typeid(fromPage)) << i;
        WzGeExtents3d a, b;
        const WzResult codeA = made[0][i]->getGeomExtents(a);
        // An entity without extents is acceptable as long as its twin gives the same code; there
        // are then no boxes to compare.
        ASSERT_EQ(codeA, made[1][i]->getGeomExtents(b)) << i;
        if (codeA != eOk) continue;
        EXPECT_NEAR(a.minPoint().distanceTo(b.minPoint()), 0.0, 1e-6) << i << " " << kind;
        EXPECT_NEAR(a.maxPoint().distanceTo(b.maxPoint()), 0.0, 1e-6) << i << " " << kind;
        if (auto* pText = dynamic_cast<WzDbMText*>(made[1][i].get()))
        {
            ++texts;
            EXPECT_NEAR(pText->textHeight(), dynamic_cast<WzDbMText*>(made[0][i].get())->textHeight(), 1e-6);
            // In the page's own font, restored from its obfuscated part.
            WzGiTextStyle style;
            ASSERT_TRUE(fillGiTextStyleFromId(pText->textStyle(), style));
            const auto* pFont = dynamic_cast<const WzTrueTypeFontFt*>(style.loadedFont().get());
            ASSERT_TRUE(pFont);
            EXPECT_TRUE(pFont->fromMemory());
            EXPECT_EQ(pFont->faceFamilyFor(u'N'), WzString(u"DejaVu Serif"));
        }
    }
    EXPECT_EQ(texts, 1);
    // The kinds made: lines, the two-contour fill, the text, the clipped
    // canvas's block reference (and the layout's viewport).
    int hatches = 0, references = 0, lines = 0;
    // Counting the page's entities is enough, since the types were matched with the twin's above.
    for (const auto& e : made[1])
    {
        hatches += dynamic_cast<WzDbHatch*>(e.get()) ? 1 : 0;
        references += dynamic_cast<WzDbBlockReference*>(e.get()) ? 1 : 0;
        // The three-point path and the two-point ones may be different classes, so either counts
        // as a line. The conditional applies to the whole "or", adding at most 1 per entity.
        lines += dynamic_cast<WzDbLine*>(e.get()) || dynamic_cast<WzDbPolyline*>(e.get()) ? 1 : 0;
    }
    EXPECT_EQ(hatches, 1);
    EXPECT_EQ(references, 1);
    EXPECT_EQ(lines, 3);
}

// Each case becomes a page of its own that must still import with success, one warning and its
// good parts kept. The extra frame path shows that a bad element does not take the following ones
// with it.
TEST_F(DwfxPageElementsTest, HostilePagesStayBoundedWithAWarning)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<XpsKitElement> elements;
        std::size_t lines;  // made from the page
    };
    std::vector<XpsKitElement> deep;
    // The shift of (1, 1) per level adds up, so flattening the canvases has real work to do at
    // each one. Of the two paths in this page, inside and after the nest, one is expected as a
    // line.
    for (int i = 0; i < 10000; ++i) deep.push_back(xpsCanvas({1, 0, 0, 1, 1, 1}));
    deep.push_back(xpsPath(u"M 0,0 L 1,1", std::nullopt, 0xFF000000u));
    for (int i = 0; i < 10000; ++i) deep.push_back(xpsCanvasEnd());
    deep.push_back(xpsPath(u"M 0,0 L 2,2", std::nullopt, 0xFF000000u));
    XpsKitElement nanTransform = xpsPath(u"M 0,0 L 1,1", std::nullopt, 0xFF000000u);
    // Index 4 is the x offset; the other five numbers stay valid.
    nanTransform.transform[4] = nan;
    std::u16string million = u"M 0,0";
    // Makes 250,001 points with the start. No limit is passed here, so the importer's own bound
    // has to stop it.
    for (int i = 0; i < 250000; ++i) million += u" L 1,1";
    // The last number leaves out the frame path added in the loop. A canvas whose clip cannot be
    // read still yields its path, hence 1 there, whereas a path with an unreadable outline,
    // position or transform yields 0.
    const Case cases[] = {
        {"a 10,000-deep canvas", deep, 1},
        {"bad path data", {xpsPath(u"M 0,0 L 1", std::nullopt, 0xFF000000u)}, 0},
        {"a point past the logical range", {xpsPath(u"M 0,0 L 1e12,0", std::nullopt, 0xFF000000u)}, 0},
        {"a transform of NaN", {nanTransform}, 0},
        {"a glyph run at NaN", {xpsGlyphs(u"x", nan, 0, 12, u"")}, 0},
        {"a glyph run of a missing font", {xpsGlyphs(u"x", 1, 1, 12, u"./missing.odttf")}, 0},
        {"a glyph run of a font outside the package", {xpsGlyphs(u"x", 1, 1, 12, u"../../fonts/x.ttf")}, 0},
        {"more points than a path holds", {xpsPath(million, std::nullopt, 0xFF000000u)}, 0},
        {"a canvas of a NaN clip", {xpsCanvas({1, 0, 0, 1, 0, 0}, u"M 0,0 L nan,0 1,1 Z"),
                                    xpsPath(u"M 0,0 L 1,1", std::nullopt, 0xFF000000u), xpsCanvasEnd()}, 1},
    };
    for (const Case& c : cases)
    {
        std::vector<XpsKitElement> elements = c.elements;
        // Unmatched closings and a frame to fit the paper to.
        elements.push_back(xpsCanvasEnd());
        elements.push_back(xpsPath(u"M 0,0 L 100,100", std::nullopt, 0xFF000000u));
        DwfSheetBuilder sheet(u"a");
        sheet.layoutName(u"Plan").resource(xpsPage(std::move(elements)));
        DwfTestReader reader;
        reader.setPackage(DwfPackageBuilder().sheet(sheet));
        const WzDbDatabasePtr db = newDatabase();
        const auto importer = newImporter(db.get(), kXpsPackageHeader);
        ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk) << c.what;
        // Exactly one warning per page: the stray closing marker must not raise the count to two,
        // nor may the 10,000 levels report one by one.
        EXPECT_EQ(importer->warningCount, 1u) << c.what;
        std::size_t lines = 0;
        for (const auto& e : xpsEntities(db.get(), u"Plan"))
        {
            if (dynamic_cast<WzDbLine*>(e.get())) ++lines;
            WzGeExtents3d box;
            if (e->getGeomExtents(box) == eOk)
            {
                EXPECT_TRUE(std::isfinite(box.minPoint().x) && std::isfinite(box.maxPoint().y)) << c.what;
            }
        }
        // The added 1 is the frame path, which has two points and so arrives as a WzDbLine.
        EXPECT_EQ(lines, c.lines + 1) << c.what;
    }
}

// Four paths with the same outline name different sources, and one image is expected. The diagonal
// line gives the scale from page to drawing, so the test needs no knowledge of how the page was
// fitted to the paper.
TEST_F(DwfxPageElementsTest, PathsFilledWithAnImageBecomeImagesOverTheirBox)
{
    // The outline is a box 200 wide and 100 high without colours, so what is drawn can come from
    // the image alone. Columns and rows give the picture's size in pixels.
    auto imageFill = [](const char16_t* source) {
        XpsKitElement e = xpsPath(u"M 100,100 L 300,100 300,200 100,200 Z", std::nullopt, std::nullopt);
        e.imageSource = source;
        e.imageColumns = 20;
        e.imageRows = 10;
        return e;
    };
    DwfKitResource png;
    png.resourceClass = DwfKitResource::kOther;
    png.href = u"Documents/1/Pages/photo.PNG";
    // Bytes no decoder reads: a definition of the size the page gives.
    png.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3, 4});
    // Shares the bytes of the first part and differs in its address, so the extension is what
    // tells the two apart.
    DwfKitResource gif = png;
    gif.href = u"Documents/1/Pages/photo.gif";
    DwfSheetBuilder sheet(u"a");
    // Of the four sources, ./photo.PNG matches a part that can be shown and ./photo.gif a part
    // that cannot. The last two match nothing: ../photo.PNG resolves to Documents/1/photo.PNG, one
    // folder above the part.
    sheet.layoutName(u"Plan")
        .resource(xpsPage({xpsPath(u"M 0,0 L 400,300", std::nullopt, 0xFF000000u), imageFill(u"./photo.PNG"),
                           imageFill(u"./photo.gif"), imageFill(u"./missing.png"), imageFill(u"../photo.PNG")}))
        .resource(png)
        .resource(gif);
    DwfTestReader reader;
    reader.setPackage(DwfPackageBuilder().sheet(sheet));
    const WzDbDatabasePtr db = newDatabase();
    const auto importer = newImporter(db.get(), kXpsPackageHeader);
    ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
    // The kind it cannot show, and the parts the package does not hold.
    EXPECT_EQ(importer->warningCount, 2u);
    std::vector<WzDbRasterImage*> images;
    WzDbLine* pLine = nullptr;
    // Has to stay in scope to the end: images and pLine are plain pointers to entities that this
    // list holds.
    const auto entities = xpsEntities(db.get(), u"Plan");
    for (const auto& e : entities)
    {
        if (auto* p = dynamic_cast<WzDbRasterImage*>(e.get())) images.push_back(p);
        if (auto* p = dynamic_cast<WzDbLine*>(e.get())) pLine = p;
    }
    ASSERT_EQ(images.size(), 1u);
    ASSERT_TRUE(pLine);
    // The line runs from the page's (0, 0) to (400, 300); the image fills
    // the box from a quarter to three quarters of its x and a third to two
    // thirds of its y, y up.
    const WzGePoint3d a = pLine->startPoint(), b = pLine->endPoint();
    // Drawing units per page unit on each axis. Page y runs down and drawing y up, so the start of
    // the line is the higher end and a.y - b.y is positive.
    const double sx = (b.x - a.x) / 400.0, sy = (a.y - b.y) / 300.0;
    WzGePoint3d origin;
    WzGeVector3d u, v;
    // The origin is the lower left corner of the image, which on the page is (100, 200), the
    // larger y being lower. From there u spans the full width of 200 page units and v the full
    // height of 100.
    images[0]->getOrientation(origin, u, v);
    EXPECT_NEAR(origin.x, a.x + 100 * sx, 1e-6);
    EXPECT_NEAR(origin.y, a.y - 200 * sy, 1e-6);
    EXPECT_NEAR(u.x, 200 * sx, 1e-6);
    EXPECT_NEAR(v.y, 100 * sy, 1e-6);
    const auto def = checkedCast<WzDbRasterImageDef>(images[0]->imageDefId().openOrThrow(WzDb::kForRead).get());
    // The size equals the columns and rows given by the page, because the four bytes of the part
    // hold no picture to measure.
    EXPECT_EQ(def->size().x, 20.0);
    EXPECT_EQ(def->size().y, 10.0);
}

} // namespace
