// Texture entries, texture data and the texture manager: loads by file
// (through the loader extension only), by raster image and by procedural
// texture, the dither pattern, and the manager's sharing rules.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiRasterImageLoader.h"
#include "gi/WzGiRasterImageLoaderPE.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "gi/texture/WzGiDefaultMaterialTextureDataImpl.h"
#include "gi/texture/WzGiMaterialRenderItem.h"
#include "gi/texture/WzGiMaterialTextureEntry.h"
#include "gi/texture/WzGiMaterialTextureLoadPE.h"
#include "gi/texture/WzGiMaterialTextureManager.h"
#include "runtime/streams/WzFileSearch.h"
#include "support/WzTestSupport.h"

namespace material_texture_entry_test
{
using wztest::thrownCode;

// Loads texture entries from files, maps, raster images and procedural textures, then reads the
// pixels back and checks what the manager shares. The fixture makes a new entry and manager for
// each test and owns a loader and a notice recorder, which a test installs on the class
// descriptors when it wants them. Those two write down their calls, so a test can prove that a
// load did or did not reach them. Names are narrowed to 7 bits per character for comparison, which
// suits ASCII names alone.
std::string narrowName(const WzString& s)
{
    std::string out;
    for (const char16_t* p = s.chars(); p && *p; ++p) out += char(*p & 0x7F);
    return out;
}

// Answers a 3 x 2 image for "wall.png" and nothing for any other name.
class TestImageLoader : public WzGiRasterImageLoaderPE
{
public:
    // Members are initialised in declaration order, so pixels must stay declared before block: its
    // six values are then in place when block is built over them.
    TestImageLoader() : block(3, 2, pixels) {}
    WzRxObjectPtr loadImageFile(const WzString& fileName, WzRxObject*, std::int32_t hint) const override
    {
        // Name and hint are recorded before the name is checked, so refused loads show up in the
        // lists too.
        names.push_back(narrowName(fileName));
        hints.push_back(hint);
        if (names.back() != "wall.png") return WzRxObjectPtr();
        return WzRxObjectPtr(WzGiRasterImageBGRA32::create(&block).get());
    }
    // All six values differ, so a swapped row or pixel would show in the comparison.
    WzGiPixelBGRA32 pixels[6] = {{0x11}, {0x22}, {0x33}, {0x44}, {0x55}, {0x66}};
    WzGiImageBGRA32 block;
    // Both lists are mutable because loadImageFile() is const and still has to record its calls.
    mutable std::vector<std::string> names;
    mutable std::vector<std::int32_t> hints;
};

// Writes down the load notices.
class RecordingNotices : public WzGiMaterialTextureLoadPE
{
public:
    void startTextureLoading(const WzString& n, WzDbDatabase*) override { calls.push_back("start " + narrowName(n)); }
    void textureLoaded(const WzString& n, WzDbDatabase*) override { calls.push_back("loaded " + narrowName(n)); }
    void textureLoadingFailed(const WzString& n, WzDbDatabase*) override
    {
        calls.push_back("failed " + narrowName(n));
    }
    // The three notices share one list, which keeps their order relative to each other.
    std::vector<std::string> calls;
};

class MaterialTextureEntryTest : public GiModuleTest
{
protected:
    void SetUp() override
    {
        entry = createInstance<WzGiMaterialTextureEntry>();
        manager = createInstance<WzGiMaterialTextureManager>();
        // A fatal failure here keeps the test body from running, so the tests can use both
        // pointers without checking them.
        ASSERT_TRUE(entry && manager);
        dataClass = WzGiDefaultMaterialTextureDataImpl::desc();
        ASSERT_NE(dataClass, nullptr);
    }
    void TearDown() override
    {
        // The extensions hang on class descriptors, which outlive the test, while loader and
        // notices are members of the fixture. Without this reset the descriptors would keep
        // pointers to destroyed objects. It also runs for tests that installed nothing.
        WzGiRasterImageLoader::desc()->addProtocolExtension(WzGiRasterImageLoaderPE::desc(), nullptr);
        WzGiMaterialTextureEntry::desc()->addProtocolExtension(WzGiMaterialTextureLoadPE::desc(), nullptr);
    }
    // SetUp() does not call this, so a test can first try a load with no loader present.
    void installLoaderAndNotices()
    {
        WzGiRasterImageLoader::desc()->addProtocolExtension(WzGiRasterImageLoaderPE::desc(), &loader);
        WzGiMaterialTextureEntry::desc()->addProtocolExtension(WzGiMaterialTextureLoadPE::desc(), &notices);
    }
    // The size comes back through w and h, and the pixels as a vector that can be compared whole.
    // The entry must already hold texture data, since the pointer is dereferenced unchecked.
    std::vector<std::uint32_t> pixelsOf(const WzGiMaterialTextureEntry& e, std::uint32_t& w, std::uint32_t& h)
    {
        WzArray<std::uint32_t> a;
        e.textureData()->textureData(a, w, h);
        return std::vector<std::uint32_t>(a.asArrayPtr(), a.asArrayPtr() + a.length());
    }

    WzGiMaterialTextureEntryPtr entry;
    WzGiMaterialTextureManagerPtr manager;
    const WzRxClass* dataClass = nullptr;
    WzStaticRxObject<TestImageLoader> loader;
    WzStaticRxObject<RecordingNotices> notices;
};

TEST_F(MaterialTextureEntryTest, DitherPatternsFollowTheLevel)
{
    // Levels above the range give a full 64 white pixels and -1 gives none, while NaN gives the
    // same 2 as level 0. The 0.5 case has its own branch below, so its 0 is not compared.
    const struct
    {
        double level;
        int whitePixels;
    } cases[] = {{0.0, 2}, {0.96, 64}, {5.0, 64}, {-1.0, 0}, {std::nan(""), 2}, {0.5, 0}};
    for (const auto& c : cases)
    {
        // One entry serves all the cases, so each call must replace the pattern of the one before.
        ASSERT_TRUE(entry->makeDitherPatternTexture(TextureDeviceInfo(), dataClass, nullptr, c.level));
        std::uint32_t w = 0, h = 0;
        const std::vector<std::uint32_t> px = pixelsOf(*entry, w, h);
        EXPECT_EQ(w, 8u);
        EXPECT_EQ(h, 8u);
        int white = 0;
        for (std::uint32_t p : px) white += p == 0xFFFFFFFFu;
        if (c.level == 0.5)
        {
            EXPECT_GT(white, 20) << c.level; // row 53: the pixels of threshold 53 or less
        }
        else
        {
            EXPECT_EQ(white, c.whitePixels) << c.level;
        }
    }
    // Level 0: the two pixels of the lowest thresholds (2 and 3).
    entry->makeDitherPatternTexture(TextureDeviceInfo(), dataClass, nullptr, 0.0);
    std::uint32_t w = 0, h = 0;
    const std::vector<std::uint32_t> px = pixelsOf(*entry, w, h);
    EXPECT_EQ(px[0], 0xFFFFFFFFu);
    // Index 4 x 8 + 4 = 36 is row 4, column 4 of the 8 x 8 pattern.
    EXPECT_EQ(px[4 * 8 + 4], 0xFFFFFFFFu);
}

TEST_F(MaterialTextureEntryTest, DataOfWidthZeroHasHeightZero)
{
    const WzSmartPtr<WzGiDefaultMaterialTextureDataImpl> data = createInstance<WzGiDefaultMaterialTextureDataImpl>();
    ASSERT_TRUE(data);
    WzArray<std::uint32_t> a;
    // The array and both sizes start out non-empty, so the checks prove that textureData() resets
    // them and does not merely leave them alone.
    a.append(7);
    std::uint32_t w = 9, h = 9;
    data->textureData(a, w, h);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_FALSE(data->isValid());
    EXPECT_FALSE(entry->isValid());
}

TEST_F(MaterialTextureEntryTest, FilesLoadThroughTheLoaderOnlyWithTheirNotices)
{
    // Without any loader extension nothing is opened.
    EXPECT_FALSE(entry->loadFromFile(TextureDeviceInfo(), dataClass, nullptr, WzString(u"wall.png"), nullptr));
    installLoaderAndNotices();
    // Passing the manager makes the entry store its data under the file name, which the second
    // entry relies on below.
    EXPECT_TRUE(entry->loadFromFile(TextureDeviceInfo(), dataClass, nullptr, WzString(u"wall.png"), manager.get()));
    std::uint32_t w = 0, h = 0;
    const std::vector<std::uint32_t> px = pixelsOf(*entry, w, h);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(px, (std::vector<std::uint32_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    // Comparing the whole list also proves that the loader was asked exactly once.
    EXPECT_EQ(loader.hints, (std::vector<std::int32_t>{kTextureMapFile}));
    EXPECT_EQ(notices.calls, (std::vector<std::string>{"start wall.png", "loaded wall.png"}));
    EXPECT_EQ(manager->pairCount(), 1u);

    // A second entry gets the manager's data: no load, no notices.
    const WzGiMaterialTextureEntryPtr second = createInstance<WzGiMaterialTextureEntry>();
    EXPECT_TRUE(second->loadFromFile(TextureDeviceInfo(), dataClass, nullptr, WzString(u"wall.png"), manager.get()));
    // Equal pointers show that both entries share one data object, not two copies with the same
    // pixels.
    EXPECT_EQ(second->textureData().get(), entry->textureData().get());
    EXPECT_EQ(loader.names.size(), 1u);
    EXPECT_EQ(notices.calls.size(), 2u);

    // A name nothing loads: the failure notice once, an invalid entry.
    EXPECT_FALSE(second->loadFromFile(TextureDeviceInfo(), dataClass, nullptr, WzString(u"C:\\tiles\\floor.jpg"),
                                      manager.get()));
    EXPECT_EQ(notices.calls.back(), "failed C:\\tiles\\floor.jpg");
    // This entry held the shared wall.png data until now, so a failed load also drops what was
    // there before. The manager keeps its one pair.
    EXPECT_FALSE(second->isValid());
    EXPECT_EQ(manager->pairCount(), 1u);
    EXPECT_FALSE(entry->loadFromFile(TextureDeviceInfo(), dataClass, nullptr, WzString(), nullptr));
}

TEST_F(MaterialTextureEntryTest, MapsLoadThroughTheirTextureBeforeTheirFileName)
{
    installLoaderAndNotices();
    const WzSmartPtr<WzGiWoodTexture> wood = createInstance<WzGiWoodTexture>();
    wood->setWoodParam2(1.0);
    wood->setWoodParam3(4.0);
    WzGiMaterialMapRecord map;
    map.m_source = WzGiMaterialMapRecord::kFile;
    map.m_fileName = WzString(u"wall.png");
    map.m_pTexture = WzGiMaterialTexturePtr(wood.get());
    // The entry's size sets the size of the generated image: the wood texture comes out 300 x 200.
    entry->setSize(300, 200);
    EXPECT_EQ(entry->width(), 300);
    EXPECT_EQ(entry->height(), 200);
    EXPECT_TRUE(entry->loadFromMaterialMap(TextureDeviceInfo(), dataClass, nullptr, map, nullptr));
    std::uint32_t w = 0, h = 0;
    // Called for the size alone; the returned pixels are not needed.
    pixelsOf(*entry, w, h);
    EXPECT_EQ(w, 300u);
    EXPECT_EQ(h, 200u);
    // The map names a file the loader could supply, so an empty list proves that the texture was
    // taken first and the file never requested.
    EXPECT_TRUE(loader.names.empty());

    // Without the texture the file name loads.
    map.m_pTexture = WzGiMaterialTexturePtr();
    EXPECT_TRUE(entry->loadFromMaterialMap(TextureDeviceInfo(), dataClass, nullptr, map, nullptr));
    pixelsOf(*entry, w, h);
    // The width is now the image's 3, not the 300 set on the entry: a file brings its own size.
    EXPECT_EQ(w, 3u);
    // Another source gives nothing.
    map.m_source = WzGiMaterialMapRecord::kScene;
    // The file name is still set and loadable, so it is the source value that makes this fail.
    EXPECT_FALSE(entry->loadFromMaterialMap(TextureDeviceInfo(), dataClass, nullptr, map, nullptr));
}

TEST_F(MaterialTextureEntryTest, HostileSizesGenerateNothing)
{
    const WzSmartPtr<WzGiMarbleTexture> marble = createInstance<WzGiMarbleTexture>();
    // The last pair asks for 2^40 pixels, a product that does not fit in 32 bits. It must be
    // refused like the zero and negative widths.
    for (const auto& size : {std::pair{0, 10}, std::pair{-5, 10}, std::pair{1 << 20, 1 << 20}})
    {
        entry->setSize(size.first, size.second);
        EXPECT_FALSE(entry->loadFromTexture(TextureDeviceInfo(), dataClass, nullptr, marble.get(), nullptr))
            << size.first << "x" << size.second;
    }
    // A texture class the entry does not know: false.
    EXPECT_FALSE(entry->loadFromTexture(TextureDeviceInfo(), dataClass, nullptr, nullptr, nullptr));
}

TEST_F(MaterialTextureEntryTest, RasterImageTexturesConvertTheirImage)
{
    std::uint32_t pixels[4] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    // The cast views each 32-bit word as one BGRA pixel, so the words read back can be compared
    // directly with the array.
    const WzGiImageBGRA32 block(2, 2, reinterpret_cast<const WzGiPixelBGRA32*>(pixels));
    const WzGiRasterImagePtr image = WzGiRasterImageBGRA32::create(&block);
    const WzSmartPtr<WzGiRasterImageTexture> texture = createInstance<WzGiRasterImageTexture>();
    // The texture has no image yet, so the load fails; the same object succeeds once
    // setRasterImage() has been called.
    EXPECT_FALSE(entry->loadFromTexture(TextureDeviceInfo(), dataClass, nullptr, texture.get(), manager.get()));
    texture->setRasterImage(image.get());
    EXPECT_TRUE(entry->loadFromTexture(TextureDeviceInfo(), dataClass, nullptr, texture.get(), manager.get()));
    std::uint32_t w = 0, h = 0;
    EXPECT_EQ(pixelsOf(*entry, w, h), (std::vector<std::uint32_t>(pixels, pixels + 4)));
    // Cached by its texture (mode 0 keeps raster-image textures).
    EXPECT_EQ(manager->pairCount(), 1u);
    EXPECT_EQ(manager->findByTexture(texture.get()).get(), entry->textureData().get());
}

TEST_F(MaterialTextureEntryTest, ManagerSharingRules)
{
    const auto data = [] { return createInstance<WzGiDefaultMaterialTextureDataImpl>(); };
    // Three separate data objects let the pointer comparisons below tell which store a find
    // answers from.
    const WzGiMaterialTextureDataPtr d1 = data(), d2 = data(), d3 = data();
    const WzSmartPtr<WzGiWoodTexture> wood = createInstance<WzGiWoodTexture>();

    // Mode 0: file names share one pair; procedural textures are not kept.
    manager->storeByFileName(WzString(u"a.png"), d1.get());
    // Storing under a known name replaces the data, so d2 takes the place of d1 and the count
    // stays 1.
    manager->storeByFileName(WzString(u"a.png"), d2.get());
    EXPECT_EQ(manager->pairCount(), 1u);
    EXPECT_EQ(manager->findByFileName(WzString(u"a.png")).get(), d2.get());
    manager->storeByTexture(wood.get(), d3.get());
    EXPECT_EQ(manager->pairCount(), 1u);
    EXPECT_FALSE(manager->findByTexture(wood.get()));
    // A map with a texture and source 1 is looked up by its file name.
    WzGiMaterialMapRecord map;
    map.m_fileName = WzString(u"a.png");
    map.m_pTexture = WzGiMaterialTexturePtr(wood.get());
    EXPECT_EQ(manager->findByMaterialMap(map).get(), d2.get());

    // Mode 1 keeps every texture, maps by their texture.
    manager->setCachingMode(WzGiMaterialTextureManager::kCacheAll);
    // The map is now stored under its texture, which adds a second pair beside a.png. The same map
    // that found d2 before now finds d3.
    manager->storeByMaterialMap(map, d3.get());
    EXPECT_EQ(manager->pairCount(), 2u);
    EXPECT_EQ(manager->findByMaterialMap(map).get(), d3.get());

    // Mode 2: every find null, every store ignored; pairs stay.
    manager->setCachingMode(WzGiMaterialTextureManager::kCacheNone);
    EXPECT_FALSE(manager->findByFileName(WzString(u"a.png")));
    EXPECT_FALSE(manager->findByTexture(wood.get()));
    manager->storeByFileName(WzString(u"b.png"), d1.get());
    EXPECT_EQ(manager->pairCount(), 2u);

    // Mode 2 blocks finds and stores but not this query, nor the removals that follow.
    EXPECT_TRUE(manager->containsTextureData(d3.get()));
    // No pair holds d1 any more: d2 replaced it under a.png, and its store under b.png was
    // ignored. Removing it therefore changes nothing.
    manager->removeTextureData(d1.get());
    EXPECT_EQ(manager->pairCount(), 2u);
    manager->removeTextureData(d2.get());
    EXPECT_EQ(manager->pairCount(), 1u);
    // With the a.png pair gone, the pair of d3 is at index 0, and index 1 is just past the end and
    // throws.
    EXPECT_EQ(manager->textureDataAt(0).get(), d3.get());
    EXPECT_EQ(thrownCode([&] { manager->textureAt(1); }), eInvalidIndex);
    manager->clear();
    EXPECT_EQ(manager->pairCount(), 0u);
}

TEST_F(MaterialTextureEntryTest, MaterialItemsHoldTheirEntries)
{
    const WzSmartPtr<WzGiMaterialRenderItem> item = createInstance<WzGiMaterialRenderItem>();
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->hasEntry());
    const WzGiMaterialTextureEntryPtr e = item->createEntry();
    EXPECT_TRUE(item->hasEntry());
    // The item keeps the very entry that createEntry() returned.
    EXPECT_EQ(item->entry().get(), e.get());
    item->removeEntry();
    EXPECT_FALSE(item->hasEntry());
    for (int channel = 1; channel <= WzGiMaterialRenderItem::kChannelCount; ++channel)
    {
        // Checking before each creation shows that making one channel's entry does not fill a
        // later one.
        EXPECT_FALSE(item->hasChannelEntry(channel));
        item->createChannelEntry(channel);
        EXPECT_TRUE(item->hasChannelEntry(channel));
    }
    // Channel numbers start at 1, so 0 is out of range just as 8 is, for reading and for creating.
    EXPECT_EQ(thrownCode([&] { item->channelEntry(0); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { item->createChannelEntry(8); }), eInvalidIndex);
    int key = 0;
    item->setOwnerKey(&key);
    // The item is given the address of key, and the same address does not differ while null does.
    EXPECT_FALSE(item->differsFromKey(&key));
    EXPECT_TRUE(item->differsFromKey(nullptr));
}
}  // namespace material_texture_entry_test
