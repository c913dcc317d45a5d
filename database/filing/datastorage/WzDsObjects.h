#pragma once
// The storable objects of the data storage: schemas (named record layouts
// with their properties and attribute records) and data records (a handle and
// the data it owns), with their DXF form ("ACDSSCHEMA", "ACDSRECORD").
//
// Item types: 1 Boolean, 2/4/8 16-bit, 3/7 8-bit, 5/9 32-bit, 6 64-bit
// integer, 10 handle, 11 real, 12 double, 13 no value, 14 binary of a size
// the property gives, 15 binary of any length; 0 no type set.

#include <cstdint>
#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzDbAuditInfo;
class WzDbDatabase;
class WzDbDxfFiler;
class WzDsDataStore;

namespace WzDs
{
// Bytes of one value in the binary form by type (-1: given by the property).
int itemValueSize(int type) noexcept;

// A named, typed value. The two kinds differ only in the group codes their
// values are written with.
class Item
{
public:
    Item() = default;
    Item(const Item&) = default;
    Item& operator=(const Item&) = default;
    virtual ~Item();

    // Name group, type group, value.
    virtual void readDxf(WzDbDxfFiler* pFiler);
    virtual void writeDxf(WzDbDxfFiler* pFiler) const;

    // The value alone, taken by the item's type (the group code read is kept
    // with the value).
    void readValue(WzDbDxfFiler* pFiler);
    // The value with the item kind's group code for its type; types without
    // a value group write nothing.
    void writeValue(WzDbDxfFiler* pFiler) const;
    // The group code of a value of this type (0 for none).
    virtual int valueGroupCode(int type) const = 0;

    WzString m_name;
    std::uint8_t m_type = 0;
    WzResBufPtr m_pValue;
};

// The default value of a schema property.
class SchemaItem : public Item
{
public:
    int valueGroupCode(int type) const override;
};

// A value of a data record or of a schema record.
class DataItem : public Item
{
public:
    int valueGroupCode(int type) const override;
};

// A record that sets an attribute (of another schema) on a schema or on one
// of its properties.
struct SchemaRecord
{
    // The owning schema's id, or -1 for a record attached to a property.
    std::int32_t m_schemaReference = -1;
    // Empty for a schema-level record.
    WzString m_propertyName;
    std::int32_t m_attributeSchemaId = 0;
    DataItem m_item;
    // The record's xrecord in the dictionary form, else null.
    WzDbObjectId m_recordId;
};

struct SchemaProperty
{
    std::int32_t m_flags = 0;
    // Into the name table of the binary form; -1 once the name is resolved.
    std::int32_t m_nameIndex = -1;
    std::int32_t m_type = 0;
    std::int32_t m_valueSize = 0;
    // Read when the flags value is 1, and when it is 8 (the DXF form keeps
    // its 91 flags here).
    std::int32_t m_value1 = 0;
    std::int32_t m_value8 = 0;
    std::vector<std::vector<std::uint8_t>> m_storedValues;
    SchemaItem m_default;
    WzString m_name;
    std::vector<SchemaRecord> m_records;
};

// Base of the two storable objects: it knows its database, whose data store
// it attaches to (a store given directly takes precedence).
class Object : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(Object)

    virtual void readDxf(WzDbDxfFiler* pFiler) = 0;
    virtual void writeDxf(WzDbDxfFiler* pFiler) const = 0;
    virtual void attachToDatabase() = 0;
    virtual void readXrecord(WzDbDxfFiler* pFiler) { readDxf(pFiler); }
    virtual void writeXrecord(WzDbDxfFiler* pFiler) const { writeDxf(pFiler); }

    WzDbDatabase* database() const noexcept { return m_pDb; }
    void setDatabase(WzDbDatabase* pDb) noexcept { m_pDb = pDb; }
    void setDataStore(WzDsDataStore* pStore) noexcept { m_pStore = pStore; }
    // The store attached to: the one given, else the database's; null
    // without either.
    WzDsDataStore* dataStore() const;

protected:
    Object() = default;

    WzDbDatabase* m_pDb = nullptr;
    WzDsDataStore* m_pStore = nullptr;
};

class Record : public Object
{
    WZ_RX_DECLARE_MEMBERS(Record)

    static WzRxObjectPtr pseudoConstructor();

    void readDxf(WzDbDxfFiler* pFiler) override;
    void writeDxf(WzDbDxfFiler* pFiler) const override;
    // A record of two items whose second is named "ASM_Data" (kind 1) or
    // "Thumbnail_Data" (kind 0) hands that item's bytes to the store under
    // the handle of the first; any other record does nothing.
    void attachToDatabase() override;

    std::int32_t m_schemaId = 0;
    std::vector<DataItem> m_items;

protected:
    Record() = default;
};

class Schema : public Object
{
    WZ_RX_DECLARE_MEMBERS(Schema)

    static WzRxObjectPtr pseudoConstructor();
    // A new schema through the registered class (255 when not registered).
    static WzSmartPtr<Schema> createInstance();

    void readDxf(WzDbDxfFiler* pFiler) override;
    void writeDxf(WzDbDxfFiler* pFiler) const override;
    // Joins the store's schema list and takes its id in the schema map.
    void attachToDatabase() override;
    void writeXrecord(WzDbDxfFiler* pFiler) const override;

    std::int32_t m_id = 0;
    WzString m_name;
    std::vector<SchemaProperty> m_properties;
    std::vector<SchemaRecord> m_records;
    std::vector<std::int64_t> m_indexValues;
    // -1 none, 0 thumbnail data, 1 ACIS model data.
    std::int32_t m_dataKind = -1;

protected:
    Schema() = default;

private:
    void readProperty(WzDbDxfFiler* pFiler);
    void readRecord(WzDbDxfFiler* pFiler);
    void writeProperty(WzDbDxfFiler* pFiler, const SchemaProperty& property) const;
};

// The data kind of a schema name (exact comparison), -1 for other names.
int dataKindOfSchemaName(const WzString& name);

// The DXF section "ACDSDATA" after its name: groups 70 and 71, then objects
// up to "ENDSEC" (67 when a group is missing or an entry does not start with
// group 0). Each "ACDSSCHEMA" and "ACDSRECORD" reads its fields and attaches
// to the store (pStore, else the database's); other objects are passed
// over. With an audit a failing object is reported and kept as far as it
// was read; without one the failure ends the reading.
void readDxfDataStorage(WzDbDxfFiler* pFiler, WzDbDatabase* pDb, WzDsDataStore* pStore, WzDbAuditInfo* pAudit);
} // namespace WzDs
