// Binding an external drawing's named records into its host: dependent
// records named after the xref block, references translated to the host's
// records, the standard records shared, and the bind's mapping kept.

#include "database/audit/NewDatabaseFixture.h"

#include "database/objectmodel/WzDbIdMapping.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbLinetypeTableRecord.h"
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
    EXPECT_EQ(checkedCast<WzDbSymbolTable>(m_pDb->layerTableId().openOrThrow().get())->entryCount(), hostLayers + 1);
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);

    // The external drawing keeps the bind's mapping, which names the block.
    const std::shared_ptr<WzDbIdMappingImpl> pMapping = wzXrefIdMapping(pXref.get());
    ASSERT_TRUE(pMapping);
    EXPECT_EQ(pMapping->xrefBlockId(), block);
    WzDbIdPair pair;
    pair.m_key = wall;
    ASSERT_TRUE(pMapping->lookup(pair));
    EXPECT_EQ(pair.m_value, boundWall);
    // The source drawing is unchanged.
    EXPECT_EQ(narrow(checkedCast<WzDbLayerTableRecord>(wall.openOrThrow().get())->getName()), "WALL");
    EXPECT_EQ(checkedCast<WzDbLayerTableRecord>(wall.openOrThrow().get())->linetypeObjectId(), dashed);

    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setXrefDatabase(nullptr);
    wzSetXrefIdMapping(pXref.get(), nullptr);
}

TEST_F(XrefBindTest, ABlockWithoutExternalDrawingBindsNothing)
{
    const WzDbObjectId block = addRecord<WzDbBlockTableRecord>(m_pDb->blockTableId(), u"a");
    EXPECT_EQ(wzBindXrefRecords(block), eInvalidInput);
    EXPECT_EQ(wzBindXrefRecords(WzDbObjectId()), eInvalidInput);
    EXPECT_EQ(wzBindXrefRecords(m_pDb->layerZeroId()), eInvalidInput);
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
}

} // namespace xref_bind_test
