/*
 * Finds, replaces and re-encodes the application groups held in one byte array. There is no index:
 * each walk calls groupAt, which measures a group from its own header and so yields the offset of
 * the next. A WzXDataGroup only holds offsets into the buffer, so it goes stale as soon as the
 * bytes change. storeGroup swaps one group for a newly built one, and the items inside are read
 * and written by an iterator whose class follows m_bClassic.
 */
#include "database/objectmodel/WzXDataBuffer.h"

#include <cstring>
#include <memory>

#include "database/objectmodel/WzXDataIterator.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Names of a buffer keyed by name are kept in memory only; UTF-8 keeps every
// name whole.
constexpr WzCodePageId kXDataNameCodePage = kCodePageUtf8;

std::uint32_t load16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }

// Low byte first, as load16 reads it: 300 becomes 2C 01.
void append16(WzArray<std::uint8_t>& bytes, std::uint32_t v)
{
    bytes.append(std::uint8_t(v));
    bytes.append(std::uint8_t(v >> 8));
}
} // namespace

WzResBufPtr nextSoundXDataItem(WzXDataIteratorImpl& it, WzDbDatabase* pDb)
{
    if (it.done()) return WzResBufPtr();
    WzResBufPtr pItem;
    try
    {
        pItem = it.getCurResBuf(pDb);
    }
    catch (const WzError& e)
    {
        if (e.code() != eInvalidIndex) throw;
        return WzResBufPtr();
    }
    if (dxfValueTypeOfGroupCode(pItem->typeCode()) == 0) return WzResBufPtr();
    return pItem;
}

WzXDataIteratorImpl* WzXDataGroup::newIterator(bool keepLayerHandles) const
{
    // The iterator wants writable bytes, but it does not know the group's header: a write here
    // that changed an item's length would leave the 16-bit data size stale. New items go into a
    // separate array and then through storeGroup, as in convertLayout.
    auto* pBytes = const_cast<WzArray<std::uint8_t>*>(&m_pBuffer->bytes());
    return m_pBuffer->newIterator(pBytes, m_dataPos, m_dataPos + m_dataSize, keepLayerHandles);
}

void WzXDataBuffer::clear()
{
    m_bytes.setLogicalLength(0);
}

std::uint32_t WzXDataBuffer::groupSize(std::uint32_t offset) const
{
    WzXDataGroup group;
    if (!groupAt(offset, group)) return 0;
    return group.m_dataPos + group.m_dataSize - offset;
}

bool WzXDataBuffer::groupAt(std::uint32_t offset, WzXDataGroup& group, bool withNames) const
{
    const std::uint64_t total = m_bytes.length();
    const std::uint8_t* p = m_bytes.asArrayPtr();
    // 64-bit sums cannot wrap, so an offset near the 32-bit limit still fails the length checks.
    std::uint64_t pos = offset;
    group = WzXDataGroup();
    group.m_pBuffer = this;
    group.m_offset = offset;
    if (m_bKeyedById)
    {
        if (pos + 8 > total) return false;
        WzDbStub* pStub = nullptr;
        // The id is kept as the stub's address, so these bytes mean something only within the
        // running process. They are copied out since the position need not be aligned.
        std::memcpy(&pStub, p + pos, sizeof(pStub));
        group.m_appId = WzDbObjectId(pStub);
        if (withNames) group.m_appName = symbolRecordNameOf(group.m_appId);
        pos += 8;
    }
    else
    {
        if (pos + 2 > total) return false;
        const std::uint32_t n = load16(p + pos);
        pos += 2;
        if (pos + n > total) return false;
        group.m_appName = WzString(reinterpret_cast<const char*>(p + pos), int(n), kXDataNameCodePage);
        pos += n;
    }
    if (pos + 2 > total) return false;
    group.m_dataSize = load16(p + pos);
    pos += 2;
    if (pos + group.m_dataSize > total) return false;
    group.m_dataPos = std::uint32_t(pos);
    return true;
}

WzArray<WzXDataGroup> WzXDataBuffer::groups(bool withNames) const
{
    WzArray<WzXDataGroup> result;
    std::uint32_t offset = 0;
    WzXDataGroup group;
    // Each header takes at least 4 bytes, so the offset grows and the loop ends even on empty
    // groups.
    while (offset < m_bytes.length() && groupAt(offset, group, withNames))
    {
        result.append(group);
        offset = group.m_dataPos + group.m_dataSize;
    }
    return result;
}

bool WzXDataBuffer::findGroup(const WzString& appName, WzXDataGroup& group) const
{
    std::uint32_t offset = 0;
    while (offset < m_bytes.length() && groupAt(offset, group))
    {
        if (group.m_appName.compareNoCase(appName) == 0) return true;
        offset = group.m_dataPos + group.m_dataSize;
    }
    return false;
}

void WzXDataBuffer::storeGroup(const WzString& appName, const std::uint8_t* pData, std::uint32_t size,
                               WzDbDatabase* pDb, const WzDbObjectId& appId)
{
    if (size > kMaxGroupData) throw WzError(eXDataSizeExceeded);
    // The group to replace: by id when one is given, else by name.
    WzXDataGroup old;
    bool found = false;
    if (m_bKeyedById && !appId.isNull())
    {
        // Compared by id: no record is opened for the names.
        for (const WzXDataGroup& g : groups(false))
            if (g.m_appId == appId)
            {
                old = g;
                found = true;
                break;
            }
    }
    else
        found = findGroup(appName, old);
    std::uint32_t from = m_bytes.length(), to = m_bytes.length();
    if (found)
    {
        from = old.m_offset;
        to = old.m_dataPos + old.m_dataSize;
    }
    if (size == 0)
    {
        // removeRange takes its last index inclusively: a group in bytes 16 to 31 has from 16 and
        // to 32.
        if (found) m_bytes.removeRange(from, to - 1);
        return;
    }
    // Keying is chosen only while the buffer is empty, since groupAt reads all headers in one
    // form.
    if (m_bytes.isEmpty()) m_bKeyedById = !appId.isNull() || (pDb && !pDb->regAppTableId().isNull());

    WzArray<std::uint8_t> group;
    if (m_bKeyedById)
    {
        WzDbObjectId id = appId;
        if (id.isNull() && pDb) id = findSymbolRecord(pDb->regAppTableId(), appName);
        if (id.isNull()) throw WzError(eInvalidRegApp);
        WzDbStub* pStub = id.stub();
        std::uint8_t raw[8] = {};
        std::memcpy(raw, &pStub, sizeof(pStub));
        group.insertRange(group.end(), raw, raw + sizeof(raw));
    }
    else
    {
        const WzString name = appName.isEmpty() && !appId.isNull() ? symbolRecordNameOf(appId) : appName;
        if (name.isEmpty()) throw WzError(eInvalidRegApp);
        const WzAnsiString ansi(name, kXDataNameCodePage);
        append16(group, std::uint32_t(ansi.getLength()));
        for (int i = 0; i < ansi.getLength(); ++i) group.append(std::uint8_t(ansi.chars()[i]));
    }
    append16(group, size);
    group.insertRange(group.end(), pData, pData + size);

    // Nothing in the bytes has changed up to here, so a refused name or record leaves the old
    // group in place. The new group takes the old one's place in the order.
    if (to > from) m_bytes.removeRange(from, to - 1);
    m_bytes.insertRange(m_bytes.begin() + from, group.begin(), group.end());
}

WzXDataIteratorImpl* WzXDataBuffer::newIterator(Bytes* pBytes, std::uint32_t start, std::uint32_t end,
                                                bool keepLayerHandles) const
{
    if (m_bClassic) return new WzXDataIteratorImpl(pBytes, start, end, keepLayerHandles);
    return new WzXDataR21IteratorImpl(pBytes, start, end, keepLayerHandles);
}

void WzXDataBuffer::convertLayout(bool toClassic, WzDbDatabase* pDb)
{
    if (m_bClassic == toClassic) return;
    WzXDataBuffer converted;
    converted.m_bClassic = toClassic;
    for (const WzXDataGroup& group : groups())
    {
        WzArray<std::uint8_t> scratch;
        // Layer handles pass through as hex text on both sides, so a layer the database cannot
        // resolve keeps its handle.
        std::unique_ptr<WzXDataIteratorImpl> pFrom(group.newIterator(true));
        std::unique_ptr<WzXDataIteratorImpl> pTo(converted.newIterator(&scratch, true));
        while (const WzResBufPtr pItem = nextSoundXDataItem(*pFrom, pDb))
            if (!pTo->setCurResBuf(pItem.get(), pDb)) break;
        // A group without a sound item arrives with size 0 and is dropped. Keying can change as
        // well: a named group goes under its record's id if the database has a RegApp table. An
        // error thrown here leaves this buffer as it was.
        converted.storeGroup(group.m_appName, scratch.asArrayPtr(), scratch.length(), pDb, group.m_appId);
    }
    m_bytes = converted.m_bytes;
    m_bKeyedById = converted.m_bKeyedById;
    m_bClassic = toClassic;
}
