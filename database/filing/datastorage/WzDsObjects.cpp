/*
 * Moves schemas and data records between DXF groups and the database's data store.
 * readDxfDataStorage drives the reading: for each group 0 it creates a Record or Schema through
 * its runtime class, gives it the database and store, lets it read its fields, skips to the next
 * group 0 and then attaches it. Both object kinds delegate their values to Item, whose m_type
 * decides which groups are read or written. Reading is positional in many places, so the filer's
 * one pushed-back group is what lets one reader stop exactly where the next one starts.
 */
#include "database/filing/datastorage/WzDsObjects.h"

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"

namespace WzDs
{
WZ_DB_DEFINE_MEMBERS(Object, WzRxObject, WzDs_Object)
WZ_DB_DEFINE_MEMBERS(Record, Object, WzDs_Record)
WZ_DB_DEFINE_MEMBERS(Schema, Object, WzDs_Schema)
} // namespace WzDs

WZ_DB_DEFINE_CREATOR(WzDs_Record, &WzDs::Record::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(WzDs_Schema, &WzDs::Schema::pseudoConstructor)

namespace WzDs
{
// Gives 0 both for types outside 0 to 15 and for types without a fixed size, such as 13 and 15, so
// 0 can't be taken as proof of an unknown type. Type 12 gives 8, type 14 gives -1.
int itemValueSize(int type) noexcept
{
    static constexpr int kSizes[16] = {0, 0, 2, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 0, -1, 0};
    return type >= 0 && type < 16 ? kSizes[type] : 0;
}

int dataKindOfSchemaName(const WzString& name)
{
    if (name == WzString(u"AcDb3DSolid_ASM_Data")) return kModelData;
    if (name == WzString(u"AcDb_Thumbnail_Schema")) return kThumbnailData;
    return -1;
}

// --- items ------------------------------------------------------------------------------

Item::~Item() = default;

void Item::readDxf(WzDbDxfFiler* pFiler)
{
    // Name and type are taken by position; their group codes are not compared with anything. The
    // type must be stored before readValue, which branches on it.
    pFiler->nextGroupCode();
    m_name = pFiler->readStringValue();
    pFiler->nextGroupCode();
    m_type = std::uint8_t(pFiler->readInt8());
    readValue(pFiler);
}

void Item::writeDxf(WzDbDxfFiler* pFiler) const
{
    pFiler->writeString(2, m_name);
    pFiler->writeInt8(280, std::int8_t(m_type));
    writeValue(pFiler);
}

void Item::readValue(WzDbDxfFiler* pFiler)
{
    // Drops any earlier value first, so an item whose type has no value ends up with null rather
    // than a stale buffer.
    m_pValue = WzResBufPtr();
    switch (m_type)
    {
    case 14:
    case 15:
    {
        // A byte count, then 310 chunks up to the end of the object.
        pFiler->nextGroupCode();
        const std::int32_t count = pFiler->readInt32();
        WzArray<std::uint8_t> bytes;
        int chunks = 0;
        while (!pFiler->atEndOfObject() && !pFiler->atEndOfFile())
        {
            if (pFiler->nextGroupCode() != 310) throw WzError_InvalidResBuf();
            const WzArray<std::uint8_t> chunk = pFiler->readBinaryChunk();
            bytes.append(chunk);
            ++chunks;
        }
        // The value's length comes from the chunks, not from the count. The count only separates
        // an empty value (0 and no 310 group, giving an empty buffer) from one whose data is
        // absent, which throws.
        if (chunks == 0 && count != 0) throw WzError_InvalidResBuf();
        m_pValue = WzResBuf::newBuffer(310);
        m_pValue->setBinaryChunkValue(bytes);
        return;
    }
    // Types 1 to 12 share the single-group read below. Types such as 0 and 13 return without
    // consuming a group, so the next group stays available to the caller.
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        break;
    default:
        return;  // no value
    }
    const int code = pFiler->nextGroupCode();
    // The buffer is created with the code actually read, not the one valueGroupCode would give;
    // writeValue later looks at that code to decide how a type 10 value is held.
    WzResBufPtr pValue = WzResBuf::newBuffer(code);
    switch (m_type)
    {
    case 1: pValue->setBoolValue(pFiler->readBool()); break;
    case 2:
    case 4:
    case 8: pValue->setInt16Value(pFiler->readInt16()); break;
    case 3:
    case 7: pValue->setInt8Value(pFiler->readInt8()); break;
    case 5:
    case 9: pValue->setInt32Value(pFiler->readInt32()); break;
    case 6: pValue->setInt64Value(pFiler->readInt64()); break;
    case 10:
        if (code == 161)
            pValue->setInt64Value(pFiler->readInt64());
        else
            pValue->setHandleValue(pFiler->readHandle());
        break;
    default: pValue->setDoubleValue(pFiler->readDouble()); break;
    }
    m_pValue = pValue;
}

void Item::writeValue(WzDbDxfFiler* pFiler) const
{
    const int code = valueGroupCode(m_type);
    // An item without a value, or of a type the item kind has no code for, writes nothing here,
    // although writeDxf has already written its name and type.
    if (code == 0 || !m_pValue) return;
    const WzResBuf& v = *m_pValue;
    switch (m_type)
    {
    case 1: pFiler->writeBool(code, v.boolValue()); break;
    case 2:
    case 4:
    case 8: pFiler->writeInt16(code, v.int16Value()); break;
    case 3:
    case 7: pFiler->writeInt8(code, v.int8Value()); break;
    case 5:
    case 9: pFiler->writeInt32(code, v.int32Value()); break;
    case 6: pFiler->writeInt64(code, v.int64Value()); break;
    case 10:
    {
        // A value read from a 64-bit integer group keeps that kind.
        const std::uint64_t handle =
            dxfValueTypeOfGroupCode(v.typeCode()) == 18 ? std::uint64_t(v.int64Value()) : v.handleValue();
        if (code == 320)
            pFiler->writeHandle(code, handle);
        else
            pFiler->writeInt64(code, std::int64_t(handle));
        break;
    }
    case 11:
    case 12: pFiler->writeDouble(code, v.doubleValue()); break;
    case 14:
    case 15:
    {
        const WzArray<std::uint8_t>& bytes = v.binaryChunkValue();
        pFiler->writeInt32(code, std::int32_t(bytes.length()));
        // The filer may split the bytes over several 310 groups: the ASCII one puts 127 on a line,
        // so 300 bytes become groups of 127, 127 and 46, which readValue joins again.
        pFiler->writeBinaryChunk(310, bytes);
        break;
    }
    default: break;
    }
}

int SchemaItem::valueGroupCode(int type) const
{
    // Type-14 defaults are not written.
    static constexpr int kCodes[16] = {0, 292, 72, 283, 72, 97, 162, 284, 73, 98, 163, 43, 42, 0, 0, 94};
    return type >= 0 && type < 16 ? kCodes[type] : 0;
}

int DataItem::valueGroupCode(int type) const
{
    static constexpr int kCodes[16] = {0, 291, 70, 281, 70, 92, 160, 282, 71, 93, 320, 41, 40, 0, 94, 94};
    return type >= 0 && type < 16 ? kCodes[type] : 0;
}

// --- objects ----------------------------------------------------------------------------

WzDsDataStore* Object::dataStore() const
{
    if (m_pStore) return m_pStore;
    return m_pDb ? &m_pDb->impl()->m_dataStore : nullptr;
}

WzRxObjectPtr Record::pseudoConstructor()
{
    return WzRxObjectImpl<Record>::createObject();
}

void Record::readDxf(WzDbDxfFiler* pFiler)
{
    pFiler->nextGroupCode();
    m_schemaId = pFiler->readInt32();
    // Replaces earlier items with two blank ones, so reading the same object again doesn't
    // accumulate. attachToDatabase accepts only this count.
    m_items.assign(2, DataItem());
    for (DataItem& item : m_items) item.readDxf(pFiler);
}

void Record::writeDxf(WzDbDxfFiler* pFiler) const
{
    pFiler->writeInt32(90, m_schemaId);
    for (const DataItem& item : m_items) item.writeDxf(pFiler);
}

void Record::attachToDatabase()
{
    WzDsDataStore* pStore = dataStore();
    if (m_items.size() != 2 || !pStore) return;
    int kind;
    if (m_items[1].m_name == WzString(u"ASM_Data"))
        kind = kModelData;
    else if (m_items[1].m_name == WzString(u"Thumbnail_Data"))
        kind = kThumbnailData;
    else
        return;
    // Checked before either value is dereferenced: an item of type 13, for example, is read with a
    // null value. Throwing here leaves the store untouched.
    if (!m_items[0].m_pValue || !m_items[1].m_pValue) throw WzError_InvalidResBuf();
    const std::uint64_t handle = m_items[0].m_pValue->handleValue();
    const WzArray<std::uint8_t>& bytes = m_items[1].m_pValue->binaryChunkValue();
    pStore->putBytes(kind, handle, bytes.asArrayPtr(), bytes.length());
}

WzRxObjectPtr Schema::pseudoConstructor()
{
    return WzRxObjectImpl<Schema>::createObject();
}

WzSmartPtr<Schema> Schema::createInstance()
{
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    const WzRxObjectPtr pMade = pClass->createObject();
    auto* pSchema = pMade ? dynamic_cast<Schema*>(pMade.get()) : nullptr;
    // Covers both a failed creation and a class that makes something other than a Schema; callers
    // get the same error as for an unregistered class.
    if (!pSchema) throw WzError(eNotInitializedYet);
    return WzSmartPtr<Schema>(pSchema);
}

void Schema::readDxf(WzDbDxfFiler* pFiler)
{
    pFiler->nextGroupCode();
    m_id = pFiler->readInt32();
    pFiler->nextGroupCode();
    m_name = pFiler->readStringValue();
    // After id and name, groups are dispatched by code in whatever order they come. Codes not
    // handled below are passed over, as the next nextGroupCode call moves on.
    while (!pFiler->atEndOfFile())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 0 || code == 100 || code == 1001)
        {
            // The closing group must stay pending. If a group 0 were consumed here, the skip loop
            // in readDxfDataStorage would run on through the whole following object.
            pFiler->pushBackGroup();
            break;
        }
        if (code == 2)
        {
            // Group 2 is already the property's name, so it is handed back for readProperty to
            // read as its first group.
            pFiler->pushBackGroup();
            readProperty(pFiler);
        }
        else if (code == 101)
        {
            pFiler->readStringValue();
            readRecord(pFiler);
        }
    }
}

void Schema::readProperty(WzDbDxfFiler* pFiler)
{
    // The reference stays valid only while m_properties doesn't grow, so nothing may be added to
    // it before this method returns.
    SchemaProperty& property = m_properties.emplace_back();
    pFiler->nextGroupCode();
    property.m_name = pFiler->readStringValue();
    pFiler->nextGroupCode();
    property.m_type = std::uint8_t(pFiler->readInt8());
    pFiler->nextGroupCode();
    property.m_value8 = pFiler->readInt32();
    // Bit 1 announces a default value. Flags of 9 (1 + 8) therefore read one, while 8 alone does
    // not.
    if (property.m_value8 & 1)
    {
        // A default has no name or type group of its own; it borrows the property's type, which
        // readValue needs beforehand.
        property.m_default.m_type = std::uint8_t(property.m_type);
        // Defaults are single values: binary types have none here.
        if (property.m_type != 14 && property.m_type != 15) property.m_default.readValue(pFiler);
    }
}

void Schema::readRecord(WzDbDxfFiler* pFiler)
{
    SchemaRecord record;
    const int code = pFiler->nextGroupCode();
    if (code == 95)
        record.m_schemaReference = pFiler->readInt32();
    else if (code == 1)
        record.m_propertyName = pFiler->readStringValue();
    // Group 90 is optional. Any other group is handed back because it is the first group of the
    // item read next.
    if (pFiler->nextGroupCode() == 90)
        record.m_attributeSchemaId = pFiler->readInt32();
    else
        pFiler->pushBackGroup();
    record.m_item.readDxf(pFiler);
    // Copies the record to the first property of that name. Only properties read so far are
    // searched, so a record that precedes its property is kept in m_records alone.
    if (!record.m_propertyName.isEmpty())
        for (SchemaProperty& property : m_properties)
            if (property.m_name == record.m_propertyName)
            {
                property.m_records.push_back(record);
                break;
            }
    m_records.push_back(record);
}

void Schema::writeProperty(WzDbDxfFiler* pFiler, const SchemaProperty& property) const
{
    const bool hasDefault = property.m_default.m_type != 0 && property.m_default.m_pValue;
    pFiler->writeString(2, property.m_name);
    pFiler->writeInt8(280, std::int8_t(property.m_type));
    // A property with a default and attached records writes 9, one with neither writes 0. Bit 1
    // must agree with whether a value follows, since readProperty relies on it.
    pFiler->writeInt32(91, (hasDefault ? 1 : 0) | (property.m_records.empty() ? 0 : 8));
    if (hasDefault) property.m_default.writeValue(pFiler);
}

void Schema::writeDxf(WzDbDxfFiler* pFiler) const
{
    pFiler->writeInt32(90, m_id);
    pFiler->writeString(1, m_name);
    for (const SchemaProperty& property : m_properties) writeProperty(pFiler, property);
    for (const SchemaRecord& record : m_records)
    {
        pFiler->writeString(101, WzString(u"ACDSRECORD"));
        // Mirrors readRecord: 95 for a record of a schema, or 1 with the property name when the
        // reference is -1.
        if (record.m_schemaReference != -1)
            pFiler->writeInt32(95, record.m_schemaReference);
        else
            pFiler->writeString(1, record.m_propertyName);
        pFiler->writeInt32(90, record.m_attributeSchemaId);
        record.m_item.writeDxf(pFiler);
    }
}

void Schema::writeXrecord(WzDbDxfFiler* pFiler) const
{
    auto writeBlock = [&](const SchemaRecord& record) {
        pFiler->writeString(102, WzString(u"{ATTRRECORD"));
        pFiler->writeObjectId(341, record.m_recordId);
        record.m_item.writeDxf(pFiler);
        pFiler->writeString(102, WzString(u"ATTRRECORD}"));
    };
    pFiler->writeString(1, m_name);
    // readRecord puts property records in m_records as well. The filter leaves those to the loop
    // below, which writes them after their property, so they don't appear twice.
    for (const SchemaRecord& record : m_records)
        if (record.m_propertyName.isEmpty()) writeBlock(record);
    for (const SchemaProperty& property : m_properties)
    {
        writeProperty(pFiler, property);
        for (const SchemaRecord& record : property.m_records) writeBlock(record);
    }
}

void Schema::attachToDatabase()
{
    WzDsDataStore* pStore = dataStore();
    if (!pStore) return;
    // List and map share this one object. If two schemas have the same id, the list keeps both
    // while the map entry points to the one attached last.
    WzSmartPtr<Schema> pThis(this);
    pStore->m_schemas.push_back(pThis);
    pStore->m_schemaMap[m_id] = pThis;
}

// --- the section ------------------------------------------------------------------------

void readDxfDataStorage(WzDbDxfFiler* pFiler, WzDbDatabase* pDb, WzDsDataStore* pStore, WzDbAuditInfo* pAudit)
{
    if (!pFiler) throw WzError(eNullObjectPointer);
    if (pFiler->nextGroupCode() != 70) throw WzError(eInvalidGroupCode);
    pFiler->readInt16();
    if (pFiler->nextGroupCode() != 71) throw WzError(eInvalidGroupCode);
    pFiler->readInt16();
    for (;;)
    {
        // Holds on every turn because the previous turn pushed its closing group 0 back.
        if (pFiler->nextGroupCode() != 0) throw WzError(eInvalidGroupCode);
        const WzString word = pFiler->readStringValue();
        if (word == WzString(u"ENDSEC")) return;
        WzRxClass* pClass = word == WzString(u"ACDSRECORD")   ? Record::desc()
                            : word == WzString(u"ACDSSCHEMA") ? Schema::desc()
                                                              : nullptr;
        const WzRxObjectPtr pMade = pClass ? pClass->createObject() : WzRxObjectPtr();
        auto* pObject = dynamic_cast<Object*>(pMade.get());
        // Runs one stage of an object. With an audit a WzError is counted and reported and the
        // section continues, so attaching is still tried after a failed read; without one it goes
        // on to the caller.
        auto step = [&](auto&& fn) {
            try
            {
                fn();
            }
            catch (const WzError& e)
            {
                if (!pAudit) throw;
                pAudit->errorsFound(1);
                pAudit->reportError(word, e.description(), WzString(), WzString(u"Kept as read"));
            }
        };
        if (pObject)
        {
            // Both are set before attaching, since dataStore() looks at the given store first and
            // at the database only when that is null.
            pObject->setDatabase(pDb);
            pObject->setDataStore(pStore);
            step([&] { pObject->readDxf(pFiler); });
        }
        // The rest of the object is passed over, up to the next group 0.
        for (;;)
        {
            // Outside step, so a file that ends before ENDSEC throws even with an audit. A
            // pushed-back group doesn't count as the end.
            if (pFiler->atEndOfFile()) throw WzError(eUnexpectedEndOfFile);
            if (pFiler->nextGroupCode() == 0) break;
        }
        pFiler->pushBackGroup();
        // Attaching comes after the skip, so the filer already stands at the next object and a
        // failure here can't disturb the reading position.
        if (pObject) step([&] { pObject->attachToDatabase(); });
    }
}
} // namespace WzDs
