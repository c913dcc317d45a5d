// The test drawings shared by the tests that only read them: one read per
// file as it stands, and a test that changes a shared drawing fails and
// leaves the next test a fresh read.

#include "DwgLoadFixture.h"

#include <gtest/gtest-spi.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "database/entities/WzDbEntity.h"

namespace shared_drawings_test
{
namespace fs = std::filesystem;

class SharedDrawingsTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_folder = fs::temp_directory_path() / ("wz-shared-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::error_code ignored;  // a folder left behind costs nothing
        fs::remove_all(m_folder, ignored);
        DwgLoadFixture::TearDown();
    }
    static std::string drawing(const char* name) { return testdata() + "/drawings/" + name; }
    // The last entity of model space (none open when it is handed out).
    static WzDbObjectId lastEntityId(WzDbDatabase* pDb)
    {
        const std::vector<WzDbObjectPtr> entities = modelEntities(pDb);
        return entities.empty() ? WzDbObjectId() : entities.back()->objectId();
    }
    fs::path m_folder;
};

TEST_F(SharedDrawingsTest, OneReadServesEveryAskUntilTheFileChanges)
{
    const std::string path = drawing("example_2000.dwg");
    const WzDbDatabasePtr pFirst = sharedRead(path);
    ASSERT_TRUE(pFirst);
    EXPECT_EQ(sharedRead(path).get(), pFirst.get());
    // What is shared is what a read of one's own gives.
    const WzDbDatabasePtr pOwn = read(path);
    EXPECT_NE(pOwn.get(), pFirst.get());
    EXPECT_EQ(std::uint64_t(pFirst->handleSeed()), std::uint64_t(pOwn->handleSeed()));
    EXPECT_EQ(modelEntities(pFirst.get()).size(), modelEntities(pOwn.get()).size());

    // A file rewritten in place with other content is read again.
    const fs::path copy = m_folder / "drawing.dwg";
    fs::copy_file(path, copy);
    const WzDbDatabasePtr pCopy = sharedRead(copy.string());
    ASSERT_TRUE(pCopy);
    EXPECT_EQ(sharedRead(copy.string()).get(), pCopy.get());
    fs::copy_file(drawing("example_r14.dwg"), copy, fs::copy_options::overwrite_existing);
    const WzDbDatabasePtr pRewritten = sharedRead(copy.string());
    ASSERT_TRUE(pRewritten);
    EXPECT_NE(pRewritten.get(), pCopy.get());
    EXPECT_NE(std::uint64_t(pRewritten->handleSeed()), std::uint64_t(pCopy->handleSeed()));

    // A read that fails is not kept: it fails again.
    const std::string missing = (m_folder / "missing.dwg").string();
    EXPECT_NE(wztest::thrownCode([&] { sharedRead(missing); }), 0);
    EXPECT_NE(wztest::thrownCode([&] { sharedRead(missing); }), 0);
}

// Each way of changing a database the tests use: the change fails the test
// when it ends, and the drawing is read anew afterwards.
TEST_F(SharedDrawingsTest, AChangedSharedDrawingFailsTheTestAndIsReadAnew)
{
    struct Case
    {
        const char* what;
        void (*change)(WzDbDatabase* pDb);
    };
    const Case cases[] = {
        {"an entity recoloured",
         [](WzDbDatabase* pDb) {
             const WzDbObjectPtr pObject = lastEntityId(pDb).open(WzDb::kForWrite);
             checkedCast<WzDbEntity>(pObject.get())->setColorIndex(3);
         }},
        {"the header variable TEXTSIZE set", [](WzDbDatabase* pDb) { pDb->setTEXTSIZE(7.25); }},
        {"an object erased or unerased",
         [](WzDbDatabase* pDb) { lastEntityId(pDb).open(WzDb::kForWrite)->erase(true); }},
    };
    const std::string path = drawing("example_2004.dwg");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbDatabasePtr pBefore = sharedRead(path);
        ASSERT_TRUE(pBefore);
        const double textSize = pBefore->getTEXTSIZE();
        c.change(pBefore.get());
        // The test that changed it is told which drawing and how.
        EXPECT_NONFATAL_FAILURE(wztest::checkSharedDrawingsUnchanged(), "changed the shared drawing");
        const WzDbDatabasePtr pAfter = sharedRead(path);
        ASSERT_TRUE(pAfter);
        EXPECT_NE(pAfter.get(), pBefore.get());
        EXPECT_EQ(pAfter->getTEXTSIZE(), textSize);
        // Reading alone changes nothing.
        modelEntities(pAfter.get());
        wztest::checkSharedDrawingsUnchanged();
        EXPECT_EQ(sharedRead(path).get(), pAfter.get());
    }
}
} // namespace shared_drawings_test
