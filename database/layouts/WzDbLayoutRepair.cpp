// The layouts of a drawing just read made consistent: every entry of the
// layout dictionary a layout bound to a block of its own that links back,
// a model and a paper layout present, tab orders 0..n-1.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbLayoutOperations.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
struct LayoutToNumber
{
    WzDbObjectId id;
    std::int32_t tabOrder;
};

// Whether a block may present a layout: one of the two spaces, or a block
// named as a paper space (in either the old or the current form).
bool isLayoutBlock(const WzDbBlockTableRecord* pBlock, bool space)
{
    return space || isPaperSpaceName(pBlock->storedName(), 33) || isPaperSpaceName(pBlock->storedName(), 16);
}
} // namespace

void WzDbDatabase::repairLayouts()
{
    // 1
    const WzDbDictionaryPtr pDict =
        checkedCast<WzDbDictionary>(layoutDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
    const WzDbObjectId msBlock = modelSpaceBlockId();
    const WzDbObjectId psBlock = paperSpaceBlockId();
    const bool fromDxf = sourceFileType() == 1;
    // A drawing read without a block table (a bare DXF) has its blocks
    // judged without it.
    const WzDbObjectPtr pTableObject = blockTableId().isNull() ? WzDbObjectPtr() : blockTableId().open(WzDb::kForRead);
    const auto* pTable = dynamic_cast<const WzDbBlockTable*>(pTableObject.get());

    // The entries in key order, taken before anything is removed.
    std::vector<std::pair<WzString, WzDbObjectId>> entries;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(0); !it->done(); it->next())
        entries.emplace_back(it->name(), it->objectId());

    // A layout filed under several keys keeps one entry: the key that is its
    // name, else its first key. Judged as a second layout it would lose its
    // own block to itself and be erased.
    std::vector<std::size_t> keptEntry(entries.size());
    std::unordered_map<const void*, std::size_t> keptOfLayout;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto [found, first] = keptOfLayout.try_emplace(entries[i].second.stub(), i);
        if (first) continue;
        std::size_t& kept = found->second;
        const WzDbObjectPtr pObject = entries[i].second.open(WzDb::kForRead);
        const auto* pLayout = dynamic_cast<const WzDbLayout*>(pObject.get());
        if (pLayout && entries[i].first.compareNoCase(pLayout->layoutName()) == 0 &&
            entries[kept].first.compareNoCase(pLayout->layoutName()) != 0)
            kept = i;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) keptEntry[i] = keptOfLayout[entries[i].second.stub()];

    // A block presents one layout: the one its link names when that layout
    // is bound to it, else the first in key order.
    std::unordered_set<const void*> claimedBlocks;

    // 2
    std::vector<LayoutToNumber> layouts;
    bool modelPresent = false;
    bool paperPresent = false;
    for (std::size_t entry = 0; entry < entries.size(); ++entry)
    {
        const auto& [key, id] = entries[entry];
        if (keptEntry[entry] != entry)
        {
            pDict->removeEntry(key, id);
            continue;
        }
        WzDbObjectPtr pObject = id.open(WzDb::kForWrite);
        auto* pLayout = dynamic_cast<WzDbLayout*>(pObject.get());
        if (!pLayout)
        {
            pObject = nullptr;
            pDict->removeEntry(key, id);
            continue;
        }
        const WzDbObjectId blockId = pLayout->blockTableRecordId();
        WzDbObjectPtr pBlockObject = blockId.isNull() ? WzDbObjectPtr() : blockId.open(WzDb::kForWrite);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pBlockObject.get());
        // A block the block table does not hold (another drawing's, one a
        // damaged table lost) is never this drawing's layout block.
        bool usable = pBlock && pBlock->database() == this && (!pTable || pTable->has(blockId)) &&
                      isLayoutBlock(pBlock, blockId == msBlock || blockId == psBlock) &&
                      claimedBlocks.count(blockId.stub()) == 0;
        if (usable && pBlock->getLayoutId() != id)
        {
            // Another layout bound to this block and named by its link wins.
            const WzDbObjectId linked = pBlock->getLayoutId();
            if (!linked.isNull() && linked != id)
            {
                const WzDbObjectPtr pLinked = linked.open(WzDb::kForRead);
                const auto* pOther = dynamic_cast<const WzDbLayout*>(pLinked.get());
                if (pOther && pOther->blockTableRecordId() == blockId && pDict->hasObject(linked))
                    usable = false;
            }
        }
        if (!usable)
        {
            pBlockObject = nullptr;
            pLayout->erase(true);
            continue;
        }
        claimedBlocks.insert(blockId.stub());
        if (blockId == msBlock) modelPresent = true;
        if (blockId == psBlock) paperPresent = true;
        if (pBlock->getLayoutId() != id) pBlock->setLayoutId(id);
        pBlockObject = nullptr;
        if (fromDxf) pLayout->rebuildViewportLists();
        layouts.push_back({id, pLayout->tabOrder()});
    }

    // 3, 4
    if (!modelPresent)
    {
        const WzDbLayoutPtr pModel = createModelLayout(this, msBlock);
        layouts.push_back({pModel->objectId(), pModel->tabOrder()});
    }
    if (!paperPresent)
    {
        const WzDbLayoutPtr pPaper = createDefaultPaperLayout(this, psBlock, 1);
        if (fromDxf)
            pPaper->rebuildViewportLists();
        else if (before(sourceFileVersion(), WzDwgVersion::R2004))
            pPaper->buildViewportListsFromHeaders();
        layouts.push_back({pPaper->objectId(), pPaper->tabOrder()});
    }

    // 5, 6: stored directly, no undo and no modification.
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const LayoutToNumber& a, const LayoutToNumber& b) { return a.tabOrder < b.tabOrder; });
    std::int32_t next = 0;
    for (const LayoutToNumber& entry : layouts)
    {
        const WzDbObjectPtr pObject = entry.id.open(WzDb::kForRead);
        if (auto* pLayout = dynamic_cast<WzDbLayout*>(pObject.get()))
            static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pLayout))->m_tabOrder = next;
        ++next;
    }
}
