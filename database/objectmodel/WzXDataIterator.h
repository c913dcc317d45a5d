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

#include "runtime/objects/WzArray.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxClass.h"

class WzDbDatabase;
class WzDbDxfFiler;
class WzString;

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
    virtual int groupCode() const;
    // The value kind of the current item's code (see dxfValueTypeOfGroupCode).
    int valueKind() const;

    bool hasData() const noexcept { return m_pBytes != nullptr; }
    bool done() const noexcept { return !m_pBytes || m_pos >= m_end; }
    // At or past the block's end (or past the bytes).
    bool atBlockEnd() const noexcept { return !m_pBytes || m_pos >= m_end || m_pos >= m_pBytes->length(); }
    std::uint32_t position() const noexcept { return m_pos; }
    std::uint32_t endPosition() const noexcept { return m_end; }
    bool keepsLayerHandles() const noexcept { return m_bKeepLayerHandles; }

    // Steps past the current item; false at the end. A current item that does
    // not fit inside the range (or has an invalid code) moves the position to
    // the end and answers false: the walk is over.
    bool next();
    // Steps past the current item without an end test (67 or 28 for an item
    // that cannot be sized).
    void advance();
    void setPosition(std::uint32_t position) noexcept
    {
        m_pos = position;
        clearCachedItem();
    }
    // The walked array and its range end follow the items written.
    Bytes* bytes() const noexcept { return m_pBytes; }

    // --- writing items ---------------------------------------------------------
    // Stores the low eight bits of code - 1000 as the current item's header.
    virtual void writeGroupCode(int groupCode);
    // Makes the current item hold n value bytes: at the range end an item is
    // appended, otherwise the current item's value is grown or shrunk in place
    // (what follows it is kept). Answers the value bytes.
    std::uint8_t* reserveItem(std::uint32_t n);
    // Removes the bytes [first, last) of the walked range (a "{" ... "}" run of
    // items, say) and moves the cursor to first; 28 for a range outside the
    // walked one.
    void eraseRange(std::uint32_t first, std::uint32_t last);

    // --- values of the current item ---------------------------------------------
    virtual WzString readString() const;
    // Writes a string item (1000, or 1002 as its one control byte).
    virtual void writeString(int groupCode, const WzString& text);
    // The 8-byte handle (most significant byte first) of 1003 and 1005 items.
    virtual std::uint64_t readHandle() const;
    virtual void writeHandle(int groupCode, std::uint64_t handle);
    std::int16_t readInt16() const;
    std::int32_t readInt32() const;
    // A value with all exponent bits clear or set reads as 0.0.
    double readDouble(std::uint32_t offset = 0) const;
    void readPoint(double& x, double& y, double& z) const;
    WzArray<std::uint8_t> readBinaryChunk() const;

    void setInt16(int groupCode, std::int16_t value);
    void setInt32(int groupCode, std::int32_t value);
    void setDouble(int groupCode, double value);
    void setPoint(int groupCode, double x, double y, double z);
    // More than 255 bytes cannot be held by the length byte: 68.
    void setBinaryChunk(int groupCode, const std::uint8_t* pBytes, std::uint32_t count);

    // The current item as a new result buffer (layer handles resolved to layer
    // names through the database unless layer handles are kept); the cursor
    // moves past it. A code without value kind ends the walk and comes back
    // alone in its buffer.
    WzResBufPtr getCurResBuf(WzDbDatabase* pDb);
    // Writes the buffer as the item at the cursor and moves past it; a code
    // that is no xdata item writes nothing. False when nothing was written.
    bool setCurResBuf(const WzResBuf* pBuffer, WzDbDatabase* pDb);
    // The current item as one DXF group; false (cursor kept) for an item the
    // filer cannot take.
    bool dxfOutItem(WzDbDxfFiler* pFiler);
    // The filer's next group as the item at the cursor; false (nothing stored)
    // for a group that is no xdata item.
    bool dxfInItem(WzDbDxfFiler* pFiler);

protected:
    // The value bytes of the current item after the data size is checked.
    const std::uint8_t* valueBytes(std::uint32_t need) const;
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

// The R21 item layout: strings as a 16-bit count of UTF-16 units.
class WzXDataR21IteratorImpl : public WzXDataIteratorImpl
{
public:
    using WzXDataIteratorImpl::WzXDataIteratorImpl;

    WzString readString() const override;
    void writeString(int groupCode, const WzString& text) override;

protected:
    std::uint32_t computeDataSize(int groupCode) const override;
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
    bool atBlockEnd() const noexcept { return !m_pImpl || m_pImpl->atBlockEnd(); }
    // Past the current item without an end test (67 for an item of no kind,
    // 28 for one running past its block).
    void advance();
    void start();
    int groupCode() const;
    int restype() const { return groupCode(); }
    std::uint32_t position() const noexcept { return m_pImpl ? m_pImpl->position() : 0; }
    // Values of the current item (28 without data).
    WzString getString() const;
    std::uint64_t getHandle() const;
    std::int16_t getInt16() const;
    std::int32_t getInt32() const;
    double getDouble() const;
    void getPoint3d(double& x, double& y, double& z) const;
    WzArray<std::uint8_t> getBinaryChunk() const;
    // Write the item at the cursor (appended at the end); the cursor stays.
    // Strings over 32,767 units and chunks over 255 bytes: 5, nothing written.
    void setString(int groupCode, const WzString& text);
    void setInt16(int groupCode, std::int16_t value);
    void setInt32(int groupCode, std::int32_t value);
    void setDouble(int groupCode, double value);
    void setPoint3d(int groupCode, double x, double y, double z);
    void setBinaryChunk(int groupCode, const std::uint8_t* pBytes, std::uint32_t count);
    bool dxfOutItem(WzDbDxfFiler* pFiler);
    bool dxfInItem(WzDbDxfFiler* pFiler);
    void eraseRange(std::uint32_t first, std::uint32_t last);
    // The current item as a result buffer, then the cursor moves past it.
    WzResBufPtr getCurResBuf(WzDbDatabase* pDb);
    bool setCurResBuf(const WzResBuf* pBuffer, WzDbDatabase* pDb);
    WzXDataIteratorImpl* impl() const noexcept { return m_pImpl; }

private:
    WzXDataIteratorImpl* m_pImpl;
};

using WzXDataIteratorPtr = WzSmartPtr<WzXDataIterator>;
