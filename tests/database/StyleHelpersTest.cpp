// Symbol-name characters, the angle helpers of elliptical arcs and the
// corners of the tiled-mode viewport record.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ObjectModelFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEllipseAngles.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/symboltables/WzDbSymbolNameChars.h"
#include "database/symboltables/WzDbViewportCorners.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace style_helpers_test
{
constexpr double kPi = 3.14159265358979323846;

TEST(SymbolNameChars, PositionsAndCharacters)
{
    struct Case
    {
        const char16_t* name;
        bool extended;
        int expected;
    };
    // The expected value is the index of the first refused character, or -1 if there is none.
    // Without the extended flag a bar is refused anywhere; with it, only as the first or last
    // character. A space is refused at either end, so "AB " gives 2, but inside a name even two in
    // a row pass.
    const Case cases[] = {
        {u"A B", false, -1},       {u" AB", false, 0},       {u"AB ", false, 2},
        {u"A|B", false, 1},        {u"A|B", true, -1},       {u"|AB", true, 0},
        {u"AB|", true, 2},         {u"", false, 0},          {u"Layer-1_x.y$", false, -1},
        {u"a*b", false, 1},        {u"a,b", false, 1},       {u"a/b", false, 1},
        {u"a:b", false, 1},        {u"a;b", false, 1},       {u"a<b", false, 1},
        {u"a=b", false, 1},        {u"a>b", false, 1},       {u"a?b", false, 1},
        {u"a\\b", false, 1},       {u"a`b", false, 1},       {u"a\"b", false, 1},
        {u"a\tb", false, 1},       {u"\u00C4rger", false, -1}, {u"x\u2000y", false, -1},
        {u"x\u200By", false, 1},   {u"x\u2071y", false, 1},  {u"x\uFFF9y", false, 1},
        {u"x\uFFFCy", false, -1},  {u"[]{}", false, -1},     {u" ", false, 0},
        {u"A  B", false, -1},
    };
    for (const Case& c : cases)
    {
        // Failures are named by the row's position, since several names hold characters that do
        // not print.
        const std::string where = std::to_string(&c - cases);
        EXPECT_EQ(checkSymbolNameChars(WzString(c.name), c.extended), c.expected) << where;
        EXPECT_EQ(validateSymbolName(WzString(c.name), c.extended), c.expected >= 0 ? eInvalidInput : 0) << where;
    }
    // Only the first 4096 characters are looked at.
    std::u16string longName(5000, u'a');
    // Index 4500 lies past the part that is looked at, so the star goes unnoticed. The second star
    // at 4000 is found.
    longName[4500] = u'*';
    EXPECT_EQ(checkSymbolNameChars(WzString(longName.c_str()), false), -1);
    longName[4000] = u'*';
    EXPECT_EQ(checkSymbolNameChars(WzString(longName.c_str()), false), 4000);
}

TEST(EllipseAngles, ParameterOfAngle)
{
    // Ratio 1: the angle itself, up to whole turns.
    for (const double a : {0.3, 1.0, 2.5, 3.5, 5.0, 6.2, 7.0, -2.0, 13.0})
    {
        const double t = ellipseParamOfAngle(a, 1.0);
        // Taken alone, this check accepts any number of whole turns: 13.0 could come back as 13.0
        // - 4 pi, about 0.43. The next one, at most half a turn away, rules that out, so the angle
        // must keep its turns.
        EXPECT_NEAR(std::remainder(t - a, 2 * kPi), 0.0, 1e-12) << a;
        EXPECT_LE(std::fabs(t - a), kPi + 1e-12) << a;
    }
    // Exact comparison on purpose: an angle within 5e-11 of a whole turn snaps to that turn and
    // carries no rounding residue.
    EXPECT_EQ(ellipseParamOfAngle(2 * kPi + 5e-11, 0.4), 2 * kPi);
    EXPECT_EQ(ellipseParamOfAngle(-5e-11, 0.4), 0.0);
    // Ratio 0.5: the point at the parameter lies on the ray of the angle.
    for (const double a : {0.4, 1.2, 2.0, 3.3, 4.4, 5.9})
    {
        const double t = ellipseParamOfAngle(a, 0.5);
        // The point of an ellipse with half axes 1 and 0.5 at parameter t. Both sides go through
        // atan2 so that they are compared in the same range of angles.
        const double x = std::cos(t), y = 0.5 * std::sin(t);
        EXPECT_NEAR(std::atan2(y, x), std::atan2(std::sin(a), std::cos(a)), 1e-12) << a;
    }
}

TEST(EllipseAngles, NormalizedParameter)
{
    struct Case
    {
        double p, s, e, expected;
    };
    // The parameter is moved by whole turns into the turn that begins at s. From 0, 5 pi loses two
    // turns and becomes pi; from 1, -7 pi gains four and becomes pi. The last row lies 5e-10 below
    // the start, within the tolerance of 1e-9, and stays where it is instead of jumping a turn
    // ahead.
    const Case cases[] = {
        {-0.5, 0.0, 1e-9, 2 * kPi - 0.5},
        {1.0, 0.0, 1e-9, 1.0},
        {2 * kPi + 1.0, 0.0, 1e-9, 1.0},
        {5 * kPi, 0.0, 1e-9, kPi},
        {-7 * kPi, 1.0, 1e-9, -7 * kPi + 8 * kPi},
        {1.0 - 5e-10, 1.0, 1e-9, 1.0 - 5e-10},
    };
    for (const Case& c : cases)
    {
        double p = c.p;
        normalizeEllipseParam(p, c.s, c.e);
        EXPECT_NEAR(p, c.expected, 1e-12) << c.p << " " << c.s;
        EXPECT_GE(p, c.s - c.e);
        EXPECT_LE(p, c.s + 2 * kPi + c.e);
    }
}

// The corner check gets only a filer, so it reaches the audit through the filer's controller. This
// one hands out whatever info the test sets.
class AuditingLoader : public WzDbFilerController
{
public:
    WzDbAuditInfo* auditInfo() const override { return m_pInfo; }
    WzDbAuditInfo* m_pInfo = nullptr;
};

TEST(ViewportCorners, TiledModeCornersAreCheckedAndReset)
{
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    ASSERT_TRUE(rxInitialize(&s_services));
    struct Case
    {
        double llx, lly, urx, ury;
        bool accepted;
    };
    // Accepted corners lie within 0..1 and have the lower left strictly below the upper right in
    // both directions. The refused rows are zero width, reversed, left of 0, above 1, and a NaN.
    const Case cases[] = {
        {0.0, 0.0, 1.0, 1.0, true},  {0.25, 0.1, 0.5, 0.9, true}, {0.0, 0.0, 0.0, 1.0, false},
        {0.5, 0.0, 0.4, 1.0, false}, {-0.1, 0.0, 1.0, 1.0, false}, {0.0, 0.0, 1.0, 1.5, false},
        {NAN, 0.0, 1.0, 1.0, false},
    };
    for (const Case& c : cases)
    {
        WzStaticRxObject<AuditingLoader> loader;
        // A new info for each row, so the counts start from zero and a refusal shows as exactly
        // one error and one fix.
        WzDbAuditInfo info;
        loader.m_pInfo = &info;
        WzDxfGroupFiler filer;
        filer.setController(&loader);
        WzGePoint2d ll(c.llx, c.lly), ur(c.urx, c.ury);
        EXPECT_EQ(checkTilemodeViewportCorners(nullptr, &filer, ll, ur), c.accepted) << c.llx;
        EXPECT_EQ(info.errorCount(), c.accepted ? 0 : 1);
        EXPECT_EQ(info.fixCount(), c.accepted ? 0 : 1);
        if (c.accepted)
        {
            EXPECT_EQ(ll.x, c.llx);
            EXPECT_EQ(ur.y, c.ury);
            continue;
        }
        // One bad coordinate resets all four: (0.5,0)..(0.4,1) becomes the whole unit square.
        EXPECT_EQ(ll.x, 0.0);
        EXPECT_EQ(ll.y, 0.0);
        EXPECT_EQ(ur.x, 1.0);
        EXPECT_EQ(ur.y, 1.0);
    }
    WzDbAuditInfo info;
    WzStaticRxObject<AuditingLoader> loader;
    loader.m_pInfo = &info;
    WzDxfGroupFiler filer;
    filer.setController(&loader);
    // Zero width again, this time for the report. Its value text shows the corners as they were
    // before the reset.
    WzGePoint2d ll(0.0, 0.0), ur(0.0, 1.0);
    checkTilemodeViewportCorners(nullptr, &filer, ll, ur);
    ASSERT_EQ(info.reportLines().size(), 1u);
    EXPECT_EQ(info.reportLines()[0].value, WzString(u"Tilemode Viewport corners (0,0)..(0,1)"));
    EXPECT_EQ(info.reportLines()[0].validation, WzString(u"Not within (0,0)..(1,1)"));
    EXPECT_EQ(info.reportLines()[0].defaultValue, WzString(u"Set to (0,0)..(1,1)"));
    // Without a filer the corners are reset all the same.
    WzGePoint2d a(0.9, 0.9), b(0.1, 0.1);
    EXPECT_FALSE(checkTilemodeViewportCorners(nullptr, nullptr, a, b));
    EXPECT_EQ(b.x, 1.0);
    rxUninitialize();
}
} // namespace style_helpers_test
