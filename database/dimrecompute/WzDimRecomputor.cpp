// The recomputor base: the parameter record read from and written back to the
// dimension, the measurement text, and the builders of the common pieces.

#include "database/dimrecompute/WzDimRecomputor.h"

#include <algorithm>
#include <cmath>

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimrecompute/WzDimMeasurementFormat.h"
#include "database/dimrecompute/WzDimTextMeasure.h"
#include "database/dimrecompute/engines/WzRecomputorEngine.h"
#include "database/meshes/WzDbSolid.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "geometry/base/WzGeScale3d.h"

namespace
{
// Both conversions pass the length explicitly, so neither looks for a terminator; fromU16 narrows
// the size to int.
std::u16string toU16(const WzString& text) { return std::u16string(text.chars(), std::size_t(text.getLength())); }
WzString fromU16(const std::u16string& text) { return WzString(text.data(), int(text.size())); }

constexpr double kTwoPi = 6.28318530717958647692;

// The block's name past external-reference and dependency prefixes and one
// leading "_".
WzString bareArrowName(const WzString& name)
{
    std::u16string text = toU16(name);
    // The order of the three cuts matters: the underscore can only be seen at the front once the
    // prefixes are gone. "plan|abc$0$_Oblique" becomes "abc$0$_Oblique", then "_Oblique", then
    // "Oblique". Only one underscore goes, so "__Dot" gives "_Dot".
    const std::size_t bar = text.find_last_of(u'|');
    if (bar != std::u16string::npos) text.erase(0, bar + 1);
    const std::size_t dollar = text.find_last_of(u'$');
    if (dollar != std::u16string::npos) text.erase(0, dollar + 1);
    if (!text.empty() && text[0] == u'_') text.erase(0, 1);
    return fromU16(text);
}

bool sameNoCase(const WzString& a, const char16_t* b) { return a.compareNoCase(WzString(b)) == 0; }
} // namespace

WzGeMatrix3d wzDimWorldToPlane(const WzGeVector3d& normal)
{
    WzGeVector3d n = normal;
    // The test is written as a negated "greater than" so that a NaN length fails it too. Zero,
    // tiny, NaN and infinite normals all fall back to the z axis, which keeps wzUnit from dividing
    // by a vanishing length.
    if (!(n.length() > 1e-10) || !std::isfinite(n.length())) n = WzGeVector3d(0.0, 0.0, 1.0);
    return WzGeMatrix3d::worldToPlane(wzUnit(n));
}

WzGeMatrix3d wzDimPlaneToWorld(const WzGeVector3d& normal)
{
    WzGeVector3d n = normal;
    // Must use the same threshold and fallback as wzDimWorldToPlane. If the two differed, a point
    // read into the plane and written back through the same normal could land somewhere else.
    if (!(n.length() > 1e-10) || !std::isfinite(n.length())) n = WzGeVector3d(0.0, 0.0, 1.0);
    return WzGeMatrix3d::planeToWorld(wzUnit(n));
}

void WzDimRecomputor::getDimParams(const WzDbDimension* pDim, WzDbDimensionObjectContextData* pContext)
{
    linetypeId = pDim->linetypeId();
    linetypeScale = pDim->linetypeScale();
    lineWeight = pDim->lineWeight();
    transparency = pDim->transparency();
    database = pDim->database();
    linearScale = pDim->getDimlfac();
    bool modelSpace = false;
    if (database)
    {
        const WzDbObjectId owner = pDim->ownerBlockId();
        modelSpace = !owner.isNull() && owner == database->modelSpaceBlockId();
    }
    // A negative DIMLFAC counts only outside model space. With -2 the scale becomes 1 in model
    // space and 2 in any other block. A dimension without a database takes the second path,
    // because modelSpace stays false.
    if (modelSpace)
    {
        if (linearScale < 0.0) linearScale = 1.0;
    }
    else
        linearScale = std::fabs(linearScale);
    toleranceAlign = pDim->getDimtaln();
    normal = pDim->normal();
    // From here on context data, when given, overrides the dimension for the text place, the text
    // rotation and the arrow flips. Other properties, such as the normal and the spacing, still
    // come from the dimension itself.
    userTextPosition = pContext ? !pContext->useDefaultTextLocation() : !pDim->isUsingDefaultTextPosition();
    dimText = pDim->dimensionText();
    if (pContext)
    {
        // The scale's text location is already in the dimension's plane.
        const WzGePoint2d at = pContext->textLocation();
        textPosition = WzGePoint3d(at.x, at.y, pDim->elevation());
        annotative = true;
    }
    else
    {
        textPosition = pDim->textPosition();
        // Needs the normal read above. From here textPosition is in plane coordinates, which
        // setDimParams relies on when it transforms it back to the world.
        textPosition.transformBy(wzDimWorldToPlane(normal));
    }
    horizontalRotation = pDim->horizontalRotation();
    textRotation = pContext ? pContext->textRotation() : pDim->textRotation();
    // A rotation of at most 1e-5 in either direction becomes exactly zero, so numeric noise does
    // not count as a rotation.
    if (std::fabs(textRotation) <= 1e-5) textRotation = 0.0;
    lineSpacingStyle = pDim->textLineSpacingStyle();
    lineSpacingFactor = pDim->textLineSpacingFactor();
    textAttachment = pDim->textAttachment();
    textFill = pDim->getDimtfill();
    textFillColor = pDim->getDimtfillclr();
    fixedExtLines = pDim->getDimfxlon() != 0;
    double scale = 0.0;
    // With a usable context scale the fixed length is divided by that scale: DIMFXL 1 at scale 0.5
    // gives 2. If the scale cannot be read, is not finite or is practically zero, the length is
    // multiplied by DIMSCALE as for a dimension without context data, which also avoids the
    // division by zero.
    if (pContext && pContext->getScale(scale) == eOk && std::isfinite(scale) && std::fabs(scale) > 1e-10)
        fixedExtLineLength = pDim->getDimfxl() / scale;
    else
        fixedExtLineLength = pDim->getDimfxl() * pDim->getDimscale();
    // A null linetype of a single part falls back to the dimension's own linetype, so linetypeId
    // has to be set before this point.
    const auto orOwn = [this](const WzDbObjectId& id) { return id.isNull() ? linetypeId : id; };
    dimLineLinetypeId = orOwn(pDim->dimLineLinetype());
    extLine1LinetypeId = orOwn(pDim->extLine1Linetype());
    extLine2LinetypeId = orOwn(pDim->extLine2Linetype());
    arrow1Flipped = pContext ? pContext->arrowFirstFlipped() : pDim->isFirstArrowFlipped();
    arrow2Flipped = pContext ? pContext->arrowSecondFlipped() : pDim->isSecondArrowFlipped();
    inspection = pDim->inspection();
    inspectionFlags = pDim->inspectionFlags();
    inspectionLabel = pDim->inspectionLabel();
    inspectionRate = pDim->inspectionRate();
    // The stored width is read directly from the implementation object, which requireReadOpen
    // returns for the dimension.
    const auto* pImpl = static_cast<const WzDbDimensionImpl*>(WzDbObject::requireReadOpen(pDim));
    textDefinedWidth = pImpl->m_storedTextWidth;
}

bool WzDimRecomputor::writesDimension(const WzDbDimensionObjectContextData* pContext)
{
    return !pContext || pContext->isDefault();
}

void WzDimRecomputor::setDimParams(WzDbDimension* pDim, WzDbDimensionObjectContextData* pContext)
{
    // The context takes the plane position as it is, without the world transform. For a context
    // that is not the default one the method ends here, and the dimension's own text position
    // stays untouched.
    if (pContext)
    {
        pContext->setTextLocation(WzGePoint2d(textPosition.x, textPosition.y));
        if (!pContext->isDefault()) return;
    }
    // A copy is transformed, so textPosition itself stays in plane coordinates and can still be
    // used after the write-back.
    WzGePoint3d world = textPosition;
    world.transformBy(wzDimPlaneToWorld(normal));
    pDim->setTextPosition(world);
}

std::u16string WzDimRecomputor::composeMeasurementText(const WzDbDimStyleTableRecord* s) const
{
    // Copies the style into plain values for the formatter, which knows nothing of the database.
    // The measurement and dimText fields are read as they stand, so the measurement has to be
    // computed before this call. Without a database the imperial setting (0) applies.
    wzdimfmt::FormatVars v;
    v.dimlunit = s->dimlunit();
    v.dimdec = s->dimdec();
    v.dimrnd = s->dimrnd();
    v.dimzin = s->dimzin();
    v.dimdsep = s->dimdsep();
    v.dimfrac = s->dimfrac();
    v.dimpost = toU16(s->dimpost());
    v.dimmzf = s->dimmzf();
    v.dimmzs = toU16(s->dimmzs());
    v.dimtol = s->dimtol() != 0;
    v.dimlim = s->dimlim() != 0;
    v.dimtp = s->dimtp();
    v.dimtm = s->dimtm();
    v.dimtdec = s->dimtdec();
    v.dimtzin = s->dimtzin();
    v.dimtfac = s->dimtfac();
    v.dimtolj = s->dimtolj();
    v.dimtxt = s->dimtxt();
    v.dimscale = s->dimscale();
    v.dimalt = s->dimalt() != 0;
    v.dimaltf = s->dimaltf();
    v.dimaltu = s->dimaltu();
    v.dimaltd = s->dimaltd();
    v.dimaltrnd = s->dimaltrnd();
    v.dimaltz = s->dimaltz();
    v.dimalttd = s->dimalttd();
    v.dimalttz = s->dimalttz();
    v.dimapost = toU16(s->dimapost());
    v.measurement = database ? database->getMEASUREMENT() : 0;
    v.toleranceAlign = toleranceAlign;
    v.desktopSeparators = desktopSeparators;
    // A virtual call: the mark comes from the derived kind and is empty in the base.
    v.valuePrefix = measurementPrefix();
    return wzdimfmt::composeMeasurementText(v, measurement, toU16(dimText));
}

std::u16string WzDimRecomputor::buildMeasurementText(const WzDbDimStyleTableRecord* pStyle)
{
    return wzdimfmt::alternateBelowAsParagraph(composeMeasurementText(pStyle));
}

void WzDimRecomputor::horizontalAxes(WzGeVector3d& xAxis, WzGeVector3d& yAxis) const
{
    xAxis = wzRotated(WzGeVector3d(1.0, 0.0, 0.0), -horizontalRotation);
    yAxis = wzRotated(WzGeVector3d(0.0, 1.0, 0.0), -horizontalRotation);
}

void WzDimRecomputor::addExtensionLine(const WzGePoint3d& origin, const WzGePoint3d& onDimLine,
                                       WzDimEntityList& entities, const WzDbDimStyleTableRecord* s,
                                       double extraLength, const WzGeVector3d& fallback, double oblique)
{
    const WzGeVector3d d = onDimLine - origin;
    const double length = d.length();
    double e = s->dimexe() * s->dimscale();
    double o = s->dimexo() * s->dimscale();
    if (std::fabs(oblique) > 1e-10 && std::isfinite(oblique))
    {
        // Both distances are set square to the dimension line, so along a slanted line they grow
        // by one over the sine. At 30 degrees the sine is 0.5, and an extension of 0.18 becomes
        // 0.36 along the line.
        const double t = oblique > 3.14159265358979323846 ? 3.14159265358979323846 - oblique : oblique;
        const double sine = std::fabs(std::sin(std::fabs(t)));
        // A line almost along the dimension line counts as perpendicular.
        if (sine >= 1e-6)
        {
            e /= sine;
            o /= sine;
        }
    }
    WzGePoint3d start, end;
    if (length > 1e-10)
    {
        const WzGeVector3d u = d / length;
        if (fixedExtLines && length > fixedExtLineLength + s->dimexo() * s->dimscale())
            start = onDimLine - u * fixedExtLineLength;
        else
            start = origin + u * o;
        end = onDimLine + u * e;
        // Carries the line on past its normal end by the extra length and a gap on either side of
        // it. With a gap of 0.09, a scale of 1 and an extra length of 0.5, the end moves 0.68
        // further.
        if (std::fabs(extraLength) > 1e-10) end += u * (2.0 * s->dimgap() * s->dimscale() + extraLength);
    }
    else
    {
        // The origin lies on the dimension line, so the two points give no direction. The fallback
        // is used without normalising: its length scales both distances, and callers should pass a
        // unit vector.
        start = origin + fallback * o;
        end = onDimLine + fallback * e;
    }
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setStartPoint(start);
    pLine->setEndPoint(end);
    pLine->setColor(s->dimclre());
    pLine->setLineWeight(s->dimlwe());
    pLine->setLinetypeScale(linetypeScale);
    pLine->setTransparency(transparency);
    // The linetype is left to the caller, which reaches the line as the last entry of the list.
    entities.push_back(pLine);
}

bool WzDimRecomputor::addExtensionLine1(const WzGePoint3d& origin, const WzGePoint3d& onDimLine,
                                        WzDimEntityList& entities, const WzDbDimStyleTableRecord* s,
                                        double extraLength, const WzGeVector3d& fallback)
{
    if (s->dimse1()) return false;
    // The extra length counts only when the text stands over the first extension line (DIMJUST 3)
    // and above it (DIMTAD 1); otherwise the line ends at its normal extension.
    const double extra = (s->dimjust() == 3 && s->dimtad() == 1) ? extraLength : 0.0;
    addExtensionLine(origin, onDimLine, entities, s, extra, fallback, 0.0);
    // addExtensionLine has just appended its line, so back() is that line. Nothing may be added to
    // the list between the two calls.
    entities.back()->setLinetype(extLine1LinetypeId);
    return true;
}

bool WzDimRecomputor::addExtensionLine2(const WzGePoint3d& origin, const WzGePoint3d& onDimLine,
                                        WzDimEntityList& entities, const WzDbDimStyleTableRecord* s,
                                        double extraLength, const WzGeVector3d& fallback)
{
    if (s->dimse2()) return false;
    // The counterpart for the second line: DIMJUST 4 places the text over this one.
    const double extra = (s->dimjust() == 4 && s->dimtad() == 1) ? extraLength : 0.0;
    addExtensionLine(origin, onDimLine, entities, s, extra, fallback, 0.0);
    entities.back()->setLinetype(extLine2LinetypeId);
    return true;
}

void WzDimRecomputor::addArrowhead(const WzGePoint3d& tip, const WzGeVector3d& direction, WzDimEntityList& entities,
                                   const WzDbDimStyleTableRecord* s, const WzDbObjectId& block)
{
    const double size = s->dimasz() * s->dimscale();
    // A size of zero or NaN fails the first test and an infinite one the second; in these cases no
    // arrowhead is added.
    if (!(std::fabs(size) > 1e-10) || !std::isfinite(size)) return;
    if (!block.isNull())
    {
        WzString name = symbolRecordName(block);
        std::u16string bare = toU16(name);
        if (!bare.empty() && bare[0] == u'_') bare.erase(0, 1);
        // A "_None" block stands for no arrowhead, so no reference to it is created. The
        // comparison ignores case.
        if (sameNoCase(fromU16(bare), u"NONE")) return;
        WzSmartPtr<WzDbBlockReference> pRef = WzDbBlockReference::createObject();
        pRef->setBlockTableRecord(block);
        pRef->setLineWeight(s->dimlwd());
        pRef->setColor(s->dimclrd());
        pRef->setScaleFactors(WzGeScale3d(size, size, size));
        pRef->setPosition(tip);
        // The direction runs from the tip back along the line, so it is negated to turn the block
        // towards the tip. Adding a full turn keeps the angle from being negative: direction (0,
        // 1) gives -90 degrees, stored as 270.
        double angle = std::atan2(-direction.y, -direction.x);
        if (angle < 0.0) angle += kTwoPi;
        pRef->setRotation(angle);
        entities.push_back(pRef);
        return;
    }
    WzGeVector3d p = WzGeVector3d(0.0, 0.0, 1.0).crossProduct(direction);
    p = wzUnit(p);
    const WzGePoint3d base = tip + direction * size;
    WzSmartPtr<WzDbSolid> pSolid = WzDbSolid::createObject();
    // The head is a triangle: the solid takes four corners, so the tip is given twice. Its base is
    // one third of its length, so size 0.18 gives a base 0.06 wide. The direction sets the length
    // unnormalised and has to be a unit vector.
    pSolid->setPointAt(0, base + p * (size / 6.0));
    pSolid->setPointAt(1, base - p * (size / 6.0));
    pSolid->setPointAt(2, tip);
    pSolid->setPointAt(3, tip);
    pSolid->setColor(s->dimclrd());
    pSolid->setTransparency(transparency);
    entities.push_back(pSolid);
}

void WzDimRecomputor::addArrowhead1(const WzGePoint3d& tip, const WzGeVector3d& direction, WzDimEntityList& entities,
                                    const WzDbDimStyleTableRecord* s)
{
    if (s->dimsd1()) return;
    addArrowhead(tip, direction, entities, s, s->arrowBlockId(0));
}

void WzDimRecomputor::addArrowhead2(const WzGePoint3d& tip, const WzGeVector3d& direction, WzDimEntityList& entities,
                                    const WzDbDimStyleTableRecord* s)
{
    if (s->dimsd2()) return;
    addArrowhead(tip, direction, entities, s, s->arrowBlockId(1));
}

bool WzDimRecomputor::isZeroLengthArrowName(const WzString& name)
{
    const WzString bare = bareArrowName(name);
    // The whole bare name has to match, without regard to case: "_DOTSMALL" counts as zero length,
    // "Dot" does not.
    for (const char16_t* zero : {u"None", u"Oblique", u"ArchTick", u"DotSmall", u"Integral", u"Small"})
        if (sameNoCase(bare, zero)) return true;
    return false;
}

bool WzDimRecomputor::isZeroLengthArrow(const WzDbObjectId& block)
{
    // A null block means the default filled arrowhead, which does take up length on the line.
    if (block.isNull()) return false;
    return isZeroLengthArrowName(symbolRecordName(block));
}

WzSmartPtr<WzDbMText> WzDimRecomputor::makeMeasurementMText(const WzDbDimStyleTableRecord* s)
{
    WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
    // Comes before the other setters, so that the values taken from the style and the dimension
    // replace the database defaults and not the other way round.
    if (database) pText->applyDatabaseDefaults(database);
    WzDbObjectId style = s->dimtxsty();
    WzSmartPtr<WzDbTextStyleTableRecord> pStyle;
    if (!style.isNull())
    {
        WzDbObjectPtr pObject;
        if (style.openObject(pObject, WzDb::kForRead, false) == eOk)
            pStyle = tryCast<WzDbTextStyleTableRecord>(pObject.get());
    }
    // Reached when the style's text style is null, cannot be opened or is not a text style record.
    // The id is replaced along with the record, so the id given to setTextStyle below belongs to
    // the record the height is read from.
    if (!pStyle && database)
    {
        style = database->firstTextStyleId();
        WzDbObjectPtr pObject;
        if (!style.isNull() && style.openObject(pObject, WzDb::kForRead, false) == eOk)
            pStyle = tryCast<WzDbTextStyleTableRecord>(pObject.get());
    }
    if (pStyle) pText->setTextStyle(style);
    pText->setWidth(0.0);
    pText->setColor(s->dimclrt());
    pText->setTransparency(transparency);
    double height = 0.0;
    const double fixed = pStyle ? pStyle->textHeight() : 0.0;
    // A fixed height in the text style takes precedence over DIMTXT and is scaled only for
    // annotative dimensions. With a fixed height of 0.2 and DIMSCALE 48 the text is 9.6 high when
    // annotative and 0.2 otherwise. With no fixed height, DIMTXT times DIMSCALE applies.
    if (std::fabs(fixed) > 1e-10)
        height = annotative ? fixed * s->dimscale() : fixed;
    else
        height = s->dimtxt() * s->dimscale();
    // A zero, negative or non-finite height is not passed on; the text then keeps the height it
    // already had.
    if (height > 0.0 && std::isfinite(height)) pText->setTextHeight(height);
    pText->setAttachment(5);
    pText->setLineSpacingStyle(lineSpacingStyle == 2 ? 2 : 1);
    // A factor outside 0.25 to 4 becomes 1. This also covers NaN and the zero that the field holds
    // before getDimParams has run.
    pText->setLineSpacingFactor(lineSpacingFactor >= 0.25 && lineSpacingFactor <= 4.0 ? lineSpacingFactor : 1.0);
    pText->setLineWeight(lineWeight);
    if (textFill != 0)
    {
        pText->setBackgroundFill(true);
        // The fill setting is tested bit by bit: any non-zero value turns the fill on, bit 0
        // selects the background colour and bit 1 the dimension's own fill colour.
        if (textFill & 1) pText->setUseBackgroundColor(true);
        pText->setBackgroundScaleFactor(database && database->getMEASUREMENT() == 1 ? 1.1 : 1.25);
        if (textFill & 2) pText->setBackgroundFillColor(textFillColor);
    }
    // Replaces the zero width set above only when a usable width was stored with the dimension.
    if (textDefinedWidth > 0.0 && std::isfinite(textDefinedWidth)) pText->setWidth(textDefinedWidth);
    return pText;
}

WzSmartPtr<WzDbMText> WzDimRecomputor::makeDimensionMText(const WzDbDimStyleTableRecord* s)
{
    if (dimText == WzString(u" ")) return WzSmartPtr<WzDbMText>();
    WzSmartPtr<WzDbMText> pText = makeMeasurementMText(s);
    pText->setLocation(WzGePoint3d(textPosition.x, textPosition.y, 0.0));
    std::u16string contents = buildMeasurementText(s);
    // The overline and underline codes are translated only when the user has entered a text; a
    // plain measured value is passed on as formatted.
    if (dimText.getLength() > 0) contents = wzdimfmt::overlineUnderlineCodes(contents);
    pText->setContents(fromU16(contents));
    return pText;
}

void WzDimRecomputor::addTextBox(const WzDbDimStyleTableRecord* s, WzDbMText* pText, WzDimEntityList& entities)
{
    const double gap = s->dimgap() * s->dimscale();
    if (!(gap < 0.0) || !pText) return;
    const WzGeVector3d direction = pText->direction();
    // The text is measured lying along the x axis so that its extents fit it closely. Extents of a
    // turned text would be those of the larger upright box around it.
    pText->setDirection(WzGeVector3d(1.0, 0.0, 0.0));
    WzGeExtents3d box;
    const bool measured = wzdimtext::measureMText(pText, database, box);
    // Restored before the result is checked, so a failed measurement also leaves the text with its
    // own direction.
    pText->setDirection(direction);
    if (!measured) return;
    const double grow = std::fabs(gap);
    const WzGePoint3d lo(box.minPoint().x - grow, box.minPoint().y - grow, 0.0);
    const WzGePoint3d hi(box.maxPoint().x + grow, box.maxPoint().y + grow, 0.0);
    const WzGePoint3d at = pText->location();
    const double angle = std::atan2(direction.y, direction.x);
    const double c = std::cos(angle), sn = std::sin(angle);
    // Turns a corner of the level box about the text's location to the real text angle. For a text
    // at the origin turned by 90 degrees, corner (1.1, 0.3) goes to (-0.3, 1.1).
    const auto turn = [&](double x, double y) {
        const double dx = x - at.x, dy = y - at.y;
        return WzGePoint3d(at.x + dx * c - dy * sn, at.y + dx * sn + dy * c, 0.0);
    };
    const WzGePoint3d corners[4] = {turn(lo.x, lo.y), turn(hi.x, lo.y), turn(hi.x, hi.y), turn(lo.x, hi.y)};
    for (int i = 0; i < 4; ++i)
    {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(corners[i]);
        pLine->setEndPoint(corners[(i + 1) % 4]);
        pLine->setColor(s->dimclrd());
        pLine->setLineWeight(s->dimlwd());
        pLine->setLinetype(linetypeId);
        pLine->setLinetypeScale(linetypeScale);
        entities.push_back(pLine);
    }
}

void WzDimRecomputor::makeInspectionMTexts(WzSmartPtr<WzDbMText>& label, WzSmartPtr<WzDbMText>& rate,
                                           const WzDbDimStyleTableRecord* s)
{
    // Both outputs are cleared first, so a text that is not shown comes back null even if the
    // caller passed in an old one.
    label = nullptr;
    rate = nullptr;
    if (!inspection) return;
    if (inspectionFlags & 0x10)
    {
        label = makeMeasurementMText(s);
        label->setContents(inspectionLabel);
    }
    if (inspectionFlags & 0x20)
    {
        rate = makeMeasurementMText(s);
        rate->setContents(inspectionRate);
    }
}

void WzDimRecomputor::addInspectionFrame(const WzDbDimStyleTableRecord* s, WzRecomputorEngine& engine,
                                         WzDimEntityList& entities)
{
    // The engine's text extents, gap, middle and direction have to be set by now; the layout is
    // computed from them.
    if (!inspection) return;
    const double signedGap = s->dimgap() * s->dimscale();
    const double g2 = 2.0 * std::fabs(signedGap);
    const auto widthOf = [](const WzGeExtents3d& box) { return box.isValidExtents() ? wzExtentsWidth(box) : 0.0; };
    const bool label = (inspectionFlags & 0x10) != 0, rate = (inspectionFlags & 0x20) != 0;
    const double wl = label ? widthOf(engine.labelExtents) : 0.0, wv = widthOf(engine.textExtents);
    const double wr = rate ? widthOf(engine.rateExtents) : 0.0;
    const double W = engine.inspectionTextsWidth();
    const double H = engine.inspectionTextsHeight() + 2.0 * engine.textGap;
    // Taken as a copy because textMiddle is overwritten below with the middle of the value alone,
    // while the frame stays centred on the old point. A second call could therefore lay everything
    // out around a shifted centre.
    const WzGePoint3d c(engine.textMiddle.x, engine.textMiddle.y, 0.0);
    WzGeVector3d d = engine.textDirection;
    // A zero or non-finite direction counts as horizontal, so no NaN gets into the frame's points.
    const double angle = (d.x == 0.0 && d.y == 0.0) || !std::isfinite(d.x) || !std::isfinite(d.y)
                             ? 0.0
                             : std::atan2(d.y, d.x);
    const double cs = std::cos(angle), sn = std::sin(angle);
    // Frame coordinates (along the text, across it) to the plane.
    const auto at = [&](double x, double y) {
        const double dx = x - c.x, dy = y - c.y;
        return WzGePoint3d(c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs, 0.0);
    };
    const double x0 = c.x - W / 2.0, top = c.y + H / 2.0, bottom = c.y - H / 2.0;
    double x = x0;
    if (label)
    {
        // The running x is the left edge of the next text. With label, value and rate widths of 1,
        // 2 and 1 and g2 of 0.2, the middles lie 0.5, 2.2 and 3.9 from x0, and the dividers 1.1
        // and 3.3, halfway through the spaces.
        engine.labelPosition = at(x + wl / 2.0, c.y);
        x += wl + g2;
    }
    const double afterLabel = x0 + wl + g2 / 2.0;
    engine.textMiddle = at(x + wv / 2.0, c.y);
    x += wv;
    const double afterValue = x + g2 / 2.0;
    if (rate) engine.ratePosition = at(x + g2 + wr / 2.0, c.y);

    const auto frameLine = [&](const WzGePoint3d& from, const WzGePoint3d& to) {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(from);
        pLine->setEndPoint(to);
        pLine->setColor(s->dimclrd());
        pLine->setLineWeight(s->dimlwd());
        pLine->setLinetype(linetypeId);
        pLine->setLinetypeScale(linetypeScale);
        entities.push_back(pLine);
    };
    // The low two bits choose the frame: 0 draws none, bit 0 gives round ends, and bit 1 alone
    // gives pointed ends.
    const int shape = inspectionFlags & 0x3;
    if (shape != 0)
    {
        frameLine(at(x0, top), at(x0 + W, top));
        frameLine(at(x0, bottom), at(x0 + W, bottom));
        if (label) frameLine(at(afterLabel, bottom), at(afterLabel, top));
        if (rate) frameLine(at(afterValue, bottom), at(afterValue, top));
        if (shape & 0x1)
        {
            constexpr double kPi = 3.14159265358979323846, kTwoPi = 2.0 * kPi;
            const auto roundEnd = [&](double cx, double from, double to) {
                WzSmartPtr<WzDbArc> pArc = WzDbArc::createObject();
                pArc->setCenter(at(cx, c.y));
                pArc->setRadius(H / 2.0);
                // Two full turns are added before the remainder because fmod keeps the sign of its
                // argument and the text angle can be as low as -180 degrees. An end of 450 degrees
                // on a level text comes out as 90.
                pArc->setStartAngle(std::fmod(from + angle + 2.0 * kTwoPi, kTwoPi));
                pArc->setEndAngle(std::fmod(to + angle + 2.0 * kTwoPi, kTwoPi));
                pArc->setColor(s->dimclrd());
                pArc->setLineWeight(s->dimlwd());
                pArc->setLinetype(dimLineLinetypeId);
                pArc->setLinetypeScale(linetypeScale);
                entities.push_back(pArc);
            };
            if (H > 0.0)
            {
                // Arcs run counterclockwise, so this one goes from the top line through the far
                // left to the bottom line. With half the height as radius it meets both lines
                // exactly at x0.
                roundEnd(x0, kPi / 2.0, 3.0 * kPi / 2.0);
                roundEnd(x0 + W, 3.0 * kPi / 2.0, 5.0 * kPi / 2.0);
            }
        }
        else
        {
            // The point lies half the height beyond the end of the lines, so both edges slope at
            // 45 degrees to the text.
            frameLine(at(x0 - H / 2.0, c.y), at(x0, top));
            frameLine(at(x0 - H / 2.0, c.y), at(x0, bottom));
            frameLine(at(x0 + W + H / 2.0, c.y), at(x0 + W, top));
            frameLine(at(x0 + W + H / 2.0, c.y), at(x0 + W, bottom));
        }
    }
    else if (signedGap < 0.0)
    {
        // The gap is negative here, so adding it moves the left side outwards. With a gap of -0.1
        // and W of 4 the box runs from x0 - 0.1 to x0 + 4.1. H already includes the margin above
        // and below.
        const double left = x0 + signedGap, right = left + W + g2;
        frameLine(at(left, bottom), at(right, bottom));
        frameLine(at(right, bottom), at(right, top));
        frameLine(at(right, top), at(left, top));
        frameLine(at(left, top), at(left, bottom));
    }
}

void WzDimRecomputor::addInspectionTexts(const WzDbDimStyleTableRecord* s, WzRecomputorEngine& engine,
                                         WzDbMText* pValue, const WzSmartPtr<WzDbMText>& label,
                                         const WzSmartPtr<WzDbMText>& rate, const WzGeVector3d& direction,
                                         WzDimEntityList& entities)
{
    // The frame lies along the texts it holds, also where a text rotation
    // turned them away from the engine's direction.
    const WzGeVector3d engineDirection = engine.textDirection;
    engine.textDirection = direction;
    addInspectionFrame(s, engine, entities);
    // Only the direction is put back; the label, value and rate positions that the frame has set
    // in the engine remain.
    engine.textDirection = engineDirection;
    // Built after the frame, because addInspectionFrame is what fills in these three positions.
    const std::pair<WzDbMText*, WzGePoint3d> texts[3] = {
        {pValue, engine.textMiddle}, {label.get(), engine.labelPosition}, {rate.get(), engine.ratePosition}};
    for (const auto& [pText, at] : texts)
        if (pText)
        {
            pText->setDirection(direction);
            pText->setLocation(at);
            entities.push_back(WzSmartPtr<WzDbEntity>(pText));
        }
}

void WzDimRecomputor::clipSegmentToBox(const WzGePoint3d& a, const WzGePoint3d& b, const WzGeExtents3d& box,
                                       std::vector<WzGePoint2d>& points)
{
    const double x0 = box.minPoint().x, x1 = box.maxPoint().x, y0 = box.minPoint().y, y1 = box.maxPoint().y;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The guard keeps a vertical segment out of the division by dx; its crossings are found by the
    // horizontal sides below.
    if (std::fabs(dx) > 1e-10)
        for (const double x : {x0, x1})
        {
            if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
            const double y = a.y + (x - a.x) / dx * dy;
            if (y >= y0 && y <= y1) points.emplace_back(x, y);
        }
    if (std::fabs(dy) > 1e-10)
        for (const double y : {y0, y1})
        {
            if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
            const WzGePoint2d p(a.x + (y - a.y) / dy * dx, y);
            if (p.x < x0 || p.x > x1) continue;
            // A segment through a corner meets two sides at one point. From (0, 0) to (2, 2) with
            // a box starting at (1, 1), x0 and y0 both give (1, 1), and the second is dropped. The
            // list is not cleared here, so points already in it are compared as well.
            const bool known = std::any_of(points.begin(), points.end(), [&](const WzGePoint2d& q) {
                return q.isEqualTo(p);
            });
            if (!known) points.push_back(p);
        }
}

// The line is returned without being added to a list, so the caller has to append it.
WzSmartPtr<WzDbEntity> WzDimRecomputor::dimLine(const WzGePoint3d& from, const WzGePoint3d& to,
                                                const WzDbDimStyleTableRecord* s) const
{
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setStartPoint(from);
    pLine->setEndPoint(to);
    pLine->setColor(s->dimclrd());
    pLine->setLineWeight(s->dimlwd());
    pLine->setLinetype(dimLineLinetypeId);
    pLine->setLinetypeScale(linetypeScale);
    pLine->setTransparency(transparency);
    return pLine;
}

WzDbObjectId WzDimRecomputor::defpointsLayerId() { return database ? database->defpointsLayerId(true) : WzDbObjectId(); }

void WzDimRecomputor::addDefinitionPoint(const WzGePoint3d& at, WzDimEntityList& entities)
{
    WzSmartPtr<WzDbPoint> pPoint = WzDbPoint::createObject();
    pPoint->setPosition(at);
    const WzDbObjectId layer = defpointsLayerId();
    // Without a database the layer id is null, and the point keeps the layer it was created with.
    if (!layer.isNull()) pPoint->setLayer(layer, true, true);
    pPoint->setColorIndex(0);
    pPoint->setTransparency(transparency);
    entities.push_back(pPoint);
}

void WzDimRecomputor::setBreakIndex(WzDbEntity* pEntity, int index)
{
    // Only manual breaks read them: kept while the dimension has break data.
    if (splitForBreaks && pEntity) breakIndexes.emplace_back(pEntity, index);
}
