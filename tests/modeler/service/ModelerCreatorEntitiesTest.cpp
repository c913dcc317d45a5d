// The creator writing entities of a loaded drawing (TS1: lines, a box and a
// region) as one model: other entities are passed by, each model takes its
// entity's colour as RGB, and the drawing's measurement gives the units.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Face.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzCmColor.h"
#include "support/WzTestSupport.h"

namespace modeler_creator_entities_test
{
using namespace acistest;

// Loads the drawing with the modeler module running, hands chosen entities to the creator and
// parses the written bytes back into an ACIS model to check bodies, faces, units and colours.
// SetUp sorts the model-space entities into a solid, a region and one entity of another kind, and
// the tests pass mixes of them to written(). Tests change these entities and their database in
// place, which works because gtest makes a new fixture, and so a new read of the drawing, for each
// test. TearDown releases entities, database and creator before the module that serves them.
class ModelerCreatorEntitiesTest : public ::testing::Test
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
        m_pCreator =
            checkedCast<WzModelerGeometryCreator>(rxCreateObjectOf(WzModelerGeometryCreatorABImpl::desc()).get());
        const std::string path = std::string(WZ_TESTDATA) + "/drawings/2000/TS1.dxf";
        const std::u16string wide(path.begin(), path.end());
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.readFile(WzString(wide.c_str())).get()));
        // A fatal failure here skips the test body, but gtest still runs TearDown, so the module
        // is set up before the first assertion.
        ASSERT_TRUE(m_pDb);
        const WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        ASSERT_TRUE(pBlock);
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            // Opened for write because the colour test changes the entities. The last solid and
            // region found win, while m_pOther keeps the first entity of another kind; an object
            // that is no entity casts to null and is passed by.
            WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(e->objectId().open(WzDb::kForWrite).get()));
            if (dynamic_cast<WzDb3dSolid*>(p.get())) m_pSolid = p;
            else if (dynamic_cast<WzDbRegion*>(p.get())) m_pRegion = p;
            else if (p && !m_pOther) m_pOther = p;
        }
        ASSERT_TRUE(m_pSolid && m_pRegion && m_pOther);
    }
    void TearDown() override
    {
        // Released by hand, since the members' own destructors would run only after the module is
        // deleted and the engine is down.
        m_pSolid = m_pRegion = m_pOther = nullptr;
        m_pDb = nullptr;
        m_pCreator = nullptr;
        m_pModule->uninitApp();
        m_pModule->deleteModule();
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    // What the creator wrote, read back as one model.
    std::unique_ptr<ACIS::File> written(const std::vector<const WzDbEntity*>& entities, std::uint32_t format,
                                        WzResult expected = eOk)
    {
        const WzMemoryStreamPtr pOut = newMemoryStream();
        EXPECT_EQ(m_pCreator->writeEntitiesToStream(entities, pOut.get(), format, true), expected);
        pOut->rewind();
        auto pModel = std::make_unique<ACIS::File>();
        std::uint32_t read = 0;
        EXPECT_TRUE(pModel->read(pOut.get(), &read, true, false));
        // Compares bits 24 and 25 only, so the version in the low bits is left out: in kFormatSat
        // | 21800 the 21800 (0x5528) plays no part.
        EXPECT_EQ(read & 0x3000000u, format & 0x3000000u);
        return pModel;
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
    ModelerModule* m_pModule = nullptr;
    WzSmartPtr<WzModelerGeometryCreator> m_pCreator;
    WzDbDatabasePtr m_pDb;
    WzDbEntityPtr m_pSolid, m_pRegion, m_pOther;
};

// Every face record, in record order (the model's face list holds only its
// first body's).
std::vector<const ACIS::Face*> facesOf(const ACIS::File& model)
{
    // The pointers still belong to the model, so the vector must not be used after the model is
    // gone.
    std::vector<const ACIS::Face*> out;
    for (std::int32_t i = 0; i < std::int32_t(model.recordCount()); ++i)
        if (const auto* p = dynamic_cast<const ACIS::Face*>(model.recordAt(i))) out.push_back(p);
    return out;
}

// Counts over the whole record table, not from one body's lists, so a merged solid and region give
// 2. Records of other classes fail the cast and are not counted.
std::size_t bodyCountOf(const ACIS::File& model)
{
    std::size_t n = 0;
    for (std::int32_t i = 0; i < std::int32_t(model.recordCount()); ++i)
        if (dynamic_cast<const ACIS::Body*>(model.recordAt(i))) ++n;
    return n;
}

TEST_F(ModelerCreatorEntitiesTest, SolidAndRegionBecomeOneModelOfTwoBodiesInTheUnitsOfTheMeasurement)
{
    struct Case
    {
        std::int32_t measurement;
        std::uint32_t format;
        // Millimetres per drawing unit: MEASUREMENT 0 stands for inches and gives 25.4, 1 stands
        // for metric and gives 1.0.
        double unitsScale;
    };
    const Case kCases[] = {{0, ACIS::File::kFormatSat | 400, 25.4},
                           {1, ACIS::File::kFormatSab | 21800, 1.0},
                           {1, ACIS::File::kFormatSat | 21800, 1.0}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.format);
        m_pDb->setMEASUREMENT(c.measurement);
        // The entity without a model goes first, so a creator that stopped at it, instead of
        // passing it by, would lose both bodies.
        const std::unique_ptr<ACIS::File> pModel =
            written({m_pOther.get(), m_pSolid.get(), m_pRegion.get()}, c.format);
        EXPECT_EQ(bodyCountOf(*pModel), 2u);
        EXPECT_DOUBLE_EQ(pModel->unitsScale(), c.unitsScale);
        // The box's six faces and the region's one.
        EXPECT_EQ(facesOf(*pModel).size(), 7u);
    }

    // Only entities that hold no model: an empty model, as from no bodies.
    const std::unique_ptr<ACIS::File> pNone = written({m_pOther.get(), nullptr}, ACIS::File::kFormatSat | 700);
    // Neither the foreign entity nor the null one is an error: written() expects eOk, and the
    // output still reads as a model, with no body in it.
    EXPECT_EQ(bodyCountOf(*pNone), 0u);
    EXPECT_EQ(m_pCreator->writeEntitiesToStream({m_pSolid.get()}, nullptr, 0, true), WzResult{eInvalidInput});
}

TEST_F(ModelerCreatorEntitiesTest, EveryFaceAndEdgeCarriesItsEntitysColourAsRgb)
{
    WzCmColor red;
    // Index 1 is red in the drawing's colour table, so the faces must carry it resolved to (1, 0,
    // 0), not as an index.
    red.setColorIndex(1);
    ASSERT_EQ(m_pSolid->setColor(red), WzResult{eOk});
    WzCmColor byColor;
    byColor.setRGB(10, 200, 30);
    ASSERT_EQ(m_pRegion->setColor(byColor), WzResult{eOk});
    const std::unique_ptr<ACIS::File> pModel =
        written({m_pSolid.get(), m_pRegion.get()}, ACIS::File::kFormatSat | 21800);
    const std::vector<const ACIS::Face*> faces = facesOf(*pModel);
    ASSERT_EQ(faces.size(), 7u);
    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Components run from 0 to 1, so -1 shows up any that attachedRgb left unset.
        double r = -1, g = -1, b = -1;
        ASSERT_TRUE(faces[i]->attachedRgb(r, g, b));
        // The solid's faces come first.
        if (i < 6)
        {
            EXPECT_DOUBLE_EQ(r, 1.0);
            EXPECT_DOUBLE_EQ(g, 0.0);
            EXPECT_DOUBLE_EQ(b, 0.0);
        }
        else
        {
            EXPECT_DOUBLE_EQ(r, 10 / 255.0);
            EXPECT_DOUBLE_EQ(g, 200 / 255.0);
            EXPECT_DOUBLE_EQ(b, 30 / 255.0);
        }
    }
    // The entities keep their models as read.
    for (const WzDbEntityPtr& p : {m_pSolid, m_pRegion})
    {
        const auto& impl = *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p.get()));
        ASSERT_TRUE(impl.m_pModelData);
        // The creator reads the entity's own stream, not a copy made here, and must leave it at
        // the start for the next reader.
        EXPECT_EQ(impl.m_pModelData->position(), 0u);
        auto pOwn = std::make_unique<ACIS::File>();
        std::uint32_t read = 0;
        ASSERT_TRUE(pOwn->read(impl.m_pModelData.get(), &read, true, false));
        // The read just above moved the entity's stream, so it is put back as it was found.
        impl.m_pModelData->rewind();
        for (const ACIS::Face* pFace : facesOf(*pOwn))
        {
            double r = -1, g = -1, b = -1;
            EXPECT_FALSE(pFace->attachedRgb(r, g, b));
        }
    }
}

// An entity outside any database keeps its model's own units and, without a
// layer to resolve them by, its by-layer colours; a model the modeler cannot
// read is refused with 313 and nothing reaches the stream.
TEST_F(ModelerCreatorEntitiesTest, WithoutADatabaseTheModelKeepsItsUnitsAndUnreadableBytesWriteNothing)
{
    const auto& solidImpl = *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(m_pSolid.get()));
    const WzRxObjectPtr pNew = WzDb3dSolid::desc()->createObject();
    const WzDbEntityPtr pLoose(dynamic_cast<WzDbEntity*>(pNew.get()));
    ASSERT_TRUE(pLoose);
    const WzMemoryStreamPtr pOwnBytes = newMemoryStream();
    // A solid that holds no model yet and an entity that cannot hold one give different errors,
    // and in both cases the stream stays empty.
    EXPECT_EQ(wzWriteModelerEntityModel(pLoose.get(), pOwnBytes.get()), WzResult{eEmptyACISNotAllowed});
    EXPECT_EQ(wzWriteModelerEntityModel(m_pOther.get(), pOwnBytes.get()), WzResult{eInvalidInput});
    EXPECT_EQ(pOwnBytes->size(), 0u);
    auto& looseImpl = *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pLoose.get()));
    // Both entities now share one stream and its position, which is why each direct read below is
    // followed by a rewind.
    looseImpl.m_pModelData = solidImpl.m_pModelData;
    auto pOwn = std::make_unique<ACIS::File>();
    std::uint32_t read = 0;
    ASSERT_TRUE(pOwn->read(solidImpl.m_pModelData.get(), &read, true, false));
    solidImpl.m_pModelData->rewind();
    const std::unique_ptr<ACIS::File> pModel = written({pLoose.get()}, ACIS::File::kFormatSat | 700);
    EXPECT_EQ(bodyCountOf(*pModel), 1u);
    EXPECT_DOUBLE_EQ(pModel->unitsScale(), pOwn->unitsScale());

    WzMemoryStreamPtr pJunk = newMemoryStream();
    const char kJunk[] = "this is no model, only words that no reader takes\n";
    pJunk->writeBytes(kJunk, sizeof kJunk - 1);
    pJunk->rewind();
    // Only the loose solid's pointer changes; m_pSolid keeps the good stream the two shared.
    looseImpl.m_pModelData = WzStreamBufPtr(pJunk.get());
    const WzMemoryStreamPtr pOut = newMemoryStream();
    // The readable solid comes first, so a creator that wrote as it went would already have left
    // bytes in pOut when the junk failed.
    EXPECT_EQ(m_pCreator->writeEntitiesToStream({m_pSolid.get(), pLoose.get()}, pOut.get(),
                                                ACIS::File::kFormatSat | 700, true),
              WzResult{eExtendedError});
    EXPECT_EQ(pOut->size(), 0u);
}
// The SAB models of the 2018 twin between the SAT models of 2000: one model
// of four bodies in every form asked for, which reads back as four bodies of
// their entities' kinds in the entities' order; the first drawing gives the
// units.
TEST_F(ModelerCreatorEntitiesTest, ModelsOfTwoDrawingsAndVersionsMergeInTheEntitiesOrder)
{
    const std::string path = std::string(WZ_TESTDATA) + "/drawings/2018/TS1.dxf";
    const std::u16string wide(path.begin(), path.end());
    const WzDbDatabasePtr pOther(dynamic_cast<WzDbDatabase*>(m_services.readFile(WzString(wide.c_str())).get()));
    ASSERT_TRUE(pOther);
    const WzDbObjectPtr pSpace = pOther->modelSpaceBlockId().open(WzDb::kForRead);
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
    ASSERT_TRUE(pBlock);
    // Keeps the opened entities alive, because the entities vector holds bare pointers only.
    std::vector<WzDbEntityPtr> held;
    std::vector<const WzDbEntity*> entities{m_pSolid.get()};
    // The expected bodyKind() of each entity, 2 for a solid and 3 for a region, filled in step
    // with entities. With the two of the other drawing in the middle it ends as four entries.
    std::vector<int> kinds{2};
    for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
    {
        WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(e->objectId().open(WzDb::kForRead).get()));
        if (!dynamic_cast<WzDb3dSolid*>(p.get()) && !dynamic_cast<WzDbRegion*>(p.get())) continue;
        kinds.push_back(dynamic_cast<WzDb3dSolid*>(p.get()) ? 2 : 3);
        held.push_back(p);
        entities.push_back(p.get());
    }
    ASSERT_EQ(held.size(), 2u);
    entities.push_back(m_pRegion.get());
    kinds.push_back(3);
    // The two drawings get opposite measurements, so the 25.4 expected below can only come from
    // the first one; the other would give 1.0.
    m_pDb->setMEASUREMENT(0);
    pOther->setMEASUREMENT(1);
    for (std::uint32_t format : {ACIS::File::kFormatSat | 400u, ACIS::File::kFormatSab | 21800u, 0u})
    {
        SCOPED_TRACE(format);
        // A format of 0 has no form bits for written() to compare, so kFormatSat is used here; the
        // direct write below passes the 0 itself.
        const std::unique_ptr<ACIS::File> pModel = written(entities, format ? format : ACIS::File::kFormatSat);
        EXPECT_EQ(bodyCountOf(*pModel), 4u);
        EXPECT_DOUBLE_EQ(pModel->unitsScale(), 25.4);
        const WzMemoryStreamPtr pOut = newMemoryStream();
        ASSERT_EQ(m_pCreator->writeEntitiesToStream(entities, pOut.get(), format, true), WzResult{eOk});
        pOut->rewind();
        std::vector<WzModelerGeometryPtr> bodies;
        ASSERT_EQ(m_pCreator->readBodiesFromStream(bodies, pOut.get(), true), WzResult{eOk});
        std::vector<int> read;
        for (const WzModelerGeometryPtr& pBody : bodies) read.push_back(pBody->bodyKind());
        EXPECT_EQ(read, kinds);
    }
}
} // namespace modeler_creator_entities_test
