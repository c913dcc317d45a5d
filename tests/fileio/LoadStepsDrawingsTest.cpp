// The steps a read runs after the loader, each on the drawings that need it:
// the block, layer and other symbol records convert what older files keep
// for them (special layer names, long names of release 14, block data of
// files before 2007); header values that differ between twins, settled by
// what each file holds; the size words of framed sections in 2010 and later.

#include "BlockAttributeFlags.h"
#include "DwgLoadFixture.h"

#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "fileio/WzDwgFileLoader.h"
#include "database/registry/WzRxEvent.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbAttribute.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzStreamBuf.h"

namespace load_steps_drawings_test
{
class LoadStepsDrawingsTest : public DwgLoadFixture
{
protected:
    // The live record of a name (exact case) in a table; null when none.
    static WzSmartPtr<WzDbSymbolTableRecord> record(const WzDbObjectId& tableId, const char16_t* pName)
    {
        const WzDbObjectPtr pObject = tableId.open(WzDb::kForRead);
        const auto* pTable = dynamic_cast<WzDbSymbolTable*>(pObject.get());
        if (!pTable) return nullptr;
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pRecord = it->getRecordId().open(WzDb::kForRead);
            auto* p = dynamic_cast<WzDbSymbolTableRecord*>(pRecord.get());
            if (p && p->getName() == WzString(pName)) return WzSmartPtr<WzDbSymbolTableRecord>(p);
        }
        return nullptr;
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(LoadStepsDrawingsTest);

// Every save of the example drawing: releases that cannot hold a layer name
// starting with "*" keep the lights layer as "ADSK_SYSTEM_LIGHTS", frozen
// and locked, with a description; the load gives it its current form, as
// the 2007 and later files hold it. (The binary DXF of 2018 holds no
// lights layer at all.)
TEST_F(LoadStepsDrawingsTest, TheLightsLayerTakesItsCurrentFormInEverySave)
{
    for (const char* name :
         {"example_r12.dxf", "example_r13.dwg", "example_r13.dxf", "example_r14.dwg", "example_r14.dxf",
          "example_2000.dwg", "example_2000.dxf", "example_2000.dxfb", "example_2004.dwg", "example_2004.dxf",
          "example_2007.dwg", "example_2007.dxf", "example_2010.dwg", "example_2018.dwg"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        EXPECT_FALSE(record(pDb->layerTableId(), u"ADSK_SYSTEM_LIGHTS"));
        const auto pLayer = record(pDb->layerTableId(), u"*ADSK_SYSTEM_LIGHTS");
        ASSERT_TRUE(pLayer);
        const auto* pLights = dynamic_cast<const WzDbLayerTableRecord*>(pLayer.get());
        ASSERT_TRUE(pLights);
        EXPECT_FALSE(pLights->isFrozen());
        EXPECT_FALSE(pLights->isLocked());
        EXPECT_EQ(wztest::narrow(pLights->description()), "");
    }
}

// The two named blocks are drawn in millimetres (insertion units 4). Files
// before 2007 keep the units in the "DesignCenter Data" of the record's
// extended data, later ones in the record itself; release 12 has neither.
TEST_F(LoadStepsDrawingsTest, BlockInsertionUnitsComeBackFromOlderFiles)
{
    const std::pair<const char*, int> cases[] = {
        {"example_r12.dxf", 0},  {"example_r13.dxf", 4},  {"example_r14.dwg", 4},  {"example_r14.dxf", 4},
        {"example_2000.dwg", 4}, {"example_2000.dxf", 4}, {"example_2004.dwg", 4}, {"example_2004.dxf", 4},
        {"example_2007.dwg", 4}, {"example_2007.dxf", 4}, {"example_2018.dwg", 4},
    };
    for (const auto& [name, units] : cases)
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        for (const char16_t* block : {u"CIRKLO_PUNKTOJ", std::string(name).find("_r1") != std::string::npos &&
                                                              std::string(name).find(".dxf") != std::string::npos
                                                          ? u"BLOKO"
                                                          : u"bloko"})
        {
            const auto pRecord = record(pDb->blockTableId(), block);
            ASSERT_TRUE(pRecord) << wztest::narrow(WzString(block));
            EXPECT_EQ(dynamic_cast<const WzDbBlockTableRecord*>(pRecord.get())->blockInsertUnits(), units);
        }
    }
}

// Release 13 and 14 saves shorten names to what those releases allow and
// keep the long name under "EXTNAMES" in the record's round-trip data: the
// DWGs hold it, and the load gives it back; their DXF twins hold only the
// short names.
TEST_F(LoadStepsDrawingsTest, LongNamesOfRelease13And14ComeBack)
{
    struct Case
    {
        const char* file;
        const char16_t* layer;
        const char16_t* block;
    };
    const Case cases[] = {
        {"example_r13.dwg", u"Tavolo 2", u"bloko"},   {"example_r14.dwg", u"Tavolo 2", u"bloko"},
        {"example_r13.dxf", u"TAVOLO_2", u"BLOKO"},   {"example_r14.dxf", u"TAVOLO_2", u"BLOKO"},
        {"example_2000.dwg", u"Tavolo 2", u"bloko"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + c.file);
        ASSERT_TRUE(pDb);
        EXPECT_TRUE(record(pDb->layerTableId(), c.layer));
        EXPECT_TRUE(record(pDb->blockTableId(), c.block));
    }
}

// Header values of twins that differ, settled by the files' bytes. DIMDSEP:
// the R14 DWG keeps "," in its header round-trip data; the R13 DWG, the
// R14 DXF and the R14 sample DXF hold no DIMDSEP, so "." stays. DIMTMOVE: no file before 2000
// holds it; the R13 and R14 files hold DIMFIT 3, which gives DIMTMOVE 0 and
// DIMATFIT 3 to DWG and DXF alike. MEASUREMENT: the R13 DWG holds 1 in its
// template section, the R13 DXF holds none (0 stays); R14 DXF files hold 1.
TEST_F(LoadStepsDrawingsTest, HeaderValuesOfTwinsAreWhatEachFileHolds)
{
    struct Case
    {
        const char* file;
        int dimdsep;
        int dimtmove;
        int dimatfit;
        int measurement;
    };
    const Case cases[] = {
        {"example_r12.dxf", '.', 0, 3, 0},  {"example_r13.dwg", '.', 0, 3, 1}, {"example_r13.dxf", '.', 0, 3, 0},
        {"example_r14.dwg", ',', 0, 3, 1},  {"example_r14.dxf", '.', 0, 3, 1}, {"sample_r14.dxf", '.', 0, 3, 1},
        {"example_2000.dwg", ',', 0, 3, 1}, {"example_2000.dxf", ',', 0, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + c.file);
        ASSERT_TRUE(pDb);
        EXPECT_EQ(pDb->dimdsep(), c.dimdsep);
        EXPECT_EQ(pDb->dimtmove(), c.dimtmove);
        EXPECT_EQ(pDb->dimatfit(), c.dimatfit);
        EXPECT_EQ(int(pDb->getMEASUREMENT()), c.measurement);
    }
}

// The flag "has attribute definitions" is a field of the block record in
// the file: a plain read keeps it as stored, also where it is stale (two
// blocks of the dynamic-block drawing are flagged and hold entities but no
// attribute definition; no record of that drawing fails to read). The
// audit sets it by what each block other than a layout's holds, as the
// converter's recover path does.
TEST_F(LoadStepsDrawingsTest, TheAuditSetsTheAttributeDefinitionFlagByWhatTheBlockHolds)
{
    const std::string dynblocks = testdata() + "/drawings/2018/Dynblocks.dwg";
    {
        const WzDbDatabasePtr pDb = sharedRead(dynblocks);
        ASSERT_TRUE(pDb);
        EXPECT_EQ(pDb->impl()->m_loadCounts.m_failed, 0u);
        for (const char16_t* name : {u"Bed - Queen", u"Range-Oven - 30 in top"})
        {
            SCOPED_TRACE(wztest::narrow(WzString(name)));
            const auto pRecord = record(pDb->blockTableId(), name);
            const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pRecord.get());
            ASSERT_TRUE(pBlock);
            EXPECT_TRUE(pBlock->hasAttributeDefinitions());
            EXPECT_FALSE(block_attribute_flags::holdsAttributeDefinition(pBlock));
            EXPECT_FALSE(pBlock->newIterator()->done());
        }
    }
    {
        WzSmartPtr<WzStreamBuf> pStream = m_system.createFile(
            WzString(reinterpret_cast<const char16_t*>(std::u16string(dynblocks.begin(), dynblocks.end()).c_str())),
            kWzFileRead, kWzShareDenyNone, kWzOpenExisting);
        ASSERT_TRUE(pStream);
        const WzRxObjectPtr pObject = m_services.recoverFile(pStream.get());
        const WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pObject.get()));
        ASSERT_TRUE(pDb);
        for (const char16_t* name : {u"Bed - Queen", u"Range-Oven - 30 in top"})
        {
            const auto pRecord = record(pDb->blockTableId(), name);
            const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pRecord.get());
            ASSERT_TRUE(pBlock);
            EXPECT_FALSE(pBlock->hasAttributeDefinitions()) << wztest::narrow(WzString(name));
        }
    }
    // The flag of every block of every drawing after the audit is checked in
    // the pass that audits each drawing once (DatabaseAuditDrawingsTest.cpp).
}

// The size of a framed section (header variables, classes): 2010 and 2013
// files past their third maintenance release and every 2018 file give it in
// 64 bits, the second word its high half; a section of 4 GiB or more is
// refused. Other files have one word.
class SizeWordLoader : public WzDwgFileLoader
{
public:
    using WzDwgFileLoader::readSectionSize;
};

TEST_F(LoadStepsDrawingsTest, SectionSizesOf2010AndLaterReadTheirSecondWord)
{
    struct Case
    {
        int version;
        int maintenance;
        std::uint32_t high;
        WzResult code;
        std::uint64_t position;  // after the size
    };
    const Case cases[] = {
        {23, 6, 7, eOk, 4},  {25, 4, 7, eOk, 4},  {27, 9, 7, eOk, 4},  {29, 3, 7, eOk, 4},
        {29, 4, 0, eOk, 8},  {31, 8, 0, eOk, 8},  {33, 0, 0, eOk, 8},  {29, 109, 1, eDwgNeedsRecovery, 8},
        {33, 4, 0x80000000u, eDwgNeedsRecovery, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << "." << c.maintenance);
        std::uint8_t bytes[12] = {0x34, 0x12, 0, 0};
        for (int i = 0; i < 4; ++i) bytes[4 + i] = std::uint8_t(c.high >> (8 * i));
        const WzFlatMemStreamPtr pStream = newFlatMemStream(bytes, sizeof bytes);
        const WzSmartPtr<SizeWordLoader> pLoader = WzRxObjectImpl<SizeWordLoader>::createObject();
        pLoader->setVersion(c.version, c.maintenance);
        pLoader->setStream(pStream.get());
        std::uint32_t size = 0;
        EXPECT_EQ(wztest::thrownCode([&] { size = pLoader->readSectionSize(); }), c.code);
        if (c.code == eOk)
        {
            EXPECT_EQ(size, 0x1234u);
        }
        EXPECT_EQ(pStream->position(), c.position);
    }
}

// The event service's reactors hear of each read: a partial read says so
// when it starts, and every read says when it has finished, once.
class ReadEventCounter : public WzRxEventReactor
{
public:
    int m_partial = 0;
    int m_complete = 0;
    WzDbDatabase* m_pLast = nullptr;
    void partialOpenNotice(WzDbDatabase* pDb) override
    {
        ++m_partial;
        m_pLast = pDb;
    }
    void openComplete(WzDbDatabase* pDb) override
    {
        ++m_complete;
        m_pLast = pDb;
    }
};

TEST_F(LoadStepsDrawingsTest, ReadsTellTheEventReactorsWhenTheyStartPartialAndWhenTheyEnd)
{
    // Asked before the reactor is added: a missing folder ends the test there,
    // and the reactor must not outlive it.
    const std::string drawings = testdata() + "/drawings/";
    const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl();
    ASSERT_TRUE(pEvents);
    WzStaticRxObject<ReadEventCounter> counter;
    pEvents->addReactor(&counter);
    struct Case
    {
        const char* file;
        int flags;  // 1: partial
        int partial;
    };
    const Case cases[] = {{"example_2000.dwg", 0, 0}, {"example_2000.dwg", 1, 1}, {"example_2018.dwg", 1, 1},
                          {"example_r14.dxf", 1, 0}, {"example_r12.dxf", 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        counter.m_partial = counter.m_complete = 0;
        const std::string path = drawings + c.file;
        const WzRxObjectPtr pObject = m_services.readFile(
            WzString(reinterpret_cast<const char16_t*>(std::u16string(path.begin(), path.end()).c_str())), c.flags);
        const auto* pDb = dynamic_cast<WzDbDatabase*>(pObject.get());
        ASSERT_TRUE(pDb);
        EXPECT_EQ(counter.m_partial, c.partial);
        EXPECT_EQ(counter.m_complete, 1);
        EXPECT_EQ(counter.m_pLast, pDb);
    }
    // A read that fails has not finished.
    counter.m_partial = counter.m_complete = 0;
    EXPECT_NE(wztest::thrownCode([&] { m_services.readFile(WzString(u"/nonexistent/missing.dwg")); }), 0);
    EXPECT_EQ(counter.m_complete, 0);
    pEvents->removeReactor(&counter);
}

} // namespace load_steps_drawings_test
