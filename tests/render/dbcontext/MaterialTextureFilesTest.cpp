// Texture maps of the test drawings' materials load only through the
// drawing's confined file search: the absolute paths they name open
// nothing, and an image of the bare name beside a copy of the drawing loads.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbMaterial.h"
#include "gi/WzGiModule.h"
#include "gi/texture/WzGiDefaultMaterialTextureDataImpl.h"
#include "gi/texture/WzGiMaterialTextureEntry.h"
#include "gi/texture/WzGiMaterialTextureLoadPE.h"
#include "platform/imagefile/WzImageFile.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/raster/HvRasterModule.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace material_texture_files_test
{
namespace fs = std::filesystem;

// Keeps the low seven bits of each unit, so it is exact for ASCII names only: 0x00E9 would come
// out as 'i' (0x69). Both sides of a comparison must go through it. A null character pointer gives
// an empty string.
std::string narrowOf(const WzString& s)
{
    std::string out;
    for (const char16_t* p = s.chars(); p && *p; ++p) out += char(*p & 0x7F);
    return out;
}

// Keeps the names in the order the notices arrive and keeps duplicates, so a test can tell one
// failure per name from several.
class RecordingLoadNotices : public WzGiMaterialTextureLoadPE
{
public:
    void startTextureLoading(const WzString&, WzDbDatabase*) override {}
    void textureLoaded(const WzString& n, WzDbDatabase*) override { loaded.push_back(narrowOf(n)); }
    void textureLoadingFailed(const WzString& n, WzDbDatabase*) override { failed.push_back(narrowOf(n)); }
    std::vector<std::string> loaded, failed;
};

const WzStaticModuleEntry kRealRasterServices[] = {
    {HvRasterModule::kModuleName, &wzCreateStaticModule<HvRasterModule>}, {nullptr, nullptr}};

class MaterialTextureFilesTest : public DbContextEngineTest
{
protected:
    // The order matters: the engine runs first, the module map is in place before the gi module is
    // loaded, and the texture entry class must exist before the notices can be attached to it.
    // m_pGiModule stays null when the class was there already, which tells TearDown not to release
    // a module this fixture did not load.
    void SetUp() override
    {
        DbContextEngineTest::SetUp();
        setStaticModuleMap(kRealRasterServices);
        if (!WzGiMaterialTextureEntry::desc()) m_pGiModule = wzGiModuleEntry();
        ASSERT_NE(WzGiMaterialTextureEntry::desc(), nullptr);
        WzGiMaterialTextureEntry::desc()->addProtocolExtension(WzGiMaterialTextureLoadPE::desc(), &m_notices);
    }
    void TearDown() override
    {
        // Done first, while the entry class still exists: m_notices is a member of the fixture,
        // and the class must not keep pointing at it.
        WzGiMaterialTextureEntry::desc()->addProtocolExtension(WzGiMaterialTextureLoadPE::desc(), nullptr);
        setStaticModuleMap(nullptr);
        if (m_pGiModule) wzGiModuleRelease();
        std::error_code ec;
        // m_folder is empty unless a test made a folder. The error code form does not throw, so a
        // failed removal cannot stop the base teardown.
        if (!m_folder.empty()) fs::remove_all(m_folder, ec);
        DbContextEngineTest::TearDown();
    }
    // The distinct file names of the diffuse and bump maps of the drawing's
    // materials.
    static std::set<std::string> textureNames(WzDbDatabase* pDb, std::vector<WzGiMaterialMapRecord>& maps)
    {
        std::set<std::string> names;
        const WzDbObjectPtr pDictObject = pDb->materialDictionaryId(false).openOrThrow(WzDb::kForRead);
        const auto* pDict = dynamic_cast<const WzDbDictionary*>(pDictObject.get());
        if (!pDict) return names;
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
        {
            const WzDbObjectPtr pObject = it->objectId().openOrThrow(WzDb::kForRead);
            const auto* pMaterial = dynamic_cast<const WzDbMaterial*>(pObject.get());
            if (!pMaterial) continue;
            WzGiMaterialColorRecord color;
            WzGiMaterialMapRecord diffuse, bump;
            pMaterial->diffuse(color, diffuse);
            pMaterial->bump(bump);
            for (const WzGiMaterialMapRecord* pMap : {&diffuse, &bump})
                if (pMap->m_source == WzGiMaterialMapRecord::kFile && !pMap->m_fileName.isEmpty())
                {
                    // Only the first map with a given name is kept, so maps and names have the
                    // same size and an image used for both diffuse and bump is loaded once.
                    if (names.insert(narrowOf(pMap->m_fileName)).second) maps.push_back(*pMap);
                }
        }
        return names;
    }
    // On failure w and h are 0; on success they come from the decoded pixel data, so they prove
    // that an image was really read.
    bool load(WzGiContext* pContext, const WzGiMaterialMapRecord& map, std::uint32_t& w, std::uint32_t& h)
    {
        const WzGiMaterialTextureEntryPtr entry = createInstance<WzGiMaterialTextureEntry>();
        const bool ok = entry->loadFromMaterialMap(TextureDeviceInfo(), WzGiDefaultMaterialTextureDataImpl::desc(),
                                                   pContext, map, nullptr);
        w = h = 0;
        if (ok)
        {
            WzArray<std::uint32_t> pixels;
            entry->textureData()->textureData(pixels, w, h);
        }
        return ok;
    }
    WzGiContextForDbDatabasePtr contextOf(WzDbDatabase* pDb)
    {
        const WzRxObjectPtr p = WzGiContextForDbDatabase::desc()->createObject();
        WzGiContextForDbDatabasePtr ctx(dynamic_cast<WzGiContextForDbDatabase*>(p.get()));
        ctx->setDatabase(pDb);
        return ctx;
    }

    WzStaticRxObject<RecordingLoadNotices> m_notices;
    WzRxModule* m_pGiModule = nullptr;
    fs::path m_folder;
};

TEST_F(MaterialTextureFilesTest, AbsoluteTexturePathsOfTheDrawingsOpenNothing)
{
    for (const char* drawing : {"drawings/2004/material.dxf", "drawings/2004/material.dwg"})
    {
        SCOPED_TRACE(drawing);
        m_notices.loaded.clear();
        m_notices.failed.clear();
        const WzDbDatabasePtr db = readDrawing(drawing);
        ASSERT_TRUE(db);
        std::vector<WzGiMaterialMapRecord> maps;
        const std::set<std::string> names = textureNames(db.get(), maps);
        ASSERT_FALSE(names.empty());
        const WzGiContextForDbDatabasePtr ctx = contextOf(db.get());
        for (const WzGiMaterialMapRecord& map : maps)
        {
            EXPECT_EQ(narrowOf(map.m_fileName).front(), '/') << narrowOf(map.m_fileName);
            std::uint32_t w = 0, h = 0;
            EXPECT_FALSE(load(ctx.get(), map, w, h)) << narrowOf(map.m_fileName);
        }
        EXPECT_TRUE(m_notices.loaded.empty());
        // The set comparison shows that every name failed, and the count below that none was
        // reported twice.
        EXPECT_EQ(std::set<std::string>(m_notices.failed.begin(), m_notices.failed.end()), names);
        EXPECT_EQ(m_notices.failed.size(), names.size());
        ctx->setDatabase(nullptr);
    }
}

TEST_F(MaterialTextureFilesTest, AnImageOfTheBareNameBesideTheDrawingLoads)
{
    // The process id keeps test processes that run at the same time apart. The folder is emptied
    // first because copy_file fails on a file that already exists.
    m_folder = fs::temp_directory_path() / ("wz-material-textures-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    fs::copy_file(fs::path(WZ_TESTDATA) / "drawings/2004/material.dxf", m_folder / "material.dxf");

    std::vector<WzGiMaterialMapRecord> maps;
    {
        // The map records are copied out, so the original database can go before the copy is read.
        const WzDbDatabasePtr original = readDrawing("drawings/2004/material.dxf");
        textureNames(original.get(), maps);
    }
    ASSERT_FALSE(maps.empty());
    // An image of the bare name of the first map, 5 x 3.
    const std::string full = narrowOf(maps.front().m_fileName);
    // A name without a slash is kept whole, since npos + 1 is 0; "/a/b/wood.png" would give
    // "wood.png".
    const std::string bare = full.substr(full.rfind('/') + 1);
    // 5 x 3 = 15 pixels. The sides differ so that a swap of width and height would be noticed.
    std::vector<std::uint32_t> pixels(15, 0xFF336699u);
    const wz::platform::WzImagePixels image{pixels.data(), 5, 3};
    ASSERT_EQ(wz::platform::saveImageFile((m_folder / bare).string(), wz::platform::WzImageFormat::kPng, image, {}).kind,
              wz::platform::WzImageFileError::kNone);

    const std::string copy = (m_folder / "material.dxf").string();
    // Widens the path unit by unit, which is right for an ASCII path only.
    const WzRxObjectPtr pRead = m_services.readFile(WzString(std::u16string(copy.begin(), copy.end()).c_str()));
    const WzDbDatabasePtr db(dynamic_cast<WzDbDatabase*>(pRead.get()));
    ASSERT_TRUE(db);
    const WzGiContextForDbDatabasePtr ctx = contextOf(db.get());
    std::uint32_t w = 0, h = 0;
    EXPECT_TRUE(load(ctx.get(), maps.front(), w, h));
    EXPECT_EQ(w, 5u);
    EXPECT_EQ(h, 3u);
    // The notice carries the name as the drawing gives it, not the bare name under which the image
    // was found.
    EXPECT_EQ(m_notices.loaded, (std::vector<std::string>{full}));
    ctx->setDatabase(nullptr);
}
}  // namespace material_texture_files_test
