// Feeds arbitrary bytes as the records of table values and fields: the
// field, the data table and the table geometry, as DWG record data of any
// version code and filer kind or as DXF groups, and bare value bodies. What
// was read is queried (a field's code in several forms), written back in DWG
// at an older and a newer version and read again (it must read back whole),
// and written in DXF. Layout of an input: one byte choosing the class (more
// classes take further choices), one byte the version code (16 to 33), one
// byte the filer kind (low three bits) and DXF groups (bit 7), then the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzDwgStream.h"
#include "fuzz/FuzzGroupValues.h"
#include "database/fields/WzDbField.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/tablevalues/WzDbDataTable.h"
#include "database/tablevalues/WzDbTableGeometry.h"
#include "database/tablevalues/WzValue.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
WzDbDatabase* g_pTableDb = nullptr;

const WzDbFiler::Kind kTableKinds[] = {WzDbFiler::FileFiler, WzDbFiler::CopyFiler,      WzDbFiler::UndoFiler,
                                       WzDbFiler::PageFiler, WzDbFiler::DeepCloneFiler, WzDbFiler::PurgeFiler,
                                       WzDbFiler::IdTranslationFiler, WzDbFiler::WblockCloneFiler};

// The choices of the first byte: 0 field, 1 data table, 2 table geometry,
// 3 a value body alone.
constexpr int kTableChoices = 4;

const char16_t* const kTableMarkers[] = {u"AcDbField", u"AcDbDataTable", u"AcDbTableGeometry"};

WzDbObjectPtr makeTableRecord(int choice)
{
    switch (choice)
    {
    case 0: return WzDbObjectPtr(WzDbField::createObject().get());
    case 1: return WzDbObjectPtr(WzDbDataTable::createObject().get());
    default: return WzDbObjectPtr(WzDbTableGeometry::createObject().get());
    }
}

void appendTableGroups(WzDxfGroupFiler& f, const std::uint8_t* data, std::size_t size)
{
    static const int kCodes[] = {1,  2,  3,  4,  6,  7,  10, 11, 40,  41,  43,  70,  71,  90,  91,  92, 93,
                                 94, 95, 96, 97, 98, 140, 300, 301, 302, 304, 310, 330, 331, 340, 350, 360};
    for (std::size_t i = 0; i + 2 < size; i += 3)
    {
        const int pick = data[i];
        const int code = pick < 224 ? kCodes[pick % (sizeof(kCodes) / sizeof(kCodes[0]))]
                                    : (data[i] | data[i + 1] << 8) % 1100;
        if (code == 0 || code == 100 || code == 101 || code == 1001) continue;
        WzResBufPtr p = WzResBuf::newBuffer(code);
        const std::uint8_t v = data[i + 2];
        if (isFuzzTextKind(dxfValueTypeOfGroupCode(code)))
        {
            static const char16_t* const kTexts[] = {u"%<\\_FldIdx 0>%", u"\\AcVar Date \\f \"M/d/yyyy\"",
                                                     u"ACVALUE_END", u"_text", u"%lu2%pr99", u"", u"%<\\_ObjIdx 0>%",
                                                     u"ACFD_FIELD_VALUE"};
            if (v < 200)
                p->setStringValue(WzString(kTexts[v % 8]));
            else
                p->setStringValue(WzString(std::u16string(v % 48 * 8, char16_t(u'a' + v % 26)).c_str()));
        }
        else
        {
            setFuzzGroupValue(p.get(), v);
        }
        f.append(p);
    }
}

void queryTableRecord(WzDbObject* pObject)
{
    try
    {
        if (auto* pField = dynamic_cast<WzDbField*>(pObject))
        {
            for (std::int32_t o : {0x0, 0x2, 0x11, 0x40, 0x800, 0x1002}) pField->getFieldCode(o);
            pField->getFormat();
            WzFieldValue v;
            pField->getValue(v);
            v.format(0, g_pTableDb);
        }
        else if (auto* pTable = dynamic_cast<WzDbDataTable*>(pObject))
        {
            for (std::uint32_t c = 0; c < pTable->numColumns(); ++c) pTable->columnNameAt(c);
            if (pTable->numColumns() && pTable->numRows())
            {
                WzArray<WzDbDataCellPtr> row;
                pTable->getRowAt(0, row);
            }
        }
        else if (auto* pGeometry = dynamic_cast<WzDbTableGeometry*>(pObject))
        {
            if (pGeometry->numRows() > 0 && pGeometry->numColumns() > 0) pGeometry->cellAt(0, 0);
        }
    }
    catch (const WzError&)
    {
    }
}

void useTableRecord(WzDbObject* pObject, int choice, int version)
{
    queryTableRecord(pObject);
    struct Target
    {
        WzDbFiler::Kind kind;
        int version;
    };
    const Target targets[] = {{WzDbFiler::FileFiler, 23}, {WzDbFiler::FileFiler, 33}, {WzDbFiler::UndoFiler, 33}};
    for (const Target& t : targets)
    {
        WzUInt8Array bytes;
        try
        {
            FuzzDwgStream w;
            w.m_kind = t.kind;
            w.m_version = t.version;
            w.m_pDb = g_pTableDb;
            w.openWrite(bytes);
            pObject->writeDwgFields(&w);
            w.closeWrite();
        }
        catch (const WzError&)
        {
            continue;  // a data table cell of another kind than its column refuses to be written
        }
        WzDbObjectPtr pBack = makeTableRecord(choice);
        g_pTableDb->addObject(pBack.get());
        try
        {
            FuzzDwgStream r;
            r.m_kind = t.kind;
            r.m_version = t.version;
            r.m_pDb = g_pTableDb;
            r.openRead(bytes);
            if (pBack->readDwgFields(&r) != eOk) std::abort();
        }
        catch (const WzError&)
        {
            std::abort();  // what was written reads back in full
        }
        queryTableRecord(pBack.get());
        try
        {
            pBack->erase();
        }
        catch (const WzError&)
        {
        }
    }
    try
    {
        WzDxfGroupFiler f;
        f.setDatabase(g_pTableDb);
        f.setFileVersion(version);
        pObject->writeDxfFields(&f);
    }
    catch (const WzError&)
    {
    }
}

// A value body alone: read, formatted, written at both layouts and read again.
void fuzzValueBody(const WzUInt8Array& bytes, int version, WzDbFiler::Kind kind, bool dxf, const std::uint8_t* data,
                   std::size_t size)
{
    WzValue value;
    try
    {
        if (dxf)
        {
            WzDxfGroupFiler f;
            f.setDatabase(g_pTableDb);
            f.setFileVersion(version);
            appendTableGroups(f, data, size);
            value.readDxfFields(&f);
        }
        else
        {
            FuzzDwgStream s;
            s.m_version = version;
            s.m_kind = kind;
            s.m_pDb = g_pTableDb;
            s.openRead(bytes);
            value.readDwgFields(&s);
        }
    }
    catch (const WzError&)
    {
    }
    value.format(WzString(), 0, g_pTableDb);
    value.format(WzValue::kFormatEditing, g_pTableDb);
    WzSmartPtr<WzResBuf> chain;
    value.toResBuf(chain);
    WzValue fromChain;
    fromChain.fromResBuf(chain.get());
    for (int v : {23, 33})
    {
        WzUInt8Array out;
        FuzzDwgStream w;
        w.m_version = v;
        w.m_kind = kind;
        w.m_pDb = g_pTableDb;
        w.openWrite(out);
        value.writeDwgFields(&w);
        w.closeWrite();
        FuzzDwgStream r;
        r.m_version = v;
        r.m_kind = kind;
        r.m_pDb = g_pTableDb;
        r.openRead(out);
        WzValue back;
        try
        {
            back.readDwgFields(&r);
        }
        catch (const WzError&)
        {
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    for (WzDbClass::Id id : {WzDbClass::AcDbField, WzDbClass::AcDbDataTable, WzDbClass::WzDbDataColumn,
                             WzDbClass::WzDbDataCell, WzDbClass::AcDbTableGeometry, WzDbClass::WzValue,
                             WzDbClass::WzFieldValue})
        wzDbRegisterClass(id);
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    for (std::uint64_t h = 1; h <= 16; ++h) pDb->getObjectId(true, WzDbHandle(h));
    g_pTableDb = pDb.detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    const int choice = data[0] % kTableChoices;
    const int version = 16 + data[1] % 18;
    const WzDbFiler::Kind kind = kTableKinds[data[2] & 7];
    const bool dxf = (data[2] & 0x80) != 0;
    WzUInt8Array bytes;
    bytes.setLogicalLength(WzUInt8Array::size_type(size - 3));
    for (std::size_t i = 3; i < size; ++i) bytes[WzUInt8Array::size_type(i - 3)] = data[i];
    if (choice == 3)
    {
        fuzzValueBody(bytes, version, kind, dxf, data + 3, size - 3);
        return 0;
    }

    WzDbObjectPtr pObject = makeTableRecord(choice);
    g_pTableDb->addObject(pObject.get());
    try
    {
        if (dxf)
        {
            WzDxfGroupFiler f;
            f.setDatabase(g_pTableDb);
            f.setFileVersion(version);
            if (!(data[2] & 0x40))
            {
                // The data table of 2000 files and older names its subclass in capitals.
                const bool older = choice == 1 && version <= 23;
                f.append(WzResBuf::newStringBuffer(100, WzString(older ? u"ACDBDATATABLE" : kTableMarkers[choice])));
            }
            appendTableGroups(f, data + 3, size - 3);
            pObject->readDxfFields(&f);
        }
        else
        {
            FuzzDwgStream s;
            s.m_version = version;
            s.m_kind = kind;
            s.m_pDb = g_pTableDb;
            s.openRead(bytes);
            pObject->readDwgFields(&s);
        }
    }
    catch (const WzError&)
    {
    }
    useTableRecord(pObject.get(), choice, version);
    try
    {
        pObject->erase();
    }
    catch (const WzError&)
    {
    }
    return 0;
}
