// External references that point out of the host's folder, read with system
// services that note every drawing file opened or looked at: a path up out
// of the folder, an absolute path, a pipe and a link leading out are neither
// opened nor looked at, whether the host names them or a drawing bound into
// it does (whose references become the host's own blocks).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "tests/support/WzFolderSpyServices.h"
#include "tests/support/WzTestSupport.h"

namespace xref_folder_spy_test
{
class XrefFolderSpyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        m_base = std::filesystem::temp_directory_path() / ("wz-xref-spy-" + std::to_string(::getpid()));
        m_folder = m_base / "host";
        std::filesystem::create_directories(m_folder);
        m_spy.allowFolder(m_folder.string());
        engineInitialize(&m_spy);
        m_services.setMeterQuiet(true);
    }
    void TearDown() override
    {
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
        std::error_code ignored;
        std::filesystem::remove_all(m_base, ignored);
    }
    void writeFile(const std::filesystem::path& path, const std::string& groups)
    {
        std::ofstream out(path, std::ios::binary);
        out << wztest::dxfGroups(groups);
    }
    // An R12 drawing with one external block (inserted) for each path, named
    // by the prefix and its index.
    void writeDrawing(const std::filesystem::path& path, const std::string& prefix,
                      const std::vector<std::string>& references)
    {
        std::string blocks;
        std::string inserts;
        for (std::size_t i = 0; i < references.size(); ++i)
        {
            const std::string name = prefix + std::to_string(i);
            blocks += "0 BLOCK|8 0|2 " + name + "|70 4|10 0|20 0|30 0|3 " + name + "|1 " + references[i] +
                      "|0 ENDBLK|8 0|";
            inserts += "0 INSERT|8 0|2 " + name + "|10 0|20 0|30 0|";
        }
        writeFile(path, "0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 BLOCKS|" + blocks +
                            "0 ENDSEC|0 SECTION|2 ENTITIES|" + inserts +
                            "0 LINE|8 0|10 0|20 0|11 1|21 1|0 ENDSEC|0 EOF");
    }
    // Resolves every external block of the host, as drawing would, until
    // none is left to try (bound drawings add the blocks of theirs).
    static void resolveAll(WzDbDatabase* pHost)
    {
        for (int pass = 0; pass < 4; ++pass)
        {
            WzDbObjectIdArray ids;
            {
                const WzDbObjectPtr pTable = pHost->blockTableId().openOrThrow();
                for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pTable.get())->newIterator();
                     !it->done(); it->step())
                    ids.append(it->getRecordId());
            }
            for (const WzDbObjectId& id : ids)
            {
                WzDbObjectPtr pObject;
                if (id.openObject(pObject, WzDb::kForRead) != eOk) continue;
                if (auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get())) pBlock->needsXrefResolve();
            }
        }
    }
    static int statusOf(WzDbDatabase* pDb, const std::string& name)
    {
        const std::u16string wide(name.begin(), name.end());
        const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow();
        const WzDbObjectId id = checkedCast<WzDbSymbolTable>(pTable.get())->getAt(WzString(wide.c_str()));
        if (id.isNull()) return -1;
        return checkedCast<WzDbBlockTableRecord>(id.openOrThrow().get())->xrefStatus();
    }

    WzStaticRxObject<WzFolderSpyServices> m_spy;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
    std::filesystem::path m_base;
    std::filesystem::path m_folder;
};

TEST_F(XrefFolderSpyTest, PathsOutOfTheFolderAreNeitherOpenedNorLookedAt)
{
    ASSERT_EQ(rxSystemServices(), &m_spy) << "the engine runs with other services";
    // Drawings that would read, outside the host's folder.
    const std::filesystem::path outside = m_base / "x.dxf";
    writeDrawing(outside, "O", {});
    writeDrawing(m_base / "abs.dxf", "O", {});
    std::filesystem::create_symlink(outside, m_folder / "out.dxf");
    ASSERT_EQ(::mkfifo((m_folder / "pipe.dxf").c_str(), 0600), 0);
    const std::vector<std::string> hostile = {"../x.dxf", "..\\x.dxf", (m_base / "abs.dxf").string(), "pipe.dxf",
                                              "out.dxf"};
    // The host names each itself, and binds a.dxf, which names each too.
    writeDrawing(m_folder / "a.dxf", "N", hostile);
    std::vector<std::string> fromHost = hostile;
    fromHost.push_back("a.dxf");
    writeDrawing(m_folder / "host.dxf", "H", fromHost);

    const std::string full = (m_folder / "host.dxf").string();
    const WzRxObjectPtr pRead = m_services.readFile(WzString(std::u16string(full.begin(), full.end()).c_str()));
    WzDbDatabasePtr pHost(dynamic_cast<WzDbDatabase*>(pRead.get()));
    ASSERT_TRUE(pHost);
    resolveAll(pHost.get());

    const std::string bound = "H" + std::to_string(hostile.size());
    ASSERT_EQ(statusOf(pHost.get(), bound), 1);
    for (std::size_t i = 0; i < hostile.size(); ++i)
    {
        EXPECT_EQ(statusOf(pHost.get(), "H" + std::to_string(i)), 4) << hostile[i];
        // a's references are the host's blocks now, refused the same way.
        EXPECT_EQ(statusOf(pHost.get(), "N" + std::to_string(i)), 4) << hostile[i];
    }
    EXPECT_TRUE(m_spy.outside().empty()) << m_spy.outside().front();
    // What was opened: the host and a.dxf, nothing else.
    EXPECT_GE(m_spy.watched().size(), 2u);
    for (const std::string& path : m_spy.watched())
    {
        const std::string name = std::filesystem::path(path).filename().string();
        EXPECT_TRUE(name == "host.dxf" || name == "a.dxf") << path;
    }
    EXPECT_EQ(pHost->numActiveTransactions(), 0);
}
} // namespace xref_folder_spy_test
