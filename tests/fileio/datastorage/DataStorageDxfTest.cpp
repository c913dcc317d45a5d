// The DXF form of the data storage: "ACDSRECORD" and "ACDSSCHEMA" objects
// read from and written to group lists, what they attach to the store, and
// the "ACDSDATA" section frame with its failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "DsSectionWriter.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/filing/datastorage/WzDsObjects.h"
#include "runtime/errors/WzError.h"

namespace ds_dxf_test
{
using Bytes = std::vector<std::uint8_t>;

// One group of a hand-made list.
struct G
{
    // The group code, which also decides through groupOf() which of the other three fields is
    // used.
    int code;
    std::u16string text;
    // Holds booleans, integers and handles alike; groupOf() casts it down to the width the code
    // calls for.
    std::int64_t value = 0;
    // Used only for binary chunk groups.
    Bytes bytes;
};

G s(int code, const char16_t* text) { return G{code, text, 0, {}}; }
G n(int code, std::int64_t value) { return G{code, u"", value, {}}; }
// The code is fixed at 310 and the length comes from strlen, so a chunk made here can't contain a
// zero byte.
G b(const char* text) { return G{310, u"", 0, Bytes(text, text + std::strlen(text))}; }

// Turns a hand-made group into a result buffer. The setter follows from the group code, not from
// whether s(), n() or b() made the group, so the payload must sit in the field that code reads:
// n(1, 5) would give an empty string, because code 1 takes the text.
WzResBufPtr groupOf(const G& g)
{
    WzResBufPtr p = WzResBuf::newBuffer(g.code);
    switch (dxfValueTypeOfGroupCode(g.code))
    {
    case 3: p->setBoolValue(g.value != 0); break;
    case 4: p->setInt8Value(std::int8_t(g.value)); break;
    case 5: p->setInt16Value(std::int16_t(g.value)); break;
    case 6: p->setInt32Value(std::int32_t(g.value)); break;
    case 18: p->setInt64Value(g.value); break;
    case 10:
    {
        WzArray<std::uint8_t> a;
        for (std::uint8_t x : g.bytes) a.append(x);
        p->setBinaryChunkValue(a);
        break;
    }
    // Types 12 to 17 all carry handles, so n(320, 0x2A3) ends up here and is read back with
    // handleValue().
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17: p->setHandleValue(std::uint64_t(g.value)); break;
    default: p->setStringValue(WzString(g.text.c_str())); break;
    }
    return p;
}

class DataStorageDxfTest : public DwgLoadFixture
{
protected:
    // Replaces the filer's groups and goes back to the first one, so a test can load several lists
    // in turn. The store is left alone; a test that needs it empty clears it itself.
    void load(const std::vector<G>& groups)
    {
        m_filer.groups().setLogicalLength(0);
        for (const G& g : groups) m_filer.append(groupOf(g));
        m_filer.rewind();
    }
    template <class T>
    WzSmartPtr<T> make()
    {
        WzRxObjectPtr p = T::desc()->createObject();
        WzSmartPtr<T> pObject(dynamic_cast<T*>(p.get()));
        // The store has to be set before attachToDatabase(), which files the object there.
        pObject->setDataStore(&m_store);
        return pObject;
    }
    // A record of a handle and a named binary item, ending at group 0.
    static std::vector<G> record(const char16_t* itemName, std::vector<G> data)
    {
        // The handle is the same 0x2A3 for each record built here, so two records in one store can
        // be told apart only by their data kind.
        std::vector<G> out = {n(90, 0),  s(2, u"AcDbDs::ID"), n(280, 10), n(320, 0x2A3),
                              s(2, itemName), n(280, 15)};
        out.insert(out.end(), data.begin(), data.end());
        // Stands for the start of the next object, where reading stops. Callers that splice a
        // record into a section drop it with end() - 1, since the section brings its own next
        // group 0.
        out.push_back(s(0, u"ACDSRECORD"));
        return out;
    }

    WzStaticRxObject<WzDxfGroupFiler> m_filer;
    WzDsDataStore m_store;
};

TEST_F(DataStorageDxfTest, RecordsHandTheirBinaryItemToTheStore)
{
    struct Case
    {
        const char* what;
        const char16_t* item;
        std::vector<G> data;
        // 1 is the kind expected for "ASM_Data", 0 for "Thumbnail_Data".
        int kind;        // -1: nothing stored
        // 0 means that neither reading nor attaching throws.
        int error = 0;
    };
    const Case cases[] = {
        {"ACIS data in chunks", u"ASM_Data", {n(94, 5), b("ab"), b("cde")}, 1},
        {"a thumbnail", u"Thumbnail_Data", {n(94, 3), b("png")}, 0},
        {"an item name in other case", u"asm_data", {n(94, 3), b("abc")}, -1},
        {"another group after the chunks", u"ASM_Data", {n(94, 3), b("abc"), n(330, 7)}, -1, int(eInvalidResBuf)},
        {"a byte count without chunks", u"ASM_Data", {n(94, 3)}, -1, int(eInvalidResBuf)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one handle, so an entry left by an earlier case would upset the
        // hasData() checks of a later one.
        m_store.clear();
        load(record(c.item, c.data));
        WzSmartPtr<WzDs::Record> pRecord = make<WzDs::Record>();
        int error = 0;
        try
        {
            // Reading and attaching share one try block, so the expected code may come from either
            // step.
            pRecord->readDxf(&m_filer);
            pRecord->attachToDatabase();
        }
        catch (const WzError& e)
        {
            error = int(e.code());
        }
        EXPECT_EQ(error, c.error);
        if (c.error) continue;
        EXPECT_EQ(m_filer.nextGroupCode(), 0);  // the object's end is left to the loader
        // Both kinds are asked, so data filed under the wrong kind fails as well as data that is
        // missing.
        for (int kind = 0; kind < 2; ++kind)
            EXPECT_EQ(m_store.hasData(kind, 0x2A3), kind == c.kind) << kind;
        if (c.kind >= 0)
        {
            Bytes expected;
            // The chunks are joined in list order: "ab" and "cde" must come back as the five bytes
            // "abcde" that group 94 announced.
            for (const G& g : c.data)
                expected.insert(expected.end(), g.bytes.begin(), g.bytes.end());
            EXPECT_EQ(dstest::streamBytes(m_store.getData(c.kind, 0x2A3).get()), expected);
        }
    }
}

// A schema as drawings write it, with one property carrying a default.
std::vector<G> schemaGroups()
{
    // The test below picks groups out by position: index 4 is the 91 of "AcDbDs::ID" and index 7
    // the 91 of "Level". Adding or removing a group before them shifts both. "Level" has type 7,
    // whose default goes under the schema-item code 284, while the last record holds a value of
    // the same type under the data-item code 282.
    return {n(90, 1),
            s(1, u"AcDb3DSolid_ASM_Data"),
            s(2, u"AcDbDs::ID"), n(280, 10), n(91, 8),
            s(2, u"Level"), n(280, 7), n(91, 9), n(284, 3),
            s(101, u"ACDSRECORD"), n(95, 1), n(90, 2), s(2, u"AcDbDs::TreatedAsObjectData"), n(280, 1), n(291, 1),
            s(101, u"ACDSRECORD"), s(1, u"AcDbDs::ID"), n(90, 5), s(2, u"AcDbDs::HandleAttribute"), n(280, 7),
            n(282, 1),
            s(0, u"ACDSSCHEMA")};
}

TEST_F(DataStorageDxfTest, SchemaReadsPropertiesDefaultsAndRecords)
{
    load(schemaGroups());
    WzSmartPtr<WzDs::Schema> pSchema = make<WzDs::Schema>();
    pSchema->readDxf(&m_filer);
    EXPECT_EQ(m_filer.nextGroupCode(), 0);

    EXPECT_EQ(pSchema->m_id, 1);
    EXPECT_EQ(wztest::narrow(pSchema->m_name), "AcDb3DSolid_ASM_Data");
    // Asserted rather than expected, because the references taken next index into this list.
    ASSERT_EQ(pSchema->m_properties.size(), 2u);
    const WzDs::SchemaProperty& id = pSchema->m_properties[0];
    EXPECT_EQ(id.m_type, 10);
    EXPECT_EQ(id.m_value8, 8);
    EXPECT_FALSE(id.m_default.m_pValue);  // 91 8: no default value
    const WzDs::SchemaProperty& level = pSchema->m_properties[1];
    ASSERT_TRUE(level.m_default.m_pValue);  // 91 9: a default follows
    EXPECT_EQ(level.m_default.m_pValue->typeCode(), 284);
    EXPECT_EQ(level.m_default.m_pValue->int8Value(), 3);

    ASSERT_EQ(pSchema->m_records.size(), 2u);
    EXPECT_EQ(pSchema->m_records[0].m_schemaReference, 1);
    EXPECT_EQ(pSchema->m_records[0].m_attributeSchemaId, 2);
    EXPECT_TRUE(pSchema->m_records[0].m_item.m_pValue->boolValue());
    // Written with group 1 instead of 95: attached to that property.
    EXPECT_EQ(pSchema->m_records[1].m_schemaReference, -1);
    EXPECT_EQ(wztest::narrow(pSchema->m_records[1].m_propertyName), "AcDbDs::ID");
    // The record names its property, so it is found twice: in the schema's own list and in that
    // property's list.
    ASSERT_EQ(id.m_records.size(), 1u);
    EXPECT_EQ(id.m_records[0].m_attributeSchemaId, 5);
    EXPECT_EQ(id.m_records[0].m_item.m_pValue->int8Value(), 1);

    // Written back: the same groups, the flags computed (a default: 1;
    // attached records: 8).
    WzStaticRxObject<WzDxfGroupFiler> out;
    pSchema->writeDxf(&out);
    std::vector<G> expected = schemaGroups();
    // The writer leaves out the closing group 0, so it is taken off before the lengths are
    // compared.
    expected.pop_back();
    expected[9].value = 1;
    ASSERT_EQ(out.groups().length(), expected.size());
    // Only the codes are compared in this loop; the two flag values are checked after it.
    for (std::uint32_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(out.groups()[i]->typeCode(), expected[i].code);
    }
    EXPECT_EQ(out.groups()[4]->int32Value(), 8);
    // "Level" was read with 91 equal to 9 but is written with 1: it has a default and no attached
    // records, so the 8 isn't set again.
    EXPECT_EQ(out.groups()[7]->int32Value(), 1);

    // Attached twice with one id: one schema in the map, both in the list.
    pSchema->attachToDatabase();
    WzSmartPtr<WzDs::Schema> pLater = make<WzDs::Schema>();
    pLater->m_id = 1;
    pLater->attachToDatabase();
    EXPECT_EQ(m_store.m_schemas.size(), 2u);
    EXPECT_EQ(m_store.m_schemaMap.size(), 1u);
    // The schema attached last takes over the id in the map.
    EXPECT_EQ(m_store.m_schemaMap[1].get(), pLater.get());
}

TEST_F(DataStorageDxfTest, RecordWritesItsItemsWithDataItemCodes)
{
    WzSmartPtr<WzDs::Record> pRecord = make<WzDs::Record>();
    load(record(u"ASM_Data", {n(94, 4), b("data")}));
    pRecord->readDxf(&m_filer);
    WzStaticRxObject<WzDxfGroupFiler> out;
    pRecord->writeDxf(&out);
    // The same sequence that record() builds, without the closing group 0.
    const std::vector<int> codes = {90, 2, 280, 320, 2, 280, 94, 310};
    ASSERT_EQ(out.groups().length(), codes.size());
    for (std::uint32_t i = 0; i < codes.size(); ++i) EXPECT_EQ(out.groups()[i]->typeCode(), codes[i]) << i;
    EXPECT_EQ(out.groups()[3]->handleValue(), 0x2A3u);
    // Index 6 is the byte count, 4 for "data", and it comes before the chunk itself.
    EXPECT_EQ(out.groups()[6]->int32Value(), 4);
}

TEST_F(DataStorageDxfTest, ItemValueGroupCodesByType)
{
    // Type: data-item code, schema-item code (0: no value group).
    const int table[16][2] = {{0, 0},     {291, 292}, {70, 72},   {281, 283}, {70, 72},   {92, 97},
                              {160, 162}, {282, 284}, {71, 73},   {93, 98},   {320, 163}, {41, 43},
                              {40, 42},   {0, 0},     {94, 0},    {94, 94}};
    WzDs::DataItem data;
    WzDs::SchemaItem schema;
    // Type 10, a handle, is 320 in a data item and 163 in a schema item. Types 0 and 13 have no
    // value group in either class, type 14 only lacks one in a schema item.
    for (int type = 0; type < 16; ++type)
    {
        EXPECT_EQ(data.valueGroupCode(type), table[type][0]) << type;
        EXPECT_EQ(schema.valueGroupCode(type), table[type][1]) << type;
    }
}

TEST_F(DataStorageDxfTest, SectionFrameReadsObjectsAndRefusesBadFrames)
{
    std::vector<G> section = {n(70, 2), n(71, 8), s(0, u"ACDSSCHEMA")};
    const std::vector<G> schema = schemaGroups();
    // Without its last group the schema runs straight into the next object name, which ends it.
    section.insert(section.end(), schema.begin(), schema.end() - 1);
    // An object of unknown name is skipped up to the next group 0; the record behind it must still
    // arrive.
    section.push_back(s(0, u"ACDSUNKNOWN"));
    section.push_back(s(5, u"passed over"));
    section.push_back(s(0, u"ACDSRECORD"));
    const std::vector<G> rec = record(u"ASM_Data", {n(94, 2), b("ok")});
    section.insert(section.end(), rec.begin(), rec.end() - 1);
    section.push_back(s(0, u"ENDSEC"));
    load(section);
    WzDs::readDxfDataStorage(&m_filer, nullptr, &m_store, nullptr);
    EXPECT_EQ(m_store.m_schemas.size(), 1u);
    EXPECT_EQ(dstest::streamBytes(m_store.getData(1, 0x2A3).get()), Bytes({'o', 'k'}));

    struct Bad
    {
        const char* what;
        std::vector<G> groups;
        int code;
    };
    // Each list lacks one part of the frame: the second header group, the group 0 that opens an
    // entry, or the closing "ENDSEC".
    const Bad bad[] = {
        {"no 71", {n(70, 2), s(0, u"ENDSEC")}, int(eInvalidGroupCode)},
        {"an entry without group 0", {n(70, 2), n(71, 8), s(5, u"x"), s(0, u"ENDSEC")}, int(eInvalidGroupCode)},
        {"no ENDSEC", {n(70, 2), n(71, 8), s(0, u"ACDSUNKNOWN"), s(5, u"x")}, int(eUnexpectedEndOfFile)},
    };
    for (const Bad& c : bad)
    {
        SCOPED_TRACE(c.what);
        load(c.groups);
        EXPECT_EQ(wztest::thrownCode([&] { WzDs::readDxfDataStorage(&m_filer, nullptr, &m_store, nullptr); }),
                  c.code);
    }

    // A record that fails: the load fails, unless recovering, where it is
    // reported and the next record still arrives.
    std::vector<G> broken = {n(70, 2), n(71, 8), s(0, u"ACDSRECORD")};
    // A byte count without chunks, which readDxf() or attachToDatabase() refuses with
    // eInvalidResBuf.
    const std::vector<G> failing = record(u"ASM_Data", {n(94, 3)});
    broken.insert(broken.end(), failing.begin(), failing.end() - 1);
    broken.push_back(s(0, u"ACDSRECORD"));
    // A thumbnail, so that it lands under kind 0 and can't be mistaken for the failing record of
    // kind 1 with the same handle.
    std::vector<G> good = record(u"Thumbnail_Data", {n(94, 1), b("t")});
    broken.insert(broken.end(), good.begin(), good.end() - 1);
    broken.push_back(s(0, u"ENDSEC"));
    m_store.clear();
    load(broken);
    EXPECT_EQ(wztest::thrownCode([&] { WzDs::readDxfDataStorage(&m_filer, nullptr, &m_store, nullptr); }),
              eInvalidResBuf);
    m_store.clear();
    // The failed read stopped partway through the list, so it is loaded afresh.
    load(broken);
    WzDbAuditInfo report;
    // Passing an audit object is what turns the failure into a report; the call above, with null
    // in its place, throws on the same groups.
    WzDs::readDxfDataStorage(&m_filer, nullptr, &m_store, &report);
    EXPECT_GE(report.errorCount(), 1);
    EXPECT_FALSE(m_store.hasData(1, 0x2A3));
    EXPECT_TRUE(m_store.hasData(0, 0x2A3));
}
} // namespace ds_dxf_test
