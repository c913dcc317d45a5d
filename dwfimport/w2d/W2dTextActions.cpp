// The text and font opcodes: fonts become text styles, texts multiline
// texts placed on the paper like the rest of the stream.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/mtext/WzDbMText.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "dwfimport/DwfImporter.h"
#include "gi/WzGiTextStyle.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "dwfimport/toolkit/DwfKitEvent.h"
#include "dwfimport/w2d/W2dOpcodeActions.h"
#include "dwfimport/w2d/W2dStreamReading.h"

namespace HV_DWF_IMPORT {
namespace {

constexpr double kW2dTextPi = 3.14159265358979323846;
// Radians in one step of a font angle, 65536 steps to the full turn: 16384 steps make a quarter
// turn.
constexpr double kW2dTextTurn = 2.0 * kW2dTextPi / 65536.0;

// The stream's text as contents: its backslashes and braces would otherwise
// read as format codes.
std::u16string w2dEscapedText(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
    {
        if (c == u'\\' || c == u'{' || c == u'}') out.push_back(u'\\');
        out.push_back(c);
    }
    return out;
}

std::u16string w2dNumber(const char16_t* format, double v)
{
    const WzString s = WzString().format(format, v);
    return std::u16string(s.chars(), std::size_t(s.getLength()));
}

// The lowest y of the text measured in the style at that height: the
// baseline's distance below the insertion point of a bottom-left text.
double w2dBaselineOffset(WzDbDatabase* pDb, const WzDbObjectId& styleId, const std::u16string& text, double height)
{
    WzGiTextStyle style;
    // Without a style, with an SHX font or for an empty text the offset is 0, and the text is not
    // moved from its insertion point.
    if (!fillGiTextStyleFromId(styleId, style) || style.isShxFont() || text.empty()) return 0.0;
    style.setTextSize(height);
    WzStaticRxObject<WzGiContextForDbDatabase> context;
    // The context lives on the stack, so it is given the database for the one measurement and lets
    // go of it before it ends.
    context.setDatabase(pDb, false);
    WzGePoint3d minPoint;
    WzGePoint3d maxPoint;
    context.textExtentsBox(style, text.c_str(), std::int32_t(text.size()), 0, minPoint, maxPoint, nullptr);
    context.setDatabase(nullptr, false);
    // A text with descenders measures below 0 here, say -2 units, and w2dTextAction lowers it by
    // that much.
    return std::isfinite(minPoint.y) ? minPoint.y : 0.0;
}

// Rotation, oblique, height and width of a text placed by its bounding
// points (p0 baseline start, p1 baseline end, p3 top over p0).
void w2dPlaceTextByBounds(DwfImporter& importer, WzDbMText& mtext, std::u16string& contents,
                          const std::vector<DwfKit::DwfKitPoint>& bounds, double& rotation)
{
    // In logical units, as the stream gives them; lengths go through the fit.
    const double ax = double(bounds[1].x) - bounds[0].x, ay = double(bounds[1].y) - bounds[0].y;
    const double sx = double(bounds[3].x) - bounds[0].x, sy = double(bounds[3].y) - bounds[0].y;
    const double a = std::atan2(ay, ax);
    const double s = std::atan2(sy, sx);
    // The oblique angle is how far the side from p0 to p3 falls short of a right angle to the
    // baseline: with a at 0 and s at 60 degrees it is 30.
    double o = kW2dTextPi / 2.0 - (s - a);
    // The difference of two atan2 results can span almost two turns. With a at 170 and s at -100
    // degrees, o comes to 360 and is brought back to 0.
    if (o > kW2dTextPi) o -= 2.0 * kW2dTextPi;
    else if (o <= -kW2dTextPi) o += 2.0 * kW2dTextPi;
    rotation = a;
    // The top lies below the baseline here. Such a text gets half a turn instead of a slant past
    // 90 degrees: a at 0 and s at -90 give an o of 180, which becomes rotation 180 and oblique 0.
    if (o < -kW2dTextPi / 2.0 || o > kW2dTextPi / 2.0)
    {
        rotation = a + kW2dTextPi;
        o = o > 0.0 ? o - kW2dTextPi : o + kW2dTextPi;
    }
    contents = w2dNumber(u"\\Q%g;", o * 180.0 / kW2dTextPi) + contents;
    const double side = std::sqrt(sx * sx + sy * sy);
    // The part of the side at right angles to the baseline is the height; it is negative when the
    // top lies below, hence the fabs.
    const double height = importer.fontTable.textHeightFor(importer, std::sin(s - a) * side);
    if (std::isfinite(height) && std::fabs(height) > 1e-10) mtext.setTextHeight(std::fabs(height));
    mtext.setRotation(rotation);
    mtext.setContents(WzString(contents.c_str(), int(contents.size())));
    // The width is measured after height and contents are set. Bounds 200 wide on the paper over a
    // text that comes out 100 wide give a width factor of 2; the caller sets the contents again to
    // bring it in.
    const double w = importer.paperMapping.scaleToPaper(std::sqrt(ax * ax + ay * ay));
    const double actual = mtext.actualWidth();
    if (std::fabs(actual) > 1e-10 && std::isfinite(w / actual))
        contents = w2dNumber(u"\\W%g;", w / actual) + contents;
}

} // namespace

bool w2dTextAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> position;
    if (!reading.readPoints(event, 0, 1, position)) return false;
    std::vector<DwfKit::DwfKitPoint> bounds;
    const DwfKit::DwfKitValue* pBounds = event.operandAt(2);
    // Read before the pass is looked at, since relative points here move the last point for later
    // events. A third operand that is not four points is damage.
    if (pBounds && !reading.readPoints(event, 2, 4, bounds)) return false;
    if (importer.extentsPass)
    {
        W2dLogicalBox box = W2dStreamReading::boxOf(bounds.empty() ? position : bounds);
        importer.paperMapping.growExtents(box, reading.rendition.visible);
        return true;
    }
    WzDbDatabase* pDb = importer.database.get();
    if (!pDb || !importer.takeRecord()) return true;
    const DwfKit::DwfKitFont& font = reading.rendition.font;
    const bool byBounds = (font.flags & DwfKit::DwfKitFont::kPlaceByBounds) != 0;
    const WzGePoint3d at = importer.paperMapping.toPaper(position.front().x, position.front().y);
    WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
    // Attachment 7 is bottom left, the corner the baseline offset is measured from.
    pText->setAttachment(7);
    const double height = importer.fontTable.textHeightFor(importer, double(font.height));
    if (std::fabs(height) > 1e-10 && std::isfinite(height)) pText->setTextHeight(std::fabs(height));
    double rotation = byBounds ? 0.0 : double(font.rotation % 65536) * kW2dTextTurn;
    const std::u16string raw = event.textAt(1);
    const WzDbObjectId styleId = importer.fontTable.currentStyle(importer);
    // Measured on the raw text, as the escapes and codes added below are not drawn.
    const double baseline = w2dBaselineOffset(pDb, styleId, raw, std::fabs(height) > 1e-10 ? std::fabs(height) : 1.0);
    pText->setTextStyle(styleId);
    std::u16string contents = w2dEscapedText(raw);
    if (font.underline != 0 || (font.flags & DwfKit::DwfKitFont::kUnderline)) contents = u"\\L" + contents;
    if (font.flags & DwfKit::DwfKitFont::kOverline) contents = u"\\O" + contents;
    if (font.spacing != 1024)
    {
        // A spacing of 1024 is normal; 512 would be 0.5 and is held at 0.75, the lowest tracking
        // multiline text takes.
        const double tracking = std::clamp(double(font.spacing) / 1024.0, 0.75, 4.0);
        contents = w2dNumber(u"\\T%.3g;", tracking) + contents;
    }
    // Bounds on the same spot give no direction for the baseline or the side, so such a text takes
    // the font's oblique and width scale instead.
    const bool degenerate = bounds.size() != 4 || (bounds[0].x == bounds[1].x && bounds[0].y == bounds[1].y) ||
                            (bounds[0].x == bounds[3].x && bounds[0].y == bounds[3].y);
    if (!byBounds || degenerate)
    {
        if (font.oblique != 0)
            contents = WzString().format(u"\\Q%d;", int(double(font.oblique % 65536) * 360.0 / 65536.0)).chars() +
                       contents;
        if (font.widthScale != 1024) contents = w2dNumber(u"\\W%.3g;", double(font.widthScale) / 1024.0) + contents;
        pText->setRotation(rotation);
        pText->setContents(WzString(contents.c_str(), int(contents.size())));
    }
    else
    {
        w2dPlaceTextByBounds(importer, *pText, contents, bounds, rotation);
        pText->setContents(WzString(contents.c_str(), int(contents.size())));
    }
    // The baseline offset turns with the text.
    const WzGeVector3d offset(-std::sin(rotation) * baseline, std::cos(rotation) * baseline, 0.0);
    // With a baseline of -2 an unturned text moves by (0, -2) and one turned by 90 degrees by (2,
    // 0).
    pText->setLocation(at + offset);
    importer.entityContext.applyW2dProperties(pText.get(), reading.rendition);
    return true;
}

bool w2dFontAction(DwfImporter& importer, const DwfKit::DwfKitEvent&, W2dStreamReading& reading)
{
    // The font is already in the rendition; the measuring pass needs no style for it.
    if (!importer.extentsPass) importer.fontTable.selectW2dFont(importer, reading.rendition.font);
    return true;
}

} // namespace HV_DWF_IMPORT
