// Every section of every paged drawing of the test set reads to its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/fileio/paged/WzDwgR18FileController.h"
#include "database/fileio/paged/WzDwgR21FileController.h"
#include "tests/support/WzTestSupport.h"

namespace pagedreal_test
{
// A file that can't be opened gives an empty vector, not an error, so the failure shows up only
// later, when the caller uses the bytes.
std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Selects by the file's first six bytes, not by its name or folder. The extension test is
// case-sensitive, so a file ending in ".DWG" is passed over.
std::vector<std::string> drawingsOf(const std::vector<std::string>& signatures)
{
    std::vector<std::string> out;
    const std::string root = std::string(WZ_TESTDATA) + "/drawings";
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    {
        if (e.path().extension() != ".dwg") continue;
        std::ifstream in(e.path(), std::ios::binary);
        // The seventh byte stays zero and terminates the string; a file shorter than six bytes
        // leaves a shorter string that equals no six-character signature.
        char sig[7] = {};
        in.read(sig, 6);
        for (const auto& s : signatures)
            if (s == sig) out.push_back(e.path().string());
    }
    // Directory iteration order is unspecified; sorting keeps the run order stable.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PagedRealFiles, Every2004LayoutSectionReadsToItsEnd)
{
    const auto files = drawingsOf({"AC1018", "AC1024", "AC1027", "AC1032"});
    // Without a minimum count, an empty list would skip the loop and the test would pass having
    // read nothing.
    EXPECT_GE(files.size(), 80u);
    for (const std::string& path : files)
    {
        SCOPED_TRACE(path);
        // Declared before the stream and controller, so it is destroyed after both.
        std::vector<std::uint8_t> bytes = readWholeFile(path);
        WzFlatMemStreamPtr pFile = newFlatMemStream(bytes.data(), bytes.size());
        WzDwgR18FileController c;
        // ASSERT leaves the whole test, so one file that fails here keeps the later ones from
        // being tried.
        ASSERT_EQ(wztest::thrownCode([&] { c.open(pFile.get()); }), 0);
        ASSERT_TRUE(c.section(u"AcDb:Header"));
        for (const auto& s : c.allSections())
        {
            SCOPED_TRACE(wztest::narrow(s->name()));
            std::vector<std::uint8_t> data(s->size());
            if (!data.empty())
            {
                EXPECT_EQ(wztest::thrownCode([&] { s->readBytes(data.data(), std::uint32_t(data.size())); }), 0);
            }
            // Empty sections skip the read and must already be at their end.
            EXPECT_TRUE(s->atEnd());
        }
    }
}
TEST(PagedRealFiles, Every2007LayoutSectionReadsToItsEnd)
{
    const auto files = drawingsOf({"AC1021"});
    EXPECT_GE(files.size(), 19u);
    for (const std::string& path : files)
    {
        SCOPED_TRACE(path);
        std::vector<std::uint8_t> bytes = readWholeFile(path);
        WzFlatMemStreamPtr pFile = newFlatMemStream(bytes.data(), bytes.size());
        WzDwgR21FileController c;
        ASSERT_EQ(wztest::thrownCode([&] { c.open(pFile.get()); }), 0);
        ASSERT_TRUE(c.section(u"AcDb:Header"));
        for (const auto& s : c.allSections())
        {
            SCOPED_TRACE(wztest::narrow(s->name()));
            std::vector<std::uint8_t> data(s->size());
            if (!data.empty())
            {
                // EXPECT lets the remaining sections run after a failed read.
                EXPECT_EQ(wztest::thrownCode([&] { s->readBytes(data.data(), std::uint32_t(data.size())); }), 0);
            }
            EXPECT_TRUE(s->atEnd());
        }
    }
}
} // namespace pagedreal_test
