// The table style: a new style's cell styles, the setters' checks, the
// queries by row type and by cell style name with their defaults, the DWG
// layouts before and from 2010, the DXF record, what the load takes back
// from the round-trip xrecord and the cell style map, the defaults of a new
// drawing, the audit of text styles and the current table style.

#include "fileio/DwgLoadFixture.h"
#include "SceneDwgFiler.h"
#include "../FilerKindCopies.h"

#include <cmath>
#include <functional>
#include <string>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/misc/WzDbCellStyleMap.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/scene/WzDbTableStyleImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/values/WzResBuf.h"

namespace table_style_test
{
using wztest::thrownCode;

// Fixture for the table style tests. It gives each test a fresh database with its default objects
// and helpers that post styles, build an unusual style and plant round-trip data. The tests then
// go through the public calls and read or set the raw fields through impl(), since many of the
// checked values, such as margins per cell style or the extra DWG values, are compared on the
// implementation object itself.
class TableStyleTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
    }
    // Reverse of SetUp: the database is let go while what the base fixture set up is still there.
    void TearDown() override
    {
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    // Takes a const style but returns a writable implementation, so tests can change fields behind
    // the setters' checks even through a const handle. The static_cast is unchecked, which holds
    // because the argument is typed as a table style.
    static WzDbTableStyleImpl& impl(const WzDbTableStyle& p)
    {
        return *static_cast<WzDbTableStyleImpl*>(WzDbObjectImpl::getImpl(&p));
    }
    // Puts a new style into the database under the given name. The name belongs to the owning
    // dictionary, so name() only works on a style posted like this; one that was merely created
    // throws eOwnerNotSet. Names must differ within a test because all the styles share one
    // dictionary.
    WzDbTableStylePtr posted(const char16_t* name)
    {
        WzDbTableStylePtr p = WzDbTableStyle::createObject();
        p->addToDatabase(m_pDb.get(), WzString(name));
        return p;
    }
    // A fixedHeight above 0 makes the text style dictate the height, so textHeight() and
    // cellTextHeight() return it in place of the cell style's own. With 0 the cell style's height
    // counts. The table is open for write only until this returns.
    WzDbObjectId addTextStyle(const char16_t* name, double fixedHeight)
    {
        WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
        WzDbTextStyleTableRecordPtr p = checkedCast<WzDbTextStyleTableRecord>(pNew.get());
        p->setName(WzString(name));
        p->setTextHeight(fixedHeight);
        WzDbObjectPtr pTable = m_pDb->textStyleTableId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
    }
    // A style whose legacy and 2010 fields all differ from the defaults,
    // with one added cell style.
    static WzDbTableStylePtr unusual()
    {
        // The style is not in a database, so a caller that needs ids or an owner has to add it.
        // m_headerSuppressed is not touched here, and DxfRecordByVersion expects it to read back
        // false. The flow direction is held twice, as a flag of the table's cell style and in
        // m_flowDirection, and both are set so that they agree.
        WzDbTableStylePtr p = WzDbTableStyle::createObject();
        WzDbTableStyleImpl& s = impl(*p);
        s.m_description = WzString(u"Schedules");
        s.m_flags = 9;
        s.m_horizontalMargin = 0.3;
        s.m_verticalMargin = 0.4;
        s.m_titleSuppressed = true;
        s.m_dwgExtraFlag = 1;
        s.m_dwgExtraValue1 = 12;
        s.m_dwgExtraValue2 = 7;
        s.m_tableCellStyle.m_formatFlags = WzCellStyle::kFlowUpward;
        s.m_tableCellStyle.m_margins[1] = 0.3;
        s.m_flowDirection = 1;
        // The values depend on i so that rows stored in the wrong order show up: row 0 has height
        // 1, alignment 4 and colour index 10, row 2 has height 3, alignment 6 and colour index 12.
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            WzCellStyle& c = s.m_cellStyles[i];
            c.m_textHeight = 1.0 + i;
            c.m_alignment = 4 + i;
            c.m_contentColor.setColorIndex(std::uint16_t(10 + i));
            // The packed colour keeps red, green and blue in its low three bytes, so the tests can
            // expect 0xC2010203 + i: row 2 reads back as 0xC2010205.
            c.m_backgroundColor.setRGB(1, 2, std::uint8_t(3 + i));
            c.m_backgroundFilled = true;
            c.m_dataType = 2;
            c.m_unitType = 1 + i;
            c.m_formatString = WzString(u"%lu2");
            c.m_gridFormats[2].m_lineWeight = 50;
            c.m_gridFormats[2].m_invisible = 1;
            c.m_gridFormats[5].m_color.setColorIndex(6);
        }
        // Copied after the loop, so it shares row 0's height, colours and grid and differs in
        // name, id and alignment. Id 101 is none of the standard ids 1 to 3, which makes it an
        // added cell style that the older row layouts have no place for.
        WzCellStyle extra = s.m_cellStyles[0];
        extra.m_name = WzString(u"Totals");
        extra.m_styleId = 101;
        extra.m_alignment = 9;
        s.m_cellStyles.append(extra);
        return p;
    }
    // An "ACDB_RECOMPOSE_DATA" xrecord listing the ids.
    void listForRecompose(std::initializer_list<WzDbObjectId> ids)
    {
        WzDbDictionaryPtr pNamed =
            checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().open(WzDb::kForWrite).get());
        WzDbXrecordPtr pX = WzDbXrecord::createObject();
        pNamed->setAt(WzString(u"ACDB_RECOMPOSE_DATA"), pX.get());
        WzResBufPtr pHead = WzResBuf::newInt32Buffer(90, 1);
        // A borrowed pointer to the tail of the chain. pHead keeps the chain alive, and each new
        // buffer lives on through the link after its local pointer goes out of scope.
        WzResBuf* pAt = pHead.get();
        for (const WzDbObjectId& id : ids)
        {
            WzResBufPtr p = WzResBuf::newBuffer(330);
            p->setObjectId(id);
            pAt = pAt->setNextBuffer(p.get()).get();
        }
        pX->setDataChain(pHead.get());
    }
    // Creates the extension dictionary if there is none and returns it open for write. Callers set
    // the pointer to null before they run restoreAfterLoad, which works on the same dictionary.
    static WzDbDictionaryPtr extensionOf(WzDbTableStyle& p)
    {
        p.ensureExtensionDictionary();
        return checkedCast<WzDbDictionary>(p.extensionDictionary().open(WzDb::kForWrite).get());
    }

    WzDbDatabasePtr m_pDb;
};

// Pins the starting values that the other tests use as their baseline, such as text height 0.18,
// margin 0.06 and the extra values 8 and 101, which tell a field that was read from one that was
// left alone.
TEST_F(TableStyleTest, NewStyleHasTheStandardCellStyles)
{
    const WzDbTableStylePtr p = WzDbTableStyle::createObject();
    const WzDbTableStyleImpl& s = impl(*p);
    ASSERT_EQ(s.m_cellStyles.length(), 3u);
    struct Expect
    {
        const char16_t* name;
        std::uint32_t id, styleClass, alignment, formatFlags;
        double height;
    };
    // Array order is data, title, header, while the ids are 3, 1 and 2. Position and id are
    // therefore not interchangeable: m_cellStyles[1] is the title with id 1, and m_cellStyles[0]
    // is the data style with id 3. Only the title carries flag 0x8000.
    const Expect expected[] = {{u"_DATA", 3, 2, 2, 0, 0.18}, {u"_TITLE", 1, 1, 1, 0x8000, 0.25}, {u"_HEADER", 2, 1, 1, 0, 0.18}};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const WzCellStyle& c = s.m_cellStyles[i];
        EXPECT_EQ(c.m_name, WzString(expected[i].name));
        EXPECT_EQ(c.m_styleId, expected[i].id);
        EXPECT_EQ(c.m_styleClass, expected[i].styleClass);
        EXPECT_EQ(c.m_alignment, expected[i].alignment);
        EXPECT_EQ(c.m_formatFlags, expected[i].formatFlags);
        EXPECT_DOUBLE_EQ(c.m_textHeight, expected[i].height);
        EXPECT_EQ(c.m_kind, 5u);
        EXPECT_EQ(c.m_hasData, 1);
        EXPECT_EQ(c.m_dataType, 4u);
        for (const WzGridFormat& g : c.m_gridFormats) EXPECT_TRUE(g.m_present);
    }
    EXPECT_EQ(s.m_tableCellStyle.m_name, WzString(u"Table"));
    EXPECT_EQ(s.m_tableCellStyle.m_styleId, 4u);
    EXPECT_EQ(s.m_tableCellStyle.m_styleClass, 2u);
    EXPECT_DOUBLE_EQ(p->horizontalMargin(), 0.06);
    EXPECT_DOUBLE_EQ(p->verticalMargin(), 0.06);
    EXPECT_EQ(p->flowDirection(), 0);
    EXPECT_EQ(s.m_dwgExtraValue1, 8);
    EXPECT_EQ(s.m_dwgExtraValue2, 101);
}

TEST_F(TableStyleTest, SettersCheckTheirValues)
{
    const WzDbTableStylePtr p = posted(u"First");
    posted(u"Second");
    EXPECT_EQ(p->name(), WzString(u"First"));
    // Covers a forbidden colon, an empty name, the name of another style in the dictionary and a
    // forbidden comma. Each attempt must leave the style called First, or the later rename would
    // start from a different state.
    for (const char16_t* bad : {u"a:b", u"", u"Second", u"x,y"})
        EXPECT_EQ(thrownCode([&] { p->setName(WzString(bad)); }), eInvalidInput) << int(bad[0]);
    // A name of 255 characters is already too long, whereas a description of 255 is still accepted
    // and only 256 is refused. The two limits are not the same.
    EXPECT_EQ(thrownCode([&] { p->setName(WzString(std::u16string(255, u'n').c_str())); }), eInvalidInput);
    p->setName(WzString(u"Renamed"));
    EXPECT_EQ(p->name(), WzString(u"Renamed"));
    // The name is looked up through the owner, so a style that was never posted has none to give
    // and throws instead of returning an empty string.
    EXPECT_EQ(thrownCode([] { WzDbTableStyle::createObject()->name(); }), eOwnerNotSet);

    EXPECT_EQ(thrownCode([&] { p->setDescription(WzString(std::u16string(256, u'd').c_str())); }), eInvalidInput);
    p->setDescription(WzString(std::u16string(255, u'd').c_str()));
    EXPECT_EQ(p->description().getLength(), 255);
    // The flags are four bits wide: 15 is the largest value taken and 16 the first refused. The
    // all-ones value checks that high bits are not quietly masked off.
    EXPECT_EQ(thrownCode([&] { p->setFlags(16); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->setFlags(0xFFFFFFFFu); }), eInvalidInput);
    p->setFlags(15);
    EXPECT_EQ(p->flags(), 15u);
    for (const std::int32_t bad : {2, -1})
        EXPECT_EQ(thrownCode([&] { p->setFlowDirection(bad); }), eInvalidInput);
    p->setFlowDirection(1);
    EXPECT_EQ(p->flowDirection(), 1);
    // The setter has to keep the table cell style's flag 0x10000 in step with the direction,
    // because the 2010 layout takes the direction from that flag. Going back to 0 must clear the
    // bit again.
    EXPECT_EQ(impl(*p).m_tableCellStyle.m_formatFlags & 0x10000u, 0x10000u);
    p->setFlowDirection(0);
    EXPECT_EQ(impl(*p).m_tableCellStyle.m_formatFlags & 0x10000u, 0u);

    // Margins go to the table cell style and the three found by name: a
    // renamed title style keeps its own.
    impl(*p).m_cellStyles[1].m_name = WzString(u"Heading");
    p->setHorizontalMargin(0.5);
    p->setVerticalMargin(0.25);
    EXPECT_DOUBLE_EQ(p->horizontalMargin(), 0.5);
    EXPECT_DOUBLE_EQ(p->verticalMargin(), 0.25);
    const WzDbTableStyleImpl& s = impl(*p);
    for (const std::uint32_t at : {0u, 2u})
    {
        // Margins 0 and 2 are vertical, 1 and 3 horizontal, so the setters give 0.25, 0.5, 0.25,
        // 0.5. The spacing at index 4 is not theirs and stays at 0.06.
        const double* m = s.m_cellStyles[at].m_margins;
        EXPECT_DOUBLE_EQ(m[0], 0.25);
        EXPECT_DOUBLE_EQ(m[1], 0.5);
        EXPECT_DOUBLE_EQ(m[2], 0.25);
        EXPECT_DOUBLE_EQ(m[3], 0.5);
        EXPECT_DOUBLE_EQ(m[4], 0.06);
    }
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(s.m_cellStyles[1].m_margins[i], 0.06);
}

// Row queries translate a row type into one of the standard cell styles by name. The test covers
// fixed text heights, refused arguments, masks of several rows or grid lines, the answers for a
// row type that selects nothing, and a standard cell style that has been renamed away.
TEST_F(TableStyleTest, RowTypeQueriesAndTheirChecks)
{
    const WzDbTableStylePtr p = posted(u"Rows");
    const WzDbObjectId fixed = addTextStyle(u"Fixed", 2.5);
    const WzDbObjectId free = addTextStyle(u"Free", 0.0);
    p->setTextStyle(fixed, WzDbTableStyle::kDataRow);
    // The fixed height 2.5 of the text style wins over the cell style's 0.18. It does not
    // overwrite it, though: once a style without a fixed height is set, 0.18 is back.
    EXPECT_DOUBLE_EQ(p->textHeight(WzDbTableStyle::kDataRow), 2.5);
    p->setTextStyle(free, WzDbTableStyle::kDataRow);
    EXPECT_DOUBLE_EQ(p->textHeight(WzDbTableStyle::kDataRow), 0.18);
    EXPECT_DOUBLE_EQ(p->textHeight(WzDbTableStyle::kTitleRow), 0.25);
    EXPECT_EQ(p->textStyle(WzDbTableStyle::kDataRow), free);

    // Refused arguments leave everything as it was.
    struct Refusal
    {
        const char* what;
        std::function<void()> call;
    };
    // Rows and grid lines are bit masks. 7 takes in all three rows, so 8, 9 and 15 each hold an
    // unknown bit, and the whole call is refused even where valid bits are set too. Grid masks end
    // at 32, so 64 is out. NaN has its own entry because it fails every ordered comparison, and a
    // plain test for a height of 0 or less would let it pass.
    const Refusal refusals[] = {
        {"height 0", [&] { p->setTextHeight(0.0, 1); }},
        {"height -1", [&] { p->setTextHeight(-1.0, 7); }},
        {"height NaN", [&] { p->setTextHeight(std::nan(""), 7); }},
        {"alignment 10", [&] { p->setAlignment(10, 7); }},
        {"rows 8", [&] { p->setAlignment(5, 8); }},
        {"grid 64", [&] { p->setGridColor(WzCmColor(), 64, 1); }},
        {"grid 64 weight", [&] { p->setGridLineWeight(13, 64, 1); }},
        {"grid 64 visibility", [&] { p->setGridVisibility(1, 64, 1); }},
        {"null text style", [&] { p->setTextStyle(WzDbObjectId(), 1); }},
        {"format rows 9", [&] { p->setFormat(WzString(u"x"), 9); }},
        {"data type rows 15", [&] { p->setDataType(1, 1, 15); }},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(thrownCode(r.call), eInvalidInput) << r.what;
    EXPECT_EQ(p->alignment(WzDbTableStyle::kDataRow), 2u);
    EXPECT_EQ(p->alignment(WzDbTableStyle::kTitleRow), 1u);

    p->setAlignment(8, WzDbTableStyle::kTitleRow | WzDbTableStyle::kHeaderRow);
    EXPECT_EQ(p->alignment(WzDbTableStyle::kTitleRow), 8u);
    EXPECT_EQ(p->alignment(WzDbTableStyle::kHeaderRow), 8u);
    EXPECT_EQ(p->alignment(WzDbTableStyle::kDataRow), 2u);

    // Filling a red background without colour: index 7, filled.
    WzCmColor red;
    red.setColorIndex(1);
    p->setBackgroundColor(red, WzDbTableStyle::kTitleRow);
    EXPECT_FALSE(p->isBackgroundNone(WzDbTableStyle::kTitleRow));
    // Switching the fill off also discards the colour, so red is lost here. When the fill comes
    // back on, there is no colour to return to and index 7 is put in.
    p->setBackgroundNone(true, WzDbTableStyle::kTitleRow);
    EXPECT_TRUE(p->isBackgroundNone(WzDbTableStyle::kTitleRow));
    EXPECT_EQ(p->backgroundColor(WzDbTableStyle::kTitleRow).colorMethod(), WzCmEntityColor::kNone);
    p->setBackgroundNone(false, WzDbTableStyle::kTitleRow);
    EXPECT_EQ(p->backgroundColor(WzDbTableStyle::kTitleRow).colorIndex(), 7);
    EXPECT_FALSE(p->isBackgroundNone(WzDbTableStyle::kTitleRow));

    // Grid lines by kind: only single bits select one.
    p->setGridLineWeight(35, 2 | 8, WzDbTableStyle::kDataRow);
    // The setter takes a mask and the query a single line kind. After 2 | 8 the kinds 2 and 8
    // answer 35, and the kinds 1, 4, 16 and 32 keep their -2. A query with two bits set, such as
    // 3, or with an unknown bit, such as 64, answers -3.
    for (std::uint32_t kind = 1; kind <= 32; kind <<= 1)
        EXPECT_EQ(p->gridLineWeight(kind, WzDbTableStyle::kDataRow), kind == 2 || kind == 8 ? 35 : -2) << kind;
    EXPECT_EQ(p->gridLineWeight(3, WzDbTableStyle::kDataRow), -3);
    EXPECT_EQ(p->gridLineWeight(64, WzDbTableStyle::kDataRow), -3);
    p->setGridVisibility(1, 32, WzDbTableStyle::kHeaderRow);
    EXPECT_EQ(p->gridVisibility(32, WzDbTableStyle::kHeaderRow), 1);
    EXPECT_EQ(p->gridVisibility(32, WzDbTableStyle::kDataRow), 0);

    // Row type 8 selects nothing.
    EXPECT_EQ(p->alignment(8), 1u);
    EXPECT_DOUBLE_EQ(p->textHeight(8), 0.0);
    EXPECT_TRUE(p->textStyle(8).isNull());
    EXPECT_EQ(p->color(8).colorMethod(), WzCmEntityColor::kByLayer);
    EXPECT_FALSE(p->isBackgroundNone(8));
    EXPECT_EQ(p->gridLineWeight(1, 8), -3);
    EXPECT_EQ(p->gridVisibility(1, 8), 0);
    // The format and data type queries throw for a row type that selects nothing, while the
    // queries above answer with a default. Callers cannot treat the two groups alike.
    EXPECT_EQ(thrownCode([&] { p->format(8); }), eInvalidInput);
    std::uint32_t type = 0, unit = 0;
    EXPECT_EQ(thrownCode([&] { p->dataType(type, unit, 8); }), eInvalidInput);

    // A selected row whose cell style is gone: 28 and no row changes.
    impl(*p).m_cellStyles[2].m_name = WzString(u"Renamed");
    // Mask 7 includes the header, whose cell style can no longer be found by name. Data keeps 2
    // and title keeps 8, so all the selected cell styles must be found before the first one is
    // written.
    EXPECT_EQ(thrownCode([&] { p->setAlignment(3, 7); }), eInvalidIndex);
    EXPECT_EQ(p->alignment(WzDbTableStyle::kDataRow), 2u);
    EXPECT_EQ(p->alignment(WzDbTableStyle::kTitleRow), 8u);
    // The missing header does no harm to a call that does not select it: the data row alone can
    // still be set.
    p->setDataType(2, 5, WzDbTableStyle::kDataRow);
    p->dataType(type, unit, WzDbTableStyle::kDataRow);
    EXPECT_EQ(type, 2u);
    EXPECT_EQ(unit, 5u);
}

// Here cell styles are addressed by name instead of row type. The table's own cell style answers
// to Table and to an empty name; other names are searched in the list, and a name that is not
// found gets defaults instead of an error.
TEST_F(TableStyleTest, QueriesByCellStyleName)
{
    const WzDbTableStylePtr p = posted(u"Named");
    WzDbTableStyleImpl& s = impl(*p);
    s.m_tableCellStyle.m_alignment = 6;
    s.m_tableCellStyle.m_rotation = 0.5;
    s.m_tableCellStyle.m_margins[3] = 0.75;
    s.m_tableCellStyle.m_gridFormats[4].m_lineStyle = 2;
    s.m_tableCellStyle.m_gridFormats[4].m_doubleLineSpacing = 0.3;
    const WzDbObjectId fixed = addTextStyle(u"Tall", 4.0);
    s.m_cellStyles[1].m_textStyleId = fixed;
    EXPECT_EQ(p->cellAlignment(WzString(u"Table")), 6u);
    EXPECT_EQ(p->cellAlignment(WzString()), 6u);
    // Id and name lookups cover only the listed cell styles. The table's cell style has id 4, yet
    // its name gives 0 and id 4 gives an empty name. Names also match by exact case, so _header is
    // not found.
    EXPECT_EQ(p->cellStyleId(WzString(u"Table")), 0u);
    EXPECT_EQ(p->cellStyleId(WzString(u"_HEADER")), 2u);
    EXPECT_EQ(p->cellStyleId(WzString(u"_header")), 0u);
    EXPECT_EQ(p->cellStyleName(3), WzString(u"_DATA"));
    EXPECT_TRUE(p->cellStyleName(4).isEmpty());
    EXPECT_EQ(p->cellTextStyle(WzString(u"_TITLE")), fixed);
    EXPECT_DOUBLE_EQ(p->cellTextHeight(WzString(u"_TITLE")), 4.0);
    EXPECT_DOUBLE_EQ(p->cellTextHeight(WzString(u"_DATA")), 0.18);
    EXPECT_DOUBLE_EQ(p->cellRotation(WzString(u"Table")), 0.5);
    // Margins are selected by bit, not by index: 8 is 1 << 3 and reads m_margins[3], which is
    // 0.75. The value 3 has two bits set, selects none and gives 0.
    EXPECT_DOUBLE_EQ(p->cellMargin(8, WzString(u"Table")), 0.75);
    EXPECT_DOUBLE_EQ(p->cellMargin(3, WzString(u"Table")), 0.0);
    // Grid lines follow the same rule: 16 is 1 << 4 and reads m_gridFormats[4].
    EXPECT_EQ(p->cellGridLineStyle(16, WzString(u"Table")), 2u);
    EXPECT_DOUBLE_EQ(p->cellGridDoubleLineSpacing(16, WzString(u"Table")), 0.3);
    EXPECT_EQ(p->cellGridLineWeight(5, WzString(u"_DATA")), -3);
    // A name no cell style has.
    const WzString missing(u"Nothing");
    EXPECT_EQ(p->cellAlignment(missing), 1u);
    EXPECT_DOUBLE_EQ(p->cellTextHeight(missing), 0.0);
    // The default depends on the query: content and background colours come back as none, but a
    // grid colour comes back as by layer. The row query color(8) also answers by layer, so the two
    // families differ for content colour.
    EXPECT_EQ(p->cellContentColor(missing).colorMethod(), WzCmEntityColor::kNone);
    EXPECT_EQ(p->cellBackgroundColor(missing).colorMethod(), WzCmEntityColor::kNone);
    EXPECT_EQ(p->cellGridColor(1, missing).colorMethod(), WzCmEntityColor::kByLayer);
    EXPECT_EQ(p->cellGridLineWeight(1, missing), -3);
    EXPECT_EQ(p->cellGridLineStyle(1, missing), 1u);
    EXPECT_TRUE(p->cellGridLinetype(1, missing).isNull());
    EXPECT_DOUBLE_EQ(p->cellGridDoubleLineSpacing(1, missing), 0.0);
}

// Writes one unusual style in four versions and reads each into a new style, where a field the
// layout does not carry shows its default. Versions 25 and 27 use the older layout with three
// fixed rows, 29 and 31 the layout with a list of cell styles.
TEST_F(TableStyleTest, DwgLayoutsByVersion)
{
    const WzDbTableStylePtr source = unusual();
    for (const int version : {25, 27, 29, 31})
    {
        SCOPED_TRACE(version);
        WzUInt8Array bytes;
        SceneDwgFiler w(version);
        w.openWrite(bytes);
        source->writeDwgFields(&w);
        w.closeWrite();
        const WzDbTableStylePtr back = WzDbTableStyle::createObject();
        SceneDwgFiler r(version);
        r.openRead(bytes);
        ASSERT_EQ(back->readDwgFields(&r), eOk);
        const WzDbTableStyleImpl& b = impl(*back);
        EXPECT_EQ(b.m_description, WzString(u"Schedules"));
        EXPECT_EQ(back->flowDirection(), 1);
        EXPECT_EQ(b.m_flowDirection, 1);
        // Each layout drops something. The list layout keeps the added cell style and the extra
        // value 12 but loses m_flags and the suppressed title. The row layout keeps flags 9 and
        // the title setting but returns only three cell styles and the default extra value 8.
        const bool cellLayout = version >= 29;
        EXPECT_EQ(b.m_cellStyles.length(), cellLayout ? 4u : 3u);
        EXPECT_EQ(b.m_flags, cellLayout ? 0 : 9);
        EXPECT_EQ(b.m_titleSuppressed, !cellLayout);
        EXPECT_EQ(b.m_dwgExtraValue1, cellLayout ? 12 : 8);
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            const WzCellStyle& c = b.m_cellStyles[i];
            EXPECT_DOUBLE_EQ(c.m_textHeight, 1.0 + i);
            EXPECT_EQ(c.m_alignment, 4 + i);
            EXPECT_EQ(c.m_contentColor.colorIndex(), 10 + i);
            EXPECT_EQ(c.m_backgroundColor.color(), 0xC2010203u + i);
            EXPECT_TRUE(c.m_backgroundFilled);
            EXPECT_EQ(c.m_gridFormats[2].m_lineWeight, 50);
            EXPECT_EQ(c.m_gridFormats[2].m_invisible, 1);
            EXPECT_EQ(c.m_gridFormats[5].m_color.colorIndex(), 6);
            // The value kind came with 2007.
            EXPECT_EQ(c.m_unitType, version > 25 ? 1 + i : 0u);
            EXPECT_EQ(c.m_formatString.isEmpty(), version <= 25);
            // The row layout files no cell style names. They stay right because rows are read into
            // the fixed positions of a new style, which already hold the standard names and ids.
            EXPECT_EQ(c.m_name, source->cellStyleName(c.m_styleId));
        }
        if (cellLayout)
        {
            EXPECT_EQ(b.m_cellStyles[3].m_name, WzString(u"Totals"));
            EXPECT_EQ(b.m_cellStyles[3].m_alignment, 9u);
        }
    }
}

// The fields a test compares, as text: the header values, the table's cell
// style and every cell style.
std::string tableStyleText(const WzDbTableStyleImpl& s)
{
    auto cellText = [](const WzCellStyle& c) {
        std::string t = std::to_string(c.m_textHeight) + "," + std::to_string(c.m_alignment) + "," +
                        std::to_string(c.m_contentColor.color()) + "," + std::to_string(c.m_backgroundColor.color()) +
                        "," + std::to_string(c.m_backgroundFilled) + "," + std::to_string(c.m_dataType) + "," +
                        std::to_string(c.m_unitType) + "," + wztest::narrow(c.m_formatString) + "," +
                        std::to_string(c.m_styleId) + "," + std::to_string(c.m_styleClass) + "," +
                        wztest::narrow(c.m_name) + "," + std::to_string(c.m_formatFlags) + "," +
                        std::to_string(c.m_margins[0]) + "," + std::to_string(c.m_margins[1]) + ",";
        for (const WzGridFormat& g : c.m_gridFormats)
            t += std::to_string(g.m_lineWeight) + "/" + std::to_string(g.m_invisible) + "/" +
                 std::to_string(g.m_color.color()) + ",";
        return t;
    };
    std::string t = wztest::narrow(s.m_description) + ";" + std::to_string(s.m_flowDirection) + ";" +
                    std::to_string(s.m_flags) + ";" + std::to_string(s.m_horizontalMargin) + ";" +
                    std::to_string(s.m_verticalMargin) + ";" + std::to_string(s.m_titleSuppressed) + ";" +
                    std::to_string(s.m_headerSuppressed) + ";" + std::to_string(s.m_dwgExtraFlag) + ";" +
                    std::to_string(s.m_dwgExtraValue1) + ";" + std::to_string(s.m_dwgExtraValue2) + ";" +
                    cellText(s.m_tableCellStyle) + ";";
    for (const WzCellStyle& c : s.m_cellStyles) t += cellText(c) + ";";
    return t;
}

// A style whose fields are away from their defaults through DWG streams of
// both layouts and the in-memory kinds, the copy filer, ASCII and binary
// DXF and the group and bag filers: what the filer carries comes back, the
// rest keeps what the style read into had.
TEST_F(TableStyleTest, TableStyleFieldsThroughEveryFilerKind)
{
    const WzDbTableStylePtr source = unusual();
    // The source joins the database before any copy is made, so that the filers have a database in
    // which to resolve its ids, including the text style set on the title row next.
    m_pDb->addObject(source.get());
    impl(*source).m_cellStyles[1].m_textStyleId = addTextStyle(u"Named", 0.0);
    WzDbDatabase* d = m_pDb.get();
    using namespace filer_kind_copies;
    struct Case
    {
        const char* name;
        Copy copy;
        bool dxf;
        WzDbFiler::Kind kind;
        int version;
    };
    const WzDbFiler::Kind file = WzDbFiler::FileFiler;
    // Each entry pairs a way of copying with what the expectation below needs to know: whether it
    // is DXF, the filer kind and the file version. These must match the arguments of the copy
    // function, since the expected style is built from them and not from the stream.
    const Case cases[] = {
        {"2004 file stream", byStream(d, file, 25), false, file, 25},
        {"2007 file stream", byStream(d, file, 27), false, file, 27},
        {"2010 file stream", byStream(d, file, 29), false, file, 29},
        {"2018 file stream", byStream(d, file, 33), false, file, 33},
        {"copy-kind stream", byStream(d, WzDbFiler::CopyFiler, 33), false, WzDbFiler::CopyFiler, 33},
        {"undo-kind stream", byStream(d, WzDbFiler::UndoFiler, 27), false, WzDbFiler::UndoFiler, 27},
        {"page-kind stream", byStream(d, WzDbFiler::PageFiler, 31), false, WzDbFiler::PageFiler, 31},
        {"copy filer", byCopyFiler(d), false, WzDbFiler::CopyFiler, 33},
        {"ASCII DXF 2007", byAsciiDxf(d, 27), true, file, 27},
        {"ASCII DXF 2018", byAsciiDxf(d, 33), true, file, 33},
        {"binary DXF 2018", byBinaryDxf(d, 33), true, file, 33},
        {"group filer 2004", byGroups(d, file, 25), true, file, 25},
        {"bag filer", byGroups(d, WzDbFiler::BagFiler, 33), true, WzDbFiler::BagFiler, 33},
    };
    const WzDbTableStyleImpl& a = impl(*source);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbTableStylePtr target = WzDbTableStyle::createObject();
        m_pDb->addObject(target.get());
        // What the filer carries, put into a style as new as the target.
        const WzDbTableStylePtr expected = WzDbTableStyle::createObject();
        WzDbTableStyleImpl& e = impl(*expected);
        // Only DWG changes to the list of cell styles at version 29. DXF stays with three rows in
        // every version, so the DXF cases for 33 are expected to lose the added cell style. Value
        // formats depend on the version alone and start at 27.
        const bool cellLayout = !c.dxf && c.version >= 29;
        const bool formats = c.version >= 27;
        e.m_description = a.m_description;
        e.m_flowDirection = a.m_flowDirection;
        // unusual() sets this field to the flow flag and nothing else, so copying it whole stands
        // for the direction, which every layout carries.
        e.m_tableCellStyle.m_formatFlags = a.m_tableCellStyle.m_formatFlags;
        if (cellLayout)
        {
            e.m_dwgExtraFlag = a.m_dwgExtraFlag;
            e.m_dwgExtraValue1 = a.m_dwgExtraValue1;
            e.m_dwgExtraValue2 = a.m_dwgExtraValue2;
            e.m_tableCellStyle = a.m_tableCellStyle;
            e.m_cellStyles = a.m_cellStyles;
            // A cell style files its margins only when it overrides them.
            const WzCellStyle fresh;
            // Puts the margins back to those of a new cell style unless m_marginOverride is 1.
            // Without this step the expectation would hold margins that were set in memory but
            // never filed, such as the table's 0.3 at index 1 when its override is off.
            auto margins = [&](WzCellStyle& cell) {
                if (cell.m_marginOverride != 1)
                    for (int m = 0; m < WzCellStyle::kMarginCount; ++m) cell.m_margins[m] = fresh.m_margins[m];
            };
            margins(e.m_tableCellStyle);
            for (std::uint32_t i = 0; i < e.m_cellStyles.length(); ++i) margins(e.m_cellStyles[i]);
            // In-memory records carry the older layout's values as held.
            if (c.kind != file)
            {
                e.m_flags = a.m_flags;
                e.m_horizontalMargin = a.m_horizontalMargin;
                e.m_verticalMargin = a.m_verticalMargin;
                e.m_titleSuppressed = a.m_titleSuppressed;
                e.m_headerSuppressed = a.m_headerSuppressed;
            }
        }
        else
        {
            e.m_flags = a.m_flags;
            e.m_horizontalMargin = a.m_horizontalMargin;
            e.m_verticalMargin = a.m_verticalMargin;
            e.m_titleSuppressed = a.m_titleSuppressed;
            e.m_headerSuppressed = a.m_headerSuppressed;
            // The row layout reaches only the three standard positions and only some fields of
            // each. Of a grid line it carries weight, visibility and colour; names, ids, format
            // flags and the extra DWG values keep what the new target had.
            for (std::uint32_t i = 0; i < 3; ++i)
            {
                const WzCellStyle& from = a.m_cellStyles[i];
                WzCellStyle& to = e.m_cellStyles[i];
                to.m_textStyleId = from.m_textStyleId;
                to.m_textHeight = from.m_textHeight;
                to.m_alignment = from.m_alignment;
                to.m_contentColor = from.m_contentColor;
                to.m_backgroundColor = from.m_backgroundColor;
                to.m_backgroundFilled = from.m_backgroundFilled;
                for (int g = 0; g < WzCellStyle::kGridCount; ++g)
                {
                    to.m_gridFormats[g].m_lineWeight = from.m_gridFormats[g].m_lineWeight;
                    to.m_gridFormats[g].m_invisible = from.m_gridFormats[g].m_invisible;
                    to.m_gridFormats[g].m_color = from.m_gridFormats[g].m_color;
                }
                if (formats)
                {
                    to.m_dataType = from.m_dataType;
                    to.m_unitType = from.m_unitType;
                    to.m_formatString = from.m_formatString;
                }
            }
        }
        // Starts as an error so that eOk can only come from the copy itself. The two assertions
        // cover separate paths: a filer may throw a code or return one.
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] { result = c.copy(source.get(), target.get()); }), eOk);
        ASSERT_EQ(result, eOk);
        EXPECT_EQ(tableStyleText(impl(*target)), tableStyleText(e));
        // Compared apart because tableStyleText leaves ids out. The title row must still name the
        // text style added above, and the other two must match the source.
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(impl(*target).m_cellStyles[i].m_textStyleId, cellLayout ? a.m_cellStyles[i].m_textStyleId
                                                                                : e.m_cellStyles[i].m_textStyleId);
    }
}

// A 2010 record listing id 7, then id 1, read into a style that held five
// cell styles: the standard positions stay, 7 is appended, 1 replaces the
// title.
TEST_F(TableStyleTest, CellStyleLayoutFilesEntriesById)
{
    // Makes a cell style with only the fields this test looks at, marked as having data just like
    // the cell styles of a new table style.
    auto cell = [](const char16_t* name, std::uint32_t id, std::uint32_t alignment) {
        WzCellStyle c;
        c.m_name = WzString(name);
        c.m_styleId = id;
        c.m_alignment = alignment;
        c.m_hasData = 1;
        return c;
    };
    WzUInt8Array bytes;
    SceneDwgFiler w(31);
    w.openWrite(bytes);
    const WzDbTableStylePtr empty = WzDbTableStyle::createObject();
    // The qualified call bypasses the override and writes the base object's part alone. Everything
    // after it is written by hand, so this sequence has to follow the order in which readDwgFields
    // reads the 2010 layout.
    empty->WzDbObject::writeDwgFields(&w);
    w.writeUInt8(0);
    w.writeString(WzString(u"d"));
    w.writeInt32(8);
    w.writeInt32(101);
    w.writeHardOwnershipId(WzDbObjectId());
    WzCellStyle table = cell(u"Table", 4, 5);
    // The layout has no separate field for the flow direction. This flag alone makes both
    // flowDirection() and m_flowDirection come out as 1 after the read.
    table.m_formatFlags = 0x10000;
    table.writeDwg(&w);
    w.writeInt32(4);
    w.writeInt32(2);
    w.writeString(WzString(u"Table"));
    w.writeInt32(2);
    for (const WzCellStyle& c : {cell(u"Seven", 7, 3), cell(u"NewTitle", 1, 8)})
    {
        // Each entry is a leading number, the cell style, its id, its class and its name. The
        // reader places an entry by the id and accepts 99 as the leading number.
        w.writeInt32(99);
        c.writeDwg(&w);
        w.writeInt32(std::int32_t(c.m_styleId));
        w.writeInt32(0);
        w.writeString(c.m_name);
    }
    w.closeWrite();
    const WzDbTableStylePtr p = WzDbTableStyle::createObject();
    // Two leftovers beyond the standard three. They must be gone after the read, so the list ends
    // with 4 entries and not 6: three standard positions plus the one with id 7. Id 1 lands at
    // position 1 although it came second in the record.
    impl(*p).m_cellStyles.append(cell(u"Old3", 50, 1));
    impl(*p).m_cellStyles.append(cell(u"Old4", 51, 1));
    SceneDwgFiler r(31);
    r.openRead(bytes);
    ASSERT_EQ(p->readDwgFields(&r), eOk);
    const WzCellStyleArray& list = impl(*p).m_cellStyles;
    ASSERT_EQ(list.length(), 4u);
    EXPECT_EQ(list[0].m_name, WzString(u"_DATA"));
    EXPECT_EQ(list[1].m_name, WzString(u"NewTitle"));
    EXPECT_EQ(list[1].m_alignment, 8u);
    EXPECT_EQ(list[2].m_name, WzString(u"_HEADER"));
    EXPECT_EQ(list[3].m_name, WzString(u"Seven"));
    EXPECT_EQ(p->flowDirection(), 1);
    EXPECT_EQ(impl(*p).m_flowDirection, 1);

    // The count replaced by one the data cannot hold.
    WzUInt8Array hostile;
    SceneDwgFiler h(31);
    h.openWrite(hostile);
    empty->WzDbObject::writeDwgFields(&h);
    h.writeUInt8(0);
    h.writeString(WzString());
    h.writeInt32(8);
    h.writeInt32(101);
    h.writeHardOwnershipId(WzDbObjectId());
    table.writeDwg(&h);
    h.writeInt32(4);
    h.writeInt32(2);
    h.writeString(WzString(u"Table"));
    // The stream ends straight after this count, so not even one entry can follow. The read throws
    // eObjectImproperlyRead instead of returning a code.
    h.writeInt32(0x7FFFFFFF);
    h.closeWrite();
    SceneDwgFiler hr(31);
    hr.openRead(hostile);
    EXPECT_EQ(thrownCode([&] { WzDbTableStyle::createObject()->readDwgFields(&hr); }), eObjectImproperlyRead);

    // A 2007 record with flow direction 2 fails the read.
    WzUInt8Array old;
    SceneDwgFiler o(27);
    o.openWrite(old);
    empty->WzDbObject::writeDwgFields(&o);
    o.writeString(WzString());
    // Nothing follows this value either. The expected eInvalidInput therefore shows that the
    // direction is checked as soon as it is read, before the reader runs out of data, and with the
    // same code that setFlowDirection throws.
    o.writeInt16(2);
    o.closeWrite();
    SceneDwgFiler orr(27);
    orr.openRead(old);
    EXPECT_EQ(thrownCode([&] { WzDbTableStyle::createObject()->readDwgFields(&orr); }), eInvalidInput);
}

// Writes the style as DXF groups, counts the codes that mark a row and a value format, then reads
// the same groups back. The database is set on the filer so that the title's text style comes back
// as the same id.
TEST_F(TableStyleTest, DxfRecordByVersion)
{
    const WzDbTableStylePtr source = unusual();
    const WzDbObjectId fixed = addTextStyle(u"Named", 0.0);
    impl(*source).m_cellStyles[1].m_textStyleId = fixed;
    for (const int version : {25, 27, 33})
    {
        SCOPED_TRACE(version);
        WzDxfGroupFiler f;
        f.setFileVersion(version);
        f.setDatabase(m_pDb.get());
        source->writeDxfFields(&f);
        const WzArray<int> codes = f.codes();
        int sevens = 0, nineties = 0;
        for (std::uint32_t i = 0; i < codes.length(); ++i)
        {
            sevens += codes[i] == 7;
            nineties += codes[i] == 90;
        }
        // One group 7 per row means three, although the source has four cell styles: the added one
        // is not filed. Group 90 belongs to the value formats, so it appears three times from 2007
        // on and not at all in the 2004 record.
        EXPECT_EQ(sevens, 3);
        EXPECT_EQ(nineties, version > 25 ? 3 : 0);
        // The reader needs the start of the next object to know where the record ends. rewind()
        // then takes the filer back to the first group.
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
        f.rewind();
        const WzDbTableStylePtr back = WzDbTableStyle::createObject();
        ASSERT_EQ(back->readDxfFields(&f), eOk);
        const WzDbTableStyleImpl& b = impl(*back);
        EXPECT_EQ(back->flowDirection(), 1);
        EXPECT_EQ(b.m_flags, 9);
        EXPECT_TRUE(b.m_titleSuppressed);
        EXPECT_FALSE(b.m_headerSuppressed);
        EXPECT_DOUBLE_EQ(b.m_horizontalMargin, 0.3);
        EXPECT_EQ(b.m_cellStyles[1].m_textStyleId, fixed);
        // A row without a text style still files its group 7, as the count of three shows, and
        // comes back as null instead of picking up a default.
        EXPECT_TRUE(b.m_cellStyles[0].m_textStyleId.isNull());
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            const WzCellStyle& c = b.m_cellStyles[i];
            EXPECT_EQ(c.m_alignment, 4 + i);
            EXPECT_EQ(c.m_backgroundColor.color(), 0xC2010203u + i);
            EXPECT_EQ(c.m_contentColor.colorIndex(), 10 + i);
            EXPECT_EQ(c.m_gridFormats[2].m_invisible, 1);
            EXPECT_EQ(c.m_gridFormats[1].m_invisible, 0);
            EXPECT_EQ(c.m_gridFormats[5].m_color.colorIndex(), 6);
            EXPECT_EQ(c.m_unitType, version > 25 ? 1 + i : 0u);
        }
    }
    // A fourth text style group has no cell style to go to: the record
    // fails (the loader skips it and reads on), nothing is thrown.
    WzDxfGroupFiler f;
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbTableStyle")));
    for (int i = 0; i < 4; ++i) f.append(WzResBuf::newStringBuffer(7, WzString(u"Standard")));
    f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
    f.rewind();
    EXPECT_EQ(WzDbTableStyle::createObject()->readDxfFields(&f), eInvalidIndex);
}

TEST_F(TableStyleTest, LoadTakesBackTheOlderLayoutsData)
{
    // The 2007 formats of the round-trip block.
    {
        const WzDbTableStylePtr p = posted(u"Pre2007");
        WzDbDictionaryPtr pExt = extensionOf(*p);
        WzDbXrecordPtr pX = WzDbXrecord::createObject();
        pExt->setAt(WzString(u"ACAD_XREC_ROUNDTRIP"), pX.get());
        // The block gives values by group code, and only some are present here. 90 sets the data
        // type of row 0 to 2, 93 the unit type of row 1 to 6, 3 the format string of row 2 and 95
        // its unit type to 9. The rest of the codes are left out, which must not upset the others.
        WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(u"ACAD_ROUNDTRIP_PRE2007_TABLESTYLE"));
        WzResBuf* pAt = pHead.get();
        pAt = pAt->setNextBuffer(WzResBuf::newInt32Buffer(90, 2).get()).get();
        pAt = pAt->setNextBuffer(WzResBuf::newInt32Buffer(93, 6).get()).get();
        pAt = pAt->setNextBuffer(WzResBuf::newStringBuffer(3, WzString(u"%pr2")).get()).get();
        pAt = pAt->setNextBuffer(WzResBuf::newInt32Buffer(95, 9).get()).get();
        pX->setDataChain(pHead.get());
        // Both pointers are still open for write. They are dropped so that restoreAfterLoad can
        // open the xrecord and the dictionary and take them away once they are used.
        pX = nullptr;
        pExt = nullptr;
        impl(*p).restoreAfterLoad(p.get(), 1, 25);
        const WzDbTableStyleImpl& s = impl(*p);
        EXPECT_EQ(s.m_cellStyles[0].m_dataType, 2u);
        EXPECT_EQ(s.m_cellStyles[1].m_unitType, 6u);
        EXPECT_EQ(s.m_cellStyles[2].m_formatString, WzString(u"%pr2"));
        EXPECT_EQ(s.m_cellStyles[2].m_unitType, 9u);
        // The round-trip entry was the only one, so the dictionary goes with it. Either a null id
        // or an erased one is accepted.
        EXPECT_TRUE(p->extensionDictionary().isNull() || p->extensionDictionary().isErased());
        // The legacy margins went into the cell styles.
        EXPECT_EQ(s.m_cellStyles[1].m_marginOverride, 1);
        EXPECT_EQ(s.m_cellStyles[1].m_formatFlags, 0x8000u);
    }
    // A map in the extension dictionary, listed for recomposing, read from
    // a 2007 DWG: the title keeps what the 2007 layout carried.
    for (const bool listed : {true, false})
    {
        SCOPED_TRACE(listed);
        const WzDbTableStylePtr p = posted(listed ? u"Mapped" : u"Unlisted");
        WzDbTableStyleImpl& s = impl(*p);
        // The row values and the map disagree on purpose: alignment 7 against 3 and height 0.9
        // against 5. The row values must win, because an older program may have edited them in the
        // record, while rotation, which the rows cannot hold, must come from the map.
        s.m_cellStyles[1].m_alignment = 7;
        s.m_cellStyles[1].m_textHeight = 0.9;
        s.m_horizontalMargin = 0.2;
        s.m_verticalMargin = 0.1;
        WzCellStyleArray list;
        WzCellStyle title;
        title.m_styleId = 1;
        title.m_name = WzString(u"Anything");
        title.m_alignment = 3;
        title.m_textHeight = 5.0;
        title.m_rotation = 0.25;
        title.m_formatFlags = 0x8000;
        WzCellStyle data = title;
        // Ids decide where a map entry goes. Data and title share the name Anything, and ids 3 and
        // 1 still lead them to positions 0 and 1, where they get their standard names. Id 42 has
        // no standard position, so that entry is appended under its own name.
        data.m_styleId = 3;
        data.m_rotation = 0.5;
        WzCellStyle added = title;
        added.m_styleId = 42;
        added.m_name = WzString(u"Added");
        list.append(title);
        list.append(data);
        list.append(added);
        WzDbCellStyleMapPtr pMap = WzDbCellStyleMap::createObject();
        pMap->setCellStyles(list);
        WzDbDictionaryPtr pExt = extensionOf(*p);
        pExt->setAt(WzString(u"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP"), pMap.get());
        const WzDbObjectId mapId = pMap->objectId();
        pMap = nullptr;
        pExt = nullptr;
        if (listed) listForRecompose({p->objectId()});
        // A map that is present but not listed is ignored and left in place: three cell styles, no
        // rotation, nothing erased. Only the listed one is merged and then used up.
        impl(*p).restoreAfterLoad(p.get(), 0, 27);
        const WzCellStyleArray& cells = s.m_cellStyles;
        if (listed)
        {
            ASSERT_EQ(cells.length(), 4u);
            EXPECT_EQ(cells[1].m_name, WzString(u"_TITLE"));
            EXPECT_EQ(cells[1].m_alignment, 7u);
            EXPECT_DOUBLE_EQ(cells[1].m_textHeight, 0.9);
            EXPECT_DOUBLE_EQ(cells[1].m_rotation, 0.25);
            EXPECT_EQ(cells[0].m_name, WzString(u"_DATA"));
            EXPECT_DOUBLE_EQ(cells[0].m_rotation, 0.5);
            EXPECT_EQ(cells[3].m_name, WzString(u"Added"));
            // The legacy margins reach the table's cell style as well: vertical 0.1 at index 0 and
            // horizontal 0.2 at index 3. The spacing at index 4 has no legacy value and stays at
            // 0.06.
            EXPECT_DOUBLE_EQ(s.m_tableCellStyle.m_margins[0], 0.1);
            EXPECT_DOUBLE_EQ(s.m_tableCellStyle.m_margins[3], 0.2);
            EXPECT_DOUBLE_EQ(s.m_tableCellStyle.m_margins[4], 0.06);
            // The map is used up.
            EXPECT_TRUE(mapId.isErased());
        }
        else
        {
            ASSERT_EQ(cells.length(), 3u);
            EXPECT_DOUBLE_EQ(cells[1].m_rotation, 0.0);
            EXPECT_FALSE(mapId.isErased());
        }
    }
}

// A save for an older version keeps apart what that layout cannot hold;
// the load of the record written then takes it back whole. Targets too old
// for the class (or, with SAVEROUNDTRIP off, for its round-trip data) take
// the style out of its dictionary.
TEST_F(TableStyleTest, SaveForOlderVersionsThenLoad)
{
    struct Case
    {
        int format, version;
        bool roundTrip, kept;
    };
    // Format 0 is DWG and 1 is DXF. The style stays in a DWG for 21 when round-trip data is
    // allowed and in one for 25 in any case; DXF for 21 drops it even with round-trip data, and 25
    // keeps it.
    const Case cases[] = {{0, 16, true, false}, {0, 21, true, true},  {0, 21, false, false}, {0, 23, false, false},
                          {0, 25, true, true},  {0, 25, false, true}, {0, 27, true, true},   {0, 29, true, true},
                          {0, 29, false, true}, {1, 21, true, false}, {1, 25, true, true},   {1, 27, false, true},
                          {1, 29, true, true}};
    m_pDb->setAppServices(&m_services);
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " version " << c.version << " round trip "
                                        << c.roundTrip);
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        // All cases share one database, so each style gets its own letter: SavedA, SavedB and so
        // on.
        const std::u16string name = u"Saved" + std::u16string(1, char16_t(u'A' + n++));
        const WzDbTableStylePtr p = unusual();
        // No row layout has a field for rotation, so in the older versions 0.5 can only return
        // through the data kept in the extension dictionary.
        impl(*p).m_cellStyles[0].m_rotation = 0.5;
        impl(*p).m_cellStyles[3].m_name = WzString(u"Totals");
        p->addToDatabase(m_pDb.get(), WzString(name.c_str()));
        const WzDbObjectId id = p->objectId();
        // A second style with the same values serves as the reference, because decomposeForSave
        // and the reset below change the first one.
        const WzDbTableStylePtr pBefore = unusual();
        impl(*pBefore).m_cellStyles[0].m_rotation = 0.5;
        // Ids listed by an earlier case would otherwise be written into this case's recompose
        // data.
        m_pDb->impl()->m_recomposeIds.setLogicalLength(0);

        impl(*p).decomposeForSave(p.get(), c.format, c.version);
        const WzDbDictionaryPtr pStyles =
            checkedCast<WzDbDictionary>(m_pDb->tableStyleDictionaryId(false).open().get());
        EXPECT_EQ(pStyles->has(WzString(name.c_str())), c.kept);
        if (!c.kept) continue;
        // Turns the ids collected by decomposeForSave into the record that restoreAfterLoad
        // consults. Without it the map would count as unlisted and stay unused.
        m_pDb->impl()->writeRecomposeData();

        // The record as the file holds it, read into a style at its defaults.
        WzUInt8Array bytes;
        WzDxfGroupFiler groups;
        groups.setFileVersion(c.version);
        groups.setDatabase(m_pDb.get());
        if (c.format == 0)
        {
            SceneDwgFiler w(c.version, 0, m_pDb.get());
            // Writer and reader must have the same kind, since in-memory kinds carry values that a
            // file record does not.
            w.m_kind = WzDbFiler::CopyFiler;
            w.openWrite(bytes);
            p->writeDwgFields(&w);
            w.closeWrite();
        }
        else
        {
            p->writeDxfFields(&groups);
            groups.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
            groups.rewind();
        }
        WzDbTableStyleImpl& s = impl(*p);
        {
            const WzDbTableStylePtr pFresh = WzDbTableStyle::createObject();
            const WzDbTableStyleImpl& f = impl(*pFresh);
            // The same object is reset instead of making a new one, because the data kept apart
            // hangs on its extension dictionary and its id is what the recompose list names.
            // Clearing these fields makes sure the values compared below come from the record and
            // that data.
            s.m_cellStyles = f.m_cellStyles;
            s.m_tableCellStyle = f.m_tableCellStyle;
            s.m_description = WzString();
            s.m_flowDirection = 0;
            s.m_dwgExtraValue1 = f.m_dwgExtraValue1;
        }
        if (c.format == 0)
        {
            SceneDwgFiler r(c.version, 0, m_pDb.get());
            r.m_kind = WzDbFiler::CopyFiler;
            r.openRead(bytes);
            ASSERT_EQ(p->readDwgFields(&r), eOk);
        }
        else
        {
            ASSERT_EQ(p->readDxfFields(&groups), eOk);
        }
        s.restoreAfterLoad(p.get(), c.format, c.version);

        const WzDbTableStyleImpl& b = impl(*pBefore);
        // The added cell style must be back in every kept case, including the row layouts and the
        // cases with SAVEROUNDTRIP off.
        ASSERT_EQ(s.m_cellStyles.length(), 4u);
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            const WzCellStyle& x = s.m_cellStyles[i];
            const WzCellStyle& y = b.m_cellStyles[i];
            EXPECT_EQ(x.m_name, i == 3 ? WzString(u"Totals") : y.m_name);
            EXPECT_EQ(x.m_styleId, y.m_styleId);
            EXPECT_EQ(x.m_alignment, y.m_alignment);
            EXPECT_DOUBLE_EQ(x.m_textHeight, y.m_textHeight);
            EXPECT_EQ(x.m_dataType, y.m_dataType);
            EXPECT_EQ(x.m_unitType, y.m_unitType);
            EXPECT_EQ(x.m_formatString, y.m_formatString);
            EXPECT_DOUBLE_EQ(x.m_rotation, y.m_rotation);
            EXPECT_EQ(x.m_backgroundColor.color(), y.m_backgroundColor.color());
            EXPECT_EQ(x.m_gridFormats[2].m_lineWeight, 50);
        }
        EXPECT_EQ(p->flowDirection(), 1);
        EXPECT_EQ(p->description(), WzString(u"Schedules"));
        // Nothing of the round trip is left.
        const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(p->extensionDictionary().open().get());
        EXPECT_FALSE(pExt && (pExt->has(WzString(u"ACAD_XREC_ROUNDTRIP")) ||
                              pExt->has(WzString(u"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP"))));
        EXPECT_TRUE(tryCast<WzDbTableStyle>(id.open().get()));
    }
    m_services.setSAVEROUNDTRIP(true);
}

// A DXF save from 2004 on files the style's table template in the extension
// dictionary and lists it for recomposing; the load makes the style its
// owner again.
TEST_F(TableStyleTest, TemplateTravelsThroughTheExtensionDictionary)
{
    m_pDb->setAppServices(&m_services);
    const WzString entry(u"ACAD_ROUNDTRIP_2008_TABLESTYLE_TEMPLATE");
    struct Case
    {
        int format, version;
        bool filed;
    };
    // Only the DXF cases move the template. A DWG save leaves it with the style and lists nothing
    // for recomposing.
    const Case cases[] = {{1, 25, true}, {1, 27, true}, {1, 29, true}, {1, 33, true}, {0, 27, false}, {0, 29, false}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " version " << c.version);
        const std::u16string name = u"Templated" + std::u16string(1, char16_t(u'A' + n++));
        const WzDbTableStylePtr p = posted(name.c_str());
        const WzRxObjectPtr pMade = wzDbClassDesc(WzDbClass::AcDbTableTemplate)->createObject();
        const WzDbObjectPtr pTemplate(dynamic_cast<WzDbObject*>(pMade.get()));
        ASSERT_TRUE(pTemplate);
        // The template starts out owned by the style, which is the state that the load has to
        // bring back.
        const WzDbObjectId templateId = m_pDb->addObject(pTemplate.get(), p->objectId());
        impl(*p).m_templateId = templateId;
        m_pDb->impl()->m_recomposeIds.setLogicalLength(0);

        impl(*p).decomposeForSave(p.get(), c.format, c.version);
        const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(p->extensionDictionary().open().get());
        EXPECT_EQ(pExt && pExt->getAt(entry) == templateId, c.filed);
        EXPECT_EQ(m_pDb->impl()->m_recomposeIds.contains(templateId), c.filed);
        // Filing the template also changes its owner, so the style owns it exactly when it was not
        // filed.
        EXPECT_EQ(pTemplate->ownerId() == p->objectId(), !c.filed);
        if (!c.filed) continue;

        // Cleared so that the id found after the load can only have come from the entry in the
        // extension dictionary.
        impl(*p).m_templateId = WzDbObjectId();
        m_pDb->impl()->writeRecomposeData();
        impl(*p).restoreAfterLoad(p.get(), c.format, c.version);
        EXPECT_EQ(impl(*p).m_templateId, templateId);
        EXPECT_EQ(pTemplate->ownerId(), p->objectId());
        const WzDbDictionaryPtr pAfter = tryCast<WzDbDictionary>(p->extensionDictionary().open().get());
        EXPECT_FALSE(pAfter && pAfter->has(entry));
    }
    // A template id naming an object of another class is refused before the
    // entry is made.
    const WzDbTableStylePtr p = posted(u"Wrong");
    const WzDbXrecordPtr pNotTemplate = WzDbXrecord::createObject();
    impl(*p).m_templateId = m_pDb->addObject(pNotTemplate.get(), p->objectId());
    EXPECT_EQ(thrownCode([&] { impl(*p).decomposeForSave(p.get(), 1, 27); }), eNotThatKindOfClass);
    const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(p->extensionDictionary().open().get());
    EXPECT_FALSE(pExt && pExt->has(entry));
    m_services.setSAVEROUNDTRIP(true);
}

TEST_F(TableStyleTest, DatabaseDefaultsByMeasurement)
{
    for (const int measurement : {0, 1})
    {
        SCOPED_TRACE(measurement);
        // The cast goes through the field's own type, so the test does not depend on which integer
        // type it is.
        m_pDb->impl()->m_MEASUREMENT = decltype(m_pDb->impl()->m_MEASUREMENT)(measurement);
        const WzDbTableStylePtr p = posted(measurement ? u"Metric" : u"Imperial");
        p->setDatabaseDefaults();
        const WzDbTableStyleImpl& s = impl(*p);
        // Metric values are not one factor times the imperial ones: 0.06 becomes 1.5 and 0.18
        // becomes 4.5, both 25 times, but 0.25 becomes 6.0, which is 24 times. Each has to be kept
        // as its own constant.
        const double margin = measurement ? 1.5 : 0.06;
        EXPECT_DOUBLE_EQ(s.m_horizontalMargin, margin);
        // The defaults also write the spacing at index 5, so changing the defaults touches more
        // margins than setHorizontalMargin and setVerticalMargin do.
        EXPECT_DOUBLE_EQ(s.m_cellStyles[0].m_margins[5], margin);
        EXPECT_DOUBLE_EQ(s.m_cellStyles[1].m_textHeight, measurement ? 6.0 : 0.25);
        EXPECT_DOUBLE_EQ(s.m_cellStyles[2].m_textHeight, measurement ? 4.5 : 0.18);
        EXPECT_EQ(s.m_cellStyles[0].m_alignment, 2u);
        // The header becomes middle centred, 5, under the database defaults, while a style that
        // was only created starts with 1 there.
        EXPECT_EQ(s.m_cellStyles[2].m_alignment, 5u);
        EXPECT_EQ(s.m_cellStyles[2].m_textStyleId, m_pDb->firstTextStyleId());
        EXPECT_EQ(s.m_cellStyles[2].m_gridFormats[3].m_linetypeId, m_pDb->byBlockLinetypeId());
        EXPECT_EQ(s.m_cellStyles[1].m_marginOverride, 1);
    }
    EXPECT_EQ(thrownCode([] { WzDbTableStyle::createObject()->setDatabaseDefaults(); }), eNoDatabase);
    const WzDbTableStylePtr p = posted(u"Short");
    // Takes the header's position away. The defaults are applied by position, so too short a list
    // throws instead of being filled up.
    impl(*p).m_cellStyles.setLogicalLength(2);
    EXPECT_EQ(thrownCode([&] { p->setDatabaseDefaults(); }), eInvalidIndex);
}

TEST_F(TableStyleTest, AuditSetsTheFirstTextStyle)
{
    const WzDbTableStylePtr p = posted(u"Audited");
    // Gives all three cell styles a valid text style first, so that the one broken below is the
    // only error to be counted.
    p->setDatabaseDefaults();
    // The id is valid but names a layer, so the audit has to check the class of the object and not
    // merely whether the id is null.
    impl(*p).m_cellStyles[0].m_textStyleId = m_pDb->layerZeroId();
    // The run without fixing comes first and must leave the wrong id in place; otherwise the
    // second run would find no error to fix.
    for (const bool fix : {false, true})
    {
        WzAuditInfo info;
        info.setFixErrors(fix);
        impl(*p).audit(p.get(), &info);
        EXPECT_EQ(info.errorCount(), 1);
        EXPECT_EQ(info.fixCount(), fix ? 1 : 0);
        EXPECT_EQ(impl(*p).m_cellStyles[0].m_textStyleId, fix ? m_pDb->firstTextStyleId() : m_pDb->layerZeroId());
    }
}

TEST_F(TableStyleTest, CurrentStyleEndsNamingATableStyle)
{
    const WzDbObjectId standard = m_pDb->getCTABLESTYLE();
    {
        const WzDbTableStylePtr p = tryCast<WzDbTableStyle>(standard.open().get());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->name(), WzString(u"Standard"));
        EXPECT_EQ(p->description(), WzString(u"Standard"));
        EXPECT_EQ(impl(*p).m_cellStyles[2].m_alignment, 5u);
    }
    // CTABLESTYLE naming an xrecord outside the dictionary: the xrecord
    // stays, the dictionary's first style becomes current.
    WzDbXrecordPtr pX = WzDbXrecord::createObject();
    WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().open(WzDb::kForWrite).get());
    const WzDbObjectId xId = pNamed->setAt(WzString(u"SOMETHING"), pX.get());
    pX = nullptr;
    pNamed = nullptr;
    m_pDb->impl()->m_CTABLESTYLE = xId;
    // An id that opens but is not a table style is treated like no current style at all. The
    // lookup falls back to the dictionary, whose first entry here is Standard.
    EXPECT_EQ(m_pDb->currentTableStyleId(), standard);
    EXPECT_TRUE(tryCast<WzDbXrecord>(xId.open().get()));

    // An object of another class first in the dictionary takes a new
    // style in its place.
    WzDbDictionaryPtr pStyles =
        checkedCast<WzDbDictionary>(m_pDb->tableStyleDictionaryId(false).open(WzDb::kForWrite).get());
    // With Standard gone and Aaa set next, the xrecord is the first entry that the fallback meets.
    pStyles->removeByKey(WzString(u"Standard"));
    WzDbXrecordPtr pIntruder = WzDbXrecord::createObject();
    const WzDbObjectId intruder = pStyles->setAt(WzString(u"Aaa"), pIntruder.get());
    pIntruder = nullptr;
    pStyles = nullptr;
    m_pDb->impl()->m_CTABLESTYLE = WzDbObjectId();
    // The replacement takes over the id and the key of the object it displaces, so references to
    // that id now reach a table style. Its name is therefore Aaa, while the description is the
    // default Standard.
    EXPECT_EQ(m_pDb->currentTableStyleId(), intruder);
    const WzDbTableStylePtr pNew = tryCast<WzDbTableStyle>(intruder.open().get());
    ASSERT_TRUE(pNew);
    EXPECT_EQ(pNew->name(), WzString(u"Aaa"));
    EXPECT_EQ(pNew->description(), WzString(u"Standard"));
}
} // namespace table_style_test
