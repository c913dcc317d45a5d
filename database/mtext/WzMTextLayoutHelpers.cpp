/*
 * Works out the small stateless steps of laying out multiline text: arithmetic on the 1..9
 * attachment grid, the test for which way a mirror turns the text, the text axes, the pen movement
 * between lines and short code strings. The attachment functions rest on one split into row and
 * column. A caller placing lines hands the same pen height and two flags to each vertical step in
 * turn, since the flags carry what the stacked line before did.
 */
#include "database/mtext/WzMTextLayoutHelpers.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kMTextHelperTol = 1e-10;
}

int mtextHorizontalPart(int a) noexcept { return a == 2 || a == 5 || a == 8 ? 1 : a == 3 || a == 6 || a == 9 ? 2 : 0; }

int mtextRowOf(int a) noexcept { return a >= 4 && a <= 6 ? 1 : a >= 7 && a <= 9 ? 2 : 0; }

// Rebuilds the number as 3 * row + 1 + column: attachment 5 with part 2 gives 3 * 1 + 1 + 2 = 6.
int mtextWithHorizontalPart(int attachment, int part)
{
    if (part < 0 || part > 2) throw WzError(eNotApplicable);
    return 3 * mtextRowOf(attachment) + 1 + part;
}

int mtextWithVerticalPart(int attachment, int part)
{
    // Parts count up from the bottom while rows count down from the top: attachment 6 with part 1
    // gives 3 * 2 + 1 + 2 = 9.
    if (part < 1 || part > 3) throw WzError(eNotApplicable);
    // Vertical part 3 is the top row (0), 1 the bottom row (2).
    return 3 * (3 - part) + 1 + mtextHorizontalPart(attachment);
}

int mtextMirroredHorizontally(int a) noexcept
{
    if (a > 9) return 3;
    switch (a)
    {
    case 1: return 3;
    case 4: return 6;
    case 7: return 9;
    case 3: return 1;
    case 6: return 4;
    case 9: return 7;
    default: return a;
    }
}

int mtextMirroredVertically(int a) noexcept
{
    if (a >= 7 && a <= 9) return a - 6;
    if ((a >= 1 && a <= 3) || a > 9) return a > 9 ? 7 : a + 6;
    return a;
}

bool mtextIsHorizontalMirror(double u, double b, double w, double v) noexcept
{
    if (u > kMTextHelperTol && (w < -kMTextHelperTol || (std::fabs(w) <= kMTextHelperTol && v < -1e-10))) return true;
    if (u < -kMTextHelperTol && (w > kMTextHelperTol || (std::fabs(w) <= kMTextHelperTol && v > 1e-10))) return true;
    if (std::fabs(u) <= kMTextHelperTol && ((b > kMTextHelperTol && w < -kMTextHelperTol) || (b < -kMTextHelperTol && w > kMTextHelperTol))) return true;
    // Covers a direction along the second axis that has reversed, as from (0, 1) to (0, -1): the
    // first components agree, b + v is 0 and the two magnitudes add up to 2.
    return std::fabs(w - u) <= kMTextHelperTol && std::fabs(std::fabs(b) + std::fabs(v) - 2.0) <= kMTextHelperTol &&
           std::fabs(b + v) <= kMTextHelperTol;
}

void mtextAxes(const WzMTextAxesInput& in, WzGeVector3d& x, WzGeVector3d& y, WzGeVector3d& normal)
{
    if (!in.useWorldAxes)
    {
        x = *in.pDirection;
        normal = *in.pNormal;
    }
    else
    {
        x = WzGeVector3d(1.0, 0.0, 0.0);
        normal = WzGeVector3d(0.0, 0.0, 1.0);
        if (!in.ignoreAxesMatrix && in.pAxesMatrix)
        {
            x.transformBy(*in.pAxesMatrix);
            normal.transformBy(*in.pAxesMatrix);
        }
    }
    y = normal.crossProduct(x);
    // Only y is normalized; x and normal keep the length they came with or got from the matrix.
    if (std::fabs(y.length() - 1.0) > kMTextHelperTol)
    {
        WzGeStatus status = kGeOk;
        y.normalize(WzGeSettings::defaultTolerance, status);
    }
}

void mtextVerticalStep(const WzMTextLineStep& line, double& y, bool& p, bool& q, double gap) noexcept
{
    // After a stacked line p stands for mode 2 and q for mode 3, and both are clear after mode 1.
    // Lines that are not stacked read the flags but leave them alone.
    if (line.stacked)
    {
        switch (line.mode)
        {
        case 2:
            if (q) y -= gap / 2.0;
            else if (!p) y += gap / 2.0;
            p = true;
            q = false;
            // With h 4 and e 1 the pen goes down by 1.5; a negative e counts as 0.
            y -= (line.h - std::max(line.e, 0.0)) / 2.0;
            return;
        case 3:
            if (p) y += gap / 2.0;
            else if (!q) y += gap;
            p = false;
            q = true;
            y -= line.h;
            return;
        case 1:
            if (p) y -= gap / 2.0;
            else if (q) y -= gap;
            p = false;
            q = false;
            return;
        default: return;
        }
    }
    if (line.a < 0.0) return;
    if (p) y -= (line.h - std::max(line.e, 0.0)) / 2.0;
    else if (q) y -= line.h;
}

double mtextVerticalAdjustment(bool flag, double explicitAdjustment, double textHeight) noexcept
{
    if (!flag) return 0.0;
    if (explicitAdjustment > kMTextHelperTol || explicitAdjustment < -kMTextHelperTol) return explicitAdjustment;
    return textHeight * 0.0625;
}

WzString mtextFragmentText(const char16_t* buffer, std::int32_t count)
{
    if (count <= 0 || !buffer) return WzString();
    return WzString(buffer, count);
}

WzString mtextFormatCode(WzMTextCode code)
{
    // Indexed by the enumerator's value, so this table and WzMTextCode must keep the same order.
    static const char16_t* const kCodes[] = {u"\\O", u"\\o", u"\\L", u"\\l", u"\\H", u"\\W", u"\\Q", u"\\T",
                                             u"\\p", u"\\P", u"\\S", u"\\A", u"{",   u"}",   u"\\K", u"\\k"};
    return WzString(kCodes[static_cast<int>(code)]);
}

WzString mtextDegreeSign() { return WzString(char16_t(0xB0), 1); }

WzString mtextPlusMinusSign() { return WzString(char16_t(0xB1), 1); }
