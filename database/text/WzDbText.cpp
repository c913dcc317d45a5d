/*
 * Holds the single-line text entity's accessors and the record operations behind them, where
 * placement and height can differ by annotation scale. Getters take the value from the current
 * scale's context data when that is not the default one, and from the record otherwise; setters
 * write the data and, when it is the default or there is none, the record too. Thus the record
 * keeps the default scale's values. Changing a text only stores values: subClose() realigns it and
 * refreshes the string from its field when the text is closed. Coordinates are stored in the plane
 * of the normal, with one elevation shared by both points.
 */
#include "database/text/WzDbText.h"

#include <cmath>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/audit/WzAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/fields/WzDbField.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbTextImpl.h"
#include "database/text/WzDbTextScale.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbText, WzDbEntity, AcDbText)
WZ_DB_DEFINE_CREATOR(AcDbText, &WzDbText::pseudoConstructor)

namespace
{
constexpr double kTextTwoPi = 6.28318530717958647692;
constexpr double kTextPi = 3.14159265358979323846;
// 85 degrees.
constexpr double kMaxOblique = 1.4835298641951802;

// Requires the text to be open for reading; the setters go through writableText(), which requires
// write access before it hands out the record.
WzDbTextImpl* textImpl(const WzDbText* p)
{
    return static_cast<WzDbTextImpl*>(WzDbObject::requireReadOpen(p));
}

WzDbTextImpl* writableText(const WzDbText* p)
{
    p->requireWriteOpen(true, true);
    return static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(p));
}

// Points are stored as x and y in the plane of the normal; the record's elevation supplies the z,
// for points from context data as well.
WzGePoint3d textToWorld(const WzDbTextImpl* p, const WzGePoint2d& ocs)
{
    return wzcurves::ecsToWorld(p->m_normal, WzGePoint3d(ocs.x, ocs.y, p->m_elevation));
}
} // namespace

WzDbText::WzDbText(WzDbTextImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbText::WzDbText() : WzDbText(new WzDbTextImpl()) {}
WzSmartPtr<WzDbText> WzDbText::createObject() { return wzCreateObjectWithImpl<WzDbText, WzDbTextImpl>(); }
WzRxObjectPtr WzDbText::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// --- placement ---------------------------------------------------------------------------------

WzGePoint3d WzDbText::position() const
{
    const WzDbTextImpl* p = textImpl(this);
    const WzDbTextObjectContextDataPtr pData = wztext::nonDefaultScaleData(this, p);
    // The context data gives only x and y here; normal and elevation come from the record in
    // either case.
    return textToWorld(p, pData ? pData->position() : p->m_position);
}

void WzDbText::setPosition(const WzGePoint3d& position)
{
    WzDbTextImpl* p = writableText(this);
    const WzDbTextObjectContextDataPtr pData = wztext::scaleData(this, p);
    // The last argument picks the point: false for the position, true for the alignment point. The
    // world point is converted with the present normal, so the normal has to be set first.
    p->setPositionForContext(this, wzcurves::worldToEcs(p->m_normal, position), pData.get(), false);
}

WzGePoint3d WzDbText::alignmentPoint() const
{
    const WzDbTextImpl* p = textImpl(this);
    const WzDbTextObjectContextDataPtr pData = wztext::nonDefaultScaleData(this, p);
    return textToWorld(p, pData ? pData->alignmentPoint() : p->m_alignmentPoint);
}

void WzDbText::setAlignmentPoint(const WzGePoint3d& point)
{
    WzDbTextImpl* p = writableText(this);
    const WzDbTextObjectContextDataPtr pData = wztext::scaleData(this, p);
    p->setPositionForContext(this, wzcurves::worldToEcs(p->m_normal, point), pData.get(), true);
}

double WzDbText::rotation() const
{
    const WzDbTextImpl* p = textImpl(this);
    const WzDbTextObjectContextDataPtr pData = wztext::nonDefaultScaleData(this, p);
    return pData ? pData->rotation() : p->m_rotation;
}

void WzDbText::setRotation(double angle)
{
    WzDbTextImpl* p = writableText(this);
    // Done once, before the branches, so that the context data and the record receive the same
    // angle.
    angle = wztext::fileRotation(angle);
    const WzDbTextObjectContextDataPtr pData = wztext::scaleData(this, p);
    if (pData) pData->setRotation(angle);
    // A non-default scale must not touch the record, or the default scale's rotation would be
    // lost.
    if (!pData || pData->isDefault()) p->m_rotation = angle;
}

int WzDbText::horizontalMode() const
{
    const WzDbTextImpl* p = textImpl(this);
    const WzDbTextObjectContextDataPtr pData = wztext::nonDefaultScaleData(this, p);
    return pData ? pData->horizontalMode() : p->m_horizontalMode;
}

void WzDbText::setHorizontalMode(int mode)
{
    WzDbTextImpl* p = writableText(this);
    const WzDbTextObjectContextDataPtr pData = wztext::scaleData(this, p);
    if (pData) pData->setHorizontalMode(std::int16_t(mode));
    // The record keeps the mode in eight bits, so it must lie within 0 to 255; 256 would be stored
    // as 0.
    if (!pData || pData->isDefault()) p->m_horizontalMode = std::uint8_t(mode);
}

double WzDbText::height() const
{
    const WzDbTextImpl* p = textImpl(this);
    double current = 0.0, reference = 1.0;
    // Without scale ratios the stored height is the answer. Otherwise it is converted: a stored
    // 2.5 with reference 100 and current 50 reads as 2.5 * 100 / 50 = 5.
    if (!wztext::scaleRatios(this, p, current, reference)) return p->m_height;
    return p->m_height * reference / current;
}

void WzDbText::setHeight(double height)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative heights.
    // The test precedes write access, so a refused value leaves the text untouched.
    if (!(height > 0.0) || !std::isfinite(height)) throw WzError(eInvalidInput);
    WzDbTextImpl* p = writableText(this);
    double current = 0.0, reference = 1.0;
    // The inverse of height(): setting 5 with current 50 and reference 100 stores 50 * 5 / 100 =
    // 2.5, which height() reads back as 5.
    p->m_height = wztext::scaleRatios(this, p, current, reference) ? current * height / reference : height;
}

// --- plain fields ----------------------------------------------------------------------------------

void WzDbText::setNormal(const WzGeVector3d& normal)
{
    const double length = normal.length();
    // Rejects vectors too short to give a direction, and NaN or infinite ones, before the division
    // below.
    if (!(length > WzGeSettings::defaultTolerance.vectorValue) || !std::isfinite(length)) throw WzError(eInvalidInput);
    // Stored with unit length. The points keep their plane coordinates, so a new normal moves the
    // text in world space.
    writableText(this)->m_normal = normal / length;
}

WzGeVector3d WzDbText::normal() const { return textImpl(this)->m_normal; }
double WzDbText::thickness() const { return textImpl(this)->m_thickness; }
void WzDbText::setThickness(double thickness) { writableText(this)->m_thickness = thickness; }

void WzDbText::setOblique(double angle)
{
    if (!std::isfinite(angle)) throw WzError(eInvalidInput);
    // Brings the angle into the range from -pi up to, but not including, pi before the limit is
    // tested. An angle of 350 degrees becomes -10 and is accepted; 100 degrees stays 100 and is
    // refused.
    double reduced = angle - std::floor(angle / kTextTwoPi) * kTextTwoPi;
    if (reduced >= kTextPi) reduced -= kTextTwoPi;
    if (std::fabs(reduced) > kMaxOblique) throw WzError(eInvalidInput);
    writableText(this)->m_oblique = reduced;
}

double WzDbText::oblique() const { return textImpl(this)->m_oblique; }
void WzDbText::setWidthFactor(double factor) { writableText(this)->m_widthFactor = factor; }
void WzDbText::setWidthFactorRaw(double factor) { writableText(this)->m_widthFactor = factor; }
double WzDbText::widthFactor() const { return textImpl(this)->m_widthFactor; }

bool WzDbText::isMirroredInX() const { return (textImpl(this)->m_generationFlags & WzDbTextImpl::kBackward) != 0; }

void WzDbText::setMirroredInX(bool on)
{
    WzDbTextImpl* pImpl = writableText(this);
    // Changes one bit and keeps the others, so mirroring in x and in y are independent. The cast
    // is needed because the bit operators yield int.
    pImpl->m_generationFlags = std::uint8_t(on ? pImpl->m_generationFlags | WzDbTextImpl::kBackward
                                               : pImpl->m_generationFlags & ~WzDbTextImpl::kBackward);
}

bool WzDbText::isMirroredInY() const { return (textImpl(this)->m_generationFlags & WzDbTextImpl::kUpsideDown) != 0; }

void WzDbText::setMirroredInY(bool on)
{
    WzDbTextImpl* pImpl = writableText(this);
    pImpl->m_generationFlags = std::uint8_t(on ? pImpl->m_generationFlags | WzDbTextImpl::kUpsideDown
                                               : pImpl->m_generationFlags & ~WzDbTextImpl::kUpsideDown);
}

WzString WzDbText::textString() const { return textImpl(this)->m_textString; }

void WzDbText::setTextString(const WzString& text)
{
    writableText(this)->setTextString(this, text);
}

void WzDbText::setTextStyle(const WzDbObjectId& styleId)
{
    WzDbTextImpl* pImpl = writableText(this);
    pImpl->m_textStyleId = styleId;
    // A text outside a database adopts the style's database, which subClose() and
    // resolvedStyleId() need. A database already set is kept.
    if (!pImpl->m_pDatabase && !styleId.isNull()) pImpl->m_pDatabase = styleId.database();
}

WzDbObjectId WzDbText::textStyle() const { return textImpl(this)->m_textStyleId; }
int WzDbText::verticalMode() const { return textImpl(this)->m_verticalMode; }
void WzDbText::setVerticalMode(int mode) { writableText(this)->m_verticalMode = std::uint8_t(mode); }

// The vertical mode comes from the record alone, while the horizontal mode goes through
// horizontalMode() and so follows the current scale.
bool WzDbText::isDefaultAlignment() const
{
    const WzDbTextImpl* p = textImpl(this);
    return p->m_verticalMode == 0 && horizontalMode() == 0;
}

// --- entity operations --------------------------------------------------------------------------

WzResult WzDbText::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbTextImpl* p = textImpl(this);
    plane.set(position(), p->m_normal);
    planarity = 1;
    return eOk;
}

// Fills in only what is unset: a style or height the text already has is kept.
void WzDbText::subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents)
{
    WzDbEntity::subSetDatabaseDefaults(pDb, doSubents);
    if (!pDb) return;
    WzDbTextImpl* p = writableText(this);
    if (p->m_textStyleId.isNull())
    {
        p->m_textStyleId = pDb->getTEXTSTYLE();
        if (!p->m_pDatabase) p->m_pDatabase = p->m_textStyleId.database();
    }
    // Goes through setHeight() so that the scale ratio is applied to the default; a database text
    // size that is not positive therefore throws here.
    if (std::fabs(p->m_height) <= 1e-10) setHeight(pDb->getTEXTSIZE());
}

void WzDbText::subClose()
{
    WzDbEntity::subClose();
    // A text changed while open is aligned again (not while undone, erased or
    // read from a file; a text outside a database has nothing to measure with).
    WzDbTextImpl* p = static_cast<WzDbTextImpl*>(m_pImpl);
    // A text without a database also returns here, so the code below can use m_pDatabase without
    // testing it.
    if (!p->isSet(0x80) || isUndoing() || p->m_pDatabase == nullptr || p->m_pDatabase->isReadingFile()) return;
    if (m_pImpl->m_id.isNull() || m_pImpl->m_id.isErased()) return;
    // Closing runs where nothing may be thrown (a pointer's release): a text
    // that cannot be aligned (data of another class for its scale, a
    // negative advance) stays as it is and the host is told.
    try
    {
        adjustAlignment(nullptr);
    }
    catch (const WzError& e)
    {
        if (WzDbHostAppServices* pServices = p->m_pDatabase->appServices())
        {
            WzString text(u"Text not aligned: ");
            text += e.description();
            pServices->warning(text);
        }
    }
    // Reached also when the alignment failed, since that error was handled above; the two steps
    // have separate handlers so that one failure does not stop the other.
    if (!hasFields()) return;
    try
    {
        const WzDbObjectPtr pObject = getField(WzString(u"TEXT"), WzDb::kForWrite);
        // An object that is not a field gives a null pointer, and the string stays as it is.
        if (const auto* pField = dynamic_cast<const WzDbField*>(pObject.get()))
            p->m_textString = pField->getFieldCode(WzDbField::kEvaluatedText);
    }
    catch (const WzError& e)
    {
        // As above: the text keeps its string and the host is told.
        if (WzDbHostAppServices* pServices = p->m_pDatabase->appServices())
        {
            WzString text(u"Text field not read: ");
            text += e.description();
            pServices->warning(text);
        }
    }
}

namespace
{
// A "_text" field with children, as the text fields of texts are.
bool isTextFieldWithChildren(WzDbObject* pObject)
{
    // The cast gives null for a null pointer or another class, so callers can pass what they
    // opened without testing it.
    const auto* pField = dynamic_cast<const WzDbField*>(pObject);
    return pField && pField->isTextField();
}
} // namespace

WzDbObjectId WzDbText::setField(const WzString& name, WzDbObject* pField)
{
    requireWriteOpen();
    // The field is attached first and its evaluated text copied into the string afterwards; a
    // field of another kind leaves the string unchanged.
    const WzDbObjectId id = WzDbObject::setField(name, pField);
    if (isTextFieldWithChildren(pField))
        static_cast<WzDbTextImpl*>(m_pImpl)->m_textString =
            static_cast<const WzDbField*>(pField)->getFieldCode(WzDbField::kEvaluatedText);
    return id;
}

// Copies the field's evaluated text into the string before the field goes, so the text keeps
// showing its last value as plain text.
WzResult WzDbText::removeField(const WzDbObjectId& fieldId)
{
    requireWriteOpen();
    {
        // The inner scope releases the field before removeFieldById() works on it.
        const WzDbObjectPtr pObject = fieldId.open(WzDb::kForWrite);
        if (isTextFieldWithChildren(pObject.get()))
            static_cast<WzDbTextImpl*>(m_pImpl)->m_textString =
                static_cast<const WzDbField*>(pObject.get())->getFieldCode(WzDbField::kEvaluatedText);
    }
    return WzDbObject::removeFieldById(fieldId);
}

void WzDbText::copyContentsFrom(const WzRxObject* pSource)
{
    wzcurves::copyEntityContents(pSource, this);
    WzDbTextImpl* p = writableText(this);
    // The cast is unchecked, so the source must be a text.
    const WzDbTextImpl* s = textImpl(static_cast<const WzDbText*>(pSource));
    // copyTextFrom() uses the same helper, so a field added there is carried by both ways of
    // copying.
    wztext::copyTextFields(p, s);
}

// --- the record's operations ---------------------------------------------------------------------

WzString WzDbTextImpl::displayString(const WzDbText*) const { return m_textString; }

// Expects a point already in the plane of the normal. Its x and y go to the chosen point of the
// context data, and to the record's point when the data is the default or absent.
void WzDbTextImpl::setPositionForContext(WzDbText*, const WzGePoint3d& ocsPoint, WzDbTextObjectContextData* pData,
                                         bool isAlignment)
{
    const WzGePoint2d xy(ocsPoint.x, ocsPoint.y);
    if (pData)
    {
        if (isAlignment)
            pData->setAlignmentPoint(xy);
        else
            pData->setPosition(xy);
    }
    if (!pData || pData->isDefault()) (isAlignment ? m_alignmentPoint : m_position) = xy;
    // Stored in the record for every scale and for both points: after a position with z 0, setting
    // an alignment point with z 5 moves the position to elevation 5 too.
    m_elevation = ocsPoint.z;
}

void WzDbTextImpl::setTextString(WzDbObject* pObject, const WzString& text)
{
    // Escapes are decoded on entry, so \U+00B0 is stored as the degree sign; text without an
    // escape skips the decoder.
    m_textString = text.find(u"\\U+") >= 0 ? WzCharMapper::decodeUnicodeEscapes(text) : text;
    // A string set by hand replaces the field that made the text; the base
    // removal keeps the new string.
    if (pObject && pObject->hasFields() && !pObject->getFieldId(WzString(u"TEXT")).isNull())
        pObject->WzDbObject::removeField(WzString(u"TEXT"));
}

// Needs both a non-empty list of annotation scales and the annotative flag in the extended data;
// either one alone is not enough.
bool WzDbTextImpl::isAnnotative(const WzDbEntityImpl* pRecord)
{
    // Every text drawn asks: the name is made once.
    static const WzString kScales(kWzAnnotationScalesCollection);
    const WzDbContextDataSet* pSet = pRecord->contextDataSet();
    const WzDbContextDataList* pList = pSet ? pSet->findCollection(kScales) : nullptr;
    return pList && !pList->isEmpty() && pRecord->hasAnnotativeXDataFlag();
}

bool WzDbTextImpl::drawsPerViewport(const WzDbObject*) const { return isAnnotative(this); }

// Makes the record take over the values of another scale's data. Data of another class is ignored
// and the record stays as it is.
void WzDbTextImpl::applyContextData(WzDbObject*, const WzDbObjectContextData* pData,
                                    const WzDbObjectContextData* pPrevious)
{
    const auto* pText = dynamic_cast<const WzDbTextObjectContextData*>(pData);
    if (!pText) return;
    double a = 0.0, b = 0.0;
    // The height is converted only when both scales are known and not near zero, which also guards
    // the division. Going from scale 100 to 50, a height of 2.5 becomes 100 * 2.5 / 50 = 5;
    // otherwise the height is kept.
    if (pPrevious && pPrevious->getScale(b) == eOk && pData->getScale(a) == eOk && std::fabs(a) > 1e-10 &&
        std::fabs(b) > 1e-10)
        m_height = b * m_height / a;
    m_rotation = pText->rotation();
    m_position = pText->position();
    m_alignmentPoint = pText->alignmentPoint();
    m_horizontalMode = std::uint8_t(pText->horizontalMode());
}

// Replaces a null style by the database's first text style and keeps it in the record, so later
// calls return the same id. Without a database the result stays null.
WzDbObjectId WzDbTextImpl::resolvedStyleId()
{
    if (m_textStyleId.isNull() && m_pDatabase) m_textStyleId = m_pDatabase->firstTextStyleId();
    return m_textStyleId;
}

// Checks height, width factor, obliquing angle and style in turn. Each problem is reported whether
// or not it is to be fixed, and the values change only when fixing.
void WzDbTextImpl::audit(WzDbObject* pObject, WzAuditInfo* pInfo)
{
    WzDb2dEntityImpl::audit(pObject, pInfo);
    if (!pInfo) return;
    const bool fix = pInfo->fixErrors();
    int found = 0;
    const auto report = [&](const WzString& item, const WzString& validation, const WzString& fixed) {
        pInfo->reportError(pObject, item, validation, fixed);
        ++found;
    };
    // The negated comparison also catches NaN, here and for the width factor below.
    if (!(m_height > 1e-10))
    {
        // The report names the value the repair sets.
        const double size = m_pDatabase ? m_pDatabase->getTEXTSIZE() : 0.0;
        // Falls back to 1 when there is no database or its text size is not positive, so that the
        // repair cannot store another invalid height.
        const double repaired = size > 0.0 ? size : 1.0;
        report(formatMessageArgs(eHeight2, m_height), WzString(messageText(eNotPositive)),
               formatMessageArgs(eSetToReal, repaired));
        if (fix) m_height = repaired;
    }
    if (!(m_widthFactor > 1e-10))
    {
        report(formatMessageArgs(eWidthFactor, m_widthFactor), WzString(messageText(eNotPositive)),
               formatMessageArgs(eSetToReal, 1.0));
        if (fix) m_widthFactor = 1.0;
    }
    // A NaN or infinite angle cannot be reduced, so it takes the other branch and is reported as
    // it stands.
    if (std::isfinite(m_oblique))
    {
        // The reduced angle serves the test only. A stored 350 degrees counts as -10, passes, and
        // remains stored as 350.
        double reduced = m_oblique - std::floor(m_oblique / kTextTwoPi) * kTextTwoPi;
        if (reduced > kTextPi) reduced -= kTextTwoPi;
        if (std::fabs(reduced) > kMaxOblique)
        {
            // Limits and value are shown in degrees, although the angle is stored in radians.
            report(formatMessageArgs(eObliqueAngle, m_oblique * 180.0 / kTextPi),
                   formatMessageArgs(eNotAngleRange, -85.0, 85.0), formatMessageArgs(eSetToAngle, 0.0));
            if (fix) m_oblique = 0.0;
        }
    }
    else
    {
        report(formatMessageArgs(eObliqueAngle, m_oblique), formatMessageArgs(eNotAngleRange, -85.0, 85.0),
               formatMessageArgs(eSetToAngle, 0.0));
        if (fix) m_oblique = 0.0;
    }
    const WzDbObjectId styleId = resolvedStyleId();
    bool validStyle = false;
    try
    {
        WzDbObjectPtr pStyleObject;
        // Valid means that the id opens as a text style record which is not a shape-file style,
        // since such a style serves shapes and not text.
        if (!styleId.isNull() && styleId.openObject(pStyleObject, WzDb::kForRead, false) == eOk)
            if (const auto pStyle = tryCast<WzDbTextStyleTableRecord>(pStyleObject.get()))
                validStyle = !pStyle->isShapeFile();
    }
    catch (const WzError&)
    {
        // A style that cannot be opened counts as invalid and does not end the audit of the
        // remaining objects.
        validStyle = false;
    }
    if (!validStyle)
    {
        report(formatMessageArgs(eTextStyle, WzDbObjectId::handleText(styleId).chars()),
               WzString(messageText(eInvalid)), WzString(messageText(eSetToDefault)));
        // The default style comes from the database, so a text without one keeps the style it has.
        if (fix && m_pDatabase)
        {
            m_textStyleId = m_pDatabase->getTEXTSTYLE();
        }
    }
    pInfo->errorsFound(found);
    if (fix) pInfo->errorsFixed(found);
}

// Copies another text into this record: entity properties, then the text fields, then the
// per-scale data. The target must be an entity, and this record must be its own, because the scale
// data is copied for the pair of them.
void WzDbTextImpl::copyTextFrom(WzDbObject* pTarget, const WzDbText* pSource)
{
    auto* pEntity = static_cast<WzDbEntity*>(pTarget);
    pEntity->copyPropertiesFrom(pSource);
    const WzDbTextImpl* s = textImpl(pSource);
    wztext::copyTextFields(this, s);
    wztext::copyScaleData(pTarget, this, pSource, s);
}
