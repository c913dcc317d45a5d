// The data-storage section reader: hand-made sections (schemas, inline and
// paged records, the records it must skip), file locators, the data store's
// hand-over rules, and hostile sections that must fail with a clear error.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzFlatFiler.h"
#include "fileio/datastorage/WzDsFileController.h"
#include "database/filing/datastorage/WzDsObjects.h"
#include "DsSectionWriter.h"
#include "runtime/errors/WzError.h"

namespace ds_section_test
{
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}


class DataStorageSectionTest : public DwgLoadFixture
{
protected:
    // Reads the section from offset `lead` of a stream that holds `lead`
    // bytes of something else first, so that positions are relative.
    void read(const Bytes& section, bool keepInFile = false, std::size_t lead = 0)
    {
        m_file.assign(lead, 0xEE);
        m_file.insert(m_file.end(), section.begin(), section.end());
        m_pStream = newFlatMemStream(m_file.data(), m_file.size() - lead, lead);
        m_pStream->seek(std::int64_t(lead), kSeekFromStart);
        WzRxObjectPtr pMade = WzDs::FileController::desc()->createObject();
        m_pReader = WzSmartPtr<WzDs::FileController>(dynamic_cast<WzDs::FileController*>(pMade.get()));
        ASSERT_TRUE(m_pReader);
        m_pReader->setDataStore(&m_store);
        m_pReader->setStream(m_pStream.get());
        m_pReader->setKeepDataInFile(keepInFile);
        m_pReader->readFile();
    }

    // The error code of reading a section, 0 when it reads.
    int failureOf(const Bytes& section)
    {
        m_store.clear();
        try
        {
            read(section);
        }
        catch (const WzError& e)
        {
            return int(e.code());
        }
        return 0;
    }

    Bytes data(int kind, std::uint64_t handle) { return dstest::streamBytes(m_store.getData(kind, handle).get()); }

    // Thumbnail and ACIS schemas, an unknown third one, and records of each
    // kind inline and paged (pages out of order), with records to skip.
    static dstest::SectionWriter sample()
    {
        dstest::SectionWriter w;
        w.addStandardSchemas();
        dstest::SchemaDef other;
        other.name = "Acme_Private_Schema";
        other.properties = {{1, "Flag", 1, 0, 77, {}}, {8, "Size", 14, 3, 5, {{1, 2, 3}, {4, 5, 6}}}};
        w.schemas.push_back(other);
        w.pairs = {{8, 1}, {8, 0}};
        w.pages = {bytesOf("second-"), bytesOf("first-"), bytesOf("third")};
        w.records.push_back(dstest::record(0x20, 0, bytesOf("PNGDATA")));
        w.records.push_back(dstest::record(0x2A, 1, bytesOf("400 0 1 0")));
        w.records.push_back(dstest::record(0x30, 2, bytesOf("not ours")));
        dstest::RecordDef paged = dstest::record(0x40, 1);
        paged.paged = true;
        paged.pages = {1, 0, 2};
        w.records.push_back(paged);
        dstest::RecordDef pagedOther = dstest::record(0x50, 2);
        pagedOther.paged = true;
        pagedOther.pages = {0};
        w.records.push_back(pagedOther);
        dstest::RecordDef bad = dstest::record(0x60, 1, bytesOf("header says 21"));
        bad.badHeader = true;
        w.records.push_back(bad);
        dstest::RecordDef ignored = dstest::record(0x70, 1, bytesOf("segment zero"));
        ignored.segmentZero = true;
        w.records.push_back(ignored);
        // The last record takes the rest of the segment, padding included.
        dstest::RecordDef last = dstest::record(0x80, 0, bytesOf("tail"));
        last.padding = 9;
        w.records.push_back(last);
        return w;
    }

    Bytes m_file;
    WzFlatMemStreamPtr m_pStream;
    WzSmartPtr<WzDs::FileController> m_pReader;
    WzDsDataStore m_store;
};

TEST_F(DataStorageSectionTest, ReadsSchemasAndRecordsOfAHandMadeSection)
{
    dstest::SectionWriter w = sample();
    ASSERT_NO_THROW(read(w.build(), false, 13));

    ASSERT_EQ(m_store.m_schemas.size(), 3u);
    EXPECT_EQ(wztest::narrow(m_store.m_schemas[0]->m_name), "AcDb_Thumbnail_Schema");
    EXPECT_EQ(m_store.m_schemas[0]->m_dataKind, 0);
    EXPECT_EQ(m_store.m_schemas[1]->m_dataKind, 1);
    EXPECT_EQ(m_store.m_schemas[2]->m_dataKind, -1);
    EXPECT_EQ(m_store.m_schemaMap.size(), 3u);
    EXPECT_EQ(m_store.m_schemaMap[1].get(), m_store.m_schemas[1].get());
    EXPECT_EQ(m_store.m_schemas[1]->m_indexValues, (std::vector<std::int64_t>{4, 5}));

    // Properties: names from the segment's table, types, stored values.
    const auto& props = m_store.m_schemas[1]->m_properties;
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(wztest::narrow(props[0].m_name), "AcDbDs::ID");
    EXPECT_EQ(props[0].m_nameIndex, -1);
    EXPECT_EQ(props[0].m_type, 10);
    ASSERT_EQ(props[0].m_storedValues.size(), 2u);
    EXPECT_EQ(props[0].m_storedValues[1], dstest::SectionWriter::le(7, 8));
    EXPECT_EQ(wztest::narrow(props[1].m_name), "ASM_Data");
    const auto& own = m_store.m_schemas[2]->m_properties;
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].m_value1, 77);
    EXPECT_EQ(own[1].m_value8, 5);
    EXPECT_EQ(own[1].m_valueSize, 3);
    EXPECT_EQ(own[1].m_storedValues, (std::vector<Bytes>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(m_store.m_pairs, (std::vector<std::array<std::int32_t, 3>>{{8, 1, 0}, {8, 0, 0}}));

    // Only the two known kinds are kept; the paged record is its pages in
    // reference order; records without header or in segment 0 are skipped.
    EXPECT_EQ(m_store.handles(0), (std::vector<std::uint64_t>{0x20, 0x80}));
    EXPECT_EQ(m_store.handles(1), (std::vector<std::uint64_t>{0x2A, 0x40}));
    EXPECT_EQ(data(0, 0x20), bytesOf("PNGDATA"));
    EXPECT_EQ(data(1, 0x2A), bytesOf("400 0 1 0"));
    EXPECT_EQ(data(1, 0x40), bytesOf("first-second-third"));
    EXPECT_EQ(data(0, 0x80), bytesOf("tail"));
    // In-memory data is handed over once.
    EXPECT_FALSE(m_store.getData(1, 0x2A));

    // The handle index per schema.
    ASSERT_EQ(m_store.m_search.size(), 3u);
    EXPECT_EQ(m_store.m_search[1].m_schemaIndex, 1);
    EXPECT_EQ(m_store.m_search[1].m_records, (std::vector<std::int64_t>{1, 3, 5, 6}));
    ASSERT_EQ(m_store.m_search[1].m_groups.size(), 1u);
    ASSERT_EQ(m_store.m_search[1].m_groups[0].size(), 4u);
    EXPECT_EQ(m_store.m_search[1].m_groups[0][1].m_handle, 0x40u);
    EXPECT_EQ(m_store.m_search[1].m_groups[0][1].m_records, (std::vector<std::int64_t>{3}));
}

TEST_F(DataStorageSectionTest, LeadingValueDecidesInlineOrPaged)
{
    // Record size 4 + 8 each way: c + 4 equal to the size is inline; one
    // larger is nothing unless it is the paged marker; c = 0xFFFFFFFC would
    // wrap to 0 in 32 bits and pass as inline.
    struct Case
    {
        const char* what;
        std::uint32_t lead;
        std::size_t padding;
        bool kept;
    };
    const Case cases[] = {
        {"c + 4 equal to the size", 8, 8, true},
        {"c + 4 one past the size", 9, 8, false},
        {"c + 4 wraps in 32 bits", 0xFFFFFFFCu, 8, false},
        {"c + 4 wraps to 3", 0xFFFFFFFFu, 8, false},
        {"marker without room for its reference", 0xBB106BB1u, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dstest::SectionWriter w;
        w.addStandardSchemas();
        dstest::RecordDef r = dstest::record(0x99, 1);
        r.rawLead = true;
        r.lead = c.lead;
        r.padding = c.padding;
        w.records.push_back(r);
        m_store.clear();
        const int code = failureOf(w.build());
        if (c.lead == 0xBB106BB1u)
        {
            EXPECT_EQ(code, int(eUnexpectedEndOfFile));
            continue;
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(m_store.hasData(1, 0x99), c.kept);
        if (c.kept)
        {
            EXPECT_EQ(data(1, 0x99), Bytes(8, 0x70));
        }
    }
}

TEST_F(DataStorageSectionTest, NoSchemasSkipsEveryRecord)
{
    dstest::SectionWriter w;
    w.records.push_back(dstest::record(0x20, 0, bytesOf("x")));
    w.records.push_back(dstest::record(0x21, 1, bytesOf("y")));
    ASSERT_EQ(failureOf(w.build()), 0);
    EXPECT_TRUE(m_store.m_schemas.empty());
    EXPECT_EQ(m_store.entryCount(0) + m_store.entryCount(1), 0u);
}

TEST_F(DataStorageSectionTest, FileLocatorsReadOnEveryCallAndStay)
{
    dstest::SectionWriter w = sample();
    ASSERT_NO_THROW(read(w.build(), true, 7));
    ASSERT_EQ(m_store.entryCount(1), 2u);
    EXPECT_TRUE(dynamic_cast<WzDs::DataInFileAsRecord*>(m_store.entries(1).begin()->second.get()));
    EXPECT_TRUE(dynamic_cast<WzDs::DataInFileAsBlob*>(std::next(m_store.entries(1).begin())->second.get()));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        WzStreamBufPtr p = m_store.getData(1, 0x40);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->position(), 0u);
        EXPECT_EQ(dstest::streamBytes(p.get()), bytesOf("first-second-third"));
        EXPECT_EQ(data(1, 0x2A), bytesOf("400 0 1 0"));
    }
    EXPECT_EQ(m_store.entryCount(1), 2u);

    // A locator past the end of its stream fails at the end, holding nothing.
    WzDs::DataInFileAsRecord beyond(std::int64_t(m_file.size()) - 4, 0x7FFFFFFF);
    try
    {
        beyond.openStream(m_store.flatFiler());
        ADD_FAILURE() << "read past the end";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eUnexpectedEndOfFile);
    }
}

TEST_F(DataStorageSectionTest, StoreHandsInMemoryDataOverBeforeLocators)
{
    // One handle: a file locator first, then data in memory. The memory
    // entry is handed over first and removed; then the locator serves.
    dstest::SectionWriter w = sample();
    ASSERT_NO_THROW(read(w.build(), true));
    const Bytes mine = bytesOf("in memory");
    m_store.putBytes(1, 0x2A, mine.data(), mine.size());
    EXPECT_EQ(m_store.entryCount(1), 3u);
    EXPECT_EQ(data(1, 0x2A), mine);
    EXPECT_EQ(data(1, 0x2A), bytesOf("400 0 1 0"));
    EXPECT_EQ(m_store.entryCount(1), 2u);
    EXPECT_FALSE(m_store.getData(1, 0x12345));
    EXPECT_FALSE(m_store.getData(0, 0x2A));
    // A stream handed out stays readable when the store is emptied.
    m_store.putBytes(0, 5, mine.data(), mine.size());
    WzStreamBufPtr p = m_store.getData(0, 5);
    m_store.clearLocatedData();
    EXPECT_EQ(dstest::streamBytes(p.get()), mine);
    try
    {
        m_store.getData(2, 0x20);
        ADD_FAILURE() << "kind 2 accepted";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidIndex);
    }
}

// One change of a sound section and the error it must give.
struct HostileCase
{
    const char* what;
    std::function<void(dstest::SectionWriter&)> prepare;  // before building
    std::function<void(dstest::SectionWriter&, Bytes&)> patch;
    int code;
};

void put32(Bytes& b, std::size_t place, std::uint32_t v)
{
    dstest::SectionWriter::put(b, place, v, 4);
}

TEST_F(DataStorageSectionTest, HostileSectionsFailWithTheirError)
{
    using W = dstest::SectionWriter;
    auto none = [](W&) {};
    const HostileCase cases[] = {
        {"schidx index equal to the entry count", none,
         [](W& w, Bytes& b) { put32(b, w.at["header.schidx"], 6 + 3); }, int(eInvalidIndex)},
        {"datidx index equal to the entry count", none,
         [](W& w, Bytes& b) { put32(b, w.at["header.datidx"], 6 + 3); }, int(eInvalidIndex)},
        {"search index negative", none, [](W& w, Bytes& b) { put32(b, w.at["header.search"], 0xFFFFFFFF); },
         int(eInvalidIndex)},
        {"segment entry count beyond the section", none,
         [](W& w, Bytes& b) { put32(b, w.at["header.segidxCount"], 0x7FFFFFFF); }, int(eUnexpectedEndOfFile)},
        {"segment offset beyond the section", none,
         [](W& w, Bytes& b) { dstest::SectionWriter::put(b, w.at["segidx.entries"] + 12 * 2, 0x10000000000, 8); },
         int(eInvalidIndex)},
        {"segment size past the section's end", none,
         [](W& w, Bytes& b) { put32(b, w.at["segidx.entries"] + 12 * 2 + 8, std::uint32_t(b.size())); },
         int(eInvalidIndex)},
        {"schema count huge", none, [](W& w, Bytes& b) { put32(b, w.at["schidx.count"], 0x10000000); },
         int(eUnexpectedEndOfFile)},
        {"schema count negative", none, [](W& w, Bytes& b) { put32(b, w.at["schidx.count"], 0x80000000); },
         int(eUnexpectedEndOfFile)},
        {"schema name index outside the table", none,
         [](W& w, Bytes& b) { put32(b, w.at["schidx.1"], 3); }, int(eInvalidIndex)},
        {"schema data segment equal to the entry count", none,
         [](W& w, Bytes& b) { put32(b, w.at["schidx.1"] + 4, 9); }, int(eInvalidIndex)},
        {"schema outside its segment", none, [](W& w, Bytes& b) { put32(b, w.at["schidx.1"] + 8, 0x7FFFFFF0); },
         int(eInvalidIndex)},
        {"schema name without terminator within 255 bytes",
         [](W& w) { w.schemas[0].name = std::string(300, 'N'); }, [](W&, Bytes&) {}, int(eInvalidInput)},
        {"name count huge", none, [](W& w, Bytes& b) { put32(b, w.at["schidx.names"], 0x7FFFFFFF); },
         int(eUnexpectedEndOfFile)},
        {"property count huge", none,
         [](W& w, Bytes& b) { dstest::SectionWriter::put(b, w.at["schema.0"] + 2 + 16, 0x7FFF, 2); },
         int(eUnexpectedEndOfFile)},
        {"property name index outside the table", none,
         [](W& w, Bytes& b) { put32(b, w.at["property.1.1"] + 4, 99); }, int(eInvalidIndex)},
        {"value count times value size beyond the section",
         [](W& w) { w.schemas[0].properties[0] = {0, "Big", 14, 0x7FFFFFFF, 0, {{1}}}; }, [](W&, Bytes&) {},
         int(eUnexpectedEndOfFile)},
        {"negative value size", [](W& w) { w.schemas[0].properties[0] = {0, "Neg", 14, -8, 0, {}}; },
         [](W&, Bytes&) {}, int(eUnexpectedEndOfFile)},
        {"record count huge", none, [](W& w, Bytes& b) { put32(b, w.at["datidx.count"], 0x20000000); },
         int(eUnexpectedEndOfFile)},
        {"record segment equal to the entry count", none,
         [](W& w, Bytes& b) { put32(b, w.at["datidx.1"], 9); }, int(eInvalidIndex)},
        {"record header outside its segment", none,
         [](W& w, Bytes& b) { put32(b, w.at["datidx.1"] + 4, 0x7FFFFFF0); }, int(eInvalidIndex)},
        {"record data offset past its segment", none,
         [](W& w, Bytes& b) { put32(b, w.at["record.1"] + 16, 0x7FFFFF00); }, int(eInvalidIndex)},
        {"record data offset negative", none, [](W& w, Bytes& b) { put32(b, w.at["record.7"] + 16, 0xFFFFFF00); },
         int(eInvalidIndex)},
        {"page count huge", none, [](W& w, Bytes& b) { put32(b, w.at["recorddata.3"] + 12, 0x7FFFFFFF); },
         int(eUnexpectedEndOfFile)},
        {"page segment equal to the entry count", none,
         [](W& w, Bytes& b) { put32(b, w.at["recorddata.3"] + 36, 9); }, int(eInvalidIndex)},
        {"a page listed twice", none, [](W& w, Bytes& b) { put32(b, w.at["recorddata.3"] + 44, 7); },
         int(eInvalidInput)},
        {"page data size beyond the section", none,
         [](W& w, Bytes& b) { dstest::SectionWriter::put(b, w.at["blob.1"], 0x7FFFFFFFFFFF, 8); },
         int(eUnexpectedEndOfFile)},
        {"page data size negative", none,
         [](W& w, Bytes& b) { dstest::SectionWriter::put(b, w.at["blob.1"], ~0ull, 8); },
         int(eUnexpectedEndOfFile)},
        {"search entry count huge", none, [](W& w, Bytes& b) { put32(b, w.at["search.count"], 0x7FFFFFFF); },
         int(eUnexpectedEndOfFile)},
        {"search record count huge (64-bit)", none,
         [](W& w, Bytes& b) { dstest::SectionWriter::put(b, w.at["search.records.1"], 0x7FFFFFFFFFFFFFFF, 8); },
         int(eUnexpectedEndOfFile)},
        {"search record count negative (64-bit)", none,
         [](W& w, Bytes& b) { dstest::SectionWriter::put(b, w.at["search.records.1"], 1ull << 63, 8); },
         int(eUnexpectedEndOfFile)},
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        dstest::SectionWriter w = sample();
        c.prepare(w);
        Bytes b = w.build();
        c.patch(w, b);
        EXPECT_EQ(failureOf(b), c.code);
    }
}

TEST_F(DataStorageSectionTest, RecordsOverlappingTheRestOfASegmentStayWithinTheSection)
{
    // Records whose next record starts before them take the rest of the
    // segment: with offsets alternating between 4 and 0, every second record
    // claims nearly the whole segment, so that together they would hold far
    // more than the section. Reading stops once the section's worth is taken.
    dstest::SectionWriter w;
    w.addStandardSchemas();
    Bytes pattern;
    for (int i = 0; i < 1000; ++i)
        for (std::uint8_t b : dstest::SectionWriter::le(3990, 4)) pattern.push_back(b);
    w.records.push_back(dstest::record(0x100, 1, pattern));
    for (int i = 1; i < 40; ++i) w.records.push_back(dstest::record(std::uint64_t(0x100 + i), 1, Bytes()));
    Bytes b = w.build();
    for (int i = 0; i < 40; ++i) put32(b, w.at["record." + std::to_string(i)] + 16, i % 2 ? 0 : 4);
    EXPECT_EQ(failureOf(b), int(eInvalidInput));
    // The same records in their own places read.
    EXPECT_EQ(failureOf(w.build()), 0);
    EXPECT_EQ(data(1, 0x100), pattern);
}

TEST_F(DataStorageSectionTest, TruncatedSectionsFailCleanly)
{
    dstest::SectionWriter w = sample();
    const Bytes whole = w.build();
    // Only the fill after the last page's data may go.
    const std::size_t used = w.at["blob.2"] + 8 + 5;
    for (std::size_t cut = 0; cut < whole.size(); cut += 7)
    {
        SCOPED_TRACE(cut);
        const int code = failureOf(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
        if (cut >= used)
        {
            EXPECT_EQ(code, 0);
        }
        else
        {
            EXPECT_TRUE(code == int(eUnexpectedEndOfFile) || code == int(eInvalidIndex)) << code;
        }
    }
}
// Host services that keep their warnings.
class DsWarningServices : public HvHostAppServices
{
public:
    using HvHostAppServices::warning;
    void warning(const void*, const WzString& text) override { texts.push_back(wztest::narrow(text)); }
    std::vector<std::string> texts;
};

TEST_F(DataStorageSectionTest, LoaderStepReportsABadSectionAndGoesOn)
{
    dstest::SectionWriter w = sample();
    Bytes bad = w.build();
    // "datidx" is named by an index past the segment index: the schemas are
    // read, then the section fails.
    put32(bad, w.at["header.datidx"], 9);
    WzStaticRxObject<DsWarningServices> services;
    WzRxObjectPtr pMade = wzCreateDatabase(&services, true, 0);
    WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pMade.get()));
    ASSERT_TRUE(pDb);

    WzFlatMemStreamPtr pBad = newFlatMemStream(bad.data(), bad.size());
    WzDbAuditInfo report;
    EXPECT_FALSE(WzDs::readDataStorageSection(pDb.get(), &report, pBad.get()));
    ASSERT_EQ(report.reportLines().size(), 1u);
    EXPECT_EQ(wztest::narrow(report.reportLines()[0].name), ".dwg file");
    EXPECT_EQ(wztest::narrow(report.reportLines()[0].value), "File section \"AcDb:AcDsPrototype\" has invalid data");
    EXPECT_EQ(wztest::narrow(report.reportLines()[0].defaultValue), "Removed");
    EXPECT_EQ(report.errorCount(), 1);
    EXPECT_TRUE(services.texts.empty());
    // What was read before the fault stays: the schemas, no data.
    WzDsDataStore& store = pDb->impl()->m_dataStore;
    EXPECT_EQ(store.m_schemas.size(), 3u);
    EXPECT_EQ(store.entryCount(0) + store.entryCount(1), 0u);

    // Without an audit the host services hear of it.
    pBad->rewind();
    EXPECT_FALSE(WzDs::readDataStorageSection(pDb.get(), nullptr, pBad.get()));
    ASSERT_EQ(services.texts.size(), 1u);
    EXPECT_EQ(services.texts[0], "File section \"AcDb:AcDsPrototype\" has invalid data: Removed");

    // A sound section goes to the database's store.
    const Bytes good = w.build();
    WzFlatMemStreamPtr pGood = newFlatMemStream(const_cast<std::uint8_t*>(good.data()), good.size());
    EXPECT_TRUE(WzDs::readDataStorageSection(pDb.get(), nullptr, pGood.get()));
    EXPECT_EQ(store.handles(1), (std::vector<std::uint64_t>{0x2A, 0x40}));
    pDb = WzDbDatabasePtr();
}
} // namespace ds_section_test
