// The material nodes of real drawings: the SOLID of 2004/material takes its
// material through its layer, one node whose traits are taken once, equal
// from the DWG and the DXF.

#include <gtest/gtest.h>

#include <string>

#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/entities/WzDbEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/scene/WzDbMaterial.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsMaterialCache.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "gs/support/GsRecordingDevice.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

using namespace gstest;

namespace material_node_drawings_test
{
// Reads the DWG and the DXF of one drawing, follows the first SOLID in model space to its layer's
// material, and asks a new model's material cache for that material twice. The fixture sets up the
// hooks, the engine and the recording module before the test and takes them down in reverse order.
// Each pass of the loop copies the node's traits into an array that outlives the model and the
// database, and the two copies are compared after the loop.
class MndVectorizer : public WzGiBaseVectorizer
{
};

class MaterialNodeDrawingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        // The hooks are set from a copy, so m_savedHooks keeps the values that TearDown puts back.
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_services.setMeterQuiet(true);
        m_pModule = loadRecordingModule();
    }
    void TearDown() override
    {
        // Cleared before the unload, so the member never points at an unloaded module.
        m_pModule = nullptr;
        unloadRecordingModule();
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }
    WzDbDatabasePtr read(const std::string& path)
    {
        // Widens the path one char at a time, which is right for ASCII paths only. The temporary
        // u16string lives until the end of the full expression, so the pointer from c_str() stays
        // valid while the WzString is built.
        WzRxObjectPtr p = m_services.readFile(
            WzString(reinterpret_cast<const char16_t*>(std::u16string(path.begin(), path.end()).c_str())));
        // An object that is not a database gives a null pointer, which the test's ASSERT_TRUE(db)
        // catches.
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }
    // The material of the model space's SOLID's layer.
    static WzDbObjectId solidLayerMaterial(WzDbDatabase* pDb)
    {
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pSpace.get());
        if (!pBlock) return WzDbObjectId();
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pObject = it->objectId().openOrThrow(WzDb::kForRead);
            const auto* pEntity = dynamic_cast<const WzDbEntity*>(pObject.get());
            // The match is on the class name at run time. Objects that are not entities, or that
            // have no class description, are passed over.
            if (!pEntity || !(pEntity->dynamicClass() && pEntity->dynamicClass()->className() == WzString(u"AcDbSolid"))) continue;
            const WzDbObjectPtr pLayerObject = pEntity->layerId().openOrThrow(WzDb::kForRead);
            const auto* pLayer = dynamic_cast<const WzDbLayerTableRecord*>(pLayerObject.get());
            // The first SOLID decides and ends the search. A null id stands for each way of
            // finding nothing, and the caller asserts against it.
            return pLayer ? pLayer->materialId() : WzDbObjectId();
        }
        return WzDbObjectId();
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
    GsRecordingModule* m_pModule = nullptr;
};

TEST_F(MaterialNodeDrawingsTest, TheSolidsLayerMaterialHasOneNodeTakenOnce)
{
    ASSERT_NE(m_pModule, nullptr);
    // Index 0 holds the DWG's traits and index 1 the DXF's, in the order of the names in the loop.
    WzGiMaterialTraitsData fromFile[2];
    int k = 0;
    for (const char* name : {"material.dwg", "material.dxf"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr db = read(std::string(WZ_TESTDATA) + "/drawings/2004/" + name);
        ASSERT_TRUE(db);
        const WzDbObjectId materialId = solidLayerMaterial(db.get());
        ASSERT_FALSE(materialId.isNull());
        {
            // The inner scope drops this pointer before the cache asks for the same material.
            const WzDbObjectPtr pObject = materialId.openOrThrow(WzDb::kForRead);
            const auto* pMaterial = dynamic_cast<const WzDbMaterial*>(pObject.get());
            ASSERT_NE(pMaterial, nullptr);
            EXPECT_TRUE(pMaterial->name() == WzString(u"Global"));
        }
        const WzSmartPtr<WzGsBaseModel> model = WzRxObjectImpl<WzGsBaseModel>::createObject();
        // The temporary that open() returns lives to the end of the return statement, so the
        // drawable pointer is made while the object is still held.
        model->setOpenDrawableFn([](WzDbObjectId id) { return WzGiDrawablePtr(id.open().get()); });
        WzGsMaterialCache* pCache = model->materialCache();
        ASSERT_NE(pCache, nullptr);
        WzStaticRxObject<MndVectorizer> vectorizer;
        // Two frames ask for the material: one node, its traits taken once.
        pCache->setMaterial(vectorizer, materialId);
        pCache->setMaterial(vectorizer, materialId);
        EXPECT_EQ(pCache->nodeCount(), 1u);
        const WzGsMaterialNode* pNode = pCache->currentNode();
        ASSERT_NE(pNode, nullptr);
        // A second take on the second request would make this 2.
        EXPECT_EQ(pNode->takeCount(), 1u);
        EXPECT_TRUE(pNode->traitsTaken());
        // Copied by value, because the model is local to this pass. A failed ASSERT above returns
        // from the test, so the comparisons below run only when both entries are filled.
        fromFile[k++] = pNode->traits();
    }
    const WzGiMaterialTraitsData &a = fromFile[0], &b = fromFile[1];
    // EXPECT rather than ASSERT from here on, so one run reports every field that differs.
    EXPECT_EQ(a.m_ambient, b.m_ambient);
    EXPECT_EQ(a.m_diffuse, b.m_diffuse);
    EXPECT_EQ(a.m_diffuseMap.m_source, b.m_diffuseMap.m_source);
    EXPECT_TRUE(a.m_diffuseMap.m_fileName == b.m_diffuseMap.m_fileName);
    EXPECT_EQ(a.m_diffuseMap.m_blendFactor, b.m_diffuseMap.m_blendFactor);
    const WzGiMapper &ma = a.m_diffuseMap.m_mapper, &mb = b.m_diffuseMap.m_mapper;
    // The projection is left out: the DWG answers 2 for this map, the DXF
    // writes no projection group and reads the default 1.
    EXPECT_EQ(ma.m_uTiling, mb.m_uTiling);
    EXPECT_EQ(ma.m_vTiling, mb.m_vTiling);
    EXPECT_EQ(ma.m_autoTransform, mb.m_autoTransform);
    // The tolerance is absolute: entries 5e-10 apart pass, entries 2e-9 apart fail. A failure
    // prints row and column together, so "03" is row 0, column 3.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(ma.m_transform(r, c), mb.m_transform(r, c), 1e-9) << r << c;
    EXPECT_EQ(a.m_specularGloss, b.m_specularGloss);
    EXPECT_EQ(a.m_opacity, b.m_opacity);
    EXPECT_EQ(a.m_channelFlags, b.m_channelFlags);
    EXPECT_EQ(a.m_flags, b.m_flags);
}
}  // namespace material_node_drawings_test
