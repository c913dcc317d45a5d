// Extended data of the object base: the chain operations and the DWG and DXF
// filing of the xdata buffer.

#include <memory>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/objectmodel/WzXDataIterator.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Groups of this size or more are refused by setXData.
constexpr std::uint32_t kSetXDataGroupLimit = 16384;
// Groups read from DXF and DWG files of this size or more are dropped.
constexpr std::uint32_t kFileGroupLimit = 32768;

// One application's group from a chain, already encoded but not yet stored. The id stays null when
// the group was named by a 1001 string.
struct PendingGroup
{
    WzString m_name;
    WzDbObjectId m_appId;
    WzArray<std::uint8_t> m_data;
};

// Without a database or host services the warning is dropped, so callers need not test for either.
void warnHost(WzDbDatabase* pDb, WzResult code, const WzDbObjectId& id)
{
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(code, id.stub());
}

void warnHostText(WzDbDatabase* pDb, const WzString& text)
{
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(text);
}

// The sound items of a group in order, until the visitor answers false.
template <typename Visit>
void visitGroupItems(const WzXDataGroup& group, bool keepLayerHandles, WzDbDatabase* pDb, Visit&& visit)
{
    // The iterator is a new object owned here, so it is also freed when the visitor stops early or
    // throws.
    std::unique_ptr<WzXDataIteratorImpl> pIt(group.newIterator(keepLayerHandles));
    while (const WzResBufPtr pItem = nextSoundXDataItem(*pIt, pDb))
        if (!visit(pItem)) return;
}

// Null when the filer has no controller or the controller has no audit. The readers use this to
// choose between an audit entry and a host warning.
WzDbAuditInfo* auditInfoOf(const WzDbFiler* pFiler)
{
    const WzDbFilerController* pController = pFiler->controller();
    return pController ? pController->auditInfo() : nullptr;
}
} // namespace

// The buffer is made on first use and held by a plain pointer. The returned reference is good
// until deleteXData.
WzXDataBuffer& WzDbObjectImpl::ensureXData()
{
    if (!m_pXData) m_pXData = new WzXDataBuffer();
    return *m_pXData;
}

// Clearing the pointer makes a second call harmless and lets ensureXData start again with a new
// buffer.
void WzDbObjectImpl::deleteXData() noexcept
{
    delete m_pXData;
    m_pXData = nullptr;
}

WzDbDatabase* WzDbObjectImpl::xdataDatabase() const noexcept
{
    return m_pDatabase;
}

// The result says whether the group exists, not whether the visitor saw all of it: a visitor that
// stops at the first item still gives true. An empty name finds nothing.
bool WzDbObjectImpl::visitXDataItems(const WzString& appName, bool keepLayerHandles, XDataItemVisitor visit,
                                     void* pUser) const
{
    WzXDataGroup group;
    if (!m_pXData || appName.isEmpty() || !m_pXData->findGroup(appName, group)) return false;
    visitGroupItems(group, keepLayerHandles, xdataDatabase(),
                    [&](const WzResBufPtr& pItem) { return visit(*pItem, pUser); });
    return true;
}

// Builds a flat chain in which a 1001 buffer with the application name precedes the items of its
// group. For group A with two items and group B with one, an empty name gives five buffers: 1001
// A, item, item, 1001 B, item. The result is null when there is no data or the named group is not
// found.
WzSmartPtr<WzResBuf> WzDbObjectImpl::getXData(const WzString& appName, bool keepLayerHandles) const
{
    if (!m_pXData) return WzResBufPtr();
    WzResBufPtr pHead, pTail;
    auto link = [&](const WzResBufPtr& p) {
        // The tail is kept so that an item is appended without walking the chain again. The head
        // holds the first buffer, and through it the rest.
        if (!pHead)
            pHead = p;
        else
            pTail->setNextBuffer(p.get());
        pTail = p;
    };
    WzDbDatabase* pDb = xdataDatabase();
    auto linkGroup = [&](const WzXDataGroup& group) {
        link(WzResBuf::newStringBuffer(1001, group.m_appName));
        visitGroupItems(group, keepLayerHandles, pDb, [&](const WzResBufPtr& pItem) {
            link(pItem);
            return true;
        });
    };
    if (!appName.isEmpty())
    {
        // One application's group: the walk stops at it, and the groups after
        // it are neither listed nor named.
        WzXDataGroup group;
        if (m_pXData->findGroup(appName, group)) linkGroup(group);
        return pHead;
    }
    for (const WzXDataGroup& group : m_pXData->groups())
    {
        // A group whose application cannot be named ends the walk.
        if (group.m_appName.isEmpty()) break;
        linkGroup(group);
    }
    return pHead;
}

void WzDbObjectImpl::setXData(const WzResBuf* pChain, bool keepLayerHandles, std::uint32_t groupLimit, bool idItems)
{
    if (!pChain) return;
    // This code both opens the chain and separates its groups: an entity name item when
    // applications are given by id, otherwise the 1001 string. With ids, a 1001 further on does
    // not start a new group.
    const int startCode = idItems ? WzResBuf::kRtEntityName : 1001;
    if (pChain->typeCode() != startCode) throw WzError_InvalidResBuf();
    WzXDataBuffer& buffer = ensureXData();
    WzDbDatabase* pDb = xdataDatabase();

    // Every group is built and checked before any is stored, so a refused
    // chain leaves the object's xdata as it was.
    std::vector<PendingGroup> pending;
    const WzResBuf* p = pChain;
    while (p)
    {
        PendingGroup group;
        if (p->typeCode() == WzResBuf::kRtEntityName && idItems)
        {
            group.m_appId = WzDbObjectId(p->entityName());
            group.m_name = symbolRecordNameOf(group.m_appId);
        }
        else if (p->typeCode() == 1001)
            group.m_name = p->stringValue();
        else
            throw WzError_InvalidResBuf();
        // The iterator writes into this group's own bytes, so the group must not move while items
        // are added. It is copied into the pending list only after its last item.
        std::unique_ptr<WzXDataIteratorImpl> pIt(buffer.newIterator(&group.m_data, keepLayerHandles));
        // Stops on the start item of the next group, which the outer loop then reads, or at the
        // end of the chain. A start item with nothing after it gives a group of length 0.
        for (p = p->next().get(); p && p->typeCode() != startCode; p = p->next().get())
        {
            pIt->setCurResBuf(p, pDb);
            // Tested after each item, on the encoded bytes and not on the number of items. With a
            // limit of 16384, a group of 16383 bytes passes and one of 16384 is refused, together
            // with the groups before it in the chain.
            if (group.m_data.length() >= groupLimit) throw WzError(eXDataSizeExceeded);
        }
        pending.push_back(group);
    }
    // Storing starts only here, after the whole chain has been accepted.
    for (const PendingGroup& group : pending)
        buffer.storeGroup(group.m_name, group.m_data.asArrayPtr(), group.m_data.length(), pDb, group.m_appId);
    setFlags(kXDataChanged);
    setModified(true);
}

WzResBufPtr WzDbObjectImpl::xData(const WzString& appName, bool keepLayerHandles) const
{
    return getXData(appName, keepLayerHandles);
}

// The usual form: groups start with 1001 names, and the smaller of the two limits applies.
void WzDbObjectImpl::setXData(const WzResBuf* pChain, bool keepLayerHandles)
{
    setXData(pChain, keepLayerHandles, kSetXDataGroupLimit, false);
}

WzResBufPtr WzDbObject::xData(const WzString& appName) const
{
    return requireReadOpen()->xData(appName, false);
}

bool WzDbObjectImpl::hasAnnotativeXDataFlag() const
{
    // A buffer can exist and still be empty, for instance after ensureXData made one for a chain
    // that was then refused.
    if (!m_pXData || m_pXData->isEmpty()) return false;
    // Asked for every text measured and drawn: the group's first four items
    // are read, no chain is made of it.
    struct Fourth
    {
        int seen = 0;
        bool flag = false;
    } fourth;
    const XDataItemVisitor visit = [](const WzResBuf& item, void* pUser) {
        auto& state = *static_cast<Fourth*>(pUser);
        // The first three items are only counted; the fourth decides and stops the visit. Items
        // with the codes 1000, 1002, 1070, 1070 and a last value of 1 give true. A group of three
        // items leaves the flag false.
        if (++state.seen < 4) return true;
        state.flag = item.typeCode() == 1070 && item.int16Value() == 1;
        return false;
    };
    static const WzString kAnnotative(u"AcadAnnotative"), kDecomposition(u"AcadAnnotativeDecomposition");
    // The second name is tried only when the first group does not exist. A first group whose flag
    // is off settles the answer, and the count is still zero when the second search begins.
    if (!visitXDataItems(kAnnotative, false, visit, &fourth)) visitXDataItems(kDecomposition, false, visit, &fourth);
    return fourth.flag;
}

void WzDbObject::setXData(const WzResBuf* pChain)
{
    requireWriteOpen(false, true);
    // The old data must be recorded before the change below, as the recorder writes what the
    // object holds at that moment. An object without a database records nothing.
    if (WzDbDwgFiler* pRecorder = m_pImpl->m_pDatabase ? undoRecorder() : nullptr)
    {
        wzWriteUndoHead(pRecorder, WzDbObject::desc(), kXDataUndoOpcode);
        m_pImpl->writeXDataDwg(pRecorder);
    }
    m_pImpl->setXData(pChain, false);
}

// --- DXF ------------------------------------------------------------------------------

void WzDbObjectImpl::writeXDataDxf(const WzDbObject* pObject, WzDbDxfFiler* pFiler)
{
    if (!m_pXData) return;
    WzDbDatabase* pDb = xdataDatabase();
    for (const WzXDataGroup& group : m_pXData->groups())
    {
        // The name goes out before the items, since the reader takes each 1001 as the start of a
        // group.
        pFiler->writeString(1001, group.m_appName);
        std::unique_ptr<WzXDataIteratorImpl> pIt(group.newIterator(false));
        while (!pIt->done())
        {
            bool written = false;
            try
            {
                written = pIt->dxfOutItem(pFiler);
            }
            catch (const WzError& e)
            {
                // These two codes mean that the item itself cannot be expressed in DXF, which is
                // handled like a false result. Other errors, such as those of the output, go on to
                // the caller.
                if (e.code() != eInvalidGroupCode && e.code() != eInvalidIndex) throw;
            }
            if (!written)
            {
                // One item that cannot be written ends its group, with a single warning. Items
                // already written stay, and the next group is still tried.
                warnHost(pDb, eInvalidGroupCode, pObject->objectId());
                break;
            }
        }
    }
}

// Reads groups for as long as a 1001 follows and stores each one separately, so a bad item or an
// oversized group does not cost the others. Groups are added to what the object has, unless
// clearFirst asks for an empty start.
void WzDbObjectImpl::readXDataDxf(WzDbObject* pObject, WzDbDxfFiler* pFiler, bool clearFirst)
{
    // The change is marked here as well, because no 1001 may follow and the loop would then mark
    // nothing.
    if (clearFirst && m_pXData)
    {
        m_pXData->clear();
        m_pXData->setClassicLayout(false);
        setFlags(kXDataChanged);
        setModified(true);
    }
    WzDbDatabase* pDb = m_pDatabase ? m_pDatabase : pFiler->database();
    // Without an application table nothing can be registered, so the names are stored as read. The
    // host warnings below also fall silent, as they need the database.
    if (pDb && pDb->regAppTableId().isNull()) pDb = nullptr;
    WzDbAuditInfo* pAudit = auditInfoOf(pFiler);
    const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
    bool changed = false;

    // Groups the object's own read left are passed over.
    int code = bag ? pFiler->nextGroupCode() : pFiler->nextRecordOrExtendedDataCode();
    // Here the 1001 code has been taken and its value comes next. For 1001 A, 1000, 1070, 1001 B,
    // 1040, 0 the first pass stores A with two items, the second stores B with one, and the 0 ends
    // the loop.
    while (code == 1001)
    {
        const WzString appName = pFiler->readStringValue();
        if (pDb)
        {
            // An application missing from the table is registered, as recovery
            // does, instead of failing the object; outside recovery the host is
            // warned.
            bool added = false;
            // `added` becomes true only for a name that was not in the table, so known
            // applications cause no message.
            registerRegApp(pDb, appName, &added);
            if (added)
            {
                const WzString value = formatMessageArgs(eXDataItemRegApp, appName.chars());
                if (pAudit)
                {
                    pAudit->reportError(pObject, value, messageText(eInvalid), messageText(eCreated));
                    pAudit->errorsFound(1);
                    pAudit->errorsFixed(1);
                }
                else
                    warnHostText(pDb, describeObject(pObject) + WzString(u": ") + value + WzString(u" ") +
                                          WzString(messageText(eInvalid)));
            }
        }
        // Each group is collected in bytes of its own, so one that turns out too long can be
        // dropped without touching the object's buffer.
        WzArray<std::uint8_t> scratch;
        WzXDataR21IteratorImpl it(&scratch, 0, 0, false);
        for (;;)
        {
            code = pFiler->nextGroupCode();
            // These codes end the group and stay in `code` for the outer loop to judge. In a bag a
            // code below 1000 is ordinary data following the extended data; elsewhere it is tried
            // as an item.
            if (code == 1001 || code == 0 || code == -1 || (bag && code < 1000)) break;
            // The code was read only to look ahead. It is put back so that dxfInItem can read the
            // whole group itself.
            pFiler->pushBackGroup();
            bool stored = false;
            try
            {
                stored = it.dxfInItem(pFiler);
            }
            catch (const WzError& e)
            {
                // A string or chunk too long for its length field: the item
                // is reported and dropped, the object still loads.
                if (e.code() != eInvalidInput) throw;
            }
            // Unlike on output, a bad item does not end its group: the items after it are still
            // read.
            if (!stored)
            {
                if (pAudit)
                {
                    pAudit->reportError(pObject, formatMessageArgs(eXDataContainsInvalidGroupcode, code),
                                        messageText(eInvalid), messageText(eRemoved));
                    pAudit->errorsFound(1);
                    pAudit->errorsFixed(1);
                }
                else
                    warnHost(pDb, eInvalidGroupCode, pObject->objectId());
            }
        }
        // Measured on the encoded bytes once the group is complete: 32767 bytes are kept, 32768
        // are dropped.
        if (scratch.length() >= kFileGroupLimit)
        {
            if (pAudit)
            {
                pAudit->reportError(pObject, formatMessageArgs(eXDataSizeExceeded2, int(scratch.length())),
                                    formatMessageArgs(eNotAtMost, int(kFileGroupLimit)), messageText(eRemoved));
                pAudit->errorsFound(1);
                pAudit->errorsFixed(1);
            }
            else
                warnHost(pDb, eXDataSizeExceeded, pObject->objectId());
        }
        else
        {
            WzXDataBuffer& buffer = ensureXData();
            // The group was encoded in the newer layout, and a buffer holds one layout for all its
            // groups. An empty buffer only has its mark switched; one with classic groups is
            // converted before the new group goes in.
            if (buffer.isEmpty()) buffer.setClassicLayout(false);
            if (buffer.classicLayout()) buffer.convertLayout(false, pDb);
            buffer.storeGroup(appName, scratch.asArrayPtr(), scratch.length(), pDb);
        }
        // Also set when the group was dropped for its size.
        changed = true;
    }
    // The code that ended the loop belongs to whatever is read next, so it is handed back; -1 is
    // not.
    if (code != -1) pFiler->pushBackGroup();
    if (changed)
    {
        setFlags(kXDataChanged);
        setModified(true);
    }
}

// --- DWG ------------------------------------------------------------------------------

void WzDbObjectImpl::writeXDataDwg(WzDbDwgFiler* pFiler)
{
    // A group is written as a 16-bit size, the application's id and the bytes; a size of 0 closes
    // the list. readXDataDwg expects exactly this order.
    if (m_pXData && !m_pXData->isEmpty())
    {
        WzDbDatabase* pDb = xdataDatabase();
        // This converts the object's own buffer, not a copy, to the layout of the target version.
        // It has to come before the loop, which uses the sizes and positions of the groups.
        m_pXData->convertLayout(before(pFiler->fileVersion(), WzDwgVersion::R2007), pDb);
        for (const WzXDataGroup& group : m_pXData->groups())
        {
            WzDbObjectId appId = group.m_appId;
            // Groups stored by name alone have no id yet, so it is looked up in the application
            // table.
            if (appId.isNull() && pDb) appId = findSymbolRecord(pDb->regAppTableId(), group.m_appName);
            // The cast keeps the 16 bits, and the reader takes them as unsigned: 40000 goes out as
            // -25536 and comes back as 40000.
            pFiler->writeInt16(std::int16_t(group.m_dataSize));
            pFiler->writeHardPointerId(appId);
            pFiler->writeBytes(m_pXData->bytes().asArrayPtr() + group.m_dataPos, group.m_dataSize);
        }
    }
    // Written even without extended data, because the reader always begins with a size.
    pFiler->writeInt16(0);
}

void WzDbObjectImpl::readXDataDwg(WzDbObject* pObject, WzDbDwgFiler* pFiler)
{
    // Taken as unsigned, so that sizes from 32768 up reach the limit test below as large numbers
    // and not as negative ones.
    std::uint32_t size = std::uint16_t(pFiler->readInt16());
    // A leading 0 means no data at all, so what the object had before is removed.
    if (size == 0)
    {
        deleteXData();
        return;
    }
    WzXDataBuffer& buffer = ensureXData();
    buffer.clear();
    // The bytes are stored as they come, so the mark must follow the same version test that
    // writeXDataDwg uses; otherwise they would be read in the wrong layout.
    buffer.setClassicLayout(before(pFiler->fileVersion(), WzDwgVersion::R2007));
    WzDbDatabase* pDb = m_pDatabase ? m_pDatabase : pFiler->database();
    // A drawing file gives the application as a handle that must be resolved, while other filers
    // give an id. The size limit and its report also apply to files only.
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    WzArray<std::uint8_t> data;
    while (size != 0)
    {
        WzDbObjectId appId;
        if (file)
        {
            const std::uint64_t handle = pFiler->readHandle();
            appId = pDb ? pDb->objectIdForHandle(WzDbHandle(handle), false) : WzDbObjectId();
            if (appId.isNull() && pDb && !pDb->regAppTableId().isNull())
            {
                // An application handle that names nothing: a record "_APP"
                // plus the handle takes its place.
                const WzString handleText = handleToHexText(handle);
                bool added = false;
                // Giving the group a record of its own keeps its data, which would otherwise
                // belong to no application.
                appId = registerRegApp(pDb, WzString(u"_APP") + handleText, &added);
                const WzString value = formatMessageArgs(eXDataItemRegApp, handleText.chars());
                if (WzDbAuditInfo* pAudit = auditInfoOf(pFiler))
                {
                    pAudit->reportError(pObject, value, messageText(eInvalid), messageText(eCreated));
                    pAudit->errorsFound(1);
                    pAudit->errorsFixed(1);
                }
                else
                    warnHostText(pDb, describeObject(pObject) + WzString(u": ") + value + WzString(u" ") +
                                          WzString(messageText(eInvalid)));
            }
        }
        else
            appId = pFiler->readHardPointerId();

        if (file && size >= kFileGroupLimit)
        {
            if (WzDbAuditInfo* pAudit = auditInfoOf(pFiler))
            {
                pAudit->reportError(pObject, formatMessageArgs(eXDataSizeExceeded2, int(size)),
                                    formatMessageArgs(eNotAtMost, int(kFileGroupLimit)), messageText(eRemoved));
                pAudit->errorsFound(1);
                pAudit->errorsFixed(1);
            }
            else
                warnHost(pDb, eXDataSizeExceeded, pObject->objectId());
            // Skipped by reading, so that a block running past the record
            // fails the object like any other short read.
            data.setLogicalLength(size);
            pFiler->readBytes(data.asArrayPtr(), size);
        }
        else
        {
            // The filer checks the bytes against what is left before they are
            // copied; a block running past the record fails the object.
            data.setLogicalLength(size);
            pFiler->readBytes(data.asArrayPtr(), size);
            // A buffer keyed by id (as every buffer is that starts with an
            // id) stores the id alone: the record's name is not looked up.
            const bool byId = !appId.isNull() && (buffer.isEmpty() || buffer.keyedById());
            buffer.storeGroup(byId ? WzString() : symbolRecordNameOf(appId), data.asArrayPtr(), size, pDb, appId);
        }
        // The next size follows directly after the bytes, so a skipped group must be read in full
        // too. Unlike the DXF reader, this one does not mark the object as changed.
        size = std::uint16_t(pFiler->readInt16());
    }
}
