// Undo, an aborted transaction and paging bring back the modeler-geometry
// entities (region, 3D solid, body) with the models they hold, and the
// entities and objects of the classes read as placeholders (surfaces,
// subdivision meshes, underlay definitions and references, coordination
// models) with all they hold.

#include "WholeStateFixture.h"

#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/objects/WzRxClass.h"

namespace whole_state_modeler
{
using namespace whole_state_undo;

class WholeStateModelerTest : public WholeStateTest
{
protected:
    // The classes no shared drawing holds: one object of each is added to
    // the drawing, every entity field it holds set to a value of its own.
    static constexpr const char* kBuilt = "example_2018.dwg";
    static constexpr const char* kBuiltEntities[] = {"AcDbBody",           "AcDbSurface",       "AcDbNurbSurface",
                                                     "AcDbDgnReference",   "AcDbDwfReference",  "AcDbNavisworksModel"};
    static constexpr const char* kBuiltObjects[] = {"AcDbDgnDefinition", "AcDbDwfDefinition", "AcDbNavisworksModelDef"};

    static WzStreamBufPtr modelOf(const std::string& bytes)
    {
        WzMemoryStreamPtr p = newMemoryStream();
        p->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
        p->rewind();
        return WzStreamBufPtr(p.get());
    }
    static WzDbModelerGeometryImpl* modelerImplOf(const WzDbObject* p)
    {
        return static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static std::string heldModel(const WzDbObjectId& id)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, true);
        auto* pImpl = modelerImplOf(p.get());
        return pImpl->m_pModelData ? "model:" + streamBytes(pImpl->m_pModelData.get()) : std::string("no model");
    }
    // The model changes as an edit changes it: the write step records the
    // entity's state first.
    static void replaceModel(const WzDbObjectId& id)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        p->requireWriteOpen();
        WzDbObjectLoading::setModelData(p.get(), modelOf("another model"));
    }
    static WzDbObjectPtr newOf(const char* className)
    {
        const std::u16string name(className, className + std::strlen(className));
        return WzDbObjectPtr(dynamic_cast<WzDbObject*>(createObjectOfClass(WzString(name.c_str())).get()));
    }

    WzDbDatabase* drawingWithBuiltObjects()
    {
        WzDbDatabase* pDb = drawing(kBuilt);
        if (!pDb || m_built) return pDb;
        m_built = true;
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pModel = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        int n = 0;
        for (const char* className : kBuiltEntities)
        {
            const WzDbObjectPtr p = newOf(className);
            auto* pEntity = dynamic_cast<WzDbEntity*>(p.get());
            EXPECT_TRUE(pEntity) << className;
            if (!pEntity) continue;
            ++n;
            EXPECT_EQ(pEntity->setColorIndex(std::uint16_t(10 + n)), eOk);
            EXPECT_EQ(pEntity->setLinetypeScale(0.25 * n + 0.1), eOk);
            EXPECT_EQ(pEntity->setLineWeight(35), eOk);
            EXPECT_EQ(pEntity->setTransparency(0x02000000u | std::uint32_t(20 * n)), eOk);
            EXPECT_EQ(pEntity->setVisibility(1), eOk);
            if (dynamic_cast<WzDbBody*>(pEntity)) WzDbObjectLoading::setModelData(pEntity, modelOf(std::string(5000, 'b')));
            // The graphics a record carries for the class are part of what
            // the entity holds.
            std::uint8_t* pGraphics = WzDbObjectLoading::setGraphicsDataSize(pEntity, 24);
            EXPECT_TRUE(pGraphics) << className;
            if (pGraphics) std::fill(pGraphics, pGraphics + 24, std::uint8_t(0x30 + n));
            pModel->appendEntity(pEntity);
        }
        for (const char* className : kBuiltObjects)
        {
            const WzDbObjectPtr p = newOf(className);
            EXPECT_TRUE(p) << className;
            if (p) pDb->addObject(p.get());
        }
        return pDb;
    }

    // The built body, open for write, holding a model of these bytes.
    WzDbObjectPtr bodyHolding(const std::string& model)
    {
        WzDbDatabase* pDb = drawingWithBuiltObjects();
        if (!pDb) return WzDbObjectPtr();
        const auto ids = objectsOf(pDb, {"a body", kBuilt, "AcDbBody", true});
        if (ids.empty()) return WzDbObjectPtr();
        const WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
        WzDbObjectLoading::setModelData(p.get(), modelOf(model));
        return p;
    }
    static std::string pageRecordOf(const WzDbObject* p)
    {
        WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, p->database());
        p->writeDwg(&page);
        return streamBytes(page.stream());
    }
    // The error code a read of these page bytes throws (0: none).
    static int codeOfPageRead(WzDbObject* p, const std::string& bytes)
    {
        WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, p->database());
        page.stream()->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
        page.seek(0, 0);
        return wztest::thrownCode([&] { (void)p->readDwg(&page); });
    }

    bool m_built = false;
};

const WholeStateTest::Kind kModelerKinds[] = {
    {"a region", "example_2018.dwg", "AcDbRegion", true},
    {"a 3D solid", "example_2018.dwg", "AcDb3dSolid", true},
    {"an extruded surface", "2004/Surface.dwg", "AcDbExtrudedSurface", true},
    {"a lofted surface", "2004/Surface.dwg", "AcDbLoftedSurface", true},
    {"a plane surface", "2004/Surface.dwg", "AcDbPlaneSurface", true},
    {"a revolved surface", "2004/Surface.dwg", "AcDbRevolvedSurface", true},
    {"a swept surface", "2004/Surface.dwg", "AcDbSweptSurface", true},
    {"a subdivision mesh", "2004/Surface.dwg", "AcDbSubDMesh", true},
    {"a PDF underlay", "2004/Underlay.dwg", "AcDbPdfReference", true},
    {"a PDF underlay definition", "2004/Underlay.dwg", "AcDbPdfDefinition", true},
    // Built in the test (drawingWithBuiltObjects).
    {"a body", "example_2018.dwg", "AcDbBody", true},
    {"a surface", "example_2018.dwg", "AcDbSurface", true},
    {"a NURBS surface", "example_2018.dwg", "AcDbNurbSurface", true},
    {"a DGN underlay", "example_2018.dwg", "AcDbDgnReference", true},
    {"a DWF underlay", "example_2018.dwg", "AcDbDwfReference", true},
    {"a coordination model", "example_2018.dwg", "AcDbNavisworksModel", true},
    {"a DGN underlay definition", "example_2018.dwg", "AcDbDgnDefinition", true},
    {"a DWF underlay definition", "example_2018.dwg", "AcDbDwfDefinition", true},
    {"a coordination model definition", "example_2018.dwg", "AcDbNavisworksModelDef", true},
};

TEST_F(WholeStateModelerTest, UndoAndRedoRestoreEveryField)
{
    ASSERT_TRUE(drawingWithBuiltObjects());
    undoAndRedoRestoreEveryField(kModelerKinds);
}

TEST_F(WholeStateModelerTest, AbortedTransactionRestoresEveryField)
{
    ASSERT_TRUE(drawingWithBuiltObjects());
    abortedTransactionRestoresEveryField(kModelerKinds);
}

TEST_F(WholeStateModelerTest, PagedOutObjectsComeBackWhole)
{
    ASSERT_TRUE(drawingWithBuiltObjects());
    pagedOutObjectsComeBackWhole(kModelerKinds);
}

TEST_F(WholeStateModelerTest, EveryObjectComesBackFromItsUndoAndPageRecords)
{
    ASSERT_TRUE(drawingWithBuiltObjects());
    everyObjectComesBackFromItsUndoAndPageRecords(
        {"AcDbRegion", "AcDb3dSolid", "AcDbExtrudedSurface", "AcDbLoftedSurface", "AcDbPlaneSurface",
         "AcDbRevolvedSurface", "AcDbSweptSurface", "AcDbSubDMesh", "AcDbPdfReference", "AcDbPdfDefinition"},
        {"example_2000.dwg", "example_2018.dwg", "2004/Surface.dwg", "2004/Underlay.dwg"});
}

// The model a region, solid, body or surface holds comes back with it from
// undo, an aborted transaction and a page, also when none was held; its
// file record is left as it was.
TEST_F(WholeStateModelerTest, TheHeldModelComesBackWithTheEntity)
{
    WzDbDatabase* pDb = drawingWithBuiltObjects();
    ASSERT_TRUE(pDb);
    for (const char* className : {"AcDbRegion", "AcDb3dSolid", "AcDbBody", "AcDbSurface", "AcDbNurbSurface"})
    {
        const auto ids = objectsOf(pDb, {className, kBuilt, className, true});
        ASSERT_FALSE(ids.empty()) << className;
        const WzDbObjectId id = ids[0];
        // A model of more than one step of the record, then none at all.
        std::string large(200000, '\0');
        for (std::size_t i = 0; i < large.size(); ++i) large[i] = char((i * 131) ^ (i >> 9));
        for (const WzStreamBufPtr& pModel : {modelOf(large), WzStreamBufPtr()})
        {
            SCOPED_TRACE(std::string(className) + (pModel ? " large" : " none"));
            WzDbObjectLoading::setModelData(id.openOrThrow(WzDb::kForWrite).get(), pModel);
            const std::string before = heldModel(id) + settledStateOf(pDb, id);
            const auto replace = [&] { replaceModel(id); };

            pDb->startUndoRecord();
            replace();
            ASSERT_NE(heldModel(id) + stateOf(pDb, id), before);
            EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
            EXPECT_EQ(heldModel(id) + stateOf(pDb, id), before);

            pDb->startTransaction();
            replace();
            EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
            EXPECT_EQ(heldModel(id) + stateOf(pDb, id), before);

            WzStaticRxObject<MemoryPageController> controller(pDb);
            const auto pPager = WzDbPager::create(&controller);
            ASSERT_TRUE(pPager);
            pPager->pageOut(id);
            EXPECT_EQ(id.stub()->realObject(), nullptr);
            EXPECT_EQ(heldModel(id) + stateOf(pDb, id), before);
        }
    }
}

// A page record cut inside the model is refused with the filer's error.
TEST_F(WholeStateModelerTest, AModelCutShortIsRefused)
{
    const WzDbObjectPtr p = bodyHolding(std::string(70000, 'm'));
    ASSERT_TRUE(p);
    const std::string whole = pageRecordOf(p.get());
    for (const std::size_t cut : {whole.size() - 1, whole.size() - 65536, whole.size() - 69000})
    {
        SCOPED_TRACE(cut);
        EXPECT_NE(codeOfPageRead(p.get(), whole.substr(0, cut)), 0);
    }
}

// A page record whose model part is damaged (a negative size, a size far
// beyond the record, a record ending inside the size or right after the
// flag) is refused, and the entity keeps the model it held.
TEST_F(WholeStateModelerTest, ADamagedModelPartLeavesTheHeldModel)
{
    const std::string model(100, 'h');
    const WzDbObjectPtr p = bodyHolding(model);
    ASSERT_TRUE(p);
    const std::string whole = pageRecordOf(p.get());
    // The size sits right before the model's bytes.
    const std::size_t modelAt = whole.rfind(model);
    ASSERT_NE(modelAt, std::string::npos);
    ASSERT_GE(modelAt, 8u);
    const std::size_t sizeAt = modelAt - 8;
    ASSERT_EQ(whole.substr(sizeAt, 8), std::string("\x64\0\0\0\0\0\0\0", 8));
    const auto withSize = [&](std::uint64_t size) {
        std::string bytes = whole;
        for (int i = 0; i < 8; ++i) bytes[sizeAt + std::size_t(i)] = char(size >> (8 * i));
        return bytes;
    };
    const std::pair<const char*, std::string> damaged[] = {
        {"negative size", withSize(~std::uint64_t(0))},
        {"the largest size", withSize(std::uint64_t(INT64_MAX))},
        {"a size past the record", withSize(std::uint64_t(1) << 40)},
        {"cut inside the size", whole.substr(0, sizeAt + 3)},
        {"cut after the flag", whole.substr(0, sizeAt)},
    };
    for (const auto& [name, bytes] : damaged)
    {
        SCOPED_TRACE(name);
        EXPECT_NE(codeOfPageRead(p.get(), bytes), 0);
        auto* pImpl = modelerImplOf(p.get());
        ASSERT_TRUE(pImpl->m_pModelData);
        EXPECT_EQ(streamBytes(pImpl->m_pModelData.get()), model);
    }
}

// A 3D solid of a 2013+ drawing gets its model at the end of the load, read
// from the drawing's data storage, possibly after it was paged out: the model
// comes back through undo, redo, an aborted transaction and paging.
TEST_F(WholeStateModelerTest, ASolidsModelHandedOverAfterAPageOutComesBack)
{
    WzDbDatabase* pDb = drawingWithBuiltObjects();
    ASSERT_TRUE(pDb);
    WzDbObjectId id;
    for (const WzDbObjectId& each : objectsOf(pDb, {"a 3D solid", kBuilt, "AcDb3dSolid", true}))
        if (heldModel(each) != "no model") id = each;
    ASSERT_FALSE(id.isNull()) << "no solid of the drawing holds a model";
    const std::string held = heldModel(id);
    WzStreamBufPtr pModel;
    {
        // As a load leaves it: no model yet, then paged out before the
        // hand-over.
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        pModel = modelerImplOf(p.get())->m_pModelData;
        WzDbObjectLoading::setModelData(p.get(), WzStreamBufPtr());
    }
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(id);
    ASSERT_EQ(id.stub()->realObject(), nullptr);
    {
        // The hand-over opens the entity for read, as the load's end does.
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        ASSERT_TRUE(WzDbObjectLoading::awaitsModelData(p.get()));
        WzDbObjectLoading::setModelData(p.get(), pModel);
    }
    pPager->pageOut(id);
    ASSERT_EQ(id.stub()->realObject(), nullptr);
    EXPECT_EQ(heldModel(id), held);
    const std::string before = held + settledStateOf(pDb, id);

    const auto replace = [&] { replaceModel(id); };
    pDb->startUndoRecord();
    replace();
    const std::string changed = heldModel(id) + stateOf(pDb, id);
    ASSERT_NE(changed, before);
    pPager->pageOut(id);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(heldModel(id) + stateOf(pDb, id), before);
    pPager->pageOut(id);
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_EQ(heldModel(id) + stateOf(pDb, id), changed);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(heldModel(id) + stateOf(pDb, id), before);

    pDb->startTransaction();
    replace();
    pPager->pageOut(id);
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(heldModel(id) + stateOf(pDb, id), before);
    pPager->pageOut(id);
    EXPECT_EQ(heldModel(id) + stateOf(pDb, id), before);
}
// The body an entity hands out stands for the model it holds: after undo
// and redo it is a holder of the model then held.
TEST_F(WholeStateModelerTest, TheBodyFollowsTheModelThroughUndo)
{
    WzDbDatabase* pDb = drawing(kBuilt);
    ASSERT_TRUE(pDb);
    const auto ids = objectsOf(pDb, {"a 3D solid", kBuilt, "AcDb3dSolid", true});
    ASSERT_FALSE(ids.empty());
    const WzDbObjectId id = ids[0];
    auto bodyBytes = [&] {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, true);
        const WzModelerGeometryPtr pBody = wzModelerBodyOf(static_cast<const WzDbEntity*>(p.get()));
        if (!pBody) return std::string("no body");
        WzMemoryStreamPtr pOut = newMemoryStream();
        EXPECT_EQ(pBody->writeModel(pOut.get(), 0, true), eOk);
        return streamBytes(pOut.get());
    };
    const std::string before = bodyBytes();
    ASSERT_EQ("model:" + before, heldModel(id));
    // The replacement is too short for a model: its holder keeps nothing.
    pDb->startUndoRecord();
    replaceModel(id);
    EXPECT_EQ(bodyBytes(), "");
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(bodyBytes(), before);
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_EQ(bodyBytes(), "");
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(bodyBytes(), before);
}

// A deep clone of a region, solid or body holds the model of its source;
// the clone's model is a copy of its own.
TEST_F(WholeStateModelerTest, ACloneHoldsTheModelOfItsSource)
{
    WzDbDatabase* pDb = drawingWithBuiltObjects();
    ASSERT_TRUE(pDb);
    const std::string model(3000, 'c');
    for (const char* className : {"AcDbRegion", "AcDb3dSolid", "AcDbBody"})
    {
        SCOPED_TRACE(className);
        const auto ids = objectsOf(pDb, {className, kBuilt, className, true});
        ASSERT_FALSE(ids.empty());
        const WzDbObjectPtr pSource = ids[0].openOrThrow(WzDb::kForWrite);
        WzDbObjectLoading::setModelData(pSource.get(), modelOf(model));
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(pDb);
        mapping.setCloneContext(WzDbIdMapping::kDcCopy);
        const WzDbObjectPtr pClone = pSource->deepClone(mapping, nullptr, true);
        ASSERT_TRUE(pClone);
        const WzStreamBufPtr& pCloned = modelerImplOf(pClone.get())->m_pModelData;
        ASSERT_TRUE(pCloned);
        EXPECT_EQ(streamBytes(pCloned.get()), model);
        EXPECT_NE(pCloned.get(), modelerImplOf(pSource.get())->m_pModelData.get());
    }
}
} // namespace whole_state_modeler
