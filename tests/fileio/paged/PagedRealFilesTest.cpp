// Every section of every paged drawing of the test set reads to its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/paged/WzDwgPagedPlainHeader.h"
#include "fileio/paged/WzDwgR18FileController.h"
#include "fileio/paged/WzDwgR21FileController.h"
#include "support/WzTestSupport.h"
#include "support/WzTestdata.h"

namespace pagedreal_test
{
std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    return wztest::readTestFile(path);
}

// Picks drawings by the signature in their first six bytes, not by name or folder, and returns the
// paths sorted, since directory iteration has no fixed order.
std::vector<std::string> drawingsOf(const std::vector<std::string>& signatures)
{
    std::vector<std::string> out;
    const std::string root = std::string(WZ_TESTDATA) + "/drawings";
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    {
        if (e.path().extension() != ".dwg") continue;
        std::ifstream in(e.path(), std::ios::binary);
        // The seventh byte stays zero and ends the string for the comparison. A file of fewer than
        // six bytes leaves a shorter string, which equals none of the signatures.
        char sig[7] = {};
        in.read(sig, 6);
        for (const auto& s : signatures)
            if (s == sig) out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Every section of every drawing of the given versions opens through the
// controller and reads to its end.
template <class Controller>
void readEverySectionToItsEnd(const std::vector<std::string>& versions, std::size_t atLeast)
{
    const auto files = drawingsOf(versions);
    // Without a lower bound, a missing or empty test set would pass with nothing read.
    EXPECT_GE(files.size(), atLeast);
    for (const std::string& path : files)
    {
        SCOPED_TRACE(path);
        std::vector<std::uint8_t> bytes = readWholeFile(path);
        WzFlatMemStreamPtr pFile = newFlatMemStream(bytes.data(), bytes.size());
        Controller c;
        // ASSERT ends the run at the first drawing that does not open, since nothing after it
        // would mean anything.
        ASSERT_EQ(wztest::thrownCode([&] { c.open(pFile.get()); }), 0);
        ASSERT_TRUE(c.section(u"AcDb:Header"));
        for (const auto& s : c.allSections())
        {
            SCOPED_TRACE(wztest::narrow(s->name()));
            std::vector<std::uint8_t> data(s->size());
            // An empty section must already be at its end without any read.
            if (!data.empty())
            {
                EXPECT_EQ(wztest::thrownCode([&] { s->readBytes(data.data(), std::uint32_t(data.size())); }), 0);
            }
            EXPECT_TRUE(s->atEnd());
        }
    }
}

TEST(PagedRealFiles, Every2004LayoutSectionReadsToItsEnd)
{
    // The drawings of 2010 to 2018 share the 2004 page layout, so one controller reads all four
    // signatures.
    readEverySectionToItsEnd<WzDwgR18FileController>({"AC1018", "AC1024", "AC1027", "AC1032"}, 80u);
}
TEST(PagedRealFiles, Every2007LayoutSectionReadsToItsEnd)
{
    readEverySectionToItsEnd<WzDwgR21FileController>({"AC1021"}, 19u);
}
TEST(PagedRealFiles, PlainHeadersNameTheirVersionAndPreview)
{
    // The preview address leads to the preview's start sentinel.
    const std::uint8_t sentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                       0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
    // The second value is the version number expected in the header; 27 alone has the 2007 layout.
    const std::pair<const char*, int> files[] = {{"example_2004.dwg", 25}, {"example_2007.dwg", 27},
                                                 {"example_2010.dwg", 29}, {"example_2013.dwg", 31},
                                                 {"example_2018.dwg", 33}, {"2007/Arc.dwg", 27}};
    for (const auto& [name, version] : files)
    {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = readWholeFile(std::string(WZ_TESTDATA) + "/drawings/" + name);
        WzFlatMemStreamPtr pFile = newFlatMemStream(bytes.data(), bytes.size());
        WzDwgPagedPlainHeader h;
        readDwgPagedPlainHeader(pFile.get(), h);
        EXPECT_EQ(h.m_version, version);
        EXPECT_EQ(isDwgR21Layout(h.m_version), version == 27);
        // Checked with ASSERT before memcmp, which reads 16 bytes from that address.
        ASSERT_LT(h.m_previewAddress + 16u, bytes.size());
        EXPECT_EQ(std::memcmp(bytes.data() + h.m_previewAddress, sentinel, 16), 0);
        EXPECT_LT(h.m_summaryInfoAddress, bytes.size());
    }
    // A 2000 drawing is not paged, so its signature is refused as invalid input.
    std::vector<std::uint8_t> other = readWholeFile(std::string(WZ_TESTDATA) + "/drawings/example_2000.dwg");
    WzFlatMemStreamPtr pOther = newFlatMemStream(other.data(), other.size());
    WzDwgPagedPlainHeader h;
    EXPECT_EQ(wztest::thrownCode([&] { readDwgPagedPlainHeader(pOther.get(), h); }), eInvalidInput);
    // The same bytes cut to 64 give the other code: a header that is too short is reported ahead
    // of the signature that was refused above.
    WzFlatMemStreamPtr pShort = newFlatMemStream(other.data(), 0x40);
    EXPECT_EQ(wztest::thrownCode([&] { readDwgPagedPlainHeader(pShort.get(), h); }), eDwgNeedsRecovery);
}
} // namespace pagedreal_test
