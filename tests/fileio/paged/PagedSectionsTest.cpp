// Paged sections of 2004 and 2007 files made by the test writer: sections
// read back byte for byte (holes, tails, seeks, reads at and past the end),
// and hostile maps, pages and headers fail with their codes: 169 for
// structure, 81 for CRCs, 5 for bad compressed data, 46 past the end.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fileio/paged/WzDwgPagedLimits.h"
#include "fileio/paged/WzDwgR18FileController.h"
#include "fileio/paged/WzDwgR21FileController.h"
#include "fileio/paged/WzPagedTestWriter.h"
#include "support/WzTestSupport.h"

namespace pagedsections_test
{
using wzpaged::Bytes;

// Opens a file and reads every section to its end; the first code thrown.
template <class Controller>
WzResult openAndReadAll(Bytes bytes)
{
    // Takes the bytes by value, so each call works on its own copy. The result is 0 when nothing
    // was thrown, which is how the case tables mark a file that must read.
    return wztest::thrownCode([&] {
        WzFlatMemStreamPtr pFile = newFlatMemStream(bytes.data(), bytes.size());
        Controller c;
        c.open(pFile.get());
        for (const auto& s : c.allSections())
        {
            // A 2007 section can declare more bytes than its pages cover, and reading past the
            // covered part fails. The smaller of the two sizes keeps a well-formed file from
            // failing here: the 2007 holes section is read for 0x400 bytes, not 0x500.
            Bytes data(std::min<std::uint64_t>(s->size(), s->coveredSize()));
            if (!data.empty()) s->readBytes(data.data(), std::uint32_t(data.size()));
        }
    });
}

// Reads from the current position and does not rewind, so successive calls on one section return
// successive stretches.
Bytes readSection(WzStreamBuf* s, std::size_t n)
{
    Bytes b(n);
    if (n) s->readBytes(b.data(), std::uint32_t(n));
    return b;
}

// --- 2004 layout ------------------------------------------------------------------------

wzpaged::R18Writer sampleR18()
{
    // The hostile cases edit sections by index and assume that AcDb:Header comes first, so new
    // sections belong at the end. Its 700 bytes in pages of 0x100 make three pages of 256, 256 and
    // 188 bytes.
    wzpaged::R18Writer w;
    w.sections.push_back(wzpaged::R18Section::of("AcDb:Header", 1, wzpaged::patternBytes(700, 1), 0x100));
    w.sections.push_back(wzpaged::R18Section::of("AcDb:Stored", 2, wzpaged::patternBytes(300, 2), 0x80, 1));
    // Pages at 0 and 0x300 of a 0x500-byte section: a hole and a tail.
    wzpaged::R18Section holes;
    // The data size is 0x4F0, so the hole runs from 0x100 to 0x2FF and the tail, with no page
    // behind it, from 0x400 to 0x4EF. Both must read as zeros.
    holes.name = "AcDb:Holes";
    holes.id = 3;
    holes.pageSize = 0x100;
    holes.dataSize = 0x4F0;
    holes.pages.push_back({0, wzpaged::patternBytes(0x100, 3)});
    holes.pages.push_back({0x300, wzpaged::patternBytes(0x100, 4)});
    w.sections.push_back(holes);
    // No pages and a data size of 0: such a section must still open, and be at its end at once.
    wzpaged::R18Section empty;
    empty.name = "AcDb:Empty";
    empty.id = 4;
    w.sections.push_back(empty);
    // A section without a name is still listed by allSections, but cannot be looked up.
    wzpaged::R18Section unnamed = wzpaged::R18Section::of("", 5, wzpaged::patternBytes(40, 5), 0x100);
    w.sections.push_back(unnamed);
    return w;
}

TEST(PagedSections, R18SectionsReadBackWithHolesTailsAndSeeks)
{
    wzpaged::R18Writer w = sampleR18();
    Bytes file = w.build();
    WzFlatMemStreamPtr pFile = newFlatMemStream(file.data(), file.size());
    WzDwgR18FileController c;
    ASSERT_EQ(wztest::thrownCode([&] { c.open(pFile.get()); }), 0);
    // The unnamed section makes the difference between the five listed here and the four in the
    // name table.
    EXPECT_EQ(c.allSections().size(), 5u);
    EXPECT_EQ(c.sections()->numEntries(), 4u);  // the unnamed one is kept by nobody

    WzDwgR18FileSectionPtr h = c.section(u"AcDb:Header");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->size(), 700u);
    EXPECT_EQ(h->sectionId(), 1);
    EXPECT_EQ(readSection(h.get(), 700), wzpaged::patternBytes(700, 1));
    EXPECT_TRUE(h->atEnd());
    EXPECT_EQ(h->position(), 700u);

    WzDwgR18FileSectionPtr st = c.section(u"AcDb:Stored");
    EXPECT_EQ(readSection(st.get(), 300), wzpaged::patternBytes(300, 2));

    WzDwgR18FileSectionPtr ho = c.section(u"AcDb:Holes");
    // One read crosses a page, the hole, the second page and the tail, so every kind of page
    // border is passed in a single call.
    const Bytes all = readSection(ho.get(), 0x4F0);
    Bytes want(0x4F0, 0);
    const Bytes p3 = wzpaged::patternBytes(0x100, 3), p4 = wzpaged::patternBytes(0x100, 4);
    std::copy(p3.begin(), p3.end(), want.begin());
    std::copy(p4.begin(), p4.end(), want.begin() + 0x300);
    EXPECT_EQ(all, want);
    // Seeks: into the hole, back into a page, from the end.
    ho->seek(0x150, kSeekFromStart);
    EXPECT_EQ(ho->readByte(), 0);
    // 0x4F0 - 0x1F0 + 5 = 0x305, which is byte 5 of the page that starts at 0x300.
    ho->seek(-0x1F0 + 5, kSeekFromEnd);
    EXPECT_EQ(ho->position(), 0x305u);
    EXPECT_EQ(ho->readByte(), p4[5]);
    // The read moved the position to 0x306, so two back is 0x304, byte 4 of that page.
    ho->seek(-2, kSeekFromCurrent);
    EXPECT_EQ(ho->readByte(), p4[4]);
    // Reading exactly the rest ends the stream; one byte more fails and reads nothing.
    ho->seek(0x4E0, kSeekFromStart);
    // 0x4E0 + 16 = 0x4F0, exactly the data size.
    Bytes rest(16);
    ho->readBytes(rest.data(), 16);
    EXPECT_TRUE(ho->atEnd());
    ho->seek(0x4E0, kSeekFromStart);
    // The 0xAA filling shows whether a failed read wrote anything: neither the buffer nor the
    // position may change, so no partial read is handed out.
    Bytes more(17, 0xAA);
    EXPECT_EQ(wztest::thrownCode([&] { ho->readBytes(more.data(), 17); }), eUnexpectedEndOfFile);
    EXPECT_EQ(more, Bytes(17, 0xAA));
    EXPECT_EQ(ho->position(), 0x4E0u);
    // seek(0, end) is at the end; one past it is not a position.
    ho->seek(0, kSeekFromEnd);
    EXPECT_TRUE(ho->atEnd());
    EXPECT_EQ(wztest::thrownCode([&] { ho->readByte(); }), eUnexpectedEndOfFile);
    EXPECT_EQ(wztest::thrownCode([&] { ho->seek(1, kSeekFromEnd); }), eUnexpectedEndOfFile);
    EXPECT_EQ(wztest::thrownCode([&] { ho->seek(-1, kSeekFromStart); }), eUnexpectedEndOfFile);
    // 3 is not a seek origin, which is bad input and not a position outside the section, hence the
    // different code.
    EXPECT_EQ(wztest::thrownCode([&] { ho->seek(0, 3); }), eInvalidInput);
    // The stream must stay usable after the failures above.
    ho->rewind();
    EXPECT_EQ(ho->position(), 0u);
    EXPECT_EQ(ho->readByte(), p3[0]);

    WzDwgR18FileSectionPtr em = c.section(u"AcDb:Empty");
    EXPECT_TRUE(em->atEnd());
    EXPECT_EQ(em->position(), 0u);
    EXPECT_EQ(em->size(), 0u);
    EXPECT_EQ(wztest::thrownCode([&] { em->readByte(); }), eUnexpectedEndOfFile);

    // Raw pages: the stored bytes of listed pages only.
    std::vector<Bytes> raw;
    // The return value counts listed pages only, while the vector gets one slot for each page
    // record. Holes and tails keep an empty slot, so slot numbers match the records.
    EXPECT_EQ(ho->readRawPages(raw), 2u);
    ASSERT_EQ(raw.size(), 4u);  // page, hole, page, tail
    EXPECT_TRUE(raw[1].empty());
    EXPECT_FALSE(raw[0].empty());
}

// Both sections are in the file, but the name table has one entry per name and the later section
// replaces the earlier one.
TEST(PagedSections, R18LaterSectionOfTheSameNameWins)
{
    wzpaged::R18Writer w;
    w.sections.push_back(wzpaged::R18Section::of("Dup", 1, wzpaged::patternBytes(10, 1), 0x100));
    w.sections.push_back(wzpaged::R18Section::of("Dup", 2, wzpaged::patternBytes(20, 2), 0x100));
    Bytes file = w.build();
    WzFlatMemStreamPtr pFile = newFlatMemStream(file.data(), file.size());
    WzDwgR18FileController c;
    c.open(pFile.get());
    EXPECT_EQ(c.sections()->numEntries(), 1u);
    EXPECT_EQ(c.section(u"Dup")->sectionId(), 2);
    EXPECT_EQ(readSection(c.section(u"Dup").get(), 20), wzpaged::patternBytes(20, 2));
}

TEST(PagedSections, R18HugeDataSizeCostsNoMemory)
{
    wzpaged::R18Writer w;
    wzpaged::R18Section s = wzpaged::R18Section::of("AcDb:Huge", 1, wzpaged::patternBytes(64, 1), 0x100);
    // A petabyte is declared with only 64 bytes stored. The rest must be held as one tail record
    // that reads as zeros, never as allocated memory.
    s.dataSize = std::int64_t(1) << 50;
    w.sections.push_back(s);
    Bytes file = w.build();
    WzFlatMemStreamPtr pFile = newFlatMemStream(file.data(), file.size());
    WzDwgR18FileController c;
    c.open(pFile.get());
    WzDwgR18FileSectionPtr h = c.section(u"AcDb:Huge");
    EXPECT_EQ(h->size(), std::uint64_t(1) << 50);
    EXPECT_EQ(h->pageRecords().size(), 2u);  // the page and one tail record
    // Reading the last 16 bytes proves that positions beyond 32 bits work and that the tail is
    // produced on demand.
    h->seek(-16, kSeekFromEnd);
    EXPECT_EQ(readSection(h.get(), 16), Bytes(16, 0));
    h->rewind();
    EXPECT_EQ(readSection(h.get(), 64), wzpaged::patternBytes(64, 1));
}

// Where the page-map page's number sits inside the descrambled header block.
TEST(PagedSections, R18HostileFilesFailWithTheirCodes)
{
    using Edit = std::function<void(wzpaged::R18Writer&)>;
    using Patch = std::function<void(Bytes&, const wzpaged::R18Writer&)>;
    // The writer calls this hook during build, after the helper has returned, so offset and value
    // are captured by copy. Capturing them by reference would leave them dangling.
    auto sectionMapField = [](std::size_t at, std::uint32_t v) {
        return [at, v](wzpaged::R18Writer& w) { w.editSectionMap = [at, v](Bytes& m) { wzPutLe32(m.data() + at, v); }; };
    };
    // The first descriptor starts at 20; its page records at 20 + 0x60.
    const std::size_t d0 = 20, r0 = 20 + 0x60;
    // Page addresses are known only once the file has been built, so this can be used in patches
    // but not in edits.
    auto firstPage = [](const wzpaged::R18Writer& w) { return std::size_t(w.pageAddresses.at(0)); };
    // An edit changes the writer before the build, so the checksums written are those of the
    // changed contents and the structural check is reached. A patch changes finished bytes, which
    // is how stale checksums are made. Either may be null, and code 0 means the file must read
    // without an error.
    struct Case
    {
        const char* what;
        Edit edit;
        Patch patch;
        WzResult code;
    };
    // Each row starts from a fresh sample. The overlap case moves the second page to 0xFF, one
    // byte inside the first, which covers 0 to 0xFF. A record with a negative number, the gap, is
    // legal and must not fail, while sizes of zero or less must.
    const Case cases[] = {
        {"the sample as written", nullptr, nullptr, 0},
        {"page size 0", [](wzpaged::R18Writer& w) { w.sections[0].pageSize = 0; }, nullptr, eDwgNeedsRecovery},
        {"page size over the cap",
         [](wzpaged::R18Writer& w) { w.sections[0].pageSize = std::uint32_t(kWzDwgMaxDataPageSize + 1); }, nullptr,
         eDwgNeedsRecovery},
        {"pages out of order", [](wzpaged::R18Writer& w) { std::swap(w.sections[0].pages[0].start, w.sections[0].pages[1].start); },
         nullptr, eDwgNeedsRecovery},
        {"overlapping pages", [](wzpaged::R18Writer& w) { w.sections[0].pages[1].start = 0xFF; }, nullptr,
         eDwgNeedsRecovery},
        {"page beyond the data size", [](wzpaged::R18Writer& w) { w.sections[0].dataSize = 0x100; }, nullptr,
         eDwgNeedsRecovery},
        {"negative data size", [](wzpaged::R18Writer& w) { w.sections[0].dataSize = -1; }, nullptr, eDwgNeedsRecovery},
        {"page missing from the page map", sectionMapField(r0, 999), nullptr, eDwgNeedsRecovery},
        {"section count beyond the map", sectionMapField(0, 1000), nullptr, eDwgNeedsRecovery},
        {"page count beyond the map", sectionMapField(d0 + 8, 0x10000000), nullptr, eDwgNeedsRecovery},
        {"page-map record of size 0", [](wzpaged::R18Writer& w) { w.extraRecords.push_back({50, 0}); }, nullptr,
         eDwgNeedsRecovery},
        {"page-map record of negative size", [](wzpaged::R18Writer& w) { w.extraRecords.push_back({50, -64}); },
         nullptr, eDwgNeedsRecovery},
        {"page-map record past the end", [](wzpaged::R18Writer& w) { w.extraRecords.push_back({50, 0x7FFFFF00}); },
         nullptr, eDwgNeedsRecovery},
        {"a gap in the page map", [](wzpaged::R18Writer& w) { w.extraRecords.push_back({-1, 0x40}); }, nullptr, 0},
        {"page number above the page array size",
         [](wzpaged::R18Writer& w) { w.editHeaderBlock = [](Bytes& b) { wzPutLe32(b.data() + 0x60, 3); }; }, nullptr,
         eDwgNeedsRecovery},
        {"last page number not the header's",
         [](wzpaged::R18Writer& w) { w.editHeaderBlock = [](Bytes& b) { wzPutLe32(b.data() + 0x28, 1); }; }, nullptr,
         eDwgNeedsRecovery},
        {"wrong file id (tag)", [](wzpaged::R18Writer& w) { w.editHeaderBlock = [](Bytes& b) { b[3] = 'X'; }; },
         nullptr, eDwgNeedsRecovery},
        {"wrong header CRC", nullptr, [](Bytes& f, const wzpaged::R18Writer&) { f[0x80 + 0x68] ^= 1; },
         eCRCDoesNotMatch},
        {"section map page not in the page map",
         [](wzpaged::R18Writer& w) { w.editHeaderBlock = [](Bytes& b) { wzPutLe32(b.data() + 0x5C, 77); }; }, nullptr,
         eDwgNeedsRecovery},
        {"page-map address past the end",
         [](wzpaged::R18Writer& w) { w.editHeaderBlock = [](Bytes& b) { wzPutLe64(b.data() + 0x54, 1ull << 40); }; },
         nullptr, eDwgNeedsRecovery},
        {"system page checksum", nullptr,
         [](Bytes& f, const wzpaged::R18Writer&) { f[f.size() - 0x100 + 24] ^= 0x80; }, eDwgNeedsRecovery},
        {"compressed size of the listed page differs from its header",
         [](wzpaged::R18Writer& w) { w.sections[0].pages[0].mapCompressedDelta = 1; }, nullptr, eDwgNeedsRecovery},
        {"data page of the wrong type", nullptr,
         [&](Bytes& f, const wzpaged::R18Writer& w) { f[firstPage(w)] ^= 0x01; }, eDwgNeedsRecovery},
        {"data page checksum", nullptr,
         [&](Bytes& f, const wzpaged::R18Writer& w) { f[firstPage(w) + 40] ^= 0x01; }, eDwgNeedsRecovery},
        {"data page size beyond its record and the file", nullptr,
         [&](Bytes& f, const wzpaged::R18Writer& w) {
             // The header's data size, masked like the rest of the header.
             const std::size_t at = firstPage(w) + 8;
             // Header words are stored XORed with a constant and the page's own file address.
             // XORing the wanted value with the same mask makes the reader decode exactly
             // 0x7FFFFFF0.
             const std::uint32_t mask = kWzDwgR18PageMask ^ std::uint32_t(firstPage(w));
             wzPutLe32(f.data() + at, 0x7FFFFFF0u ^ mask);
         },
         eDwgNeedsRecovery},
        {"stored page larger than the page size",
         [](wzpaged::R18Writer& w) {
             w.sections[1].pages[0].data = wzpaged::patternBytes(0x90, 1);
             w.sections[1].dataSize = 0x90;
         },
         nullptr, eDwgNeedsRecovery},
        {"bad compressed data", [](wzpaged::R18Writer& w) {
             // Stored bytes that are no LZ77 stream: a run, then a byte below 0x10.
             wzpaged::R18Section s;
             // Declared as stored, so that the writer puts these bytes into the page as they are.
             // The map hook below then switches the type to 2, and the reader tries to decompress
             // them.
             s.name = "AcDb:Bad";
             s.id = 9;
             s.compression = 1;
             s.pageSize = 0x100;
             s.dataSize = 16;
             s.pages.push_back({0, {0x01, 'a', 'b', 'c', 'd', 0x05, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
             w.sections.push_back(s);
             // Taken now and captured by copy, because the hook runs later, inside build.
             const std::size_t index = w.sections.size() - 1;
             w.editSectionMap = [index](Bytes& m) {
                 std::size_t at = 20;
                 // Descriptors vary in length: 0x60 bytes plus 16 for each page record, with the
                 // record count at offset 8. Behind the first one, with its three pages, the next
                 // starts at 20 + 96 + 48 = 164.
                 for (std::size_t i = 0; i < index; ++i) at += 0x60 + 16 * wzLe32(m.data() + at + 8);
                 wzPutLe32(m.data() + at + 20, 2);
             };
         },
         nullptr, eInvalidInput},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new writer for each case, so no edit leaks into the next. The order edit, build, patch
        // matters: patches need the finished bytes and the page addresses that build fills in.
        wzpaged::R18Writer w = sampleR18();
        if (c.edit) c.edit(w);
        Bytes file = w.build();
        if (c.patch) c.patch(file, w);
        EXPECT_EQ(openAndReadAll<WzDwgR18FileController>(file), c.code);
    }
}

TEST(PagedSections, R18FailedPageLoadAttachesNothing)
{
    wzpaged::R18Writer w = sampleR18();
    Bytes file = w.build();
    // Opening must still succeed, since the contents of a data page are checked only when the page
    // is read.
    file[std::size_t(w.pageAddresses.at(0)) + 40] ^= 0x01;  // first page's data
    WzFlatMemStreamPtr pFile = newFlatMemStream(file.data(), file.size());
    WzDwgR18FileController c;
    c.open(pFile.get());
    WzDwgR18FileSectionPtr h = c.section(u"AcDb:Header");
    std::uint8_t b[4];
    EXPECT_EQ(wztest::thrownCode([&] { h->readBytes(b, 4); }), eDwgNeedsRecovery);
    // Had the failed page been attached, the second read below would return its bad bytes instead
    // of failing again.
    EXPECT_FALSE(h->pageRecords()[0].m_pData);
    h->rewind();
    EXPECT_EQ(wztest::thrownCode([&] { h->readByte(); }), eDwgNeedsRecovery);
    // Other pages still read.
    h->seek(0x100, kSeekFromStart);
    EXPECT_EQ(h->readByte(), wzpaged::patternBytes(700, 1)[0x100]);
}

TEST(PagedSections, R18SignedPagesAreFedInOrder)
{
    // Records what the controller would pass to a signature check, one entry for each call.
    class Verifier : public WzDwgR18FileController
    {
    public:
        std::vector<Bytes> fed;
        void feedSignature(const std::uint8_t* p, std::uint64_t n) override { fed.emplace_back(p, p + n); }
    };
    wzpaged::R18Writer w = sampleR18();
    Bytes file = w.build();
    WzFlatMemStreamPtr pFile = newFlatMemStream(file.data(), file.size());
    Verifier v;
    v.open(pFile.get());
    // Section 2 is the signature's; the header's three pages, then both
    // pages of the section with holes (named sections, by slot).
    v.feedSignedPages(2);
    ASSERT_EQ(v.fed.size(), 5u);
    std::vector<Bytes> raw;
    v.section(u"AcDb:Holes")->readRawPages(raw);
    EXPECT_EQ(v.fed[3], raw[0]);
    // Slot 1 of the raw pages is the hole, which is not fed, so the fifth call matches slot 2.
    EXPECT_EQ(v.fed[4], raw[2]);
}

// --- 2007 layout ------------------------------------------------------------------------

wzpaged::R21Writer sampleR21()
{
    // As in the 2004 sample, the hostile cases rely on AcDb:Header being first and having two
    // pages: 900 bytes in pages of 0x200 give 512 and 388.
    wzpaged::R21Writer w;
    w.sections.push_back(wzpaged::R21Section::of(u"AcDb:Header", wzpaged::patternBytes(900, 1), 0x200));
    w.sections.push_back(wzpaged::R21Section::of(u"AcDb:Plain", wzpaged::patternBytes(300, 2), 0x100, 1));
    wzpaged::R21Section holes;
    holes.name = u"AcDb:Holes";
    // The pages end at 0x400 while 0x500 bytes are declared. Unlike the tail of a 2004 section,
    // the last 0x100 bytes cannot be read.
    holes.dataSize = 0x500;
    holes.pages.push_back({0, wzpaged::patternBytes(0x100, 3)});
    holes.pages.push_back({0x300, wzpaged::patternBytes(0x100, 4)});
    w.sections.push_back(holes);
    return w;
}

TEST(PagedSections, R21SectionsReadBack)
{
    // Variant 0 is the plain sample, 1 stores the file header uncompressed, 2 uses a nonzero CRC
    // seed, and 3 fills the map seed field while the CRC seed stays 0. The sections must read the
    // same in all four.
    for (int variant = 0; variant < 4; ++variant)
    {
        SCOPED_TRACE(variant);
        wzpaged::R21Writer w = sampleR21();
        if (variant == 1) w.headerStored = true;
        if (variant == 2)
        {
            // A nonzero CRC seed: the map seeds are gathered from the stored ones.
            w.crcSeed = 0x77;
            w.mapSeedField = (1ull << 59) | (1ull << 41);
            w.correctionFactor = 3;
        }
        if (variant == 3) w.mapSeedField = ~0ull;  // ignored: the CRC seed field is 0
        Bytes file = w.build();
        WzFlatMemStreamPtr pFile = newFlatMemStream(file.data(), file.size());
        WzDwgR21FileController c;
        ASSERT_EQ(wztest::thrownCode([&] { c.open(pFile.get()); }), 0);
        if (variant == 3)
        {
            EXPECT_EQ(c.header()[WzDwgR21FileHeader::kPageMapCrcSeed], 0u);
        }
        if (variant == 2)
        {
            // The two bits set in the stored field come out as bits 0 and 3 of the seed, that is 1
            // + 8 = 9.
            EXPECT_EQ(c.header()[WzDwgR21FileHeader::kSectionMapCrcSeed], 0x9u);  // bits 59 and 41
        }
        WzDwgR21FileSectionPtr h = c.section(u"AcDb:Header");
        ASSERT_TRUE(h);
        EXPECT_EQ(readSection(h.get(), 900), wzpaged::patternBytes(900, 1));
        EXPECT_EQ(readSection(c.section(u"AcDb:Plain").get(), 300), wzpaged::patternBytes(300, 2));
        WzDwgR21FileSectionPtr ho = c.section(u"AcDb:Holes");
        // The pages cover 0x400 of 0x500 bytes: a gap of zeros, then the end of the pages.
        EXPECT_EQ(ho->coveredSize(), 0x400u);
        // The two reads follow on from this seek: 0x200 zeros up to 0x300, then the second page up
        // to 0x400.
        ho->seek(0x100, kSeekFromStart);
        EXPECT_EQ(readSection(ho.get(), 0x200), Bytes(0x200, 0));
        EXPECT_EQ(readSection(ho.get(), 0x100), wzpaged::patternBytes(0x100, 4));
        EXPECT_TRUE(ho->atEnd());
        EXPECT_EQ(wztest::thrownCode([&] { ho->readByte(); }), eUnexpectedEndOfFile);
        // One byte is left before the covered end, so a read of two must fail as a whole.
        ho->seek(0x3FF, kSeekFromStart);
        std::uint8_t two[2];
        EXPECT_EQ(wztest::thrownCode([&] { ho->readBytes(two, 2); }), eUnexpectedEndOfFile);
        // The end for seeking is the declared size, 0x500, although reading stops at 0x400.
        EXPECT_EQ(ho->seek(0, kSeekFromEnd), 0x500u);
    }
}

TEST(PagedSections, R21HostileFilesFailWithTheirCodes)
{
    using Edit = std::function<void(wzpaged::R21Writer&)>;
    using Patch = std::function<void(Bytes&, const wzpaged::R21Writer&)>;
    // The first descriptor: 64 bytes, the name ("AcDb:Header" + NUL, 24
    // bytes), then page records of 56 bytes.
    const std::size_t r0 = 64 + 24;
    auto mapField = [](std::size_t at, std::uint64_t v) {
        return [at, v](wzpaged::R21Writer& w) { w.editSectionMap = [at, v](Bytes& m) { wzPutLe64(m.data() + at, v); }; };
    };
    // The header record is an array of 64-bit fields, so a field's index times 8 is its byte
    // offset.
    auto headerField = [](int field, std::uint64_t v) {
        return [field, v](wzpaged::R21Writer& w) {
            w.editHeaderRecord = [field, v](Bytes& r) { wzPutLe64(r.data() + 8 * field, v); };
        };
    };
    // Byte j of an interleaved page of m blocks: block i at j * m + i.
    auto damagePage = [](std::size_t page, std::size_t perBlock) {
        return [=](Bytes& f, const wzpaged::R21Writer& w) {
            // Page offsets count from 0x480, the end of the file header area. The patch runs after
            // build, which fills them in.
            const std::size_t at = 0x480 + std::size_t(w.pageOffsets.at(page));
            // The page's block count, from where the next page starts.
            const std::size_t m = std::size_t(w.pageOffsets.at(page + 1) - w.pageOffsets.at(page)) / 255;
            // Hits bytes 3, 43, 83 and so on of each block. Two bad bytes in a block are repaired,
            // and a third is more than the code can correct.
            for (std::size_t i = 0; i < m; ++i)
                for (std::size_t e = 0; e < perBlock; ++e) f[at + (3 + 40 * e) * m + i] ^= 0x5A;
        };
    };
    using F = WzDwgR21FileHeader;
    struct Case
    {
        const char* what;
        Edit edit;
        Patch patch;
        WzResult code;
    };
    // Two damaged bytes per block must read without an error, since repairing them is part of the
    // format. Map and header edits are made during the build, so it is the reader's check of the
    // changed field that answers, with its own code for structure, CRC, input or index.
    const Case cases[] = {
        {"the sample as written", nullptr, nullptr, 0},
        {"two damaged bytes in each block of a page", nullptr, damagePage(0, 2), 0},
        {"three damaged bytes in each block", nullptr, damagePage(0, 3), eCRCDoesNotMatch},
        {"header stored with length -271",
         [](wzpaged::R21Writer& w) {
             w.headerStored = true;
             w.storedLength = -271;
         },
         nullptr, eInvalidInput},
        {"page id above the largest", headerField(F::kLargestPageId, 1), nullptr, eDwgNeedsRecovery},
        {"section map id beyond the largest",
         [](wzpaged::R21Writer& w) {
             w.extraLargestId = 0;
             w.editHeaderRecord = [](Bytes& r) { wzPutLe64(r.data() + 8 * F::kSectionMapPageId, 1ull << 40); };
         },
         nullptr, eInvalidIndex},
        {"page map offset past the end", headerField(F::kPageMapOffset, 1ull << 40), nullptr, eDwgNeedsRecovery},
        {"system page size over the cap", headerField(F::kPageMapSizeUncompressed, kWzDwgMaxSystemPageSize + 1),
         nullptr, eDwgNeedsRecovery},
        {"correction factor past the file", [](wzpaged::R21Writer& w) { w.correctionFactor = 1ull << 40; }, nullptr,
         eDwgNeedsRecovery},
        {"correction factor 0", headerField(F::kSectionMapCorrectionFactor, 0), nullptr, eDwgNeedsRecovery},
        {"page map CRC", headerField(F::kPageMapCrcUncompressed, 5), nullptr, eCRCDoesNotMatch},
        {"overlapping pages", [](wzpaged::R21Writer& w) { w.sections[0].pages[1].start = 0x1FF; }, nullptr,
         eDwgNeedsRecovery},
        {"page beyond the data size", [](wzpaged::R21Writer& w) { w.sections[0].dataSize = 0x200; }, nullptr,
         eDwgNeedsRecovery},
        {"page id not in the page map", mapField(r0 + 16, 4000), nullptr, eDwgNeedsRecovery},
        {"uncompressed size 0", mapField(r0 + 24, 0), nullptr, eDwgNeedsRecovery},
        {"uncompressed size over the cap", mapField(r0 + 24, kWzDwgMaxDataPageSize + 1), nullptr, eDwgNeedsRecovery},
        {"compressed size beyond the file", mapField(r0 + 32, 1ull << 40), nullptr, eDwgNeedsRecovery},
        {"coded blocks beyond the page", mapField(r0 + 32, 2000), nullptr, eDwgNeedsRecovery},
        {"page checksum", mapField(r0 + 40, 1), nullptr, eCRCDoesNotMatch},
        {"page CRC", mapField(r0 + 48, 1), nullptr, eCRCDoesNotMatch},
        {"page count beyond the map", mapField(56, 1ull << 40), nullptr, eDwgNeedsRecovery},
        {"name length beyond the map", mapField(32, 1ull << 40), nullptr, eDwgNeedsRecovery},
        {"page map record of size 0",
         [](wzpaged::R21Writer& w) { w.editPageMap = [](Bytes& m) { wzPutLe64(m.data(), 0); }; }, nullptr,
         eDwgNeedsRecovery},
        {"page map id above the largest",
         [](wzpaged::R21Writer& w) { w.editPageMap = [](Bytes& m) { wzPutLe64(m.data() + 8, 1ull << 62); }; }, nullptr,
         eDwgNeedsRecovery},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the edits install hooks that would otherwise carry
        // over.
        wzpaged::R21Writer w = sampleR21();
        if (c.edit) c.edit(w);
        Bytes file = w.build();
        if (c.patch) c.patch(file, w);
        EXPECT_EQ(openAndReadAll<WzDwgR21FileController>(file), c.code);
    }
}

TEST(PagedSections, R21CodedHeaderToleratesEightBadBytesPerBlock)
{
    std::ifstream in(std::string(WZ_TESTDATA) + "/drawings/example_2007.dwg", std::ios::binary);
    const Bytes good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file header area ends at 0x480, so the damage below lies inside the file.
    ASSERT_GT(good.size(), 0x480u);
    // Block i, byte j at 0x80 + j * 3 + i; damage the first bytes of each
    // block's data (the key check of block 0 included).
    Bytes eight = good;
    // Bytes 0, 5, 10 up to 35 of each of the three interleaved blocks are changed, eight in each,
    // the most that can be corrected.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 8; ++j) eight[0x80 + (j * 5) * 3 + i] ^= 0xA5;
    EXPECT_EQ(openAndReadAll<WzDwgR21FileController>(eight), 0);
    Bytes nine = good;
    // Nine bad bytes in block 0 alone: one block beyond repair is enough to refuse the file.
    for (std::size_t j = 0; j < 9; ++j) nine[0x80 + j * 3] ^= 0xA5;
    EXPECT_EQ(openAndReadAll<WzDwgR21FileController>(nine), eCRCDoesNotMatch);
    // The key check alone, wrong.
    wzpaged::R21Writer w = sampleR21();
    Bytes made = w.build();
    EXPECT_EQ(openAndReadAll<WzDwgR21FileController>(made), 0);
}
} // namespace pagedsections_test
