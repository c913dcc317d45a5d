// The multiline text's DWG record and DXF groups: every field through the
// filers of each version, the fields a version leaves out, the 2018 record's
// embedded column data, the repairs of a read (zero height, direction, style
// name, attachment and flow values) with their audit reports, contents cut
// into pieces and put together again, and damaged or oversized input.

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "MTextFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestPageController.h"

namespace mtext_filing_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;
using text_test::kTextTestPi;

class AuditingController : public WzDbFilerController
{
public:
    WzDbAuditInfo* auditInfo() const override { return m_pAudit; }
    WzDbAuditInfo* m_pAudit = nullptr;
};

class MTextFilingTest : public mtext_test::MTextTest
{
protected:

    // Every field away from its default.
    void setEverything(WzDbMText* p)
    {
        WzDbMTextImpl* r = rec(p);
        r->m_location = WzGePoint3d(-3.125, 7.5, 2.25);
        r->m_normal = WzGeVector3d(0.0, 0.6, 0.8);
        r->m_direction = WzGeVector3d(0.0, 0.8, -0.6);
        r->m_width = 12.5;
        r->m_definedHeight = 4.75;
        r->m_textHeight = 0.35;
        r->m_attachment = 8;
        r->m_flowDirection = 3;
        r->m_actualHeight = 1.5;
        r->m_actualWidth = 9.25;
        r->m_contents = WzString(u"{\\fArial|b1;Grüße} 45° ∅\\P\U0001F600 line");
        r->m_textStyleId = m_other;
        r->m_lineSpacingStyle = 2;
        r->m_lineSpacingFactor = 1.75;
        r->editBackground().m_backgroundFlags = 0x11;
        r->editBackground().m_backgroundScaleFactor = 2.5;
        r->editBackground().m_backgroundFillColor.setRGB(10, 20, 30);
        r->editBackground().m_backgroundTransparency = 0x020000FF;
        r->editColumns().m_columnType = 2;
        r->editColumns().m_columnCount = 3;
        r->editColumns().m_columnWidth = 4.0;
        r->editColumns().m_columnGutter = 0.5;
        r->editColumns().m_columnAutoHeight = false;
        r->editColumns().m_columnFlowReversed = true;
        r->editColumns().m_columnHeights = {1.0, 2.5, 3.25};
        r->m_embeddedDataVersion = 7;
        r->m_embeddedDataDefaultFlag = 0;
    }

    // A group filer of 2018 over the test's drawing, at the entity's and the
    // subclass's first groups.
    void startGroups(WzDxfGroupFiler& f, WzDbFiler::Kind kind = WzDbFiler::FileFiler)
    {
        f.setDatabase(m_pDb.get());
        f.setFileVersion(33);
        f.setKind(kind);
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbEntity")));
        f.append(WzResBuf::newStringBuffer(8, WzString(u"0")));
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbMText")));
    }

    // A 2018 record whose embedded data hold the column values given.
    void writeColumnRecord(KindDwgFiler& w, bool present, int type, std::int32_t count, bool autoHeight, int heights)
    {
        w.writePoint3d(WzGePoint3d(1.0, 2.0, 3.0));
        w.writeNormalDirection(WzGeVector3d(0.0, 0.0, 1.0));
        w.writeVector3d(WzGeVector3d(1.0, 0.0, 0.0));
        w.writeDouble(10.0);  // width
        w.writeDouble(0.0);   // defined height
        w.writeDouble(2.5);   // height
        w.writeInt16(5);
        w.writeInt16(1);
        w.writeDouble(3.0);
        w.writeDouble(4.0);
        w.writeString(WzString(u"cols"));
        w.writeHardPointerId(m_standard);
        w.writeInt16(1);
        w.writeDouble(1.0);
        w.writeBool(false);
        w.writeInt32(0);  // no background
        w.writeBool(present);
        if (!present) return;
        w.writeInt16(4);
        w.writeBool(true);
        w.writeHardPointerId(WzDbObjectId());
        w.writeInt32(9);                                    // attachment, not taken
        w.writeVector3d(WzGeVector3d(0.0, 1.0, 0.0));       // not taken
        w.writePoint3d(WzGePoint3d(-7.0, -7.0, -7.0));      // not taken
        for (int i = 0; i < 4; ++i) w.writeDouble(99.0);    // not taken
        w.writeInt16(std::int16_t(type));
        if (type == 0) return;
        w.writeInt32(count);
        w.writeDouble(6.0);
        w.writeDouble(0.25);
        w.writeBool(autoHeight);
        w.writeBool(false);
        for (int i = 0; i < heights; ++i) w.writeDouble(1.5 + i);
    }

    // A DXF read through a controller that has an audit (when given).
    WzResult readDxfAudited(WzDbEntity* p, const std::string& groups, int version, WzDbAuditInfo* pAudit)
    {
        WzStaticRxObject<AuditingController> controller;
        controller.m_pAudit = pAudit;
        controller.setStream(streamOf(groups + "0\nEOF\n").get());
        controller.setVersion(version, 0);
        controller.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        filer.setController(&controller);
        return p->readDxf(&filer);
    }
};

const char kEntityGroups[] = "100\nAcDbEntity\n8\n0\n100\nAcDbMText\n";

std::string mtextGroups(const std::string& own) { return std::string(kEntityGroups) + own; }

// What a version holds, field by field, after a write and a read: the fields
// a version leaves out keep the defaults of a new text.
TEST_F(MTextFilingTest, DwgRecordsOfEveryVersionCarryTheFieldsTheVersionHolds)
{
    struct Case
    {
        int version;
        WzDbFiler::Kind kind;
    } cases[] = {
        {19, WzDbFiler::FileFiler}, {21, WzDbFiler::FileFiler}, {23, WzDbFiler::FileFiler},
        {25, WzDbFiler::FileFiler}, {27, WzDbFiler::FileFiler}, {29, WzDbFiler::FileFiler},
        {31, WzDbFiler::FileFiler}, {33, WzDbFiler::FileFiler}, {33, WzDbFiler::CopyFiler},
        {33, WzDbFiler::UndoFiler},
    };
    for (const Case& c : cases)
    {
        const std::string where = "version " + std::to_string(c.version) + " kind " + std::to_string(int(c.kind));
        WzSmartPtr<WzDbMText> p = newMText();
        setEverything(p.get());
        const WzUInt8Array bytes = dwgBytes(p.get(), c.kind, c.version);
        WzSmartPtr<WzDbMText> q = newMText();
        ASSERT_EQ(readDwg(q.get(), bytes, c.kind, c.version), eOk) << where;
        const WzDbMTextImpl* a = rec(p.get());
        const WzDbMTextImpl* b = rec(q.get());
        const WzDbMTextImpl fresh;
        EXPECT_TRUE(a->m_location.isEqualTo(b->m_location, WzGeTolerance(0.0, 0.0))) << where;
        EXPECT_NEAR(b->m_normal.y, 0.6, 1e-15) << where;
        EXPECT_NEAR(b->m_normal.z, 0.8, 1e-15) << where;
        EXPECT_NEAR(b->m_direction.y, 0.8, 1e-15) << where;
        EXPECT_NEAR(b->m_direction.z, -0.6, 1e-15) << where;
        EXPECT_EQ(b->m_width, 12.5) << where;
        EXPECT_EQ(b->m_textHeight, 0.35) << where;
        EXPECT_EQ(b->m_attachment, 8) << where;
        EXPECT_EQ(b->m_flowDirection, 3) << where;
        EXPECT_EQ(b->m_actualHeight, 1.5) << where;
        EXPECT_EQ(b->m_actualWidth, 9.25) << where;
        EXPECT_EQ(b->m_textStyleId, m_other) << where;
        // Older files hold the text in the drawing's code page: characters
        // outside it come back from their escapes.
        EXPECT_EQ(b->m_contents, a->m_contents) << where;
        EXPECT_EQ(b->m_definedHeight, c.version > 25 ? 4.75 : fresh.m_definedHeight) << where;
        EXPECT_EQ(b->m_lineSpacingStyle, c.version > 21 ? 2 : fresh.m_lineSpacingStyle) << where;
        EXPECT_EQ(b->m_lineSpacingFactor, c.version > 21 ? 1.75 : fresh.m_lineSpacingFactor) << where;
        EXPECT_EQ(b->background().m_backgroundFlags, c.version > 23 ? 0x11 : 0) << where;
        if (c.version > 23)
        {
            EXPECT_EQ(b->background().m_backgroundScaleFactor, 2.5) << where;
            EXPECT_EQ(b->background().m_backgroundFillColor, a->background().m_backgroundFillColor) << where;
            EXPECT_EQ(b->background().m_backgroundTransparency, 0x020000FF) << where;
        }
        else
        {
            EXPECT_EQ(b->background().m_backgroundFillColor, fresh.background().m_backgroundFillColor) << where;
        }
        if (c.version > 31)
        {
            EXPECT_EQ(b->columns().m_columnType, 2) << where;
            EXPECT_EQ(b->columns().m_columnCount, 3) << where;
            EXPECT_EQ(b->columns().m_columnWidth, 4.0) << where;
            EXPECT_EQ(b->columns().m_columnGutter, 0.5) << where;
            EXPECT_TRUE(b->columns().m_columnFlowReversed) << where;
            EXPECT_EQ(b->columns().m_columnHeights, (std::vector<double>{1.0, 2.5, 3.25})) << where;
            EXPECT_EQ(b->m_embeddedDataVersion, 7) << where;
            EXPECT_EQ(b->m_embeddedDataDefaultFlag, 0) << where;
        }
        else
        {
            EXPECT_EQ(b->columns().m_columnType, 0) << where;
            EXPECT_TRUE(b->columns().m_columnHeights.empty()) << where;
        }
    }
}

// A page holds the whole text: paged out, in (by an open) and out again,
// the second page is the first byte for byte, for a text with every field
// set, one with dynamic columns of automatic height, a plain one, and ones
// given a zero inside their contents (through the setter, groups read in
// memory and a file's record), whose text ends there as the page's read of
// it does, and one whose read refused a location that is no point (it keeps
// the one it had: a page holding it could not be read back).
TEST_F(MTextFilingTest, APagedTextComesBackByteForByte)
{
    static constexpr char16_t kWithZero[] = u"before\0after the zero, twelve";
    struct Case
    {
        const char* what;
        std::function<void(WzDbMText*)> set;
    };
    const Case cases[] = {
        {"every field", [this](WzDbMText* p) { setEverything(p); }},
        {"automatic column heights",
         [this](WzDbMText* p) {
             setEverything(p);
             rec(p)->editColumns().m_columnType = 1;
             rec(p)->editColumns().m_columnAutoHeight = true;
             rec(p)->editColumns().m_columnHeights.clear();
         }},
        {"plain", [](WzDbMText* p) { p->setContents(WzString(u"plain")); }},
        {"a zero inside the contents", [](WzDbMText* p) { p->setContents(WzString(kWithZero, int(std::size(kWithZero)) - 1)); }},
        {"a zero inside the contents read from groups",
         [this](WzDbMText* p) {
             WzDxfGroupFiler f;
             startGroups(f, WzDbFiler::CopyFiler);
             f.append(WzResBuf::newPointBuffer(10, 1.0, 2.0, 3.0));
             f.append(WzResBuf::newDoubleBuffer(40, 1.0));
             f.append(WzResBuf::newStringBuffer(1, WzString(kWithZero, int(std::size(kWithZero)) - 1)));
             ASSERT_EQ(p->readDxf(&f), eOk);
         }},
        {"a location that is no point, refused by groups read in memory",
         [this](WzDbMText* p) {
             WzDxfGroupFiler f;
             startGroups(f, WzDbFiler::CopyFiler);
             f.append(WzResBuf::newPointBuffer(10, std::numeric_limits<double>::quiet_NaN(), 1.0, 2.0));
             f.append(WzResBuf::newStringBuffer(1, WzString(u"kept")));
             ASSERT_EQ(p->readDxf(&f), eObjectImproperlyRead);
             EXPECT_EQ(rec(p)->m_location, WzGePoint3d::kOrigin);
             // The page's read would stop at the location, before these.
             WzResBufPtr pApp = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
             pApp->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"after")).get());
             p->setXData(pApp.get());
         }},
        {"a zero inside the contents of a 2018 record",
         [this](WzDbMText* p) {
             const WzSmartPtr<WzDbMText> pFrom = newMText();
             rec(pFrom.get())->m_contents = WzString(kWithZero, int(std::size(kWithZero)) - 1);
             ASSERT_EQ(readDwg(p, dwgBytes(pFrom.get(), WzDbFiler::FileFiler, 33), WzDbFiler::FileFiler, 33), eOk);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzDbObjectId id;
        {
            const WzSmartPtr<WzDbMText> p = newMText();
            c.set(p.get());
            id = p->objectId();
        }
        const WzSmartPtr<wztest::TestPageController> pPages = WzRxObjectImpl<wztest::TestPageController>::createObject();
        wztest::TestPageController& controller = *pPages;
        controller.m_pDb = m_pDb.get();
        const auto pPager = WzDbPager::create(pPages.get());
        ASSERT_TRUE(pPager);
        pPager->pageOut(id);
        ASSERT_EQ(id.stub()->realObject(), nullptr);
        ASSERT_EQ(controller.m_pages.size(), 1u);
        ASSERT_TRUE(id.openOrThrow(WzDb::kForRead));
        pPager->pageOut(id);
        ASSERT_EQ(id.stub()->realObject(), nullptr);
        ASSERT_EQ(controller.m_pages.size(), 2u);
        const std::vector<std::uint8_t>& first = controller.m_pages.begin()->second;
        const std::vector<std::uint8_t>& second = controller.m_pages.rbegin()->second;
        EXPECT_EQ(second.size(), first.size());
        EXPECT_TRUE(second == first);
        // Its fields are those it left with.
        const WzSmartPtr<WzDbMText> q = WzDbMText::tryCast(id.openOrThrow(WzDb::kForRead).get());
        ASSERT_TRUE(q);
        const WzSmartPtr<WzDbMText> fresh = newMText();
        c.set(fresh.get());
        EXPECT_EQ(q->contents(), fresh->contents());
        EXPECT_LT(q->contents().find(char16_t(0)), 0);
        EXPECT_EQ(rec(q.get())->columns().m_columnType, rec(fresh.get())->columns().m_columnType);
        EXPECT_EQ(rec(q.get())->columns().m_columnHeights, rec(fresh.get())->columns().m_columnHeights);
    }
}

// The 2018 columns through every filer kind: DWG's embedded block carries
// them with its version and default flag, the DXF column object of files
// the columns alone (the block's own values stay a new text's), and what
// cannot hold them (older files, a bag filer) leaves a new text's none.
TEST_F(MTextFilingTest, ColumnsThroughEveryFilerKind)
{
    struct Case
    {
        FilerKindCase filing;
        bool columns;
        bool block;
    };
    const Case cases[] = {
        {{"2013 file stream", Route::kDwg, 31}, false, false},
        {{"2018 file stream", Route::kDwg, 33}, true, true},
        {{"copy-kind stream", Route::kDwg, 33, WzDbFiler::CopyFiler}, true, true},
        {{"undo-kind stream", Route::kDwg, 27, WzDbFiler::UndoFiler}, false, false},
        {{"copy filer", Route::kCopyFiler, 33}, true, true},
        {{"2018 DXF", Route::kAsciiDxf, 33}, true, false},
        {{"2018 binary DXF", Route::kBinaryDxf, 33}, true, false},
        {{"2018 bag", Route::kGroups, 33, WzDbFiler::BagFiler}, false, false},
    };
    WzSmartPtr<WzDbMText> from = newMText();
    setEverything(from.get());
    const WzDbMTextImpl fresh;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filing.name);
        WzSmartPtr<WzDbMText> to = newMText();
        ASSERT_EQ(fileThrough(from.get(), to.get(), c.filing), eOk);
        const WzDbMTextImpl* b = rec(to.get());
        EXPECT_EQ(b->columns().m_columnType, c.columns ? 2 : 0);
        EXPECT_EQ(b->columns().m_columnCount, c.columns ? 3 : fresh.columns().m_columnCount);
        EXPECT_EQ(b->columns().m_columnWidth, c.columns ? 4.0 : fresh.columns().m_columnWidth);
        EXPECT_EQ(b->columns().m_columnGutter, c.columns ? 0.5 : fresh.columns().m_columnGutter);
        EXPECT_FALSE(b->columns().m_columnAutoHeight);
        EXPECT_EQ(b->columns().m_columnFlowReversed, c.columns);
        EXPECT_EQ(b->columns().m_columnHeights, c.columns ? (std::vector<double>{1.0, 2.5, 3.25}) : std::vector<double>());
        EXPECT_EQ(b->m_embeddedDataVersion, c.block ? 7 : fresh.m_embeddedDataVersion);
        EXPECT_EQ(b->m_embeddedDataDefaultFlag, c.block ? 0 : fresh.m_embeddedDataDefaultFlag);
    }
}

// The 2018 record's column block by hand: heights only for dynamic columns
// without auto height, as many as the count's low 16 bits (signed) say.
TEST_F(MTextFilingTest, EmbeddedColumnsOf2018RecordsReadTheHeightsTheirTypeAndCountCall)
{
    struct Case
    {
        const char* name;
        bool present;
        int type;
        std::int32_t count;
        bool autoHeight;
        int heights;  // written and expected
    } cases[] = {
        {"no embedded data", false, 0, 0, false, 0},
        {"no columns", true, 0, 0, false, 0},
        {"static", true, 1, 3, false, 0},
        {"dynamic, auto height", true, 2, 3, true, 0},
        {"dynamic, manual height", true, 2, 3, false, 3},
    };
    for (const auto& c : cases)
    {
        const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, 33, [&](KindDwgFiler& w) {
            writeColumnRecord(w, c.present, c.type, c.count, c.autoHeight, c.heights);
        });
        WzSmartPtr<WzDbMText> q = newMText();
        ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, 33), eOk) << c.name;
        const WzDbMTextImpl* b = rec(q.get());
        EXPECT_EQ(b->columns().m_columnType, c.type) << c.name;
        EXPECT_EQ(int(b->columns().m_columnHeights.size()), c.heights) << c.name;
        for (int i = 0; i < c.heights; ++i)
        {
            EXPECT_EQ(b->columns().m_columnHeights[std::size_t(i)], 1.5 + i) << c.name;
        }
        // The main part's values win over the repeated ones.
        EXPECT_EQ(b->m_attachment, 5) << c.name;
        EXPECT_EQ(b->m_location, WzGePoint3d(1.0, 2.0, 3.0)) << c.name;
        EXPECT_EQ(b->m_width, 10.0) << c.name;
        EXPECT_EQ(b->m_actualWidth, 4.0) << c.name;
        EXPECT_EQ(b->m_contents, WzString(u"cols")) << c.name;
    }
}

// A column count of a file is held to 0..100 before any height is read:
// a huge count with few bits left ends in the filer, never in an
// allocation of its size.
TEST_F(MTextFilingTest, DwgColumnCountsAreClampedBeforeHeightsAreRead)
{
    struct Case
    {
        const char* name;
        std::int32_t count;
        int written;
        bool fails;
        std::int32_t kept;
    } cases[] = {
        {"huge", 0x7FFFFFFF, 2, true, 100},
        {"high bits", 0x00050002, 2, true, 100},
        {"negative", -5, 0, false, 0},
        {"exactly 100", 100, 100, false, 100},
        {"101", 101, 100, false, 100},
    };
    for (const Case& c : cases)
    {
        const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, 33, [&](KindDwgFiler& w) {
            writeColumnRecord(w, true, 2, c.count, false, c.written);
        });
        WzSmartPtr<WzDbMText> q = newMText();
        WzResult got = eOk;
        const int thrown = thrownCode([&] { got = readDwg(q.get(), bytes, WzDbFiler::FileFiler, 33); });
        EXPECT_EQ(thrown != 0, c.fails) << c.name;
        if (!c.fails)
        {
            EXPECT_EQ(got, eOk) << c.name;
        }
        const WzDbMTextImpl* b = rec(q.get());
        EXPECT_EQ(b->columns().m_columnCount, c.kept) << c.name;
        EXPECT_LE(b->columns().m_columnHeights.size(), 100u) << c.name;
    }
}

// Values of a DWG record that are no number end finite: the stream holds
// coordinates to its range, the text repairs its height, direction and sizes.
TEST_F(MTextFilingTest, NonFiniteDwgValuesAreRefusedOrRepaired)
{
    m_pDb->setTEXTSIZE(1.25);
    const double n = std::nan("");
    struct Case
    {
        const char* name;
        std::function<void(WzDbMTextImpl*)> spoil;
        WzResult expected;
    } cases[] = {
        {"location", [n](WzDbMTextImpl* r) { r->m_location.y = n; }, eOk},
        {"height", [n](WzDbMTextImpl* r) { r->m_textHeight = n; }, eOk},
        {"direction", [n](WzDbMTextImpl* r) { r->m_direction = WzGeVector3d(n, 0.0, 0.0); }, eOk},
        {"width", [](WzDbMTextImpl* r) { r->m_width = INFINITY; }, eOk},
    };
    for (const Case& c : cases)
    {
        WzSmartPtr<WzDbMText> p = newMText();
        setEverything(p.get());
        rec(p.get())->editColumns().m_columnType = 0;
        c.spoil(rec(p.get()));
        const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, 33);
        WzSmartPtr<WzDbMText> q = newMText();
        EXPECT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, 33), c.expected) << c.name;
        if (c.expected != eOk) continue;
        const WzDbMTextImpl* b = rec(q.get());
        EXPECT_TRUE(std::isfinite(b->m_textHeight) && b->m_textHeight > 0.0) << c.name;
        EXPECT_TRUE(std::isfinite(b->m_width)) << c.name;
        EXPECT_TRUE(std::isfinite(b->m_location.y)) << c.name;
        EXPECT_NEAR(b->m_direction.length(), 1.0, 1e-12) << c.name;
    }
}

// A record cut anywhere before its last field fails in the filer; the text
// read so far is still whole enough to be released.
TEST_F(MTextFilingTest, CutDwgRecordsFailInTheFilerAtEveryLength)
{
    for (int version : {21, 25, 33})
    {
        WzSmartPtr<WzDbMText> p = newMText();
        setEverything(p.get());
        const WzUInt8Array whole = dwgBytes(p.get(), WzDbFiler::FileFiler, version);
        const WzUInt8Array plain = handMade(WzDbFiler::FileFiler, version, [](KindDwgFiler&) {});
        // Cut inside the MText part (the last byte may hold only padding).
        for (std::uint32_t n = plain.length(); n + 1 < whole.length(); ++n)
        {
            WzUInt8Array cut = whole;
            cut.setLogicalLength(n);
            WzSmartPtr<WzDbMText> q = newMText();
            EXPECT_NE(thrownCode([&] { readDwg(q.get(), cut, WzDbFiler::FileFiler, version); }), 0)
                << "version " << version << " length " << n << " of " << whole.length();
        }
    }
}

// A file's zero height becomes TEXTSIZE (reported when an audit reads
// along); an in-memory copy keeps what it holds.
TEST_F(MTextFilingTest, ZeroHeightOfAFileBecomesTextSize)
{
    m_pDb->setTEXTSIZE(3.25);
    WzSmartPtr<WzDbMText> p = newMText();
    setEverything(p.get());
    rec(p.get())->m_textHeight = 0.0;
    for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
    {
        WzSmartPtr<WzDbMText> q = newMText();
        ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), kind, 23), kind, 23), eOk);
        EXPECT_EQ(rec(q.get())->m_textHeight, kind == WzDbFiler::FileFiler ? 3.25 : 0.0) << int(kind);
    }
    WzDbAuditInfo audit;
    WzSmartPtr<WzDbMText> d = newMText();
    ASSERT_EQ(readDxfAudited(d.get(), mtextGroups("10\n0\n20\n0\n30\n0\n40\n0.0\n1\nx\n"), 23, &audit), eOk);
    EXPECT_EQ(rec(d.get())->m_textHeight, 3.25);
    EXPECT_EQ(audit.errorCount(), 1);
    EXPECT_EQ(audit.fixCount(), 1);
    ASSERT_EQ(audit.reportLines().size(), 1u);
    EXPECT_EQ(audit.reportLines()[0].value, WzString(u"Height (0)"));
    EXPECT_EQ(audit.reportLines()[0].validation, WzString(u"Not >0"));
    EXPECT_EQ(audit.reportLines()[0].defaultValue, WzString(u"Set to 3.25"));
}

// Directions from files become unit vectors: degenerate and non-numeric ones
// the X axis, others normalised; a unit direction passes unreported.
TEST_F(MTextFilingTest, DirectionsFromFilesAreMadeUnitVectors)
{
    const double nan = std::nan("");
    struct Case
    {
        WzGeVector3d given, expected;
        const char* fix;
    } cases[] = {
        {WzGeVector3d(0.0, 0.0, 0.0), WzGeVector3d(1.0, 0.0, 0.0), "1.0 0.0 0.0"},
        {WzGeVector3d(1e-25, 0.0, 0.0), WzGeVector3d(1.0, 0.0, 0.0), "1.0 0.0 0.0"},
        // (A DWG stream reads a number that is none as 0.)
        {WzGeVector3d(nan, 0.0, nan), WzGeVector3d(1.0, 0.0, 0.0), "1.0 0.0 0.0"},
        {WzGeVector3d(2.0, 0.0, 0.0), WzGeVector3d(1.0, 0.0, 0.0), "Normalized"},
        {WzGeVector3d(0.0, -3.0, 4.0), WzGeVector3d(0.0, -0.6, 0.8), "Normalized"},
        {WzGeVector3d(0.6, 0.8, 0.0), WzGeVector3d(0.6, 0.8, 0.0), nullptr},
        {WzGeVector3d(1.0 + 1e-12, 0.0, 0.0), WzGeVector3d(1.0 + 1e-12, 0.0, 0.0), nullptr},
    };
    for (const auto& c : cases)
    {
        const std::string where = std::to_string(c.given.x) + " " + std::to_string(c.given.y);
        // DWG, through a copy filer (no audit).
        WzSmartPtr<WzDbMText> p = newMText();
        rec(p.get())->m_direction = c.given;
        WzSmartPtr<WzDbMText> q = newMText();
        ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::CopyFiler, 33), WzDbFiler::CopyFiler, 33), eOk);
        const WzGeVector3d got = rec(q.get())->m_direction;
        EXPECT_TRUE(got.isEqualTo(c.expected, WzGeTolerance(1e-15, 1e-15)))
            << where << " read " << got.x << " " << got.y << " " << got.z;
        // DXF with an audit.
        char groups[200];
        std::snprintf(groups, sizeof groups, "10\n0\n20\n0\n30\n0\n40\n1\n11\n%.17g\n21\n%.17g\n31\n%.17g\n1\nx\n",
                      c.given.x, c.given.y, c.given.z);
        WzDbAuditInfo audit;
        WzSmartPtr<WzDbMText> d = newMText();
        const std::string text = mtextGroups(groups);
        if (std::isnan(c.given.x)) continue;  // DXF numbers are never NaN
        ASSERT_EQ(readDxfAudited(d.get(), text, 23, &audit), eOk) << where;
        EXPECT_TRUE(rec(d.get())->m_direction.isEqualTo(c.expected, WzGeTolerance(1e-15, 1e-15))) << where;
        EXPECT_EQ(audit.errorCount(), c.fix ? 1 : 0) << where;
        EXPECT_EQ(audit.fixCount(), c.fix ? 1 : 0) << where;
        if (c.fix)
        {
            ASSERT_EQ(audit.reportLines().size(), 1u) << where;
            EXPECT_EQ(audit.reportLines()[0].value, WzString(u"X-axis direction")) << where;
            EXPECT_EQ(audit.reportLines()[0].validation, WzString(u"Invalid")) << where;
            EXPECT_EQ(wztest::narrow(audit.reportLines()[0].defaultValue), c.fix) << where;
        }
    }
}

// Group values a file may hold outside their range, the rotation in place of
// a direction, the pieces of the contents in file order.
TEST_F(MTextFilingTest, DxfGroupsReadWithTheirRangesAndPiecesInOrder)
{
    struct Case
    {
        const char* groups;
        const char16_t* contents;
        int attachment, flow;
        WzGeVector3d direction;
    } cases[] = {
        {"71\n0\n72\n0\n3\nab\n3\ncd\n1\nef\n", u"abcdef", 1, 5, {1.0, 0.0, 0.0}},
        {"71\n10\n72\n6\n3\nonly\n", u"only", 1, 5, {1.0, 0.0, 0.0}},
        {"71\n9\n72\n3\n1\nlast\n3\nthen\n", u"lastthen", 9, 3, {1.0, 0.0, 0.0}},
        {"71\n-1\n72\n2\n50\n90\n1\nr\n", u"r", 1, 2, {0.0, 1.0, 0.0}},
        {"50\n180\n1\nr\n", u"r", 1, 1, {-1.0, 0.0, 0.0}},
        // The rotation lies in the plane of the normal read before it (by
        // the arbitrary axis rule the plane of (1,0,0) has X (0,1,0) and Y
        // (0,0,1)).
        {"210\n1\n220\n0\n230\n0\n50\n90\n1\nr\n", u"r", 1, 1, {0.0, 0.0, 1.0}},
        {"210\n1\n220\n0\n230\n0\n50\n0\n1\nr\n", u"r", 1, 1, {0.0, 1.0, 0.0}},
        {"1\n\n", u"", 1, 1, {1.0, 0.0, 0.0}},
    };
    for (const auto& c : cases)
    {
        WzSmartPtr<WzDbMText> p = newMText();
        rec(p.get())->m_contents = WzString(u"old");
        ASSERT_EQ(readDxf(p.get(), mtextGroups(std::string("10\n1\n20\n2\n30\n3\n40\n2\n") + c.groups)), eOk)
            << c.groups;
        const WzDbMTextImpl* r = rec(p.get());
        EXPECT_EQ(r->m_contents, WzString(c.contents)) << c.groups;
        EXPECT_EQ(r->m_attachment, c.attachment) << c.groups;
        EXPECT_EQ(r->m_flowDirection, c.flow) << c.groups;
        EXPECT_TRUE(r->m_direction.isEqualTo(c.direction, WzGeTolerance(1e-12, 1e-12))) << c.groups;
        EXPECT_EQ(r->m_location, WzGePoint3d(1.0, 2.0, 3.0)) << c.groups;
        EXPECT_EQ(r->m_textHeight, 2.0) << c.groups;
    }
}

TEST_F(MTextFilingTest, DxfStyleNamesResolveAndUnknownNamesKeepTheStyleWithAReport)
{
    WzSmartPtr<WzDbMText> p = newMText();
    ASSERT_EQ(readDxf(p.get(), mtextGroups("40\n1\n1\nx\n7\nother\n")), eOk);
    EXPECT_EQ(p->textStyle(), m_other);
    WzDbAuditInfo audit;
    ASSERT_EQ(readDxfAudited(p.get(), mtextGroups("40\n1\n1\nx\n7\nNone\n"), 23, &audit), eOk);
    EXPECT_EQ(p->textStyle(), m_other);
    EXPECT_EQ(audit.errorCount(), 1);
    ASSERT_EQ(audit.reportLines().size(), 1u);
    EXPECT_EQ(audit.reportLines()[0].value, WzString(u"TextStyle (None)"));
    EXPECT_EQ(audit.reportLines()[0].defaultValue, WzString(u"Other"));
}

// The 2018 column object after the embedded-object marker: a 46 met before
// the 72 that counts them is dropped with the count's reset.
TEST_F(MTextFilingTest, DxfEmbeddedColumnsFollowTheirCount)
{
    WzSmartPtr<WzDbMText> p = newMText();
    const std::string groups = mtextGroups(
        "10\n0\n20\n0\n30\n0\n40\n1\n1\ncols\n101\nEmbedded Object\n70\n1\n10\n1\n20\n0\n30\n0\n11\n0\n21\n0\n31\n0\n"
        "40\n5\n41\n0\n42\n5\n43\n9\n46\n7.5\n71\n2\n72\n2\n44\n3\n45\n0.5\n73\n0\n74\n1\n46\n1.25\n46\n2.75\n"
        "999\ncomment\n");
    ASSERT_EQ(readDxf(p.get(), groups, 33), eOk);
    const WzDbMTextImpl* r = rec(p.get());
    EXPECT_EQ(r->m_contents, WzString(u"cols"));
    EXPECT_EQ(r->columns().m_columnType, 2);
    EXPECT_EQ(r->columns().m_columnCount, 2);
    EXPECT_EQ(r->columns().m_columnWidth, 3.0);
    EXPECT_EQ(r->columns().m_columnGutter, 0.5);
    EXPECT_FALSE(r->columns().m_columnAutoHeight);
    EXPECT_TRUE(r->columns().m_columnFlowReversed);
    EXPECT_EQ(r->columns().m_columnHeights, (std::vector<double>{1.25, 2.75}));
    // The repeated sizes are not taken.
    EXPECT_EQ(r->m_width, 0.0);
}

// Contents of 250 units and more go out in pieces of 3 groups and a last
// 1 group that read back as the whole text; a pair of surrogates at a cut
// stays whole.
TEST_F(MTextFilingTest, DxfContentsPiecesReadBackWhole)
{
    struct Case
    {
        std::u16string text;
        std::size_t pieces;
    };
    std::u16string straddle(249, u'a');
    straddle += u"\U0001F600";
    straddle += std::u16string(300, u'b');
    const Case cases[] = {
        {std::u16string(249, u'x'), 1},
        {std::u16string(250, u'x'), 1},
        {std::u16string(251, u'x'), 2},
        {std::u16string(1000, u'y'), 4},
        {straddle, 3},
        {u"", 1},
    };
    for (int version : {23, 27, 33})
        for (const Case& c : cases)
        {
            const std::string where = "version " + std::to_string(version) + " length " + std::to_string(c.text.size());
            WzSmartPtr<WzDbMText> p = newMText();
            rec(p.get())->m_contents = WzString(c.text.data(), int(c.text.size()));
            const std::string written = writtenDxf(p.get(), version);
            const auto threes = groupValues(written, 3);
            const auto ones = groupValues(written, 1);
            ASSERT_EQ(ones.size(), 1u) << where;
            EXPECT_EQ(threes.size() + 1, c.pieces) << where;
            for (const std::string& piece : threes)
            {
                EXPECT_LE(piece.size(), 250u * 4) << where;
            }
            // The pieces of the straddling text: the pair moves whole to the second.
            if (c.text == straddle)
            {
                EXPECT_EQ(threes[0].size(), 249u) << where;
            }
            WzSmartPtr<WzDbMText> q = newMText();
            ASSERT_EQ(readDxf(q.get(), written, version), eOk) << where;
            EXPECT_EQ(rec(q.get())->m_contents, rec(p.get())->m_contents) << where;
        }
}

// A piece ends before an escape the text iterator reads as one character
// ("\U+xxxx", "\M+nxxxx") rather than inside it; text that only looks like
// one is cut at the limit.
TEST_F(MTextFilingTest, ContentsPiecesKeepEscapesWhole)
{
    struct Case
    {
        const char16_t* item;
        int at;       // where the item starts
        int first;    // the first piece's length
    } cases[] = {
        {u"\\U+00B0", 246, 246}, {u"\\U+00B0", 243, 250}, {u"\\M+18140", 245, 245},
        {u"\\U+00G0", 246, 250}, {u"\\U+", 248, 250},
    };
    for (const Case& c : cases)
    {
        std::u16string text(std::size_t(c.at), u'a');
        text += c.item;
        text += std::u16string(40, u'z');
        const auto pieces = contentsPieces(WzString(text.data(), int(text.size())));
        const std::string where = wztest::narrow(WzString(c.item)) + " at " + std::to_string(c.at);
        ASSERT_EQ(pieces.size(), 2u) << where;
        EXPECT_EQ(pieces[0].getLength(), c.first) << where;
        EXPECT_EQ(pieces[0] + pieces[1], WzString(text.data(), int(text.size()))) << where;
    }
}

// Files before 2007 get the contents in the code page their font needs: a
// non-breaking space goes as its code "\~"; 2007 files keep it.
TEST_F(MTextFilingTest, DwgContentsOfOlderFilesAreInTheirFontsCodePage)
{
    for (int version : {23, 27})
    {
        WzSmartPtr<WzDbMText> p = newMText();
        rec(p.get())->m_contents = WzString(u"a\u00a0b");
        rec(p.get())->m_textStyleId = m_standard;
        const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, version);
        WzSmartPtr<WzDbMText> q = newMText();
        ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, version), eOk) << version;
        EXPECT_EQ(rec(q.get())->m_contents, version < 27 ? WzString(u"a\\~b") : WzString(u"a\u00a0b")) << version;
    }
}

// What a file before 2007 keeps loads back as the text it was: a big font
// whose code page the load would not read the bytes in (the style's own font
// names none) must not turn the characters into others.
TEST_F(MTextFilingTest, OlderDwgContentsLoadBackWithABigFontStyle)
{
    if (!WzCharMapper::isCodePageAvailable(kCodePageAnsi936)) GTEST_SKIP() << "no GB code page on this machine";
    {
        const WzDbObjectPtr pObject = m_other.openOrThrow(WzDb::kForWrite);
        auto* pStyle = checkedCast<WzDbTextStyleTableRecord>(pObject.get()).get();
        pStyle->setFileName(WzString(u"txt.shx"));
        pStyle->setBigFontFileName(WzString(u"gbcbig.shx"));
    }
    const char16_t* cases[] = {u"\u623f\u95f4", u"Caf\u00e9 \u623f", u"{\\fArial|b0;\u623f}", u"\u03a9 \u623f"};
    for (const char16_t* c : cases)
    {
        WzSmartPtr<WzDbMText> p = newMText();
        rec(p.get())->m_contents = WzString(c);
        rec(p.get())->m_textStyleId = m_other;
        const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, 23);
        WzSmartPtr<WzDbMText> q = newMText();
        ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, 23), eOk);
        WzDbObjectImpl::getImpl(q.get())->restoreAfterLoad(q.get(), 0, 23);
        EXPECT_EQ(rec(q.get())->m_contents, WzString(c)) << wztest::narrow(WzString(c));
    }
}

// Font codes of several code pages: each piece goes out in its font's page
// (not as escapes) and the text loads back as it was.
TEST_F(MTextFilingTest, OlderDwgContentsKeepEachFontsCodePage)
{
    if (!WzCharMapper::isCodePageAvailable(kCodePageAnsi936)) GTEST_SKIP() << "no GB code page on this machine";
    const WzString text(u"Caf\u00e9\\Ftxt,gbcbig.shx;\u623f\u95f4\\P\\S\u623f/2;");
    WzSmartPtr<WzDbMText> p = newMText();
    rec(p.get())->m_contents = text;
    rec(p.get())->m_textStyleId = m_standard;
    const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, 23);
    const std::string all(bytes.begin(), bytes.end());
    const std::string gb = "\xb7\xbf\xbc\xe4";
    // The bit stream need not keep bytes aligned: look for the piece at every shift.
    bool found = false;
    for (int shift = 0; shift < 8 && !found; ++shift)
    {
        std::string shifted;
        for (std::size_t i = 0; i + 1 < all.size(); ++i)
            shifted.push_back(char(((std::uint8_t(all[i]) << shift) | (std::uint8_t(all[i + 1]) >> (8 - shift))) & 0xFF));
        found = shifted.find(gb) != std::string::npos;
    }
    EXPECT_TRUE(found);
    WzSmartPtr<WzDbMText> q = newMText();
    ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, 23), eOk);
    WzDbObjectImpl::getImpl(q.get())->restoreAfterLoad(q.get(), 0, 23);
    EXPECT_EQ(rec(q.get())->m_contents, text);
}

// The text's DXF groups as a file filer of the kind and version writes
// them, and a new text read from them with the load's restore.
template <class Filer>
std::string dxfOfFiler(const WzDbMText* p, int version, WzDbDatabase* pDb)
{
    WzStaticRxObject<curve_test::CurveTest::DxfController> controller;
    controller.setStream(curve_test::CurveTest::streamOf("").get());
    controller.setVersion(version, 0);
    controller.setDatabase(pDb);
    WzStaticRxObject<Filer> out;
    out.setController(&controller);
    p->writeDxfFields(&out);
    out.writeString(0, WzString(u"EOF"));
    WzStreamBuf* s = controller.stream();
    std::string bytes(std::size_t(s->size()), '\0');
    s->rewind();
    if (!bytes.empty()) s->readBytes(bytes.data(), std::uint32_t(bytes.size()));
    return bytes;
}
template <class Filer>
WzResult loadFromDxf(WzDbMText* p, const std::string& bytes, int version, WzDbDatabase* pDb)
{
    WzStaticRxObject<curve_test::CurveTest::DxfController> controller;
    controller.setStream(curve_test::CurveTest::streamOf(bytes).get());
    controller.setVersion(version, 0);
    controller.setDatabase(pDb);
    WzStaticRxObject<Filer> in;
    in.setController(&controller);
    const WzResult result = p->readDxf(&in);
    WzDbObjectImpl::getImpl(p)->restoreAfterLoad(p, 1, version);
    return result;
}

// Our own DXF of 2000 and 2004, ASCII and binary, keeps each fragment's text
// in its font's code page (a big font's, a character set's), not as
// escapes, and loads back as it was. A long text is cut into pieces of at
// most 250 bytes, none parting a character of its page.
TEST_F(MTextFilingTest, OlderDxfContentsKeepEachFontsCodePageAndLoadBack)
{
    for (WzCodePageId page : {kCodePageAnsi932, kCodePageAnsi936, kCodePageAnsi1251, kCodePageAnsi1253})
        if (!WzCharMapper::isCodePageAvailable(page)) GTEST_SKIP() << "code page " << int(page) << " missing";
    m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1252;
    std::u16string longText = u"\\Ftxt,gbcbig.shx;" + std::u16string(224, u'a');
    for (int i = 0; i < 150; ++i) longText += i % 3 ? u"\u623f" : u"\u95f4 ";
    struct Case
    {
        const char* name;
        const char16_t* bigFont;  // of the text's style
        std::u16string text;
        std::string bytes;        // as the file holds them
    } cases[] = {
        {"Chinese after a big font code", u"", u"Caf\u00e9\\Ftxt,gbcbig.shx;\u623f\u95f4\\P\\S\u623f/2;",
         "\\Ftxt,gbcbig.shx;\xb7\xbf\xbc\xe4\\P\\S\xb7\xbf/2;"},
        {"Japanese after a big font code", u"", u"\\Ftxt,extfont2.shx;\u65e5\u672c\u8a9e", "\x93\xfa\x96\x7b\x8c\xea"},
        {"Greek of a TrueType character set", u"", u"{\\fArial|b0|i0|c161|p34;\u0391\u03b2\u03b3}", "\xc1\xe2\xe3"},
        {"Cyrillic of a TrueType character set", u"", u"x {\\fArial|c204;\u041f\u0440\u0438}",
         "{\\fArial|c204;\xcf\xf0\xe8}"},
        {"a long text in a big font", u"", longText, "\xb7\xbf\xb7\xbf\xbc\xe4 "},
        // The load reads a text without font codes in the page of the
        // style's font file, not of its big font: the drawing's page keeps
        // such a text, with escapes.
        {"Chinese in the style's big font", u"gbcbig.shx", u"\u623f\u95f4", "\\U+623F\\U+95F4"},
    };
    for (const Case& c : cases)
        for (int version : {23, 25})
            for (bool binary : {false, true})
            {
                SCOPED_TRACE(std::string(c.name) + (binary ? " binary " : " ASCII ") + std::to_string(version));
                {
                    const WzDbObjectPtr pObject = m_other.openOrThrow(WzDb::kForWrite);
                    checkedCast<WzDbTextStyleTableRecord>(pObject.get())->setBigFontFileName(WzString(c.bigFont));
                }
                WzSmartPtr<WzDbMText> p = newMText();
                const WzString text(c.text.data(), int(c.text.size()));
                rec(p.get())->m_contents = text;
                rec(p.get())->m_textStyleId = m_other;
                const std::string file = binary ? dxfOfFiler<WzDbBinaryDxfFilerImpl>(p.get(), version, m_pDb.get())
                                                : dxfOfFiler<WzDbAsciiDxfFilerImpl>(p.get(), version, m_pDb.get());
                EXPECT_NE(file.find(c.bytes), std::string::npos);
                EXPECT_EQ(file.find("\\U+") != std::string::npos, *c.bigFont != 0);
                WzSmartPtr<WzDbMText> q = newMText();
                ASSERT_EQ(binary ? loadFromDxf<WzDbBinaryDxfFilerImpl>(q.get(), file, version, m_pDb.get())
                                 : loadFromDxf<WzDbAsciiDxfFilerImpl>(q.get(), file, version, m_pDb.get()),
                          eOk);
                EXPECT_EQ(rec(q.get())->m_contents, text);
            }
    // The pieces of the long text: at most 250 bytes, each whole in GB code.
    WzSmartPtr<WzDbMText> p = newMText();
    rec(p.get())->m_contents = WzString(longText.data(), int(longText.size()));
    rec(p.get())->m_textStyleId = m_other;
    const std::string file = writtenDxf(p.get(), 23);
    std::vector<std::string> pieces = groupValues(file, 3);
    ASSERT_GE(pieces.size(), 2u);
    pieces.push_back(groupValues(file, 1).at(0));
    std::u16string joined;
    for (const std::string& piece : pieces)
    {
        EXPECT_LE(piece.size(), 250u);
        std::u16string wide;
        WzCharMapper::multiByteToWide(kCodePageAnsi936, piece.data(), int(piece.size()), wide);
        EXPECT_EQ(wide.find(u"\\M+"), std::u16string::npos) << piece;
        joined += wide;
    }
    EXPECT_EQ(joined, longText);
}

// A drawing of a double-byte page reads each group in that page, pairing
// bytes its own way: the bytes of another page go out only where both forms
// of DXF give them back, else the drawing's page writes the text as before.
// Either way the DXF loads as the DWG does (a text that the load reads on
// past a character set's group in that set's page included). A double-byte
// character whose second byte is a backslash before "f" or "F" is no font
// code, in the drawing's page or in a big font's.
TEST_F(MTextFilingTest, OlderDxfContentsLoadAsTheirDwgDoes)
{
    for (WzCodePageId page : {kCodePageAnsi932, kCodePageAnsi936, kCodePageAnsi1253})
        if (!WzCharMapper::isCodePageAvailable(page)) GTEST_SKIP() << "code page " << int(page) << " missing";
    struct Case
    {
        const char* name;
        WzCodePageId drawingPage;
        std::u16string text;
        std::string bytes;  // as the file holds them
        bool loadsBack;
    } cases[] = {
        {"Greek in a double-byte drawing", kCodePageAnsi932, u"{\\fArial|c161;\u0391\u03b2}", "\xc1\xe2}", true},
        // 0xE2 leads a pair in the drawing's page; the caret escape of the
        // tab after it would be read as its second byte.
        {"a control character after a lead byte", kCodePageAnsi932, u"{\\fArial|c161;\u03b2\t}", "^I}", false},
        {"text after the group", kCodePageAnsi1252, u"{\\fArial|c161;\u0391}\u00e9\u0416", "\\U+0416", false},
        {"Shift-JIS before F", kCodePageAnsi932, u"\u8868F1", "\x95\x5c" "F1", true},
        {"Shift-JIS before f", kCodePageAnsi932, u"\u30bdfoo", "\x83\x5c" "foo", true},
        {"GBK big font before F", kCodePageAnsi1252, u"\\Ftxt,gbcbig.shx;\u4e57F", "\\Ftxt,gbcbig.shx;\x81\x5c" "F", true},
        {"GBK big font in a Shift-JIS drawing", kCodePageAnsi932, u"\u8868\\Ftxt,gbcbig.shx;\u4e57F",
         "\x95\x5c\\Ftxt,gbcbig.shx;\x81\x5c" "F", true},
    };
    for (const Case& c : cases)
        for (bool binary : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " ASCII"));
            m_pDb->impl()->m_DWGCODEPAGE = c.drawingPage;
            WzSmartPtr<WzDbMText> p = newMText();
            const WzString text(c.text.data(), int(c.text.size()));
            rec(p.get())->m_contents = text;
            rec(p.get())->m_textStyleId = m_standard;
            const std::string file = binary ? dxfOfFiler<WzDbBinaryDxfFilerImpl>(p.get(), 23, m_pDb.get())
                                            : dxfOfFiler<WzDbAsciiDxfFilerImpl>(p.get(), 23, m_pDb.get());
            if (!binary)
            {
                EXPECT_NE(file.find(c.bytes), std::string::npos) << file;
            }
            WzSmartPtr<WzDbMText> q = newMText();
            ASSERT_EQ(binary ? loadFromDxf<WzDbBinaryDxfFilerImpl>(q.get(), file, 23, m_pDb.get())
                             : loadFromDxf<WzDbAsciiDxfFilerImpl>(q.get(), file, 23, m_pDb.get()),
                      eOk);
            WzSmartPtr<WzDbMText> d = newMText();
            ASSERT_EQ(readDwg(d.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, 23), WzDbFiler::FileFiler, 23), eOk);
            WzDbObjectImpl::getImpl(d.get())->restoreAfterLoad(d.get(), 0, 23);
            EXPECT_EQ(rec(q.get())->m_contents, rec(d.get())->m_contents);
            if (c.loadsBack)
            {
                EXPECT_EQ(rec(q.get())->m_contents, text);
            }
        }
}

// A file filer of an older version that writes text rather than bytes (the
// DXF form of a proxy's data, say) gets the text itself: bytes of several
// code pages spell no text in any one of them.
class TextOnlyDxfFiler : public WzDbDxfFiler
{
public:
    Kind kind() const override { return FileFiler; }
    int fileVersion(int*) const override { return 23; }
    int nextGroupCode() override { return -1; }
    void pushBackGroup() override {}
    bool atEndOfSubclass() override { return true; }
    std::int16_t readInt16() override { return 0; }
    std::int32_t readInt32() override { return 0; }
    WzString readStringValue() override { return WzString(); }
    void writeInt16(int, std::int16_t) override {}
    void writeInt32(int, std::int32_t) override {}
    void writeDouble(int, double, int) override {}
    void writePoint3d(int, const WzGePoint3d&, int) override {}
    void writeHandle(int, std::uint64_t) override {}
    void writeObjectId(int, const WzDbObjectId&) override {}
    void writeString(int code, const WzString& v) override
    {
        if (code == 1 || code == 3) m_contents += v;
    }
    void addReference() override {}
    void releaseReference() override {}
    WzString m_contents;
};

TEST_F(MTextFilingTest, OlderTextOnlyDxfFilerGetsContentsAsText)
{
    for (WzCodePageId page : {kCodePageAnsi936, kCodePageAnsi1253})
        if (!WzCharMapper::isCodePageAvailable(page)) GTEST_SKIP() << "code page " << int(page) << " missing";
    m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1252;
    const WzString text(u"{\\fArial|c161;\u0391\u03b2}\\Ftxt,gbcbig.shx;\u623f\u95f4 Caf\u00e9");
    WzSmartPtr<WzDbMText> p = newMText();
    rec(p.get())->m_contents = text;
    rec(p.get())->m_textStyleId = m_standard;
    TextOnlyDxfFiler filer;
    p->writeDxfFields(&filer);
    EXPECT_EQ(filer.m_contents, text) << wztest::narrow(filer.m_contents);
}

// Hostile older DXF contents read again by font: a double-byte character
// cut at the end, at a code or at a group's end, a character set or font
// that names no page, an unclosed group, a huge font name and many codes.
// Each loads, bounded, keeping what no font claims as the drawing read it.
TEST_F(MTextFilingTest, HostileOlderDxfContentsLoadByFont)
{
    if (!WzCharMapper::isCodePageAvailable(kCodePageAnsi936)) GTEST_SKIP() << "no GB code page on this machine";
    m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1252;
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "{\\fA|c161;\xe9}\\Fgbcbig.shx;\xb7";
    struct Case
    {
        const char* name;
        std::vector<std::string> pieces;  // the 3 groups, then the 1 group
        const char16_t* loaded;           // nullptr: only bounded
    } cases[] = {
        {"a lead byte at the end", {"\\Ftxt,gbcbig.shx;\xb7\xbf\xb7"}, nullptr},
        {"a lead byte before a code", {"\\Ftxt,gbcbig.shx;\xb7\\P\xb7\xbf"}, nullptr},
        {"a pair parted by the groups", {"\\Ftxt,gbcbig.shx;\xb7", "\xbf"}, u"\\Ftxt,gbcbig.shx;\u623f"},
        {"a character set of no page", {"{\\fArial|c999;\xe9}"}, u"{\\fArial|c999;\u00e9}"},
        {"a font of no page", {"\\Fnosuch.shx;\xe9"}, u"\\Fnosuch.shx;\u00e9"},
        {"an empty font code", {"\\F;\xe9\\f|c;\xe9"}, u"\\F;\u00e9\\f|c;\u00e9"},
        {"an unclosed character set", {"{\\fArial|c161;\xe9"}, u"{\\fArial|c161;\u03b9"},
        {"a huge character set number", {"{\\fArial|c99999999999999999999;\xe9}"}, nullptr},
        {"a huge font name", {"\\F" + std::string(100000, 'x') + ";\xe9"}, nullptr},
        {"many font codes", {many}, nullptr},
    };
    for (const Case& c : cases)
        for (bool binary : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " ASCII"));
            WzSmartPtr<WzDbMText> p = newMText();
            rec(p.get())->m_contents = WzString(u"QQQ");
            rec(p.get())->m_textStyleId = m_standard;
            std::string file = binary ? dxfOfFiler<WzDbBinaryDxfFilerImpl>(p.get(), 23, m_pDb.get())
                                      : dxfOfFiler<WzDbAsciiDxfFilerImpl>(p.get(), 23, m_pDb.get());
            const std::size_t at = file.find("QQQ");
            ASSERT_NE(at, std::string::npos);
            std::string groups;
            for (std::size_t i = 0; i < c.pieces.size(); ++i)
            {
                const bool last = i + 1 == c.pieces.size();
                if (binary)
                    groups += std::string(last ? "\x01" : "\x03", 1) + std::string(1, '\0') + c.pieces[i] + '\0';
                else
                    groups += std::string(last ? "  1\r\n" : "  3\r\n") + c.pieces[i] + "\r\n";
            }
            // The written 1 group (its code, value and end) gives way to the pieces.
            const std::size_t from = binary ? at - 2 : file.rfind("\n", file.rfind("\n", at) - 1) + 1;
            const std::size_t to = binary ? at + 4 : file.find("\n", at) + 1;
            file.replace(from, to - from, groups);
            WzSmartPtr<WzDbMText> q = newMText();
            ASSERT_EQ(binary ? loadFromDxf<WzDbBinaryDxfFilerImpl>(q.get(), file, 23, m_pDb.get())
                             : loadFromDxf<WzDbAsciiDxfFilerImpl>(q.get(), file, 23, m_pDb.get()),
                      eOk);
            const WzString& loaded = rec(q.get())->m_contents;
            EXPECT_FALSE(loaded.isEmpty());
            EXPECT_LE(std::size_t(loaded.getLength()), file.size());
            if (c.loaded)
            {
                EXPECT_EQ(loaded, WzString(c.loaded)) << wztest::narrow(loaded);
            }
        }
}

// Everything a file filer writes reads back as it was.
TEST_F(MTextFilingTest, DxfWrittenTextReadsBackWhole)
{
    for (int version : {21, 23, 27, 33})
    {
        WzSmartPtr<WzDbMText> p = newMText();
        setEverything(p.get());
        const std::string written = writtenDxf(p.get(), version);
        WzSmartPtr<WzDbMText> q = newMText();
        ASSERT_EQ(readDxf(q.get(), written, version), eOk) << version;
        const WzDbMTextImpl* a = rec(p.get());
        const WzDbMTextImpl* b = rec(q.get());
        const WzDbMTextImpl fresh;
        EXPECT_EQ(b->m_contents, a->m_contents) << version;
        EXPECT_TRUE(b->m_location.isEqualTo(a->m_location, WzGeTolerance(1e-12, 1e-12))) << version;
        EXPECT_TRUE(b->m_normal.isEqualTo(a->m_normal, WzGeTolerance(1e-12, 1e-12))) << version;
        EXPECT_TRUE(b->m_direction.isEqualTo(a->m_direction, WzGeTolerance(1e-12, 1e-12))) << version;
        EXPECT_EQ(b->m_textHeight, 0.35) << version;
        EXPECT_EQ(b->m_width, 12.5) << version;
        EXPECT_EQ(b->m_attachment, 8) << version;
        EXPECT_EQ(b->m_flowDirection, 3) << version;
        EXPECT_EQ(b->m_textStyleId, m_other) << version;
        EXPECT_EQ(b->m_definedHeight, version > 25 ? 4.75 : fresh.m_definedHeight) << version;
        EXPECT_EQ(b->m_lineSpacingStyle, version > 21 ? 2 : fresh.m_lineSpacingStyle) << version;
        EXPECT_EQ(b->m_lineSpacingFactor, version > 21 ? 1.75 : fresh.m_lineSpacingFactor) << version;
        // A file carries the background in round-trip data, not in these groups.
        EXPECT_EQ(b->background().m_backgroundFlags, 0) << version;
        EXPECT_EQ(b->columns().m_columnType, version > 31 ? 2 : 0) << version << "\n" << written;
        EXPECT_EQ(b->columns().m_columnHeights, version > 31 ? a->columns().m_columnHeights : std::vector<double>()) << version;
    }
}

// A text of the first style leaves out its name unless defaults are wanted;
// a height below 1e-16 is written as 0.
TEST_F(MTextFilingTest, DxfOutputLeavesOutTheFirstStyleAndTinyHeights)
{
    WzSmartPtr<WzDbMText> p = newMText();
    rec(p.get())->m_textHeight = 1e-17;
    const std::string first = writtenDxf(p.get(), 23);
    EXPECT_TRUE(groupValues(first, 7).empty());
    ASSERT_EQ(groupValues(first, 40).size(), 1u);
    EXPECT_EQ(std::stod(groupValues(first, 40)[0]), 0.0);
    EXPECT_TRUE(groupValues(first, 11).empty());
    EXPECT_TRUE(groupValues(first, 210).empty());
    rec(p.get())->m_textStyleId = m_other;
    EXPECT_EQ(groupValues(writtenDxf(p.get(), 23), 7), std::vector<std::string>{"Other"});
}

// A run of a great many 3 groups reads in time linear in its length: the
// contents are exactly their concatenation.
TEST_F(MTextFilingTest, LongRunsOfPiecesReadWhole)
{
    const std::string piece(250, 'z');
    std::string groups = mtextGroups("10\n0\n20\n0\n30\n0\n40\n1\n");
    const int pieces = 8000;
    groups.reserve(groups.size() + std::size_t(pieces) * (piece.size() + 4));
    for (int i = 0; i < pieces; ++i) groups += "3\n" + piece + "\n";
    groups += "1\nend\n";
    WzSmartPtr<WzDbMText> p = newMText();
    ASSERT_EQ(readDxf(p.get(), groups), eOk);
    const WzString& contents = rec(p.get())->m_contents;
    ASSERT_EQ(contents.getLength(), pieces * 250 + 3);
    EXPECT_EQ(contents.chars()[0], u'z');
    EXPECT_EQ(contents.chars()[pieces * 250 - 1], u'z');
    EXPECT_EQ(WzString(contents.chars() + pieces * 250, 3), WzString(u"end"));
}

// Values that are no numbers reach the reader through binary DXF and result
// buffers: a location fails the record, a direction or normal is replaced
// by its axis.
TEST_F(MTextFilingTest, DxfValuesThatAreNotNumbersFailOrAreReplaced)
{
    const double n = std::nan("");
    struct Case
    {
        int code;
        WzResult expected;
    } cases[] = {{10, eObjectImproperlyRead}, {11, eOk}, {210, eOk}};
    for (const Case& c : cases)
    {
        WzDxfGroupFiler f;
        startGroups(f);
        f.append(WzResBuf::newPointBuffer(10, 1.0, 2.0, 3.0));
        f.append(WzResBuf::newDoubleBuffer(40, 1.0));
        f.append(WzResBuf::newPointBuffer(c.code, n, 0.0, n));
        f.append(WzResBuf::newStringBuffer(1, WzString(u"text")));
        WzSmartPtr<WzDbMText> p = newMText();
        WzResult got = eOk;
        const WzResult thrown = thrownCode([&] { got = p->readDxf(&f); });
        EXPECT_EQ(thrown != eOk ? thrown : got, c.expected) << c.code;
        const WzDbMTextImpl* r = rec(p.get());
        EXPECT_EQ(r->m_contents, WzString(u"text")) << c.code;
        EXPECT_EQ(r->m_direction, WzGeVector3d(1.0, 0.0, 0.0)) << c.code;
        EXPECT_EQ(r->m_normal, WzGeVector3d(0.0, 0.0, 1.0)) << c.code;
    }
}
// Sizes that are no number become 0, the spacing factor 1 and the
// background scale 1.5; a NaN or infinite height is repaired like 0.
TEST_F(MTextFilingTest, NonFiniteDxfSizesAreReplaced)
{
    m_pDb->setTEXTSIZE(1.75);
    const double n = std::nan("");
    struct Case
    {
        int code;
        double value;
    } cases[] = {{40, n}, {40, INFINITY}, {41, n}, {42, -INFINITY}, {43, n}, {44, n}, {45, n}, {46, INFINITY}};
    for (const Case& c : cases)
    {
        WzDxfGroupFiler f;
        startGroups(f);
        f.append(WzResBuf::newPointBuffer(10, 1.0, 2.0, 3.0));
        f.append(WzResBuf::newDoubleBuffer(40, 1.0));
        f.append(WzResBuf::newDoubleBuffer(c.code, c.value));
        f.append(WzResBuf::newStringBuffer(1, WzString(u"text")));
        WzSmartPtr<WzDbMText> p = newMText();
        EXPECT_EQ(p->readDxf(&f), eOk) << c.code;
        const WzDbMTextImpl* r = rec(p.get());
        for (double v : {r->m_textHeight, r->m_width, r->m_actualWidth, r->m_actualHeight, r->m_lineSpacingFactor,
                         r->background().m_backgroundScaleFactor, r->m_definedHeight})
            EXPECT_TRUE(std::isfinite(v)) << c.code;
        EXPECT_EQ(r->m_textHeight, c.code == 40 ? 1.75 : 1.0) << c.code;
        if (c.code == 44)
        {
            EXPECT_EQ(r->m_lineSpacingFactor, 1.0);
        }
        if (c.code == 45)
        {
            EXPECT_EQ(r->background().m_backgroundScaleFactor, 1.5);
        }
        if (c.code == 41)
        {
            EXPECT_EQ(r->m_width, 0.0);
        }
    }
}

// The embedded column object's count is held to 0..100; a 46 group before
// the 72 group is lost, and the heights stay bounded.
TEST_F(MTextFilingTest, DxfEmbeddedColumnCountsAreClamped)
{
    struct Case
    {
        const char* name;
        std::string columns;
        std::int32_t count;
        std::vector<double> heights;
    } cases[] = {
        {"46 before 72", "46\n9\n72\n1\n46\n2\n", 1, {2.0}},
        {"72 of 5000", "72\n5000\n46\n1\n46\n2\n", 100, {1.0, 2.0}},
        {"72 of 0", "72\n0\n", 0, {}},
    };
    for (const Case& c : cases)
    {
        WzSmartPtr<WzDbMText> p = newMText();
        const std::string groups =
            mtextGroups("10\n0\n20\n0\n30\n0\n40\n1\n1\ncols\n101\nEmbedded Object\n70\n1\n71\n2\n" + c.columns);
        ASSERT_EQ(readDxf(p.get(), groups, 33), eOk) << c.name;
        const WzDbMTextImpl* r = rec(p.get());
        EXPECT_EQ(r->columns().m_columnCount, c.count) << c.name;
        EXPECT_EQ(r->columns().m_columnHeights, c.heights) << c.name;
    }
}

// A bag of groups goes through the setters: the values of the current
// scale are set, and a height the setter refuses fails the read.
TEST_F(MTextFilingTest, BagFilerReadsThroughTheSetters)
{
    WzDxfGroupFiler f;
    startGroups(f, WzDbFiler::BagFiler);
    f.append(WzResBuf::newPointBuffer(10, 1.0, 2.0, 3.0));
    f.append(WzResBuf::newDoubleBuffer(40, 2.5));
    f.append(WzResBuf::newDoubleBuffer(41, 1e-12));
    f.append(WzResBuf::newDoubleBuffer(42, 77.0));
    f.append(WzResBuf::newInt16Buffer(71, 12));
    f.append(WzResBuf::newDoubleBuffer(50, kTextTestPi / 2.0));
    f.append(WzResBuf::newStringBuffer(1, WzString(u"bag")));
    WzSmartPtr<WzDbMText> p = newMText();
    ASSERT_EQ(p->readDxf(&f), eOk);
    EXPECT_EQ(p->location(), WzGePoint3d(1.0, 2.0, 3.0));
    EXPECT_EQ(p->textHeight(), 2.5);
    EXPECT_EQ(p->width(), 0.0);
    EXPECT_EQ(p->actualWidth(), 0.0);
    EXPECT_EQ(p->attachment(), 1);
    EXPECT_NEAR(p->direction().y, 1.0, 1e-12);

    WzDxfGroupFiler g;
    startGroups(g, WzDbFiler::BagFiler);
    g.append(WzResBuf::newDoubleBuffer(40, 0.0));
    WzSmartPtr<WzDbMText> q = newMText();
    EXPECT_EQ(thrownCode([&] { q->readDxf(&g); }), eInvalidInput);
}
} // namespace mtext_filing_test
