// Text along an arc: its DWG and DXF fields (numbers filed as text keep
// seven digits), following its arc, its transform, and the placement of the
// characters checked against angles worked out here from a measurer whose
// characters are all one text height wide.

#include "../audit/NewDatabaseFixture.h"
#include "TextFixture.h"

#include <cmath>

#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbArcAlignedText.h"
#include "database/text/WzDbArcAlignedTextImpl.h"
#include "database/text/WzDbTextMeasure.h"
#include "tests/support/WzTestSupport.h"

namespace arc_text_test
{
using text_test::TextTest;
using curve_test::kPi;
using curve_test::RecordingWorldDraw;
using wztest::thrownCode;

// Each character's ink fills one text height from x 0; it advances as much.
struct SquareCharacters : WzDbTextMeasurer
{
    // Mutable because extents() is const. The drawing test compares this count before and after a
    // second draw to show that nothing was measured again.
    mutable int calls = 0;
    void extents(WzDbDatabase*, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& lo, WzGePoint3d& hi,
                 WzGePoint3d* pEnd) const override
    {
        ++calls;
        // The width is the height times the length, so "AB" at height 1 measures 2.0 and a single
        // character measures 1.0. A space is counted like any other character.
        const double w = style.textSize() * double(text.getLength());
        lo = WzGePoint3d(0.0, 0.0, 0.0);
        hi = WzGePoint3d(w, style.textSize(), 0.0);
        // The end point is optional, so a null pEnd has to be accepted. It lies on the baseline,
        // exactly where the ink ends.
        if (pEnd) *pEnd = WzGePoint3d(w, 0.0, 0.0);
    }
    double descentRatio(const WzGiTextStyle&, bool) const override { return 0.0; }
};

// Runs each test with SquareCharacters as the measurer, so expected angles can be computed by hand
// instead of depending on a real font. The class under test is registered once for the whole
// suite, while the measurer is swapped in and out around each test.
class ArcAlignedTextTest : public TextTest
{
protected:
    static void SetUpTestSuite()
    {
        TextTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbArcAlignedText);
    }
    static void TearDownTestSuite()
    {
        // Undone in the reverse order of the setup: the class goes first, then what the base
        // fixture set up before it.
        wzDbUnregisterClass(WzDbClass::AcDbArcAlignedText);
        TextTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        TextTest::SetUp();
        // The setter hands back the measurer it replaces, which is kept for TearDown.
        m_pPrevious = setTextMeasurer(&m_measure);
    }
    void TearDown() override
    {
        // The measurer is a member of this fixture and dies with it, so the previous one must be
        // put back or later drawing would use a dangling pointer.
        setTextMeasurer(m_pPrevious);
        TextTest::TearDown();
    }
    // Gives direct access to the stored fields, past the setters. That lets the tests store values
    // such as a negative radius or an angle that is no number, and look at the kept placement. The
    // cast is unchecked and relies on the parameter's type.
    static WzDbArcAlignedTextImpl* rec(const WzDbArcAlignedText* p)
    {
        return static_cast<WzDbArcAlignedTextImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // A text of height 1 on a circle of radius 10 about the origin.
    WzDbArcAlignedTextPtr textOn(const char16_t* text, double start, double end, int alignment, int direction = 1)
    {
        // The alignments used below are 1 fit, 2 left, 3 right and 4 centre; direction 2 turns the
        // tops toward the centre. Fields not set here keep the values of a new object.
        WzDbArcAlignedTextPtr p = make<WzDbArcAlignedText>();
        WzDbArcAlignedTextImpl* r = rec(p.get());
        r->m_textString = WzString(text);
        r->m_textHeight = 1.0;
        r->m_radius = 10.0;
        r->m_startAngle = start;
        r->m_endAngle = end;
        r->m_alignment = std::int16_t(alignment);
        r->m_direction = std::int16_t(direction);
        return p;
    }
    // Draws the text and returns only its text primitives, in the order drawn; underlines, which
    // arrive as polylines, are left out. Drawing has to report success even when it draws nothing,
    // as with a radius of 0.
    std::vector<draw_test::Primitive> texts(WzDbArcAlignedText* p)
    {
        RecordingWorldDraw wd;
        wd.ctx.pDb = m_pDb.get();
        EXPECT_TRUE(p->worldDraw(&wd));
        std::vector<draw_test::Primitive> out;
        for (const auto& prim : wd.geometry_.prims)
            if (prim.kind == "text") out.push_back(prim);
        return out;
    }
    // The result lies between -pi and pi, so angles past half a turn come back a full turn lower.
    // Tests that go that far compare modulo 2 pi.
    static double angleOf(const WzGePoint3d& p) { return std::atan2(p.y, p.x); }

    SquareCharacters m_measure;
    const WzDbTextMeasurer* m_pPrevious = nullptr;
};

TEST_F(ArcAlignedTextTest, FieldsReadBackThroughDwgAndDxf)
{
    WzDbArcAlignedTextPtr fresh = make<WzDbArcAlignedText>();
    const std::string defaults = writtenDxf(fresh.get(), 23);
    // Returns -99 when the group is missing or repeated, so each check below also demands that the
    // group is written exactly once.
    auto only = [&](int code) {
        const std::vector<std::string> values = groupValues(defaults, code);
        return values.size() == 1 ? std::stoi(values[0]) : -99;
    };
    EXPECT_EQ(only(72), 1);
    EXPECT_EQ(only(73), 1);
    EXPECT_EQ(only(71), 1);
    EXPECT_EQ(only(70), 0);
    EXPECT_EQ(groupValues(defaults, 230).size(), 1u);

    WzDbArcAlignedTextPtr p = make<WzDbArcAlignedText>();
    WzDbArcAlignedTextImpl* r = rec(p.get());
    r->m_textString = WzString(u"Über den Bogen");
    r->m_fontName = WzString(u"Arial");
    r->m_bigFontName = WzString(u"bigfont.shx");
    // Nine digits, so that the loss shows: the DWG text form keeps 0.1234568 while DXF returns the
    // full value. The other lengths and factors have few digits and must come back unchanged from
    // both.
    r->m_textHeight = 0.123456789;
    r->m_widthFactor = 0.85;
    r->m_charSpacing = 0.25;
    r->m_offsetFromArc = -1.5;
    r->m_rightOffset = 2.0;
    r->m_leftOffset = 3.0;
    r->m_center = WzGePoint3d(3.0, -4.0, 5.0);
    r->m_radius = 12.5;
    r->m_startAngle = 0.3;
    r->m_endAngle = 2.9;
    // Already of unit length (0.36 + 0.64 = 1), so normalizing it on reading does not change what
    // is compared.
    r->m_normal = WzGeVector3d(0.6, 0.0, 0.8);
    // 0x22 in the lowest byte, 0xA1 in the next one, and the bold bit. They are compared as one
    // number, so losing any part fails the test.
    r->m_fontDescriptor = 0x22 | (0xA1u << 8) | WzDbArcAlignedTextImpl::kBoldBit;
    r->m_styleFlags = WzDbArcAlignedTextImpl::kUnderlined;
    r->m_textColor.setColorIndex(5);
    r->m_alignment = 4;
    r->m_reversed = 1;
    r->m_auxFlag = 3;
    r->m_side = 2;
    r->m_direction = 2;
    // The height is a parameter because it is the one value that differs between the two formats.
    // The angles get a small tolerance, which leaves room for rounding in a unit conversion.
    auto same = [&](const WzDbArcAlignedTextImpl* q, double height) {
        EXPECT_EQ(q->m_textString, r->m_textString);
        EXPECT_EQ(q->m_fontName, r->m_fontName);
        EXPECT_EQ(q->m_bigFontName, r->m_bigFontName);
        EXPECT_DOUBLE_EQ(q->m_textHeight, height);
        EXPECT_DOUBLE_EQ(q->m_widthFactor, 0.85);
        EXPECT_DOUBLE_EQ(q->m_charSpacing, 0.25);
        EXPECT_DOUBLE_EQ(q->m_offsetFromArc, -1.5);
        EXPECT_DOUBLE_EQ(q->m_rightOffset, 2.0);
        EXPECT_DOUBLE_EQ(q->m_leftOffset, 3.0);
        EXPECT_TRUE(q->m_center.isEqualTo(r->m_center));
        EXPECT_DOUBLE_EQ(q->m_radius, 12.5);
        EXPECT_NEAR(q->m_startAngle, 0.3, 1e-12);
        EXPECT_NEAR(q->m_endAngle, 2.9, 1e-12);
        EXPECT_TRUE(q->m_normal.isEqualTo(r->m_normal));
        EXPECT_EQ(q->m_fontDescriptor, r->m_fontDescriptor);
        EXPECT_EQ(q->m_styleFlags, r->m_styleFlags);
        EXPECT_EQ(q->m_textColor.colorIndex(), 5);
        EXPECT_EQ(q->m_alignment, 4);
        EXPECT_EQ(q->m_reversed, 1);
        EXPECT_EQ(q->m_auxFlag, 3);
        EXPECT_EQ(q->m_side, 2);
        EXPECT_EQ(q->m_direction, 2);
    };
    // 21 is R14, 27 is 2007 and 33 is 2018. Strings before 2007 are stored in the drawing's code
    // page, so the "Ü" also has to survive that conversion.
    for (int version : {21, 25, 27, 33})
    {
        SCOPED_TRACE(version);
        const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, version);
        // A new object for each version: a field the record does not carry would show its default,
        // not a value left from the round before.
        WzDbArcAlignedTextPtr q = make<WzDbArcAlignedText>();
        ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, version), eOk);
        // Seven significant digits survive a number filed as text.
        same(rec(q.get()), 0.1234568);
    }
    const std::string text = writtenDxf(p.get(), 23);
    WzDbArcAlignedTextPtr q = make<WzDbArcAlignedText>();
    ASSERT_EQ(readDxf(q.get(), text), eOk);
    same(rec(q.get()), 0.123456789);
}

// Covers what reading does with groups that contradict each other and with values that cannot be
// used: some are replaced, some leave the field alone, and one makes the whole read fail.
TEST_F(ArcAlignedTextTest, DxfFlagsAndHostileValues)
{
    struct Case
    {
        const char* name;
        std::string groups;
        bool shapeFont;
    } flags[] = {
        {"big font alone makes a shape font", "100\nAcDbArcAlignedText\n3\nbig.shx\n", true},
        {"a later 79 of 0 decides", "100\nAcDbArcAlignedText\n3\nbig.shx\n79\n0\n", false},
        {"79 alone", "100\nAcDbArcAlignedText\n79\n1\n", true},
    };
    for (const Case& c : flags)
    {
        SCOPED_TRACE(c.name);
        WzDbArcAlignedTextPtr p = make<WzDbArcAlignedText>();
        ASSERT_EQ(readDxf(p.get(), c.groups), eOk);
        EXPECT_EQ(rec(p.get())->isShapeFont(), c.shapeFont);
    }

    // A zero normal becomes the z axis; a centre that is no number refuses the record.
    WzDbArcAlignedTextPtr zeroNormal = make<WzDbArcAlignedText>();
    // The width factor of -2 in group 41 is not taken either; the factor ends as 1.0 and the read
    // still succeeds.
    EXPECT_EQ(readDxf(zeroNormal.get(), "100\nAcDbArcAlignedText\n210\n0\n220\n0\n230\n0\n41\n-2\n"), eOk);
    EXPECT_TRUE(rec(zeroNormal.get())->m_normal.isEqualTo(WzGeVector3d(0.0, 0.0, 1.0)));
    EXPECT_DOUBLE_EQ(rec(zeroNormal.get())->m_widthFactor, 1.0);
    WzDbArcAlignedTextPtr badCenter = make<WzDbArcAlignedText>();
    WzResult result = eOk;
    const int thrown = thrownCode([&] {
        // 1e999 is beyond the range of a double. The text in group 1 comes before the bad point,
        // so it has been seen by the time the read fails.
        result = readDxf(badCenter.get(), "100\nAcDbArcAlignedText\n1\nlost\n10\n1e999\n20\n0\n30\n0\n");
    });
    // Failure may arrive as an exception or as a result code; either is accepted. Result starts as
    // eOk and stays so if the call throws.
    EXPECT_TRUE(thrown != 0 || result == eObjectImproperlyRead);
    // A refused record leaves no trace: the text "lost" must not have reached the object.
    EXPECT_TRUE(rec(badCenter.get())->m_textString.isEmpty());

    // Numbers filed as text that are not finite numbers keep the field; a
    // colour index no colour has keeps the colour.
    const char16_t* numbers[] = {u"1e999", u"abc", u"nan", u"-inf", u""};
    for (const char16_t* number : numbers)
    {
        SCOPED_TRACE(wztest::narrow(WzString(number)));
        const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, 27, [&](auto& w) {
            // Ten strings open the record. Positions 0 to 2 and 7 to 9 are the six numbers filed
            // as text and get the bad value; the four between are real strings and stay empty. The
            // order of all writes here must match what the reader expects.
            for (int i = 0; i < 10; ++i) w.writeString(i < 3 || i > 6 ? WzString(number) : WzString());
            w.writePoint3d(WzGePoint3d(1, 2, 3));
            w.writeDouble(4.0);
            w.writeDouble(0.0);
            w.writeDouble(1.0);
            w.writeVector3d(WzGeVector3d(0, 0, 1));
            // The colour index that no colour has; the check for 256 (ByLayer) below shows that
            // the new object's colour was kept.
            w.writeInt32(999);
            for (int i = 0; i < 11; ++i) w.writeInt16(0);
            // A null id: this text follows no arc, so its geometry comes from the record alone.
            w.writeSoftPointerId(WzDbObjectId::kNull);
        });
        WzDbArcAlignedTextPtr p = make<WzDbArcAlignedText>();
        ASSERT_EQ(readDwg(p.get(), bytes, WzDbFiler::FileFiler, 27), eOk);
        const WzDbArcAlignedTextImpl* r = rec(p.get());
        // 0.2 is the height of a new object, kept because the filed one could not be used.
        EXPECT_DOUBLE_EQ(r->m_textHeight, 0.2);
        EXPECT_DOUBLE_EQ(r->m_widthFactor, 1.0);
        EXPECT_DOUBLE_EQ(r->m_charSpacing, 0.0);
        EXPECT_DOUBLE_EQ(r->m_leftOffset, 0.0);
        // The radius follows the bad strings in the stream, so reading 4.0 shows that the reader
        // stayed in step after rejecting them.
        EXPECT_DOUBLE_EQ(r->m_radius, 4.0);
        EXPECT_EQ(r->m_textColor.colorIndex(), 256);
    }
}

TEST_F(ArcAlignedTextTest, FollowsItsArcUntilTheArcIsErased)
{
    WzSmartPtr<WzDbArc> arc = make<WzDbArc>();
    arc->setCenter(WzGePoint3d(1.0, 2.0, 0.0));
    arc->setRadius(5.0);
    arc->setStartAngle(0.5);
    arc->setEndAngle(2.0);
    const WzDbObjectId arcId = arc->objectId();
    // Releasing the pointer closes the arc, so that it can be opened again through its id. The
    // text is closed the same way below.
    arc = nullptr;

    WzDbArcAlignedTextPtr p = make<WzDbArcAlignedText>();
    const WzDbObjectId textId = p->objectId();
    // Setting the arc copies its geometry at once, before any change to the arc is made.
    p->setArcId(arcId);
    EXPECT_DOUBLE_EQ(p->radius(), 5.0);
    EXPECT_DOUBLE_EQ(p->startAngle(), 0.5);
    EXPECT_TRUE(p->center().isEqualTo(WzGePoint3d(1.0, 2.0, 0.0)));
    p = nullptr;
    {
        const WzSmartPtr<WzDbArc> a = checkedCast<WzDbArc>(arcId.openOrThrow(WzDb::kForRead).get());
        // The link runs both ways: the text stores the arc's id, and the arc lists the text as a
        // persistent reactor. That is how later changes to the arc reach the text.
        EXPECT_TRUE(a->hasPersistentReactor(textId));
    }
    // Another class refuses.
    {
        WzDbArcAlignedTextPtr q = checkedCast<WzDbArcAlignedText>(textId.openOrThrow(WzDb::kForWrite).get());
        // The temporary pointer closes the line at the end of this statement; only its id is
        // needed.
        const WzDbObjectId lineId = make<WzDbLine>()->objectId();
        EXPECT_EQ(thrownCode([&] { q->setArcId(lineId); }), int(eNotThatKindOfClass));
        // The refusal comes before anything is changed, so the earlier link is still in place.
        EXPECT_EQ(q->arcId(), arcId);
    }
    {
        const WzSmartPtr<WzDbArc> a = checkedCast<WzDbArc>(arcId.openOrThrow(WzDb::kForWrite).get());
        // The text is closed while its arc changes. The arc is closed at the end of this block,
        // and the text must show the new values when it is next opened.
        a->setRadius(7.5);
        a->setEndAngle(3.0);
    }
    {
        const WzDbArcAlignedTextPtr q = checkedCast<WzDbArcAlignedText>(textId.openOrThrow(WzDb::kForRead).get());
        EXPECT_DOUBLE_EQ(q->radius(), 7.5);
        EXPECT_DOUBLE_EQ(q->endAngle(), 3.0);
    }
    {
        const WzSmartPtr<WzDbArc> a = checkedCast<WzDbArc>(arcId.openOrThrow(WzDb::kForWrite).get());
        a->erase();
    }
    {
        const WzDbArcAlignedTextPtr q = checkedCast<WzDbArcAlignedText>(textId.openOrThrow(WzDb::kForRead).get());
        EXPECT_TRUE(q->arcId().isNull());
        // Erasing the arc clears the link but not the geometry: the text keeps the last radius it
        // took over and stands on its own.
        EXPECT_DOUBLE_EQ(q->radius(), 7.5);
    }
}

TEST_F(ArcAlignedTextTest, TransformScalesTheRadiusNotTheText)
{
    WzDbArcAlignedTextPtr p = textOn(u"AB", 0.0, 1.0, 2);
    rec(p.get())->m_center = WzGePoint3d(1.0, 1.0, 0.0);
    // Scaling by 2 about the origin moves the centre from (1, 1) to (2, 2) and takes the radius
    // from 10 to 20, while the height stays 1.
    EXPECT_EQ(p->transformBy(WzGeMatrix3d().setToScaling(2.0)), eOk);
    EXPECT_DOUBLE_EQ(p->radius(), 20.0);
    EXPECT_DOUBLE_EQ(p->textHeight(), 1.0);
    EXPECT_TRUE(p->center().isEqualTo(WzGePoint3d(2.0, 2.0, 0.0)));
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(kPi / 2.0, WzGeVector3d(1, 0, 0));
    EXPECT_EQ(p->transformBy(turn), eOk);
    // A quarter turn about the x axis carries the z axis (0, 0, 1) to (0, -1, 0).
    EXPECT_TRUE(p->normal().isEqualTo(WzGeVector3d(0.0, -1.0, 0.0)));
    EXPECT_EQ(p->transformBy(WzGeMatrix3d().setToScaling(WzGeScale3d(1.0, 3.0, 1.0))),
              eCannotTransformByNonUniformScaling);
    // Still 20 from the first scaling: the refused transform must leave the object untouched.
    EXPECT_DOUBLE_EQ(p->radius(), 20.0);
}

TEST_F(ArcAlignedTextTest, FitSpacesTheCharacterCentresEvenly)
{
    // Three characters of width 1 on radius 10 from 0 to pi/2, clockwise
    // from the end angle: each baseline spans chord c = 2 asin(0.5 / d).
    WzDbArcAlignedTextPtr p = textOn(u"ABC", 0.0, kPi / 2.0, 1);
    const std::vector<draw_test::Primitive> prims = texts(p.get());
    ASSERT_EQ(prims.size(), 3u);
    // The baseline touches the circle of radius 10 at its middle, so its corners lie slightly
    // further out: d = sqrt(100.25), about 10.0125. The character then spans about 0.0999 radians.
    const double d = std::hypot(0.5, 10.0), chord = 2.0 * std::asin(0.5 / d);
    // The outer characters take half a chord at each end, and the rest is shared by the two gaps
    // between three centres: (1.5708 - 0.0999) / 2, about 0.7354.
    const double step = (kPi / 2.0 - chord) / 2.0;
    for (int j = 0; j < 3; ++j)
    {
        SCOPED_TRACE(j);
        const WzGePoint3d at = prims[j].points[0];
        EXPECT_NEAR(at.distanceTo(WzGePoint3d::kOrigin), d, 1e-9);
        // The recorded point is where the character's baseline begins. Reading runs clockwise, so
        // its centre is half a chord lower in angle.
        const double centre = angleOf(at) - chord / 2.0;
        // The centres come out at about 1.5208, 0.7854 and 0.0500; the middle one lies at pi/4,
        // halfway along the arc.
        EXPECT_NEAR(centre, kPi / 2.0 - chord / 2.0 - j * step, 1e-9);
        // The baseline is the chord from this corner to the next one, clockwise.
        const double next = angleOf(at) - chord;
        const WzGeVector3d along = WzGePoint3d(d * std::cos(next), d * std::sin(next), 0.0) - at;
        EXPECT_TRUE(prims[j].direction.isEqualTo(along.normal(), WzGeTolerance(1e-9, 1e-9)));
    }
    EXPECT_EQ(prims[0].text, WzString(u"A"));
    // The last character ends at the start angle.
    EXPECT_NEAR(angleOf(prims[2].points[0]) - chord, 0.0, 1e-9);
}

TEST_F(ArcAlignedTextTest, AlignmentsSidesAndOrderPlaceTheCharacters)
{
    struct Case
    {
        const char* name;
        const char16_t* text;
        int alignment, direction, side;
        double offset, spacing;
        bool reversed;
        double firstCornerAngle;  // of the first character drawn
        double baseline;          // R
        const char16_t* firstText;
    };
    // Angles of the characters' corners, from the definitions: chord c of
    // width 1 at baseline R, spacing s as 2 asin(s / 2R).
    auto chordAt = [](double R) { return 2.0 * std::asin(0.5 / std::hypot(0.5, R)); };
    // The three baselines for radius 10 and height 1: on the arc, one height inside it, and one
    // height outside it.
    const double R10 = 10.0, R9 = 9.0, R11 = 11.0;
    // Every row uses the arc from 0 to 1 radian. The centred "AB" has its middle at 0.5 and spans
    // two chords, so it begins one chord above, at about 0.5999. The reversed "ABC" begins three
    // chords above 0, at about 0.2998, with its last character.
    const Case cases[] = {
        // Left: the text ends at the end angle; clockwise from its start.
        {"left", u"AB", 2, 1, 1, 0.0, 0.0, false, 1.0, R10, u"A"},
        // Right: starts at the start angle, read clockwise from first + total.
        {"right", u"AB", 3, 1, 1, 0.0, 0.0, false, 2.0 * chordAt(R10), R10, u"A"},
        // Tops toward the centre: left becomes right, counter-clockwise from
        // the start angle, the baseline one height further out.
        {"inward left", u"AB", 2, 2, 1, 0.0, 0.0, false, 0.0, R11, u"A"},
        {"centre", u"AB", 4, 1, 1, 0.0, 0.0, false, 0.5 + chordAt(R10), R10, u"A"},
        // Inside the arc: R = radius - offset - h.
        {"inside", u"A", 3, 1, 2, 0.0, 0.0, false, chordAt(R9), R9, u"A"},
        {"reversed", u"ABC", 3, 1, 1, 0.0, 0.0, true, 3.0 * chordAt(R10), R10, u"C"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbArcAlignedTextPtr p = textOn(c.text, 0.0, 1.0, c.alignment, c.direction);
        WzDbArcAlignedTextImpl* r = rec(p.get());
        // The fields are set before the first draw, because drawing keeps the placement it worked
        // out and direct writes go past the setters.
        r->m_side = std::int16_t(c.side);
        r->m_offsetFromArc = c.offset;
        r->m_charSpacing = c.spacing;
        r->m_reversed = c.reversed ? 1 : 0;
        const std::vector<draw_test::Primitive> prims = texts(p.get());
        ASSERT_FALSE(prims.empty());
        EXPECT_EQ(prims[0].text, WzString(c.firstText));
        // The distance shows which baseline was used, and the angle below shows where on it the
        // text begins.
        EXPECT_NEAR(prims[0].points[0].distanceTo(WzGePoint3d::kOrigin), std::hypot(0.5, c.baseline), 1e-9);
        EXPECT_NEAR(angleOf(prims[0].points[0]), c.firstCornerAngle, 1e-9);
    }

    // Tops toward the centre swap left and right: left starts at the start
    // angle, right ends at the end angle less the last character's chord.
    WzDbArcAlignedTextPtr left = textOn(u"XYZ", 0.2, 1.4, 2, 2), right = textOn(u"XYZ", 0.2, 1.4, 3, 2);
    const auto l = texts(left.get()), r = texts(right.get());
    ASSERT_EQ(l.size(), 3u);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NEAR(angleOf(l[0].points[0]), 0.2, 1e-9);
    EXPECT_NEAR(angleOf(r[0].points[0]), 1.4 - 2.0 * chordAt(R11), 1e-9);
    // Counter-clockwise: each next corner one chord further on.
    EXPECT_NEAR(angleOf(l[1].points[0]) - angleOf(l[0].points[0]), chordAt(R11), 1e-9);

    // Spaces have no ink: with no spacing every character sits at one place.
    for (int alignment : {2, 3, 4})
    {
        SCOPED_TRACE(alignment);
        // The measurer gives a space a width of 1, so the equal positions expected here come from
        // the placement's own treatment of spaces. All three are still drawn.
        WzDbArcAlignedTextPtr spaces = textOn(u"   ", 0.0, 1.0, alignment);
        const auto prims = texts(spaces.get());
        ASSERT_EQ(prims.size(), 3u);
        EXPECT_TRUE(prims[1].points[0].isEqualTo(prims[0].points[0]));
        EXPECT_TRUE(prims[2].points[0].isEqualTo(prims[0].points[0]));
    }

    // A start past the end: the end is a turn higher, and fit moves the start
    // by both offsets.
    WzDbArcAlignedTextPtr wrapped = textOn(u"AB", 6.0, 0.5, 1);
    // The offsets are lengths along the arc and become angles when divided by the radius: 1.0
    // gives 0.1 and 2.0 gives 0.2.
    rec(wrapped.get())->m_leftOffset = 1.0;
    rec(wrapped.get())->m_rightOffset = 2.0;
    const auto w = texts(wrapped.get());
    ASSERT_EQ(w.size(), 2u);
    // Clockwise from last = end + 2 pi - left / R; the second character's
    // corner one chord past first = start + (left + right) / R.
    const double turn = 2.0 * kPi;
    // The end is 0.5 + 2 pi - 0.1, about 6.6832, which angleOf reports as 0.4. The remainder gives
    // the distance to the nearest whole turn, so the two agree.
    EXPECT_NEAR(std::remainder(angleOf(w[0].points[0]) - (0.5 + turn - 0.1), turn), 0.0, 1e-9);
    // The start moves to 6.3, and one chord more gives about 6.3999, or 0.1167 after taking off a
    // turn.
    EXPECT_NEAR(std::remainder(angleOf(w[1].points[0]) - (6.0 + 0.3 + chordAt(R10)), turn), 0.0, 1e-9);
}

TEST_F(ArcAlignedTextTest, DrawingKeepsThePlacementAndFallsBackOnTheStyle)
{
    WzDbArcAlignedTextPtr p = textOn(u"ABCD", 0.0, 2.0, 3);
    rec(p.get())->m_styleFlags = WzDbArcAlignedTextImpl::kUnderlined;
    RecordingWorldDraw first;
    ASSERT_TRUE(p->worldDraw(&first));
    const int measured = m_measure.calls;
    // One measurement for each of the four characters, not one for the text as a whole.
    EXPECT_EQ(measured, 4);
    EXPECT_EQ(rec(p.get())->m_charLayout.length(), 4u);
    RecordingWorldDraw again;
    ASSERT_TRUE(p->worldDraw(&again));
    // The second draw takes the kept placement, so the count has not moved.
    EXPECT_EQ(m_measure.calls, measured);
    ASSERT_EQ(again.geometry_.prims.size(), first.geometry_.prims.size());
    int lines = 0;
    for (std::size_t i = 0; i < first.geometry_.prims.size(); ++i)
    {
        EXPECT_TRUE(again.geometry_.prims[i].points[0].isEqualTo(first.geometry_.prims[i].points[0]));
        if (first.geometry_.prims[i].kind == "polyline")
        {
            ++lines;
            // An underline as long as the ink, 0.2 heights below the baseline.
            const auto& pts = first.geometry_.prims[i].points;
            EXPECT_NEAR(pts[0].distanceTo(pts[1]), 1.0, 1e-9);
        }
    }
    // Each character has its own underline, since each one stands at its own angle.
    EXPECT_EQ(lines, 4);
    // A change clears the placement when the text is closed.
    const WzDbObjectId id = p->objectId();
    p->setTextString(WzString(u"AB"));
    // Releasing the last pointer closes the text, and that is the moment the placement is dropped.
    // The id was saved above because it is the only way back to the object.
    p = nullptr;
    p = checkedCast<WzDbArcAlignedText>(id.openOrThrow(WzDb::kForRead).get());
    // Checked before drawing again, since drawing would fill the placement anew, this time for two
    // characters.
    EXPECT_EQ(rec(p.get())->m_charLayout.length(), 0u);
    EXPECT_EQ(texts(p.get()).size(), 2u);
}

TEST_F(ArcAlignedTextTest, NoCircleOrHugeSpacingStaysBounded)
{
    struct Case
    {
        const char* name;
        double radius, spacing, start, end;
        // An upper limit, not an exact count. A 0 demands that nothing is drawn and that no
        // placement is kept.
        std::size_t drawn;
    } cases[] = {
        {"radius 0", 0.0, 0.0, 0.0, 1.0, 0},
        {"negative radius", -3.0, 0.0, 0.0, 1.0, 0},
        {"spacing wider than the circle", 10.0, 50.0, 0.0, 1.0, 3},
        {"angles far apart", 10.0, 0.0, 1e300, -1e300, 3},
        {"angle that is no number", 10.0, 0.0, std::nan(""), 1.0, 0},
    };
    // With a spacing of 50 on radius 10, 2 asin(s / 2R) would need the arcsine of 2.5, which does
    // not exist. At 1e300 a full turn is lost in rounding, so adding turns until the end passes
    // the start would never finish.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbArcAlignedTextPtr p = textOn(u"ABC", c.start, c.end, 2);
        WzDbArcAlignedTextImpl* r = rec(p.get());
        r->m_radius = c.radius;
        r->m_charSpacing = c.spacing;
        const auto prims = texts(p.get());
        EXPECT_LE(prims.size(), c.drawn);
        if (c.drawn == 0)
        {
            EXPECT_TRUE(prims.empty());
            EXPECT_TRUE(r->m_charLayout.isEmpty());
        }
        for (const auto& prim : prims)
        {
            // A value that is no number, or an infinite one, must not reach the drawing, whatever
            // the fields hold.
            EXPECT_TRUE(std::isfinite(prim.points[0].x) && std::isfinite(prim.points[0].y));
            EXPECT_TRUE(std::isfinite(prim.direction.x) && std::isfinite(prim.direction.y));
        }
    }
}

// In a drawing with its standard text style: height 0 takes the style's last height.
class ArcAlignedTextStyleTest : public NewDatabaseFixture
{
};

TEST_F(ArcAlignedTextStyleTest, HeightZeroTakesTheStylesLastHeight)
{
    {
        const auto style =
            checkedCast<WzDbTextStyleTableRecord>(m_pDb->firstTextStyleId().openOrThrow(WzDb::kForWrite).get());
        // The style is closed at the end of this block, before the text is drawn and needs to read
        // it.
        style->setLastHeight(2.5);
    }
    const WzDbArcAlignedTextPtr p = WzDbArcAlignedText::createObject();
    p->setTextString(WzString(u"AB"));
    // A height of 0 stands for no height of its own, which is what makes the text turn to its
    // style.
    p->setTextHeight(0.0);
    p->setArcGeometry(WzGePoint3d(0, 0, 0), 10.0, 0.0, 1.0, WzGeVector3d(0, 0, 1));
    {
        WzDbObjectPtr pModel;
        ASSERT_EQ(m_pDb->modelSpaceBlockId().openObject(pModel, WzDb::kForWrite, false), eOk);
        // The text has to belong to the drawing before it is drawn, as the style is looked up
        // there. The block closes right after.
        checkedCast<WzDbBlockTableRecord>(pModel.get())->appendEntity(p.get());
    }
    RecordingWorldDraw wd;
    ASSERT_TRUE(p->worldDraw(&wd));
    int texts = 0;
    for (const auto& prim : wd.geometry_.prims)
        if (prim.kind == "text")
        {
            ++texts;
            // This fixture does not install SquareCharacters, so only the size and the number of
            // characters are checked, not their positions.
            EXPECT_DOUBLE_EQ(prim.style.textSize(), 2.5);
        }
    EXPECT_EQ(texts, 2);
    // The style the text draws with is stored: the drawing's first one.
    EXPECT_EQ(p->textStyle(), m_pDb->firstTextStyleId());
}
} // namespace arc_text_test
