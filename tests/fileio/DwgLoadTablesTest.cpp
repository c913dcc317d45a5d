// Hand-made cases of the DWG read: the dispatch by the first bytes, the
// CRC-16 stream and the file header's XOR by locator count, object maps,
// record sizes, previews, the load queue, missing paged sections, and
// damaged copies of real drawings.

#include "DwgLoadFixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>

#include "database/audit/WzDbAuditInfo.h"
#include "fileio/WzDbReadFile.h"
#include "fileio/WzDwgFileLoader.h"
#include "database/filing/WzDwgFileStream.h"
#include "fileio/WzDwgPagedLoaders.h"
#include "database/filing/WzStreamWithCrc.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/streams/WzStreamBuf.h"

namespace dwgload_tables_test
{
using Bytes = std::vector<std::uint8_t>;

Bytes fileBytes(const std::string& path)
{
    return wztest::readTestFile(path);
}

// CRC-16/ARC bit by bit (reflected 0xA001), independent of the table form.
std::uint16_t crcBitwise(std::uint16_t crc, const Bytes& bytes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

// Appends a modular char (7 bits a byte, low group first).
void putModular(Bytes& out, std::uint64_t v)
{
    do
    {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        out.push_back(b);
    } while (v);
}

// Appends a signed modular char (the last byte: 6 bits and the sign at 0x40).
void putSignedModular(Bytes& out, std::int64_t value)
{
    std::uint64_t v = value < 0 ? std::uint64_t(-value) : std::uint64_t(value);
    while (v >= 0x40)
    {
        out.push_back(std::uint8_t(0x80 | (v & 0x7F)));
        v >>= 7;
    }
    out.push_back(std::uint8_t(v | (value < 0 ? 0x40 : 0)));
}

// One object map section: big-endian size, the pairs, two CRC bytes.
void putMapSection(Bytes& out, const std::vector<std::pair<std::uint64_t, std::int64_t>>& pairs)
{
    Bytes body;
    for (const auto& [h, a] : pairs)
    {
        putModular(body, h);
        putSignedModular(body, a);
    }
    const std::size_t s = body.size() + 2;
    out.push_back(std::uint8_t(s >> 8));
    out.push_back(std::uint8_t(s & 0xFF));
    out.insert(out.end(), body.begin(), body.end());
    out.push_back(0);
    out.push_back(0);
}

class DwgLoadTablesTest : public DwgLoadFixture
{
protected:
    // A loader of the 13-2000 format over a new empty database.
    WzSmartPtr<WzDwgFileLoader> newLoader(int version = 23)
    {
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(false).get()));
        WzRxObjectPtr p = wzDbClassDesc(WzDbClass::WzDwgFileLoader)->createObject();
        WzSmartPtr<WzDwgFileLoader> pLoader(dynamic_cast<WzDwgFileLoader*>(p.get()));
        pLoader->setDatabase(m_pDb.get());
        pLoader->setVersion(version, 0);
        return pLoader;
    }
    WzDbDatabasePtr m_pDb;
};

// --- dispatch ----------------------------------------------------------------------

TEST_F(DwgLoadTablesTest, DispatchByTheFirstBytes)
{
    struct Case
    {
        const char* head;
        bool recover;
        const char* loader;  // class name, or null for an error
        WzResult error;
        int version;
        std::uint64_t position = 0;  // where the loader's stream stands
    };
    const Case cases[] = {
        {"AC1012", false, "WzDwgFileLoader", 0, 19},
        {"AC1014", false, "WzDwgFileLoader", 0, 21},
        {"AC1015", false, "WzDwgFileLoader", 0, 23},
        {"AC1015", true, "WzDwgRecover", 0, 23},
        {"AC1012", true, "WzDwgRecover", 0, 19},
        {"AC1018", false, "WzDwgR18FileLoader", 0, 25},
        {"AC402b", false, "WzDwgR18FileLoader", 0, 25},
        {"AC1018", true, "WzDwgR18FileLoader", 0, 25},
        {"AC1021", false, "WzDwgR21FileLoader", 0, 27},
        {"AC701a", true, "WzDwgR21FileLoader", 0, 26},
        {"AC1024", false, "WzDwgR24FileLoader", 0, 29},
        {"AC1027", false, "WzDwgR24FileLoader", 0, 31},
        {"AC1032", true, "WzDwgR24FileLoader", 0, 33},
        {"AC1016", false, nullptr, eInvalidFileVersion, 0},
        {"AC1009", false, "WzDwgR12Loader", 0, 16},
        {"AC1001", false, "WzDwgR12Loader", 0, 8},
        {"AC1.50", false, nullptr, eUnsupportedEarlyDwgVersion, 0},
        {"AC2.10", false, nullptr, eUnsupportedEarlyDwgVersion, 0},
        {"ac1015", false, "WzDbDxfLoader", 0, 33},  // not a DWG signature: ASCII DXF
        // Binary DXF (the sentinel without regard to case): after its 22 bytes.
        {"AutoCAD Binary DXF", false, "WzDbDxfLoader", 0, 33, 22},
        {"autocad BINARY dxf", true, "WzDbDxfLoader", 0, 33, 22},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.head) + (c.recover ? " recover" : ""));
        Bytes bytes(64, 0);
        std::memcpy(bytes.data(), c.head, std::strlen(c.head));
        WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
        WzDbFilerControllerPtr pLoader;
        const WzResult code = wztest::thrownCode([&] { pLoader = createLoaderForStream(pStream.get(), c.recover); });
        if (!c.loader)
        {
            EXPECT_EQ(code, c.error);
            continue;
        }
        ASSERT_EQ(code, 0);
        EXPECT_EQ(wztest::narrow(pLoader->dynamicClass()->className()), c.loader);
        EXPECT_EQ(pLoader->version(), c.version);
        EXPECT_EQ(pLoader->stream(), pStream.get());
        EXPECT_EQ(pStream->position(), c.position);
    }
    // A stream shorter than 24 bytes fails in its read.
    Bytes shortFile = {'A', 'C', '1', '0', '1', '5'};
    WzFlatMemStreamPtr pShort = newFlatMemStream(shortFile.data(), shortFile.size());
    EXPECT_NE(wztest::thrownCode([&] { createLoaderForStream(pShort.get(), false); }), 0);
}

// --- CRC ---------------------------------------------------------------------------

TEST_F(DwgLoadTablesTest, CrcStreamKeepsCrc16ArcAndChecksItsRemainder)
{
    Bytes data = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    WzFlatMemStreamPtr pMem = newFlatMemStream(data.data(), data.size());
    WzStreamWithCrc16Ptr pCrc = newCrcStream(pMem.get());
    std::uint8_t buf[9];
    pCrc->readBytes(buf, 9);
    EXPECT_EQ(pCrc->crc(), 0xBB3D);  // the published check value of CRC-16/ARC

    // Random data with a seed, read byte by byte and in blocks, against the
    // bitwise form; the stored CRC read through the stream leaves 0.
    std::mt19937 rng(7);
    Bytes record(300);
    for (auto& b : record) b = std::uint8_t(rng());
    const std::uint16_t want = crcBitwise(0xC0C1, record, record.size());
    record.push_back(std::uint8_t(want & 0xFF));
    record.push_back(std::uint8_t(want >> 8));
    for (bool blocks : {false, true})
    {
        WzFlatMemStreamPtr p = newFlatMemStream(record.data(), record.size());
        WzStreamWithCrc16Ptr s = newCrcStream(p.get());
        s->setCrc(0xC0C1);
        Bytes got(record.size());
        if (blocks)
            s->readBytes(got.data(), std::uint32_t(got.size()));
        else
            for (auto& b : got) b = s->readByte();
        EXPECT_EQ(s->crc(), 0);
        EXPECT_EQ(wztest::thrownCode([&] { s->checkRemainder(); }), 0);
    }
    record[17] ^= 0x10;
    WzFlatMemStreamPtr p = newFlatMemStream(record.data(), record.size());
    WzStreamWithCrc16Ptr s = newCrcStream(p.get());
    s->setCrc(0xC0C1);
    Bytes got(record.size());
    s->readBytes(got.data(), std::uint32_t(got.size()));
    EXPECT_EQ(wztest::thrownCode([&] { s->checkRemainder(); }), eCRCDoesNotMatch);
}

TEST_F(DwgLoadTablesTest, FileHeaderCrcIsXoredByLocatorCount)
{
    const std::map<int, std::uint16_t> xorOf = {{3, 0xA598}, {4, 0x8101}, {5, 0x3CC4}, {6, 0x8461}, {7, 0}};
    for (const auto& [count, mask] : xorOf)
    {
        SCOPED_TRACE(count);
        Bytes file(25, 0);
        std::memcpy(file.data(), "AC1015", 6);
        file[21] = std::uint8_t(count);
        for (int i = 0; i < count; ++i)
        {
            const std::uint8_t loc[9] = {std::uint8_t(i), std::uint8_t(0x40 + i), 0, 0, 0, 0x10, 0, 0, 0};
            file.insert(file.end(), loc, loc + 9);
        }
        const std::uint16_t crc = std::uint16_t(crcBitwise(0, file, file.size()) ^ mask);
        file.push_back(std::uint8_t(crc & 0xFF));
        file.push_back(std::uint8_t(crc >> 8));
        file.resize(file.size() + 64, 0);
        WzDwgR13FileHeader header;
        WzFlatMemStreamPtr p = newFlatMemStream(file.data(), file.size());
        EXPECT_EQ(wztest::thrownCode([&] { readDwgR13FileHeader(p.get(), header); }), 0);
        EXPECT_EQ(header.m_sections.m_locators[2].m_address, 0x42u);
        file[25 + 9 + 1] ^= 1;  // a locator's address
        WzFlatMemStreamPtr q = newFlatMemStream(file.data(), file.size());
        EXPECT_EQ(wztest::thrownCode([&] { readDwgR13FileHeader(q.get(), header); }), eCRCDoesNotMatch);
    }
}

// --- object maps -------------------------------------------------------------------

TEST_F(DwgLoadTablesTest, ObjectMapAddsDeltasPerSectionAndRefusesAddressesOutsideTheObjects)
{
    auto pLoader = newLoader();
    Bytes map;
    // Handles 1, 2, 3 at 100, 150, 130; handle 5 at a negative address and
    // handle 6 past the objects data are refused.
    putMapSection(map, {{1, 100}, {1, 50}, {1, -20}, {2, -140}, {1, 1000}});
    // Every section starts from 0 again.
    putMapSection(map, {{7, 40}, {1, 0}});
    putMapSection(map, {});  // size 2: the end
    putMapSection(map, {{9, 10}});  // never reached
    WzFlatMemStreamPtr pStream = newFlatMemStream(map.data(), map.size());
    pLoader->setStream(pStream.get());
    pLoader->m_locators[WzDwgFileSectionsInfo::kObjectMap] = {0, std::uint32_t(map.size())};
    pLoader->setObjectsStream(pStream.get(), 500);
    pLoader->loadObjectMap();

    auto addressOf = [&](std::uint64_t handle) -> std::int64_t {
        const WzDbObjectId id = m_pDb->objectIdForHandle(WzDbHandle(handle), false);
        if (id.isNull() || !id.stub()->isSet(WzDbStub::kResolverLoad)) return -1;
        auto* pResolver = dynamic_cast<WzObjLoadResolver*>(id.stub()->object());
        return pResolver ? std::int64_t(pResolver->address()) : -1;
    };
    EXPECT_EQ(addressOf(1), 100);
    EXPECT_EQ(addressOf(2), 150);
    EXPECT_EQ(addressOf(3), 130);
    EXPECT_EQ(addressOf(5), -1);
    EXPECT_EQ(addressOf(6), -1);
    EXPECT_EQ(addressOf(7), 40);
    EXPECT_EQ(addressOf(8), 40);
    EXPECT_EQ(addressOf(9), -1);
    EXPECT_EQ(pLoader->counts().m_mapEntries, 5u);
    EXPECT_EQ(pLoader->counts().m_refusedEntries, 2u);
}

TEST_F(DwgLoadTablesTest, ObjectMapSectionsOutsideTheirBoundsNeedRecovery)
{
    struct Case
    {
        const char* what;
        Bytes map;
        std::uint32_t locatorSize;
        WzResult code;
    };
    Bytes sizeOne = {0x00, 0x01, 0, 0};
    Bytes pastLocator;
    putMapSection(pastLocator, {{1, 10}, {1, 10}, {1, 10}});
    Bytes overlong;
    putMapSection(overlong, {{1, 10}});
    overlong.push_back(0xFF);  // an 11-byte modular handle follows in a second section
    Bytes eleven = {0x00, 0x0F};
    for (int i = 0; i < 10; ++i) eleven.push_back(0x81);
    eleven.push_back(0x01);
    eleven.push_back(0x0A);
    eleven.push_back(0);
    eleven.push_back(0);
    const Case cases[] = {
        {"size field 1", sizeOne, 4, eDwgNeedsRecovery},
        {"section past the locator's size", pastLocator, 6, eDwgNeedsRecovery},
        {"modular handle of 11 bytes", eleven, std::uint32_t(eleven.size()), eDwgNeedsRecovery},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto pLoader = newLoader();
        Bytes map = c.map;
        WzFlatMemStreamPtr pStream = newFlatMemStream(map.data(), map.size());
        pLoader->setStream(pStream.get());
        pLoader->m_locators[WzDwgFileSectionsInfo::kObjectMap] = {0, c.locatorSize};
        pLoader->setObjectsStream(pStream.get(), 1000);
        EXPECT_EQ(wztest::thrownCode([&] { pLoader->loadObjectMap(); }), c.code);
    }
}

// --- record sizes ------------------------------------------------------------------

TEST_F(DwgLoadTablesTest, RecordSizesTakeTwoWordsBefore2010AndFiveFrom2010)
{
    // A size of 3 words (value 0x40000000 > the bytes left) and one of 2
    // words within the data: the 3-word size needs recovery before 2010;
    // from 2010 it is read and found too large for the file.
    struct Case
    {
        int version;
        Bytes record;
        WzResult code;
    };
    const Bytes threeWords = {0x00, 0x80, 0x00, 0x80, 0x01, 0x00, 0, 0, 0, 0};
    const Case cases[] = {
        {23, threeWords, eDwgNeedsRecovery},
        {29, threeWords, eDwgNeedsRecovery},
        {23, {0x05, 0x00, 1, 2, 3, 4, 5, 0, 0}, eCRCDoesNotMatch},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        auto pLoader = newLoader(c.version);
        Bytes bytes = c.record;
        WzFlatMemStreamPtr pMem = newFlatMemStream(bytes.data(), bytes.size());
        WzStreamWithCrc16Ptr pCrc = newCrcStream(pMem.get());
        pLoader->setObjectsStream(pCrc.get(), bytes.size());
        EXPECT_EQ(wztest::thrownCode([&] { pLoader->readObjectRecord(0); }), c.code);
    }
    // In recover mode a record too long for the file is cut to the bytes
    // left; one starting fewer than 3 bytes before the end gives no object.
    auto pLoader = newLoader(23);
    WzDbAuditInfo report;
    pLoader->setAuditInfo(&report);
    Bytes tail = {0x40, 0x00, 0};
    WzFlatMemStreamPtr pMem = newFlatMemStream(tail.data(), tail.size());
    pLoader->setObjectsStream(pMem.get(), tail.size());
    WzDbObjectPtr pObject;
    EXPECT_EQ(wztest::thrownCode([&] { pObject = pLoader->readObjectRecord(0); }), 0);
    EXPECT_FALSE(pObject);
    EXPECT_EQ(report.errorCount(), 1);
    // Addresses at or past the objects data give no object.
    EXPECT_FALSE(pLoader->readObjectRecord(3));
}

// A record's end as the loader checks it after a clean read.
class EndCheckingLoader : public WzDwgFileLoader
{
public:
    using WzDwgFileLoader::checkRecordEnd;
};

// Bits written most significant first, as DWG records hold them.
struct BitWriter
{
    Bytes bytes;
    std::uint64_t bits = 0;
    void put(std::uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i, ++bits)
        {
            if (bits % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= std::uint8_t(0x80 >> (bits % 8));
        }
    }
};

TEST_F(DwgLoadTablesTest, HandleBitsLeftAtARecordsEndAreTakenAsPaddingOnlyBelowAByte)
{
    // An 8-byte 2000 record: object type 0 (BS code 2), the data part's size
    // in bits, data bits up to it, then the handle part. Fewer than 8 bits
    // left there are padding; 9 bits hold one more (unread) handle, which is
    // read and makes the record incomplete.
    struct Case
    {
        std::uint64_t handleBits;
        std::uint64_t handleBitsRead;
        std::uint32_t incomplete;
    };
    const Case cases[] = {{3, 0, 0}, {7, 0, 0}, {8, 8, 1}, {9, 8, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.handleBits);
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(false).get()));
        WzSmartPtr<EndCheckingLoader> pLoader = WzRxObjectImpl<EndCheckingLoader>::createObject();
        pLoader->setDatabase(m_pDb.get());
        pLoader->setVersion(23, 0);
        const std::uint64_t dataEnd = 64 - c.handleBits;
        BitWriter w;
        w.put(2, 2); // type: BS code 2 (zero)
        for (int i = 0; i < 4; ++i) w.put((dataEnd >> (8 * i)) & 0xFF, 8);
        while (w.bits < 64) w.put(0, 1);
        WzUInt8Array record;
        for (std::uint8_t b : w.bytes) record.append(b);
        WzDwgFileSplitStream s;
        s.openRead(record, pLoader.get());
        ASSERT_TRUE(s.isSplitMode());
        EXPECT_EQ(s.readObjectType(), 0);
        s.partition();
        while (s.bitsLeft() > 0) s.readBool();
        const std::uint64_t before = s.handlePart().bitPosition();
        EXPECT_EQ(before, dataEnd);
        pLoader->checkRecordEnd(s, nullptr);
        EXPECT_EQ(s.handlePart().bitPosition() - before, c.handleBitsRead);
        EXPECT_EQ(pLoader->counts().m_incomplete, c.incomplete);
    }
}

// A stream claiming far more bytes than it holds, as a paged section whose
// descriptor declares a huge size does: the bytes it does not hold read as
// zeros. It counts the bytes handed out.
class ClaimingStream : public WzStreamBuf
{
public:
    Bytes m_head;
    std::uint64_t m_claimed = 0, m_pos = 0, m_handedOut = 0;
    std::uint64_t position() override { return m_pos; }
    std::uint64_t size() override { return m_claimed; }
    bool atEnd() override { return m_pos >= m_claimed; }
    std::uint64_t seek(std::int64_t offset, std::int32_t origin) override
    {
        const std::int64_t base = origin == 0 ? 0 : origin == 1 ? std::int64_t(m_pos) : std::int64_t(m_claimed);
        if (base + offset < 0 || std::uint64_t(base + offset) > m_claimed) throw WzError(eUnexpectedEndOfFile);
        return m_pos = std::uint64_t(base + offset);
    }
    std::uint8_t readByte() override
    {
        std::uint8_t b = 0;
        readBytes(&b, 1);
        return b;
    }
    void readBytes(void* pDest, std::uint32_t n) override
    {
        if (n > m_claimed - m_pos) throw WzError(eUnexpectedEndOfFile);
        auto* d = static_cast<std::uint8_t*>(pDest);
        for (std::uint32_t i = 0; i < n; ++i, ++m_pos) d[i] = m_pos < m_head.size() ? m_head[m_pos] : 0;
        m_handedOut += n;
    }
};

TEST_F(DwgLoadTablesTest, SizesBeyondWhatAPagedFileCanHoldAreRefusedBeforeReading)
{
    // A 1 GB record (2-word size 0x3FFFFFFF), a 2 GB record of the 2010
    // form, a 3 GB block and a 2 GB text, in a stream that claims 1 TB while
    // the file is 4 KB (so at most 1 MB of expanded data).
    struct Case
    {
        const char* what;
        int version;
        Bytes head;
        int kind;  // 0 record, 1 block, 2 text
        WzResult code;
    };
    const Case cases[] = {
        {"record before 2010", 24, {0xFF, 0xFF, 0xFF, 0x7F}, 0, eDwgNeedsRecovery},
        {"record from 2010", 29, {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00}, 0, eDwgNeedsRecovery},
        {"block", 24, {}, 1, eInvalidInput},
        {"text", 24, {0x00, 0x00, 0x00, 0x80}, 2, eObjectImproperlyRead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto pLoader = newLoader(c.version);
        WzSmartPtr<ClaimingStream> pStream = WzRxObjectImpl<ClaimingStream>::createObject();
        pStream->m_head = c.head;
        pStream->m_claimed = std::uint64_t(1) << 40;
        pLoader->setDataLimit(4096 * 256);
        pLoader->setStream(pStream.get());
        pLoader->setObjectsStream(pStream.get(), pStream->m_claimed);
        EXPECT_EQ(wztest::thrownCode([&] {
                      if (c.kind == 0) pLoader->readObjectRecord(0);
                      else if (c.kind == 1) pLoader->readBlock(std::int64_t(3) << 30);
                      else pLoader->readText32();
                  }),
                  c.code);
        EXPECT_LT(pStream->m_handedOut, 16u);
    }
}

// --- preview -----------------------------------------------------------------------

TEST_F(DwgLoadTablesTest, PreviewReadsOneToThreeEntries)
{
    // The preview at 0x40: sentinel, overall size, count, entries; the parts
    // follow at 0x100.
    auto makeFile = [](const std::vector<std::uint8_t>& codes, std::uint32_t partStart) {
        Bytes file(0x200, 0);
        std::size_t p = 0x40 + 16 + 4;
        file[p++] = std::uint8_t(codes.size());
        std::uint32_t start = partStart;
        for (std::uint8_t code : codes)
        {
            file[p++] = code;
            for (int k = 0; k < 4; ++k) file[p++] = std::uint8_t(start >> (8 * k));
            const std::uint32_t size = 8;
            for (int k = 0; k < 4; ++k) file[p++] = std::uint8_t(size >> (8 * k));
            for (std::uint32_t i = 0; i < size && start + i < file.size(); ++i) file[start + i] = code;
            start += 8;
        }
        return file;
    };
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> codes;
        std::uint32_t partStart;
        std::uint32_t header, bmp, wmf, png;
    };
    const Case cases[] = {
        {"three", {1, 2, 6}, 0x100, 8, 8, 0, 8},
        {"four are not read", {1, 2, 3, 6}, 0x100, 0, 0, 0, 0},
        {"a repeated code keeps the first", {2, 2}, 0x100, 0, 8, 0, 0},
        {"an unknown code reads nothing", {1, 9}, 0x100, 0, 0, 0, 0},
        {"a part past the end reads nothing", {1}, 0x1FC, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto pLoader = newLoader();
        Bytes file = makeFile(c.codes, c.partStart);
        WzFlatMemStreamPtr pStream = newFlatMemStream(file.data(), file.size());
        pLoader->setStream(pStream.get());
        pLoader->setPreviewAddress(0x40);
        WzDwgPreview preview;
        pLoader->readPreviewSection(preview);
        EXPECT_EQ(preview.m_header.length(), c.header);
        EXPECT_EQ(preview.m_bmp.length(), c.bmp);
        EXPECT_EQ(preview.m_wmf.length(), c.wmf);
        EXPECT_EQ(preview.m_png.length(), c.png);
        if (c.bmp)
        {
            EXPECT_EQ(preview.m_bmp[0], 2);
        }
    }
}

// --- the load queue -----------------------------------------------------------------

TEST_F(DwgLoadTablesTest, LoadQueueTakesAnOwnedObjectOnceAndRefusesAnIdBeingRead)
{
    auto pLoader = newLoader();
    const WzDbObjectId a = m_pDb->objectIdForHandle(WzDbHandle(0x50), true);
    const WzDbObjectId b = m_pDb->objectIdForHandle(WzDbHandle(0x51), true);
    pLoader->handleReference(a, WzDb::kHardOwnershipRef);
    pLoader->handleReference(b, WzDb::kSoftPointerRef);  // not ownership: not queued
    pLoader->handleReference(a, WzDb::kSoftOwnershipRef);  // met twice: queued once
    EXPECT_EQ(pLoader->loadQueue().length(), 1u);
    WzDbFilerController::QueuedId next;
    EXPECT_TRUE(pLoader->takeQueued(next));
    EXPECT_EQ(next.m_pStub, a.stub());
    EXPECT_FALSE(pLoader->takeQueued(next));

    // An id already being read (an owner cycle) is not read again inside its
    // own read: 169.
    a.stub()->setFlags(WzDbStub::kLoading | WzDbStub::kResolverLoad);
    EXPECT_EQ(wztest::thrownCode([&] { pLoader->loadPendingObject(a.stub(), 0); }), eDwgNeedsRecovery);
}

TEST_F(DwgLoadTablesTest, PartialReadReadsOnOpenAndTheRestWhenFinished)
{
    const std::string path = testdata() + "/drawings/example_2000.dwg";
    WzRxObjectPtr p = m_services.readFile(WzString(reinterpret_cast<const char16_t*>(
                                              std::u16string(path.begin(), path.end()).c_str())),
                                          1);
    WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(p.get()));
    ASSERT_TRUE(pDb);
    ASSERT_TRUE(pDb->impl()->m_pFilerController);
    // The block table is read when opened; the model-space block is still
    // waiting for its first open.
    const WzDbObjectId table = pDb->blockTableId();
    ASSERT_FALSE(table.isNull());
    EXPECT_TRUE(table.open(WzDb::kForRead));
    pDb->finishLoading();
    EXPECT_FALSE(pDb->impl()->m_pFilerController);
    const WzDwgLoadCounts& c = pDb->impl()->m_loadCounts;
    EXPECT_EQ(c.m_read, c.m_mapEntries);
    EXPECT_EQ(c.m_failed, 0u);
    // Nothing is pending any more.
    EXPECT_TRUE(pDb->modelSpaceBlockId().open(WzDb::kForRead));
}

// --- missing sections of paged files ----------------------------------------------

// A 2004 loader that finds no section of one name.
class MissingSectionLoader : public WzDwgR18FileLoader
{
public:
    explicit MissingSectionLoader(const char16_t* pMissing) : m_missing(pMissing) {}

protected:
    WzStreamBuf* pagedSection(const WzString& name) override
    {
        return name == m_missing ? nullptr : WzDwgR18FileLoader::pagedSection(name);
    }
    WzString m_missing;
};

TEST_F(DwgLoadTablesTest, MissingPagedSectionsNeedRecoveryOrFailItInRecoverMode)
{
    struct Case
    {
        const char16_t* section;
        bool recover;
        WzResult code;
        int errors;
    };
    const Case cases[] = {
        {u"AcDb:Handles", false, eDwgNeedsRecovery, 0},
        {u"AcDb:Handles", true, eRecoveryFailed, 1},
        {u"AcDb:AcDbObjects", false, eDwgNeedsRecovery, 0},
        {u"AcDb:Header", true, eRecoveryFailed, 1},
        {u"AcDb:Classes", false, eDwgNeedsRecovery, 0},
        // Reported, the load goes on; the records of the drawing's own
        // classes are then reported one by one.
        {u"AcDb:Classes", true, 0, -1},
        {u"AcDb:Template", false, 0, 0},  // optional
        {u"AcDb:SummaryInfo", false, 0, 0},
    };
    const Bytes file = fileBytes(testdata() + "/drawings/example_2004.dwg");
    ASSERT_FALSE(file.empty());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.section)) + (c.recover ? " recover" : ""));
        Bytes bytes = file;
        WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
        WzSmartPtr<MissingSectionLoader> pLoader = WzRxObjectImpl<MissingSectionLoader>::createObject(c.section);
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(false).get()));
        WzDbAuditInfo report;
        pLoader->setStream(pStream.get());
        pLoader->setVersion(25, 0);
        if (c.recover) pLoader->setAuditInfo(&report);
        const WzResult code = wztest::thrownCode([&] {
            pLoader->startLoading(pDb.get(), nullptr);
            pLoader->loadObjects();
        });
        EXPECT_EQ(code, c.code);
        if (c.errors >= 0)
        {
            EXPECT_EQ(report.errorCount(), c.errors);
        }
        else
            EXPECT_GT(report.errorCount(), 1);
        if (c.recover)
        {
            // The first error line (after the "Recover .dwg file." information).
            const auto& lines = report.reportLines();
            const auto firstError = std::find_if(lines.begin(), lines.end(), [](const WzAuditReportLine& l) {
                return l.kind == WzAuditReportLine::kError;
            });
            ASSERT_NE(firstError, lines.end());
            const WzAuditReportLine& first = *firstError;
            EXPECT_EQ(wztest::narrow(first.value),
                      "File section \"" + wztest::narrow(WzString(c.section)) + "\" has invalid data");
            EXPECT_EQ(wztest::narrow(first.defaultValue), "Failed");
        }
        pDb->impl()->m_pFilerController = nullptr;
        pLoader->releaseReference();  // the reference the database held
    }
}

// --- damaged copies -----------------------------------------------------------------

TEST_F(DwgLoadTablesTest, DamagedCopiesEndLoadedOrWithAnError)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("wz-dwgload-damaged-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::mt19937 rng(2026);
    int loaded = 0, refused = 0;
    for (const char* name : {"example_2000.dwg", "example_r14.dwg", "example_2004.dwg", "example_2007.dwg",
                             "example_2018.dwg", "2010/Line.dwg"})
    {
        const Bytes original = fileBytes(testdata() + "/drawings/" + name);
        ASSERT_FALSE(original.empty()) << name;
        std::vector<Bytes> copies;
        for (double cut : {0.1, 0.5, 0.9, 0.999}) copies.emplace_back(original.begin(), original.begin() + std::ptrdiff_t(original.size() * cut));
        for (int i = 0; i < 12; ++i)
        {
            Bytes copy = original;
            // A few bytes flipped in one region: the file start, the middle
            // (records) or the end (object map, paged maps).
            const std::size_t base = i % 3 == 0 ? 0 : i % 3 == 1 ? copy.size() / 2 : copy.size() * 9 / 10;
            for (int k = 0; k < 1 + i / 3; ++k) copy[(base + rng() % 2048) % copy.size()] ^= std::uint8_t(1 + rng() % 255);
            copies.push_back(std::move(copy));
        }
        for (std::size_t i = 0; i < copies.size(); ++i)
        {
            const fs::path path = folder / ("copy" + std::to_string(i) + ".dwg");
            {
                std::ofstream out(path, std::ios::binary);
                out.write(reinterpret_cast<const char*>(copies[i].data()), std::streamsize(copies[i].size()));
            }
            SCOPED_TRACE(std::string(name) + " copy " + std::to_string(i));
            try
            {
                WzDbDatabasePtr pDb = read(path.string());
                EXPECT_TRUE(pDb);
                ++loaded;
            }
            catch (const WzError&)
            {
                ++refused;
            }
        }
    }
    fs::remove_all(folder);
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded + refused, 90);
}
} // namespace dwgload_tables_test
