#pragma once
// The data store of one database: data attached to objects by handle outside
// their own records (ACIS models and thumbnails of 2013 and later drawings),
// the schemas that describe it, and where each piece of data is found: in
// memory, or at a place of the drawing's data-storage section.
//
// Kinds: 0 thumbnail data, 1 ACIS model data. Entries of one handle keep the
// order in which they were added.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "runtime/host/WzMutex.h"
#include "runtime/streams/WzStreamBuf.h"

class WzDbDwgFiler;
class WzFlatFiler;

namespace WzDs
{
class Schema;

enum DataKind : int
{
    kThumbnailData = 0,
    kModelData = 1,
};

// Where one piece of data is. File locators read through the filer they are
// given (the store's, positioned in the section stream).
class DataLocator
{
public:
    virtual ~DataLocator();
    virtual WzStreamBufPtr openStream(WzDbDwgFiler* pFiler) = 0;
};

// Data already in memory: the stream itself is handed out.
class DataInMemory : public DataLocator
{
public:
    explicit DataInMemory(WzStreamBuf* pStream) : m_pStream(pStream) {}
    WzStreamBufPtr openStream(WzDbDwgFiler* pFiler) override;

    WzStreamBufPtr m_pStream;
};

// An inline record of the section: size bytes at a stream position.
class DataInFileAsRecord : public DataLocator
{
public:
    DataInFileAsRecord(std::int64_t position, std::uint32_t size) : m_position(position), m_size(size) {}
    // A new memory stream holding the bytes, rewound; 46 when they run past
    // the end of the filer's stream.
    WzStreamBufPtr openStream(WzDbDwgFiler* pFiler) override;

    std::int64_t m_position;
    std::uint32_t m_size;
};

// A record kept in pages: the "blob01" segments at these positions.
class DataInFileAsBlob : public DataLocator
{
public:
    struct Page
    {
        std::int64_t m_position = 0;
        std::uint32_t m_size = 0;
    };
    explicit DataInFileAsBlob(std::vector<Page> pages) : m_pages(std::move(pages)) {}
    // A new memory stream holding each page's data in order, rewound. A page
    // whose data size is negative or runs past the stream's end is 46.
    WzStreamBufPtr openStream(WzDbDwgFiler* pFiler) override;

    std::vector<Page> m_pages;
};

// The record numbers of one handle in a search entry.
struct SearchHandle
{
    std::uint64_t m_handle = 0;
    std::vector<std::int64_t> m_records;
};

// The handle index of one schema.
struct SearchEntry
{
    std::int32_t m_schemaIndex = 0;
    std::vector<std::int64_t> m_records;
    std::vector<std::vector<SearchHandle>> m_groups;
};
} // namespace WzDs

class WzDsDataStore
{
public:
    using Locator = std::shared_ptr<WzDs::DataLocator>;

    WzDsDataStore();
    ~WzDsDataStore();
    WzDsDataStore(const WzDsDataStore&) = delete;
    WzDsDataStore& operator=(const WzDsDataStore&) = delete;

    // Among the handle's entries the first one held in memory is removed and
    // its stream returned; without one the first entry gives a new stream and
    // stays. The stream is rewound. Null when the handle has no entry. Kinds
    // other than 0 and 1 throw 28.
    WzStreamBufPtr getData(int kind, std::uint64_t handle);
    bool hasData(int kind, std::uint64_t handle) const;
    void putStream(int kind, std::uint64_t handle, WzStreamBuf* pStream);
    // A stream holding a copy of the bytes is stored.
    void putBytes(int kind, std::uint64_t handle, const std::uint8_t* pBytes, std::size_t count);
    void addLocator(int kind, std::uint64_t handle, Locator pLocator);

    // The handles of a kind in ascending order, each once per entry.
    std::vector<std::uint64_t> handles(int kind) const;
    std::size_t entryCount(int kind) const;
    const std::multimap<std::uint64_t, Locator>& entries(int kind) const;

    // The filer through which the section and file locators are read; a new
    // stream replaces the earlier one (null detaches).
    void attachStream(WzStreamBuf* pStream);
    WzFlatFiler* flatFiler() const noexcept { return m_pFiler.get(); }

    // Drops the located data; schemas stay.
    void clearLocatedData();
    // Everything, as in a new store.
    void clear();

    std::vector<WzSmartPtr<WzDs::Schema>> m_schemas;
    std::map<std::int32_t, WzSmartPtr<WzDs::Schema>> m_schemaMap;
    std::vector<std::array<std::int32_t, 3>> m_pairs;
    std::vector<WzDs::SearchEntry> m_search;

private:
    std::multimap<std::uint64_t, Locator>& map(int kind);
    const std::multimap<std::uint64_t, Locator>& map(int kind) const;

    std::multimap<std::uint64_t, Locator> m_located[2];
    WzSmartPtr<WzFlatFiler> m_pFiler;
    mutable WzMutex m_lock;
};
