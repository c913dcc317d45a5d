// The DWG, DXF and R12 DXF forms of the single-line text: the compact DWG
// record of 2000 and later files (a flag byte leaving out default values),
// the full record of older files and in-memory filers, the group orders DXF
// readers meet, the R12 elevation groups, and what a text of every
// non-default field writes.

#include <cmath>
#include <functional>
#include <string>

#include "TextFixture.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"

namespace text_filing_test
{
using common_data_test::KindDwgFiler;
using text_test::kTextTestPi;
using text_test::TextTest;

// A text with every field away from its default.
void setEverything(WzDbText* p, const WzDbObjectId& style)
{
    // (0, 0.6, 0.8) already has length 1 (0.36 + 0.64), so normalising it can change no more than
    // the last digits.
    p->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
    p->setThickness(0.5);
    p->setHeight(2.5);
    p->setRotation(1.25);
    p->setWidthFactor(0.75);
    p->setOblique(-0.3);
    // The ü and ß lie outside ASCII, so releases before 2007 must take them through a code page.
    // The "%%d" is no "\U+" escape, and setTextString leaves it as typed.
    p->setTextString(WzString(u"Grüße %%d"));
    p->setMirroredInX(true);
    p->setMirroredInY(true);
    p->setHorizontalMode(2);
    p->setVerticalMode(3);
    p->setTextStyle(style);
    // The points go straight into the record because setPosition and setAlignmentPoint would turn
    // world coordinates into the plane of the tilted normal. The stored numbers are then exactly
    // these, and all are sums of powers of two, so they survive decimal and binary forms without
    // rounding.
    WzDbTextImpl* r = static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(p));
    r->m_position = WzGePoint2d(-3.125, 7.5);
    r->m_alignmentPoint = WzGePoint2d(11.0, -0.0625);
    r->m_elevation = -4.75;
}

// Compares the coordinates with ==, since isEqualTo works with a tolerance and would hide a small
// loss in a filer.
bool samePoint(const WzGePoint2d& a, const WzGePoint2d& b) { return a.x == b.x && a.y == b.y; }

// Compares two records field by field, not through the accessors, which could answer from scale
// data or transform the points. Only the normal has a tolerance; every other field must come back
// exactly. The text in where names the failing case, because the callers run in loops.
void expectSameText(const WzDbTextImpl* a, const WzDbTextImpl* b, const std::string& where)
{
    EXPECT_TRUE(samePoint(a->m_position, b->m_position)) << where;
    EXPECT_TRUE(samePoint(a->m_alignmentPoint, b->m_alignmentPoint)) << where;
    EXPECT_EQ(a->m_elevation, b->m_elevation) << where;
    EXPECT_EQ(a->m_height, b->m_height) << where;
    EXPECT_EQ(a->m_rotation, b->m_rotation) << where;
    EXPECT_EQ(a->m_widthFactor, b->m_widthFactor) << where;
    EXPECT_EQ(a->m_oblique, b->m_oblique) << where;
    EXPECT_EQ(a->m_thickness, b->m_thickness) << where;
    EXPECT_NEAR(a->m_normal.x, b->m_normal.x, 1e-15) << where;
    EXPECT_NEAR(a->m_normal.y, b->m_normal.y, 1e-15) << where;
    EXPECT_NEAR(a->m_normal.z, b->m_normal.z, 1e-15) << where;
    EXPECT_EQ(a->m_textString, b->m_textString) << where;
    EXPECT_EQ(a->m_generationFlags, b->m_generationFlags) << where;
    EXPECT_EQ(a->m_horizontalMode, b->m_horizontalMode) << where;
    EXPECT_EQ(a->m_verticalMode, b->m_verticalMode) << where;
    EXPECT_EQ(a->m_textStyleId, b->m_textStyleId) << where;
}

class TextFilingTest : public TextTest
{
protected:
    // The first byte after the common entity data of a compact record.
    std::uint8_t dataFlags(const WzUInt8Array& bytes)
    {
        // Reading the common entity data needs an object to take it, so a scratch text is used. It
        // works only on bytes written by a file filer at version 23, as the reader is opened that
        // way.
        WzDbTextPtr q = newText();
        KindDwgFiler r(WzDbFiler::FileFiler, 23, m_pDb.get());
        r.openRead(bytes);
        // The qualified call runs the base class's read alone and not the text's override. The
        // filer therefore stops just before the text's own fields, where the flag byte is next.
        EXPECT_EQ(q->WzDbEntity::readDwgFields(&r), eOk);
        return r.readRawChar();
    }
};

TEST_F(TextFilingTest, DefaultCompactTextWritesFlagsFFAndOnlyTheFieldsWithoutDefault)
{
    WzDbTextPtr p = newText();
    p->setPosition(WzGePoint3d(3.5, -2.25, 0.0));
    p->setHeight(0.2);
    p->setTextString(WzString(u"abc"));
    p->setTextStyle(m_other);
    const WzUInt8Array expected = handMade(WzDbFiler::FileFiler, 23, [&](KindDwgFiler& w) {
        // A set bit means that the field has its default and is left out. With all eight set,
        // elevation, alignment point, oblique angle, rotation, width factor, mirroring and both
        // modes are missing from the record; position, extrusion, thickness, height, string and
        // style follow in this order whatever the flags say.
        w.writeRawChar(0xFF);
        w.writeRawDouble(3.5);
        w.writeRawDouble(-2.25);
        w.writeBool(true);  // extrusion (0, 0, 1)
        w.writeBool(true);  // thickness 0
        w.writeRawDouble(0.2);
        w.writeString(WzString(u"abc"));
        w.writeHardPointerId(m_other);
    });
    EXPECT_EQ(dwgBytes(p.get(), WzDbFiler::FileFiler, 23), expected);
}

// The flag and the two codes use different defaults. The flag bit 0x02 is judged against the
// origin: the test above leaves the alignment point at the origin with the position at (3.5,
// -2.25), and the point is omitted. Once the point is written, each coordinate is coded against
// the position, so here both take only the 2-bit code 0.
TEST_F(TextFilingTest, CompactAlignmentEqualToThePositionKeepsBothDefaultCodes)
{
    WzDbTextPtr p = newText();
    p->setPosition(WzGePoint3d(3.5, -2.25, 0.0));
    p->setAlignmentPoint(WzGePoint3d(3.5, -2.25, 0.0));
    p->setHeight(1.0);
    p->setTextStyle(m_standard);
    const WzUInt8Array expected = handMade(WzDbFiler::FileFiler, 23, [&](KindDwgFiler& w) {
        // 0xFF without 0x02 is 0xFD: the alignment point is present and all else is default.
        w.writeRawChar(0xFD);
        w.writeRawDouble(3.5);
        w.writeRawDouble(-2.25);
        w.writeBits2(0);  // x as the default
        w.writeBits2(0);  // y as the default
        w.writeBool(true);
        w.writeBool(true);
        w.writeRawDouble(1.0);
        // An empty string has no flag of its own and is still written, or the style id after it
        // would be read from the wrong place.
        w.writeString(WzString());
        w.writeHardPointerId(m_standard);
    });
    EXPECT_EQ(dwgBytes(p.get(), WzDbFiler::FileFiler, 23), expected);
}

// Each field away from its default clears its own bit of the flag byte and
// nothing else, and comes back.
TEST_F(TextFilingTest, EachNonDefaultFieldClearsItsOwnFlagAndRoundTrips)
{
    // The setters are plain function pointers, so the lambdas in the table can't capture anything
    // and must reach the record through the text they are given. The values -1e-9 and 2e-10 show
    // that differences this small still count as non-default. Both kinds of mirroring clear the
    // same bit 0x20, since they share the field m_generationFlags.
    struct Case
    {
        const char* name;
        std::uint8_t bit;
        void (*set)(WzDbText*);
    };
    const Case cases[] = {
        {"elevation", 0x01, [](WzDbText* p) { text_test::TextTest::rec(p)->m_elevation = -1e-9; }},
        {"alignment", 0x02, [](WzDbText* p) { text_test::TextTest::rec(p)->m_alignmentPoint = WzGePoint2d(0.0, 2e-10); }},
        {"oblique", 0x04, [](WzDbText* p) { p->setOblique(-0.5); }},
        {"rotation", 0x08, [](WzDbText* p) { p->setRotation(6.0); }},
        {"width", 0x10, [](WzDbText* p) { p->setWidthFactor(1.0 + 2e-10); }},
        {"backward", 0x20, [](WzDbText* p) { p->setMirroredInX(true); }},
        {"upside down", 0x20, [](WzDbText* p) { p->setMirroredInY(true); }},
        {"horizontal", 0x40, [](WzDbText* p) { p->setHorizontalMode(5); }},
        {"vertical", 0x80, [](WzDbText* p) { p->setVerticalMode(1); }},
    };
    for (const Case& c : cases)
    {
        WzDbTextPtr p = newText();
        p->setHeight(0.5);
        p->setTextString(WzString(u"x"));
        p->setTextStyle(m_other);
        c.set(p.get());
        const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, 23);
        // For the horizontal mode, 0xFF & ~0x40 gives 0xBF. The cast is needed because ~ works on
        // an int and the flag is a single byte.
        EXPECT_EQ(dataFlags(bytes), std::uint8_t(0xFF & ~c.bit)) << c.name;
        WzDbTextPtr q = newText();
        ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, 23), eOk) << c.name;
        expectSameText(rec(q.get()), rec(p.get()), c.name);
    }
}

// Files before 2007 hold 8-bit text: in the drawing's code page, or the big
// font's when the style has one of a known code page (the read takes such a
// text back into that code page after loading). Characters the code page
// lacks travel as escapes; every such text reads back as it was written.
TEST_F(TextFilingTest, OlderFilesHoldTheTextInTheDrawingsOrTheBigFontsCodePage)
{
    // One row gives the drawing's code page, the style's big font and the text, then the bytes and
    // code page expected in the file. In code page 1251 U+0414 is the byte C4, while U+00E9 is
    // absent and becomes "\U+00E9". With gbcbig, U+4E2D is the pair D6 D0 of code page 936. The
    // font is recognised with or without folder, extension or capitals; an unknown one leaves the
    // drawing's code page in force.
    struct Case
    {
        WzCodePageId drawing;
        const char16_t* bigFont;
        std::u16string text;
        std::string bytes;
        WzCodePageId codePage;
    };
    using namespace std::string_literals;
    // The s suffix builds strings of known length. A plain literal turned into a string would end
    // at its first zero, and the rows with zeros inside would test nothing.
    const Case cases[] = {
        {kCodePageAnsi1251, u"", u"\u00E9 \u0414", "\\U+00E9 \xC4", kCodePageAnsi1251},
        {kCodePageAnsi1252, u"gbcbig.shx", u"\u4E2Dx", "\xD6\xD0x", kCodePageAnsi936},
        {kCodePageAnsi1252, u"fonts/GBCBIG", u"\u4E2D", "\xD6\xD0", kCodePageAnsi936},
        {kCodePageAnsi1252, u"unknown.shx", u"\u00E9\u4E2D", "\xE9\\U+4E2D", kCodePageAnsi1252},
        {kCodePageAnsi1252, u"", u"", "", kCodePageAnsi1252},
        // Zeros inside the text stay; one at the end gets another, which the read drops.
        {kCodePageAnsi1251, u"", u"\u0414\0x"s, "\xC4\0x"s, kCodePageAnsi1251},
        {kCodePageAnsi1252, u"gbcbig.shx", u"\u4E2D\0\u4E2D"s, "\xD6\xD0\0\xD6\xD0"s, kCodePageAnsi936},
        {kCodePageAnsi1252, u"", u"\0"s, "\0\0"s, kCodePageAnsi1252},
    };
    for (const Case& c : cases)
    {
        // The length is passed explicitly so that the zeros inside the text are kept.
        const WzString text(c.text.data(), int(c.text.size()));
        // The character count is part of the label because zeros in a text may not show in a
        // failure message.
        const std::string where = wztest::narrow(text) + "(" + std::to_string(c.text.size()) + ") / " +
                                  wztest::narrow(WzString(c.bigFont));
        m_pDb->impl()->m_DWGCODEPAGE = c.drawing;
        {
            // The inner scope ends the open for write before the text below looks up the style and
            // its big font.
            WzDbObjectPtr pStyle = m_other.openOrThrow(WzDb::kForWrite);
            checkedCast<WzDbTextStyleTableRecord>(pStyle.get())->setBigFontFileName(WzString(c.bigFont));
        }
        WzDbTextPtr p = newText();
        p->setTextStyle(m_other);
        p->setTextString(text);
        // Makes sure the setter kept the zeros. Otherwise the byte comparison below would fail for
        // a reason that has nothing to do with code pages.
        ASSERT_EQ(p->textString().getLength(), int(c.text.size())) << where;
        const WzAnsiString form = rec(p.get())->textStringInCodePage();
        // Built from pointer and length, not as a C string, so that zeros count. For the text of
        // one zero the form has two bytes: the zero itself and the extra one.
        EXPECT_EQ(std::string(form.chars(), std::size_t(form.getLength())), c.bytes) << where;
        // The row with the empty text skips this check, as it has no bytes whose code page could
        // matter.
        if (!c.bytes.empty())
        {
            EXPECT_EQ(form.codePage(), c.codePage) << where;
        }
        // Versions below 27 (2007): 19 has the full record, 23 and 25 the compact one, so the
        // 8-bit text is tested in both forms.
        for (int version : {19, 23, 25})
        {
            WzDbTextPtr q = newText();
            ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::FileFiler, version), WzDbFiler::FileFiler, version),
                      eOk);
            // Reading the fields alone is not enough for a big font text: the step after loading
            // brings it into the big font's code page. Without this call the gbcbig rows would not
            // be sure to come back as U+4E2D.
            rec(q.get())->restoreAfterLoad(q.get(), 0, version);
            EXPECT_EQ(std::u16string(q->textString().chars(), std::size_t(q->textString().getLength())), c.text)
                << where << " " << version;
        }
    }
    // Puts back the code page that the loop changed directly in the database's record.
    m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1252;
}

// An omitted field leaves the reader's value, except elevation (0) and
// width factor (1), which the flags stand for.
TEST_F(TextFilingTest, CompactReadKeepsWhatOmittedFieldsDoNotReset)
{
    WzDbTextPtr p = newText();
    p->setHeight(0.5);
    p->setTextStyle(m_standard);
    const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, 23);
    WzDbTextPtr q = newText();
    // The reader starts with a value other than the default in each field that a flag can leave
    // out, so a kept value can be told from a reset one. The record read has none of these eight
    // fields. Reading into a text that is not new can therefore mix old values with those of the
    // file.
    WzDbTextImpl* r = rec(q.get());
    r->m_elevation = 3.0;
    r->m_alignmentPoint = WzGePoint2d(4.0, 5.0);
    r->m_oblique = 0.25;
    r->m_rotation = 0.5;
    r->m_widthFactor = 2.0;
    r->m_generationFlags = 4;
    r->m_horizontalMode = 1;
    r->m_verticalMode = 2;
    ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, 23), eOk);
    EXPECT_EQ(r->m_elevation, 0.0);
    EXPECT_EQ(r->m_widthFactor, 1.0);
    EXPECT_TRUE(samePoint(r->m_alignmentPoint, WzGePoint2d(4.0, 5.0)));
    EXPECT_EQ(r->m_oblique, 0.25);
    EXPECT_EQ(r->m_rotation, 0.5);
    EXPECT_EQ(r->m_generationFlags, 4);
    EXPECT_EQ(r->m_horizontalMode, 1);
    EXPECT_EQ(r->m_verticalMode, 2);
}

TEST_F(TextFilingTest, EveryRecordFormRoundTripsAFullText)
{
    // The version selects the form only for the file kind: 19 and 21 give the full record, 23 and
    // 33 the compact one. The copy and undo kinds use the full record even at 23 or 33, so the
    // pair of kind and version must be the same for writing and reading.
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
    } cases[] = {{WzDbFiler::FileFiler, 19}, {WzDbFiler::FileFiler, 21}, {WzDbFiler::FileFiler, 23},
                 {WzDbFiler::FileFiler, 33}, {WzDbFiler::CopyFiler, 23}, {WzDbFiler::UndoFiler, 33},
                 {WzDbFiler::CopyFiler, 19}};
    for (const Case& c : cases)
    {
        const std::string where = std::to_string(int(c.kind)) + "/" + std::to_string(c.version);
        WzDbTextPtr p = newText();
        setEverything(p.get(), m_other);
        WzDbTextPtr q = newText();
        ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), c.kind, c.version), c.kind, c.version), eOk) << where;
        expectSameText(rec(q.get()), rec(p.get()), where);
    }
}

TEST_F(TextFilingTest, AWblockCloneReadMarksTheAlignmentStale)
{
    WzDbTextPtr p = newText();
    setEverything(p.get(), m_other);
    WzDbTextPtr q = newText();
    ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::WblockCloneFiler, 23), WzDbFiler::WblockCloneFiler, 23),
              eOk);
    // The stamp 0xFFFF is the mark of a stale alignment. The copy read of the same text below
    // leaves 0, which shows that the mark depends on the filer's kind and not on the text.
    EXPECT_EQ(rec(q.get())->m_styleStamp, 0xFFFFu);
    WzDbTextPtr s = newText();
    ASSERT_EQ(readDwg(s.get(), dwgBytes(p.get(), WzDbFiler::CopyFiler, 23), WzDbFiler::CopyFiler, 23), eOk);
    EXPECT_EQ(rec(s.get())->m_styleStamp, 0u);
}

TEST_F(TextFilingTest, ACutRecordFailsInTheFiler)
{
    WzDbTextPtr p = newText();
    setEverything(p.get(), m_other);
    WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, 23);
    // Half the length is sure to end inside the fields. The failure must come as an exception: an
    // error code returned by the read would leave thrownCode at 0 and fail the test.
    bytes.setLogicalLength(bytes.length() / 2);
    WzDbTextPtr q = newText();
    EXPECT_NE(thrownCode([&] { readDwg(q.get(), bytes, WzDbFiler::FileFiler, 23); }), 0);
}

// A record cut short at any byte, of either form and any release or filer
// kind, fails in the filer; one with a damaged byte reads or fails, never
// more. Texts with every field, with the defaults and with only some fields
// away from them cover every data-flag combination the compact form reads.
TEST_F(TextFilingTest, EveryCutOrDamagedRecordFailsOrReadsInEveryForm)
{
    const struct
    {
        WzDbFiler::Kind kind;
        int version;
    } forms[] = {{WzDbFiler::FileFiler, 19},       {WzDbFiler::FileFiler, 21},         {WzDbFiler::FileFiler, 23},
                 {WzDbFiler::FileFiler, 25},       {WzDbFiler::FileFiler, 27},         {WzDbFiler::FileFiler, 33},
                 {WzDbFiler::CopyFiler, 23},       {WzDbFiler::UndoFiler, 19},         {WzDbFiler::IdFiler, 27},
                 {WzDbFiler::WblockCloneFiler, 23}, {WzDbFiler::DeepCloneFiler, 33}};
    // In the compact form the three texts give different flag bytes. The full one clears every bit
    // (0x00) and the plain one none (0xFF). The last clears 0x02, 0x08 and 0x80, which gives 0x75.
    WzDbTextPtr full = newText();
    setEverything(full.get(), m_other);
    WzDbTextPtr plain = newText();
    plain->setHeight(0.2);
    plain->setTextStyle(m_standard);
    WzDbTextPtr some = newText();
    some->setRotation(0.5);
    some->setVerticalMode(1);
    // With the position at the origin, x = 0 equals its default and y = 3 doesn't, so the two
    // coordinates of one point are coded differently.
    rec(some.get())->m_alignmentPoint = WzGePoint2d(0.0, 3.0);
    for (const WzDbText* p : {full.get(), plain.get(), some.get()})
        for (const auto& f : forms)
        {
            const WzUInt8Array bytes = dwgBytes(p, f.kind, f.version);
            const int n = int(bytes.length());
            const std::string form = std::to_string(int(f.kind)) + "/" + std::to_string(f.version);
            // Every length from 0 to n - 1 is tried. Even the loss of the last byte must throw, so
            // a record may not end in a byte that the read never asks for.
            for (int i = 0; i < n; ++i)
            {
                WzUInt8Array cut = bytes;
                cut.setLogicalLength(i);
                WzDbTextPtr q = newText();
                WzResult result = eOk;
                EXPECT_NE(thrownCode([&] { result = readDwg(q.get(), cut, f.kind, f.version); }), 0)
                    << form << " cut at " << i << " of " << n;
                // 0xFF inverts the whole byte and 0x10 a single bit. Damage to a flag or a length
                // makes the reader expect other fields than were written, so it runs past the end
                // or takes wrong values.
                for (std::uint8_t flip : {std::uint8_t(0xFF), std::uint8_t(0x10)})
                {
                    WzUInt8Array damaged = bytes;
                    damaged[i] ^= flip;
                    WzDbTextPtr d = newText();
                    const WzResult thrown = thrownCode([&] { result = readDwg(d.get(), damaged, f.kind, f.version); });
                    // Wrong values are accepted here; what is not accepted is a returned error
                    // without an exception. If nothing was thrown, result holds the value of this
                    // very read.
                    EXPECT_TRUE(thrown != 0 || result == eOk) << form << " byte " << i;
                }
            }
            // The untouched bytes must still read back whole, which proves that the failures above
            // come from the cuts and not from the form itself.
            WzDbTextPtr q = newText();
            ASSERT_EQ(readDwg(q.get(), bytes, f.kind, f.version), eOk) << form;
            expectSameText(rec(q.get()), rec(p), form);
        }
}

// --- DXF ----------------------------------------------------------------------------------------------

// The elevation comes with the later of the two point groups.
TEST_F(TextFilingTest, DxfElevationFollowsTheLastPointGroup)
{
    // The record has one elevation for both points, so each z read overwrites the one before. In
    // the first row 30 brings 7 and then 31 brings 9, leaving 9; with the groups exchanged 7
    // remains.
    struct Case
    {
        const char* groups;
        double elevation;
    } cases[] = {
        {"10\n1\n20\n2\n30\n7\n11\n5\n21\n6\n31\n9\n", 9.0},
        {"11\n5\n21\n6\n31\n9\n10\n1\n20\n2\n30\n7\n", 7.0},
        {"10\n1\n20\n2\n30\n7\n", 7.0},
    };
    for (const auto& c : cases)
    {
        WzDbTextPtr p = newText();
        // The vertical mode (73) belongs after the second AcDbText marker, while the horizontal
        // mode (72) stands before it. The groups under test go into the first part.
        const std::string groups = std::string("100\nAcDbEntity\n8\n0\n100\nAcDbText\n") + c.groups +
                                   "40\n1.5\n1\nabc\n72\n2\n100\nAcDbText\n73\n3\n";
        ASSERT_EQ(readDxf(p.get(), groups), eOk) << c.groups;
        EXPECT_EQ(rec(p.get())->m_elevation, c.elevation) << c.groups;
        EXPECT_TRUE(samePoint(rec(p.get())->m_position, WzGePoint2d(1.0, 2.0)));
        EXPECT_EQ(rec(p.get())->m_horizontalMode, 2);
        EXPECT_EQ(rec(p.get())->m_verticalMode, 3);
        EXPECT_EQ(p->textString(), WzString(u"abc"));
    }
}

// A height not above 0 from a file takes TEXTSIZE, a rotation above 1e16
// becomes 0. (The DXF filers themselves refuse values that are no numbers.)
TEST_F(TextFilingTest, DxfHeightAndHugeRotationFallBack)
{
    // TEXTSIZE is set before the read because the fallback takes the database's value at that
    // time: the height -2 becomes 3.25. The rotation in group 50 is in degrees, and 1e20 degrees
    // are about 1.7e18 radians, still above the limit.
    m_pDb->setTEXTSIZE(3.25);
    WzDbTextPtr r = newText();
    ASSERT_EQ(readDxf(r.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n1\n20\n2\n30\n0\n40\n-2\n1\nx\n"
                               "50\n1e20\n"),
              eOk);
    EXPECT_EQ(rec(r.get())->m_height, 3.25);
    EXPECT_EQ(rec(r.get())->m_rotation, 0.0);
}

TEST_F(TextFilingTest, DxfStyleNamesResolveAndUnknownNamesKeepTheStyle)
{
    WzDbTextPtr p = newText();
    p->setTextStyle(m_standard);
    ASSERT_EQ(readDxf(p.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n0\n20\n0\n30\n0\n40\n1\n1\nx\n7\nOTHER\n"),
              eOk);
    // The style's name is "Other", so the lookup ignores case.
    EXPECT_EQ(p->textStyle(), m_other);
    // The same text is read a second time. It now has the style from the first read, and the
    // unknown name must leave that one, neither clearing it nor going back to the standard style.
    ASSERT_EQ(readDxf(p.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n0\n20\n0\n30\n0\n40\n1\n1\nx\n7\nNone\n"),
              eOk);
    EXPECT_EQ(p->textStyle(), m_other);
}

TEST_F(TextFilingTest, DxfOutputWritesTheAlignmentPointOnlyForJustifiedTexts)
{
    WzDbTextPtr p = newText();
    p->setHeight(1.0);
    p->setTextStyle(m_standard);
    p->setAlignmentPoint(WzGePoint3d(4.0, 5.0, 0.0));
    // The alignment point (4, 5) is set but both modes are 0, so group 11 is left out and the
    // point would be lost in a file. Group 7 is missing too, because the style is the standard
    // one.
    EXPECT_TRUE(groupValues(writtenDxf(p.get()), 11).empty());
    EXPECT_TRUE(groupValues(writtenDxf(p.get()), 7).empty());
    // The vertical mode alone makes the text justified; the horizontal mode is still 0.
    p->setVerticalMode(3);
    const std::string top = writtenDxf(p.get());
    EXPECT_EQ(groupValues(top, 11).size(), 1u);
    // The ASCII form pads a 16-bit integer with blanks to six places, so the comparison needs the
    // five blanks.
    EXPECT_EQ(groupValues(top, 73), std::vector<std::string>{"     3"});
    EXPECT_EQ(groupValues(top, 100), (std::vector<std::string>{"AcDbEntity", "AcDbText", "AcDbText"}));
}

TEST_F(TextFilingTest, DxfWrittenTextReadsBackWhole)
{
    // Version 33 writes the ü and ß as UTF-8, and version 23 goes through the code page.
    for (int version : {23, 33})
    {
        WzDbTextPtr p = newText();
        setEverything(p.get(), m_other);
        WzDbTextPtr q = newText();
        ASSERT_EQ(readDxf(q.get(), writtenDxf(p.get(), version), version), eOk);
        const WzDbTextImpl* a = rec(q.get());
        const WzDbTextImpl* b = rec(p.get());
        EXPECT_TRUE(samePoint(a->m_position, b->m_position));
        EXPECT_TRUE(samePoint(a->m_alignmentPoint, b->m_alignmentPoint));
        EXPECT_EQ(a->m_elevation, b->m_elevation);
        // DXF holds angles in degrees, so 1.25 radians are written as about 71.62 and turned back.
        // The last digits may differ.
        EXPECT_NEAR(a->m_rotation, b->m_rotation, 1e-12);
        EXPECT_NEAR(a->m_oblique, b->m_oblique, 1e-12);
        EXPECT_EQ(a->m_textString, b->m_textString);
        // 6 is 2 for mirrored in x plus 4 for mirrored in y.
        EXPECT_EQ(a->m_generationFlags, 6);
        EXPECT_EQ(a->m_horizontalMode, 2);
        EXPECT_EQ(a->m_verticalMode, 3);
        EXPECT_EQ(a->m_textStyleId, m_other);
        EXPECT_NEAR(a->m_normal.y, 0.6, 1e-12);
    }
}

// --- R12 DXF --------------------------------------------------------------------------------------------

TEST_F(TextFilingTest, R12ElevationGroupCountsOnlyWithoutAZ)
{
    // Any z read beats group 38: 30 = 5 wins over 38 = 9, and 38 counts only when the points come
    // without a z. With two points the later z stays, here 6. An elevation as small as 1e-11 is
    // taken as 0.
    struct Case
    {
        const char* groups;
        double elevation;
    } cases[] = {
        {"10\n1\n20\n2\n30\n5\n38\n9\n", 5.0},
        {"38\n9\n10\n1\n20\n2\n", 9.0},
        {"10\n1\n20\n2\n30\n5\n11\n3\n21\n4\n31\n6\n", 6.0},
        {"10\n1\n20\n2\n38\n1e-11\n", 0.0},
    };
    for (const auto& c : cases)
    {
        WzDbTextPtr p = newText();
        // R12 has no subclass markers, so the groups start directly with the layer (8).
        ASSERT_EQ(readDxf(p.get(), std::string("8\n0\n") + c.groups + "40\n2\n1\nr12\n", 12), eOk) << c.groups;
        EXPECT_EQ(rec(p.get())->m_elevation, c.elevation) << c.groups;
        EXPECT_TRUE(samePoint(rec(p.get())->m_position, WzGePoint2d(1.0, 2.0))) << c.groups;
        EXPECT_EQ(rec(p.get())->m_height, 2.0);
    }
}

TEST_F(TextFilingTest, R12OutputFollowsTheVersion)
{
    WzDbTextPtr p = newText();
    setEverything(p.get(), m_other);
    // A normal along z takes the extrusion out of this test. The change leaves the record's
    // elevation at -4.75, as the read back below shows.
    p->setNormal(WzGeVector3d(0.0, 0.0, 1.0));
    const std::string v11 = writtenDxf(p.get(), 11);
    // Version 11 gives the elevation once in group 38 and writes points without z. Version 15 does
    // the reverse and also has the vertical mode, so a reader must handle both.
    EXPECT_EQ(groupValues(v11, 38).size(), 1u);
    EXPECT_TRUE(groupValues(v11, 30).empty());
    EXPECT_TRUE(groupValues(v11, 73).empty());
    const std::string v15 = writtenDxf(p.get(), 15);
    EXPECT_TRUE(groupValues(v15, 38).empty());
    EXPECT_EQ(groupValues(v15, 73), std::vector<std::string>{"     3"});
    EXPECT_EQ(groupValues(v15, 7), std::vector<std::string>{"Other"});
    WzDbTextPtr q = newText();
    ASSERT_EQ(readDxf(q.get(), v15, 15), eOk);
    EXPECT_EQ(rec(q.get())->m_elevation, -4.75);
    EXPECT_TRUE(samePoint(rec(q.get())->m_alignmentPoint, WzGePoint2d(11.0, -0.0625)));
    EXPECT_EQ(rec(q.get())->m_generationFlags, 6);
}
// --- every filer kind ------------------------------------------------------------------------------

// Every field of a text away from its default, written and read back through
// DWG streams of every release and kind, the copy filer, ASCII and binary DXF,
// R12 DXF of three releases and the bag filer: what a filer carries comes
// back field by field, what it does not keeps the default of the text read
// into.
TEST_F(TextFilingTest, TextFieldsThroughEveryFilerKind)
{
    // The values are single bits, joined with | for a filer that loses several things.
    enum Loses
    {
        kExact = 0,
        kAngles = 1,      // angles go through degrees (R12 readers turn them into 0 to 2 pi)
        kNormal = 2,      // R12 before AC1005 has no 210
        kVertical = 4,    // R12 before AC1007 has no 73
        kElevation = 8,   // R12 before AC1005: the alignment point is 2D, the elevation 38
    };
    using Copy = std::function<WzResult(const WzDbText*, WzDbText*)>;
    auto byStream = [&](WzDbFiler::Kind kind, int version) -> Copy {
        // Captures kind and version by value because this lambda is kept in the table and called
        // after byStream has returned; references to its parameters would dangle.
        return [=, this](const WzDbText* a, WzDbText* b) {
            KindDwgFiler w(kind, version, m_pDb.get());
            WzUInt8Array bytes;
            w.openWrite(bytes);
            a->writeDwgFields(&w);
            // The writing has to be closed before the same array is opened for reading.
            w.closeWrite();
            KindDwgFiler r(kind, version, m_pDb.get());
            r.openRead(bytes);
            const WzResult result = b->readDwgFields(&r);
            // Every bit written is read again.
            return result == eOk && r.bitsLeft() >= 8 ? eInvalidInput : result;
        };
    };
    auto byCopyFiler = [&](const WzDbText* a, WzDbText* b) {
        WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, m_pDb.get());
        a->writeDwgFields(&filer);
        // One filer serves both directions, so it must go back to its start before the read.
        filer.seek(0, 0);
        return b->readDwgFields(&filer);
    };
    auto byDxf = [&](bool binary, int version) -> Copy {
        return [=, this](const WzDbText* a, WzDbText* b) {
            // A generic lambda, because the ASCII and binary filers are different types and the
            // steps are the same for both.
            auto copy = [&](auto& out, auto& in) {
                WzStaticRxObject<curve_test::CurveTest::DxfController> controller;
                controller.setStream(streamOf("").get());
                controller.setVersion(version, 0);
                controller.setDatabase(m_pDb.get());
                out.setController(&controller);
                // Releases up to 16 (AC1009) have their own writer without subclass markers. On
                // the way back readDxf is called for every version, so the choice of the reader is
                // tested as well.
                if (version <= 16)
                    a->writeDxfFieldsR12(&out);
                else
                    a->writeDxfFields(&out);
                // A group 0 ends an entity in DXF. It gives the reader the end that the next
                // entity would give in a file.
                out.writeInt16(0, 0);
                WzStreamBuf* s = controller.stream();
                std::string text(std::size_t(s->size()), '\0');
                s->rewind();
                if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
                // The reader gets its own controller on a fresh stream with the written bytes, so
                // no state of the writer can help it.
                WzStaticRxObject<curve_test::CurveTest::DxfController> back;
                back.setStream(streamOf(text).get());
                back.setVersion(version, 0);
                back.setDatabase(m_pDb.get());
                in.setController(&back);
                return b->readDxf(&in);
            };
            if (binary)
            {
                WzStaticRxObject<WzDbBinaryDxfFilerImpl> out, in;
                return copy(out, in);
            }
            WzStaticRxObject<WzDbAsciiDxfFilerImpl> out, in;
            return copy(out, in);
        };
    };
    // The bag filer holds the groups in memory as values. Angles are not turned into degrees here,
    // so its rows expect exact values. The matching reader is called directly, unlike readDxf
    // above, and needs the filer back at its start.
    auto byBag = [&](int version) -> Copy {
        return [=, this](const WzDbText* a, WzDbText* b) {
            WzDxfGroupFiler f;
            f.setDatabase(m_pDb.get());
            f.setFileVersion(version);
            f.setKind(WzDbFiler::BagFiler);
            if (version <= 16)
                a->writeDxfFieldsR12(&f);
            else
                a->writeDxfFields(&f);
            f.seek(0, 0);
            return version <= 16 ? b->readDxfFieldsR12(&f) : b->readDxfFields(&f);
        };
    };
    struct Case
    {
        const char* name;
        Copy copy;
        int loses;
    };
    const Case cases[] = {
        {"R13 file stream", byStream(WzDbFiler::FileFiler, 19), kExact},
        {"R14 file stream", byStream(WzDbFiler::FileFiler, 21), kExact},
        {"2000 file stream", byStream(WzDbFiler::FileFiler, 23), kExact},
        {"2004 file stream", byStream(WzDbFiler::FileFiler, 25), kExact},
        {"2007 file stream", byStream(WzDbFiler::FileFiler, 27), kExact},
        {"2018 file stream", byStream(WzDbFiler::FileFiler, 33), kExact},
        {"copy-kind stream", byStream(WzDbFiler::CopyFiler, 33), kExact},
        {"undo-kind stream", byStream(WzDbFiler::UndoFiler, 23), kExact},
        {"id-kind stream", byStream(WzDbFiler::IdFiler, 33), kExact},
        {"page-kind stream", byStream(WzDbFiler::PageFiler, 19), kExact},
        {"deep-clone stream", byStream(WzDbFiler::DeepCloneFiler, 23), kExact},
        {"copy filer", byCopyFiler, kExact},
        {"ASCII DXF 2000", byDxf(false, 23), kAngles},
        {"ASCII DXF 2018", byDxf(false, 33), kAngles},
        {"binary DXF 2018", byDxf(true, 33), kAngles},
        {"R12 DXF AC1009", byDxf(false, 16), kAngles},
        {"R12 DXF AC1006", byDxf(false, 13), kAngles | kVertical},
        {"R12 DXF AC1004", byDxf(false, 11), kAngles | kVertical | kNormal | kElevation},
        {"bag filer", byBag(33), kExact},
        {"R12 bag filer", byBag(16), kExact},
    };
    WzDbTextPtr pFrom = newText();
    setEverything(pFrom.get(), m_other);
    const WzDbTextImpl* a = rec(pFrom.get());
    // An untouched text supplies the expected value of each field that a filer can't carry.
    WzDbTextPtr pDefaults = newText();
    const WzDbTextImpl* d = rec(pDefaults.get());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbTextPtr pTo = newText();
        // Starts with an error, so that a copy which gives no result can't pass as eOk.
        WzResult result = eNotImplemented;
        // An ASSERT leaves the whole test, so the filers after a failing one in the table are not
        // run.
        ASSERT_EQ(thrownCode([&] { result = c.copy(pFrom.get(), pTo.get()); }), 0);
        ASSERT_EQ(result, eOk);
        const WzDbTextImpl* b = rec(pTo.get());
        // A tolerance of 0 makes EXPECT_NEAR demand equal values for filers that store radians.
        const double angles = (c.loses & kAngles) ? 1e-12 : 0.0;
        EXPECT_TRUE(samePoint(b->m_position, a->m_position));
        EXPECT_TRUE(samePoint(b->m_alignmentPoint, a->m_alignmentPoint));
        // Exact for AC1004 too: its points have no z, but group 38 brings the elevation back.
        EXPECT_EQ(b->m_elevation, a->m_elevation);
        EXPECT_EQ(b->m_height, a->m_height);
        // The remainder drops whole turns. An oblique angle of -0.3 may come back as about 5.983,
        // which is a difference of 2 pi and the same angle.
        EXPECT_NEAR(std::remainder(b->m_rotation - a->m_rotation, 2.0 * kTextTestPi), 0.0, angles);
        EXPECT_EQ(b->m_widthFactor, a->m_widthFactor);
        EXPECT_NEAR(std::remainder(b->m_oblique - a->m_oblique, 2.0 * kTextTestPi), 0.0, angles);
        EXPECT_EQ(b->m_thickness, a->m_thickness);
        // Without group 210 the reader keeps the normal of a new text, so the comparison is made
        // with the defaults.
        const WzDbTextImpl* n = (c.loses & kNormal) ? d : a;
        EXPECT_NEAR(b->m_normal.x, n->m_normal.x, 1e-15);
        EXPECT_NEAR(b->m_normal.y, n->m_normal.y, 1e-15);
        EXPECT_NEAR(b->m_normal.z, n->m_normal.z, 1e-15);
        EXPECT_EQ(b->m_textString, a->m_textString);
        EXPECT_EQ(b->m_generationFlags, a->m_generationFlags);
        EXPECT_EQ(b->m_horizontalMode, a->m_horizontalMode);
        EXPECT_EQ(b->m_verticalMode, ((c.loses & kVertical) ? d : a)->m_verticalMode);
        EXPECT_EQ(b->m_textStyleId, a->m_textStyleId);
    }
}
} // namespace text_filing_test
