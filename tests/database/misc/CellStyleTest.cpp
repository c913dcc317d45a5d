// Cell styles: the record's defaults and grid kinds, its DWG fields and DXF
// blocks (what is filed only with data, margins only when they are the
// style's own, grid lines only when present, entries of unknown kinds
// dropped, colours by method), hostile counts, and the cell style map with
// its entry order and refusals.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <functional>
#include <limits>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/misc/WzCellStyle.h"
#include "database/misc/WzDbCellStyleMap.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzResBuf.h"

namespace cell_style_test
{
using wztest::thrownCode;

// A record whose every filed value differs from the defaults; grid lines
// 2 and 16 present.
WzCellStyle unusualCell()
{
    // The kind, the data flag and the margin flag decide what gets filed, so tests change just
    // those on a copy and reuse the rest. Kind 5 also serves the tests as the value that comes
    // back even when no data is filed.
    WzCellStyle s;
    s.m_kind = 5;
    s.m_hasData = 1;
    s.m_formatOverrideFlags = 0x10000;
    s.m_formatFlags = 0x18000;
    s.m_backgroundColor.setRGB(10, 20, 30);
    s.m_backgroundFilled = true;
    s.m_contentLayout = 3;
    s.m_overrideFlags = 0x7;
    s.m_propertyFlags = 0x40;
    s.m_dataType = 2;
    s.m_unitType = 4;
    s.m_formatString = WzString(u"%lu2%pr3");
    s.m_rotation = 0.75;
    s.m_blockScale = 2.5;
    s.m_alignment = 9;
    s.m_contentColor.setColorIndex(5);
    s.m_textHeight = 3.25;
    // Flag 1 makes the margins the record's own, so DWG files them. The six margins all differ, so
    // a value read into the wrong slot shows up.
    s.m_marginOverride = 1;
    const double margins[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    for (int i = 0; i < 6; ++i) s.m_margins[i] = margins[i];
    // Entry i of the array stands for grid kind 1 << i: index 1 is kind 2 and index 4 below is
    // kind 16. The kinds themselves come from the constructor and are not set here.
    WzGridFormat& left = s.m_gridFormats[1];
    left.m_present = true;
    left.m_overrideFlags = 3;
    left.m_lineStyle = 2;
    left.m_color.setColorIndex(1);
    left.m_lineWeight = 35;
    left.m_invisible = 1;
    left.m_doubleLineSpacing = 0.125;
    // This line sets only a colour and a weight and leaves its other fields at their defaults, so
    // a round trip covers a full and a sparse entry. The weight -1 is negative and must keep its
    // sign.
    WzGridFormat& inner = s.m_gridFormats[4];
    inner.m_present = true;
    inner.m_color.setRGB(200, 100, 0);
    inner.m_lineWeight = -1;
    return s;
}

// Compares two records field by field with EXPECT, so one run reports every difference instead of
// the first. Doubles are compared exactly, since filing must return them bit for bit. Name, style
// id and style class are left out; the map tests check what they need of those themselves.
void expectSameFormat(const WzCellStyle& a, const WzCellStyle& b)
{
    EXPECT_EQ(a.m_kind, b.m_kind);
    EXPECT_EQ(a.m_hasData, b.m_hasData);
    EXPECT_EQ(a.m_formatOverrideFlags, b.m_formatOverrideFlags);
    EXPECT_EQ(a.m_formatFlags, b.m_formatFlags);
    // Colours are compared by their packed value, which covers the method and the colour together.
    EXPECT_EQ(a.m_backgroundColor.color(), b.m_backgroundColor.color());
    EXPECT_EQ(a.m_backgroundFilled, b.m_backgroundFilled);
    EXPECT_EQ(a.m_contentLayout, b.m_contentLayout);
    EXPECT_EQ(a.m_overrideFlags, b.m_overrideFlags);
    EXPECT_EQ(a.m_propertyFlags, b.m_propertyFlags);
    EXPECT_EQ(a.m_dataType, b.m_dataType);
    EXPECT_EQ(a.m_unitType, b.m_unitType);
    EXPECT_EQ(a.m_formatString, b.m_formatString);
    EXPECT_EQ(a.m_rotation, b.m_rotation);
    EXPECT_EQ(a.m_blockScale, b.m_blockScale);
    EXPECT_EQ(a.m_alignment, b.m_alignment);
    EXPECT_EQ(a.m_contentColor.color(), b.m_contentColor.color());
    EXPECT_EQ(a.m_textHeight, b.m_textHeight);
    EXPECT_EQ(a.m_marginOverride, b.m_marginOverride);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.m_margins[i], b.m_margins[i]) << "margin " << i;
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const WzGridFormat& x = a.m_gridFormats[i];
        const WzGridFormat& y = b.m_gridFormats[i];
        EXPECT_EQ(x.m_present, y.m_present);
        EXPECT_EQ(x.m_gridKind, y.m_gridKind);
        EXPECT_EQ(x.m_overrideFlags, y.m_overrideFlags);
        EXPECT_EQ(x.m_lineStyle, y.m_lineStyle);
        EXPECT_EQ(x.m_color.color(), y.m_color.color());
        EXPECT_EQ(x.m_lineWeight, y.m_lineWeight);
        EXPECT_EQ(x.m_invisible, y.m_invisible);
        EXPECT_EQ(x.m_doubleLineSpacing, y.m_doubleLineSpacing);
    }
}

// Files one record alone from the first bit of an empty buffer, so the length of the result is the
// record's own size rounded up to whole bytes.
WzUInt8Array dwgBytes(const WzCellStyle& s)
{
    WzUInt8Array bytes;
    WzDwgStream w;
    w.openWrite(bytes);
    s.writeDwg(&w);
    w.closeWrite();
    return bytes;
}

// Reads into a freshly built record, so a field that the data does not carry shows its default.
// Errors thrown by the reader pass through to the caller, which the hostile counts rely on.
WzCellStyle fromDwg(const WzUInt8Array& bytes)
{
    WzCellStyle back;
    WzDwgStream r;
    r.openRead(bytes);
    back.readDwg(&r);
    return back;
}

// The groups of a record's table-format block; reading starts after the
// begin group, as the map reader does.
WzCellStyle fromDxf(WzDxfGroupFiler& f)
{
    // The caller's filer is changed: a group 0 is added as the end of the data, and the position
    // goes back to the start. The caller must therefore append all its groups before this call.
    f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
    f.rewind();
    // These two checks also move the filer past the begin marker. They are part of the read and
    // cannot be dropped, because the block reader expects to start on the group after the marker.
    EXPECT_EQ(f.nextGroupCode(), 1);
    EXPECT_EQ(f.readStringValue(), WzString(u"TABLEFORMAT_BEGIN"));
    WzCellStyle back;
    back.readDxfTableFormat(&f);
    return back;
}

TEST(CellStyle, DefaultsAndGridKinds)
{
    const WzCellStyle s;
    EXPECT_EQ(s.m_alignment, 1u);
    EXPECT_EQ(s.m_dataType, 512u);
    EXPECT_DOUBLE_EQ(s.m_textHeight, 0.18);
    EXPECT_EQ(s.m_contentColor.colorMethod(), WzCmEntityColor::kByBlock);
    EXPECT_EQ(s.m_backgroundColor.colorMethod(), WzCmEntityColor::kNone);
    EXPECT_EQ(s.m_kind, 1u);
    EXPECT_EQ(s.m_contentLayout, 1u);
    for (int i = 0; i < 6; ++i)
    {
        // The kinds run 1, 2, 4, 8, 16, 32 for the indexes 0 to 5, and the lookup below must
        // return the record's own entry, not a copy.
        EXPECT_EQ(s.m_gridFormats[i].m_gridKind, 1u << i);
        EXPECT_EQ(s.m_gridFormats[i].m_lineWeight, -2);
        EXPECT_EQ(s.m_gridFormats[i].m_color.colorMethod(), WzCmEntityColor::kByBlock);
        EXPECT_FALSE(s.m_gridFormats[i].m_present);
        EXPECT_DOUBLE_EQ(s.m_margins[i], 0.06);
        EXPECT_EQ(s.findGridFormat(1u << i), &s.m_gridFormats[i]);
    }
    struct Case
    {
        std::uint32_t kind;
        int index;
    };
    // Exactly one of the six low bits must be set. Values such as 3 (1 + 2) and 6 (2 + 4) name two
    // lines at once and give -1, as does 64, the first bit past the last line.
    const Case cases[] = {{1, 0},  {2, 1},  {4, 2},  {8, 3},          {16, 4},         {32, 5},
                          {0, -1}, {3, -1}, {6, -1}, {64, -1}, {0x80000000u, -1}, {0xFFFFFFFFu, -1}};
    for (const Case& c : cases) EXPECT_EQ(gridKindIndex(c.kind), c.index) << c.kind;
    EXPECT_EQ(s.findGridFormat(0), nullptr);
    EXPECT_EQ(s.findGridFormat(64), nullptr);
}

TEST(CellStyle, DwgFieldsRoundTripByDataAndMargins)
{
    const WzCellStyle source = unusualCell();
    // The plain case: data present and own margins, so every compared field must survive.
    expectSameFormat(fromDwg(dwgBytes(source)), source);

    // The margin flag 2 keeps the margins out of the file; without data
    // only the kind and the flag are filed.
    struct Case
    {
        const char* what;
        std::int32_t hasData, marginOverride;
        bool marginsBack;
    };
    // Margin index 5 tells the cases apart: 0.6 is the source's value and means the margins were
    // filed, while 0.06 is the default and means they were not.
    const Case cases[] = {{"own margins", 1, 1, true}, {"flag 2", 1, 2, false}, {"no data", 0, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzCellStyle s = unusualCell();
        s.m_hasData = c.hasData;
        s.m_marginOverride = c.marginOverride;
        const WzCellStyle back = fromDwg(dwgBytes(s));
        EXPECT_EQ(back.m_kind, 5u);
        EXPECT_EQ(back.m_hasData, c.hasData);
        EXPECT_DOUBLE_EQ(back.m_margins[5], c.marginsBack ? 0.6 : 0.06);
        EXPECT_EQ(back.m_formatString.isEmpty(), c.hasData == 0);
        EXPECT_EQ(back.m_gridFormats[1].m_present, c.hasData != 0);
        EXPECT_EQ(back.m_gridFormats[0].m_present, false);
        if (c.hasData == 0)
        {
            // Everything but the kind must be at its default here, including the margin flag: the
            // source held 1, but that flag is filed with the data and so is lost.
            const WzCellStyle defaults;
            WzCellStyle expected = defaults;
            expected.m_kind = 5;
            expectSameFormat(back, expected);
        }
    }
    // Without data the record is two numbers: 32 + 16 bits at most.
    WzCellStyle bare;
    // A default record has no data, so setting the kind is enough to get the short form. Its 48
    // bits make the 6 bytes allowed below.
    bare.m_kind = 5;
    EXPECT_LE(dwgBytes(bare).length(), 6u);
}

// Grid entries written by hand: kind 0 reads nothing more, a kind no entry
// has is dropped, an index colour past 257 reads as by layer, and a count
// the data cannot hold is damage.
TEST(CellStyle, DwgGridEntriesAndHostileCounts)
{
    // Builds a record by hand up to and including its grid count, then lets the caller write the
    // entries, so the count and the entries can disagree. The order and width of these writes must
    // follow the reader exactly; a field too many or too few would shift all that comes after it.
    auto write = [](std::int32_t count, const std::function<void(WzDwgStream&)>& entries) {
        WzUInt8Array bytes;
        WzDwgStream w;
        w.openWrite(bytes);
        // A record with data and no margins of its own.
        w.writeInt32(1);
        w.writeInt16(1);
        w.writeInt32(0);
        w.writeInt32(0);
        WzCmColor none;
        none.setColorMethod(WzCmEntityColor::kNone);
        none.writeDwgFull(&w);
        // Five numbers in a row; the fourth is 512, the default data type, and the others are 1.
        for (int i = 0; i < 5; ++i) w.writeInt32(i == 3 ? 512 : 1);
        w.writeString(WzString());
        w.writeDouble(0.0);
        w.writeDouble(1.0);
        w.writeInt32(1);
        WzCmColor byBlock;
        byBlock.setColorMethod(WzCmEntityColor::kByBlock);
        byBlock.writeDwgFull(&w);
        w.writeHardPointerId(WzDbObjectId());
        w.writeDouble(0.18);
        // The margin flag is 0, so no margins follow and the grid count comes directly next.
        w.writeInt16(0);
        w.writeInt32(count);
        entries(w);
        w.closeWrite();
        return bytes;
    };
    // Writes one grid entry in the reader's field order. Kind 0 stops after the kind, as the
    // reader takes nothing more for it.
    auto entry = [](WzDwgStream& w, std::int32_t kind, std::uint32_t packedColor, std::int32_t weight) {
        w.writeInt32(kind);
        if (kind == 0) return;
        w.writeInt32(0);
        w.writeInt32(1);
        // The colour is written in its three parts, a 16-bit number, the packed value and a byte,
        // instead of through a colour object, so a packed value can be filed exactly as given.
        w.writeInt16(0);
        w.writeInt32(std::int32_t(packedColor));
        w.writeUInt8(0);
        w.writeInt32(weight);
        w.writeHardPointerId(WzDbObjectId());
        w.writeInt32(7);  // any non-zero value is kept as read
        w.writeDouble(0.5);
    };
    // All four entries count, also the two that fill nothing. The entry of kind 64 must be read to
    // its end before it is dropped, or kinds 8 and 2 after it would be misread. Kind 8 comes
    // before kind 2 to show that an entry is placed by its kind and not by its position.
    const WzUInt8Array bytes = write(4, [&](WzDwgStream& w) {
        entry(w, 0, 0, 0);
        entry(w, 64, 0xC3000001u, 50);
        entry(w, 8, 0xC300012Cu, 70);
        entry(w, 2, 0xC2112233u, 13);
    });
    const WzCellStyle back = fromDwg(bytes);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back.m_gridFormats[i].m_present, i == 3 || i == 1) << i;
    EXPECT_EQ(back.m_gridFormats[3].m_lineWeight, 70);
    EXPECT_EQ(back.m_gridFormats[3].m_gridKind, 8u);
    // The low part of the filed colour is 0x012C, which is 300 and so past 257.
    EXPECT_EQ(back.m_gridFormats[3].m_color.colorMethod(), WzCmEntityColor::kByLayer);
    EXPECT_EQ(back.m_gridFormats[1].m_color.color(), 0xC2112233u);
    EXPECT_DOUBLE_EQ(back.m_gridFormats[1].m_doubleLineSpacing, 0.5);
    // The kind 0 entry came first but must not touch index 0, which belongs to kind 1 and keeps
    // the default weight -2.
    EXPECT_EQ(back.m_gridFormats[0].m_lineWeight, -2);

    // No entry follows the count in these records. The largest number and -1 are absurd in
    // themselves, while 1000 looks plausible and can be refused only by comparing it with the data
    // left.
    for (const std::int32_t hostile : {std::numeric_limits<std::int32_t>::max(), -1, 1000})
    {
        SCOPED_TRACE(hostile);
        const WzUInt8Array bad = write(hostile, [](WzDwgStream&) {});
        EXPECT_EQ(thrownCode([&] { fromDwg(bad); }), eObjectImproperlyRead);
    }
}

// A line marked present whose kind names no line (a caller's own record) is
// filed as its kind alone, which the reader passes over: the lines after it
// keep their place.
TEST(CellStyle, DwgGridLineOfNoKindLeavesTheOthersReadable)
{
    WzCellStyle s = unusualCell();
    s.m_gridFormats[0].m_present = true;
    s.m_gridFormats[0].m_gridKind = 0;
    const WzUInt8Array bytes = dwgBytes(s);
    WzCellStyle back;
    WzDwgStream r;
    r.openRead(bytes);
    back.readDwg(&r);
    // Less than a byte left means that just the padding of the last byte remains, so the reader
    // took as many bits as the writer filed.
    EXPECT_LT(r.bitsLeft(), 8u);
    // The kindless line does not come back: entry 0 is expected as not present and with its own
    // kind 1, as in an unchanged record.
    WzCellStyle expected = unusualCell();
    expectSameFormat(back, expected);
}

// The group filer's buffers need the engine.
class CellStyleDxfTest : public DwgLoadFixture
{
protected:
    // The base set-up must run first, because the drawing is created with the engine it brings up.
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
    }
    void TearDown() override
    {
        // The drawing is let go before the base fixture shuts down, in the reverse order of the
        // set-up.
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbDatabasePtr m_pDb;
};

// Writes records through the group filer, which keeps the groups in memory, and checks both what
// returns and which groups were written.
TEST_F(CellStyleDxfTest, TableFormatRoundTripAndGroups)
{
    const WzCellStyle source = unusualCell();
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.setFileVersion(33);
    source.writeDxfTableFormat(&f);
    const WzCellStyle back = fromDxf(f);
    expectSameFormat(back, source);

    // Without data: only 90 and 170 between the markers.
    WzCellStyle bare;
    bare.m_kind = 5;
    WzDxfGroupFiler g;
    g.setDatabase(m_pDb.get());
    g.setFileVersion(33);
    bare.writeDxfTableFormat(&g);
    const WzArray<int> codes = g.codes();
    // The four groups are the begin marker, the kind, the data flag and the end marker, so
    // codes[0] is the marker that fromDxf checks.
    ASSERT_EQ(codes.length(), 4u);
    EXPECT_EQ(codes[1], 90);
    EXPECT_EQ(codes[2], 170);
    EXPECT_EQ(codes[3], 309);

    // Margin flag 2: the DXF block carries the margins all the same.
    WzCellStyle two = unusualCell();
    // The same flag drops the margins from DWG, so the two formats differ here: index 4 comes back
    // as 0.5 and not as the default 0.06.
    two.m_marginOverride = 2;
    WzDxfGroupFiler m;
    m.setDatabase(m_pDb.get());
    m.setFileVersion(33);
    two.writeDxfTableFormat(&m);
    const WzCellStyle twoBack = fromDxf(m);
    EXPECT_EQ(twoBack.m_marginOverride, 2);
    EXPECT_DOUBLE_EQ(twoBack.m_margins[4], 0.5);
}

TEST_F(CellStyleDxfTest, BlocksReadAsTheyCome)
{
    // One short helper for each value type; the buffer's type has to suit its group code, such as
    // 16 bits for 62 and 170 and 32 bits for 90 to 95.
    auto s = [](int code, const char16_t* text) { return WzResBuf::newStringBuffer(code, WzString(text)); };
    auto n = [](int code, std::int32_t value) { return WzResBuf::newInt32Buffer(code, value); };
    auto h = [](int code, std::int16_t value) { return WzResBuf::newInt16Buffer(code, value); };
    auto d = [](int code, double value) { return WzResBuf::newDoubleBuffer(code, value); };
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.append(s(1, u"TABLEFORMAT_BEGIN"));
    f.append(n(90, 5));
    f.append(h(170, 1));
    f.append(h(62, 3));  // index colour background: filled
    // A grid block for kind 64 fills nothing; then one for kind 4.
    f.append(n(95, 64));
    f.append(s(302, u"GRIDFORMAT"));
    f.append(s(1, u"GRIDFORMAT_BEGIN"));
    f.append(n(92, 99));
    f.append(s(309, u"GRIDFORMAT_END"));
    // Group 95 names the line that the next grid block fills, so it has to come before the block.
    // Kind 4 leads to index 2.
    f.append(n(95, 4));
    f.append(s(302, u"GRIDFORMAT"));
    f.append(s(1, u"GRIDFORMAT_BEGIN"));
    f.append(n(92, 25));
    // In a grid block 92 is the line weight and 93 the invisible flag. The 5 must come back as 1,
    // since any non-zero value counts as set.
    f.append(n(93, 5));
    f.append(s(309, u"GRIDFORMAT_END"));
    // Eight margins: six are taken.
    f.append(s(301, u"MARGIN"));
    f.append(s(1, u"CELLMARGIN_BEGIN"));
    // Margin i receives the value i + 1; the values 7 and 8 have no slot and are dropped without
    // an error.
    for (int i = 1; i <= 8; ++i) f.append(d(40, i));
    f.append(s(309, u"CELLMARGIN_END"));
    // Another text under 300 is ignored; a content block whose begin text
    // differs stops that block at once.
    f.append(s(300, u"SOMETHING"));
    f.append(s(300, u"CONTENTFORMAT"));
    f.append(s(1, u"CONTENTFORMAT_START"));
    f.append(n(94, 7));  // read by the table-format block: ignored there
    f.append(s(309, u"TABLEFORMAT_END"));
    f.append(n(90, 77));  // after the block: not read
    WzCellStyle back = fromDxf(f);
    EXPECT_EQ(back.m_kind, 5u);
    EXPECT_TRUE(back.m_backgroundFilled);
    EXPECT_EQ(back.m_backgroundColor.colorIndex(), 3);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(back.m_gridFormats[i].m_present, i == 2) << i;
        EXPECT_EQ(back.m_gridFormats[i].m_lineWeight, i == 2 ? 25 : -2) << i;
    }
    EXPECT_EQ(back.m_gridFormats[2].m_invisible, 1);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(back.m_margins[i], i + 1.0);
    // The alignment still has its default 1, which shows that the 94 with value 7 was not taken as
    // one.
    EXPECT_EQ(back.m_alignment, 1u);
    // The reader must stop right behind its own end marker. The next group is the 90 with value
    // 77, still unread, and the kind above stayed 5.
    EXPECT_EQ(f.nextGroupCode(), 90);

    // Background by method: none leaves the flag alone.
    for (const std::int16_t index : {std::int16_t(257), std::int16_t(7)})
    {
        WzDxfGroupFiler b;
        b.setDatabase(m_pDb.get());
        b.append(s(1, u"TABLEFORMAT_BEGIN"));
        b.append(h(62, index));
        b.append(s(309, u"TABLEFORMAT_END"));
        const WzCellStyle c = fromDxf(b);
        EXPECT_EQ(c.m_backgroundFilled, index != 257) << index;
    }
}

class CellStyleMapTest : public CellStyleDxfTest
{
protected:
    // Gives the common record a name, an id and a class. The class is 2 for id 3 and 1 for the
    // others; the format is the same for all, so entries differ by these three fields alone.
    static WzCellStyle named(const char16_t* name, std::uint32_t id)
    {
        WzCellStyle s = unusualCell();
        s.m_name = WzString(name);
        s.m_styleId = id;
        s.m_styleClass = id == 3 ? 2 : 1;
        return s;
    }
};

TEST_F(CellStyleMapTest, DxfOrderAndRefusals)
{
    // The writer goes by position, not by name: it files entry 1, then 2, then 0, and then the
    // rest. This list puts the data style first, which is the place the writer expects it in.
    WzCellStyleArray list;
    list.append(named(u"_DATA", 3));
    list.append(named(u"_TITLE", 1));
    list.append(named(u"_HEADER", 2));
    list.append(named(u"Extra", 101));
    const WzDbCellStyleMapPtr pMap = WzDbCellStyleMap::createObject();
    pMap->setCellStyles(list);
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.setFileVersion(33);
    pMap->writeDxfFields(&f);
    f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
    f.rewind();
    const WzDbCellStyleMapPtr pBack = WzDbCellStyleMap::createObject();
    ASSERT_EQ(pBack->readDxfFields(&f), eOk);
    // Written title, header, data, then the added one; read in file order.
    const WzCellStyleArray& back = pBack->cellStyles();
    ASSERT_EQ(back.length(), 4u);
    const char16_t* order[] = {u"_TITLE", u"_HEADER", u"_DATA", u"Extra"};
    const std::uint32_t ids[] = {1, 2, 3, 101};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(back[i].m_name, WzString(order[i]));
        EXPECT_EQ(back[i].m_styleId, ids[i]);
        // Turns the file position back into the list position: 0, 1, 2, 3 come from 1, 2, 0, 3. As
        // all formats here are equal, it is the name and the id above that prove the order.
        expectSameFormat(back[i], list[i == 0 ? 1 : i == 1 ? 2 : i == 2 ? 0 : 3]);
    }

    // Two entries: nothing is written.
    WzCellStyleArray two;
    two.append(named(u"_DATA", 3));
    two.append(named(u"_TITLE", 1));
    pMap->setCellStyles(two);
    WzDxfGroupFiler g;
    g.setDatabase(m_pDb.get());
    // The writer needs the first three entries for its fixed order. It must refuse before it
    // writes its first group, so the filer stays empty and no half record is left.
    EXPECT_EQ(thrownCode([&] { pMap->writeDxfFields(&g); }), eInvalidIndex);
    EXPECT_EQ(g.codes().length(), 0u);

    // A block before the first 300 "CELLSTYLE".
    for (const char16_t* begin : {u"TABLEFORMAT_BEGIN", u"CELLSTYLE_BEGIN"})
    {
        WzDxfGroupFiler h;
        h.setDatabase(m_pDb.get());
        // The start of a map record is in place, but the begin marker follows without the 300 that
        // should open the entry.
        h.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbCellStyleMap")));
        h.append(WzResBuf::newInt32Buffer(90, 1));
        h.append(WzResBuf::newStringBuffer(1, WzString(begin)));
        h.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
        h.rewind();
        // The record fails (the loader skips it and reads on), nothing is thrown.
        EXPECT_EQ(WzDbCellStyleMap::createObject()->readDxfFields(&h), eInvalidIndex);
    }
}

TEST_F(CellStyleMapTest, DwgRoundTripAndHostileCount)
{
    WzCellStyleArray list;
    // Two styles are enough in DWG, and they are filed in list order; the three-entry rule and the
    // reordering belong to DXF.
    list.append(named(u"_DATA", 3));
    list.append(named(u"Second", 9));
    const WzDbCellStyleMapPtr pMap = WzDbCellStyleMap::createObject();
    pMap->setCellStyles(list);
    WzUInt8Array bytes;
    WzDwgStream w;
    w.openWrite(bytes);
    pMap->writeDwgFields(&w);
    w.closeWrite();
    const WzDbCellStyleMapPtr pBack = WzDbCellStyleMap::createObject();
    WzDwgStream r;
    r.openRead(bytes);
    ASSERT_EQ(pBack->readDwgFields(&r), eOk);
    ASSERT_EQ(pBack->cellStyles().length(), 2u);
    EXPECT_EQ(pBack->cellStyles()[1].m_name, WzString(u"Second"));
    EXPECT_EQ(pBack->cellStyles()[1].m_styleId, 9u);
    expectSameFormat(pBack->cellStyles()[1], list[1]);

    // The count replaced by one far past the data.
    WzUInt8Array head;
    WzDwgStream hw;
    hw.openWrite(head);
    // The qualified call skips the map's override and files the base object's fields alone, so the
    // number written next lands where the map's own count would be.
    pMap->WzDbObject::writeDwgFields(&hw);
    hw.writeInt32(0x7FFFFFFF);
    hw.closeWrite();
    WzDwgStream hr;
    hr.openRead(head);
    EXPECT_EQ(thrownCode([&] { WzDbCellStyleMap::createObject()->readDwgFields(&hr); }), eObjectImproperlyRead);

    // A record that ends before its count (the object's fields alone): the
    // map it is read into keeps none of the styles it held.
    WzUInt8Array cut;
    WzDwgStream cw;
    cw.openWrite(cut);
    pMap->WzDbObject::writeDwgFields(&cw);
    cw.closeWrite();
    WzDwgStream cr;
    cr.openRead(cut);
    // The map still holds the two styles from the round trip. Without them the empty list checked
    // at the end would prove nothing.
    ASSERT_EQ(pBack->cellStyles().length(), 2u);
    // A failure may be returned or thrown; both are turned into a result code, as the test asks
    // only that the read does not succeed.
    const WzResult cutResult = [&] {
        try
        {
            return pBack->readDwgFields(&cr);
        }
        catch (const WzError& e)
        {
            return e.code();
        }
    }();
    EXPECT_NE(cutResult, eOk);
    // The old styles must go before the count is read, since the read fails at that point and has
    // no later chance to clear them.
    EXPECT_EQ(pBack->cellStyles().length(), 0u);
}
// Flags and kinds are unsigned in DXF: values with the top bit set come
// back whole through the text and the binary form.
class CellStyleStreamController : public WzDbFilerController
{
};

TEST_F(CellStyleMapTest, UnsignedGroupsKeepTheirTopBitInDxfFiles)
{
    WzCellStyleArray list;
    for (std::uint32_t id : {1u, 2u, 3u})
    {
        // All three entries share one name, so the order they are written in can come from their
        // position alone.
        WzCellStyle s = named(u"_TITLE", id);
        // As a signed 32-bit number this is -2147483643. A filer that widened or printed it as
        // signed could lose the value on the way back, and 0xFFFFFFFE for the class would likewise
        // appear as -2.
        s.m_kind = 0x80000005u;
        s.m_formatOverrideFlags = 0xF0000003u;
        s.m_formatFlags = 0x80018000u;
        s.m_contentLayout = 0x80000003u;
        s.m_overrideFlags = 0xFFFFFFFFu;
        s.m_propertyFlags = 0x80000040u;
        s.m_dataType = 0x80000002u;
        s.m_unitType = 0x80000004u;
        s.m_alignment = 0x80000009u;
        s.m_gridFormats[1].m_overrideFlags = 0x80000003u;
        s.m_gridFormats[1].m_lineStyle = 0x80000002u;
        s.m_styleId = 0x80000000u | id;
        s.m_styleClass = 0xFFFFFFFEu;
        list.append(s);
    }
    const WzDbCellStyleMapPtr pMap = WzDbCellStyleMap::createObject();
    pMap->setCellStyles(list);
    // Makes a memory stream with the given content and rewinds it, so that the reader starts at
    // the first byte. An empty text skips the write.
    auto stream = [](const std::string& text) {
        WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
        if (!text.empty()) s->writeBytes(text.data(), std::uint32_t(text.size()));
        s->rewind();
        return s;
    };
    // Runs the same trip for any pair of writer and reader. A failed ASSERT leaves just this
    // lambda, so the other form is still tried.
    auto roundTrip = [&](auto* pWriter, auto* pReader, bool ascii) {
        WzStaticRxObject<CellStyleStreamController> out;
        out.setStream(stream("").get());
        out.setVersion(33, 0);
        out.setDatabase(m_pDb.get());
        pWriter->setController(&out);
        pMap->writeDxfFields(pWriter);
        // A group 0 closes the map's groups, the part that ENDOBJ plays for the group filer.
        pWriter->writeInt16(0, 0);
        WzStreamBuf* s = out.stream();
        std::string text(std::size_t(s->size()), '\0');
        // After writing, the stream stands at its end, so it has to be rewound before its bytes
        // can be copied out. The reader then gets a new stream and shares no state with the
        // writer.
        s->rewind();
        if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
        WzStaticRxObject<CellStyleStreamController> in;
        // The text form also gets a closing EOF pair; the binary bytes are passed on as they were
        // written.
        in.setStream(stream(text + (ascii ? "0\nEOF\n" : "")).get());
        in.setVersion(33, 0);
        in.setDatabase(m_pDb.get());
        pReader->setController(&in);
        const WzDbCellStyleMapPtr pBack = WzDbCellStyleMap::createObject();
        ASSERT_EQ(pBack->readDxfFields(pReader), eOk);
        const WzCellStyleArray& back = pBack->cellStyles();
        ASSERT_EQ(back.length(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            // Written title, header, data.
            const WzCellStyle& sent = list[i == 0 ? 1 : i == 1 ? 2 : 0];
            expectSameFormat(back[i], sent);
            EXPECT_EQ(back[i].m_styleId, sent.m_styleId);
            EXPECT_EQ(back[i].m_styleClass, 0xFFFFFFFEu);
        }
    };
    {
        SCOPED_TRACE("ASCII");
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> w, r;
        roundTrip(&w, &r, true);
    }
    {
        SCOPED_TRACE("binary");
        WzStaticRxObject<WzDbBinaryDxfFilerImpl> w, r;
        roundTrip(&w, &r, false);
    }
}
} // namespace cell_style_test
