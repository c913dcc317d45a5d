// Damaged copies of a real drawing: style records with values past their
// bounds or in the wrong place still load, the damaged record is read as far
// as it goes or kept as an object of an unknown class, and the drawing ends
// with the presets and with current table and multileader styles.

#include "fileio/DwgLoadFixture.h"
#include "SceneDwgFiler.h"
#include "VisualStyleText.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "database/DwgObjectMap.h"
#include "database/filing/WzDbProxyData.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/scene/WzDbVisualStyle.h"
#include "gi/WzGiVisualStyle.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace style_drawings_hostile_test
{
namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<int, std::string>>;

// The groups of one object: from its 0 group up to the next one.
struct SdhRange
{
    std::size_t first = 0, end = 0;
};

SdhRange sdhObject(const Pairs& pairs, const std::string& handle)
{
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
        if (pairs[i].first == 0 && pairs[i + 1].first == 5 && pairs[i + 1].second == handle)
        {
            std::size_t end = i + 1;
            while (end < pairs.size() && pairs[end].first != 0) ++end;
            return {i, end};
        }
    return {};
}

// The position of the n-th group with the code inside an object (n from 0).
std::size_t sdhGroup(const Pairs& pairs, const SdhRange& r, int code, int n = 0)
{
    for (std::size_t i = r.first; i < r.end; ++i)
        if (pairs[i].first == code && n-- == 0) return i;
    ADD_FAILURE() << "no group " << code;
    return r.first;
}

class StyleDrawingsHostileTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_folder = fs::temp_directory_path() / ("wz-style-hostile-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        DwgLoadFixture::TearDown();
    }

    // The drawing with its groups changed, read back.
    WzDbDatabasePtr readDamaged(const char* name, const std::function<void(Pairs&)>& damage)
    {
        Pairs pairs = wztest::readDxfPairs(wztest::drawingPath(name));
        damage(pairs);
        const fs::path path = m_folder / ("damaged" + std::to_string(++m_count) + ".dxf");
        std::ofstream out(path, std::ios::binary);
        for (const auto& [code, value] : pairs) out << code << "\r\n" << value << "\r\n";
        out.close();
        try
        {
            return read(path.string());
        }
        catch (const WzError& error)
        {
            ADD_FAILURE() << "the read failed with " << int(error.code());
            return WzDbDatabasePtr();
        }
    }

    static WzDbObjectPtr objectAt(WzDbDatabase* pDb, std::uint64_t handle)
    {
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(handle));
        return id.isNull() ? WzDbObjectPtr() : id.open(WzDb::kForRead);
    }

    // What every load must end with, however damaged its styles were.
    static void expectUsable(WzDbDatabase* pDb)
    {
        const WzDbDictionaryPtr pVs = tryCast<WzDbDictionary>(pDb->visualStyleDictionaryId(false).open().get());
        ASSERT_TRUE(pVs);
        EXPECT_GE(pVs->numEntries(), 24u);
        const WzDbObjectPtr pTable = pDb->getCTABLESTYLE().open();
        EXPECT_TRUE(tryCast<WzDbTableStyle>(pTable.get()));
        const WzDbObjectPtr pMLeader = pDb->getCMLEADERSTYLE().open();
        EXPECT_TRUE(tryCast<WzDbMLeaderStyle>(pMLeader.get()));
    }

    fs::path m_folder;
    int m_count = 0;
};

// A flow direction other than 0 and 1 reads as down: what the style reports
// and what it writes agree, so its DWG record reads back.
TEST_F(StyleDrawingsHostileTest, FlowDirectionPastItsValuesReadsAsDown)
{
    for (const char* value : {"7", "-1", "1", "0"})
    {
        SCOPED_TRACE(value);
        const WzDbDatabasePtr pDb = readDamaged("2018/TS1.dxf", [&](Pairs& p) {
            const SdhRange r = sdhObject(p, "87");
            p[sdhGroup(p, r, 70)].second = value;
        });
        ASSERT_TRUE(pDb);
        expectUsable(pDb.get());
        const WzDbTableStylePtr pStyle = tryCast<WzDbTableStyle>(objectAt(pDb.get(), 0x87).get());
        ASSERT_TRUE(pStyle);
        const std::int32_t expected = std::string(value) == "1" ? 1 : 0;
        EXPECT_EQ(pStyle->flowDirection(), expected);
        // The record of a 2007 file carries the legacy value: it must read back.
        for (const int version : {25, 27})
        {
            WzUInt8Array bytes;
            SceneDwgFiler w(version, 0, pDb.get());
            w.m_kind = WzDbFiler::CopyFiler;
            w.openWrite(bytes);
            pStyle->writeDwgFields(&w);
            w.closeWrite();
            const WzDbTableStylePtr pBack = WzDbTableStyle::createObject();
            SceneDwgFiler r(version, 0, pDb.get());
            r.m_kind = WzDbFiler::CopyFiler;
            r.openRead(bytes);
            EXPECT_EQ(pBack->readDwgFields(&r), eOk) << version;
            EXPECT_EQ(pBack->flowDirection(), expected) << version;
        }
        // The DXF record says what the style reports.
        WzDxfGroupFiler groups;
        groups.setFileVersion(27);
        groups.setDatabase(pDb.get());
        pStyle->writeDxfFields(&groups);
        bool found = false;
        for (const WzResBufPtr& q : groups.groups())
            if (q->typeCode() == 70)
            {
                EXPECT_EQ(q->int16Value(), expected);
                found = true;
                break;
            }
        EXPECT_TRUE(found);
    }
}

// More cell style blocks than the style has: that record is skipped, the
// load goes on and the drawing still ends with a current table style.
TEST_F(StyleDrawingsHostileTest, ExtraCellStyleBlockDoesNotFailTheLoad)
{
    const WzDbDatabasePtr pDb = readDamaged("2018/TS1.dxf", [](Pairs& p) {
        const SdhRange r = sdhObject(p, "87");
        const std::size_t at = sdhGroup(p, r, 7, 2);
        p.insert(p.begin() + std::ptrdiff_t(at), {{7, "Standard"}, {140, "0.5"}, {170, "1"}});
    });
    ASSERT_TRUE(pDb);
    expectUsable(pDb.get());
    EXPECT_FALSE(tryCast<WzDbTableStyle>(objectAt(pDb.get(), 0x87).get()));
}

// A cell style map whose first block comes before any cell style: that
// record is skipped, the load goes on, its table style keeps the data its
// own record holds.
TEST_F(StyleDrawingsHostileTest, CellStyleMapBlockBeforeItsCellStyleDoesNotFailTheLoad)
{
    const WzDbDatabasePtr pDb = readDamaged("example_2010.dxf", [](Pairs& p) {
        const SdhRange r = sdhObject(p, "E5B");
        p.erase(p.begin() + std::ptrdiff_t(sdhGroup(p, r, 300)));
    });
    ASSERT_TRUE(pDb);
    expectUsable(pDb.get());
    EXPECT_FALSE(objectAt(pDb.get(), 0xE5B));
    const WzDbDictionaryPtr pStyles = tryCast<WzDbDictionary>(pDb->tableStyleDictionaryId(false).open().get());
    ASSERT_TRUE(pStyles);
    for (WzDbDictionaryIteratorPtr it = pStyles->newIterator(); !it->done(); it->next())
    {
        const WzDbTableStylePtr pStyle = tryCast<WzDbTableStyle>(it->objectId().open().get());
        ASSERT_TRUE(pStyle);
        EXPECT_EQ(pStyle->cellStyleName(1), WzString(u"_TITLE"));
        EXPECT_GT(pStyle->textHeight(2), 0.0);
    }
}

// A multileader style of a later format is kept as an object of an unknown
// class; as the current style it is replaced by a multileader style in its
// place, the other style is read as before.
TEST_F(StyleDrawingsHostileTest, LaterMultileaderFormatIsKeptApart)
{
    const WzDbDatabasePtr pDb = readDamaged("2018/TS1.dxf", [](Pairs& p) {
        for (const char* handle : {"E5", "D8"})
        {
            const SdhRange r = sdhObject(p, handle);
            if (std::string(handle) == "D8") p[sdhGroup(p, r, 179)].second = "3";
        }
    });
    ASSERT_TRUE(pDb);
    expectUsable(pDb.get());
    EXPECT_TRUE(tryCast<WzDbMLeaderStyle>(objectAt(pDb.get(), 0xE5).get()));
}

// Damaged property lists of visual styles: a count past the data, a negative
// count, values of the wrong kind, an operation with no value before it. The
// load goes on; a 2dWireframe style still gets its two switches.
TEST_F(StyleDrawingsHostileTest, DamagedPropertyListsStillLoad)
{
    struct Case
    {
        const char* what;
        std::function<void(Pairs&, const SdhRange&)> damage;
    };
    const Case cases[] = {
        {"count past the data", [](Pairs& p, const SdhRange& r) { p[sdhGroup(p, r, 70, 1)].second = "32767"; }},
        {"negative count", [](Pairs& p, const SdhRange& r) { p[sdhGroup(p, r, 70, 1)].second = "-5"; }},
        {"count 0", [](Pairs& p, const SdhRange& r) { p[sdhGroup(p, r, 70, 1)].second = "0"; }},
        {"wrong kinds", [](Pairs& p, const SdhRange& r) {
             for (std::size_t i = r.first; i < r.end; ++i)
                 if (p[i].first == 90) p[i] = {40, "1e308"};
         }},
        {"operation first", [](Pairs& p, const SdhRange& r) {
             const std::size_t at = sdhGroup(p, r, 70, 1);
             p.insert(p.begin() + std::ptrdiff_t(at) + 1, {176, "9"});
         }},
        {"list cut short", [](Pairs& p, const SdhRange& r) {
             const std::size_t at = sdhGroup(p, r, 70, 1);
             p.erase(p.begin() + std::ptrdiff_t(at) + 7, p.begin() + std::ptrdiff_t(r.end));
         }},
        {"huge type", [](Pairs& p, const SdhRange& r) { p[sdhGroup(p, r, 70, 0)].second = "-32768"; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbDatabasePtr pDb = readDamaged("2018/TS1.dxf", [&](Pairs& p) { c.damage(p, sdhObject(p, "9F")); });
        ASSERT_TRUE(pDb);
        expectUsable(pDb.get());
        const WzDbVisualStylePtr pStyle = tryCast<WzDbVisualStyle>(objectAt(pDb.get(), 0x9F).get());
        ASSERT_TRUE(pStyle);
        for (std::int32_t i = 0; i < 58; ++i)
        {
            const WzGiVariantPtr v = pStyle->propertyValue(i);
            ASSERT_TRUE(v) << i;
            EXPECT_EQ(v->type(), WzGiVisualStyle::propertyType(i)) << i;
        }
        if (pStyle->type() == 4)
        {
            EXPECT_TRUE(pStyle->propertyValue(28)->asBool());
            EXPECT_FALSE(pStyle->propertyValue(30)->asBool());
        }
    }
}
// A style dictionary entry of the named objects that names a layer: the
// load goes on, the layer stays a layer, the other two kinds of style keep
// their dictionaries and current styles.
TEST_F(StyleDrawingsHostileTest, StyleDictionaryEntryNamingALayer)
{
    for (const char* key : {"ACAD_VISUALSTYLE", "ACAD_TABLESTYLE", "ACAD_MLEADERSTYLE"})
    {
        SCOPED_TRACE(key);
        const WzDbDatabasePtr pDb = readDamaged("2018/TS1.dxf", [&](Pairs& p) {
            for (std::size_t i = 0; i + 1 < p.size(); ++i)
                if (p[i].first == 3 && p[i].second == key && p[i + 1].first == 350)
                {
                    p[i + 1].second = "10";
                    return;
                }
            ADD_FAILURE() << "no entry";
        });
        ASSERT_TRUE(pDb);
        const WzDbObjectPtr pLayer = objectAt(pDb.get(), 0x10);
        ASSERT_TRUE(pLayer);
        EXPECT_EQ(wztest::asciiText(pLayer->dynamicClass()->className()), "AcDbLayerTableRecord");
        const std::string which(key);
        if (which != "ACAD_VISUALSTYLE")
        {
            const WzDbDictionaryPtr pVs =
                tryCast<WzDbDictionary>(pDb->visualStyleDictionaryId(false).open().get());
            ASSERT_TRUE(pVs);
            EXPECT_GE(pVs->numEntries(), 24u);
        }
        if (which != "ACAD_TABLESTYLE")
        {
            const WzDbObjectPtr pTable = pDb->getCTABLESTYLE().open();
            EXPECT_TRUE(tryCast<WzDbTableStyle>(pTable.get()));
        }
        if (which != "ACAD_MLEADERSTYLE")
        {
            const WzDbObjectPtr pMLeader = pDb->getCMLEADERSTYLE().open();
            EXPECT_TRUE(tryCast<WzDbMLeaderStyle>(pMLeader.get()));
        }
    }
}
} // namespace style_drawings_hostile_test
