#pragma once
// The extended data of one object: every application's group in one byte
// buffer whose items use the DWG item encoding, so that groups go to and come
// from DWG filers without conversion.
//
// Group layout, repeated to the end of the bytes (little-endian):
//   keyed by id:   8-byte RegApp record id, 16-bit data size d, d item bytes
//   keyed by name: 16-bit length n, n bytes of the 8-bit name, 16-bit d, d bytes
//
// The bytes come from files too: every group header and data size is checked
// against the bytes left, and a group that does not fit ends the walk.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzXDataIteratorImpl;

class WzXDataBuffer;
class WzResBuf;
template <class T> class WzSmartPtr;

// The next item of a walk as a result buffer; null at the end of the range,
// at a code without value kind and at an item that does not fit its range
// (groups read from files are kept as they came: the sound items before the
// damage are what the group holds).
WzSmartPtr<WzResBuf> nextSoundXDataItem(WzXDataIteratorImpl& it, WzDbDatabase* pDb);

// The transient view of one group.
struct WzXDataGroup
{
    WzDbObjectId m_appId;         // null when the buffer is keyed by name
    WzString m_appName;           // resolved from the id when keyed by id
    const WzXDataBuffer* m_pBuffer = nullptr;
    std::uint32_t m_offset = 0;   // start of the group
    std::uint32_t m_dataPos = 0;  // start of the items
    std::uint32_t m_dataSize = 0;

    // An item iterator of the buffer's layout over the group's items.
    WzXDataIteratorImpl* newIterator(bool keepLayerHandles = false) const;
};

class WzXDataBuffer
{
public:
    using Bytes = WzArray<std::uint8_t>;

    // The largest group data the 16-bit size can describe.
    static constexpr std::uint32_t kMaxGroupData = 0xFFFF;

    WzXDataBuffer() = default;

    Bytes& bytes() noexcept { return m_bytes; }
    const Bytes& bytes() const noexcept { return m_bytes; }
    bool isEmpty() const noexcept { return m_bytes.isEmpty(); }
    bool keyedById() const noexcept { return m_bKeyedById; }
    bool classicLayout() const noexcept { return m_bClassic; }
    void setClassicLayout(bool classic) noexcept { m_bClassic = classic; }
    // Empties the bytes; the next stored group decides the keying afresh.
    void clear();

    // Bytes of the whole group at an offset (header and data); 0 when the
    // group does not fit inside the bytes.
    std::uint32_t groupSize(std::uint32_t offset) const;
    // The group at an offset; false when there is none or it does not fit.
    // Without names, a buffer keyed by id leaves the group's name empty: the
    // name is its RegApp record's, opened for it.
    bool groupAt(std::uint32_t offset, WzXDataGroup& group, bool withNames = true) const;
    // The group of an application, names compared without regard to case.
    bool findGroup(const WzString& appName, WzXDataGroup& group) const;
    // Every group that fits, in storage order.
    WzArray<WzXDataGroup> groups(bool withNames = true) const;

    // Stores an application's items (empty: removes its group). Keyed by id the
    // RegApp record is looked up in the database (126 when it has none);
    // keyed by name an empty name is 126. More than kMaxGroupData bytes: 123.
    void storeGroup(const WzString& appName, const std::uint8_t* pData, std::uint32_t size, WzDbDatabase* pDb,
                    const WzDbObjectId& appId = WzDbObjectId());
    // Re-encodes every group in the other item layout (nothing when the buffer
    // has it already).
    void convertLayout(bool toClassic, WzDbDatabase* pDb);
    // A new item iterator of this buffer's layout over a byte range.
    WzXDataIteratorImpl* newIterator(Bytes* pBytes, std::uint32_t start, std::uint32_t end,
                                     bool keepLayerHandles = false) const;
    WzXDataIteratorImpl* newIterator(Bytes* pBytes, bool keepLayerHandles = false) const
    {
        return newIterator(pBytes, 0, pBytes->length(), keepLayerHandles);
    }

private:
    Bytes m_bytes;
    bool m_bKeyedById = false;
    bool m_bClassic = false;
};
