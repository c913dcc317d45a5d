// Xrecords through the DWG and DXF filers, their audit and their conversion
// before saving to older versions.

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <span>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// Bytes read per step: the data grows as it is read, never sized from the
// length field alone.
constexpr std::uint32_t kXrecReadStep = 1u << 16;
// DXF file filers write longer strings in pieces of this many characters.
constexpr int kLongStringLimit = 2048;
constexpr int kStringPiece = 255;

WzDbXrecordImpl* filedXrec(const WzDbXrecord* p)
{
    return static_cast<WzDbXrecordImpl*>(WzDbObjectImpl::getImpl(p));
}

bool translatesIds(const WzDbFiler* pFiler, const WzDbXrecordImpl* pImpl)
{
    const int kind = pFiler->kind();
    return kind >= WzDbFiler::IdTranslationFiler && kind <= WzDbFiler::WblockCloneFiler &&
           (pImpl->m_mergeFlags & WzDbXrecordImpl::kXlateReferences);
}

WzDbDatabase* filingDatabase(const WzDbFiler* pFiler, const WzDbObject* pObject)
{
    WzDbDatabase* pDb = pFiler->database();
    return pDb ? pDb : pObject->database();
}

// Reads the next group of a DXF filer into an item at the end of the data and
// moves past it; false, nothing stored, for a group that cannot be stored
// readably (writeItem's rules). Values of the common kinds go straight from
// the filer into the item (texts and chunks through the file filers' own
// buffers when pFile is given); points, references and codes outside the item
// range go through a result buffer.
bool storeDxfXrecGroup(WzDbXrecordR21IteratorImpl& it, WzDbDxfFiler* pFiler, WzDbCommonDxfFilerImpl* pFile,
                       int& code)
{
    code = pFiler->nextGroupCode();
    const int kind = code >= 0 && code <= 0xFFFF ? dxfValueTypeOfGroupCode(code) : 0;
    switch (kind)
    {
    case 1:
    case 2:
    case 11:
    case 12:
        try
        {
            if (pFile)
            {
                // Value lines are bounded, so the count fits; a long one is
                // refused by its length field.
                const std::u16string_view units = pFile->readTextUnits();
                it.appendUnits(code, units.data(), std::uint32_t(units.size()));
            }
            else
            {
                const WzString text = pFiler->readStringValue();
                it.appendUnits(code, text.chars(), std::uint32_t(text.getLength()));
            }
        }
        catch (const WzError& e)
        {
            // Too long for its length field.
            if (e.code() != eInvalidGroupCode) throw;
            return false;
        }
        return true;
    case 3: it.appendFixed(code, kind, pFiler->readBool() ? 1 : 0); return true;
    case 4: it.appendFixed(code, kind, std::uint8_t(pFiler->readInt8())); return true;
    case 5: it.appendFixed(code, kind, std::uint16_t(pFiler->readInt16())); return true;
    case 6: it.appendFixed(code, kind, std::uint32_t(pFiler->readInt32())); return true;
    case 18: it.appendFixed(code, kind, std::uint64_t(pFiler->readInt64())); return true;
    case 7: it.appendFixed(code, kind, std::bit_cast<std::uint64_t>(pFiler->readDouble())); return true;
    case 8: it.appendFixed(code, kind, std::bit_cast<std::uint64_t>(pFiler->readAngle())); return true;
    case 10:
    {
        // A length byte, then the bytes.
        const WzArray<std::uint8_t> held = pFile ? WzArray<std::uint8_t>() : pFiler->readBinaryChunk();
        const std::span<const std::uint8_t> bytes =
            pFile ? pFile->readChunkBytes() : std::span<const std::uint8_t>(held.asArrayPtr(), held.length());
        if (bytes.size() > 255) return false;
        std::uint8_t* p = it.appendItem(code, 1 + std::uint32_t(bytes.size()));
        p[0] = std::uint8_t(bytes.size());
        if (!bytes.empty()) std::memcpy(p + 1, bytes.data(), bytes.size());
        return true;
    }
    default:
    {
        pFiler->pushBackGroup();
        const WzResBufPtr pItem = pFiler->readResBuf();
        if (!it.canStore(pItem.get())) return false;
        it.writeItem(pItem.get());
        return true;
    }
    }
}

// The owned references of the data, told to a file filer's reference
// handling. Malformed data ends the walk quietly.
void announceOwnedReferences(WzDbDwgFiler* pFiler, const WzDbXrecordImpl* pImpl, WzDbDatabase* pDb)
{
    if (!pDb) return;
    std::unique_ptr<WzDbXrecordIteratorImpl> it(pImpl->newIteratorImpl(pDb));
    try
    {
        for (; !it->done(); it->advance())
        {
            const int kind = it->valueKind();
            if (kind != 16 && kind != 17) continue;
            const WzResBufPtr pItem = it->currentItem();
            const WzDbObjectId id = pItem->objectId(pDb);
            if (!id.isNull())
                pFiler->addReference(id, kind == 16 ? WzDb::kSoftOwnershipRef : WzDb::kHardOwnershipRef);
        }
    }
    catch (const WzError&)
    {
    }
}

void readXrecBytes(WzDbDwgFiler* pFiler, WzArray<std::uint8_t>& data, std::uint32_t n)
{
    data.setLogicalLength(0);
    std::uint32_t done = 0;
    while (done < n)
    {
        const std::uint32_t step = std::min(n - done, kXrecReadStep);
        data.setLogicalLength(done + step);
        pFiler->readBytes(data.asArrayPtr() + done, step);
        done += step;
    }
}

void warnXrecHost(WzDbDatabase* pDb, WzResult code, const WzDbObjectId& id)
{
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(code, id.stub());
}
} // namespace

namespace
{
// What the xrecord's rows file: the record, and the object whose data chain,
// id and database the value list needs.
struct XrecordFiling
{
    XrecordFiling(const WzDbXrecord& xrecord, WzDbXrecordImpl& record) : object(xrecord), impl(record) {}
    const WzDbXrecord& object;
    WzDbXrecordImpl& impl;
    // The cloning style a DWG read found (XrecordMergeStyle stores it).
    std::int32_t mergeStyle = 0;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The value list: a chain of values for the filers that translate ids, the
// stored bytes (converted between the two layouts when the release needs the
// other) for the rest; DXF writes the values as groups.
struct XrecordValues
{
    static void readDwg(WzDbDwgFiler* pFiler, XrecordFiling& r)
    {
        readValues(pFiler, r);
        // Files before 2000 hold no cloning flags: every xrecord is style 1.
        WzDbXrecordImpl& x = r.impl;
        if (before(pFiler->fileVersion(), WzDwgVersion::R2000)) x.m_mergeFlags = std::uint8_t((x.m_mergeFlags & 0x81) | 1);
    }
    static void readValues(WzDbDwgFiler* pFiler, XrecordFiling& r)
    {
        WzDbXrecordImpl* pImpl = &r.impl;
        if (translatesIds(pFiler, pImpl))
        {
            WzResBufPtr pHead, pTail;
            for (;;)
            {
                WzResBufPtr pItem;
                readResBufDwg(pItem, pFiler);
                if (pItem->typeCode() == -1) break;
                if (pTail)
                    pTail->setNextBuffer(pItem.get());
                else
                    pHead = pItem;
                pTail = pItem;
            }
            if (pHead)
            {
                pImpl->m_data.setLogicalLength(0);
                pImpl->appendItems(pHead.get(), r.object.database());
            }
            return;
        }
        pImpl->m_bClassic = before(pFiler->fileVersion(), WzDwgVersion::R2007);
        const std::uint32_t n = static_cast<std::uint32_t>(pFiler->readInt32());
        readXrecBytes(pFiler, pImpl->m_data, n);
        if (pFiler->kind() == WzDbFiler::FileFiler)
            announceOwnedReferences(pFiler, pImpl, filingDatabase(pFiler, &r.object));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const XrecordFiling& r)
    {
        const WzDbXrecordImpl* pImpl = &r.impl;
        WzDbDatabase* pDb = filingDatabase(pFiler, &r.object);
        if (translatesIds(pFiler, pImpl))
        {
            if (pFiler->kind() == WzDbFiler::PurgeFiler)
            {
                std::unique_ptr<WzDbXrecordIteratorImpl> it(pImpl->newIteratorImpl(pDb));
                try
                {
                    for (; !it->done(); it->advance())
                    {
                        const int kind = it->valueKind();
                        if (kind < 15 || kind > 17) continue;
                        const WzDbObjectId id = pDb ? it->currentItem()->objectId(pDb) : WzDbObjectId();
                        if (kind == 15) pFiler->writeHardPointerId(id);
                        if (kind == 16) pFiler->writeSoftOwnershipId(id);
                        if (kind == 17) pFiler->writeHardOwnershipId(id);
                    }
                }
                catch (const WzError&)
                {
                    // A purge only gathers references: those before the
                    // damaged value are offered, the rest cannot be read.
                }
            }
            else
            {
                WzResult status = eOk;
                const WzResBufPtr pChain = r.object.dataChain(&status);
                for (const WzResBuf* p = pChain.get(); p; p = p->next().get()) writeResBuf(pFiler, p);
                const WzResBufPtr pEnd = WzResBuf::newBuffer(-1);
                writeResBuf(pFiler, pEnd.get());
            }
            return;
        }
        const bool wantClassic = before(pFiler->fileVersion(), WzDwgVersion::R2007);
        if (pFiler->kind() == WzDbFiler::FileFiler) announceOwnedReferences(pFiler, pImpl, pDb);
        if (wantClassic == pImpl->m_bClassic)
        {
            pFiler->writeInt32(static_cast<std::int32_t>(pImpl->m_data.length()));
            pFiler->writeBytes(pImpl->m_data.asArrayPtr(), pImpl->m_data.length());
            return;
        }
        WzResult status = eOk;
        const WzArray<std::uint8_t> converted = pImpl->convertedData(wantClassic, pDb, status);
        // A cut is reported; what was converted is written.
        if (status != eOk) warnXrecHost(pDb, status, r.object.objectId());
        pFiler->writeInt32(static_cast<std::int32_t>(converted.length()));
        pFiler->writeBytes(converted.asArrayPtr(), converted.length());
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const XrecordFiling& r)
    {
        WzDbDatabase* pDb = filingDatabase(pFiler, &r.object);
        const bool fileFiler = pFiler->kind() == WzDbFiler::FileFiler;
        std::unique_ptr<WzDbXrecordIteratorImpl> it(r.impl.newIteratorImpl(pDb));
        try
        {
            for (; !it->done(); it->advance())
            {
                const WzResBufPtr pItem = it->currentItem();
                const int kind = dxfValueTypeOfGroupCode(pItem->typeCode());
                if ((kind == 16 || kind == 17) && (!pDb || pItem->objectId(pDb).isNull())) continue;
                if (fileFiler && kind == 2 && pItem->stringValue().getLength() >= kLongStringLimit)
                {
                    warnXrecHost(pDb, eStringTooLong, r.object.objectId());
                    const WzString text = pItem->stringValue();
                    for (int at = 0; at < text.getLength(); at += kStringPiece)
                        pFiler->writeString(pItem->typeCode(), text.mid(at, kStringPiece));
                    continue;
                }
                pFiler->writeResBuf(*pItem);
            }
        }
        catch (const WzError& e)
        {
            // Stored data never makes a write throw: the cut is reported.
            warnXrecHost(pDb, e.code(), r.object.objectId());
        }
    }
};

// The duplicate-record cloning flags: the low byte in files from 2000 on
// (older files give every xrecord style 1, set with the values); the flag
// that ids are translated stays as it was. The style is filed, not the flags.
struct XrecordMergeStyle
{
    static void after(WzDbDwgFiler*, XrecordFiling& r)
    {
        WzDbXrecordImpl& x = r.impl;
        x.m_mergeFlags = std::uint8_t((r.mergeStyle & 0xFF) | (x.m_mergeFlags & WzDbXrecordImpl::kXlateReferences));
    }
    static std::int32_t written(WzDbDwgFiler*, const XrecordFiling& r) { return r.impl.m_mergeFlags & 0x0F; }
    static std::int32_t written(WzDbDxfFiler*, const XrecordFiling& r) { return r.impl.m_mergeFlags & 0x0F; }
};

// The rows of WzDbXrecord.fields.def as one visit.
#define WZ_ROWS XrecordFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbXrecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

const WzRxClass* WzDbXrecord::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

namespace
{
// The xrecord's DWG filing (WzDbFiledClass.h): the rows visit its filing
// record.
struct XrecordFiledClass
{
    using Impl = WzDbXrecordImpl;
    using Rows = XrecordFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    static XrecordFiling filed(const WzDbXrecordImpl* p, const WzDbXrecord* pSelf)
    {
        return XrecordFiling(*pSelf, *const_cast<WzDbXrecordImpl*>(p));
    }
};
} // namespace

WZ_FILED_OBJECT_DWG(WzDbXrecord, WzDbObject, XrecordFiledClass)

WzResult WzDbXrecord::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    // Made once: a drawing holds hundreds of these records.
    static const WzString kMarker(u"AcDbXrecord");
    if (!pFiler->atSubclassData(kMarker)) return eOk;
    // Not the table's group loop: the flags count only as the first group,
    // and the values are kept in the order they come.
    WzDbXrecordImpl* pImpl = filedXrec(this);
    if (since(pFiler->fileVersion(), WzDwgVersion::R2000))
    {
        const bool any = !pFiler->atEndOfFile();
        if (any && pFiler->nextGroupCode() == 280)
            pImpl->setMergeStyleBits(pFiler->readInt8());
        else
        {
            pImpl->setMergeStyleBits(1);
            if (any) pFiler->pushBackGroup();
        }
    }
    pImpl->m_bClassic = false;
    pImpl->m_data.setLogicalLength(0);
    WzDbXrecordR21IteratorImpl it(&pImpl->m_data);
    WzDbDatabase* pDb = filingDatabase(pFiler, this);
    auto* pFile = dynamic_cast<WzDbCommonDxfFilerImpl*>(pFiler);
    while (!pFiler->atEndOfFile() && !pFiler->isAtEndOfData())
    {
        int code = 0;
        if (storeDxfXrecGroup(it, pFiler, pFile, code)) continue;
        // Not storable readably: reported and left out, the object loads.
        if (WzDbAuditInfo* pAudit = pFiler->controller() ? pFiler->controller()->auditInfo() : nullptr)
        {
            pAudit->reportError(this, formatMessageArgs(eXDataContainsInvalidGroupcode, code), formatMessage(eInvalid),
                                formatMessage(eRemoved));
            pAudit->errorsFound(1);
            pAudit->errorsFixed(1);
        }
        else
        {
            warnXrecHost(pDb, eInvalidGroupCode, objectId());
        }
    }
    return eOk;
}

void WzDbXrecord::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeString(100, WzString(u"AcDbXrecord"));
    const XrecordFiling filing(*this, *filedXrec(this));
    wzfields::writeDxfTable(pFiler, filing, XrecordFieldRows{});
}

// --- audit and save conversion ----------------------------------------------------------------

void WzDbXrecordImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbObjectImpl::audit(pObject, pAuditInfo);
    const bool fix = pAuditInfo->fixErrors();
    auto* pXrec = static_cast<WzDbXrecord*>(pObject);
    std::int32_t n = 0;
    const int style = m_mergeFlags & 0x0F;
    if (style > 5)
    {
        ++n;
        pAuditInfo->reportError(pObject, formatMessageArgs(eDuplicateRecordCloningMergeFlag, style),
                                formatMessageArgs(eNotIntegerRange, 0, 5), formatMessageArgs(eSetToInteger, 1));
        if (fix)
        {
            pXrec->requireWriteOpen(true, true);
            setMergeStyleBits(1);
        }
    }
    const WzResult status = pXrec->dataStatus();
    if (status != eOk)
    {
        ++n;
        pAuditInfo->reportError(pObject,
                                status == eInvalidGroupCode ? formatMessage(eXRecordContainsInvalidGroupcode)
                                                            : formatMessage(status),
                                formatMessage(eInvalid), formatMessage(eRemoved));
        if (fix)
        {
            pXrec->requireWriteOpen(true, true);
            m_data.setLogicalLength(0);
        }
    }
    if (n > 0)
    {
        pAuditInfo->errorsFound(n);
        if (fix) pAuditInfo->errorsFixed(n);
    }
}

WzDbProxyObjectPtr WzDbXrecordImpl::convertForSave(WzDbObject* pObject, int saveType, int version)
{
    auto* pXrec = static_cast<WzDbXrecord*>(pObject);
    if (before(version, WzDwgVersion::R13))
    {
        const WzResult erased = pObject->erase(true);
        if (erased != eOk) throw WzError(erased);
        return nullptr;
    }
    if (since(version, WzDwgVersion::R2004) || saveType == 0 || pXrec->isDataCompatible(version)) return nullptr;
    WzDbDatabase* pDb = pObject->database();
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if (pServices && !pServices->getSAVEROUNDTRIP())
    {
        const WzResult erased = pObject->erase(true);
        if (erased != eOk) throw WzError(erased);
        return nullptr;
    }
    return makeProxyObject(pObject, version, 0);
}
