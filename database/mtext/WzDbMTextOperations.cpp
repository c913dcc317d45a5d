// The entity operations of a multiline text: plane and coordinate system,
// database defaults, transformation, the close step, the audit, the loading
// of a scale's data and the field hooks.

#include <cmath>
#include <utility>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/audit/WzAuditInfo.h"
#include "database/fields/WzDbField.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzMTextLayoutHelpers.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbTextImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
// Moves, checks and explodes a multiline text and keeps its contents, scale data and layout in
// step. A transformation runs through transformData once for each scale's data and last for the
// own data, so that the text ends up holding its own values. The close step fills in a missing
// style, drops outdated layout and then refreshes the contents from a text field; setting a field
// copies its text at once. The audit reports a bad value first and overwrites it only when fixing
// is on. Loading a scale's data goes the other way, from the scale record into the own fields.
WzDbMTextImpl* mtMtextOf(const WzDbMText* p) { return static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p)); }

// A vector of almost no length, or of a length that is not finite, comes back unchanged, so a
// matrix that flattens an axis causes no division by zero and no exception. Otherwise (0, 3, 4)
// with length 5 becomes (0, 0.6, 0.8).
WzGeVector3d mtUnitOrSelf(const WzGeVector3d& v)
{
    const double l = v.length();
    return l > 1e-10 && std::isfinite(l) ? WzGeVector3d(v.x / l, v.y / l, v.z / l) : v;
}
} // namespace

void WzDbMTextImpl::transformData(const WzGeMatrix3d& xform, bool mirrorText)
{
    // The axes are copied before the members are overwritten: the mirror test further down needs
    // the reading direction and the normal as they were before the matrix.
    const WzGeVector3d x = m_direction;
    const WzGeVector3d oldNormal = m_normal;
    const WzGeVector3d y = m_normal.crossProduct(m_direction);
    m_location.transformBy(xform);
    WzGeVector3d tx = x, ty = y, tn = m_normal;
    tx.transformBy(xform);
    ty.transformBy(xform);
    tn.transformBy(xform);
    // One factor, measured along the world x axis, serves for all sizes. That suits a matrix that
    // scales alike in all directions: with a factor of 2 a height of 2.5 becomes 5 and a width of
    // 10 becomes 20.
    WzGeVector3d unitX(1.0, 0.0, 0.0);
    unitX.transformBy(xform);
    const double scale = unitX.length();
    if (std::isfinite(scale))
    {
        m_textHeight *= scale;
        m_width *= scale;
        if (columns().m_columnType != 0) editColumns().m_columnWidth *= scale;
    }
    tx = mtUnitOrSelf(tx);
    tn = mtUnitOrSelf(tn);
    m_direction = tx;
    m_normal = tn;
    // Before the matrix, direction, y and normal are right-handed, so the triple product is
    // positive. Mirroring x gives (-1,0,0), (0,1,0) and (0,0,1): the cross product is (0,0,-1) and
    // the result -1. Only the sign counts, so ty need not be a unit vector.
    const bool mirrored = tx.crossProduct(ty).dotProduct(tn) < 0.0;
    if (!mirrored) return;
    if (mirrorText)
    {
        // The y axis is not stored but derived as normal × direction. Turning the normal over
        // makes the derived axis agree with the mirrored one: (0,0,-1) × (-1,0,0) is (0,1,0)
        // again.
        m_normal = -tn;
        return;
    }
    // The text keeps reading forward: a reversed reading direction turns
    // back with the attachment's column swapped, an upside-down text keeps
    // its direction with the attachment's row swapped.
    WzGeVector3d before = x, after = tx;
    // Each direction is laid into its own plane, the old one by the old normal and the new one by
    // the new normal, so that the two can be compared by x and y alone.
    before.transformBy(WzGeMatrix3d::worldToPlane(oldNormal));
    after.transformBy(WzGeMatrix3d::worldToPlane(tn));
    if (mtextIsHorizontalMirror(before.x, before.y, after.x, after.y))
    {
        m_direction = -tx;
        m_attachment = std::uint8_t(mtextMirroredHorizontally(m_attachment));
    }
    else
        m_attachment = std::uint8_t(mtextMirroredVertically(m_attachment));
}

WzResult WzDbMText::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbMTextImpl* p = static_cast<const WzDbMTextImpl*>(requireReadOpen());
    const WzGeVector3d d = direction();
    // location() and direction() follow the current annotation scale, while the normal comes from
    // the text itself. The second axis is normal × direction: (0,0,1) × (1,0,0) gives (0,1,0).
    plane = WzGePlane(location(), d, p->m_normal.crossProduct(d));
    planarity = 1;
    return eOk;
}

void WzDbMText::getEcs(WzGeMatrix3d& ecs) const
{
    ecs = WzGeMatrix3d::planeToWorld(static_cast<const WzDbMTextImpl*>(requireReadOpen())->m_normal);
}

void WzDbMText::subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents)
{
    WzDbEntity::subSetDatabaseDefaults(pDb, doSubents);
    if (!pDb) return;
    // The field is read directly because textStyle() fills an empty id with the database's first
    // style, which would hide that no style has been chosen.
    if (mtMtextOf(this)->m_textStyleId.isNull()) setTextStyle(pDb->getTEXTSTYLE());
    const double size = pDb->getTEXTSIZE();
    // The negated comparison also catches a height that is NaN. A TEXTSIZE that is zero, negative
    // or not finite is passed over, since setTextHeight would throw on it.
    if (!(textHeight() > 0.0) && size > 0.0 && std::isfinite(size)) setTextHeight(size);
}

namespace
{
// Each scale's data and then the own data follow the matrix.
void mtTransformMText(WzDbMText* pText, WzDbMTextImpl* p, const WzGeMatrix3d& xform, bool mirrorText)
{
    p->clearLayoutCache();
    // Only an annotative text with a data set has a list to walk. For other texts the pointer
    // stays null and just the own data are transformed.
    WzDbContextDataList* pList =
        WzDbTextImpl::isAnnotative(p) && p->contextDataSet()
            ? p->contextDataSet()->findCollection(WzString(kWzAnnotationScalesCollection))
            : nullptr;
    if (pList)
    {
        // The text itself serves as the workspace: each scale's data are loaded into it,
        // transformed there and taken back. The own data are therefore put aside first and
        // restored after the loop.
        WzDbMTextObjectContextDataImpl own;
        own.takeFrom(*p);
        const double height = p->m_textHeight;
        for (std::size_t i = 0; i < pList->size(); ++i)
        {
            const WzDbObjectContextDataPtr pAny = pList->entry(i).m_pData;
            const auto* pData = dynamic_cast<const WzDbMTextObjectContextData*>(pAny.get());
            if (!pData) continue;
            // transformData multiplies the height on every pass, so it starts afresh for each
            // scale. With height 3 and a factor of 2, the second scale would otherwise begin at 6.
            p->m_textHeight = height;
            auto* c = static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pData));
            c->giveTo(*p);
            p->transformData(xform, mirrorText);
            c->takeFrom(*p);
        }
        p->m_textHeight = height;
        own.giveTo(*p);
    }
    // This pass comes last so that the text keeps its own transformed values and the height is
    // scaled once in the end.
    p->transformData(xform, mirrorText);
    transformXData(pText, xform);
}
} // namespace

WzResult WzDbMText::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbMTextImpl* p = mtMtextOf(this);
    requireWriteOpen(true, true);
    // The mirroring rule is the database's MIRRTEXT setting, so a text without a database is
    // refused before anything is changed.
    if (!p->m_pDatabase) return eNoDatabase;
    mtTransformMText(this, p, xform, p->m_pDatabase->getMIRRTEXT());
    return eOk;
}

WzResult WzDbMText::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    const WzDbMTextImpl* p = static_cast<const WzDbMTextImpl*>(requireReadOpen());
    // Checked before cloning: transformData takes a single scale factor, which cannot express a
    // matrix that stretches one axis more than another.
    if (!xform.isUniScaledOrtho()) return eExplodeBeforeTransform;
    const WzSmartPtr<WzDbMText> pText = checkedCast<WzDbMText>(cloneObject().get());
    if (!pText) return eNotApplicable;
    // The copy belongs to no database yet: it mirrors as this text would.
    mtTransformMText(pText.get(), mtMtextOf(pText.get()), xform, p->m_pDatabase && p->m_pDatabase->getMIRRTEXT());
    pCopy = WzSmartPtr<WzDbEntity>(pText.get());
    return eOk;
}

void WzDbMText::subClose()
{
    WzDbEntity::subClose();
    WzDbMTextImpl* p = mtMtextOf(this);
    WzDbDatabase* pDb = p->m_pDatabase;
    // Both flags hold for one close only. They are read and reset together, so a later close falls
    // back to the normal handling even if this one finds nothing modified.
    const bool keepContents = std::exchange(p->m_bKeepContentsAtClose, false);
    // A layout carried to the text's place by its setters is current, unless
    // the close gives the text a style or field text.
    bool keepLayout = std::exchange(p->m_keepLayoutAtClose, false) && !hasFields();
    // A new text of a database takes the current style.
    if (pDb && !pDb->isReadingFile() && p->isSet(WzDbObjectImpl::kNewlyCreated) && !isUndoing() &&
        !p->m_id.isNull() && !p->m_id.isErased() && p->m_textStyleId.isNull())
    {
        // The kept layout was made without this style, so it must not survive the change.
        p->m_textStyleId = pDb->getTEXTSTYLE();
        keepLayout = false;
    }
    if (p->isSet(WzDbObjectImpl::kModified))
    {
        p->m_convertedContents = WzString();
        // The layout is dropped before the field text is fetched. A text with fields never keeps
        // it, because keepLayout is false as soon as hasFields() is true.
        if (!keepLayout) p->clearLayoutCache();
        // A text read from a file shows the field text it was saved with.
        // The contents a save made for an older file are the ones it writes.
        if (pDb && !pDb->isReadingFile() && !isUndoing() && !keepContents) p->showFieldText(this);
    }
}

// --- audit ---------------------------------------------------------------------------------------

void WzDbMTextImpl::audit(WzDbObject* pObject, WzAuditInfo* pInfo)
{
    WzDbEntityImpl::audit(pObject, pInfo);
    if (!pInfo) return;
    const bool fix = pInfo->fixErrors();
    int found = 0;
    // Each finding is passed on and counted here, whether or not it gets repaired; the count feeds
    // the totals at the end.
    auto report = [&](const WzString& value, const WzString& validation, const WzString& fixed) {
        pInfo->reportError(pObject, value, validation, fixed);
        ++found;
    };
    if (m_lineSpacingStyle != 1 && m_lineSpacingStyle != 2)
    {
        // The message is built before the repair below, so it names the value that was found and
        // not its replacement.
        report(formatMessageArgs(eLineSpacingStyle, int(m_lineSpacingStyle)), formatMessageArgs(eNotEitherOr, 1, 2),
               formatMessageArgs(eSetToInteger, 1));
        if (fix) m_lineSpacingStyle = 1;
    }
    if (m_attachment == 0 || m_attachment > 9)
    {
        report(formatMessageArgs(eAttachmentPoint, int(m_attachment)), formatMessageArgs(eNotIntegerRange, 1, 9),
               formatMessageArgs(eSetToInteger, 1));
        if (fix) m_attachment = 1;
    }
    if (m_flowDirection == 0 || m_flowDirection > 5)
    {
        report(formatMessageArgs(eDrawingDirection, int(m_flowDirection)), formatMessageArgs(eNotIntegerRange, 1, 5),
               formatMessageArgs(eSetToInteger, 5));
        if (fix) m_flowDirection = 5;
    }
    // A null id is judged by the database's first style, the one textStyle() would put in its
    // place. It is reported only if that style is not usable either.
    WzDbObjectId styleId = m_textStyleId;
    if (styleId.isNull() && m_pDatabase) styleId = m_pDatabase->firstTextStyleId();
    bool styleValid = false;
    {
        WzDbObjectPtr pStyle;
        // The style counts as valid only if it opens, is a text style record and does not stand
        // for a shape file. Failing at any of these steps leaves styleValid false.
        if (!styleId.isNull() && styleId.openObject(pStyle, WzDb::kForRead) == eOk && pStyle)
            if (const auto* pRecord = dynamic_cast<const WzDbTextStyleTableRecord*>(pStyle.get()))
                styleValid = !pRecord->isShapeFile();
    }
    if (!styleValid)
    {
        report(formatMessageArgs(eTextStyle, WzDbObjectId::handleText(styleId).chars()),
               WzString(messageText(eInvalid)), WzString(messageText(eSetToDefault)));
        if (fix)
        {
            if (!m_pDatabase) throw WzError(eNoDatabase);
            m_textStyleId = m_pDatabase->firstTextStyleId();
        }
    }
    const WzDbObjectId dictId = pObject->extensionDictionary();
    if (!dictId.isNull())
    {
        const WzString key(u"ACAD_MTEXT_RT");
        WzDbObjectPtr pDictObject;
        WzDbObjectId entryId;
        if (dictId.openObject(pDictObject, WzDb::kForRead) == eOk && pDictObject)
            if (const auto* pDict = dynamic_cast<const WzDbDictionary*>(pDictObject.get()))
                pDict->getAt(key, entryId);
        WzDbObjectPtr pEntry;
        // A missing entry is no error. Only an entry that opens and turns out not to be an xrecord
        // is reported.
        if (!entryId.isNull() && entryId.openObject(pEntry, WzDb::kForRead) == eOk && pEntry &&
            !dynamic_cast<const WzDbXrecord*>(pEntry.get()))
        {
            const WzRxClass* pClass = pEntry->dynamicClass();
            const WzString what =
                (pClass ? pClass->className() : WzString()) + WzString(u" ") + WzDbObjectId::handleText(entryId);
            report(formatMessageArgs(eExtensionDictionaryEntry, key.chars(), what.chars()),
                   WzString(messageText(eInvalid)), WzString(messageText(eRemoved)));
            if (fix)
            {
                // The read reference is let go before the same entry is opened for writing. The
                // entry and the dictionary are both released before the extension dictionary is
                // dropped if empty.
                pEntry = nullptr;
                if (entryId.openObject(pEntry, WzDb::kForWrite) == eOk && pEntry) pEntry->erase();
                pEntry = nullptr;
                pDictObject = nullptr;
                pObject->dropEmptyExtensionDictionary();
            }
        }
    }
    if (found == 0) return;
    pInfo->errorsFound(found);
    if (fix) pInfo->errorsFixed(found);
}

// --- scale data ----------------------------------------------------------------------------------

void WzDbMTextImpl::applyContextData(WzDbObject*, const WzDbObjectContextData* pData,
                                     const WzDbObjectContextData* pPrevious)
{
    const WzSmartPtr<WzDbMTextObjectContextData> pMText = checkedCast<WzDbMTextObjectContextData>(pData);
    const auto* c = static_cast<const WzDbMTextObjectContextDataImpl*>(WzDbObject::requireReadOpen(pMText.get()));
    // The height has no field of its own in the scale data, so it is converted by the ratio of the
    // scales. Going from scale 0.5 to 0.25, a height of 5 becomes 5 * 0.5 / 0.25 = 10. Without
    // previous data, or with a scale near zero, it stays.
    if (pPrevious)
    {
        const WzSmartPtr<WzDbAnnotScaleObjectContextData> pOther =
            checkedCast<WzDbAnnotScaleObjectContextData>(pPrevious);
        double s1 = 0.0, s2 = 0.0;
        if (pMText->getScale(s1) == eOk && pOther->getScale(s2) == eOk && std::fabs(s1) > 1e-10 &&
            std::fabs(s2) > 1e-10 && std::isfinite(s1) && std::isfinite(s2))
            m_textHeight = m_textHeight * s2 / s1;
    }
    m_attachment = c->m_attachment;
    m_direction = c->m_direction;
    m_location = c->m_location;
    m_actualWidth = c->m_actualWidth;
    m_actualHeight = c->m_actualHeight;
    m_definedHeight = c->m_definedHeight;
    m_width = c->m_definedWidth;
    // Data without columns leave a text without columns as it is.
    if (c->m_columnType == 0 && !columnsIfAny()) return;
    WzMTextColumnsData& columns = editColumns();
    columns.m_columnType = c->m_columnType;
    // With columns switched off only the type is taken over; the remaining column settings keep
    // their old values.
    if (columns.m_columnType == 0) return;
    columns.m_columnCount = c->m_columnCount;
    columns.m_columnWidth = c->m_columnWidth;
    columns.m_columnGutter = c->m_columnGutter;
    columns.m_columnAutoHeight = c->m_columnAutoHeight;
    columns.m_columnFlowReversed = c->m_columnFlowReversed;
    // Individual heights are kept only for type 2 without automatic height. In the other cases old
    // ones are cleared so that they cannot come back later.
    if (columns.m_columnAutoHeight || columns.m_columnType != 2)
    {
        columns.m_columnHeights.clear();
        return;
    }
    // The list gets one entry per column, at most 100, and none for a count of zero or less. With
    // count 3 and stored heights 4 and 5 the result is 4, 5, 0; surplus stored heights are
    // ignored.
    const std::size_t n = columns.m_columnCount > 0 ? std::size_t(std::min(columns.m_columnCount, 100)) : 0;
    columns.m_columnHeights.assign(n, 0.0);
    for (std::size_t i = 0; i < n && i < c->m_columnHeights.size(); ++i)
        columns.m_columnHeights[i] = c->m_columnHeights[i];
}

namespace
{
// Both explode operations draw the text into a collector, and the kind decides which entities come
// out. No collector for the kind means that the text cannot be exploded.
WzResult mtExplodeThrough(const WzDbMText* pText, WzGiDrawObjectForExplode::Kind kind,
                          WzArray<WzRxObjectPtr>& entities)
{
    WzDbObject::requireReadOpen(pText);
    const auto* p = static_cast<const WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pText));
    auto pCollector = WzGiDrawObjectForExplode::create(kind, p->m_pDatabase);
    if (!pCollector) return eCanNotExplodeEntity;
    pCollector->setTextStyleId(pText->textStyle());
    return pCollector->explodeEntity(const_cast<WzDbMText*>(pText), entities);
}
} // namespace

WzResult WzDbMText::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    return mtExplodeThrough(this, WzGiDrawObjectForExplode::kMText, entities);
}

WzResult WzDbMText::subExplodeGeometry(WzArray<WzRxObjectPtr>& entities) const
{
    return mtExplodeThrough(this, WzGiDrawObjectForExplode::kMTextGeometry, entities);
}

// --- field hooks ---------------------------------------------------------------------------------

namespace
{
WzDbMTextImpl* mtFieldHostOf(const WzDbMText* p) { return static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p)); }

// A null object, an object that is no field and a field that is no text field all give null, so
// the caller needs a single test.
const WzDbField* mtTextFieldWithChildren(const WzDbObject* pObject)
{
    const auto* pField = dynamic_cast<const WzDbField*>(pObject);
    return pField && pField->isTextField() ? pField : nullptr;
}
} // namespace

WzDbObjectId WzDbMText::setField(const WzString& name, WzDbObject* pField)
{
    requireWriteOpen();
    // The base class attaches the field first. The contents then follow at once for a text field,
    // while any other object leaves them alone.
    const WzDbObjectId id = WzDbObject::setField(name, pField);
    // The kept layout goes when the text is closed.
    if (const WzDbField* pText = mtTextFieldWithChildren(pField))
        mtFieldHostOf(this)->m_contents = pText->getFieldCode(WzDbField::kEvaluatedText);
    return id;
}

WzResult WzDbMText::removeField(const WzDbObjectId& fieldId)
{
    requireWriteOpen();
    return WzDbObject::removeFieldById(fieldId);
}

void WzDbMTextImpl::showFieldText(WzDbMText* pText)
{
    if (!pText->hasFields()) return;
    // Closing runs where nothing may be thrown: a "TEXT" entry that is no
    // field or does not open leaves the contents, and the host is told.
    try
    {
        const WzDbObjectPtr pEntry = pText->getField(WzString(u"TEXT"), WzDb::kForRead);
        if (!pEntry) return;
        const auto* pField = dynamic_cast<const WzDbField*>(pEntry.get());
        if (!pField) throw WzError(eNotThatKindOfClass);
        m_contents = pField->getFieldCode(WzDbField::kEvaluatedText);
    }
    catch (const WzError& error)
    {
        // The warning goes out through the database's host services; without a database or
        // services the error is dropped silently.
        if (WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr)
            pServices->warning(m_id.stub(), error.code());
    }
}
