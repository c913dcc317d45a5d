// The creator service over the models of TS1 (a box and a region): bodies
// read model after model from one stream, written back in either form, and
// what a stream that holds no model gives.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/registry/WzDwgModule.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/records/Body.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzFileStreams.h"
#include "support/WzTestSupport.h"

namespace modeler_creator_test
{
using namespace acistest;

// Feeds the raw SAT bytes of two models to the creator and checks the bodies, bytes and result
// codes that come back. The bytes are taken from the drawing once for the suite and only read by
// the tests, while engine, module and creator are set up anew for each test. Several tests go in a
// circle: bytes to bodies with readBodiesFromStream, bodies to bytes with a write call, then a
// second read, with a rewind in between because both move the same stream position. The creator
// has to be released before the module is uninitialised.
class ModelerCreatorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (const DxfModel& m : satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/2000/TS1.dxf"))
            s_models.push_back(m.sat);
    }
    void SetUp() override
    {
        // The tests index s_models[0] and s_models[1] without a check of their own. Standing
        // first, this also fails before any hook or engine state has changed.
        ASSERT_EQ(s_models.size(), 2u);
        m_savedHooks = hostAppHooks();
        // Works on a copy so that m_savedHooks keeps the values TearDown puts back.
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_services);
        m_pModule = static_cast<ModelerModule*>(wzModelerModuleEntry(WzString(ModelerModule::kModuleName)));
        m_pModule->initApp();
        m_pCreator = checkedCast<WzModelerGeometryCreator>(rxCreateObjectOf(WzModelerGeometryCreatorABImpl::desc()).get());
    }
    void TearDown() override
    {
        // Set-up may have ended before it started the engine (no models read).
        if (!m_pModule) return;
        m_pCreator = nullptr;
        m_pModule->uninitApp();
        m_pModule->deleteModule();
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    static std::vector<Bytes> s_models;
    WzStaticRxObject<RxSystemServicesImpl> m_services;
    WzHostAppHooks m_savedHooks;
    ModelerModule* m_pModule = nullptr;
    WzSmartPtr<WzModelerGeometryCreator> m_pCreator;
};

std::vector<Bytes> ModelerCreatorTest::s_models;

// Gives the body's records as text lines for comparison. A null body, one of another class or one
// without a model gives an empty list, so comparing it with a real model fails instead of
// crashing.
std::vector<std::string> linesOfBody(const WzModelerGeometryPtr& pBody)
{
    const auto* pImpl = dynamic_cast<const WzModelerGeometryImpl*>(pBody.get());
    return pImpl && pImpl->model() ? recordLines(*pImpl->model()) : std::vector<std::string>();
}

TEST_F(ModelerCreatorTest, TwoModelsInOneStreamBecomeTwoBodiesOfTheirKinds)
{
    // The models lie end to end with nothing added between them, so the reader has to find by
    // itself where the first one stops.
    const WzMemoryStreamPtr pStream = streamOf(s_models[0] + s_models[1]);
    std::vector<WzModelerGeometryPtr> bodies;
    ASSERT_EQ(m_pCreator->readBodiesFromStream(bodies, pStream.get(), true), WzResult{eOk});
    ASSERT_EQ(bodies.size(), 2u);
    std::vector<int> kinds;
    for (std::size_t i = 0; i < bodies.size(); ++i)
    {
        ACIS::File expected;
        ASSERT_TRUE(readModel(expected, s_models[i]));
        EXPECT_EQ(linesOfBody(bodies[i]), recordLines(expected)) << i;
        kinds.push_back(dynamic_cast<WzModelerGeometryImpl*>(bodies[i].get())->model()->bodyKind());
    }
    // The drawing holds the box first, then the region.
    EXPECT_EQ(kinds, (std::vector<int>{2, 3}));
    // Bodies are appended to what the array held.
    pStream->rewind();
    // The array still holds the two bodies of the first read, so 2 + 2 gives 4; a read that
    // cleared it would leave 2.
    ASSERT_EQ(m_pCreator->readBodiesFromStream(bodies, pStream.get(), true), WzResult{eOk});
    EXPECT_EQ(bodies.size(), 4u);
}

TEST_F(ModelerCreatorTest, ABodyWrittenAsSabAndReadBackAsSatKeepsItsRecords)
{
    for (const Bytes& sat : s_models)
    {
        std::vector<WzModelerGeometryPtr> bodies;
        ASSERT_EQ(m_pCreator->readBodiesFromStream(bodies, streamOf(sat).get(), true), WzResult{eOk});
        ASSERT_EQ(bodies.size(), 1u);
        const WzMemoryStreamPtr pSab = newMemoryStream();
        ASSERT_EQ(m_pCreator->writeBodiesToStream(bodies, pSab.get(), ACIS::File::kFormatSab | 21800, true),
                  WzResult{eOk});
        pSab->rewind();
        std::vector<WzModelerGeometryPtr> fromSab;
        ASSERT_EQ(m_pCreator->readBodiesFromStream(fromSab, pSab.get(), true), WzResult{eOk});
        ASSERT_EQ(fromSab.size(), 1u);
        const WzMemoryStreamPtr pSat = newMemoryStream();
        ASSERT_EQ(m_pCreator->writeBodiesToStream(fromSab, pSat.get(), ACIS::File::kFormatSat | 21800, true),
                  WzResult{eOk});
        const Bytes text = bytesOf(pSat.get());
        // A SAT text opens with its version number, so the first five characters show that the
        // version asked for was written.
        EXPECT_EQ(text.compare(0, 5, "21800"), 0);
        pSat->rewind();
        std::vector<WzModelerGeometryPtr> fromSat;
        ASSERT_EQ(m_pCreator->readBodiesFromStream(fromSat, pSat.get(), true), WzResult{eOk});
        ASSERT_EQ(fromSat.size(), 1u);
        // Compared with the body read from SAB, not with the one first read: both sides have then
        // been through a write at version 21800, and only the SAT step lies between them.
        EXPECT_EQ(linesOfBody(fromSat[0]), linesOfBody(fromSab[0]));
    }
}

TEST_F(ModelerCreatorTest, BodiesWrittenTogetherReadBackOnePerBody)
{
    // The box, the region and the box again: one model of three bodies,
    // bodies first.
    std::vector<WzModelerGeometryPtr> bodies;
    // Each read appends one body, which builds box, region, box. The second box is a body of its
    // own, not a second pointer to the first.
    for (const Bytes& sat : {s_models[0], s_models[1], s_models[0]})
        ASSERT_EQ(m_pCreator->readBodiesFromStream(bodies, streamOf(sat).get(), true), WzResult{eOk});
    ASSERT_EQ(bodies.size(), 3u);
    // A fourth body without a model. It must neither fail the write nor add a body, so the counts
    // below stay at 3.
    bodies.push_back(m_pCreator->newModelerBody());
    for (std::uint32_t format : {std::uint32_t(ACIS::File::kFormatSat), std::uint32_t(ACIS::File::kFormatSab)})
    {
        const WzMemoryStreamPtr pOut = newMemoryStream();
        ASSERT_EQ(m_pCreator->writeBodiesToStream(bodies, pOut.get(), format, true), WzResult{eOk});
        pOut->rewind();
        ACIS::File merged;
        ASSERT_TRUE(merged.read(pOut.get(), nullptr, true, false));
        // Counting starts at record 1, past the record that stands before the bodies: records 1, 2
        // and 3 must be bodies and record 4 must not.
        std::size_t leadingBodies = 0;
        while (dynamic_cast<ACIS::Body*>(merged.recordAt(std::int32_t(leadingBodies + 1)))) ++leadingBodies;
        EXPECT_EQ(leadingBodies, 3u);
        pOut->rewind();
        std::vector<WzModelerGeometryPtr> back;
        ASSERT_EQ(m_pCreator->readBodiesFromStream(back, pOut.get(), true), WzResult{eOk});
        ASSERT_EQ(back.size(), 3u) << format;
        std::vector<int> kinds;
        for (const WzModelerGeometryPtr& pBody : back) kinds.push_back(pBody->bodyKind());
        EXPECT_EQ(kinds, (std::vector<int>{2, 3, 2}));
        // Each body is whole again: the box's faces and edges.
        const ACIS::File* pFirst = dynamic_cast<WzModelerGeometryImpl*>(back[0].get())->model();
        const ACIS::File* pOriginal = dynamic_cast<WzModelerGeometryImpl*>(bodies[0].get())->model();
        // Equal counts show that taking the merged model apart gave the first box all of its own
        // parts and none of the other two bodies'.
        EXPECT_EQ(pFirst->faceList().size(), pOriginal->faceList().size());
        EXPECT_EQ(pFirst->edgeList().size(), pOriginal->edgeList().size());
        EXPECT_EQ(pFirst->vertexList().size(), pOriginal->vertexList().size());
        // A single-body read of the same stream refuses the second body.
        pOut->rewind();
        const WzModelerGeometryPtr pOne = m_pCreator->newModelerBody();
        // Taking the first body without a word would lose the other two, so reading into one body
        // has to fail as a whole.
        EXPECT_EQ(dynamic_cast<WzModelerGeometryImpl*>(pOne.get())->readModel(pOut.get(), nullptr, true),
                  WzResult{eInvalidInput});
    }
}

TEST_F(ModelerCreatorTest, FormsWrittenInOneCallMatchEachFormWrittenAlone)
{
    // One model read back and merged serves every form: each form's bytes and
    // result are those of its own write, whatever was written before it.
    std::vector<WzModelerGeometryPtr> box, region, several;
    ASSERT_EQ(m_pCreator->readBodiesFromStream(box, streamOf(s_models[0]).get(), true), WzResult{eOk});
    ASSERT_EQ(m_pCreator->readBodiesFromStream(region, streamOf(s_models[1]).get(), true), WzResult{eOk});
    // The same box body stands in the list twice, by pointer, so merging must not use up or change
    // its input. The body at the end holds no model.
    several = {box[0], region[0], box[0], m_pCreator->newModelerBody()};
    const std::vector<WzModelerGeometryPtr> withNull = {box[0], WzModelerGeometryPtr()}, none;
    const std::uint32_t kFormats[] = {ACIS::File::kFormatSab, ACIS::File::kFormatSat, ACIS::File::kFormatSab | 21800};
    constexpr std::size_t kForms = std::size(kFormats);
    // One body, several with a repeat, a list with a null pointer and an empty list. What each
    // should give is not spelled out; the test asks only that both ways of writing agree.
    const std::vector<WzModelerGeometryPtr>* const kSets[] = {&box, &several, &withNull, &none};
    for (const std::vector<WzModelerGeometryPtr>* pBodies : kSets)
    {
        std::vector<WzMemoryStreamPtr> streams;
        WzModelerGeometryCreator::ModelForm forms[kForms];
        for (std::size_t i = 0; i < kForms; ++i)
        {
            // The vector owns the streams for as long as the forms, which hold bare pointers, are
            // in use.
            streams.push_back(newMemoryStream());
            forms[i].pStream = streams.back().get();
            forms[i].format = kFormats[i];
            // Preset to something other than eOk, so that a form the call passed over does not
            // look written.
            forms[i].result = eNotImplementedYet;
        }
        m_pCreator->writeBodiesInForms(*pBodies, forms, kForms, true);
        for (std::size_t i = 0; i < kForms; ++i)
        {
            const WzMemoryStreamPtr pAlone = newMemoryStream();
            EXPECT_EQ(forms[i].result, m_pCreator->writeBodiesToStream(*pBodies, pAlone.get(), kFormats[i], true))
                << pBodies->size() << " bodies, form " << i;
            EXPECT_EQ(bytesOf(streams[i].get()), bytesOf(pAlone.get())) << pBodies->size() << " bodies, form " << i;
        }
    }
    // A form without a stream fails alone.
    WzModelerGeometryCreator::ModelForm forms[2];
    const WzMemoryStreamPtr pOut = newMemoryStream();
    // Only the second form gets a stream. The first keeps its default state and must fail without
    // stopping the one after it.
    forms[1].pStream = pOut.get();
    forms[1].format = ACIS::File::kFormatSat;
    m_pCreator->writeBodiesInForms(box, forms, 2, true);
    EXPECT_EQ(forms[0].result, WzResult{eInvalidInput});
    EXPECT_EQ(forms[1].result, WzResult{eOk});
    EXPECT_NE(pOut->size(), 0u);
}

TEST_F(ModelerCreatorTest, StreamsWithoutAModelGiveNoBody)
{
    // An empty stream, one of five bytes and a longer one of plain words. Finding no model is not
    // an error: the result is eOk with no bodies.
    const Bytes kCases[] = {"", "short", "not a model at all, just words and more words\n"};
    for (const Bytes& bytes : kCases)
    {
        std::vector<WzModelerGeometryPtr> bodies;
        const WzMemoryStreamPtr pStream = streamOf(bytes);
        EXPECT_EQ(m_pCreator->readBodiesFromStream(bodies, pStream.get(), true), WzResult{eOk}) << bytes;
        EXPECT_TRUE(bodies.empty()) << bytes;
        // The stream is left at its start, so a caller can still try the same bytes in another
        // way.
        EXPECT_EQ(pStream->position(), 0u) << bytes;
    }
    std::vector<WzModelerGeometryPtr> bodies;
    // A missing stream, unlike one without a model, is an error, for reading and for writing, even
    // when there are no bodies to write.
    EXPECT_EQ(m_pCreator->readBodiesFromStream(bodies, nullptr, true), WzResult{eInvalidInput});
    EXPECT_EQ(m_pCreator->writeBodiesToStream(bodies, nullptr, 0, true), WzResult{eInvalidInput});
    // An empty body writes nothing.
    const WzModelerGeometryPtr pEmpty = m_pCreator->newModelerBody();
    ASSERT_TRUE(pEmpty);
    const WzMemoryStreamPtr pOut = newMemoryStream();
    EXPECT_EQ(pEmpty->writeModel(pOut.get(), 0, true), WzResult{eOk});
    EXPECT_EQ(pOut->size(), 0u);
}

// Models written one after another, each closed by its end marker, give a
// body each in either form, whether or not the header counts the records.
TEST_F(ModelerCreatorTest, ModelsEndedByTheirMarkersFollowOneAnother)
{
    ACIS::File box, region;
    ASSERT_TRUE(readModel(box, s_models[0]));
    ASSERT_TRUE(readModel(region, s_models[1]));
    // Bare form flags, with no version in the low bits, are mixed with explicit versions 700 and
    // 21800.
    const std::uint32_t kFormats[] = {ACIS::File::kFormatSat, ACIS::File::kFormatSat | 700u,
                                      ACIS::File::kFormatSat | 21800u, ACIS::File::kFormatSab,
                                      ACIS::File::kFormatSab | 21800u};
    for (const std::uint32_t format : kFormats)
    {
        const WzMemoryStreamPtr pStream = streamOf(writeModel(box, format) + writeModel(region, format));
        std::vector<WzModelerGeometryPtr> bodies;
        ASSERT_EQ(m_pCreator->readBodiesFromStream(bodies, pStream.get(), true), WzResult{eOk}) << format;
        ASSERT_EQ(bodies.size(), 2u) << format;
        // The second body is the one checked: kind 3, the region, shows that reading went on at
        // the right place after the box's end marker.
        EXPECT_EQ(dynamic_cast<WzModelerGeometryImpl*>(bodies[1].get())->model()->bodyKind(), 3) << format;
    }
}

// A model cut off at any byte gives no body and leaves the stream where it
// was, or (cut inside its end marker) the one body.
TEST_F(ModelerCreatorTest, ModelsCutAtEveryByte)
{
    ACIS::File box;
    ASSERT_TRUE(readModel(box, s_models[0]));
    for (const std::uint32_t format : {std::uint32_t(ACIS::File::kFormatSat), std::uint32_t(ACIS::File::kFormatSab)})
    {
        const Bytes whole = writeModel(box, format);
        // Runs from the empty stream (n = 0) to one byte short of the whole, so the complete model
        // itself is not among the cases.
        for (std::size_t n = 0; n < whole.size(); ++n)
        {
            std::vector<WzModelerGeometryPtr> bodies;
            const WzMemoryStreamPtr pStream = streamOf(whole.substr(0, n));
            // The result for a given cut is left open: the bytes may look like no model (eOk) or
            // like a broken one (eInvalidInput). What is fixed is at most one body, and an unmoved
            // stream when there is none.
            const WzResult result = m_pCreator->readBodiesFromStream(bodies, pStream.get(), true);
            EXPECT_TRUE(result == eOk || result == eInvalidInput) << format << " " << n;
            ASSERT_LE(bodies.size(), 1u) << format << " " << n;
            if (bodies.empty())
            {
                EXPECT_EQ(pStream->position(), 0u) << format << " " << n;
            }
        }
    }
}

TEST_F(ModelerCreatorTest, ABodyKeepsItsModelWhenAReadFails)
{
    WzStaticRxObject<WzModelerGeometryImpl> body;
    std::uint32_t version = 0;
    // Without a stream the call has only the held model to answer from, and this body holds none
    // yet.
    EXPECT_EQ(body.readModel(nullptr, &version, true), WzResult{eGeneralModelingFailure});
    ASSERT_EQ(body.readModel(streamOf(s_models[1]).get(), &version, true), WzResult{eOk});
    // The mask takes off the form bits that a read adds to the version.
    EXPECT_EQ(version & ACIS::File::kVersionMask, 400u);
    const std::vector<std::string> before = recordLines(*body.model());
    // The new bytes must be parsed in full before the old model is replaced; otherwise this
    // failure would leave the body empty or half read.
    EXPECT_EQ(body.readModel(streamOf("garbage that is long enough").get(), &version, true),
              WzResult{eInvalidInput});
    EXPECT_EQ(recordLines(*body.model()), before);
    // The same null stream now succeeds, because a model is held. The version comes back as plain
    // 400, with no form bits to mask off.
    EXPECT_EQ(body.readModel(nullptr, &version, true), WzResult{eOk});
    EXPECT_EQ(version, 400u);
}
// Ties the module's name to its entry function so that the linker can load it on demand; the null
// pair ends the table.
const WzStaticModuleEntry kWithModelerModule[] = {
    {ModelerModule::kModuleName, &wzModelerModuleEntry},
    {nullptr, nullptr},
};

// The database makes SAT of a SAB model through the modeler, loaded on
// demand, where only SAT may go; without the modeler it refuses.
TEST_F(ModelerCreatorTest, TheDatabaseGetsSatOfASabModelThroughTheModelerOnly)
{
    // The fixture's module holds the service; this test loads its own.
    m_pCreator = nullptr;
    // The module is uninitialised but not deleted, since the same object is started again at the
    // end of the test.
    m_pModule->uninitApp();
    std::vector<WzModelerGeometryPtr> bodies;
    const Bytes& box = s_models[0];
    ACIS::File model;
    ASSERT_TRUE(readModel(model, box));
    const Bytes sab = writeModel(model, ACIS::File::kFormatSab | 21800);
    // No module map names the modeler yet, so the call has nothing to convert with and returns
    // null.
    EXPECT_FALSE(satCopyOfModel(streamOf(sab).get()));
    setStaticModuleMap(kWithModelerModule);
    const WzStreamBufPtr pSat = satCopyOfModel(streamOf(sab).get());
    ASSERT_TRUE(pSat);
    ACIS::File back;
    ASSERT_TRUE(readModel(back, bytesOf(pSat.get())));
    EXPECT_EQ(recordLines(back), recordLines(model));
    // The space is part of the comparison, so the version has to be exactly 21800 and not the
    // start of a longer number.
    EXPECT_EQ(bytesOf(pSat.get()).compare(0, 6, "21800 "), 0);
    // A DXF file gets the text in its groups.
    WzDxfGroupFiler file;
    file.setKind(WzDbFiler::FileFiler);
    // Checks only that the conversion and the writing raise no error; the groups' content is not
    // looked at.
    EXPECT_NO_THROW(wzmodeler::writeSatDxf(&file, streamOf(sab).get()));
    // Succeeds only if the linker did load the module by name. It is unloaded before the map goes
    // and before the fixture's own module starts again.
    EXPECT_TRUE(rxDynamicLinker()->unloadModule(WzString(ModelerModule::kModuleName)));
    setStaticModuleMap(nullptr);
    // TearDown calls uninitApp on this module, so it has to be initialised again by then.
    m_pModule->initApp();
}
} // namespace modeler_creator_test
