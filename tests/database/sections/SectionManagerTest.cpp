// The section manager: the rebuild from every block, one live section kept
// by the close hook, an erased section leaving the list (unless a rebuild is
// pending), group 70, a stored list with a pending rebuild, and a listed
// object of another class passed over.

#include "fileio/DwgLoadFixture.h"

#include <cstdint>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/sections/WzDbSection.h"
#include "database/sections/WzDbSectionManager.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/values/WzResBuf.h"
#include "tests/database/CommonDataFixture.h"

namespace section_manager_test
{
using common_data_test::KindDwgFiler;

WzDbSectionManagerImpl& managerOf(const WzDbObject* p)
{
    return *static_cast<WzDbSectionManagerImpl*>(WzDbObjectImpl::getImpl(p));
}

class SectionManagerTest : public DwgLoadFixture
{
protected:
    // A section appended to the block and closed (its close hook runs).
    static WzDbObjectId addSection(const WzDbObjectId& blockId, bool live, double x = 0.0)
    {
        const WzSmartPtr<WzDbSection> p = WzDbSection::createObject();
        WzArray<WzGePoint3d> list;
        list.append(WzGePoint3d(x, 0, 0));
        list.append(WzGePoint3d(x + 3, 1, 0));
        p->setVertices(list);
        p->setVerticalDirection(WzGeVector3d(0, 0, 1));
        p->enableLiveSection(live);
        const WzSmartPtr<WzDbBlockTableRecord> pBlock =
            checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
        return pBlock->appendEntity(p.get());
    }
    static bool isLive(const WzDbObjectId& id)
    {
        return checkedCast<WzDbSection>(id.openOrThrow(WzDb::kForRead).get())->isLiveSectionEnabled();
    }
    static WzSmartPtr<WzDbSectionManager> managerIn(WzDbDatabase* pDb)
    {
        return checkedCast<WzDbSectionManager>(pDb->sectionManagerId().openOrThrow(WzDb::kForRead).get());
    }
    // A manager entered in the named objects without the close hooks.
    static WzSmartPtr<WzDbSectionManager> newManagerIn(WzDbDatabase* pDb)
    {
        const WzSmartPtr<WzDbSectionManager> p = WzDbSectionManager::createObject();
        const WzDbDictionaryPtr pNamed =
            checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
        pNamed->setAt(WzString(u"ACAD_SECTION_MANAGER"), p.get());
        return p;
    }
    static WzDbObjectId newBlock(WzDbDatabase* pDb)
    {
        const WzSmartPtr<WzDbSymbolTable> pBlocks =
            checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"CutBlock"));
        return pBlocks->add(pBlock.get());
    }
};

TEST_F(SectionManagerTest, RebuildFindsSectionsOfEveryBlock)
{
    const WzDbDatabasePtr pDb = newDrawing();
    {
        const WzSmartPtr<WzDbSectionManager> p = newManagerIn(pDb.get());
        EXPECT_TRUE(p->liveSectionId().isNull());
        EXPECT_FALSE(p->needsRebuild());
        EXPECT_TRUE(p->sectionIds().isEmpty());
    }
    // Sections made while a manager exists are listed by their close hooks;
    // a fresh manager gathers them all from the blocks.
    const WzDbObjectId inModel = addSection(pDb->modelSpaceBlockId(), false);
    const WzDbObjectId inBlock = addSection(newBlock(pDb.get()), true, 5.0);
    const WzSmartPtr<WzDbSectionManager> pFresh = WzDbSectionManager::createObject();
    pDb->addObject(pFresh.get(), pDb->namedObjectsDictionaryId());
    EXPECT_EQ(pFresh->liveSectionId(), inBlock);
    const WzDbObjectIdArray ids = pFresh->sectionIds();
    ASSERT_EQ(ids.length(), 2u);
    EXPECT_TRUE(ids.contains(inModel));
    EXPECT_TRUE(ids.contains(inBlock));
}

TEST_F(SectionManagerTest, ClosingALiveSectionSwitchesTheOthersOff)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId first = addSection(pDb->modelSpaceBlockId(), true);
    ASSERT_FALSE(pDb->sectionManagerId().isNull());  // made by the first close
    EXPECT_EQ(managerIn(pDb.get())->liveSectionId(), first);
    const WzDbObjectId second = addSection(pDb->modelSpaceBlockId(), true, 10.0);
    EXPECT_FALSE(isLive(first));
    EXPECT_TRUE(isLive(second));
    EXPECT_EQ(managerIn(pDb.get())->liveSectionId(), second);
    EXPECT_EQ(managerIn(pDb.get())->sectionIds().length(), 2u);

    // Erased and closed, a listed section leaves the list.
    checkedCast<WzDbSection>(second.openOrThrow(WzDb::kForWrite).get())->erase(true);
    const WzDbObjectIdArray ids = managerIn(pDb.get())->sectionIds();
    EXPECT_EQ(ids.length(), 1u);
    EXPECT_TRUE(ids.contains(first));
    EXPECT_TRUE(managerIn(pDb.get())->liveSectionId().isNull());
}

TEST_F(SectionManagerTest, ErasedSectionStaysWhileARebuildIsPending)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId id = addSection(pDb->modelSpaceBlockId(), false);
    {
        const WzSmartPtr<WzDbSectionManager> p =
            checkedCast<WzDbSectionManager>(pDb->sectionManagerId().openOrThrow(WzDb::kForWrite).get());
        managerOf(p.get()).m_bNeedsRebuild = true;
    }
    checkedCast<WzDbSection>(id.openOrThrow(WzDb::kForWrite).get())->erase(true);
    EXPECT_EQ(managerOf(managerIn(pDb.get()).get()).m_sections.length(), 1u);
}

TEST_F(SectionManagerTest, DxfGroupsAndAPendingRebuildAfterAStoredList)
{
    const WzDbDatabasePtr pDb = newDrawing();
    for (const std::int16_t flag : {2, 1, 0})
    {
        WzDxfGroupFiler f;
        f.setDatabase(pDb.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSectionManager")));
        f.append(WzResBuf::newInt16Buffer(70, flag));
        f.append(WzResBuf::newInt32Buffer(90, 1000000000));
        f.rewind();
        const WzSmartPtr<WzDbSectionManager> p = WzDbSectionManager::createObject();
        EXPECT_EQ(p->readDxfFields(&f), eOk);
        EXPECT_EQ(managerOf(p.get()).m_bNeedsRebuild, flag == 1) << flag;
        EXPECT_TRUE(managerOf(p.get()).m_sections.isEmpty());
    }
    // A stored list with the rebuild pending keeps its ids and appends the
    // sections found after them.
    const WzDbObjectId section = addSection(pDb->modelSpaceBlockId(), false);
    WzDbObjectId line;
    {
        const WzSmartPtr<WzDbBlockTableRecord> pModel =
            checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        line = pModel->appendEntity(WzDbLine::createObject().get());
    }
    WzUInt8Array bytes;
    {
        const WzSmartPtr<WzDbSectionManager> p = WzDbSectionManager::createObject();
        managerOf(p.get()).m_bNeedsRebuild = false;
        managerOf(p.get()).m_sections.append(line);  // another class, as a hostile file may list
        KindDwgFiler w(WzDbFiler::CopyFiler, 33, pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
    }
    const WzSmartPtr<WzDbSectionManager> pBack = WzDbSectionManager::createObject();
    KindDwgFiler r(WzDbFiler::CopyFiler, 33, pDb.get());
    r.openRead(bytes);
    ASSERT_EQ(pBack->readDwgFields(&r), eOk);
    EXPECT_FALSE(managerOf(pBack.get()).m_bNeedsRebuild);
    managerOf(pBack.get()).m_bNeedsRebuild = true;
    pDb->addObject(pBack.get(), pDb->namedObjectsDictionaryId());
    // The line is passed over, not thrown at.
    EXPECT_TRUE(pBack->liveSectionId().isNull());
    const WzDbObjectIdArray ids = pBack->sectionIds();
    ASSERT_EQ(ids.length(), 2u);
    EXPECT_EQ(ids[0], line);
    EXPECT_EQ(ids[1], section);
}
} // namespace section_manager_test
