// The database's clone entry points and purge over real drawings: every
// model-space entity deep-cloned into a new block and wblock-cloned into a
// new drawing, and purge over every layer, linetype and text style.

#include "fileio/DwgLoadFixture.h"

#include <map>
#include <set>
#include <string>

#include "database/entities/WzDbEntity.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/text/WzDbText.h"
#include "geometry/base/WzGeExtents3d.h"

namespace clone_drawings_test
{
using wztest::narrow;

bool sameBox(const WzGeExtents3d& a, const WzGeExtents3d& b)
{
    const double tol = 1e-9 * (1.0 + a.minPoint().distanceTo(a.maxPoint()));
    return a.minPoint().distanceTo(b.minPoint()) <= tol && a.maxPoint().distanceTo(b.maxPoint()) <= tol;
}

WzDbObjectIdArray idsOfEntities(const std::vector<WzDbObjectPtr>& entities)
{
    WzDbObjectIdArray ids;
    for (const WzDbObjectPtr& p : entities)
        if (p) ids.append(p->objectId());
    return ids;
}

std::vector<WzDbObjectId> blockEntities(const WzDbObjectId& block)
{
    std::vector<WzDbObjectId> out;
    const WzDbObjectPtr pObject = block.openOrThrow();
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) out.push_back(it->objectId());
    return out;
}

std::string sourceName(const WzDbObjectId& id)
{
    WzDbObjectPtr p;
    if (id.isNull() || id.openObject(p, WzDb::kForRead, true) != eOk) return {};
    const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(p.get());
    return pRecord ? narrow(pRecord->getName()) : std::string();
}

// Each copy against its source: class, extents, the record it is on by name
// (the same record within a drawing), and no reactor that stands for nothing.
void expectSameEntities(const WzDbIdMapping& mapping, const WzDbObjectIdArray& sources,
                        const std::vector<WzDbObjectId>& placed, bool sameDrawing)
{
    ASSERT_EQ(placed.size(), std::size_t(sources.length()));
    std::map<std::string, int> mismatches;
    for (std::uint32_t i = 0; i < sources.length(); ++i)
    {
        WzDbIdPair pair;
        pair.m_key = sources[i];
        ASSERT_TRUE(mapping.lookup(pair));
        EXPECT_EQ(pair.m_value, placed[i]);
        const WzDbObjectPtr pFrom = sources[i].openOrThrow();
        const WzDbObjectPtr pTo = placed[i].openOrThrow();
        const std::string className = narrow(pFrom->dynamicClass()->className());
        if (pTo->dynamicClass() != pFrom->dynamicClass()) ++mismatches[className + " class"];
        if (pTo->isCloneInProgress()) ++mismatches[className + " still cloning"];
        // A reactor that did not come along (a group left behind) is dropped,
        // not kept as a null id.
        for (const WzDbObjectId& reactor : pTo->persistentReactors())
            if (reactor.isNull()) ++mismatches[className + " null reactor"];
        const auto* pA = dynamic_cast<const WzDbEntity*>(pFrom.get());
        const auto* pB = dynamic_cast<const WzDbEntity*>(pTo.get());
        if (!pA || !pB) continue;
        if (sameDrawing ? pA->layerId() != pB->layerId() : sourceName(pA->layerId()) != sourceName(pB->layerId()))
            ++mismatches[className + " layer"];
        if (!sameDrawing && pB->layerId().database() != pTo->database()) ++mismatches[className + " layer drawing"];
        WzGeExtents3d a, b;
        const bool aOk = pA->getGeomExtents(a) == eOk;
        const bool bOk = pB->getGeomExtents(b) == eOk;
        if (aOk != bOk || (aOk && !sameBox(a, b))) ++mismatches[className + " extents"];
    }
    for (const auto& [what, count] : mismatches) ADD_FAILURE() << what << " differs on " << count;
}

TEST_F(DwgLoadFixture, DatabaseEntryPointsCloneEveryModelSpaceEntityOfRealDrawings)
{
    for (const char* name : {"example_2000.dwg", "example_2018.dwg"})
    {
        SCOPED_TRACE(name);
        WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        const WzDbObjectIdArray sources = idsOfEntities(modelEntities(pDb.get()));
        ASSERT_GT(sources.length(), 10u);

        WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"CLONED_MODEL"));
        const WzDbObjectId block =
            checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())->add(pBlock.get());
        pBlock = nullptr;
        {
            WzDbIdMappingImpl mapping;
            pDb->deepCloneObjects(sources, block, mapping);
            expectSameEntities(mapping, sources, blockEntities(block), true);
        }
        {
            WzDbDatabasePtr pDest = newDrawing();
            WzDbIdMappingImpl mapping;
            pDb->wblockCloneObjects(sources, pDest->modelSpaceBlockId(), mapping, 1);
            expectSameEntities(mapping, sources, blockEntities(pDest->modelSpaceBlockId()), false);
            EXPECT_EQ(pDest->numActiveTransactions(), 0);
        }
        // The source's model space is as it was.
        EXPECT_EQ(blockEntities(pDb->modelSpaceBlockId()).size(), std::size_t(sources.length()));
    }
}

TEST_F(DwgLoadFixture, PurgeOfARealDrawingKeepsEveryRecordAnEntityNames)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2018.dwg");
    ASSERT_TRUE(pDb);
    // What the entities of every block name.
    std::set<WzDbStub*> named;
    {
        const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow();
        for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pTable.get())->newIterator(); !it->done();
             it->step())
            for (const WzDbObjectId& id : blockEntities(it->getRecordId()))
            {
                const WzDbObjectPtr p = id.openOrThrow();
                const auto* pEntity = dynamic_cast<const WzDbEntity*>(p.get());
                if (!pEntity) continue;
                named.insert(pEntity->layerId().stub());
                named.insert(pEntity->linetypeId().stub());
                if (const auto* pText = dynamic_cast<const WzDbText*>(pEntity)) named.insert(pText->textStyle().stub());
                if (const auto* pMText = dynamic_cast<const WzDbMText*>(pEntity))
                    named.insert(pMText->textStyle().stub());
            }
    }
    named.erase(nullptr);
    WzDbObjectIdArray records;
    for (const WzDbObjectId& table : {pDb->layerTableId(), pDb->linetypeTableId(), pDb->textStyleTableId()})
    {
        const WzDbObjectPtr pTable = table.openOrThrow();
        for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pTable.get())->newIterator(); !it->done();
             it->step())
            records.append(it->getRecordId());
    }
    WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
    pLayer->setName(WzString(u"ADDED_UNUSED"));
    const WzDbObjectId added =
        checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForWrite).get())->add(pLayer.get());
    pLayer = nullptr;
    records.append(added);

    WzDbObjectIdArray purgeable = records;
    pDb->purge(purgeable);
    std::size_t namedCount = 0;
    for (const WzDbObjectId& id : records) namedCount += named.count(id.stub());
    EXPECT_GT(namedCount, 3u);
    bool addedPurgeable = false;
    for (const WzDbObjectId& id : purgeable)
    {
        EXPECT_EQ(named.count(id.stub()), 0u) << sourceName(id);
        addedPurgeable = addedPurgeable || id == added;
    }
    EXPECT_TRUE(addedPurgeable);
    EXPECT_LT(purgeable.length(), records.length());

    // Once an entity is on it, the added layer is in use.
    const std::vector<WzDbObjectPtr> entities = modelEntities(pDb.get());
    ASSERT_FALSE(entities.empty());
    ASSERT_EQ(entities.front()->upgradeOpen(), eOk);
    checkedCast<WzDbEntity>(entities.front().get())->setLayer(added);
    purgeable = records;
    pDb->purge(purgeable);
    for (const WzDbObjectId& id : purgeable) EXPECT_NE(id, added);
}

} // namespace clone_drawings_test
