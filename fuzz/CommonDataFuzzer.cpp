// Feeds arbitrary bytes to the readers of common object and entity data,
// extended data blocks, result buffers and block table records. Layout of an
// input: one byte choosing the version code (19 to 33), one byte choosing the
// reader (bit 0x40: a block record, 0x80: a layer record, both: by bits 0-1
// a text style, viewport or view record or a draw-order table) and the filer
// kind (0x10 copy, 0x20 undo, else file), then the record's bytes read
// through a DWG stream.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzDwgStream.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/audit/WzDbAuditInfo.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbLayerTableRecordImpl.h"
#include "geometry/base/WzGeExtents3d.h"

namespace
{
// The drawing of the input being read.
WzDbDatabase* g_pDb = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbSymbolTable, WzDbClass::AcDbSymbolTableRecord,
                             WzDbClass::AcDbBlockTable, WzDbClass::AcDbBlockTableRecord, WzDbClass::AcDbLayerTableRecord,
                             WzDbClass::AcDbTextStyleTableRecord, WzDbClass::AcDbAbstractViewTableRecord,
                             WzDbClass::AcDbViewportTableRecord, WzDbClass::AcDbViewTableRecord,
                             WzDbClass::AcDbSortentsTable})
        wzDbRegisterClass(id);
    return 0;
}

// Maps handle 1 to handle 2 within the one database.
class FuzzMapping : public WzDbIdMapping
{
public:
    WzDbDatabase* sourceDatabase() const override { return g_pDb; }
    WzDbDatabase* destinationDatabase() const override { return g_pDb; }
    int cloneContext() const override { return 1; }
    bool lookup(WzDbIdPair& pair) const override
    {
        if (pair.m_key != g_pDb->getObjectId(false, WzDbHandle(1))) return false;
        pair.m_value = g_pDb->getObjectId(false, WzDbHandle(2));
        return true;
    }
} g_mapping;

// A block record read by any kind and version, then used: its entities
// walked (older files' links resolved with their guards), its extents asked,
// audited and written again.
void fuzzBlockRecord(FuzzDwgStream& s)
{
    WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
    g_pDb->addObject(pBlock.get());
    try
    {
        pBlock->readDwgFields(&s);
        const WzDbObjectIteratorPtr pIt = pBlock->newIterator(true, false);
        for (; !pIt->done(); pIt->step(true, false)) pIt->objectId();
        WzGeExtents3d extents;
        pBlock->getGeomExtents(extents);
        pBlock->xrefStatus();
        WzDbAuditInfo audit;
        audit.setFixErrors(true);
        pBlock->audit(&audit);
        WzUInt8Array bytes;
        FuzzDwgStream w;
        w.m_kind = WzDbFiler::CopyFiler;
        w.m_version = s.m_version;
        w.m_pDb = g_pDb;
        w.openWrite(bytes);
        pBlock->writeDwgFields(&w);
        w.closeWrite();
    }
    catch (const WzError&)
    {
    }
    static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock.get()))->clearList();
    pBlock->erase();
}

// What was read is audited with fixing and written again by the same kind
// and version.
void auditAndWriteAgain(WzDbObject* pObject, const FuzzDwgStream& s)
{
    WzDbAuditInfo audit;
    audit.setFixErrors(true);
    WzDbObjectImpl::getImpl(pObject)->audit(pObject, &audit);
    WzUInt8Array bytes;
    FuzzDwgStream w;
    w.m_kind = s.m_kind;
    w.m_version = s.m_version;
    w.m_pDb = g_pDb;
    w.openWrite(bytes);
    pObject->writeDwgFields(&w);
    w.closeWrite();
}

// A layer record read by any kind and version, then used: its values asked,
// audited and written again.
void fuzzLayerRecord(FuzzDwgStream& s)
{
    const WzDbLayerTableRecordPtr pLayer = WzDbLayerTableRecord::createObject();
    g_pDb->addObject(pLayer.get());
    try
    {
        pLayer->readDwgFields(&s);
        pLayer->color();
        pLayer->lineWeight();
        pLayer->isPlottable();
        pLayer->transparency();
        pLayer->description();
        auditAndWriteAgain(pLayer.get(), s);
    }
    catch (const WzError&)
    {
    }
    pLayer->erase();
}

// A text style, viewport or view record or a draw-order table read by any
// kind and version, then used: audited (fixing) and written again.
void fuzzViewKindRecord(FuzzDwgStream& s, int kind)
{
    static const WzDbClass::Id kRows[] = {WzDbClass::AcDbTextStyleTableRecord, WzDbClass::AcDbViewportTableRecord,
                                          WzDbClass::AcDbViewTableRecord, WzDbClass::AcDbSortentsTable};
    const WzDbObjectPtr pObject = checkedCast<WzDbObject>(wzDbClassDesc(kRows[kind & 3])->createObject().get());
    g_pDb->addObject(pObject.get());
    try
    {
        pObject->readDwgFields(&s);
        auditAndWriteAgain(pObject.get(), s);
    }
    catch (const WzError&)
    {
    }
    pObject->erase();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const FuzzInputDatabase drawing(g_pDb);
    WzUInt8Array record;
    record.setLogicalLength(WzUInt8Array::size_type(size - 2));
    for (std::size_t i = 2; i < size; ++i) record[WzUInt8Array::size_type(i - 2)] = data[i];

    FuzzDwgStream s;
    s.m_version = 19 + data[0] % 15;
    s.m_kind = (data[1] & 0x10) ? WzDbFiler::CopyFiler : (data[1] & 0x20) ? WzDbFiler::UndoFiler : WzDbFiler::FileFiler;
    s.m_pDb = g_pDb;
    s.openRead(record);

    if ((data[1] & 0xC0) == 0xC0)
    {
        fuzzViewKindRecord(s, data[1] & 3);
        s.closeWrite();
        return 0;
    }
    if (data[1] & 0x80)
    {
        fuzzLayerRecord(s);
        s.closeWrite();
        return 0;
    }
    if (data[1] & 0x40)
    {
        fuzzBlockRecord(s);
        s.closeWrite();
        return 0;
    }
    WzDbEntityPtr pEntity(new WzDbEntity(), kWzAttach);
    g_pDb->addObject(pEntity.get());
    try
    {
        switch (data[1] % 4)
        {
        case 0: pEntity->readDwg(&s); break;
        case 1: pEntity->WzDbObject::readDwgFields(&s); break;
        case 2: WzDbObjectImpl::getImpl(pEntity.get())->readXDataDwg(pEntity.get(), &s); break;
        default:
            for (int i = 0; i < 64 && s.bitsLeft() > 0; ++i)
            {
                WzResBufPtr p;
                readResBufDwg(p, &s);
            }
            break;
        }
        // Whatever was read must be usable: walked, moved, translated and
        // read as a material mapping or annotative marker.
        pEntity->xData(WzString());
        pEntity->layerId();
        WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pEntity.get());
        pImpl->hasAnnotativeXDataFlag();
        pEntity->materialMapping();
        transformXData(pEntity.get(), WzGeMatrix3d::rotation(0.5, WzGeVector3d(1, 2, 3), WzGePoint3d(1, 1, 1)));
        pImpl->translateXDataIds(g_mapping);
    }
    catch (const WzError&)
    {
    }
    s.closeWrite();
    pEntity->erase();
    return 0;
}
