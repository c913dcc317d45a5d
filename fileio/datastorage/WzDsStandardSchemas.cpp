// The standard data-storage schemas a drawing describes its data with, the
// search data built with them, and the dictionary form that keeps them in a
// drawing prepared for a format without a data-storage section.

#include <ctime>

#include "database/filing/WzDbXrecDxfFiler.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/filing/datastorage/WzDsObjects.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "runtime/errors/WzError.h"

namespace
{
// Low byte first, whatever the host's byte order: 258 becomes 2, 1 and six zeros. The cast to
// unsigned keeps the shift of a negative value free of sign bits.
std::vector<std::uint8_t> dsLe64(std::int64_t value)
{
    std::vector<std::uint8_t> b(8);
    for (int i = 0; i < 8; ++i) b[std::size_t(i)] = std::uint8_t(std::uint64_t(value) >> (8 * i));
    return b;
}

WzDs::SchemaProperty dsProperty(std::int32_t nameIndex, const char16_t* name, std::int32_t type)
{
    WzDs::SchemaProperty p;
    p.m_nameIndex = nameIndex;
    p.m_name = WzString(name);
    p.m_type = type;
    p.m_valueSize = WzDs::itemValueSize(type);
    return p;
}

WzDs::SchemaRecord dsRecord(std::int32_t reference, const char16_t* property, std::int32_t attributeSchema,
                            const char16_t* itemName, std::uint8_t type, const WzDbObjectId& recordId)
{
    WzDs::SchemaRecord r;
    r.m_schemaReference = reference;
    r.m_propertyName = WzString(property);
    r.m_attributeSchemaId = attributeSchema;
    r.m_item.m_name = WzString(itemName);
    r.m_item.m_type = type;
    // Type 1 gets a boolean buffer with group code 291, any other type an 8-bit value of 1 under
    // code 282.
    if (type == 1)
        r.m_item.m_pValue = WzResBuf::newBoolBuffer(291, true);
    else
    {
        r.m_item.m_pValue = WzResBuf::newBuffer(282);
        r.m_item.m_pValue->setInt8Value(1);
    }
    r.m_recordId = recordId;
    return r;
}

// The search entry of one kind: its entries numbered in handle order.
WzDs::SearchEntry dsSearchEntry(const WzDsDataStore& store, int kind, std::int32_t schemaIndex)
{
    // Fills two views of the same numbering: handles 0x20 and 0x2A give records 0 and 1, and a
    // group pairing 0x20 with 0 and 0x2A with 1. Without data the entry still has its one, empty,
    // group.
    WzDs::SearchEntry e;
    e.m_schemaIndex = schemaIndex;
    std::vector<WzDs::SearchHandle>& group = e.m_groups.emplace_back();
    std::int64_t n = 0;
    for (std::uint64_t handle : store.handles(kind))
    {
        e.m_records.push_back(n);
        group.push_back({handle, {n}});
        ++n;
    }
    return e;
}
} // namespace

// Replaces the store's schemas, pairs and search data with the standard set: ids 0 and 1 describe
// the content, 2 to 5 the attributes they refer to. Schemas are appended in id order, so list
// position and id agree, which decomposeDataStorage relies on. The stored data itself is only
// read, for its handles.
void WzDbDatabase::buildDataStorageSchemas(const WzDbObjectIdArray* pRecordIds)
{
    WzDsDataStore& store = filedData()->m_dataStore;
    store.m_schemas.clear();
    store.m_pairs.clear();
    store.m_search.clear();
    // Record ids of the dictionary form: record k is the k-th xrecord.
    auto recordId = [&](std::uint32_t k) {
        // Counts from 1, so 1 picks element 0. Without an array, or beyond its end, the result is
        // a null id.
        return pRecordIds && k >= 1 && k <= pRecordIds->length() ? (*pRecordIds)[k - 1] : WzDbObjectId();
    };

    struct Content
    {
        const char16_t* schema;
        const char16_t* data;
        std::int64_t index0;
    };
    // The last number starts a run of four: the model schema uses 0 and 1 as index values and 2
    // and 3 as stored values, the thumbnail schema 4 and 5, then 6 and 7. Together they number the
    // eight pairs set further down.
    const Content contents[2] = {{u"AcDb_Thumbnail_Schema", u"Thumbnail_Data", 4},
                                 {u"AcDb3DSolid_ASM_Data", u"ASM_Data", 0}};
    for (std::int32_t id = 0; id < 2; ++id)
    {
        WzSmartPtr<WzDs::Schema> p = WzDs::Schema::createInstance();
        p->m_id = id;
        p->m_name = WzString(contents[id].schema);
        p->m_dataKind = id == 0 ? WzDs::kThumbnailData : WzDs::kModelData;
        p->m_indexValues = {contents[id].index0, contents[id].index0 + 1};
        WzDs::SchemaProperty handleProperty = dsProperty(0, u"AcDbDs::ID", 10);
        // Stored as raw little-endian bytes, the form in which readSchemaBody also keeps property
        // values.
        handleProperty.m_storedValues = {dsLe64(contents[id].index0 + 2), dsLe64(contents[id].index0 + 3)};
        p->m_properties = {handleProperty, dsProperty(1, contents[id].data, 15)};
        p->m_records = {
            dsRecord(id, u"", 2, u"AcDbDs::TreatedAsObjectData", 1, recordId(2)),
            dsRecord(id, u"", 3, u"AcDbDs::Legacy", 1, recordId(3)),
            dsRecord(-1, u"AcDbDs::ID", 4, u"AcDs:Indexable", 1, recordId(4)),
            dsRecord(-1, u"AcDbDs::ID", 5, u"AcDbDs::HandleAttribute", 7, recordId(5)),
        };
        // Takes the two records that name the handle property, so it must come after both lists
        // are filled.
        p->m_properties[0].m_records = {p->m_records[2], p->m_records[3]};
        store.m_schemas.push_back(p);
    }

    struct Attribute
    {
        const char16_t* schema;
        const char16_t* property;
        std::int32_t type;
    };
    const Attribute attributes[4] = {
        {u"AcDbDs::TreatedAsObjectDataSchema", u"AcDbDs::TreatedAsObjectData", 1},
        {u"AcDbDs::LegacySchema", u"AcDbDs::Legacy", 1},
        {u"AcDbDs::IndexedPropertySchema", u"AcDs:Indexable", 1},
        {u"AcDbDs::HandleAttributeSchema", u"AcDbDs::HandleAttribute", 7},
    };
    for (std::int32_t i = 0; i < 4; ++i)
    {
        WzSmartPtr<WzDs::Schema> p = WzDs::Schema::createInstance();
        // Ids go on from the two content schemas, giving 2 to 5, the numbers passed to dsRecord
        // above. The property name indexes continue the same way.
        p->m_id = 2 + i;
        p->m_name = WzString(attributes[i].schema);
        WzDs::SchemaProperty property = dsProperty(2 + i, attributes[i].property, attributes[i].type);
        if (i == 3)
        {
            // With flags of exactly 8 the reader expects an extra 32-bit value, so the flag and
            // m_value8 have to be set together.
            property.m_flags = 8;
            property.m_value8 = 1;
            property.m_storedValues = {{0}};
            property.m_default.m_type = 7;
            property.m_default.m_pValue = WzResBuf::newBuffer(284);
            property.m_default.m_pValue->setInt8Value(1);
        }
        p->m_properties = {property};
        store.m_schemas.push_back(p);
    }

    // Two runs of four, one per content schema. The third numbers 2, 3, 4, 5 follow the order of
    // that schema's records, so a change to the records or to the index numbers must be matched
    // here.
    store.m_pairs = {{8, 1, 2}, {8, 1, 3}, {8, 1, 4}, {8, 0, 5}, {8, 1, 2}, {8, 1, 3}, {8, 1, 4}, {8, 0, 5}};

    // The model entry comes first although its schema index is 1; each entry carries its index, so
    // position does not identify the schema.
    store.m_search.push_back(dsSearchEntry(store, WzDs::kModelData, 1));
    store.m_search.push_back(dsSearchEntry(store, WzDs::kThumbnailData, 0));
}

WzDbObjectIdArray WzDbDatabase::createDataStorageDictionaries()
{
    WzDbObjectPtr pNamedObject = namedObjectsDictionaryId().open(WzDb::kForWrite);
    auto* pNamed = dynamic_cast<WzDbDictionary*>(pNamedObject.get());
    if (!pNamed)
        throw WzError_NotThatKindOfClass(pNamedObject ? pNamedObject->dynamicClass() : nullptr, WzDbDictionary::desc());

    WzSmartPtr<WzDbDictionary> pTop = WzDbDictionary::createObject();
    pNamed->setAt(WzString(u"AcDsDecomposeData"), pTop.get());
    // Extended data is grouped under a registered application name, so the name is registered
    // before the data that starts with it is attached.
    registerAppName(WzString(u"ACAD"));
    WzResBufPtr pXData = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    pXData->setNextBuffer(WzResBuf::newInt16Buffer(1070, 2).get());
    pTop->setXData(pXData.get());

    WzSmartPtr<WzDbDictionary> pRecords = WzDbDictionary::createObject();
    pTop->setAt(WzString(u"AcDsRecords"), pRecords.get());
    WzSmartPtr<WzDbDictionary> pSchemas = WzDbDictionary::createObject();
    pTop->setAt(WzString(u"AcDsSchemas"), pSchemas.get());

    // The mask keeps 24 bits of the time and clears the lowest three: 0x53F105 becomes 0x53F100.
    // The large constant then gives every name 13 decimal digits, and steps of 16 keep the six
    // names distinct and ascending.
    const std::int64_t base = (std::int64_t(std::time(nullptr)) & 0xFFFFF8) + 0x7FFFF000000;
    WzDbObjectIdArray ids;
    for (int k = 1; k <= 6; ++k)
    {
        WzSmartPtr<WzDbXrecord> pXrecord = WzDbXrecord::createObject();
        const std::string name = std::to_string(base + 16 * k);
        // The ids are collected in creation order, so element k - 1 belongs to the k-th record.
        // Decimal digits can be widened character by character.
        ids.append(pSchemas->setAt(WzString(std::u16string(name.begin(), name.end()).c_str()), pXrecord.get()));
    }
    return ids;
}

void WzDbDatabase::decomposeDataStorage()
{
    // The records are created empty first, because the schemas built next store their ids.
    const WzDbObjectIdArray ids = createDataStorageDictionaries();
    buildDataStorageSchemas(&ids);
    const auto& schemas = filedData()->m_dataStore.m_schemas;
    // Six matches both the records just created and the two content plus four attribute schemas;
    // schema i is written to record i.
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        if (i >= schemas.size()) throw WzError_InvalidIndex();
        // This pointer keeps the record open for writing while the filer below fills it.
        WzDbObjectPtr pObject = ids[i].open(WzDb::kForWrite);
        auto* pXrecord = dynamic_cast<WzDbXrecord*>(pObject.get());
        if (!pXrecord) throw WzError_NotThatKindOfClass(pObject ? pObject->dynamicClass() : nullptr, WzDbXrecord::desc());
        WzStaticRxObject<WzDbXrecDxfFiler> filer(pXrecord, this);
        schemas[i]->writeXrecord(&filer);
    }
}
