// Embedded images written beside the drawing when it is saved: the names
// they take, the bytes written, the definitions pointed at the files, and
// saves that cannot write (no folder, names already taken, names that would
// leave the folder, writes that fail part of the way), which keep the
// images embedded and leave no file.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "database/raster/WzDbRasterImage.h"
#include "database/raster/WzDbRasterImageDef.h"
#include "database/registry/WzRxEvent.h"
#include "dwfimport/DwfEventReactor.h"
#include "dwfimport/w2d/W2dImageFiles.h"
#include "tests/dwfimport/w2d/W2dImportFixture.h"

namespace {

using namespace w2dtest;
using dwftest::W2dEventsBuilder;
namespace fs = std::filesystem;

std::vector<std::uint8_t> imgFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

WzString imgText(const fs::path& path)
{
    const std::u16string text = path.u16string();
    return WzString(text.data(), static_cast<int>(text.size()));
}

class W2dImageFilesTest : public W2dImportTest
{
protected:
    void SetUp() override
    {
        W2dImportTest::SetUp();
        m_folder = fs::temp_directory_path() /
                   ("w2dimagefiles-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        m_importer = nullptr;
        m_db = nullptr;
        std::error_code error;
        fs::remove_all(m_folder, error);
        W2dImportTest::TearDown();
    }
    static std::vector<DwfKitValue> image(std::int64_t columns, std::int64_t rows, std::int64_t format,
                                          std::int64_t id, std::vector<std::uint8_t> data)
    {
        return {points({{0, 0}, {100, 100}}), integer(columns), integer(rows), integer(format), integer(id),
                DwfKitValue::bytes(std::move(data))};
    }
    // Two images (RGB 3 x 2, a 2 x 2 mapped one), the first twice; with or
    // without stable names; the pixel limit 0 leaves both definitions
    // holding their sizes only.
    void importTwoImages(bool stableNames, std::uint64_t pixelLimit = HV_DWF_IMPORT::kW2dImagePixelLimit)
    {
        W2dEventsBuilder events;
        std::vector<std::uint8_t> rgb(3 * 2 * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::uint8_t(17 * i);
        std::vector<std::uint8_t> map(4 * 4);
        for (std::size_t i = 0; i < map.size(); ++i) map[i] = std::uint8_t(60 * i + 1);
        std::vector<DwfKitValue> mapped = image(2, 2, 5, 9, {0, 1, 2, 3});
        mapped.push_back(DwfKitValue::bytes(map));
        events.polyline({{0, 0}, {1000, 500}})
            .event(DwfOpcode::kImage, image(3, 2, 6, 7, rgb))
            .event(DwfOpcode::kImage, std::move(mapped))
            .event(DwfOpcode::kImage, image(3, 2, 6, 7, rgb));
        importEvents(events, stableNames, pixelLimit);
        ASSERT_EQ(m_importer->imageTable.embedded.size(), 2u);
    }
    void importEvents(const W2dEventsBuilder& events, bool stableNames,
                      std::uint64_t pixelLimit = HV_DWF_IMPORT::kW2dImagePixelLimit)
    {
        m_reader.setW2dStream(events.build());
        m_db = newDatabase();
        m_importer = newImporter(m_db.get(), "(W2D V06.00)");
        putVariant(*m_importer, u"UseStableImageNames", boolVariant(stableNames));
        m_importer->imageTable.pixelLimit = pixelLimit;
        ASSERT_EQ(m_importer->import(), 0);
    }
    static void save(WzDbDatabase* pDb, const fs::path& path)
    {
        const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl();
        ASSERT_TRUE(pEvents);
        pEvents->fireBeginSave(pDb, imgText(path));
    }
    WzSmartPtr<WzDbRasterImageDef> definition(std::size_t i) const
    {
        return checkedCast<WzDbRasterImageDef>(
            m_importer->imageTable.embedded.at(i).definitionId.openOrThrow(WzDb::kForRead).get());
    }
    std::vector<fs::path> folderFiles() const
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(m_folder)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path m_folder;
};

TEST_F(W2dImageFilesTest, NumberedNamesTakeTheEncodedBytesAndTheDefinitionsFollowThem)
{
    // Sizes only in the definitions: after the save they hold the pixels of
    // the files written.
    importTwoImages(false, 0);
    ASSERT_EQ(definition(0)->image(false)->scanLineSize(), 0u);
    // Another drawing's save writes nothing of these.
    const WzDbDatabasePtr other = newDatabase();
    save(other.get(), m_folder / "other.dwg");
    EXPECT_TRUE(folderFiles().empty());

    save(m_db.get(), m_folder / "site.v2.dwg");
    const fs::path first = m_folder / "image0.bmp";
    const fs::path second = m_folder / "image1.bmp";
    EXPECT_EQ(folderFiles(), (std::vector<fs::path>{first, second}));
    const std::vector<fs::path> expected = {first, second};
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(imgFileBytes(expected[i]), *m_importer->imageTable.embedded[i].bytes) << i;
        const WzSmartPtr<WzDbRasterImageDef> pDef = definition(i);
        EXPECT_EQ(pDef->sourceFileName(), imgText(expected[i])) << i;
        const WzGiRasterImagePtr pImage = pDef->image(false);
        ASSERT_TRUE(pImage) << i;
        EXPECT_NE(pImage->scanLineSize(), 0u) << i;
        EXPECT_EQ(pImage->pixelWidth(), i == 0 ? 3u : 2u) << i;
    }

    // The next save finds both names taken and takes the next numbers; an
    // existing image0 is never replaced.
    std::ofstream(m_folder / "image2.bmp") << "kept";
    save(m_db.get(), m_folder / "site.dwg");
    EXPECT_EQ(folderFiles().size(), 5u);
    EXPECT_EQ(imgFileBytes(m_folder / "image2.bmp"), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(imgFileBytes(m_folder / "image3.bmp"), *m_importer->imageTable.embedded[0].bytes);
    EXPECT_EQ(imgFileBytes(m_folder / "image4.bmp"), *m_importer->imageTable.embedded[1].bytes);
    EXPECT_EQ(definition(1)->sourceFileName(), imgText(m_folder / "image4.bmp"));
}

TEST_F(W2dImageFilesTest, EachExtensionNumbersItsOwnNames)
{
    W2dEventsBuilder events;
    events.polyline({{0, 0}, {1000, 500}})
        .event(DwfOpcode::kImage, image(1, 1, 6, 1, {1, 2, 3}))
        .event(DwfOpcode::kImage, image(4, 4, 8, 2, {0xff, 0xd8, 0xff}))
        .event(DwfOpcode::kImage, image(1, 1, 6, 3, {4, 5, 6}));
    importEvents(events, false);
    save(m_db.get(), m_folder / "site.dwg");
    EXPECT_EQ(folderFiles(),
              (std::vector<fs::path>{m_folder / "image0.bmp", m_folder / "image0.jpg", m_folder / "image1.bmp"}));
    // The JPEG bytes are written as they came, though nothing decodes them.
    EXPECT_EQ(imgFileBytes(m_folder / "image0.jpg"), (std::vector<std::uint8_t>{0xff, 0xd8, 0xff}));
    EXPECT_EQ(imgFileBytes(m_folder / "image1.bmp"), *m_importer->imageTable.embedded.at(2).bytes);
}

TEST_F(W2dImageFilesTest, StableNamesJoinTheDrawingsNameAndAreNeverReplaced)
{
    importTwoImages(true);
    // The second image's name is taken: it stays embedded.
    std::ofstream(m_folder / "site_Image2.bmp") << "kept";
    save(m_db.get(), m_folder / "site.final.dwg");
    EXPECT_TRUE(fs::exists(m_folder / "site_Image1.bmp"));
    EXPECT_EQ(imgFileBytes(m_folder / "site_Image1.bmp"), *m_importer->imageTable.embedded[0].bytes);
    EXPECT_EQ(imgFileBytes(m_folder / "site_Image2.bmp"), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(definition(0)->sourceFileName(), imgText(m_folder / "site_Image1.bmp"));
    EXPECT_TRUE(definition(1)->sourceFileName().isEmpty());
    EXPECT_EQ(folderFiles().size(), 2u);
}

TEST_F(W2dImageFilesTest, SavesThatCannotWriteKeepTheImagesEmbedded)
{
    importTwoImages(false);
    // A folder that cannot be made (its parent is a file), an empty path.
    std::ofstream(m_folder / "plain") << "x";
    save(m_db.get(), m_folder / "plain" / "site.dwg");
    save(m_db.get(), fs::path());
    EXPECT_EQ(folderFiles(), (std::vector<fs::path>{m_folder / "plain"}));
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(definition(i)->sourceFileName().isEmpty()) << i;
        ASSERT_TRUE(definition(i)->image(false)) << i;
        EXPECT_NE(definition(i)->image(false)->scanLinesPointer(), nullptr) << i;
    }
}

TEST_F(W2dImageFilesTest, AnErasedDefinitionWritesNoFile)
{
    importTwoImages(false);
    m_importer->imageTable.embedded[0].definitionId.openOrThrow(WzDb::kForWrite)->erase();
    save(m_db.get(), m_folder / "site.dwg");
    // The erased image's number stays free for the next one.
    EXPECT_EQ(folderFiles(), (std::vector<fs::path>{m_folder / "image0.bmp"}));
    EXPECT_EQ(imgFileBytes(m_folder / "image0.bmp"), *m_importer->imageTable.embedded[1].bytes);
    EXPECT_EQ(definition(1)->sourceFileName(), imgText(m_folder / "image0.bmp"));
}

TEST_F(W2dImageFilesTest, AFileThatCannotBeWrittenWholeIsRemoved)
{
    // Files of this process may hold 20 bytes: each image's write fails
    // part of the way, as on a full disk.
    importTwoImages(false);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    save(m_db.get(), m_folder / "site.dwg");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_TRUE(folderFiles().empty());
    EXPECT_TRUE(definition(0)->sourceFileName().isEmpty());
    EXPECT_TRUE(definition(1)->sourceFileName().isEmpty());
    // With room again the next save writes both.
    save(m_db.get(), m_folder / "site.dwg");
    EXPECT_EQ(folderFiles(), (std::vector<fs::path>{m_folder / "image0.bmp", m_folder / "image1.bmp"}));
}

TEST_F(W2dImageFilesTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    const WzString drawing = imgText(m_folder / "site.dwg");
    const std::u16string folder = m_folder.u16string() + u"/";
    struct Case
    {
        std::u16string name, extension, expected;
    };
    const std::u16string control = std::u16string(u"a") + char16_t(0x1f) + u"b";
    const Case cases[] = {
        {u"x.png", u"", folder + u"site_x.png"},
        {u"photo", u".jpg", folder + u"site_photo.jpg"},
        {u"..", u".png", u""},
        {u"a..b", u".png", u""},
        {u"a/b", u".png", u""},
        {u"a\\b", u".png", u""},
        {control, u".png", u""},
        {u"ok", u"/../x", u""},
        {u"", u"\\x", u""},
        {std::u16string(1100, u'n'), u".png", u""},
    };
    for (const Case& k : cases)
    {
        HV_DWF_IMPORT::W2dEmbeddedImage image;
        image.imageName = k.name;
        image.extension = k.extension;
        const WzString name = HV_DWF_IMPORT::w2dImageFileName(image, drawing);
        EXPECT_EQ(std::u16string(name.chars(), std::size_t(name.getLength())), k.expected) << k.expected.size();
    }
    // A name without a folder stays in the drawing's own (the current one).
    HV_DWF_IMPORT::W2dEmbeddedImage bare;
    bare.extension = u".tif";
    if (!fs::exists("image0.tif"))
    {
        EXPECT_EQ(HV_DWF_IMPORT::w2dImageFileName(bare, WzString(u"drawing.dwg")), WzString(u"image0.tif"));
    }
    EXPECT_TRUE(HV_DWF_IMPORT::w2dImageFileName(bare, WzString()).isEmpty());

    // A search that finds no number free (a folder the file system cannot
    // name, names past the length limit) gives up for the rest of the save.
    std::u16string unnamable = folder + u"a";
    unnamable.push_back(char16_t(0xD800));
    unnamable += u"/site.dwg";
    const WzString longFolder(std::u16string(folder + std::u16string(1015, u'f') + u"/x.dwg").c_str());
    for (const WzString& drawingPath : {WzString(unnamable.data(), static_cast<int>(unnamable.size())), longFolder})
    {
        int number = 0;
        EXPECT_TRUE(HV_DWF_IMPORT::w2dImageFileName(bare, drawingPath, &number).isEmpty());
        EXPECT_EQ(number, HV_DWF_IMPORT::kW2dImageFileNumberLimit);
    }
}

} // namespace
