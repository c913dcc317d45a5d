// What a multileader does between edits: it takes the values of its style
// that it does not override, the database's defaults, rescales a record to a
// new annotation scale, lays its roots out again when it is closed after a
// change (and asks for its breaks), follows its style's changes and audits
// its linetype and text style.

#include <cmath>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/annotation/WzDbScale.h"
#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/leaders/WzDbBreakData.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/multileader/WzDbMLeaderRecompute.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace
{
// Counts runs of recomputeLayouts, one for each call however many records it lays out. It goes up
// before the layout starts, so a run that throws is counted too, while layouts started directly
// from a rescale or a style update are not.
std::uint64_t g_layoutRuns = 0;

WzDbMLeaderImpl* mlcImpl(const WzDbMLeader* p) { return static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p)); }

// A usable scale: finite and not within 1e-10 of 0.
bool mlcUsable(double s) { return std::isfinite(s) && std::fabs(s) > 1e-10; }

// 1 / the annotation scale of the current layout's current viewport; 1
// without one, or for a factor that is no usable scale.
double mlcViewportScale(WzDbDatabase* pDb)
{
    if (!pDb) return 1.0;
    try
    {
        WzDbObjectPtr pObject;
        if (pDb->currentLayoutId().openObject(pObject, WzDb::kForRead, false) != eOk) return 1.0;
        const WzSmartPtr<WzDbLayout> pLayout = tryCast<WzDbLayout>(pObject.get());
        if (!pLayout) return 1.0;
        WzDbObjectPtr pViewportObject;
        if (pLayout->currentViewportId().openObject(pViewportObject, WzDb::kForRead, false) != eOk) return 1.0;
        const WzSmartPtr<WzDbViewport> pViewport = tryCast<WzDbViewport>(pViewportObject.get());
        const WzSmartPtr<WzDbScale> pScale = pViewport ? pViewport->annotationScale() : WzSmartPtr<WzDbScale>();
        // A missing viewport or scale gives 0, which mlcUsable refuses, so the result is 1. A
        // ratio of 0.02 gives 50.
        const double factor = pScale ? pScale->scaleRatio() : 0.0;
        return mlcUsable(factor) ? 1.0 / factor : 1.0;
    }
    catch (const WzError&)
    {
        // A layout or viewport that cannot be read has no scale to give.
        return 1.0;
    }
}

// Tells the host of a layout that failed where nothing may be thrown.
void mlcWarnNotLaidOut(WzDbDatabase* pDb, const WzError& error)
{
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if (!pServices) return;
    WzString text(u"Multileader not laid out: ");
    text += error.description();
    pServices->warning(text);
}

// A null id and an object that cannot be opened both give a null pointer, which callers treat as
// having no style. An object of another class is not covered by that: it goes through checkedCast
// instead.
WzDbMLeaderStylePtr mlcOpenStyle(const WzDbObjectId& id, WzDb::OpenMode mode)
{
    if (id.isNull()) return WzDbMLeaderStylePtr();
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, mode, false) != eOk || !pObject) return WzDbMLeaderStylePtr();
    return checkedCast<WzDbMLeaderStyle>(pObject.get());
}
} // namespace

std::uint64_t mleaderLayoutRuns() noexcept { return g_layoutRuns; }

// --- rescale ---------------------------------------------------------------------------------

void WzDbMLeaderAnnotContextImpl::setScale(double newScale, const WzDbMLeader* pEntity)
{
    // A scale of 0 or not finite has no sizes to give: nothing changes.
    if (!std::isfinite(newScale) || newScale == 0.0) return;
    // The ratio needs the old scale, so it is taken before the new one is stored. From 1 to 2 it
    // is 2, and an arrowhead of 4 becomes 8.
    const double ratio = newScale / m_contextScale;
    m_contextScale = newScale;
    // A record read with a zero or non-finite scale has no ratio to carry its
    // sizes by: it takes the new scale and keeps its sizes.
    if (!std::isfinite(ratio) || ratio == 0.0) return;
    m_arrowheadSize *= ratio;
    m_textHeight *= ratio;
    m_landingGap *= ratio;
    MLContent_Block* pBlock = m_hasBlockContent ? blockContent() : nullptr;
    if (pBlock) pBlock->m_scale *= ratio;
    // Without roots the content hangs on nothing, so only the sizes change and the content stays
    // where it is.
    if (m_leaderRoots.isEmpty()) return;
    // The landings are rescaled before the moves below, which therefore work with the new lengths.
    for (std::uint32_t i = 0; i < m_leaderRoots.length(); ++i) m_leaderRoots[i].m_landingDistance *= ratio;
    if (std::fabs(ratio - 1.0) <= 1e-10) return;
    MLContent_Text* pText = m_hasTextContent ? textContent() : nullptr;
    WzDbMLeaderImpl* pLeader = pEntity ? static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(pEntity)) : nullptr;
    WzMLeaderRoot& last = m_leaderRoots[m_leaderRoots.length() - 1];
    // The share of a new size that was added by the rescale: new size times h is new minus old.
    // For ratio 2, h is 0.5 and a landing grown from 8 to 16 gives 8; for ratio 0.5, h is -1 and
    // the moves turn round.
    const double h = 1.0 - 1.0 / ratio;
    if (pText)
    {
        // The landing of the last root keeps its length in the drawing's
        // units at the new scale: its connection point and the text on it
        // move back along the dogleg by what the landing and the gap lost.
        const WzGeVector3d move = last.m_doglegDirection * ((last.m_landingDistance + m_landingGap) * h);
        last.m_connectionPoint += move;
        pText->m_location += move;
        // A centred or right text also keeps its edge at the landing.
        if (pLeader && (pText->m_attachment & 0x2u))
        {
            const double w = pLeader->measureText(pEntity, *this, true, nullptr).width;
            pText->m_location += last.m_doglegDirection * (w * h);
        }
        // The text also rises by half of what its height gained: from 5 to 10 the move is 10 * 0.5
        // * 0.5 = 2.5 along its up direction.
        pText->m_location += pText->m_normal.crossProduct(pText->m_direction) * (h * m_textHeight * 0.5);
        return;
    }
    if (pBlock && pLeader)
    {
        // The block follows its root: the layout puts the root against the
        // rescaled block, and the block moves back by what the root moved.
        const WzGePoint3d noted = last.m_connectionPoint;
        // The layout drops roots without lines, so the position is remembered and checked again
        // instead of using the reference from before.
        const std::size_t at = m_leaderRoots.length() - 1;
        pLeader->recomputeLayout(pEntity, *this, 2);
        if (m_leaderRoots.length() <= at) return;
        WzMLeaderRoot& laid = m_leaderRoots[std::uint32_t(at)];
        const WzGePoint3d produced = laid.m_connectionPoint;
        laid.m_connectionPoint = noted;
        // With the root noted at x = 12 and laid out at x = 9, the block moves by 3 and the root
        // is put back at 12.
        if (MLContent_Block* pMoved = blockContent()) pMoved->m_location += noted - produced;
    }
}

// --- style and defaults ----------------------------------------------------------------------

void WzDbMLeaderImpl::updateFromStyle(WzDbMLeader* pLeader, bool keepAnnotative, bool updateEveryRecord)
{
    const WzDbMLeaderStylePtr pStyle = mlcOpenStyle(m_styleId, WzDb::kForRead);
    if (!pStyle) return;
    WzDbDatabase* pDb = m_pDatabase;
    const bool wasAnnotative = m_isAnnotative;
    if (!keepAnnotative && pStyle->annotative() != m_isAnnotative) pLeader->setAnnotative(pStyle->annotative());
    WzDbMLeaderAnnotContextImpl& inForce = *currentContextData(pLeader);
    // The records are laid out again only when the record in force has text and the annotative
    // state was not switched above.
    if (!(updateEveryRecord && inForce.textContent() && wasAnnotative == m_isAnnotative)) updateEveryRecord = false;
    // A copy from the start, so the bits set further down do not influence the tests in this run.
    const std::uint32_t bits = m_overrideFlags;
    const auto clear = [bits](std::uint32_t bit) { return (bits & bit) == 0; };
    WzDbMLeaderAnnotContextImpl& r = m_defaultContext;

    if (clear(0x1u)) m_leaderType = std::uint16_t(pStyle->leaderLineType());
    if (clear(0x4u)) m_leaderLineTypeId = pStyle->leaderLineTypeId();
    if (clear(0x8u)) m_leaderLineWeight = pStyle->leaderLineWeight();
    if (clear(0x2u)) m_leaderLineColor = pStyle->leaderLineColor();
    if (clear(0x10u))
    {
        m_enableLanding = pStyle->enableLanding();
        // Once the style has turned the landing off, the bit is set, and later updates leave this
        // value alone. The dogleg below is handled in the same way.
        if (!m_enableLanding) m_overrideFlags |= 0x10u;
    }
    if (clear(0x40u))
    {
        m_enableDogleg = pStyle->enableDogleg();
        if (!m_enableDogleg) m_overrideFlags |= 0x40u;
    }
    if (clear(0x1000000u))
    {
        double s = pStyle->scaleFactor();
        // A style scale of 0 is not usable, and the scale of the current viewport takes its place.
        if (!mlcUsable(s)) s = mlcViewportScale(pDb);
        // This rescales the record from its old scale first; the sizes below then overwrite it
        // wherever they are not overridden. An overridden size thus still follows the scale.
        r.setScale(s);
        m_scale = s;
    }
    if (clear(0x80u))
    {
        const double length = pStyle->doglegLength();
        // The style's length is without scale: 8 at scale 2 gives 16. Zero or a negative length
        // gives no landing, and the roots all get the same value.
        m_doglegLength = length > 0.0 ? length * r.m_contextScale : 0.0;
        for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i) r.m_leaderRoots[i].m_landingDistance = m_doglegLength;
    }
    if (clear(0x200u)) r.m_arrowheadSize = pStyle->arrowSize() * r.m_contextScale;
    // The multileader's own copy follows the record even when the arrow size is overridden,
    // because the record may just have been rescaled.
    m_arrowheadSize = r.m_arrowheadSize;
    if (clear(0x100u)) m_arrowheadId = pStyle->arrowSymbolId();
    if (clear(0x800u)) m_textStyleId = pStyle->textStyleId();
    if (clear(0x2000u)) m_textAngleType = pStyle->textAngleType();
    if (clear(0x8000u))
    {
        m_textColor = pStyle->textColor();
        if (r.m_hasTextContent)
            if (MLContent_Text* pText = r.textContent()) pText->m_color = m_textColor;
    }
    if (clear(0x20000u)) m_enableFrameText = pStyle->enableFrameText();
    if (clear(0x80000u)) m_blockContentId = pStyle->blockId();
    if (clear(0x200000u)) m_blockContentScale = pStyle->blockScale();
    if (clear(0x100000u)) m_blockContentColor = pStyle->blockColor();
    if (clear(0x400000u)) m_blockContentRotation = pStyle->blockRotation();
    if (clear(0x8000000u))
    {
        m_textAttachmentDirection = std::uint16_t(pStyle->textAttachmentDirection());
        bool changed = false;
        for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i)
        {
            changed = changed || r.m_leaderRoots[i].m_attachmentDirection != m_textAttachmentDirection;
            r.m_leaderRoots[i].m_attachmentDirection = m_textAttachmentDirection;
        }
        // Roots that already had this attachment direction need nothing. After a change the layout
        // runs with flags 0, so lines may also move to other roots.
        if (changed) recomputeLayout(pLeader, r, 0);
    }
    if (clear(0x1000u)) r.m_textLeftAttachment = std::uint16_t(pStyle->textAttachmentType(1));
    if (clear(0x2000000u)) r.m_textRightAttachment = std::uint16_t(pStyle->textAttachmentType(2));
    if (clear(0x10000000u)) r.m_textTopAttachment = std::uint16_t(pStyle->textAttachmentType(3));
    if (clear(0x20000000u)) r.m_textBottomAttachment = std::uint16_t(pStyle->textAttachmentType(4));
    if (clear(0x4000u)) r.m_textAlignment = std::uint16_t(pStyle->textAlignmentType());
    if (clear(0x800000u)) r.m_blockConnectionType = pStyle->blockConnectionType();
    if (clear(0x10000u)) r.m_textHeight = pStyle->textHeight() * r.m_contextScale;
    if (clear(0x20u)) r.m_landingGap = pStyle->landingGap() * r.m_contextScale;
    if (clear(0x40000000u)) m_extendLeaderToText = pStyle->group298Flag();

    if (clear(0x400u))
    {
        m_contentType = pStyle->contentType();
        if (WzMLeaderRoot* pRoot = firstRoot(r.m_leaderRoots))
        {
            // Point and direction are copied before the content is replaced, so that the new
            // content can be placed where the old one was attached.
            const WzGePoint3d point = pRoot->m_connectionPoint;
            const WzGeVector3d direction = pRoot->m_doglegDirection;
            r.setContentType(m_contentType);
            placeContent(pLeader, r, point, direction);
        }
        else if (m_contentType != 2 || r.m_hasTextContent)
        {
            r.setContentType(m_contentType);
            r.m_contentBasePoint = WzGePoint3d(-pStyle->landingGap(), 0.0, 0.0);
        }
        if (m_contentType == 1)
        {
            rebuildBlockAttributes(m_blockContentId);
            if (MLContent_Block* pBlock = r.blockContent())
            {
                // The style's block scale is multiplied by the overall scale on each axis: a
                // factor of 2 at scale 50 gives 100.
                pBlock->m_scale = WzGeScale3d(m_blockContentScale.sx * m_scale, m_blockContentScale.sy * m_scale,
                                              m_blockContentScale.sz * m_scale);
                pBlock->m_color = m_blockContentColor;
                pBlock->m_blockRecordId = m_blockContentId;
            }
        }
    }
    if (clear(0x40000u))
        if (MLContent_Text* pText = r.textContent())
            if (const WzSmartPtr<WzDbMText> pDefault = pStyle->defaultMText())
            {
                // setTextFromMText places the content by the style text's own location, so the
                // present one is kept here and put back afterwards.
                const WzGePoint3d location = pText->m_location;
                try
                {
                    if (r.m_textHeight > 1e-10) pDefault->setTextHeight(r.m_textHeight);
                    pDefault->setWidth(pDefault->width() * r.m_contextScale);
                }
                catch (const WzError&)
                {
                    // A size the text refuses keeps the style text's own.
                }
                setTextFromMText(pLeader, r, pDefault.get(), nullptr);
                if (MLContent_Text* pNow = r.textContent()) pNow->m_location = location;
            }
    if (!updateEveryRecord) return;
    forEachRecord(true, [&](WzDbMLeaderAnnotContextImpl& record) {
        // An annotative multileader has its records per scale; its own record is not laid out
        // here.
        if (m_isAnnotative && &record == &m_defaultContext) return;
        const WzMLeaderRoot* pRoot = firstRoot(record.m_leaderRoots);
        if (!pRoot) return;
        const WzGePoint3d noted = pRoot->m_connectionPoint;
        recomputeLayout(pLeader, record, 2);
        if (record.m_leaderRoots.isEmpty()) return;
        // The first root's shift is taken back by the text: noted at x = 5 and laid out at x = 7,
        // the text moves by -2.
        if (MLContent_Text* pText = record.textContent()) pText->m_location += noted - record.m_leaderRoots[0].m_connectionPoint;
    });
}

// The style's values come first and the database's overall scale is applied on top of them. A
// style id that is already set is kept. Without a database only the base class part runs.
void WzDbMLeader::subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents)
{
    WzDbEntity::subSetDatabaseDefaults(pDb, doSubents);
    if (!pDb) return;
    WzDbMLeaderImpl* p = mlcImpl(this);
    if (p->m_styleId.isNull()) p->m_styleId = pDb->currentMLeaderStyleId();
    p->updateFromStyle(this, false, false);
    double s = pDb->getMLEADERSCALE();
    // A database scale of 0 falls back to the viewport's scale, and a negative one ends the method
    // below with the style's scale still in place.
    if (std::fabs(s) <= 1e-10 || !std::isfinite(s)) s = mlcViewportScale(pDb);
    if (!(s > 1e-10)) return;
    // The landing length is carried from the old scale to the new, so this must come before
    // m_scale is overwritten: 8 at scale 1 becomes 400 at scale 50.
    if (mlcUsable(p->m_scale)) p->m_doglegLength *= s / p->m_scale;
    p->m_scale = s;
    p->currentContextData(this)->setScale(s);
}

// Rebuilds the attribute list from the block's attribute definitions, with each definition's text
// as the value; the values held before are gone. If the block cannot be opened the old list stays,
// but a block without definitions leaves an empty list.
void WzDbMLeaderImpl::rebuildBlockAttributes(const WzDbObjectId& blockId)
{
    WzDbObjectPtr pObject;
    if (blockId.isNull() || blockId.openObject(pObject, WzDb::kForRead, false) != eOk) return;
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = tryCast<WzDbBlockTableRecord>(pObject.get());
    if (!pBlock) return;
    m_blockAttributes.setLogicalLength(0);
    if (!pBlock->hasAttributeDefinitions()) return;
    std::int16_t index = 0;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity;
        if (it->objectId().openObject(pEntity, WzDb::kForRead, false) != eOk) continue;
        const WzSmartPtr<WzDbAttributeDefinition> pDefinition = tryCast<WzDbAttributeDefinition>(pEntity.get());
        if (!pDefinition) continue;
        WzMLeaderBlockAttribute attribute;
        attribute.m_attributeDefinitionId = it->objectId();
        attribute.m_text = pDefinition->textString();
        // Numbers start at 1 and follow the order of the definitions; skipped entities use up no
        // number.
        attribute.m_index = ++index;
        m_blockAttributes.append(attribute);
    }
}

// --- close ----------------------------------------------------------------------------------

void WzDbMLeaderImpl::recomputeLayouts(WzDbMLeader* pLeader)
{
    const std::uint32_t flags = m_editFlags;
    // The flags are cleared before the layout, so they count for one run even if it throws.
    m_editFlags = 0;
    ++g_layoutRuns;
    if (!m_isAnnotative)
    {
        recomputeLayout(pLeader, m_defaultContext, flags);
        return;
    }
    forEachRecord(true, [&](WzDbMLeaderAnnotContextImpl& record) {
        // The own record is left out because recomputeLayout copies the record marked as default
        // into it.
        if (&record == &m_defaultContext) return;
        recomputeLayout(pLeader, record, flags);
    });
}

// Hands the breaks to a protocol extension, which may live in a module that is loaded on demand. A
// multileader without break data returns eNotApplicable before anything is looked up or loaded.
WzResult WzDbMLeaderImpl::recomputeBreaks(WzDbMLeader* pLeader)
{
    if (pLeader->extensionDictionary().isNull() || !breakDataOf(pLeader)) return eNotApplicable;
    const WzRxClass* pProtocol = wzDbClassDesc(WzDbClass::WzDbMLeaderRecomputePE);
    if (!pProtocol) return eExtensionApplicationError;
    const auto find = [&]() {
        // kWzAttach makes the pointer take over the reference that queryProtocol returned instead
        // of adding another.
        const WzRxObjectPtr pExt(pLeader->queryProtocol(pProtocol), kWzAttach);
        return WzRxObjectPtr(pExt);
    };
    WzRxObjectPtr pExt = find();
    if (!pExt)
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker())
        {
            // The module is loaded only when the extension is not registered yet, and the lookup
            // is then repeated once.
            pLinker->loadModule(WzString(u"RecomputeDimBlock"), true);
            pExt = find();
        }
    // The cast gives null both when no extension was found and when it is of another kind, so one
    // test covers both.
    auto* pRecompute = dynamic_cast<WzDbMLeaderRecomputer*>(pExt.get());
    if (!pRecompute) return eExtensionApplicationError;
    return pRecompute->recompute(pLeader);
}

// Keeps the style's reactor list in step with the multileader, then lays out what has changed, and
// closes the base class last. While a file is being read the steps before the base class are
// skipped.
void WzDbMLeader::subClose()
{
    WzDbMLeaderImpl* p = mlcImpl(this);
    WzDbDatabase* pDb = p->m_pDatabase;
    if (pDb && pDb->isReadingFile())
    {
        WzDbEntity::subClose();
        return;
    }
    // Closing runs where nothing may be thrown: a multileader that cannot be
    // laid out keeps its geometry and the host is told.
    try
    {
        const bool fresh = p->isSet(WzDbObjectImpl::kNewlyCreated);
        if (!p->isSet(WzDbObjectImpl::kOpenForUndo) && !p->isSet(WzDbObjectImpl::kCloneInProgress))
        {
            const bool erased = !p->m_id.isNull() && p->m_id.isErased();
            // The reactor changes for a new multileader or when its erased state differs from the
            // one it was opened with: erased now but not then removes it, the reverse adds it
            // again.
            if (fresh || p->isSet(WzDbObjectImpl::kErasedWhenOpened) != erased)
                if (const WzDbMLeaderStylePtr pStyle = mlcOpenStyle(p->m_styleId, WzDb::kForWrite))
                {
                    if (fresh || !erased)
                        pStyle->addPersistentReactor(p->m_id);
                    else
                        pStyle->removePersistentReactor(p->m_id);
                    // A reactor more or less is no change of the style: the
                    // other multileaders of the style keep their values when
                    // it closes (a style read from a file still says changed).
                    static_cast<WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(pStyle.get()))->m_changed = false;
                }
        }
        // A new multileader is laid out in any case, an existing one when its graphics have
        // changed and it is not erased.
        if (fresh || (p->isSet(WzDbObjectImpl::kGraphicsChanged) && !isErased()))
        {
            p->recomputeLayouts(this);
            // The result is dropped, since eNotApplicable is the ordinary answer for a multileader
            // without breaks.
            if (pDb) static_cast<void>(p->recomputeBreaks(this));
        }
    }
    catch (const WzError& e)
    {
        mlcWarnNotLaidOut(pDb, e);
    }
    WzDbEntity::subClose();
}

// Follows a change of the style that subClose registered this multileader with. Notifications from
// other objects, and those during file reading or undo, go no further than the base class.
void WzDbMLeader::onModify(const WzDbObject* pObject)
{
    WzDbEntity::onModify(pObject);
    WzDbMLeaderImpl* p = mlcImpl(this);
    WzDbDatabase* pDb = p->m_pDatabase;
    if (!pObject || p->isSet(WzDbObjectImpl::kNewlyCreated) || pObject->objectId() != p->m_styleId) return;
    if (!pDb || pDb->isReadingFile() || pObject->isUndoing() || !WzDbMLeaderStyle::isChanged(pObject)) return;
    // The style notifies while it closes, where nothing may be thrown: a
    // multileader that cannot follow keeps what it could take and the host
    // is told.
    try
    {
        requireWriteOpen(this, true, true);
        // Keeps the annotative state and asks for a new layout of all records that hold roots, so
        // their text sizes fit the new values.
        p->updateFromStyle(this, true, true);
    }
    catch (const WzError& e)
    {
        mlcWarnNotLaidOut(pDb, e);
    }
}

// --- audit ----------------------------------------------------------------------------------

void WzDbMLeader::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    if (!pAuditInfo) return;
    WzDbMLeaderImpl* p = mlcImpl(this);
    WzDbDatabase* pDb = p->m_pDatabase;
    const bool fix = pAuditInfo->fixErrors();
    bool linetypeOk = false;
    try
    {
        WzDbObjectPtr pObject;
        linetypeOk = p->m_leaderLineTypeId.openObject(pObject, WzDb::kForRead, false) == eOk &&
                     tryCast<WzDbLinetypeTableRecord>(pObject.get());
    }
    catch (const WzError&)
    {
        // An error while opening counts as an invalid linetype.
        linetypeOk = false;
    }
    if (!linetypeOk)
    {
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(this,
                                auditMessageArgs(pDb, eLineTypeId, WzDbObjectId::handleText(p->m_leaderLineTypeId).chars()),
                                auditMessage(pDb, eInvalid), auditMessageArgs(pDb, eSetToDefaultLineType, u"ByLayer"));
        // The replacement id comes from the database, so without one the error is counted but not
        // fixed.
        if (fix && pDb)
        {
            p->m_leaderLineTypeId = pDb->byLayerLinetypeId();
            pAuditInfo->errorsFixed(1);
        }
    }
    // The checks below concern text alone, so a multileader with other content is done here.
    if (p->m_contentType != 2) return;
    WzDbMLeaderAnnotContextImpl* pRecord = nullptr;
    try
    {
        pRecord = p->currentContextData(this);
    }
    catch (const WzError&)
    {
        // Per-scale data of another kind: the own record is audited.
        pRecord = &p->m_defaultContext;
    }
    MLContent_Text* pText = pRecord->textContent();
    if (!pText)
    {
        pAuditInfo->errorsFound(1);
        if (fix)
        {
            // Text content was declared but the record has none, so the type falls back to 0, and
            // no text style is left to check.
            p->m_contentType = 0;
            pAuditInfo->errorsFixed(1);
        }
        return;
    }
    bool styleOk = false;
    try
    {
        WzDbObjectPtr pObject;
        styleOk = pText->m_textStyleId.openObject(pObject, WzDb::kForRead, false) == eOk &&
                  tryCast<WzDbTextStyleTableRecord>(pObject.get());
    }
    catch (const WzError&)
    {
        // An error while opening counts as an invalid text style.
        styleOk = false;
    }
    if (styleOk) return;
    pAuditInfo->errorsFound(1);
    pAuditInfo->reportError(this, auditMessageArgs(pDb, eTextStyle, WzDbObjectId::handleText(objectId()).chars()),
                            auditMessage(pDb, eInvalid), auditMessage(pDb, eSetToDefault));
    if (!fix || !pDb) return;
    WzDbObjectId first;
    WzDbObjectPtr pTable;
    if (pDb->textStyleTableId().openObject(pTable, WzDb::kForRead, false) == eOk)
        if (const WzSmartPtr<WzDbSymbolTable> pStyles = tryCast<WzDbSymbolTable>(pTable.get()))
        {
            const WzDbSymbolTableIteratorPtr it = pStyles->newIterator();
            // The replacement is the first record that the text style table's iterator gives.
            if (!it->done()) first = it->getRecordId();
        }
    pText->m_textStyleId = first;
    pAuditInfo->errorsFixed(1);
}
