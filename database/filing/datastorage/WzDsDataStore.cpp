/*
 * Keeps and hands out the data attached to object handles. Each kind has a multimap from handle to
 * locator, and a locator either holds a stream in memory or copies its bytes out of the section
 * through a filer when opened. Entries come in through putStream, putBytes or addLocator and are
 * fetched with getData, which prefers data in memory. File locators throw without a filer, so
 * attachStream has to come before they are opened.
 */
#include "database/filing/datastorage/WzDsDataStore.h"

#include <algorithm>

#include "database/filing/WzFlatFiler.h"
#include "database/filing/datastorage/WzDsObjects.h"
#include "runtime/errors/WzError.h"

namespace
{
// Copies count bytes from the filer's position to the end of pDest, in
// pieces, so that a size larger than the stream fails at its end (46) before
// more than one piece is held.
void dsCopyFromFiler(WzDbDwgFiler* pFiler, std::uint64_t count, WzStreamBuf* pDest)
{
    // A count of 150000 is copied as 65536, 65536 and 18928 bytes. For 0 the buffer is empty and
    // the loop is not entered.
    std::vector<std::uint8_t> piece(std::size_t(std::min<std::uint64_t>(count, 65536)));
    while (count)
    {
        const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(count, piece.size()));
        pFiler->readBytes(piece.data(), n);
        pDest->writeBytes(piece.data(), n);
        count -= n;
    }
}
} // namespace

namespace WzDs
{
DataLocator::~DataLocator() = default;

// Needs no filer. The stored stream is returned at whatever position it has, and its holders share
// that position; getData does the rewinding.
WzStreamBufPtr DataInMemory::openStream(WzDbDwgFiler*)
{
    return m_pStream;
}

WzStreamBufPtr DataInFileAsRecord::openStream(WzDbDwgFiler* pFiler)
{
    if (!pFiler) throw WzError(eNullObjectPointer);
    WzMemoryStreamPtr pOut = newMemoryStream();
    // Each opening seeks for itself, so it does not matter where an earlier locator left the
    // shared filer.
    pFiler->seek(m_position, 0);
    dsCopyFromFiler(pFiler, m_size, pOut.get());
    pOut->rewind();
    return WzStreamBufPtr(pOut.get());
}

WzStreamBufPtr DataInFileAsBlob::openStream(WzDbDwgFiler* pFiler)
{
    if (!pFiler) throw WzError(eNullObjectPointer);
    WzMemoryStreamPtr pOut = newMemoryStream();
    for (const Page& page : m_pages)
    {
        // A "blob01" segment: its 48-byte header, two 64-bit and two 32-bit
        // values, the page data size, then the data.
        pFiler->seek(page.m_position + 48 + 8 + 8 + 4 + 4, 0);
        // For a page at 1000 the size is read at 1072 and the data starts at 1080. This stored
        // size decides how much is copied, not the page's m_size.
        const std::int64_t size = pFiler->readInt64();
        // Tested before the cast below, which would turn -1 into a huge unsigned count.
        if (size < 0) throw WzError(eUnexpectedEndOfFile);
        dsCopyFromFiler(pFiler, std::uint64_t(size), pOut.get());
    }
    pOut->rewind();
    return WzStreamBufPtr(pOut.get());
}
} // namespace WzDs

WzDsDataStore::WzDsDataStore() = default;
WzDsDataStore::~WzDsDataStore() = default;

// Access by kind goes through here, so a bad kind throws before it can index past the two maps.
std::multimap<std::uint64_t, WzDsDataStore::Locator>& WzDsDataStore::map(int kind)
{
    if (kind != 0 && kind != 1) throw WzError(eInvalidIndex);
    return m_located[kind];
}

const std::multimap<std::uint64_t, WzDsDataStore::Locator>& WzDsDataStore::map(int kind) const
{
    if (kind != 0 && kind != 1) throw WzError(eInvalidIndex);
    return m_located[kind];
}

WzStreamBufPtr WzDsDataStore::getData(int kind, std::uint64_t handle)
{
    WzMutexGuard guard(m_lock);
    auto& located = map(kind);
    const auto range = located.equal_range(handle);
    if (range.first == range.second) return WzStreamBufPtr();
    WzStreamBufPtr pStream;
    // The whole range is searched because an entry in memory may stand behind a file entry. With a
    // file entry followed by a memory entry, the first call hands over the memory stream and the
    // second reads the file.
    for (auto it = range.first; it != range.second; ++it)
    {
        if (auto* pMemory = dynamic_cast<WzDs::DataInMemory*>(it->second.get()))
        {
            // Data in memory is handed over once.
            pStream = pMemory->m_pStream;
            located.erase(it);
            break;
        }
    }
    // Throws eNullObjectPointer when the entry is a file locator and no stream is attached.
    if (!pStream) pStream = range.first->second->openStream(m_pFiler.get());
    if (pStream) pStream->rewind();
    return pStream;
}

bool WzDsDataStore::hasData(int kind, std::uint64_t handle) const
{
    return map(kind).count(handle) != 0;
}

void WzDsDataStore::putStream(int kind, std::uint64_t handle, WzStreamBuf* pStream)
{
    if (!pStream) throw WzError(eNullObjectPointer);
    map(kind).emplace(handle, std::make_shared<WzDs::DataInMemory>(pStream));
}

void WzDsDataStore::putBytes(int kind, std::uint64_t handle, const std::uint8_t* pBytes, std::size_t count)
{
    // Called just for its check: a bad kind throws before any byte is copied.
    map(kind);
    // The stream owns its copy: a stream handed out stays valid when the
    // store is emptied.
    WzMemoryStreamPtr pStream = newMemoryStream(std::uint32_t(std::clamp<std::size_t>(count, 1, 65536)));
    for (std::size_t done = 0; done < count;)
    {
        // writeBytes takes a 32-bit count, so a larger size is written in pieces of at most
        // 0x40000000 bytes; 3 GiB takes three.
        const std::uint32_t n = std::uint32_t(std::min<std::size_t>(count - done, 0x40000000));
        pStream->writeBytes(pBytes + done, n);
        done += n;
    }
    pStream->rewind();
    putStream(kind, handle, pStream.get());
}

void WzDsDataStore::addLocator(int kind, std::uint64_t handle, Locator pLocator)
{
    // Null is refused on entry, so getData can call openStream on a stored locator without testing
    // it.
    if (!pLocator) throw WzError(eNullObjectPointer);
    map(kind).emplace(handle, std::move(pLocator));
}

std::vector<std::uint64_t> WzDsDataStore::handles(int kind) const
{
    std::vector<std::uint64_t> out;
    for (const auto& entry : map(kind)) out.push_back(entry.first);
    return out;
}

std::size_t WzDsDataStore::entryCount(int kind) const
{
    return map(kind).size();
}

const std::multimap<std::uint64_t, WzDsDataStore::Locator>& WzDsDataStore::entries(int kind) const
{
    return map(kind);
}

void WzDsDataStore::attachStream(WzStreamBuf* pStream)
{
    // Entries are left alone here: file locators already stored will read their positions from the
    // new stream.
    m_pFiler = pStream ? WzRxObjectImpl<WzFlatFiler>::createObject(pStream) : WzSmartPtr<WzFlatFiler>();
}

void WzDsDataStore::clearLocatedData()
{
    m_located[0].clear();
    m_located[1].clear();
}

void WzDsDataStore::clear()
{
    clearLocatedData();
    m_schemas.clear();
    m_schemaMap.clear();
    m_pairs.clear();
    m_search.clear();
    // Streams that file locators have handed out are memory copies and do not depend on this
    // filer.
    m_pFiler = WzSmartPtr<WzFlatFiler>();
}
