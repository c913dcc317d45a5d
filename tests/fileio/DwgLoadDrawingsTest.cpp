// Every DWG of releases 13 to 2018 of the test data loads through the host
// services' read.

#include "DwgLoadFixture.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <set>

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"

#include "DwgTwinCounts.h"
#include "database/registry/WzDbDrawingSummary.h"

namespace dwgload_drawings_test
{
TEST_F(DwgLoadFixture, EveryDrawingLoads)
{
    const auto drawings = allDrawings();
    ASSERT_GE(drawings.size(), 100u);
    std::size_t withBmp = 0, withPng = 0;
    for (const std::string& path : drawings)
    {
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb;
        try
        {
            pDb = sharedRead(path);
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << "error " << e.code() << " " << wztest::narrow(e.description());
            continue;
        }
        ASSERT_TRUE(pDb);
        const WzDwgLoadCounts& c = pDb->impl()->m_loadCounts;
        // Every record of the map is read, none fails, none is refused.
        EXPECT_GT(c.m_read, 10u);
        EXPECT_EQ(c.m_read, c.m_mapEntries);
        EXPECT_EQ(c.m_failed, 0u);
        EXPECT_EQ(c.m_refusedEntries, 0u);
        // The loader is gone, and so are the marks it left on the ids.
        EXPECT_EQ(pDb->impl()->m_pFilerController, nullptr);
        std::size_t marked = 0, stubs = 0;
        WzStubBTree::Iterator it;
        for (it.start(*pDb->impl()->m_pHandleTree); !it.done(); it.step(), ++stubs)
            if (it.current()->isSet(WzDbFilerController::kLoadMarks))
                ++marked;
        EXPECT_GE(stubs, c.m_read);
        EXPECT_EQ(marked, 0u);
        // A kept preview is a device-independent bitmap (its header size
        // first) or a PNG image.
        const WzDwgPreview& thumbnail = pDb->impl()->m_thumbnail;
        if (!thumbnail.m_bmp.isEmpty())
        {
            ++withBmp;
            ASSERT_GE(thumbnail.m_bmp.length(), 40);
            EXPECT_EQ(thumbnail.m_bmp[0], 40);
            EXPECT_EQ(thumbnail.m_bmp[1] | thumbnail.m_bmp[2] | thumbnail.m_bmp[3], 0);
        }
        if (!thumbnail.m_png.isEmpty())
        {
            ++withPng;
            ASSERT_GE(thumbnail.m_png.length(), 8);
            EXPECT_EQ(thumbnail.m_png[0], 0x89);
            EXPECT_EQ(thumbnail.m_png[1], 'P');
        }
    }
    // Most test drawings were saved with a preview.
    EXPECT_GT(withBmp + withPng, drawings.size() / 2);
}

TEST_F(DwgLoadFixture, TheSameDrawingReadTwiceGivesTwoEqualDatabases)
{
    // The second read runs while the first database is alive: nothing of
    // the first read (loader, class numbers, ids) may leak into the second.
    for (const char* name : {"example_r14.dwg", "example_2007.dwg", "sample_2018.dwg"})
    {
        SCOPED_TRACE(name);
        const std::string path = testdata() + "/drawings/" + name;
        WzDbDatabasePtr pFirst = read(path);
        WzDbDatabasePtr pSecond = read(path);
        ASSERT_TRUE(pFirst && pSecond);
        EXPECT_NE(pFirst.get(), pSecond.get());
        const WzDwgLoadCounts& a = pFirst->impl()->m_loadCounts;
        const WzDwgLoadCounts& b = pSecond->impl()->m_loadCounts;
        EXPECT_GT(a.m_read, 10u);
        EXPECT_EQ(a.m_read, b.m_read);
        EXPECT_EQ(b.m_read, b.m_mapEntries);
        EXPECT_EQ(b.m_failed, 0u);
        // A drawing older than 2000 carries no fingerprint: each database
        // makes its own, the one line allowed to differ.
        auto summary = [](WzDbDatabase* pDb) {
            std::string text = formatDrawingSummary(summarizeDrawing(pDb));
            const std::size_t at = text.find("header FINGERPRINTGUID ");
            if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
            return text;
        };
        EXPECT_EQ(summary(pFirst.get()), summary(pSecond.get()));
    }
}
} // namespace dwgload_drawings_test

namespace dwgload_twin_test
{
// Entities per block and class of every DWG with a DXF twin match the twin.
TEST_F(DwgLoadFixture, EntityCountsMatchTheDxfTwins)
{
    // The polylines as the files hold them: R14 and older ones are not
    // replaced by lightweight polylines after the load.
    m_services.setPLINETYPE(0);
    int compared = 0;
    for (const std::string& path : allDrawings())
    {
        std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        if (!std::filesystem::exists(dxf)) continue;
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb = read(path);
        ASSERT_TRUE(pDb);
        const WzDbDrawingSummary summary = summarizeDrawing(pDb.get());
        using Counts = std::map<std::pair<std::string, std::string>, int>;
        const wztest::DxfTwin twin = wztest::scanDxfTwin(dxf);
        bool twinHasProxies = false;
        for (const auto& [key, n] : twin.entities) twinHasProxies |= key.second == "ACAD_PROXY_ENTITY";
        Counts got;
        std::set<std::pair<std::string, std::string>> proxyKeys;
        for (const auto& [key, n] : summary.m_entities)
        {
            const auto proxy = summary.m_proxies.find(key);
            const int proxies = proxy == summary.m_proxies.end() ? 0 : proxy->second;
            const std::string block = wztest::normalBlockName(key.first);
            if (proxies) proxyKeys.insert({block, key.second});
            // A DXF writes a proxy under the proxy's own record name.
            if (twinHasProxies && proxies) got[{block, "ACAD_PROXY_ENTITY"}] += proxies;
            // The class table names PDF underlays by their reference class.
            const std::string name = key.second == "PDFREFERENCE" ? "PDFUNDERLAY" : key.second;
            if (n - (twinHasProxies ? proxies : 0) > 0) got[{block, name}] += n - (twinHasProxies ? proxies : 0);
        }
        Counts want = twin.entities;
        const std::string file = std::filesystem::path(path).filename().string();
        if (file == "example_r13.dwg" || file == "example_r14.dwg")
        {
            // These twins were written with the table, the arc dimension and
            // the light exploded into anonymous blocks and inserts, and with
            // one paper-space viewport: those entries cannot compare.
            for (Counts* pCounts : {&got, &want})
                for (auto it = pCounts->begin(); it != pCounts->end();)
                {
                    const auto& [block, name] = it->first;
                    const bool skip = block == "*X" || (block == "*MODEL_SPACE" && name == "INSERT") ||
                                      (block == "*PAPER_SPACE" && name == "VIEWPORT") || name == "ACAD_PROXY_ENTITY" ||
                                      proxyKeys.count(it->first);
                    it = skip ? pCounts->erase(it) : std::next(it);
                }
        }
        EXPECT_EQ(got, want);
        ++compared;
    }
    EXPECT_GE(compared, 30);
}
} // namespace dwgload_twin_test

namespace dwgload_dump_test
{
// The value of a property line `;   Name (RO) = "value"` or `;   Name = "value"`.
std::string dumpValue(const std::string& text, const std::string& name)
{
    for (const std::string& key : {";   " + name + " (RO) = \"", ";   " + name + " = \""})
    {
        const std::size_t at = text.find(key);
        if (at == std::string::npos) continue;
        const std::size_t start = at + key.size();
        const std::size_t end = text.find('"', start);
        if (end != std::string::npos) return text.substr(start, end - start);
    }
    return std::string();
}

// Each drawing with a property dump: the dumped handle names an object of
// the dumped class on the dumped layer.
TEST_F(DwgLoadFixture, DumpedEntitiesExistWithTheirClassAndLayer)
{
    int compared = 0;
    for (const std::string& path : allDrawings())
    {
        const std::string dump = path.substr(0, path.size() - 4) + ".txt";
        if (!std::filesystem::exists(dump)) continue;
        const std::string text = wztest::readTestFileString(dump);
        const std::string handle = dumpValue(text, "Handle"), className = dumpValue(text, "ObjectName"),
                          layer = dumpValue(text, "Layer");
        if (handle.empty() || className.empty()) continue;
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        const WzDbObjectId id =
            pDb->objectIdForHandle(WzDbHandle(std::stoull(handle, nullptr, 16)), false);
        ASSERT_FALSE(id.isNull()) << handle;
        WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        ASSERT_TRUE(pObject) << handle;
        EXPECT_EQ(wztest::narrow(pObject->dynamicClass()->className()), className);
        if (const WzDbEntity* pEntity = dynamic_cast<const WzDbEntity*>(pObject.get()); pEntity && !layer.empty())
        {
            EXPECT_EQ(wztest::narrow(pEntity->layerName()), layer);
        }
        ++compared;
    }
    EXPECT_GE(compared, 80);
}
} // namespace dwgload_dump_test

namespace dwgload_records_test
{
std::set<std::string> recordNames(const WzDbObjectId& tableId)
{
    std::set<std::string> names;
    WzDbObjectPtr pObject = tableId.open(WzDb::kForRead);
    const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pObject.get());
    if (!pTable) return names;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        if (WzSmartPtr<WzDbSymbolTableRecord> pRecord = it->getRecord())
        {
            std::string name = wztest::narrow(pRecord->getName());
            for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
            names.insert(name);
        }
    return names;
}

// Table record names of every DWG with a DXF twin match the twin's records.
TEST_F(DwgLoadFixture, TableRecordNamesMatchTheDxfTwins)
{
    int compared = 0;
    for (const std::string& path : allDrawings())
    {
        const std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        if (!std::filesystem::exists(dxf)) continue;
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        const wztest::DxfTwin twin = wztest::scanDxfTwin(dxf);
        const std::pair<const char*, WzDbObjectId> tables[] = {
            {"LAYER", pDb->layerTableId()}, {"LTYPE", pDb->linetypeTableId()}, {"STYLE", pDb->textStyleTableId()},
            {"VIEW", pDb->viewTableId()},   {"UCS", pDb->ucsTableId()},       {"DIMSTYLE", pDb->dimStyleTableId()}};
        // Application ids are left out: the twins were saved with other
        // applications registered (and R14 DXF cuts their names).
        for (const auto& [name, id] : tables)
        {
            const auto it = twin.records.find(name);
            std::set<std::string> want;
            if (it != twin.records.end())
                for (std::string n : it->second)
                {
                    for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
                    want.insert(n);
                }
            // The twin of 2018/Leader holds a layer "0 @ 1" that its DWG does
            // not (the name is nowhere in the DWG's bytes).
            if (path.find("2018/Leader.dwg") != std::string::npos) want.erase("0 @ 1");
            // Long names of release 13 and 14 and the special layers'
            // current names come back from the DWG: the twin holds their
            // stored form.
            std::set<std::string> got;
            for (const std::string& n : recordNames(id)) got.insert(want.count(n) ? n : wztest::shortRecordName(n));
            EXPECT_EQ(got, want) << name;
        }
        ++compared;
    }
    EXPECT_GE(compared, 40);
}
} // namespace dwgload_records_test

namespace dwgload_header_test
{
// Header values of every loaded DWG with a DXF twin match the twin (numbers
// to 1e-9 relative).
TEST_F(DwgLoadFixture, HeaderValuesOfLoadedDrawingsMatchTheDxfTwins)
{
    using Values = std::vector<double>;
    auto p3 = [](const WzGePoint3d& p) { return Values{p.x, p.y, p.z}; };
    auto p2 = [](const WzGePoint2d& p) { return Values{p.x, p.y}; };
    const std::pair<const char*, std::function<Values(WzDbDatabase*)>> numbers[] = {
        {"$INSBASE", [&](WzDbDatabase* d) { return p3(d->getINSBASE()); }},
        {"$LIMMIN", [&](WzDbDatabase* d) { return p2(d->getLIMMIN()); }},
        {"$LIMMAX", [&](WzDbDatabase* d) { return p2(d->getLIMMAX()); }},
        {"$LTSCALE", [](WzDbDatabase* d) { return Values{d->getLTSCALE()}; }},
        {"$TEXTSIZE", [](WzDbDatabase* d) { return Values{d->getTEXTSIZE()}; }},
        {"$TRACEWID", [](WzDbDatabase* d) { return Values{d->getTRACEWID()}; }},
        {"$DIMSCALE", [](WzDbDatabase* d) { return Values{d->dimscale()}; }},
        {"$DIMASZ", [](WzDbDatabase* d) { return Values{d->dimasz()}; }},
        {"$DIMTXT", [](WzDbDatabase* d) { return Values{d->dimtxt()}; }},
        {"$PDSIZE", [](WzDbDatabase* d) { return Values{d->getPDSIZE()}; }},
    };
    int compared = 0;
    for (const std::string& path : allDrawings())
    {
        const std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        if (!std::filesystem::exists(dxf)) continue;
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        const wztest::DxfTwin twin = wztest::scanDxfTwin(dxf);
        for (const auto& [name, get] : numbers)
        {
            const auto it = twin.header.find(name);
            if (it == twin.header.end()) continue;
            const Values got = get(pDb.get());
            ASSERT_EQ(got.size(), it->second.size()) << name;
            for (std::size_t i = 0; i < got.size(); ++i)
            {
                const double want = std::strtod(it->second[i].c_str(), nullptr);
                EXPECT_NEAR(got[i], want, 1e-9 * std::max(1.0, std::fabs(want))) << name << " [" << i << "]";
            }
        }
        ++compared;
    }
    EXPECT_GE(compared, 40);
}
} // namespace dwgload_header_test
