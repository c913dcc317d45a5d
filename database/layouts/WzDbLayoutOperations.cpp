// Creating, deleting and renaming layouts, and the makers of the standard
// layouts "Model" and "Layout<n>". Every operation reports to the layout
// reactors; an abort event always comes before the error is thrown.

#include "database/layouts/WzDbLayoutOperations.h"

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbLayoutManager.h"
#include "database/layouts/WzDbPlotSettingsValidator.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"

namespace
{
WzDbDictionaryPtr layoutDictionaryFor(WzDbDatabase* pDb, int mode)
{
    return checkedCast<WzDbDictionary>(pDb->layoutDictionaryId(true).openOrThrow(mode).get());
}

WzDbLayoutImpl* layoutFields(WzDbLayout* pLayout)
{
    return static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pLayout));
}

// A layout maker's step through the host's validator (none without host
// services). The validator keeps what it can of a value it answers with a
// refusal (paper units of a layout without media yet); the makers go on.
template <class Fn>
void throughValidator(WzDbDatabase* pDb, Fn&& step)
{
    if (WzDbPlotSettingsValidator* pValidator = plotSettingsValidatorOf(pDb->appServices())) (void)step(pValidator);
}

template <class Fn>
void raise(WzDbDatabase* pDb, Fn&& event)
{
    notifyLayoutReactors(pDb, event);
}
} // namespace

void copyModelHeaderIntoLayout(WzDbDatabase* pDb, WzDbLayout* pLayout)
{
    WzDbLayoutImpl* p = layoutFields(pLayout);
    p->m_limitsMax = pDb->getLIMMAX();
    p->m_insertionBase = pDb->getINSBASE();
    p->m_extentsMin = pDb->getEXTMIN();
    p->m_extentsMax = pDb->getEXTMAX();
    // Changes the limits-check bit alone; the other layout flags keep their values.
    p->m_layoutFlags = std::int16_t(pDb->getLIMCHECK() ? (p->m_layoutFlags | WzDbLayoutImpl::kLimCheck)
                                                       : (p->m_layoutFlags & ~WzDbLayoutImpl::kLimCheck));
}

void copyPaperHeaderIntoLayout(WzDbDatabase* pDb, WzDbLayout* pLayout)
{
    WzDbLayoutImpl* p = layoutFields(pLayout);
    p->m_limitsMax = pDb->getPLIMMAX();
    p->m_insertionBase = pDb->getPINSBASE();
    p->m_extentsMin = pDb->getPEXTMIN();
    p->m_extentsMax = pDb->getPEXTMAX();
    // Both bits are cleared first and then set again from the header, so a bit left over from
    // before cannot survive a header value of zero.
    std::int16_t flags = std::int16_t(p->m_layoutFlags & ~(WzDbLayoutImpl::kPsLtScale | WzDbLayoutImpl::kLimCheck));
    if (pDb->getPSLTSCALE()) flags = std::int16_t(flags | WzDbLayoutImpl::kPsLtScale);
    if (pDb->getPLIMCHECK()) flags = std::int16_t(flags | WzDbLayoutImpl::kLimCheck);
    p->m_layoutFlags = flags;
}

void refreshStandardLayoutsFromHeader(WzDbDatabase* pDb)
{
    if (!pDb) return;
    // Goes from a space's block to the layout linked to it. Each step may come back null, and the
    // result is then null, so a drawing without one of the two standard layouts has just the other
    // refreshed.
    auto layoutOfSpace = [](const WzDbObjectId& blockId) {
        const WzDbObjectPtr pBlockObject = blockId.open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
        const WzDbObjectPtr pObject = pBlock ? pBlock->getLayoutId().open(WzDb::kForRead) : WzDbObjectPtr();
        return WzDbLayoutPtr(dynamic_cast<WzDbLayout*>(pObject.get()));
    };
    if (const WzDbLayoutPtr pModel = layoutOfSpace(pDb->modelSpaceBlockId()))
        copyModelHeaderIntoLayout(pDb, pModel.get());
    if (const WzDbLayoutPtr pPaper = layoutOfSpace(pDb->paperSpaceBlockId()))
        copyPaperHeaderIntoLayout(pDb, pPaper.get());
}

WzDbLayoutPtr createLayoutObject(WzDbDatabase* pDb, const WzString& name, const WzDbObjectId& blockId)
{
    if (!pDb) throw WzError(eNoDatabase);
    const WzRxObjectPtr pObject = createObjectOfClass(WzString(u"AcDbLayout"));
    WzDbLayoutPtr pLayout(dynamic_cast<WzDbLayout*>(pObject.get()));
    if (!pLayout) throw WzError(eNotInitializedYet);
    // The class and the name are both checked before the layout enters the dictionary, so a
    // refusal here leaves no layout behind in the database.
    if (!isValidLayoutName(name)) throw WzError(eInvalidLayoutName);
    pLayout->setLayoutName(name);
    // A metric drawing's layouts present their paper in millimetres.
    if (pDb->getMEASUREMENT() == 1)
        throughValidator(pDb, [&](WzDbPlotSettingsValidator* p) { return p->setPaperUnits(pLayout.get(), 1); });
    // The layout is named before this call, so that it joins the dictionary under its final name.
    // Its object id is read afterwards, for the event.
    pLayout->addToLayoutDictionary(pDb, blockId);
    const WzDbObjectId id = pLayout->objectId();
    raise(pDb, [&](WzDbLayoutManagerReactor* p) { p->layoutCreated(name, id); });
    return pLayout;
}

WzDbLayoutPtr createModelLayout(WzDbDatabase* pDb, const WzDbObjectId& modelBlockId)
{
    // The created event has already been raised when this call returns, so reactors hear of the
    // layout before it has its tab order, model type and header values.
    WzDbLayoutPtr pLayout = createLayoutObject(pDb, WzString(u"Model"), modelBlockId);
    // Joining the layout dictionary numbers the tab, so the wanted order has to be set afterwards.
    pLayout->setTabOrder(0);
    pLayout->setModelType(true);
    throughValidator(pDb, [&](WzDbPlotSettingsValidator* p) { return p->setScaleTableIndex(pLayout.get(), 0); });
    throughValidator(pDb, [&](WzDbPlotSettingsValidator* p) { return p->setAreaType(pLayout.get(), 0); });
    throughValidator(pDb, [&](WzDbPlotSettingsValidator* p) {
        return p->setDevice(pLayout.get(), WzString(u"None"), WzString());
    });
    copyModelHeaderIntoLayout(pDb, pLayout.get());
    return pLayout;
}

WzDbLayoutPtr createDefaultPaperLayout(WzDbDatabase* pDb, const WzDbObjectId& blockId, std::int32_t tabOrder)
{
    WzDbLayoutPtr pLayout = createLayoutObject(pDb, formatMessageArgs(eLayoutName, int(tabOrder)), blockId);
    pLayout->setTabOrder(std::int16_t(tabOrder));
    // The header describes one paper space, so its values go to the layout of tab 1; a layout made
    // for tab 2 or later keeps the values it was created with.
    if (tabOrder == 1) copyPaperHeaderIntoLayout(pDb, pLayout.get());
    return pLayout;
}

WzDbObjectId WzDbDatabase::createLayout(const WzString& name, WzDbObjectId* pBlockId)
{
    const auto pTable = checkedCast<WzDbBlockTable>(blockTableId().openOrThrow(WzDb::kForWrite).get());
    const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(u"*Paper_Space"));
    const WzDbObjectId blockId = pTable->add(pBlock.get());
    const WzDbLayoutPtr pLayout = createLayoutObject(this, name, blockId);
    // Written after the layout has been made, so the caller's variable is untouched when
    // createLayoutObject throws.
    if (pBlockId) *pBlockId = blockId;
    return pLayout->objectId();
}

void WzDbDatabase::renameLayout(const WzString& oldName, const WzString& newName)
{
    const WzDbObjectId id = layoutIdByName(oldName);
    raise(this, [&](WzDbLayoutManagerReactor* p) { p->layoutWillBeRenamed(oldName, newName, id); });
    try
    {
        // Thrown inside the try block, so that an unknown old name also gets the abort event that
        // answers layoutWillBeRenamed.
        if (id.isNull()) throw WzError(eNullObjectId);
        const WzDbLayoutPtr pLayout = checkedCast<WzDbLayout>(id.openOrThrow(WzDb::kForWrite).get());
        pLayout->setLayoutName(newName);
    }
    catch (...)
    {
        raise(this, [&](WzDbLayoutManagerReactor* p) { p->layoutRenameAborted(oldName, newName, id); });
        throw;
    }
    // Raised outside the try block: an exception from a reactor at this point does not add an
    // abort event to a rename that has already taken place.
    raise(this, [&](WzDbLayoutManagerReactor* p) { p->layoutRenamed(oldName, newName, id); });
}

void WzDbDatabase::deleteLayout(const WzString& name)
{
    // 1 to 4
    const WzDbObjectId id = layoutIdByName(name);
    // An unknown name is refused before any event, so there is nothing to abort.
    if (id.isNull()) throw WzError(eInvalidKey);
    raise(this, [&](WzDbLayoutManagerReactor* p) { p->layoutWillBeRemoved(name, id); });
    WzDbLayoutPtr pLayout = checkedCast<WzDbLayout>(id.openOrThrow(WzDb::kForWrite).get());
    const WzDbObjectId blockId = pLayout->blockTableRecordId();
    if (blockId == modelSpaceBlockId())
    {
        raise(this, [&](WzDbLayoutManagerReactor* p) { p->layoutRemoveAborted(name, id); });
        throw WzError(eCannotDeleteModelSpaceLayout);
    }

    // 5, 6: another paper layout takes "*Paper_Space".
    const WzDbDictionaryPtr pDict = layoutDictionaryFor(this, WzDb::kForRead);
    // paperMoved says that another layout has taken over the paper space; switched says that this
    // went through switchCurrentLayout, which needs a closing undo record as well.
    bool paperMoved = false;
    bool switched = false;
    // A layout on any other paper block skips this part, since its removal leaves "*Paper_Space"
    // with its present owner.
    if (blockId == paperSpaceBlockId())
    {
        WzDbObjectId modelLayoutId;
        {
            const WzDbObjectPtr pModel = modelSpaceBlockId().open(WzDb::kForRead);
            if (const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pModel.get()))
                modelLayoutId = pBlock->getLayoutId();
        }
        // Only a layout on a paper-space block of its own can take the space.
        WzDbObjectId candidate;
        // The loop does not stop at the first match, so the last fitting entry wins. With Model,
        // A, B and C met in that order and A being deleted, C takes the paper space.
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
        {
            const WzDbObjectId entry = it->objectId();
            if (entry == modelLayoutId || entry == id) continue;
            const WzDbObjectPtr pEntry = entry.open(WzDb::kForRead);
            const auto* pOther = dynamic_cast<const WzDbLayout*>(pEntry.get());
            if (pOther && isPaperBlockOfLayout(this, pOther->blockTableRecordId(), entry)) candidate = entry;
        }
        // Found out before anything has been changed, so the drawing still has its last paper
        // layout when the error is thrown.
        if (candidate.isNull())
        {
            raise(this, [&](WzDbLayoutManagerReactor* p) { p->layoutRemoveAborted(name, id); });
            throw WzError(eCannotDeleteLastPaperSpaceLayout);
        }
        // With TILEMODE set the model tab is current and stays so. Just the ownership of the paper
        // space moves: the block table and the database's own record of the block are updated
        // together, and activate() then writes the candidate's limits, extents and insertion base
        // into the header.
        if (getTILEMODE())
        {
            const WzDbLayoutPtr pCandidate = checkedCast<WzDbLayout>(candidate.openOrThrow(WzDb::kForRead).get());
            const WzDbObjectId candidateBlock = pCandidate->blockTableRecordId();
            if (candidateBlock != paperSpaceBlockId())
            {
                const auto pTable =
                    checkedCast<WzDbBlockTable>(blockTableId().openOrThrow(WzDb::kForWrite).get());
                pTable->setPaperSpace(candidateBlock);
                impl()->m_filedPaperSpaceBlockId = candidateBlock;
                pCandidate->activate();
            }
        }
        else
        {
            // Opens a pair of undo records around the switch and the erasures; the call with false
            // further down closes it.
            recordCurrentLayoutUndo(true, id, candidate);
            switchCurrentLayout(candidate, id);
            switched = true;
        }
        paperMoved = true;
    }

    // 7, 8
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pLayout->blockTableRecordId().openOrThrow(WzDb::kForWrite).get());
    const std::int32_t removedTab = pLayout->tabOrder();
    pLayout->erase(true);
    pLayout = nullptr;
    pBlock->erase(true);
    // Closes the gap in the tab numbers. When tab 2 of 1, 2, 3, 4 is removed, 3 becomes 2 and 4
    // becomes 3, while 1 stays.
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
    {
        const WzDbObjectPtr pObject = it->objectId().open(WzDb::kForWrite);
        auto* pOther = dynamic_cast<WzDbLayout*>(pObject.get());
        if (pOther && pOther->tabOrder() > removedTab) pOther->setTabOrder(std::int16_t(pOther->tabOrder() - 1));
    }

    // 9, 10
    if (paperMoved)
    {
        // The database is asked for the current layout rather than assuming the candidate, because
        // with TILEMODE set the paper space changed owner without switchCurrentLayout being
        // called.
        const WzDbObjectId current = currentLayoutId();
        if (switched) recordCurrentLayoutUndo(false, id, current);
        const WzString currentName = checkedCast<WzDbLayout>(current.openOrThrow(WzDb::kForRead).get())->layoutName();
        raise(this, [&](WzDbLayoutManagerReactor* p) { p->layoutSwitched(currentName, current); });
    }
    // Comes last, when the layout and its block are erased, so reactors should use the name and
    // take the id as that of an erased object.
    raise(this, [&](WzDbLayoutManagerReactor* p) { p->layoutRemoved(name, id); });
}
