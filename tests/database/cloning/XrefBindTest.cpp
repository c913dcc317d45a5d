// Binding an external drawing's named records into its host: dependent
// records named after the xref block, references translated to the host's
// records, the standard records shared, and the bind's mapping kept.

#include "database/audit/NewDatabaseFixture.h"

#include <algorithm>
#include <vector>

#include "database/annotation/WzDbScale.h"
#include "database/headerfiling/WzDbLayerStateManager.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbXrecord.h"
#include "database/scene/WzDbMaterial.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbLinetypeTableRecord.h"
#include "database/symboltables/WzDbUCSTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/sysvars/WzDbXrefUndoRecords.h"
#include "database/xrefs/WzDbXrefBinder.h"

namespace xref_bind_test
{
using wztest::narrow;

class XrefBindTest : public NewDatabaseFixture
{
protected:
    WzDbDatabasePtr newDrawing()
    {
        WzDbDatabasePtr p(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
        p->createDefaultObjects(0);
        return p;
    }
    template <class R>
    static WzDbObjectId addRecord(const WzDbObjectId& table, const char16_t* name)
    {
        WzSmartPtr<R> p = R::createObject();
        p->setName(WzString(name));
        return checkedCast<WzDbSymbolTable>(table.openOrThrow(WzDb::kForWrite).get())->add(p.get());
    }
    static WzDbObjectId recordOf(const WzDbObjectId& table, const char16_t* name)
    {
        return checkedCast<WzDbSymbolTable>(table.openOrThrow().get())->getAt(WzString(name));
    }
};

TEST_F(XrefBindTest, RecordsArriveDependentOnTheBlockWithTheirReferencesTranslated)
{
    WzDbDatabasePtr pXref = newDrawing();
    const WzDbObjectId dashed = addRecord<WzDbLinetypeTableRecord>(pXref->linetypeTableId(), u"DASHED");
    const WzDbObjectId wall = addRecord<WzDbLayerTableRecord>(pXref->layerTableId(), u"WALL");
    {
        const WzSmartPtr<WzDbLayerTableRecord> p = checkedCast<WzDbLayerTableRecord>(wall.openOrThrow(WzDb::kForWrite).get());
        WzCmColor green;
        green.setColorIndex(3);
        p->setColor(green);
        p->setLinetypeObjectId(dashed);
    }
    {
        const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
        const WzSmartPtr<WzDbTextStyleTableRecord> p = checkedCast<WzDbTextStyleTableRecord>(pNew.get());
        p->setName(WzString(u"NOTES"));
        checkedCast<WzDbSymbolTable>(pXref->textStyleTableId().openOrThrow(WzDb::kForWrite).get())->add(p.get());
    }
    const WzDbObjectId app = [&] {
        const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbRegAppTableRecord)->createObject();
        const WzSmartPtr<WzDbRegAppTableRecord> p = checkedCast<WzDbRegAppTableRecord>(pNew.get());
        p->setName(WzString(u"MYAPP"));
        return checkedCast<WzDbSymbolTable>(pXref->regAppTableId().openOrThrow(WzDb::kForWrite).get())->add(p.get());
    }();
    const WzDbObjectId plain = addRecord<WzDbLayerTableRecord>(pXref->layerTableId(), u"PLAIN");
    checkedCast<WzDbLayerTableRecord>(plain.openOrThrow(WzDb::kForWrite).get())
        ->setLinetypeObjectId(pXref->continuousLinetypeId());
    const WzDbObjectId block = addRecord<WzDbBlockTableRecord>(m_pDb->blockTableId(), u"a");
    {
        const WzSmartPtr<WzDbBlockTableRecord> p = checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get());
        p->setPathName(WzString(u"a.dxf"));
        p->setXrefDatabase(pXref.get());
    }
    const std::uint32_t hostLayers = checkedCast<WzDbSymbolTable>(m_pDb->layerTableId().openOrThrow().get())->entryCount();

    ASSERT_EQ(wzBindXrefRecords(block), eOk);
    const WzDbObjectId boundWall = recordOf(m_pDb->layerTableId(), u"a|WALL");
    const WzDbObjectId boundDashed = recordOf(m_pDb->linetypeTableId(), u"a|DASHED");
    const WzDbObjectId boundNotes = recordOf(m_pDb->textStyleTableId(), u"a|NOTES");
    ASSERT_FALSE(boundWall.isNull());
    ASSERT_FALSE(boundDashed.isNull());
    ASSERT_FALSE(boundNotes.isNull());
    for (const WzDbObjectId& id : {boundWall, boundDashed, boundNotes})
    {
        const WzSmartPtr<WzDbSymbolTableRecord> p = checkedCast<WzDbSymbolTableRecord>(id.openOrThrow().get());
        EXPECT_TRUE(p->isXrefDependent()) << narrow(p->getName());
        EXPECT_EQ(p->xrefBlockId(), block) << narrow(p->getName());
        EXPECT_FALSE(p->isCloneInProgress());
    }
    const WzSmartPtr<WzDbLayerTableRecord> pWall = checkedCast<WzDbLayerTableRecord>(boundWall.openOrThrow().get());
    EXPECT_EQ(pWall->color().colorIndex(), 3);
    EXPECT_EQ(pWall->linetypeObjectId(), boundDashed);
    // Layer "0" and the standard linetypes are the host's: only WALL arrives
    // among the layers.
    EXPECT_TRUE(recordOf(m_pDb->layerTableId(), u"a|0").isNull());
    EXPECT_TRUE(recordOf(m_pDb->linetypeTableId(), u"a|Continuous").isNull());
    EXPECT_EQ(checkedCast<WzDbSymbolTable>(m_pDb->layerTableId().openOrThrow().get())->entryCount(), hostLayers + 2);
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
    // The registered applications arrive too: the external entities' extended
    // data names one of the host's.
    EXPECT_EQ(narrow(checkedCast<WzDbSymbolTableRecord>(app.openOrThrow().get())->getName()), "MYAPP");
    EXPECT_EQ(app.openOrThrow()->database(), m_pDb);
    EXPECT_EQ(app.openOrThrow()->objectId(), recordOf(m_pDb->regAppTableId(), u"MYAPP"));

    // The external drawing keeps the bind's mapping, which names the block.
    const std::shared_ptr<WzDbIdMappingImpl> pMapping = wzXrefIdMapping(pXref.get());
    ASSERT_TRUE(pMapping);
    EXPECT_EQ(pMapping->xrefBlockId(), block);
    WzDbIdPair pair;
    pair.m_key = wall;
    ASSERT_TRUE(pMapping->lookup(pair));
    EXPECT_EQ(pair.m_value, boundWall);
    // The external ids stand for their copies while the bind lasts: an
    // external entity on WALL draws on a|WALL.
    EXPECT_EQ(wall.openOrThrow()->objectId(), boundWall);
    EXPECT_EQ(wall.openOrThrow()->database(), m_pDb);
    // The copies were translated while the fixed objects were paired: a|PLAIN
    // is on the host's Continuous. Then the external drawing's tables,
    // standard linetypes and named objects dictionary went back to standing
    // for themselves; its layer "0" stays the host's.
    EXPECT_EQ(checkedCast<WzDbLayerTableRecord>(recordOf(m_pDb->layerTableId(), u"a|PLAIN").openOrThrow().get())
                  ->linetypeObjectId(),
              m_pDb->continuousLinetypeId());
    for (const WzDbObjectId& id : {pXref->blockTableId(), pXref->layerTableId(), pXref->linetypeTableId(),
                                   pXref->continuousLinetypeId(), pXref->byBlockLinetypeId(),
                                   pXref->byLayerLinetypeId(), pXref->regAppTableId(), pXref->textStyleTableId(),
                                   pXref->dimStyleTableId(), pXref->namedObjectsDictionaryId()})
    {
        WzDbIdPair fixed;
        fixed.m_key = id;
        EXPECT_FALSE(pMapping->lookup(fixed));
        EXPECT_EQ(id.openOrThrow()->database(), pXref.get());
    }
    WzDbIdPair zero;
    zero.m_key = pXref->layerZeroId();
    ASSERT_TRUE(pMapping->lookup(zero));
    EXPECT_EQ(zero.m_value, m_pDb->layerZeroId());
    EXPECT_EQ(pXref->layerZeroId().openOrThrow()->database(), m_pDb);
    // Without the bind they are the source records again, unchanged.
    wzSetXrefIdMapping(pXref.get(), nullptr);
    EXPECT_EQ(narrow(checkedCast<WzDbLayerTableRecord>(wall.openOrThrow().get())->getName()), "WALL");
    EXPECT_EQ(checkedCast<WzDbLayerTableRecord>(wall.openOrThrow().get())->linetypeObjectId(), dashed);
    EXPECT_EQ(wall.openOrThrow()->database(), pXref.get());

    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(nullptr);
}

// Unbinding ends the redirection (the drawing stays on its block); binding
// the drawing again by itself brings the same copies back. Neither needs a
// binding to exist, and a drawing naming no block binds nothing.
TEST_F(XrefBindTest, UnbindingEndsTheRedirectionAndBindingTheDrawingAgainRestoresIt)
{
    WzDbDatabasePtr pXref = newDrawing();
    const WzDbObjectId wall = addRecord<WzDbLayerTableRecord>(pXref->layerTableId(), u"WALL");
    const WzDbObjectId block = addRecord<WzDbBlockTableRecord>(m_pDb->blockTableId(), u"a");
    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(pXref.get());
    EXPECT_EQ(wzBindXrefDatabase(pXref.get()), eInvalidInput);
    EXPECT_EQ(wzUnbindXref(pXref.get()), eOk);
    EXPECT_EQ(wzBindXrefDatabase(nullptr), eNullObjectPointer);
    EXPECT_EQ(wzUnbindXref(nullptr), eNullObjectPointer);

    ASSERT_EQ(wzBindXrefRecords(block), eOk);
    const WzDbObjectId boundWall = recordOf(m_pDb->layerTableId(), u"a|WALL");
    ASSERT_FALSE(boundWall.isNull());
    const std::uint32_t hostBlocks = checkedCast<WzDbSymbolTable>(m_pDb->blockTableId().openOrThrow().get())->entryCount();
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(wall.openOrThrow()->objectId(), boundWall) << round;
        ASSERT_EQ(wzUnbindXref(pXref.get()), eOk) << round;
        EXPECT_FALSE(wzXrefIdMapping(pXref.get())) << round;
        EXPECT_EQ(wall.openOrThrow()->database(), pXref.get()) << round;
        EXPECT_EQ(narrow(checkedCast<WzDbLayerTableRecord>(wall.openOrThrow().get())->getName()), "WALL") << round;
        EXPECT_EQ(wzUnbindXref(pXref.get()), eOk) << round;
        // The host keeps what the bind made and all of its own.
        EXPECT_EQ(recordOf(m_pDb->layerTableId(), u"a|WALL"), boundWall) << round;
        EXPECT_EQ(checkedCast<WzDbSymbolTable>(m_pDb->blockTableId().openOrThrow().get())->entryCount(), hostBlocks);
        EXPECT_EQ(checkedCast<WzDbBlockTableRecord>(block.openOrThrow().get())->xrefDatabase(), pXref.get());

        ASSERT_EQ(wzBindXrefDatabase(pXref.get()), eOk) << round;
        const std::shared_ptr<WzDbIdMappingImpl> pMapping = wzXrefIdMapping(pXref.get());
        ASSERT_TRUE(pMapping) << round;
        EXPECT_EQ(pMapping->xrefBlockId(), block) << round;
        EXPECT_EQ(recordOf(m_pDb->layerTableId(), u"a|WALL"), boundWall) << round;
        EXPECT_EQ(wall.openOrThrow()->objectId(), boundWall) << round;
        EXPECT_EQ(m_pDb->numActiveTransactions(), 0) << round;
    }
    // Another drawing's block is not this drawing's to take.
    WzDbDatabasePtr pOther = newDrawing();
    const WzDbObjectId otherBlock = addRecord<WzDbBlockTableRecord>(m_pDb->blockTableId(), u"b");
    checkedCast<WzDbBlockTableRecord>(otherBlock.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(pOther.get());
    pXref->impl()->m_xrefBlockId = otherBlock;
    EXPECT_EQ(wzBindXrefDatabase(pXref.get()), eInvalidInput);
    pXref->impl()->m_xrefBlockId = block;

    // A pair the binding forgets stands for itself at once; the walk passes
    // it by, and assigned again it keeps its first place.
    {
        WzDbIdMappingImpl& mapping = *wzXrefIdMapping(pXref.get());
        const auto keysInOrder = [&mapping] {
            std::vector<const WzDbStub*> keys;
            for (auto pIt = mapping.newIterator(); !pIt->done(); pIt->next())
            {
                WzDbIdPair pair;
                EXPECT_TRUE(pIt->entry(pair));
                keys.push_back(pair.m_key.stub());
            }
            return keys;
        };
        const std::vector<const WzDbStub*> before = keysInOrder();
        const auto place = std::find(before.begin(), before.end(), wall.stub()) - before.begin();
        ASSERT_LT(place + 1, std::ptrdiff_t(before.size())) << "wall is not the last key";
        ASSERT_TRUE(mapping.remove(wall));
        EXPECT_EQ(wall.openOrThrow()->database(), pXref.get());
        EXPECT_FALSE(mapping.remove(wall));
        WzDbIdPair forgotten;
        forgotten.m_key = wall;
        EXPECT_FALSE(mapping.lookup(forgotten));
        const std::vector<const WzDbStub*> without = keysInOrder();
        EXPECT_EQ(without.size(), before.size() - 1);
        EXPECT_EQ(mapping.size(), before.size() - 1);
        EXPECT_EQ(std::count(without.begin(), without.end(), wall.stub()), 0);
        forgotten.m_value = boundWall;
        mapping.assign(forgotten);
        EXPECT_EQ(keysInOrder(), before);
        EXPECT_EQ(mapping.size(), before.size());
        ASSERT_TRUE(mapping.remove(wall));
    }
    ASSERT_EQ(wzUnbindXref(pXref.get()), eOk);
    checkedCast<WzDbBlockTableRecord>(otherBlock.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(nullptr);
    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(nullptr);
}

// A shape-file style of the external drawing whose file the host has a
// style for is that style (an earlier load's dependent one is marked
// resolved again); one of another file arrives as a dependent copy.
TEST_F(XrefBindTest, ShapeFileStylesMapOntoTheHostsOfTheSameFile)
{
    const auto addStyle = [](WzDbDatabase* pDb, const char16_t* name, const char16_t* file) {
        const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject();
        const WzSmartPtr<WzDbTextStyleTableRecord> p = checkedCast<WzDbTextStyleTableRecord>(pNew.get());
        p->setName(WzString(name));
        p->setIsShapeFile(true);
        p->setFileName(WzString(file));
        return checkedCast<WzDbSymbolTable>(pDb->textStyleTableId().openOrThrow(WzDb::kForWrite).get())->add(p.get());
    };
    WzDbDatabasePtr pXref = newDrawing();
    const WzDbObjectId shapes = addStyle(pXref.get(), u"SHAPES", u"ltypeshp.shx");
    const WzDbObjectId earlier = addStyle(pXref.get(), u"EARLIER", u"gdt.shx");
    const WzDbObjectId other = addStyle(pXref.get(), u"OTHER", u"other.shx");
    const WzDbObjectId block = addRecord<WzDbBlockTableRecord>(m_pDb->blockTableId(), u"a");
    const WzDbObjectId hostShapes = addStyle(m_pDb, u"HOSTSHAPES", u"LTYPESHP.SHX");
    const WzDbObjectId earlierLoad = addStyle(m_pDb, u"a|EARLIER", u"gdt.shx");
    checkedCast<WzDbSymbolTableRecord>(earlierLoad.openOrThrow(WzDb::kForWrite).get())->bindToXrefBlock(block);
    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(pXref.get());
    m_pDb->setVISRETAIN(true);

    ASSERT_EQ(wzBindXrefRecords(block), eOk);
    EXPECT_EQ(shapes.openOrThrow()->objectId(), hostShapes);
    EXPECT_TRUE(recordOf(m_pDb->textStyleTableId(), u"a|SHAPES").isNull());
    EXPECT_EQ(earlier.openOrThrow()->objectId(), earlierLoad);
    EXPECT_FALSE(earlierLoad.isErased());
    EXPECT_TRUE(checkedCast<WzDbSymbolTableRecord>(earlierLoad.openOrThrow().get())->isDependencyResolved());
    const WzDbObjectPtr pOtherCopy = other.openOrThrow();
    EXPECT_EQ(pOtherCopy->database(), m_pDb);
    EXPECT_NE(pOtherCopy->objectId(), hostShapes);
    EXPECT_EQ(checkedCast<WzDbSymbolTableRecord>(pOtherCopy.get())->xrefBlockId(), block);


    wzSetXrefIdMapping(pXref.get(), nullptr);
    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(nullptr);
}

TEST_F(XrefBindTest, ABlockWithoutExternalDrawingBindsNothing)
{
    const WzDbObjectId block = addRecord<WzDbBlockTableRecord>(m_pDb->blockTableId(), u"a");
    EXPECT_EQ(wzBindXrefRecords(block), eInvalidInput);
    EXPECT_EQ(wzBindXrefRecords(WzDbObjectId()), eInvalidInput);
    EXPECT_EQ(wzBindXrefRecords(m_pDb->layerZeroId()), eInvalidInput);
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
}

// The layer states arrive under the block's name and two underscores, their
// layers named as the host's dependent records; one the host holds under
// that key already stays the host's.
TEST_F(XrefBindTest, LayerStatesArriveUnderTheBlocksName)
{
    WzDbDatabasePtr pXref = newDrawing();
    const WzDbObjectId wall = addRecord<WzDbLayerTableRecord>(pXref->layerTableId(), u"WALL");
    const WzDbObjectId fromStates = WzDbLayerStateManager::layerStatesDictionaryId(pXref.get(), true);
    for (const char16_t* key : {u"S", u"T"})
    {
        // The state's name, then its layer by reference.
        const WzSmartPtr<WzDbXrecord> pState = WzDbXrecord::createObject();
        const WzResBufPtr pChain = WzResBuf::newStringBuffer(1, WzString(key));
        const WzResBufPtr pLayer = WzResBuf::newBuffer(330);
        pLayer->setObjectId(wall);
        pChain->setNextBuffer(pLayer.get());
        ASSERT_EQ(pState->setDataChain(pChain.get()), eOk);
        checkedCast<WzDbDictionary>(fromStates.openOrThrow(WzDb::kForWrite).get())->setAt(WzString(key), pState.get());
    }
    const WzDbObjectId hostStates = WzDbLayerStateManager::layerStatesDictionaryId(m_pDb, true);
    const WzDbObjectId hostsOwnT = [&] {
        const WzSmartPtr<WzDbXrecord> pState = WzDbXrecord::createObject();
        return checkedCast<WzDbDictionary>(hostStates.openOrThrow(WzDb::kForWrite).get())
            ->setAt(WzString(u"a__T"), pState.get());
    }();
    const WzDbObjectId block = addRecord<WzDbBlockTableRecord>(m_pDb->blockTableId(), u"a");
    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(pXref.get());

    ASSERT_EQ(wzBindXrefRecords(block), eOk);
    const WzDbDictionaryPtr pStates = checkedCast<WzDbDictionary>(hostStates.openOrThrow().get());
    EXPECT_EQ(pStates->numEntries(), 2u);
    const WzDbObjectId s = pStates->getAt(WzString(u"a__S"));
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s.database(), m_pDb);
    EXPECT_EQ(s.openOrThrow()->ownerId(), hostStates);
    // Its layer is named, as the host's dependent record.
    {
        const WzResBufPtr pChain = checkedCast<WzDbXrecord>(s.openOrThrow().get())->dataChain();
        ASSERT_TRUE(pChain);
        EXPECT_EQ(pChain->typeCode(), 1);
        const WzResBufPtr pLayer = pChain->next();
        ASSERT_TRUE(pLayer);
        EXPECT_EQ(pLayer->typeCode(), 8);
        EXPECT_EQ(narrow(pLayer->stringValue()), "a|WALL");
        EXPECT_FALSE(pLayer->next());
    }
    EXPECT_EQ(pStates->getAt(WzString(u"a__T")), hostsOwnT);
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
    // The external states dictionary and its owner are the external
    // drawing's own again: a state added there later is no host's.
    for (const WzDbObjectId& id : {fromStates, fromStates.openOrThrow()->ownerId()})
    {
        WzDbIdPair pair;
        pair.m_key = id;
        EXPECT_FALSE(wzXrefIdMapping(pXref.get())->lookup(pair));
        EXPECT_EQ(id.openOrThrow()->database(), pXref.get());
    }

    // Removing what the binding brought: the copy goes, the host's own state
    // and the external ones stay; the pairs go only when asked.
    const WzDbObjectId externalS = checkedCast<WzDbDictionary>(fromStates.openOrThrow().get())->getAt(WzString(u"S"));
    for (const bool forget : {false, true})
    {
        wzRemoveXrefLayerStates(m_pDb, pXref.get(), forget);
        EXPECT_TRUE(s.isErased()) << forget;
        EXPECT_FALSE(hostsOwnT.isErased()) << forget;
        EXPECT_FALSE(externalS.isErased()) << forget;
        EXPECT_EQ(externalS.database(), pXref.get()) << forget;
        WzDbIdPair pair;
        pair.m_key = externalS;
        EXPECT_EQ(wzXrefIdMapping(pXref.get())->lookup(pair), !forget) << forget;
    }

    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(nullptr);
    wzSetXrefIdMapping(pXref.get(), nullptr);
}

// With VISRETAIN on, a dependent layer of an earlier load that the external
// drawing no longer has goes, with the linetype only it used; the layer it
// still has stays, and so does a dependent record of another block.
TEST_F(XrefBindTest, RetainedVisibilityErasesStaleDependentRecords)
{
    WzDbDatabasePtr pXref = newDrawing();
    addRecord<WzDbLayerTableRecord>(pXref->layerTableId(), u"WALL");
    const WzDbObjectId block = addRecord<WzDbBlockTableRecord>(m_pDb->blockTableId(), u"a");
    const WzDbObjectId other = addRecord<WzDbBlockTableRecord>(m_pDb->blockTableId(), u"b");
    const auto dependent = [](const WzDbObjectId& id, const WzDbObjectId& on) {
        checkedCast<WzDbSymbolTableRecord>(id.openOrThrow(WzDb::kForWrite).get())->bindToXrefBlock(on);
        return id;
    };
    const WzDbObjectId staleType = dependent(addRecord<WzDbLinetypeTableRecord>(m_pDb->linetypeTableId(), u"a|OLDLT"), block);
    const WzDbObjectId stale = dependent(addRecord<WzDbLayerTableRecord>(m_pDb->layerTableId(), u"a|OLD"), block);
    checkedCast<WzDbLayerTableRecord>(stale.openOrThrow(WzDb::kForWrite).get())->setLinetypeObjectId(staleType);
    const WzDbObjectId kept = dependent(addRecord<WzDbLayerTableRecord>(m_pDb->layerTableId(), u"a|WALL"), block);
    const WzDbObjectId others = dependent(addRecord<WzDbLayerTableRecord>(m_pDb->layerTableId(), u"b|OLD"), other);
    // An earlier load's linetype that the layer still brought uses stays,
    // resolved.
    const WzDbObjectId keptType = dependent(addRecord<WzDbLinetypeTableRecord>(m_pDb->linetypeTableId(), u"a|KEPTLT"), block);
    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(pXref.get());

    for (const bool retain : {false, true})
    {
        m_pDb->setVISRETAIN(retain);
        checkedCast<WzDbLayerTableRecord>(kept.openOrThrow(WzDb::kForWrite).get())->setLinetypeObjectId(keptType);
        ASSERT_EQ(wzBindXrefRecords(block), eOk) << retain;
        EXPECT_EQ(stale.isErased(), retain);
        EXPECT_EQ(staleType.isErased(), retain);
        EXPECT_FALSE(keptType.isErased());
        EXPECT_EQ(checkedCast<WzDbSymbolTableRecord>(keptType.openOrThrow().get())->isDependencyResolved(), retain);
        EXPECT_FALSE(kept.isErased());
        EXPECT_FALSE(others.isErased());
        EXPECT_EQ(recordOf(m_pDb->layerTableId(), u"a|WALL"), kept);
        wzSetXrefIdMapping(pXref.get(), nullptr);
    }
    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(nullptr);
}

// The external scales join the host's list (a same-valued one merges into
// the host's, a new value arrives as NAME_XREF), the plot style names map by
// name onto the host's, made when missing, and materials likewise, copied.
TEST_F(XrefBindTest, ScalesPlotStyleNamesAndMaterialsJoinTheHosts)
{
    WzDbDatabasePtr pXref = newDrawing();
    const auto addScale = [](WzDbDatabase* pDb, const char16_t* name, double paper, double drawing) {
        const WzSmartPtr<WzDbScale> p = WzDbScale::createObject();
        p->setScaleName(WzString(name));
        p->setPaperUnits(paper);
        p->setDrawingUnits(drawing);
        return checkedCast<WzDbDictionary>(pDb->scaleListDictionaryId(true).openOrThrow(WzDb::kForWrite).get())
            ->setAt(WzString(u"*A"), p.get());
    };
    // The scale of that name, else the one of that name and "_XREF" (an
    // arriving scale whose value the host lacks takes it).
    const auto scaleNamed = [](WzDbDatabase* pDb, const char* name, int& count) {
        count = 0;
        WzDbObjectId found;
        const WzDbDictionaryPtr pList = checkedCast<WzDbDictionary>(pDb->scaleListDictionaryId(true).openOrThrow().get());
        for (const WzDbDictionaryIteratorPtr pIt = pList->newIterator(); !pIt->done(); pIt->next())
        {
            ++count;
            const WzSmartPtr<WzDbScale> p = checkedCast<WzDbScale>(pIt->objectId().openOrThrow().get());
            if (narrow(p->scaleName()) == name || narrow(p->scaleName()) == std::string(name) + "_XREF")
                found = pIt->objectId();
        }
        return found;
    };
    const WzDbObjectId half = addScale(pXref.get(), u"Half", 1.0, 2.0);
    addScale(m_pDb, u"Half", 1.0, 2.0);
    addScale(pXref.get(), u"Seventh", 1.0, 7.0);
    int hostScales = 0;
    const WzDbObjectId hostHalf = scaleNamed(m_pDb, "Half", hostScales);
    const WzDbObjectId plotNames = pXref->plotStyleNameDictionaryId(true);
    checkedCast<WzDbDictionary>(plotNames.openOrThrow(WzDb::kForWrite).get())
        ->setAt(WzString(u"Thick"), WzDbPlaceHolder::createObject().get());
    const WzSmartPtr<WzDbMaterial> pBrick = WzDbMaterial::createObject();
    pBrick->setName(WzString(u"Brick"));
    checkedCast<WzDbDictionary>(pXref->materialDictionaryId(true).openOrThrow(WzDb::kForWrite).get())
        ->setAt(WzString(u"Brick"), pBrick.get());
    const std::uint32_t hostMaterials =
        checkedCast<WzDbDictionary>(m_pDb->materialDictionaryId(true).openOrThrow().get())->numEntries();
    const WzDbObjectId block = addRecord<WzDbBlockTableRecord>(m_pDb->blockTableId(), u"a");
    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(pXref.get());

    ASSERT_EQ(wzBindXrefRecords(block), eOk);
    int count = 0;
    const WzDbObjectId seventh = scaleNamed(m_pDb, "Seventh", count);
    EXPECT_EQ(count, hostScales + 1);
    ASSERT_FALSE(seventh.isNull());
    EXPECT_EQ(seventh.database(), m_pDb);
    EXPECT_EQ(checkedCast<WzDbScale>(seventh.openOrThrow().get())->drawingUnits(), 7.0);
    EXPECT_EQ(narrow(checkedCast<WzDbScale>(seventh.openOrThrow().get())->scaleName()), "Seventh_XREF");
    const std::shared_ptr<WzDbIdMappingImpl> pMapping = wzXrefIdMapping(pXref.get());
    ASSERT_TRUE(pMapping);
    WzDbIdPair pair;
    pair.m_key = half;
    ASSERT_TRUE(pMapping->lookup(pair));
    EXPECT_EQ(pair.m_value, hostHalf);
    const WzDbObjectId thick =
        checkedCast<WzDbDictionary>(m_pDb->plotStyleNameDictionaryId(true).openOrThrow().get())->getAt(WzString(u"Thick"));
    ASSERT_FALSE(thick.isNull());
    pair = WzDbIdPair();
    pair.m_key = checkedCast<WzDbDictionary>(plotNames.openOrThrow().get())->getAt(WzString(u"Thick"));
    ASSERT_TRUE(pMapping->lookup(pair));
    EXPECT_EQ(pair.m_value, thick);
    // A material the host lacks is copied in under its name; those it has
    // (ByLayer, ByBlock, Global) are the host's.
    const WzDbDictionaryPtr pMaterials =
        checkedCast<WzDbDictionary>(m_pDb->materialDictionaryId(true).openOrThrow().get());
    EXPECT_EQ(pMaterials->numEntries(), hostMaterials + 1);
    const WzDbObjectId brick = pMaterials->getAt(WzString(u"Brick"));
    ASSERT_FALSE(brick.isNull());
    EXPECT_EQ(brick.database(), m_pDb);
    EXPECT_EQ(brick.openOrThrow()->ownerId(), pMaterials->objectId());
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);

    wzSetXrefIdMapping(pXref.get(), nullptr);
    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(nullptr);
}

} // namespace xref_bind_test
