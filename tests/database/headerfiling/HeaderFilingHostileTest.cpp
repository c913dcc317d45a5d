// Hostile inputs for the header filing: walks of the file dependency list
// into references that form lattices, long chains and cycles; real drawings
// against their DXF twins; damaged copies of real drawings.

#include "HeaderFilingFixture.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "database/filedependencies/WzFileDependencyManagerImpl.h"
#include "platform/WzFileSystem.h"

namespace header_filing_hostile_test
{
namespace fs = std::filesystem;

WzString wideOf(const std::string& s)
{
    const std::u16string u = wz::platform::utf8ToUtf16(s);
    return WzString(u.c_str());
}

// Drawings made in memory: reading a path gives a new drawing whose list
// names the references of that file name in the graph. Searches find a
// name in the folder.
class ReferenceGraphServices : public WarningRecordingServices
{
public:
    WzString findFile(const WzString& name, WzRxObject*, int) override
    {
        const fs::path candidate = folder / fs::path(wztest::narrow(name)).filename();
        return fs::exists(candidate) ? wideOf(candidate.string()) : WzString();
    }
    WzRxObjectPtr readFile(const WzString& path, int, bool, std::uint32_t, const WzString&) override
    {
        const std::string name = fs::path(wztest::narrow(path)).filename().string();
        ++reads[name];
        WzRxObjectPtr p = wzCreateDatabase(this, false, 0);
        auto* pDb = static_cast<WzDbDatabase*>(p.get());
        for (const std::string& reference : graph[name])
            pDb->fileDependencyManager()->addDependency(WzString(u"Acad:XRef"), wideOf(reference), true, false);
        return p;
    }
    int totalReads() const
    {
        int n = 0;
        for (const auto& [name, count] : reads) n += count;
        return n;
    }
    fs::path folder;
    std::map<std::string, std::vector<std::string>> graph;
    std::map<std::string, int> reads;
};

class ReferenceWalkTest : public HeaderFilingFixture
{
protected:
    void SetUp() override
    {
        HeaderFilingFixture::SetUp();
        m_folder = fs::temp_directory_path() / ("wz_refwalk_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_graph.folder = m_folder;
        m_graph.setMeterQuiet(true);
        WzRxObjectPtr p = wzCreateDatabase(&m_graph, false, 0);
        m_pTop = WzDbDatabasePtr(static_cast<WzDbDatabase*>(p.get()));
    }
    void TearDown() override
    {
        m_pTop = nullptr;
        fs::remove_all(m_folder);
        HeaderFilingFixture::TearDown();
    }
    // A drawing file of the graph (empty: the host makes its drawing).
    void node(const std::string& name, std::vector<std::string> references)
    {
        std::ofstream(m_folder / name) << "";
        m_graph.graph[name] = std::move(references);
    }
    // The top drawing's references, then a whole walk into references: the
    // requested names of the entries taken over from referenced drawings.
    std::vector<std::string> walkFrom(const std::vector<std::string>& references)
    {
        WzFileDependencyManager* pList = m_pTop->fileDependencyManager();
        for (const std::string& reference : references)
            pList->addDependency(WzString(u"Acad:XRef"), wideOf(reference), true, false);
        std::vector<std::string> imported;
        pList->beginWalk(WzString(), false, false, true);
        for (int guard = 0; guard < 100000; ++guard)
        {
            const std::int32_t index = pList->nextInWalk();
            if (index == 0) return imported;
            if (index <= WzFileDependencyManager::kImportedIndexBase) continue;
            WzFileDependencyInfoPtr pEntry;
            EXPECT_EQ(pList->findDependency(index, pEntry, true), eOk);
            if (pEntry) imported.push_back(wztest::narrow(pEntry->requestedName));
        }
        ADD_FAILURE() << "the walk does not end";
        return imported;
    }

    fs::path m_folder;
    WzStaticRxObject<ReferenceGraphServices> m_graph;
    WzDbDatabasePtr m_pTop;
};

std::string nodeName(char row, int level)
{
    return std::string(1, row) + std::to_string(level) + ".dwg";
}

// Every drawing of a level references both drawings of the next: reached
// along 2^level routes, each is read once and its entries come over once.
TEST_F(ReferenceWalkTest, LatticeOfReferencesReadsEachDrawingOnce)
{
    constexpr int kLevels = 7;
    for (int level = 0; level < kLevels; ++level)
        for (char row : {'a', 'b'})
            node(nodeName(row, level), level + 1 < kLevels ? std::vector<std::string>{nodeName('a', level + 1),
                                                                                  nodeName('b', level + 1)}
                                                           : std::vector<std::string>{});
    const std::vector<std::string> imported = walkFrom({nodeName('a', 0), nodeName('b', 0)});
    EXPECT_EQ(m_graph.totalReads(), 2 * kLevels);
    for (const auto& [name, count] : m_graph.reads) EXPECT_EQ(count, 1) << name;
    std::set<std::string> expected;
    for (int level = 1; level < kLevels; ++level)
        for (char row : {'a', 'b'}) expected.insert(nodeName(row, level));
    EXPECT_EQ(std::set<std::string>(imported.begin(), imported.end()), expected);
    EXPECT_EQ(imported.size(), expected.size());
}

// A chain longer than the walk goes: sixteen levels, the top drawing's
// own among them; the last level's references are listed, not read.
TEST_F(ReferenceWalkTest, LongChainStopsAtSixteenLevels)
{
    constexpr int kLength = 24;
    for (int i = 0; i < kLength; ++i)
        node(nodeName('n', i), i + 1 < kLength ? std::vector<std::string>{nodeName('n', i + 1)}
                                               : std::vector<std::string>{});
    const std::vector<std::string> imported = walkFrom({nodeName('n', 0)});
    EXPECT_EQ(m_graph.totalReads(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(m_graph.reads[nodeName('n', i)], 1) << i;
    ASSERT_EQ(imported.size(), 15u);
    EXPECT_EQ(imported.back(), nodeName('n', 15));
}

// References back to a drawing of the walk, and to itself, end the walk.
TEST_F(ReferenceWalkTest, CyclesAndSelfReferencesEnd)
{
    node("a.dwg", {"a.dwg", "b.dwg"});
    node("b.dwg", {"a.dwg", "c.dwg"});
    node("c.dwg", {"b.dwg", "c.dwg", "missing.dwg"});
    const std::vector<std::string> imported = walkFrom({"a.dwg", "c.dwg"});
    EXPECT_EQ(m_graph.totalReads(), 3);
    for (const auto& [name, count] : m_graph.reads) EXPECT_EQ(count, 1) << name;
    // Keys of this drawing are not taken over again; a file the search does
    // not find drops its entry.
    EXPECT_EQ(imported, std::vector<std::string>{"b.dwg"});
    // A second walk reads nothing more.
    m_pTop->fileDependencyManager()->beginWalk(WzString(), false, false, true);
    while (m_pTop->fileDependencyManager()->nextInWalk() != 0)
    {
    }
    EXPECT_EQ(m_graph.totalReads(), 3);
}
} // namespace header_filing_hostile_test
