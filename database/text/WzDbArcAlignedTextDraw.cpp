// Drawing text along an arc: every character a text of its own on a circle
// concentric with the arc, its baseline a chord of that circle. The first
// drawing after a change works the placement out and keeps it; later ones
// replay it.

#include <algorithm>
#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbArcAlignedText.h"
#include "database/text/WzDbArcAlignedTextImpl.h"
#include "database/text/WzDbTextMeasure.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
// Builds the text style, pushes a transform from the arc plane to the world, then either replays
// the cached character records or lays them out anew. The layout works around the origin in the
// arc plane, so centre and normal enter only through that transform. It measures each character,
// finds the angles at which the run begins and ends, and walks round the circle, drawing as it
// goes. A non-empty m_charLayout counts as valid, so a change of text, radius, angles, font or
// flags has to empty it before the next drawing.
constexpr double kArcTextTwoPi = 6.283185307179586;
const WzGeVector3d kArcTextZ(0.0, 0.0, 1.0);

// The clamp matters when a width plus spacing exceeds the circle's diameter: a ratio of 2.5 is
// taken as 1, so such a character advances by half a turn instead of giving NaN.
double arcTextAsin(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

// Turns a vector of the arc plane about its z axis; the angle is reduced to
// one turn first, so that angles of any size stay exact enough and finite.
void turnAboutZ(WzGeVector3d& v, double angle)
{
    const double a = std::remainder(angle, kArcTextTwoPi);
    const double c = std::cos(a), s = std::sin(a);
    v = WzGeVector3d(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
}

// The characters of a text, each with its code units (a surrogate pair stays whole).
WzArray<WzString> arcTextCharacters(const WzString& text)
{
    WzArray<WzString> out;
    const char16_t* s = text.chars();
    const std::uint32_t n = text.getLength();
    for (std::uint32_t i = 0; i < n;)
    {
        std::uint32_t units = 1;
        // The i + 1 < n test keeps the look-ahead inside the text. A surrogate without its partner
        // counts as a character by itself; a letter followed by one pair, three units, gives two
        // characters.
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) units = 2;
        WzString one;
        for (std::uint32_t k = 0; k < units; ++k) one += s[i + k];
        out.append(one);
        i += units;
    }
    return out;
}

WzDbDatabase* arcTextDrawDatabase(WzGiWorldDraw* pWd, const WzDbObjectImpl* p)
{
    WzGiContext* pContext = pWd->context();
    if (WzDbDatabase* pDb = pContext ? pContext->database() : nullptr) return pDb;
    return p->m_pDatabase;
}

void reportArcTextUnplaceable(const WzDbArcAlignedTextImpl* p, WzDbDatabase* pDb)
{
    // The flag lives in the record, so a text redrawn many times warns once while the flag stays
    // set.
    if (p->m_bReportedUnplaceable) return;
    p->m_bReportedUnplaceable = true;
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(WzString(u"Text along an arc without a usable radius is not drawn"));
}

void drawArcChar(WzGiGeometry& geometry, const ArcCharLayout& c, const WzGiTextStyle& style)
{
    // Positions and directions are in the arc plane, so the caller's model transform must already
    // be pushed. Layout and replay both draw through here, which keeps their output the same.
    geometry.text(c.position, kArcTextZ, c.baselineDirection, c.chars.chars(), std::int32_t(c.chars.getLength()),
                  true, style);
    if (!c.isUnderlined) return;
    const WzGePoint3d line[2] = {c.underlineStart, c.underlineEnd};
    geometry.polyline(2, line, nullptr, -1);
}

// Lays the characters out into the cache, drawing each. False when the
// placement has no usable circle (nothing drawn, cache left empty).
bool layOutArcText(WzDbArcAlignedTextImpl* p, WzGiGeometry& geometry, const WzGiTextStyle& style, double h,
                   WzDbDatabase* pDb)
{
    WzArray<WzString> chars = arcTextCharacters(p->m_textString);
    if (chars.isEmpty()) return true;
    // A local copy, because text with its tops toward the centre swaps left and right below and
    // the stored alignment must not change.
    int a = p->m_alignment;
    const double s = a == 1 ? 0.0 : p->m_charSpacing;
    const double startA = p->m_startAngle;
    double endA = p->m_endAngle;
    if (!std::isfinite(startA) || !std::isfinite(endA) || !std::isfinite(s)) return false;
    // Brings the end angle past the start by whole turns: start 6.1 and end 0.2 give an end of
    // about 6.48. The second test catches a sum that rounding left just short.
    if (startA > endA) endA += std::ceil((startA - endA) / kArcTextTwoPi) * kArcTextTwoPi;
    if (startA > endA) endA += kArcTextTwoPi;
    const bool inward = p->m_direction == 2;
    if (inward && (a == 2 || a == 3)) a = 5 - a;
    // R is the distance from the centre to the middle of a baseline. With radius 10, offset 1 and
    // height 2 it is 11 outside the arc and 7 inside; tops toward the centre put the baseline one
    // height further out, giving 13 and 9.
    double R = p->m_side == 1 ? p->m_radius + p->m_offsetFromArc : p->m_radius - p->m_offsetFromArc - h;
    if (inward) R += h;
    if (!std::isfinite(R) || !(R > 0.0)) return false;
    if (p->m_reversed != 0)
        for (std::uint32_t i = 0, k = chars.length(); i + 1 < k; ++i, --k) std::swap(chars[i], chars[k - 1]);

    WzArray<ArcCharLayout>& layout = p->m_charLayout;
    layout.setLogicalLength(0);
    double total = 0.0;
    for (const WzString& c : chars)
    {
        WzGePoint3d lo, hi, end;
        textMeasurer().extents(pDb, style, c, lo, hi, &end);
        ArcCharLayout record;
        record.chars = c;
        record.inkWidth = (c.getLength() == 1 && c.chars()[0] == u' ') ? 0.0 : hi.x - lo.x;
        if (!std::isfinite(record.inkWidth)) record.inkWidth = 0.0;
        record.advance = std::isfinite(end.x) ? end.x : 0.0;
        record.leftBearing = std::isfinite(lo.x) ? lo.x : 0.0;
        // The baseline touches the circle of radius R at its middle, so its ends lie further out.
        // Width 6 and R 4 give a corner distance of 5 and a chord angle of 2 asin(6/10), about
        // 1.287.
        record.cornerDistance = std::hypot(0.5 * record.inkWidth, R);
        record.chordAngle = 2.0 * arcTextAsin(record.inkWidth / (2.0 * record.cornerDistance));
        layout.append(record);
        total += 2.0 * arcTextAsin((record.inkWidth + s) / (2.0 * record.cornerDistance));
    }

    // The sum above counts a spacing after every character, the last one included; the left, right
    // and centred cases take that one off again.
    const double spacingAngle = 2.0 * arcTextAsin(s / (2.0 * R));
    double first = 0.0, last = 0.0;
    switch (a)
    {
    case 1:
        // Offsets are lengths along the circle; dividing by R turns them into angles.
        first = startA + (p->m_startAngle > p->m_endAngle ? p->m_leftOffset + p->m_rightOffset : p->m_rightOffset) / R;
        last = endA - p->m_leftOffset / R;
        break;
    case 2:
        total -= spacingAngle;
        if (inward) total -= layout[layout.length() - 1].chordAngle;
        last = endA - p->m_leftOffset / R;
        first = last - total;
        break;
    case 3:
        total -= spacingAngle;
        first = startA + p->m_rightOffset / R;
        last = first + total;
        break;
    case 4:
        total -= spacingAngle;
        // Centres the run in the arc's span and ignores both offsets: start 0, end 2 and a total
        // of 1 give 0.5 to 1.5.
        first = (endA - startA) / 2.0 - total / 2.0 + startA;
        last = first + total;
        break;
    default: break;
    }
    if (!std::isfinite(first) || !std::isfinite(last)) return false;

    WzGeVector3d v(1.0, 0.0, 0.0);
    // Reading runs clockwise from the larger angle when the tops point outward, and
    // counterclockwise from the smaller one when they point to the centre. The vector v points at
    // the left end of the current baseline.
    turnAboutZ(v, inward ? first : last);
    const double sense = inward ? 1.0 : -1.0;
    const std::uint32_t n = layout.length();
    // The angle between the middles of neighbouring characters in fitted text. A span of 1.0, a
    // first chord of 0.1 and four characters give 0.3; a single character stays at the start.
    const double step = n > 1 ? (last - first - layout[0].chordAngle) / double(n - 1) : 0.0;
    const bool shapeFont = !textMeasurer().isTrueTypeFont(style);
    const double underlineOffset = -0.2 * h;
    for (std::uint32_t j = 0; j < n; ++j)
    {
        ArcCharLayout& c = layout[j];
        const double half = std::atan(0.5 * c.inkWidth / R);
        WzGeVector3d t = v.crossProduct(kArcTextZ);
        // The tangent at the left end is turned by half the character's angle, which makes it the
        // tangent at the baseline's middle; the sign then points it in reading direction.
        turnAboutZ(t, sense * half);
        t *= -sense;
        c.position = WzGePoint3d::kOrigin + v * c.cornerDistance;
        c.baselineDirection = t;
        if (p->isUnderlined())
        {
            c.isUnderlined = true;
            WzGeVector3d up = t.crossProduct(WzGeVector3d(0.0, 0.0, -1.0));
            if (up.length() > 0.0) up.normalize();
            const WzGePoint3d base = c.position + up * underlineOffset;
            WzGeVector3d e = t;
            if (e.length() > 0.0) e.normalize();
            // Shape fonts underline the ink only, so a space leaves a gap; TrueType fonts
            // underline the whole advance, so the line runs on through spaces.
            const double length = shapeFont ? c.inkWidth : c.advance;
            c.underlineStart = base + e * (shapeFont ? c.leftBearing : std::min(c.leftBearing, 0.0));
            c.underlineEnd = c.underlineStart + e * length;
        }
        drawArcChar(geometry, c, style);
        double advance = 0.0;
        if (a == 1)
            advance = j + 1 < n ? c.chordAngle / 2.0 - layout[j + 1].chordAngle / 2.0 + step : 0.0;
        else
            advance = 2.0 * arcTextAsin((s + c.inkWidth) / (2.0 * c.cornerDistance));
        turnAboutZ(v, sense * advance);
    }
    return true;
}
} // namespace

bool WzDbArcAlignedText::subWorldDraw(WzGiWorldDraw* pWd)
{
    WzDbArcAlignedTextImpl* p = static_cast<WzDbArcAlignedTextImpl*>(WzDbObject::requireReadOpen(this));
    WzDbDatabase* pDb = arcTextDrawDatabase(pWd, p);
    // The style found is stored in the record and so serves later drawings too; a text outside a
    // database stays without one.
    if (p->m_textStyleId.isNull() && p->m_pDatabase && !p->m_pDatabase->textStyleTableId().isNull())
        p->m_textStyleId = p->m_pDatabase->firstTextStyleId();
    WzSmartPtr<WzDbTextStyleTableRecord> pStyle;
    {
        WzDbObjectPtr pAny;
        if (!p->m_textStyleId.isNull() && p->m_textStyleId.openObject(pAny, WzDb::kForRead) == eOk && pAny)
            pStyle = checkedCast<WzDbTextStyleTableRecord>(pAny.get());
    }
    double h = p->m_textHeight;
    if (h >= -1e-10 && h <= 1e-10 && pStyle) h = pStyle->lastHeight();
    if (!std::isfinite(h)) h = 0.0;

    WzGiTextStyle style;
    style.set(p->m_fontName, p->m_bigFontName, h, p->m_widthFactor, p->m_obliqueAngle, 0.0, false, false, false,
              false, false);
    if (pStyle)
    {
        style.setStyleName(pStyle->getName());
        // A TrueType text prefers its own font name with its descriptor, then the style's
        // typeface, then the style's file. A shape font text keeps the names set above and takes
        // the style's file only when its own name is empty.
        if (!p->isShapeFont())
        {
            if (!p->m_fontName.isEmpty())
                style.setFont(p->m_fontName, p->isBold(), p->isItalic(), p->charset(), p->pitchAndFamily());
            else
            {
                WzString typeface;
                bool bold = false, italic = false;
                int charset = 0, pitchAndFamily = 0;
                pStyle->font(typeface, bold, italic, charset, pitchAndFamily);
                if (!typeface.isEmpty())
                    style.setFont(typeface, bold, italic, charset, pitchAndFamily);
                else
                    style.setFileName(pStyle->fileName());
            }
        }
        else if (p->m_fontName.isEmpty())
            style.setFileName(pStyle->fileName());
    }
    if (pDb)
    {
        style.setCodePage(pDb->impl()->m_DWGCODEPAGE);
        // Fonts are loaded after the names and code page are set, and before the layout measures
        // with this style.
        style.loadFonts(pDb);
    }

    // Checked before the transform is pushed, so the early return has nothing to pop. A normal of
    // almost no length defines no plane.
    const bool finiteFrame = wzcurves::isFinite(p->m_center) && wzcurves::isFinite(p->m_normal) &&
                             p->m_normal.length() > 1e-10;
    if (!finiteFrame)
    {
        reportArcTextUnplaceable(p, pDb);
        return true;
    }
    WzGiGeometry& geometry = pWd->geometry();
    // The right-hand matrix acts first: the layout is turned into the arc's plane, then moved to
    // its centre.
    geometry.pushModelTransform(WzGeMatrix3d::translation(p->m_center - WzGePoint3d::kOrigin) *
                                WzGeMatrix3d::planeToWorld(p->m_normal));
    if (!p->m_charLayout.isEmpty())
        for (const ArcCharLayout& c : p->m_charLayout) drawArcChar(geometry, c, style);
    else if (!layOutArcText(p, geometry, style, h, pDb))
    {
        // A failure can come after records were added; leaving them would make the next drawing
        // replay characters without a position.
        p->m_charLayout.setLogicalLength(0);
        reportArcTextUnplaceable(p, pDb);
    }
    geometry.popModelTransform();
    return true;
}
