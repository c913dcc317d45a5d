// Tolerance frames: the text cut into rows and boxes, the layout's edges,
// row heights, the merged first column and the turned frame, against sizes
// computed here from a measurer that gives every character one text height;
// the frame's DWG and DXF fields, its transform and the once-per-scale
// measuring.

#include "../curves/CurveFixture.h"

#include <cmath>

#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/leaders/WzDbFcf.h"
#include "database/leaders/WzDbFcfImpl.h"
#include "database/leaders/WzDbFcfLayout.h"
#include "database/text/WzDbTextMeasure.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/values/WzResBuf.h"
#include "tests/support/WzTestSupport.h"

namespace fcf_test
{
using curve_test::CurveTest;
using curve_test::near3;
using curve_test::RecordingWorldDraw;
using wztest::thrownCode;

// Every character is one text height wide, its ink filling the advance.
wzfcf::Measure squareMeasure(const WzGiTextStyle& style, const WzString& text)
{
    wzfcf::Measure m;
    // The width depends on the character count alone: two characters at size 0.25 are 0.5 wide.
    // The ink stands on the baseline and is as high as the text size.
    const double w = style.textSize() * double(text.getLength());
    m.inkMax = WzGePoint3d(w, style.textSize(), 0.0);
    m.end = WzGePoint3d(w, 0.0, 0.0);
    return m;
}

// Measures exactly like squareMeasure, so frames drawn through the database obey the same
// arithmetic as the direct layout tests. The counter is mutable because extents is const.
struct CountingMeasurer : WzDbTextMeasurer
{
    mutable int calls = 0;
    void extents(WzDbDatabase*, const WzGiTextStyle& style, const WzString& text, WzGePoint3d& minPoint,
                 WzGePoint3d& maxPoint, WzGePoint3d* pEnd) const override
    {
        ++calls;
        const wzfcf::Measure m = squareMeasure(style, text);
        minPoint = m.inkMin;
        maxPoint = m.inkMax;
        if (pEnd) *pEnd = m.end;
    }
    double descentRatio(const WzGiTextStyle&, bool) const override { return 0.0; }
};

// Everything scales with t: a row is 2 t high and the gap is t / 2. The direction keeps its
// default, along which the tests measure their edges.
wzfcf::LayoutInput inputAt(const WzGePoint3d& location, double t)
{
    wzfcf::LayoutInput in;
    in.location = location;
    in.halfHeight = t;
    in.gap = 0.5 * t;
    in.textHeight = t;
    in.style.setTextSize(t);
    return in;
}

// Flattens tokens for comparison: a text piece stands as it is, the end of a box becomes "|" and
// the end of a row "/".
std::vector<std::string> texts(const std::vector<wzfcf::Token>& tokens)
{
    std::vector<std::string> out;
    for (const wzfcf::Token& t : tokens)
        out.push_back(t.kind == wzfcf::Token::kText ? wztest::narrow(t.text)
                                                    : (t.kind == wzfcf::Token::kSegmentEnd ? "|" : "/"));
    return out;
}

TEST(FcfTextTest, SeparatorsCutTheTextAndCodesChooseFonts)
{
    struct Case
    {
        const char16_t* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {u"A%%vB", {"A", "|", "B"}},
        {u"A%%VB\nC%%vD", {"A", "|", "B", "/", "C", "|", "D"}},
        {u"A%%v%%vB", {"A", "|", "|", "B"}},
        {u"%%c0.1%%v\\PX", {"%%c0.1", "|", "/", "X"}},
        {u"a  b\tc", {"a  ", "b", "c"}},
        {u"{\\Fgdt;r}%%v1", {"r", "|", "1"}},
        {u"\\H2x;T\\\\", {"T\\"}},
        {u"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.text)));
        EXPECT_EQ(texts(wzfcf::parseFrameText(WzString(c.text))), c.pieces);
    }
    const auto tokens = wzfcf::parseFrameText(WzString(u"{\\Fgdt;r}%%v{\\fArial|b1|i0;x}\\H0.5x;y"));
    // The four tokens are r, the box end, x and y, so index 1 is skipped below. The font chosen
    // inside braces ends with them, which is why y has none, and its height factor comes from the
    // \H in front of it.
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(wztest::narrow(tokens[0].font), "gdt");
    EXPECT_FALSE(tokens[0].trueType);
    EXPECT_TRUE(tokens[2].trueType);
    EXPECT_TRUE(tokens[2].bold);
    EXPECT_TRUE(tokens[3].font.isEmpty());
    EXPECT_EQ(tokens[3].heightFactor, 0.5);
}

TEST(FcfLayoutTest, RowsAndBoxesGetTheirEdgesAndHeights)
{
    // The gap must stay half of t to agree with inputAt. With these values box(1) is 0.5 and
    // box(2) is 0.75, so the second row of "C%%vDD" ends at 1.25.
    const double t = 0.25, g = 0.125;
    // No coordinate is zero, so an offset left out of the layout would show in the results.
    const WzGePoint3d at(-7.0, -3.0, 2.0);
    // A box of n characters is g + n t + g wide.
    const auto box = [&](int n) { return 2.0 * g + double(n) * t; };
    struct Case
    {
        const char16_t* text;
        std::vector<std::vector<double>> rows; // edges from the location's x
        std::size_t fragments;
    } cases[] = {
        {u"A%%vB", {{0.0, box(1), 2.0 * box(1)}}, 2},
        {u"A%%vB\nC%%vDD", {{0.0, box(1), 2.0 * box(1)}, {0.0, box(1), box(1) + box(2)}}, 4},
        {u"A%%v%%vB", {{0.0, box(1), 2.0 * box(1)}}, 2},
        {u"\n", {{0.0, t}}, 0},
        {u"AB\n", {{0.0, box(2)}}, 1},
        {u"A\n\nB", {{0.0, box(1)}, {0.0, t}, {0.0, box(1)}}, 2},
        {u"{\\Fgdt;r}%%v1%%v2%%v%%v%%v\n10", {{0.0, box(1), 2 * box(1), 3 * box(1)}, {0.0, box(2)}}, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.text)));
        const wzfcf::LayoutInput in = inputAt(at, t);
        WzDbFcfLayout layout;
        wzfcf::layoutFrame(in, wzfcf::parseFrameText(WzString(c.text)), squareMeasure, layout);
        // The counts are asserted before the loops index the edges, so a missing row ends the test
        // instead of reading past the array.
        ASSERT_EQ(layout.rowEdges.length(), c.rows.size());
        for (std::size_t r = 0; r < c.rows.size(); ++r)
        {
            ASSERT_EQ(layout.rowEdges[std::uint32_t(r)].length(), c.rows[r].size()) << r;
            for (std::size_t e = 0; e < c.rows[r].size(); ++e)
                EXPECT_NEAR(layout.rowEdges[std::uint32_t(r)][std::uint32_t(e)], at.x + c.rows[r][e], 1e-12);
        }
        EXPECT_EQ(layout.fragments.length(), c.fragments);
        EXPECT_FALSE(layout.firstColumnMerged);
        // A frame of empty rows has no fragment to look at. The location lies on the centre line
        // of the first row, so text of height t has its position half of t below it.
        if (c.fragments)
        {
            // The first piece starts a gap in, centred on the first row.
            EXPECT_TRUE(near3(layout.fragments[0].position, WzGePoint3d(at.x + g, at.y - 0.5 * t, at.z)));
        }
        WzArray<WzGePoint3d> corners;
        wzfcf::frameCorners(in, layout, corners);
        ASSERT_EQ(corners.length(), 4u);
        // Corner 0 is at the top of the frame and corner 3 at the bottom. Two rows of 2 t with t =
        // 0.25 make a height of 1.
        EXPECT_NEAR(corners[0].y - corners[3].y, 2.0 * t * double(c.rows.size()), 1e-12);
    }
    // A text without tokens yields no rows at all, unlike a lone newline, which yields one empty
    // row.
    WzDbFcfLayout empty;
    wzfcf::layoutFrame(inputAt(at, t), wzfcf::parseFrameText(WzString(u"")), squareMeasure, empty);
    EXPECT_FALSE(empty.laidOut());
}

TEST(FcfLayoutTest, ARepeatedLeadingSymbolStandsOnceCentredOnItsRun)
{
    const double t = 0.5;
    const WzGePoint3d at(1.0, 2.0, 0.0);
    for (int rows : {2, 3})
    {
        SCOPED_TRACE(rows);
        std::u16string text = u"r%%v1";
        // Numbers the rows so that only the first column repeats: three rows read r|1, r|2, r|3.
        for (int k = 1; k < rows; ++k) text += u"\nr%%v" + std::u16string(1, char16_t(u'1' + k));
        WzDbFcfLayout layout;
        const wzfcf::LayoutInput in = inputAt(at, t);
        wzfcf::layoutFrame(in, wzfcf::parseFrameText(WzString(text.c_str())), squareMeasure, layout);
        ASSERT_TRUE(layout.firstColumnMerged);
        int symbols = 0;
        for (const WzDbFcfFragment& f : layout.fragments)
            if (wztest::narrow(f.text) == "r")
            {
                ++symbols;
                // Rows are 2 t apart: the run's middle is (rows - 1) t below
                // the first row's centre line.
                EXPECT_NEAR(f.position.y, at.y - double(rows - 1) * t - 0.5 * t, 1e-12);
            }
        EXPECT_EQ(symbols, 1);
        // One digit for each row and the single shared symbol: three rows leave four fragments,
        // where unmerged they would be six.
        EXPECT_EQ(layout.fragments.length(), std::uint32_t(rows + 1));
        // The separating lines of the first column are left out: only the
        // first row's top and the last row's bottom start at the left edge.
        WzArray<WzGePoint3d> pairs;
        wzfcf::frameLines(in, layout, pairs);
        int fromLeft = 0;
        // Each line is two consecutive points, so the loop steps by two. A line counts when both
        // ends have the same height and its first point is on the left edge.
        for (std::uint32_t i = 0; i + 1 < pairs.length(); i += 2)
            if (std::fabs(pairs[i].y - pairs[i + 1].y) < 1e-12 && std::fabs(pairs[i].x - at.x) < 1e-12) ++fromLeft;
        EXPECT_EQ(fromLeft, 2);
    }
}

// Lays out the same tokens twice, along the default direction and along y, and expects the second
// result to equal the first after a quarter turn about the location.
TEST(FcfLayoutTest, ATurnedFrameIsTheSamePictureTurnedAboutItsLocation)
{
    const double t = 0.2;
    const WzGePoint3d at(4.0, -1.0, 0.0);
    wzfcf::LayoutInput plain = inputAt(at, t);
    wzfcf::LayoutInput turned = plain;
    turned.direction = WzGeVector3d(0.0, 1.0, 0.0);
    const auto tokens = wzfcf::parseFrameText(WzString(u"A%%vBC\nD"));
    WzDbFcfLayout a, b;
    wzfcf::layoutFrame(plain, tokens, squareMeasure, a);
    wzfcf::layoutFrame(turned, tokens, squareMeasure, b);
    const WzGeMatrix3d quarter = WzGeMatrix3d::rotation(3.14159265358979323846 / 2.0, WzGeVector3d(0, 0, 1), at);
    ASSERT_EQ(a.fragments.length(), b.fragments.length());
    // The rotation is applied to a copy of each point, so the plain layout stays as it was
    // computed.
    for (std::uint32_t i = 0; i < a.fragments.length(); ++i)
        EXPECT_TRUE(near3(WzGePoint3d(a.fragments[i].position).transformBy(quarter), b.fragments[i].position));
    WzArray<WzGePoint3d> ca, cb;
    wzfcf::frameOutline(plain, a, ca);
    wzfcf::frameOutline(turned, b, cb);
    ASSERT_EQ(ca.length(), cb.length());
    for (std::uint32_t i = 0; i < ca.length(); ++i) EXPECT_TRUE(near3(WzGePoint3d(ca[i]).transformBy(quarter), cb[i]));
    // The outline of rows of different widths: top left, then down the right
    // edges, then the bottom left.
    EXPECT_EQ(ca.length(), 6u);
}

class FcfTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbFcf);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbFcf);
        CurveTest::TearDownTestSuite();
    }
    // The cast is unchecked, so it fits WzDbFcf objects alone. It gives tests writable access to
    // the record, past the setters.
    static WzDbFcfImpl* rec(const WzDbFcf* p) { return static_cast<WzDbFcfImpl*>(WzDbObjectImpl::getImpl(p)); }
    // The buffer's 1040 only marks the value as a real number; the code argument is what selects
    // the dimension variable to override.
    static void setDouble(WzDbObject* p, int code, double value)
    {
        const WzResBufPtr item = WzResBuf::newBuffer(1040);
        item->setDoubleValue(value);
        setDimVarOverride(p, code, item.get());
    }
};

TEST_F(FcfTest, FieldsReadBackAndOldReleasesKeepTheirExtraValue)
{
    WzSmartPtr<WzDbFcf> p = resident(WzDbFcf::createObject());
    WzDbFcfImpl* r = rec(p.get());
    // The fields are set directly in the record, because m_legacyValue has to be filled as well.
    // The direction has unit length and is perpendicular to the normal, and the normal differs
    // from the default so that a lost one is noticed.
    r->m_text = WzString(u"{\\Fgdt;j}%%v1%%v");
    r->m_location = WzGePoint3d(20.5, -16.8, 1.0);
    r->m_direction = WzGeVector3d(0.6, 0.8, 0.0);
    r->m_normal = WzGeVector3d(0.0, 0.0, -1.0);
    r->m_legacyValue = 0.75;
    for (int version : {21, 23, 33})
    {
        SCOPED_TRACE(version);
        const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, version);
        // A fresh frame for each version keeps a value read in one pass from passing for a result
        // of the next.
        WzSmartPtr<WzDbFcf> q = resident(WzDbFcf::createObject());
        ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, version), eOk);
        EXPECT_EQ(q->text(), r->m_text);
        EXPECT_TRUE(q->location().isEqualTo(r->m_location));
        EXPECT_TRUE(q->direction().isEqualTo(r->m_direction));
        EXPECT_TRUE(q->normal().isEqualTo(r->m_normal));
        // Only version 21 of the three carries the extra value. For 23 and 33 the reader leaves it
        // at 0, although the written frame held 0.75.
        EXPECT_EQ(rec(q.get())->m_legacyValue, version <= 21 ? 0.75 : 0.0);
    }
    const std::string text = writtenDxf(p.get(), 23);
    WzSmartPtr<WzDbFcf> q = resident(WzDbFcf::createObject());
    ASSERT_EQ(readDxf(q.get(), text), eOk);
    EXPECT_EQ(q->text(), r->m_text);
    EXPECT_TRUE(q->direction().isEqualTo(r->m_direction));
    // R12 has no frames: nothing of the frame's own is written.
    EXPECT_TRUE(groupValues(writtenDxf(p.get(), 16, false), 1).empty());

    struct Case
    {
        const char* name;
        std::string groups;
        WzResult result;
    } cases[] = {
        {"zero normal", "100\nAcDbFcf\n1\nx\n210\n0\n220\n0\n230\n0\n", eOk},
        {"location that is no number", "100\nAcDbFcf\n10\n1e999\n20\n0\n30\n0\n", eObjectImproperlyRead},
        {"direction that is no number", "100\nAcDbFcf\n11\n-1e999\n21\n0\n31\n0\n", eObjectImproperlyRead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbFcf> f = resident(WzDbFcf::createObject());
        WzResult result = eOk;
        // The reader may refuse by throwing or by its result. When it throws, the result keeps its
        // initial eOk, so both are examined.
        const int thrown = thrownCode([&] { result = readDxf(f.get(), c.groups); });
        if (c.result == eOk)
        {
            EXPECT_EQ(thrown, 0);
            EXPECT_TRUE(f->normal().isEqualTo(WzGeVector3d(0.0, 0.0, 1.0)));
        }
        else
            EXPECT_TRUE(thrown != 0 || result == c.result);
    }
}

TEST_F(FcfTest, TransformMirrorsOrRefusesAndChecksTheTextHeightFirst)
{
    WzSmartPtr<WzDbFcf> p = resident(WzDbFcf::createObject());
    WzDbFcfImpl* r = rec(p.get());
    r->m_text = WzString(u"A");
    r->m_location = WzGePoint3d(1.0, 2.0, 0.0);
    setDouble(p.get(), 140, 0.5);
    setDouble(p.get(), 147, 0.1);
    // Stretching y alone is refused by a returned code, not by a throw; the location asserted
    // after the mirroring shows that the refused call left it alone.
    EXPECT_EQ(p->transformBy(WzGeMatrix3d().setToScaling(WzGeScale3d(1.0, 2.0, 1.0))),
              eCannotTransformByNonUniformScaling);
    const WzGeMatrix3d mirror = WzGeMatrix3d::mirroring(WzGePlane(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0)));
    ASSERT_EQ(p->transformBy(mirror), eOk);
    EXPECT_TRUE(p->direction().isEqualTo(WzGeVector3d(-1.0, 0.0, 0.0)));
    // The mirror plane contains the z axis, so a plain reflection would keep the normal. It is
    // reversed together with the direction so that normal cross direction is still (0, 1, 0) and
    // the rows keep running downwards.
    EXPECT_TRUE(p->normal().isEqualTo(WzGeVector3d(0.0, 0.0, -1.0)));
    EXPECT_TRUE(p->location().isEqualTo(WzGePoint3d(-1.0, 2.0, 0.0)));
    ASSERT_EQ(p->transformBy(WzGeMatrix3d().setToScaling(3.0)), eOk);
    // Both overrides grow with the scale: 0.5 becomes 1.5 and 0.1 becomes 0.3. The mirroring
    // before it left them unchanged.
    EXPECT_NEAR(getDimVarOverride(p.get(), 140)->doubleValue(), 1.5, 1e-12);
    EXPECT_NEAR(getDimVarOverride(p.get(), 147)->doubleValue(), 0.3, 1e-12);
    // A scale that takes the text height to zero changes nothing.
    setDouble(p.get(), 140, 0.0);
    const WzGePoint3d before = p->location();
    // The height is checked before anything is stored. Were the location or the other override
    // scaled first, the throw would leave the frame partly transformed, which the two checks below
    // would catch.
    EXPECT_NE(thrownCode([&] { p->transformBy(WzGeMatrix3d().setToScaling(2.0)); }), 0);
    EXPECT_TRUE(p->location().isEqualTo(before));
    EXPECT_NEAR(getDimVarOverride(p.get(), 147)->doubleValue(), 0.3, 1e-12);
}

TEST_F(FcfTest, TheTextIsMeasuredOncePerScaleAndAnEmptyFrameHasNoCorners)
{
    CountingMeasurer counter;
    const WzDbTextMeasurer* pPrevious = setTextMeasurer(&counter);
    // Puts the previous measurer back on every way out, a failed ASSERT included. It is declared
    // after the counter and so destroyed before it, which keeps the installed pointer from
    // outliving its object.
    struct Restore
    {
        const WzDbTextMeasurer* p;
        ~Restore() { setTextMeasurer(p); }
    } restore{pPrevious};
    WzSmartPtr<WzDbFcf> p = resident(WzDbFcf::createObject());
    p->setText(WzString(u"A%%vBC\nD"));
    setDouble(p.get(), 140, 0.25);
    for (int pass = 0; pass < 3; ++pass)
    {
        RecordingWorldDraw wd;
        ASSERT_TRUE(p->worldDraw(&wd));
        int textCount = 0;
        // Adds 1 for each text primitive. The text makes three pieces, A, BC and D, and each pass
        // has to draw them all even when nothing is measured anew.
        for (const auto& prim : wd.geometry_.prims) textCount += prim.kind == "text";
        EXPECT_EQ(textCount, 3);
    }
    WzArray<WzGePoint3d> corners;
    p->getBoundingPoints(corners);
    // Three calls, one for each piece, cover three drawings and the bounding points together: the
    // layout of the first pass is reused by the rest.
    EXPECT_EQ(counter.calls, 3);
    ASSERT_EQ(corners.length(), 4u);
    // Two rows of 2 t: the frame is 1 high.
    EXPECT_NEAR(corners[0].y - corners[3].y, 1.0, 1e-12);
    // A new text is measured again.
    p->setText(WzString(u"X"));
    p->getBoundingPoints(corners);
    // Replacing the text discards the stored layout, and X is a single piece, so the count rises
    // by exactly one.
    EXPECT_EQ(counter.calls, 4);
    WzGeExtents3d extents;
    EXPECT_EQ(p->getGeomExtents(extents), eOk);
    // An empty text: no rows, no corners, no extents, nothing drawn.
    p->setText(WzString());
    // The ways to ask about an empty frame differ: the corners throw eInvalidIndex, the extents
    // return eNullExtents, and drawing still reports success without a primitive.
    EXPECT_EQ(thrownCode([&] { p->getBoundingPoints(corners); }), eInvalidIndex);
    WzGeExtents3d none;
    EXPECT_EQ(p->getGeomExtents(none), eNullExtents);
    RecordingWorldDraw wd;
    ASSERT_TRUE(p->worldDraw(&wd));
    EXPECT_TRUE(wd.geometry_.prims.empty());
}
} // namespace fcf_test
