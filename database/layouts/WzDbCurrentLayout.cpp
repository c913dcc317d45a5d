// The current layout of a database and the switch between layouts. The
// current layout is derived from TILEMODE and the block bound to
// "*Paper_Space"; switching exchanges the paper-space blocks so that the
// current paper layout's block is always "*Paper_Space".

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbLayoutManager.h"
#include "database/layouts/WzDbLayoutOperations.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzRxEvent.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/errors/WzError.h"

namespace
{
// Failing to open throws, so callers use the result directly.
WzDbDictionaryPtr openLayoutDictionary(WzDbDatabase* pDb, int mode)
{
    return checkedCast<WzDbDictionary>(pDb->layoutDictionaryId(true).openOrThrow(mode).get());
}

WzDbLayoutPtr openLayoutOrThrow(const WzDbObjectId& id, int mode)
{
    return checkedCast<WzDbLayout>(id.openOrThrow(mode).get());
}

// The database's last-entity record follows the block that became
// "*Paper_Space": its last live entity, unchanged for an empty block.
void rebaseLastEntity(WzDbDatabase* pDb, const WzDbObjectId& blockId)
{
    const WzDbObjectPtr pObject = blockId.open(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock) return;
    // The iterator runs from the end and skips erased entities, so its first position is the last
    // live one.
    const WzDbObjectIteratorPtr it = pBlock->newIterator(false, true);
    if (!it->done()) pDb->setLastEntityId(it->objectId());
}
} // namespace

bool isPaperBlockOfLayout(WzDbDatabase* pDb, const WzDbObjectId& blockId, const WzDbObjectId& layoutId)
{
    // The block must be in this database's block table, name the layout as its own and bear a
    // paper-space name. Checking the link from the block's side catches a layout that points to a
    // block belonging to another layout.
    if (blockId.isNull() || !pDb) return false;
    {
        const WzDbObjectPtr pTable = pDb->blockTableId().open(WzDb::kForRead);
        const auto* pBlocks = dynamic_cast<const WzDbBlockTable*>(pTable.get());
        if (!pBlocks || !pBlocks->has(blockId)) return false;
    }
    const WzDbObjectPtr pObject = blockId.open(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock || pBlock->getLayoutId() != layoutId) return false;
    return isPaperSpaceName(pBlock->storedName(), 33) || isPaperSpaceName(pBlock->storedName(), 16);
}

WzDbObjectId WzDbDatabase::activeLayoutBlockId()
{
    return getTILEMODE() ? modelSpaceBlockId() : paperSpaceBlockId();
}

WzDbObjectId WzDbDatabase::layoutIdByName(const WzString& name)
{
    return openLayoutDictionary(this, WzDb::kForRead)->getAt(name);
}

std::uint32_t WzDbDatabase::layoutCount()
{
    return openLayoutDictionary(this, WzDb::kForRead)->numEntries();
}

// Without allowModel the answer is the layout bound to "*Paper_Space", even while model space is
// active. A block without a layout gives an empty name.
WzString WzDbDatabase::activeLayoutName(bool allowModel)
{
    const WzDbObjectId blockId = allowModel ? activeLayoutBlockId() : paperSpaceBlockId();
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get());
    const WzDbObjectId layoutId = pBlock->getLayoutId();
    if (layoutId.isNull()) return WzString();
    return openLayoutDictionary(this, WzDb::kForRead)->nameAt(layoutId);
}

WzDbObjectId WzDbDatabase::currentLayoutId()
{
    const WzDbObjectPtr pObject = activeLayoutBlockId().openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbBlockTableRecord>(pObject.get())->getLayoutId();
}

void WzDbDatabase::setCurrentLayout(const WzString& name)
{
    const WzDbObjectId id = layoutIdByName(name);
    // An unknown name is refused here, before reactors hear anything or undo is recorded.
    if (id.isNull()) throw WzError(eSettingActiveLayoutFailed);
    setCurrentLayout(id);
}

void WzDbDatabase::setCurrentLayout(const WzDbObjectId& layoutId)
{
    // The current layout is read before the switch because it is derived from TILEMODE and the
    // paper-space block, both of which the switch may change. Asking for the layout already
    // current sends no notification and records no undo.
    const WzDbObjectId current = currentLayoutId();
    if (layoutId == current) return;
    recordCurrentLayoutUndo(true, current, layoutId);
    switchCurrentLayout(layoutId, current);
    recordCurrentLayoutUndo(false, current, layoutId);
    const WzString name = openLayoutOrThrow(layoutId, WzDb::kForRead)->layoutName();
    // This goes out last, when blocks, TILEMODE and undo records are settled and the switch has
    // released its own pointer to the layout.
    notifyLayoutReactors(this, [&](WzDbLayoutManagerReactor* p) { p->layoutSwitched(name, layoutId); });
}

void WzDbDatabase::switchCurrentLayout(const WzDbObjectId& newLayoutId, const WzDbObjectId& previousLayoutId)
{
    // 1: the departing layout hears first.
    if (!previousLayoutId.isNull())
    {
        const WzDbObjectPtr pPrevious = previousLayoutId.open(WzDb::kForRead);
        // A departing layout that can no longer be opened is passed over and does not stop the
        // switch.
        if (pPrevious)
        {
            const WzString name = checkedCast<WzDbLayout>(pPrevious.get())->layoutName();
            notifyLayoutReactors(this, [&](WzDbLayoutManagerReactor* p) {
                p->layoutWillBeDeactivated(name, previousLayoutId);
            });
        }
    }

    // 2
    WzDbLayoutPtr pLayout = openLayoutOrThrow(newLayoutId, WzDb::kForRead);
    pLayout->refreshViewportLists();
    const WzDbObjectId newBlock = pLayout->blockTableRecordId();
    // Taken before setPaperSpace rebinds the name, since the undo record below needs the old
    // block.
    const WzDbObjectId psBlock = paperSpaceBlockId();
    // Three cases follow. Going from one paper layout to another swaps the blocks. Going to the
    // model layout changes TILEMODE and leaves "*Paper_Space" bound, so returning to the same
    // paper layout finds newBlock equal to psBlock and needs no swap.
    const bool newTile = newBlock == modelSpaceBlockId();
    const bool swap = !newTile && newBlock != psBlock;
    // The test stands before the undo record and the first write, so a refusal leaves the blocks
    // and TILEMODE as they were. The departing layout has had its notice by then.
    if (swap && !isPaperBlockOfLayout(this, newBlock, newLayoutId)) throw WzError(eSettingActiveLayoutFailed);

    // 3, 4
    recordLayoutSwitchUndo(previousLayoutId, newBlock != psBlock ? psBlock : WzDbObjectId());
    if (swap)
    {
        const auto pTable = checkedCast<WzDbBlockTable>(blockTableId().openOrThrow(WzDb::kForWrite).get());
        pTable->setPaperSpace(newBlock);
        // The database keeps its own copy of the paper-space block id, which has to follow the
        // block table.
        impl()->m_filedPaperSpaceBlockId = newBlock;
    }

    // 5: the changed notifications follow when the new layout closes.
    if (bool(getTILEMODE()) != newTile)
    {
        WzDbDatabaseImpl* pImpl = impl();
        const WzString variable(u"TILEMODE");
        const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl();
        // The will-change notices go out while TILEMODE still has its old value.
        pImpl->notifyHeaderVarWillChange(this, variable);
        pImpl->notifyWillChange_TILEMODE(this);
        if (pEvents) pEvents->fireSystemVariableWillChange(this, variable);
        // The raw setter is needed because setTILEMODE itself works by calling setCurrentLayout
        // and would lead back into this switch.
        pImpl->setTileModeRaw(newTile ? 1 : 0);
        auto* pLayoutImpl = static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pLayout.get()));
        // The flag is set on the implementation object directly, as the layout is open for read
        // only. WzDbLayout::subClose finds it and sends the matching changed notices.
        pLayoutImpl->m_stateWord = std::int16_t(pLayoutImpl->m_stateWord | WzDbLayoutImpl::kTileModeChangePending);
    }

    // 6: a paper layout giving up "*Paper_Space" keeps the linetype scaling
    // that was in force.
    if (!previousLayoutId.isNull() && !isUndoing())
    {
        // This must come after the swap. Once the departing block is no longer "*Paper_Space",
        // setPsLtScale stores the flag in the layout; before the swap it would just set the header
        // variable again.
        const WzDbObjectPtr pObject = previousLayoutId.open(WzDb::kForRead);
        if (auto* pPrevious = dynamic_cast<WzDbLayout*>(pObject.get()))
            if (bool(getPSLTSCALE()) != pPrevious->psLtScale())
            {
                pPrevious->upgradeOpen();
                pPrevious->setPsLtScale(getPSLTSCALE());
            }
    }

    // 7, 8, 9
    pLayout->activate();
    if (swap) rebaseLastEntity(this, newBlock);
    // Releasing the pointer closes the layout, so the changed notices for TILEMODE go out before
    // the caller reports the layout as switched.
    pLayout = nullptr;
}

// The variable is not written here. The layout of the matching block is made current, and the
// switch sets TILEMODE as part of that. Turning it off thus returns to the paper layout bound to
// "*Paper_Space".
WzResult WzDbDatabase::setTILEMODE(bool on)
{
    if (bool(getTILEMODE()) == on) return eOk;
    const WzDbObjectPtr pObject = (on ? modelSpaceBlockId() : paperSpaceBlockId()).openOrThrow(WzDb::kForRead);
    const WzDbObjectId layoutId = checkedCast<WzDbBlockTableRecord>(pObject.get())->getLayoutId();
    setCurrentLayout(layoutId);
    return eOk;
}
