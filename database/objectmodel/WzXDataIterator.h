#pragma once
// Item iterators over extended data: one group's items as stored in the
// object's xdata bytes. Every item starts with one byte holding its group code
// minus 1000; the layout of the data that follows depends on the code and on
// the item layout (classic here).
//
// Xdata comes from files, so an item is trusted only after its header and all
// of its data are seen to lie inside the walked range: a truncated item, or one
// whose length runs past the range, ends the walk.

#include <cstdint>

#include "runtime/WzArray.h"
#include "runtime/WzRxClass.h"

// The classic (pre-R21) item layout; the base of the other layouts.
class WzXDataIteratorImpl
{
public:
    using Bytes = WzArray<std::uint8_t>;

    // Walks the items in [start, end) of a borrowed byte array; a null array
    // has no data. A range outside the array throws 28 "Invalid index".
    WzXDataIteratorImpl(Bytes* pBytes, std::uint32_t start, std::uint32_t end, bool keepLayerHandles = false);
    virtual ~WzXDataIteratorImpl() = default;
    WzXDataIteratorImpl(const WzXDataIteratorImpl&) = delete;
    WzXDataIteratorImpl& operator=(const WzXDataIteratorImpl&) = delete;

    virtual std::uint32_t headerSize() const { return 1; }
    // Bytes of the current item after its header. 28 when the item, or the
    // length field that sizes it, runs past the end; 67 "Invalid group code"
    // for a code this layout cannot store.
    virtual std::uint32_t dataSize() const;
    // The current item's group code (28 at or past the end).
    int groupCode() const;
    // The value kind of the current item's code (see dxfValueTypeOfGroupCode).
    int valueKind() const;

    bool hasData() const noexcept { return m_pBytes != nullptr; }
    bool done() const noexcept { return !m_pBytes || m_pos >= m_end; }
    std::uint32_t position() const noexcept { return m_pos; }
    std::uint32_t endPosition() const noexcept { return m_end; }
    bool keepsLayerHandles() const noexcept { return m_bKeepLayerHandles; }

    // Steps past the current item; false at the end. A current item that does
    // not fit inside the range (or has an invalid code) moves the position to
    // the end and answers false: the walk is over.
    bool next();

protected:
    // The byte at an offset from the current item's start; 28 when that is
    // at or past the end of the range.
    std::uint8_t itemByte(std::uint32_t offset) const;
    // Data size by this layout's rules, 0 for a code it cannot store; the
    // bytes it reads are checked against the range.
    virtual std::uint32_t computeDataSize(int groupCode) const;
    void clearCachedItem() const noexcept
    {
        m_dataSize = 0;
        m_kind = 0;
    }

    Bytes* m_pBytes;
    std::uint32_t m_pos;
    std::uint32_t m_end;
    mutable std::uint32_t m_dataSize = 0;  // 0: not known yet
    mutable int m_kind = 0;                // 0: not known yet
    bool m_bKeepLayerHandles;
};

// The reference-counted iterator callers hold; it owns one implementation.
class WzXDataIterator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzXDataIterator)

    // Takes ownership of the implementation (may be null: no data).
    explicit WzXDataIterator(WzXDataIteratorImpl* pImpl) noexcept : m_pImpl(pImpl) {}
    ~WzXDataIterator() override;

    // With no data or at the end: false. Otherwise steps past the current
    // item (header and data) and answers whether an item follows; an item
    // that does not fit inside its block ends the walk.
    bool next();
    bool done() const noexcept { return !m_pImpl || m_pImpl->done(); }
    int groupCode() const;
    std::uint32_t position() const noexcept { return m_pImpl ? m_pImpl->position() : 0; }
    WzXDataIteratorImpl* impl() const noexcept { return m_pImpl; }

private:
    WzXDataIteratorImpl* m_pImpl;
};

using WzXDataIteratorPtr = WzSmartPtr<WzXDataIterator>;
