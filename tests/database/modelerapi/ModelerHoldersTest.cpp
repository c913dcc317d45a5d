// The holders of a solid model that no modeler has read: the dummy keeps the
// bytes of SAT and SAB models exactly (a SAB model up to its end marker),
// writes them back only in their own form and version and finds "material"
// in them; the on-demand holder makes the real body once, through the
// creator, and gives the owner's slot to it only when the creator read the
// bytes.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "database/modelerapi/WzDummyModelerGeometry.h"
#include "database/modelerapi/WzModelerGeometryOnDemand.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"

namespace modeler_holders_test
{
WzStreamBufPtr streamOf(const std::string& bytes)
{
    WzMemoryStreamPtr p = newMemoryStream();
    if (!bytes.empty()) p->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    p->rewind();
    return WzStreamBufPtr(p.get());
}

std::string bytesOf(WzStreamBuf* p)
{
    if (!p) return "<none>";
    const std::uint64_t at = p->position();
    p->rewind();
    std::string s(std::size_t(p->size()), '\0');
    if (!s.empty()) p->readBytes(s.data(), std::uint32_t(s.size()));
    p->seek(std::int64_t(at), kSeekFromStart);
    return s;
}

// A SAB token: tag, length, text.
std::string sabToken(std::uint8_t tag, const std::string& text)
{
    return std::string(1, char(tag)) + char(text.size()) + text;
}

// A SAB model of the version: header, some records of filler bytes, then
// the end marker with the third token given.
std::string sabModel(std::uint32_t version, const char* third, std::size_t filler = 40)
{
    std::string s = "ACIS BinaryFile";
    for (int i = 0; i < 4; ++i) s += char((version >> (8 * i)) & 0xFF);
    for (std::size_t i = 0; i < filler; ++i) s += char('A' + i % 7);
    s += sabToken(14, "End") + sabToken(14, "of") + sabToken(14, third) + sabToken(13, "data");
    return s;
}

const std::string kSat700 = "700 0 1 0\n@4 ACIS @3 7.0 @24 Wed May 02 09:40:07 2007\n"
                            "1 9.9999999999999995e-07 1e-10\nbody $-1 -1 $-1 $-1 $-1 #\nEnd-of-ACIS-data\n";

WzSmartPtr<WzDummyModelerGeometry> newDummy()
{
    return checkedCast<WzDummyModelerGeometry>(rxCreateObjectOf(WzDummyModelerGeometry::desc()).get());
}

class ModelerHoldersTest : public DwgLoadFixture
{
};

// What the dummy keeps of a stream and how it writes it back.
TEST_F(ModelerHoldersTest, TheDummyKeepsTheBytesOfEachForm)
{
    const std::string sab = sabModel(21800, "ASM");
    struct Case
    {
        const char* what;
        std::string input;
        std::string trailing;  // after the model in the stream
        std::uint32_t format;
        std::size_t kept;  // bytes
    };
    const Case cases[] = {
        {"14 bytes", std::string(14, 'x'), "", 0, 0},
        {"SAT of version 700", kSat700, "", 0x010002BCu, kSat700.size()},
        {"SAT without a version", "version 7 body without a number\n", "", 0x01FFFFFFu, 32},
        {"SAB 21800 ending in ASM", sab, "next record", 0x02000000u | 21800u, sab.size()},
        {"SAB 700 ending in ACIS", sabModel(700, "ACIS"), "", 0x02000000u | 700u, sabModel(700, "ACIS").size()},
        // The marker straddles the dummy's 4096-byte blocks.
        {"SAB with the marker across blocks", sabModel(400, "ACIS", 4096 - 19 - 5), "tail", 0x02000190u,
         sabModel(400, "ACIS", 4096 - 19 - 5).size()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto pDummy = newDummy();
        ASSERT_TRUE(pDummy);
        EXPECT_EQ(pDummy->formatWord(), 0xFFFFFFFFu);
        const WzStreamBufPtr pIn = streamOf(c.input + c.trailing);
        std::uint32_t format = 12345;
        EXPECT_EQ(pDummy->readModel(pIn.get(), &format, true), eOk);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(pDummy->formatWord(), c.format);
        EXPECT_EQ(pDummy->modelData()->size(), c.kept);
        // A SAB model leaves the stream at what follows it.
        if (c.kept > 0)
        {
            EXPECT_EQ(pIn->position(), c.kept);
        }
        // Asked with no stream, the read answers the kept format word.
        std::uint32_t again = 0;
        EXPECT_EQ(pDummy->readModel(nullptr, &again, true), eOk);
        EXPECT_EQ(again, c.format);

        const WzStreamBufPtr pOut = streamOf("");
        EXPECT_EQ(pDummy->writeModel(pOut.get(), 0, true), eOk);
        EXPECT_EQ(bytesOf(pOut.get()), c.input.substr(0, c.kept));
        if (c.format == 0) continue;
        // Its own form and version are written; another form or version is
        // refused with nothing written.
        const WzStreamBufPtr pSame = streamOf("");
        EXPECT_EQ(pDummy->writeModel(pSame.get(), c.format, true), eOk);
        EXPECT_EQ(pSame->size(), c.kept);
        const std::uint32_t otherForm = (c.format & 0xFF000000u) == 0x01000000u ? 0x02000000u : 0x01000000u;
        for (const std::uint32_t refused : {otherForm, (c.format & 0xFF000000u) | 0x7000u, 0x00007000u})
        {
            const WzStreamBufPtr pRefused = streamOf("");
            EXPECT_EQ(pDummy->writeModel(pRefused.get(), refused, true), eInvalidFileVersion) << std::hex << refused;
            EXPECT_EQ(pRefused->size(), 0u);
        }
    }
}

// A SAB model whose end marker is missing (or, from 21800, names ACIS)
// throws 83 and keeps what it read.
TEST_F(ModelerHoldersTest, ASabModelWithoutItsMarkerIsImproperlyRead)
{
    struct Case
    {
        const char* what;
        std::string input;
    };
    std::string tagMismatch = sabModel(700, "ACIS");
    tagMismatch[tagMismatch.size() - 6 - 8] = 20;  // the tag before "ACIS" is no token tag
    const Case cases[] = {
        {"ACIS at 21800", sabModel(21800, "ACIS")},
        {"ASM before 21800", sabModel(21799, "ASM")},
        {"cut before the last token", sabModel(700, "ACIS").substr(0, sabModel(700, "ACIS").size() - 2)},
        {"a tag that is no token tag", tagMismatch},
        {"no version", std::string("ACIS BinaryFile") + "\x01\x02"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto pDummy = newDummy();
        const WzStreamBufPtr pIn = streamOf(c.input);
        std::uint32_t format = 1;
        EXPECT_EQ(wztest::thrownCode([&] { pDummy->readModel(pIn.get(), &format, true); }), eObjectImproperlyRead);
        EXPECT_EQ(format, 0u);
        EXPECT_EQ(bytesOf(pDummy->modelData()), c.input);
    }
    // The short tag form (45) leads to the next token without a length.
    const std::string shortTags = std::string("ACIS BinaryFile") + std::string("\xbc\x02\x00\x00", 4) + "xx" +
                                  sabToken(14, "End") + "\x2d" + "of" + "\x2d" + "ACIS" + sabToken(13, "data");
    const auto pDummy = newDummy();
    EXPECT_EQ(pDummy->readModel(streamOf(shortTags + "after").get(), nullptr, true), eOk);
    EXPECT_EQ(bytesOf(pDummy->modelData()), shortTags);
}

// "material" anywhere in the bytes, also inside a longer word and across
// the blocks the search reads.
TEST_F(ModelerHoldersTest, MaterialsAreAnsweredFromTheBytes)
{
    struct Case
    {
        std::string text;
        std::int32_t answer;
    };
    const std::string sat = "400 0 1 0\n";
    const Case cases[] = {
        {sat + "body materials #", 1},
        {sat + "material-attrib", 1},
        {sat + "materia l", 0},
        {sat + "MATERIAL", 0},
        {sat + std::string(4096 - sat.size() - 4, '.') + "material", 1},
        {sat + std::string(4096 - sat.size() - 3, '.') + "material", 1},
        {"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(c.text.size() > 20 ? c.text.size() - 20 : 0));
        const auto pDummy = newDummy();
        pDummy->readModel(streamOf(c.text).get(), nullptr, true);
        EXPECT_EQ(pDummy->hasMaterials(), c.answer);
    }
}

// A stand-in body: the bytes it was made from, kind 2.
class CountedBody : public WzModelerGeometry
{
    WZ_RX_DECLARE_MEMBERS(CountedBody)

public:
    std::string bytes;
    WzResult readModel(WzStreamBuf* pStream, std::uint32_t*, bool) override
    {
        if (!pStream) return eOk;
        const std::string all = bytesOf(pStream);
        bytes = all.substr(std::size_t(pStream->position()));
        return bytes.rfind("ACIS BinaryFile", 0) == 0 ? eOk : eGeneralModelingFailure;
    }
    WzResult writeModel(WzStreamBuf* pStream, std::uint32_t, bool) override
    {
        const std::string text = "written:" + bytes;
        pStream->writeBytes(text.data(), std::uint32_t(text.size()));
        return eOk;
    }
    std::int32_t bodyKind() override { return 2; }
};
WzRxObjectPtr newCountedBody() { return WzRxObjectImpl<CountedBody>::createObject(); }
WZ_RX_DEFINE_MEMBERS_CONS(CountedBody, WzModelerGeometry, &newCountedBody)

// Counts its reads; a model whose text holds "unreadable" fails, one that
// holds "two bodies" gives two, one that holds "holder" gives a holder.
class CountingCreator : public WzModelerGeometryCreator
{
    WZ_RX_DECLARE_MEMBERS(CountingCreator)

public:
    static int s_reads;
    WzResult readBodiesFromStream(std::vector<WzModelerGeometryPtr>& bodies, WzStreamBuf* pStream, bool) override
    {
        ++s_reads;
        const std::string text = bytesOf(pStream);
        if (text.find("unreadable") != std::string::npos) return eGeneralModelingFailure;
        if (text.find("holder") != std::string::npos)
        {
            // A creator handing back a holder of the same bytes.
            const auto pHolder = WzModelerGeometryOnDemand::create(nullptr);
            pStream->rewind();
            pHolder->readModel(pStream, nullptr, true);
            bodies.push_back(WzModelerGeometryPtr(pHolder.get()));
            return eOk;
        }
        for (int i = text.find("two bodies") != std::string::npos ? 2 : 1; i > 0; --i)
        {
            WzSmartPtr<CountedBody> pBody = WzRxObjectImpl<CountedBody>::createObject();
            pBody->bytes = text;
            bodies.push_back(WzModelerGeometryPtr(pBody.get()));
        }
        return eOk;
    }
    WzResult writeBodiesToStream(const std::vector<WzModelerGeometryPtr>&, WzStreamBuf*, std::uint32_t, bool) override
    {
        return eNotImplementedYet;
    }
    WzModelerGeometryPtr newModelerBody() override
    {
        if (s_holderBodies) return WzModelerGeometryPtr(WzModelerGeometryOnDemand::create(nullptr).get());
        return WzModelerGeometryPtr(WzRxObjectImpl<CountedBody>::createObject().get());
    }
    static bool s_holderBodies;
};
int CountingCreator::s_reads = 0;
bool CountingCreator::s_holderBodies = false;
WzRxObjectPtr newCountingCreator() { return WzRxObjectImpl<CountingCreator>::createObject(); }
WZ_RX_DEFINE_MEMBERS_CONS(CountingCreator, WzModelerGeometryCreator, &newCountingCreator)

class ModelerOnDemandTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        CountedBody::rxInit();
        CountingCreator::rxInit();
        rxServiceDictionary()->putAt(WzString(wz::modelerapi::kCreatorServiceName), CountingCreator::desc());
        CountingCreator::s_reads = 0;
        CountingCreator::s_holderBodies = false;
    }
    void TearDown() override
    {
        rxServiceDictionary()->remove(WzString(wz::modelerapi::kCreatorServiceName));
        CountingCreator::rxUninit();
        CountedBody::rxUninit();
        DwgLoadFixture::TearDown();
    }
    // A holder in the slot that read the bytes.
    static WzSmartPtr<WzModelerGeometryOnDemand> heldIn(WzModelerGeometryPtr& slot, const std::string& bytes)
    {
        const auto pHolder = WzModelerGeometryOnDemand::create(&slot);
        slot = WzModelerGeometryPtr(pHolder.get());
        EXPECT_EQ(pHolder->readModel(streamOf(bytes).get(), nullptr, true), eOk);
        return pHolder;
    }
};

// The creator reads the kept bytes once: the body made takes the slot and
// answers from then on; a read that fails leaves the holder and its bytes
// in the slot, and is not tried again.
TEST_F(ModelerOnDemandTest, TheSlotGoesToTheBodyOnlyWhenTheCreatorReadTheBytes)
{
    // A holder the creator gives is no body: it would make its body again
    // for every call.
    const std::pair<bool, std::string> models[] = {
        {true, kSat700}, {false, "700 0 1 0\nunreadable model\n"}, {false, "700 0 1 0\nholder of a model\n"}};
    for (const auto& [readable, model] : models)
    {
        SCOPED_TRACE(model);
        CountingCreator::s_reads = 0;
        WzModelerGeometryPtr slot;
        const WzSmartPtr<WzModelerGeometryOnDemand> pKept = heldIn(slot, model);
        WzModelerGeometry* pHolder = pKept.get();
        // Reading a SAT model makes nothing.
        EXPECT_EQ(CountingCreator::s_reads, 0);
        for (int frame = 0; frame < 2; ++frame)
        {
            const WzModelerGeometryPtr pBody = slot;
            EXPECT_EQ(pBody->bodyKind(), readable ? 2 : 0);
        }
        // The holder itself, held on to, answers through the body it made.
        EXPECT_EQ(pHolder->bodyKind(), readable ? 2 : 0);
        EXPECT_EQ(CountingCreator::s_reads, 1);
        if (readable)
        {
            auto* pMade = dynamic_cast<CountedBody*>(slot.get());
            ASSERT_TRUE(pMade);
            EXPECT_EQ(pMade->bytes, model);
            continue;
        }
        ASSERT_EQ(slot.get(), pHolder);
        EXPECT_TRUE(static_cast<WzModelerGeometryOnDemand*>(pHolder)->readFailed());
        const WzStreamBufPtr pOut = streamOf("");
        EXPECT_EQ(slot->writeModel(pOut.get(), 0, true), eOk);
        EXPECT_EQ(bytesOf(pOut.get()), model);
    }
}

// A holder given new bytes answers for them: neither the body made nor the
// failure of the bytes before stands for the new ones.
TEST_F(ModelerOnDemandTest, AHolderReadAgainAnswersForTheNewBytes)
{
    WzModelerGeometryPtr slot;
    const auto pHolder = heldIn(slot, "700 0 1 0\nunreadable model\n");
    EXPECT_EQ(pHolder->bodyKind(), 0);
    EXPECT_TRUE(pHolder->readFailed());
    EXPECT_EQ(pHolder->readModel(streamOf(kSat700).get(), nullptr, true), eOk);
    EXPECT_FALSE(pHolder->readFailed());
    EXPECT_EQ(pHolder->bodyKind(), 2);
    auto* pMade = dynamic_cast<CountedBody*>(slot.get());
    ASSERT_TRUE(pMade);
    EXPECT_EQ(pMade->bytes, kSat700);
    // Read again after its body took the slot: a body of the new bytes.
    const std::string other = kSat700 + "\n";
    EXPECT_EQ(pHolder->readModel(streamOf(other).get(), nullptr, true), eOk);
    WzArray<WzSharedPtr<WzGeCurve3d>> curves;
    pHolder->getEdgeCurves(curves);
    EXPECT_EQ(CountingCreator::s_reads, 3);
    EXPECT_EQ(slot.get(), pMade);
}

// Writes that fit the kept bytes copy them without a body; others go to the
// body; the material question never makes one.
TEST_F(ModelerOnDemandTest, WritesThatFitTheBytesMakeNoBody)
{
    WzModelerGeometryPtr slot;
    const auto pHolder = heldIn(slot, kSat700);
    EXPECT_EQ(pHolder->hasMaterials(), 0);
    for (const std::uint32_t format : {0u, 0x01000000u, 0x010002BCu, 0x000002BCu})
    {
        const WzStreamBufPtr pOut = streamOf("");
        EXPECT_EQ(pHolder->writeModel(pOut.get(), format, true), eOk);
        EXPECT_EQ(bytesOf(pOut.get()), kSat700);
    }
    EXPECT_EQ(pHolder->writeModel(nullptr, 0x02000000u, true), eOk);
    EXPECT_EQ(CountingCreator::s_reads, 0);
    EXPECT_EQ(slot.get(), pHolder.get());
    // SAB is asked for: the body writes.
    const WzStreamBufPtr pSab = streamOf("");
    EXPECT_EQ(pHolder->writeModel(pSab.get(), 0x02000000u, true), eOk);
    EXPECT_EQ(bytesOf(pSab.get()), "written:" + kSat700);
    EXPECT_EQ(CountingCreator::s_reads, 1);
    EXPECT_TRUE(dynamic_cast<CountedBody*>(slot.get()));
}

// A SAB model whose marker the scan misses goes to a new body, which reads
// it from the stream and takes the slot; without the creator the read
// throws 83.
TEST_F(ModelerOnDemandTest, ASabModelWithoutMarkerIsReadByTheBody)
{
    const std::string model = sabModel(21800, "ACIS");
    WzModelerGeometryPtr slot;
    const auto pHolder = WzModelerGeometryOnDemand::create(&slot);
    slot = WzModelerGeometryPtr(pHolder.get());
    const WzStreamBufPtr pIn = streamOf("lead" + model);
    pIn->seek(4, kSeekFromStart);
    EXPECT_EQ(pHolder->readModel(pIn.get(), nullptr, true), eOk);
    auto* pMade = dynamic_cast<CountedBody*>(slot.get());
    ASSERT_TRUE(pMade);
    EXPECT_EQ(pMade->bytes, model);

    // A creator whose new bodies are holders reads nothing.
    CountingCreator::s_holderBodies = true;
    WzModelerGeometryPtr held;
    const auto pHeld = WzModelerGeometryOnDemand::create(&held);
    held = WzModelerGeometryPtr(pHeld.get());
    EXPECT_EQ(wztest::thrownCode([&] { pHeld->readModel(streamOf(model).get(), nullptr, true); }),
              eObjectImproperlyRead);
    EXPECT_EQ(held.get(), pHeld.get());
    CountingCreator::s_holderBodies = false;

    rxServiceDictionary()->remove(WzString(wz::modelerapi::kCreatorServiceName));
    WzModelerGeometryPtr lone;
    const auto pLone = WzModelerGeometryOnDemand::create(&lone);
    lone = WzModelerGeometryPtr(pLone.get());
    EXPECT_EQ(wztest::thrownCode([&] { pLone->readModel(streamOf(model).get(), nullptr, true); }),
              eObjectImproperlyRead);
    EXPECT_EQ(lone.get(), pLone.get());
}

// An entity parses its model once however often it is drawn; a new model
// (as undo or a read gives it) is parsed anew, once.
TEST_F(ModelerOnDemandTest, AnEntityParsesItsModelOnce)
{
    const WzDbDatabasePtr pDb = newDrawing();
    ASSERT_TRUE(pDb);
    const WzDbObjectPtr pObject(dynamic_cast<WzDbObject*>(createObjectOfClass(WzString(u"AcDb3dSolid")).get()));
    auto* pSolid = dynamic_cast<WzDbEntity*>(pObject.get());
    ASSERT_TRUE(pSolid);
    EXPECT_FALSE(wzModelerBodyOf(pSolid));
    WzDbObjectLoading::setModelData(pSolid, streamOf(kSat700));
    for (int frame = 0; frame < 2; ++frame)
    {
        const WzModelerGeometryPtr pBody = wzModelerBodyOf(pSolid);
        ASSERT_TRUE(pBody);
        EXPECT_EQ(pBody->bodyKind(), 2);
    }
    EXPECT_EQ(CountingCreator::s_reads, 1);
    WzDbObjectLoading::setModelData(pSolid, streamOf(kSat700 + "\n"));
    for (int frame = 0; frame < 2; ++frame) EXPECT_EQ(wzModelerBodyOf(pSolid)->bodyKind(), 2);
    EXPECT_EQ(CountingCreator::s_reads, 2);

    // A body handed to the entity becomes its model.
    WzSmartPtr<CountedBody> pGiven = WzRxObjectImpl<CountedBody>::createObject();
    pGiven->bytes = "given";
    EXPECT_EQ(wzSetModelerBodyOf(pSolid, pGiven.get()), eOk);
    EXPECT_EQ(wzModelerBodyOf(pSolid).get(), pGiven.get());
    const WzStreamBufPtr pOut = streamOf("");
    EXPECT_EQ(wzWriteModelerEntityModel(pSolid, pOut.get()), eOk);
    EXPECT_EQ(bytesOf(pOut.get()), "written:given");
    // Another owner's holder gives its bytes, not itself: the entity makes
    // a holder of its own.
    WzModelerGeometryPtr otherSlot;
    const auto pOthers = heldIn(otherSlot, kSat700);
    EXPECT_EQ(wzSetModelerBodyOf(pSolid, pOthers.get()), eOk);
    const WzModelerGeometryPtr pOwn = wzModelerBodyOf(pSolid);
    EXPECT_TRUE(dynamic_cast<WzModelerGeometryOnDemand*>(pOwn.get()));
    EXPECT_NE(pOwn.get(), pOthers.get());
    EXPECT_EQ(wzSetModelerBodyOf(pSolid, nullptr), eOk);
    EXPECT_FALSE(wzModelerBodyOf(pSolid));
    EXPECT_EQ(CountingCreator::s_reads, 2);
}

// In multi-threaded regeneration several views draw the same entities at
// once: each entity still parses its model once and ends holding its body.
TEST_F(ModelerOnDemandTest, EntitiesDrawnFromSeveralThreadsParseOnce)
{
    const WzDbDatabasePtr pDb = newDrawing();
    ASSERT_TRUE(pDb);
    constexpr int kEntities = 200, kThreads = 8;
    std::vector<WzDbObjectPtr> solids;
    for (int i = 0; i < kEntities; ++i)
    {
        const WzDbObjectPtr pNew(dynamic_cast<WzDbObject*>(createObjectOfClass(WzString(u"AcDb3dSolid")).get()));
        WzDbObjectLoading::setModelData(pNew.get(), streamOf(kSat700));
        pDb->addObject(pNew.get());
        solids.push_back(pNew);
    }
    const int modeBefore = pDb->multiThreadedMode();
    pDb->setMultiThreadedMode(WzDbDatabase::kMTRendering);
    for (int i = 1; i < kThreads; ++i) globalThreadCounter().increase();
    std::atomic<bool> go{false};
    std::atomic<int> wrongKinds{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (const WzDbObjectPtr& p : solids)
                if (wzModelerBodyOf(static_cast<const WzDbEntity*>(p.get()))->bodyKind() != 2) ++wrongKinds;
        });
    go = true;
    for (std::thread& t : threads) t.join();
    for (int i = 1; i < kThreads; ++i) globalThreadCounter().decrease();
    pDb->setMultiThreadedMode(modeBefore);
    EXPECT_EQ(wrongKinds.load(), 0);
    EXPECT_EQ(CountingCreator::s_reads, kEntities);
    for (const WzDbObjectPtr& p : solids)
        EXPECT_TRUE(dynamic_cast<CountedBody*>(wzModelerBodyOf(static_cast<const WzDbEntity*>(p.get())).get()));
}

class WarningCounter : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    void warning(const void*, WzResult code, WzDbStub* pId) override { m_warnings.push_back({code, pId}); }
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    std::vector<std::pair<WzResult, WzDbStub*>> m_warnings;
};

// A model the creator cannot read is reported once for its entity, however
// often the entity is drawn, and its bytes stay.
TEST_F(ModelerOnDemandTest, AnUnreadableModelIsReportedOncePerEntity)
{
    const WzDbDatabasePtr pDb = newDrawing();
    ASSERT_TRUE(pDb);
    WzStaticRxObject<WarningCounter> counter;
    WzDbHostAppServices* pBefore = pDb->appServices();
    pDb->setAppServices(&counter);
    const std::string model = "700 0 1 0\nunreadable model\n";
    WzDbObjectId id;
    {
        const WzDbObjectPtr pNew(dynamic_cast<WzDbObject*>(createObjectOfClass(WzString(u"AcDbRegion")).get()));
        WzDbObjectLoading::setModelData(pNew.get(), streamOf(model));
        id = pDb->addObject(pNew.get());
    }
    for (int frame = 0; frame < 3; ++frame)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        const WzModelerGeometryPtr pBody = wzModelerBodyOf(static_cast<const WzDbEntity*>(p.get()));
        ASSERT_TRUE(pBody);
        EXPECT_EQ(pBody->bodyKind(), 0);
        const WzStreamBufPtr pOut = streamOf("");
        EXPECT_EQ(pBody->writeModel(pOut.get(), 0, true), eOk);
        EXPECT_EQ(bytesOf(pOut.get()), model);
    }
    EXPECT_EQ(CountingCreator::s_reads, 1);
    ASSERT_EQ(counter.m_warnings.size(), 1u);
    EXPECT_EQ(counter.m_warnings[0].first, eGeneralModelingFailure);
    EXPECT_EQ(counter.m_warnings[0].second, id.stub());
    pDb->setAppServices(pBefore);
}

// A holder its entity let go of (the entity took new bytes, or went with
// its database) no longer speaks for the entity: a failed read of its bytes
// is reported for no one.
TEST_F(ModelerOnDemandTest, AHolderLetGoOfReportsNothingForItsEntity)
{
    const WzDbDatabasePtr pDb = newDrawing();
    ASSERT_TRUE(pDb);
    WzStaticRxObject<WarningCounter> counter;
    WzDbHostAppServices* pBefore = pDb->appServices();
    pDb->setAppServices(&counter);
    const WzDbObjectPtr pNew(dynamic_cast<WzDbObject*>(createObjectOfClass(WzString(u"AcDbRegion")).get()));
    WzDbObjectLoading::setModelData(pNew.get(), streamOf("700 0 1 0\nunreadable model\n"));
    pDb->addObject(pNew.get());
    const auto* pRegion = static_cast<const WzDbEntity*>(pNew.get());
    const WzModelerGeometryPtr pOld = wzModelerBodyOf(pRegion);
    ASSERT_TRUE(dynamic_cast<WzModelerGeometryOnDemand*>(pOld.get()));
    WzDbObjectLoading::setModelData(pNew.get(), streamOf(kSat700));
    EXPECT_EQ(wzModelerBodyOf(pRegion)->bodyKind(), 2);
    EXPECT_EQ(pOld->bodyKind(), 0);
    EXPECT_TRUE(counter.m_warnings.empty());
    pDb->setAppServices(pBefore);
}

// The drawing, conversion and primitive calls on a holder make the real body
// once and reach it; the mesh's body is made on a scratch body, so the kept
// model stays unparsed.
TEST_F(ModelerOnDemandTest, DrawingAndConversionCallsReachTheRealBody)
{
    using Call = void (*)(WzModelerGeometry*);
    const std::pair<const char*, Call> calls[] = {
        {"facet resolution", [](WzModelerGeometry* p) { p->setFacetResolution(0.25); }},
        {"draw", [](WzModelerGeometry* p) { p->draw(nullptr, 2, nullptr); }},
        {"silhouettes", [](WzModelerGeometry* p) { p->drawSilhouettes(nullptr); }},
        {"enable cache", [](WzModelerGeometry* p) { p->enableRenderCache(); }},
        {"disable cache", [](WzModelerGeometry* p) { p->disableRenderCache(true); }},
        {"cache enabled", [](WzModelerGeometry* p) { p->isRenderCacheEnabled(); }},
        {"explode",
         [](WzModelerGeometry* p) {
             WzArray<WzRxObjectPtr> pieces;
             p->explode(pieces);
         }},
        {"copy subentity",
         [](WzModelerGeometry* p) {
             WzSmartPtr<WzDbEntity> pCopy;
             p->copySubentity(WzDbSubentityId(WzDbSubentityId::kFace, 1), pCopy);
         }},
        {"edge curves",
         [](WzModelerGeometry* p) {
             WzArray<WzSharedPtr<WzGeCurve3d>> curves;
             p->getEdgeCurves(curves);
         }},
        {"box", [](WzModelerGeometry* p) { p->createBox(1.0, 2.0, 3.0); }},
        {"frustum", [](WzModelerGeometry* p) { p->createFrustum(2.0, 1.0, 1.0, 0.5); }},
        {"sphere", [](WzModelerGeometry* p) { p->createSphere(1.5); }},
        {"torus", [](WzModelerGeometry* p) { p->createTorus(3.0, 1.0); }},
        {"wedge", [](WzModelerGeometry* p) { p->createWedge(1.0, 2.0, 3.0); }},
    };
    for (const auto& [name, call] : calls)
    {
        SCOPED_TRACE(name);
        CountingCreator::s_reads = 0;
        WzModelerGeometryPtr slot;
        const auto pHolder = heldIn(slot, kSat700);
        call(pHolder.get());
        call(pHolder.get());
        EXPECT_EQ(CountingCreator::s_reads, 1);
        EXPECT_TRUE(dynamic_cast<CountedBody*>(slot.get()));
    }
    CountingCreator::s_reads = 0;
    WzModelerGeometryPtr slot;
    const auto pHolder = heldIn(slot, kSat700);
    WzArray<WzGePoint3d> vertices;
    vertices.append(WzGePoint3d(0, 0, 0));
    EXPECT_EQ(pHolder->createFromSubDMesh(vertices, {}, {}, {}, {}, {}, {}, nullptr), eNotImplementedYet);
    EXPECT_EQ(CountingCreator::s_reads, 0);
    EXPECT_EQ(slot.get(), pHolder.get());
}

// No one body stands for a model of several: the entity's holder stays and
// keeps the bytes whole, with no second read and no report. A model shorter
// than a header, which the holder keeps nothing of, is read from the
// entity's own bytes.
TEST_F(ModelerOnDemandTest, SeveralBodiesStayWholeAndShortModelsAreReadFromTheEntity)
{
    const WzDbDatabasePtr pDb = newDrawing();
    ASSERT_TRUE(pDb);
    WzStaticRxObject<WarningCounter> counter;
    WzDbHostAppServices* pBefore = pDb->appServices();
    pDb->setAppServices(&counter);
    const std::string several = "700 0 1 0\ntwo bodies in one model\n";
    const WzDbObjectPtr pObject(dynamic_cast<WzDbObject*>(createObjectOfClass(WzString(u"AcDb3dSolid")).get()));
    auto* pSolid = dynamic_cast<WzDbEntity*>(pObject.get());
    ASSERT_TRUE(pSolid);
    WzDbObjectLoading::setModelData(pSolid, streamOf(several));
    for (int frame = 0; frame < 2; ++frame)
    {
        const WzModelerGeometryPtr pBody = wzModelerBodyOf(pSolid);
        ASSERT_TRUE(dynamic_cast<WzModelerGeometryOnDemand*>(pBody.get()));
        EXPECT_EQ(pBody->bodyKind(), 0);
        const WzStreamBufPtr pOut = streamOf("");
        EXPECT_EQ(pBody->writeModel(pOut.get(), 0, true), eOk);
        EXPECT_EQ(bytesOf(pOut.get()), several);
    }
    EXPECT_EQ(CountingCreator::s_reads, 1);
    EXPECT_TRUE(counter.m_warnings.empty());

    WzDbObjectLoading::setModelData(pSolid, streamOf("short"));
    const WzModelerGeometryPtr pHolder = wzModelerBodyOf(pSolid);
    EXPECT_EQ(pHolder->bodyKind(), 2);
    auto* pMade = dynamic_cast<CountedBody*>(wzModelerBodyOf(pSolid).get());
    ASSERT_TRUE(pMade);
    EXPECT_EQ(pMade->bytes, "short");
    EXPECT_EQ(CountingCreator::s_reads, 2);
    pDb->setAppServices(pBefore);
}

// The holder's class must be registered to be made.
TEST_F(ModelerOnDemandTest, HoldersAreMadeThroughTheirClass)
{
    WzModelerGeometryPtr slot;
    const auto pHolder = WzModelerGeometryOnDemand::create(&slot);
    ASSERT_TRUE(pHolder);
    EXPECT_TRUE(pHolder->dynamicClass()->isDerivedFrom(WzModelerGeometry::desc()));
    EXPECT_TRUE(tryCast<WzDummyModelerGeometry>(pHolder.get()));
    WzModelerGeometryOnDemand::rxUninit();
    EXPECT_EQ(wztest::thrownCode([&] { WzModelerGeometryOnDemand::create(&slot); }), eNotInitializedYet);
    EXPECT_EQ(wztest::thrownCode([] { WzModelerGeometryOnDemand::rxUninit(); }), eNotInitializedYet);
    WzModelerGeometryOnDemand::rxInit();
}
} // namespace modeler_holders_test
