// Feeds arbitrary bytes as the records of table values and fields: the
// field, the data table and the table geometry, as DWG record data of any
// version code and filer kind or as DXF groups, and bare value bodies. What
// was read is queried (a field's code in several forms), written back in DWG
// at an older and a newer version and read again (it must read back whole),
// and written in DXF. Layout of an input: one byte choosing the class (more
// classes take further choices), one byte the version code (16 to 33), one
// byte the filer kind (low three bits) and DXF groups (bit 7), then the bytes.
// The last choice edits the round-trip record of a small table (made by a
// save for an older release, or from nothing) item by item and runs the
// table's conversion after a read on it: the line, the table and the block
// the record names keep their entities, and the table's two copies of its
// cells agree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzDwgStream.h"
#include "fuzz/FuzzGroupValues.h"
#include "database/curves/WzDbLine.h"
#include "database/fields/WzDbField.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/WzDbDataTable.h"
#include "database/tablevalues/WzDbTableGeometry.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"

namespace
{
WzDbDatabase* g_pTableDb = nullptr;

const WzDbFiler::Kind kTableKinds[] = {WzDbFiler::FileFiler, WzDbFiler::CopyFiler,      WzDbFiler::UndoFiler,
                                       WzDbFiler::PageFiler, WzDbFiler::DeepCloneFiler, WzDbFiler::PurgeFiler,
                                       WzDbFiler::IdTranslationFiler, WzDbFiler::WblockCloneFiler};

// The choices of the first byte: 0 field, 1 data table, 2 table geometry,
// 3 a value body alone, 4 a table's round-trip record.
constexpr int kTableChoices = 5;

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

// A table's round-trip record edited by the input, then the conversion a
// read runs. Bytes: rows and columns (1 to 4 each), then pairs: an edit
// (delete, replace, insert before, append) with its place, and the item.
struct RoundTripIds
{
    WzDbObjectId ids[7];
};

WzResBufPtr roundTripItem(std::uint8_t kind, std::uint8_t v, const RoundTripIds& named)
{
    static const char16_t* const kNames[] = {u"ACAD_ROUNDTRIP_2008_TABLE_ENTITY", u"ACAD_ROUNDTRIP_PRE2007_TABLE",
                                             u"ACAD_ROUNDTRIP_PRE2007_TABLECELL", u"OTHER"};
    static const std::int32_t kCounts[] = {0, 1, 2, 3, -1, 0x7FFFFFFF, 6, -0x7FFFFFFF - 1};
    static const std::int32_t kIdCodes[] = {360, 361, 330, 331, 340};
    switch (kind % 10)
    {
    case 0: return WzResBuf::newStringBuffer(v & 0x80 ? 102 : 2, WzString(kNames[v % 4]));
    case 1:
    case 2:
    {
        WzResBufPtr b = WzResBuf::newBuffer(kIdCodes[(v >> 4) % 5]);
        b->setObjectId(named.ids[v % 7]);
        return b;
    }
    case 3: return WzResBuf::newInt16Buffer(70, std::int16_t(v % 4 == 3 ? v << 8 : v % 4));
    case 4: return WzResBuf::newInt32Buffer(90 + v % 8, kCounts[(v >> 3) % 8]);
    case 5: return WzResBuf::newDoubleBuffer(40 + v % 2, v & 0x80 ? -1.0 : (v % 16) * 0.25);
    case 6: return WzResBuf::newPointBuffer(10 + v % 2, v * 0.5, -1.0, 0.0);
    case 7: return WzResBuf::newStringBuffer(1 + v % 3, WzString(v & 1 ? u"%lu2" : u"0.0"));
    case 8: return WzResBuf::newInt32Buffer(91 + v % 3, v % 5);
    default: return WzResBuf::newDoubleBuffer(140, v);
    }
}

void fuzzTableRoundTrip(int version, std::uint8_t flags, const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return;
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    pDb->createDefaultObjects(0);
    const std::int32_t rows = 1 + data[0] % 4, columns = 1 + data[1] % 4;
    const WzDbTablePtr pTable = WzDbTable::createObject();
    auto* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
    const WzDbTableContentPtr pContent = WzDbTableContent::createObject();
    pContent->setSize(rows, columns);
    pContent->setTableStyleId(pDb->currentTableStyleId());
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < columns; ++c)
        {
            pContent->createContent(r, c, -1);
            WzValue v;
            if ((r + c) % 2)
                v.setDouble(r + 0.5);
            else
                v.setString(WzString(u"0.0"));
            pContent->setValue(r, c, 0, v);
        }
    p->content = pContent;
    p->tableStyleId = pDb->currentTableStyleId();
    p->updateLegacyCellsFromContent(false);
    const WzDbLinePtr pLine = WzDbLine::createObject();
    const WzDbTablePtr pBeside = WzDbTable::createObject();
    {
        const WzDbObjectPtr pBlock = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pSpace = static_cast<WzDbBlockTableRecord*>(pBlock.get());
        pSpace->appendEntity(pTable.get());
        pSpace->appendEntity(pLine.get());
        if (flags & 4) pSpace->appendEntity(pBeside.get());
    }
    // A save for an older release writes a record and its content copy;
    // otherwise the record starts from nothing.
    static const int kSaveVersions[] = {21, 25, 27, 31};
    const int format = flags & 1;
    if (flags & 2)
    {
        try
        {
            p->decomposeForSave(pTable.get(), format, kSaveVersions[(flags >> 5) & 3]);
        }
        catch (const WzError&)
        {
        }
    }
    WzDbXrecordPtr pRecord;
    try
    {
        pRecord = getOrCreateExtensionXrecord(pTable.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), 1);
    }
    catch (const WzError&)
    {
        return;  // a save for the oldest releases put a block reference in the table's place
    }
    std::vector<WzResBufPtr> items;
    for (WzResBufPtr b = pRecord->dataChain(); b && items.size() < 4096; b = b->next()) items.push_back(b);
    RoundTripIds named;
    named.ids[0] = pLine->objectId();
    named.ids[1] = pTable->objectId();
    named.ids[2] = pDb->currentTableStyleId();
    named.ids[3] = pDb->modelSpaceBlockId();
    named.ids[4] = pBeside->objectId();
    named.ids[5] = p->contentObjectId;
    for (const WzResBufPtr& b : items)
        if (b->typeCode() == 360 || b->typeCode() == 361)
        {
            named.ids[6] = b->objectId(pDb.get());
            break;
        }
    for (std::size_t i = 2; i + 2 < size && items.size() < 256; i += 3)
    {
        const std::uint8_t edit = data[i];
        const std::size_t at = items.empty() ? 0 : (edit >> 2) % items.size();
        const WzResBufPtr item = roundTripItem(data[i + 1], data[i + 2], named);
        switch (edit & 3)
        {
        case 0:
            if (!items.empty()) items.erase(items.begin() + std::ptrdiff_t(at));
            break;
        case 1:
            if (!items.empty()) items[at] = item;
            break;
        case 2: items.insert(items.begin() + std::ptrdiff_t(at), item); break;
        default: items.push_back(item); break;
        }
    }
    if (items.empty()) return;
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setNextBuffer(i + 1 < items.size() ? items[i + 1].get() : nullptr);
    pRecord->setDataChain(items[0].get());
    pRecord = WzDbXrecordPtr();
    if (flags & 0x10) p->content = WzDbTableContentPtr();
    p->loadConverted = false;
    try
    {
        p->composeTableForLoad(pTable.get(), format, version);
    }
    catch (const WzError&)
    {
        std::abort();  // the conversion reports what it does not apply; nothing throws out
    }
    if (pLine->objectId().isErased() || pTable->objectId().isErased()) std::abort();
    if (pDb->modelSpaceBlockId().isErased()) std::abort();
    if (p->content && p->content->numRows() > 0 && p->content->numRows() != p->numRows) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The whole engine, as the table and its round-trip objects need more
    // than the value classes.
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    engineInitialize(new WzStaticRxObject<RxSystemServicesImpl>());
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
    if (choice == 4)
    {
        fuzzTableRoundTrip(version, data[2], data + 3, size - 3);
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
