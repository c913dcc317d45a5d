// The audit and the booleans of regions and 3D solids with the modeler
// loaded: every model of the shared drawings is written by the modeler in
// its own form and in the other (SAT, SAB) and so audits clean; a model the
// modeler cannot read is reported and kept, also when fixing; a boolean the
// modeler does not combine leaves both entities as they were.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/modelerapi/WzModelerGeometryOnDemand.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/service/ModelerModule.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzFileStreams.h"
#include "support/WzTestSupport.h"

namespace modeler_entity_audit_test
{
class ModelerEntityAuditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_services.setMeterQuiet(true);
        m_pModule = static_cast<ModelerModule*>(wzModelerModuleEntry(WzString(ModelerModule::kModuleName)));
        m_pModule->initApp();
    }
    void TearDown() override
    {
        m_pModule->uninitApp();
        m_pModule->deleteModule();
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }
    WzDbDatabasePtr read(const std::string& name)
    {
        const std::string path = std::string(WZ_TESTDATA) + "/drawings/" + name;
        const std::u16string wide(path.begin(), path.end());
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.readFile(WzString(wide.c_str())).get()));
    }
    // The model-space entities that hold a model, open for write.
    static std::vector<WzDbEntityPtr> modelerEntities(WzDbDatabase* pDb)
    {
        std::vector<WzDbEntityPtr> out;
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        if (!pBlock) return out;
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(e->objectId().open(WzDb::kForWrite).get()));
            if (p && dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p.get()))) out.push_back(p);
        }
        return out;
    }
    static WzDbModelerGeometryImpl& implOf(const WzDbObject* p)
    {
        return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p));
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
    ModelerModule* m_pModule = nullptr;
};

TEST_F(ModelerEntityAuditTest, TheDrawingsModelsAuditCleanAndAnUnreadableOneIsKept)
{
    for (const char* name : {"example_r14.dwg", "example_2000.dwg", "2000/TS1.dwg", "example_2007.dwg",
                             "example_2013.dwg", "example_2018.dxf"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = read(name);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbEntityPtr> entities = modelerEntities(pDb.get());
        ASSERT_FALSE(entities.empty());
        WzAuditInfo info;
        info.setFixErrors(true);
        for (const WzDbEntityPtr& p : entities) p->audit(&info);
        EXPECT_EQ(info.errorCount(), 0);
        for (const WzAuditReportLine& line : info.reportLines()) ADD_FAILURE() << wztest::narrow(line.value);

        // Bytes no modeler reads: reported, not erased.
        const WzDbEntityPtr& pFirst = entities.front();
        WzMemoryStreamPtr pJunk = newMemoryStream();
        pJunk->writeBytes("not a model\n", 12);
        pJunk->rewind();
        implOf(pFirst.get()).m_pModelData = WzStreamBufPtr(pJunk.get());
        WzAuditInfo junk;
        junk.setFixErrors(true);
        pFirst->audit(&junk);
        EXPECT_EQ(junk.errorCount(), 1);
        EXPECT_EQ(junk.fixCount(), 0);
        EXPECT_FALSE(pFirst->isErased());
        ASSERT_EQ(junk.reportLines().size(), 1u);
        EXPECT_EQ(junk.reportLines()[0].defaultValue, WzString(u"Ignored"));
    }
}

// Two solids with models: the modeler of this system combines none, so the
// answer is a failure and the models, colours and caches stay.
// With the modeler, the first use of a solid read from a drawing puts the
// real body in the holder's place; later uses reach that body directly.
TEST_F(ModelerEntityAuditTest, TheFirstUseOfAReadSolidMakesItsRealBody)
{
    for (const char* drawing : {"2000/TS1.dwg", "example_2018.dwg"})
    {
        SCOPED_TRACE(drawing);
        const WzDbDatabasePtr pDb = read(drawing);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbEntityPtr> entities = modelerEntities(pDb.get());
        ASSERT_FALSE(entities.empty());
        for (const WzDbEntityPtr& p : entities)
        {
            const WzModelerGeometryPtr pHeld = wzModelerBodyOf(p.get());
            ASSERT_TRUE(dynamic_cast<WzModelerGeometryOnDemand*>(pHeld.get()));
            EXPECT_NE(pHeld->bodyKind(), 0);
            const WzModelerGeometryPtr pMade = wzModelerBodyOf(p.get());
            EXPECT_TRUE(dynamic_cast<WzModelerGeometryImpl*>(pMade.get()));
            EXPECT_EQ(wzModelerBodyOf(p.get()).get(), pMade.get());
            EXPECT_EQ(implOf(p.get()).heldBody(), pMade.get());
        }
    }
}

TEST_F(ModelerEntityAuditTest, ABooleanTheModelerRefusesChangesNothing)
{
    const WzDbDatabasePtr pDb = read("2007/ATMOS-DC22S.dwg");
    ASSERT_TRUE(pDb);
    std::vector<WzDbEntityPtr> solids;
    for (const WzDbEntityPtr& p : modelerEntities(pDb.get()))
        if (dynamic_cast<WzDb3dSolid*>(p.get())) solids.push_back(p);
    ASSERT_GE(solids.size(), 2u);
    auto* pA = static_cast<WzDb3dSolid*>(solids[0].get());
    auto* pB = static_cast<WzDb3dSolid*>(solids[1].get());
    ASSERT_EQ(pA->setColorIndex(1), eOk);
    ASSERT_EQ(pB->setColorIndex(2), eOk);
    const WzStreamBuf* pModelA = implOf(pA).m_pModelData.get();
    const WzStreamBuf* pModelB = implOf(pB).m_pModelData.get();
    const std::size_t wiresA = implOf(pA).m_record.m_wires.size();
    for (const int kind : {0, 1, 2})
    {
        SCOPED_TRACE(kind);
        EXPECT_NE(pA->booleanOper(kind, pB), eOk);
        EXPECT_EQ(implOf(pA).m_pModelData.get(), pModelA);
        EXPECT_EQ(implOf(pB).m_pModelData.get(), pModelB);
        EXPECT_EQ(implOf(pA).m_record.m_wires.size(), wiresA);
        EXPECT_EQ(pA->colorIndex(), 1);
        EXPECT_EQ(pB->colorIndex(), 2);
    }
}
// From 2013 the data storage holds SAB: the SAT models of an older drawing
// go there as the modeler's SAB of them, of the same records.
TEST_F(ModelerEntityAuditTest, SatModelsGoToTheDataStorageAsSab)
{
    for (const char* name : {"example_2000.dwg", "example_2010.dxf"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = read(name);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbEntityPtr> entities = modelerEntities(pDb.get());
        ASSERT_FALSE(entities.empty());
        for (const WzDbEntityPtr& p : entities)
        {
            WzDbModelerGeometryImpl& impl = implOf(p.get());
            ASSERT_FALSE(wzmodeler::isSab(impl.m_pModelData.get()));
            impl.decomposeForSave(p.get(), 0, 31);
            const WzStreamBufPtr pStored =
                pDb->filedData()->m_dataStore.getData(WzDs::kModelData, p->objectId().handleRef().value());
            ASSERT_TRUE(pStored);
            EXPECT_TRUE(wzmodeler::isSab(pStored.get()));
            ACIS::File stored, own;
            ASSERT_TRUE(acistest::readModel(stored, acistest::bytesOf(pStored.get())));
            ASSERT_TRUE(acistest::readModel(own, acistest::bytesOf(impl.m_pModelData.get())));
            EXPECT_EQ(acistest::recordLines(stored), acistest::recordLines(own));
        }
    }
}
} // namespace modeler_entity_audit_test
