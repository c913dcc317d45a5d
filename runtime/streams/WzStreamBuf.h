#pragma once
// Seekable byte streams: the abstract stream every reader and writer uses, a
// growable memory stream kept in a chain of pages, and a stream over a block
// of memory that belongs to the caller.
//
// Positions, sizes and offsets are 64-bit. Reading or seeking beyond the end
// throws WzError 46 ("Unexpected end of file") and transfers nothing; an
// operation a stream cannot do throws WzError 4 ("Not applicable").

#include <cstdint>

#include "runtime/objects/WzRxClass.h"

// Seek origins.
enum WzSeekOrigin : std::int32_t
{
    kSeekFromStart = 0,
    kSeekFromCurrent = 1,
    kSeekFromEnd = 2,
};

class WzStreamBuf : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzStreamBuf)

    // Text naming the stream (a file name, or empty).
    virtual WzString sourceName();
    virtual bool atEnd();
    virtual std::uint64_t position();
    virtual std::uint64_t size();
    // Cuts the stream at the current position.
    virtual void truncate();
    virtual void rewind();
    // Moves to offset from origin (WzSeekOrigin) and returns the new position.
    virtual std::uint64_t seek(std::int64_t offset, std::int32_t origin);
    virtual std::uint8_t readByte();
    virtual void readBytes(void* pDest, std::uint32_t nCount);
    virtual void writeByte(std::uint8_t byte);
    virtual void writeBytes(const void* pSource, std::uint32_t nCount);
    // Writes the bytes [start, end) to pDest with its writeBytes. Start and end
    // both 0 copy from the current position to the end; end 0 alone means the end.
    virtual void copyRangeTo(WzStreamBuf* pDest, std::uint64_t start = 0, std::uint64_t end = 0);
    virtual std::uint32_t shareMode();
    // The bytes [position, position + nBytes) when the stream holds them in
    // memory in one piece before its end, so a reader can use them in place
    // without moving the position (they stay valid while the stream lives
    // unwritten); null when it does not, and then readBytes gives them.
    virtual const std::uint8_t* contiguousBytes(std::uint64_t nBytes);

protected:
    WzStreamBuf() = default;
};

using WzStreamBufPtr = WzSmartPtr<WzStreamBuf>;

// A growable stream in a chain of fixed-size pages; growth never moves data.
class WzMemoryStream : public WzStreamBuf
{
    WZ_RX_DECLARE_MEMBERS(WzMemoryStream)

    virtual std::uint32_t pageSize() const = 0;
    // Must be called before the first byte is written; 0 is refused (WzError 5)
    // and so is a change once pages exist (WzError 4).
    virtual void setPageSize(std::uint32_t nPageSize) = 0;
    // Appends pages until they hold at least nBytes.
    virtual void reserve(std::uint64_t nBytes) = 0;
    // contiguousBytes: the bytes when they lie wholly in one page.

protected:
    WzMemoryStream() = default;
};

using WzMemoryStreamPtr = WzSmartPtr<WzMemoryStream>;

// A stream over a block of memory that the caller owns and keeps alive.
class WzFlatMemStream : public WzStreamBuf
{
    WZ_RX_DECLARE_MEMBERS(WzFlatMemStream)

protected:
    WzFlatMemStream() = default;
};

using WzFlatMemStreamPtr = WzSmartPtr<WzFlatMemStream>;

// A new empty memory stream with pages of nPageSize bytes (1024 when omitted).
WzMemoryStreamPtr newMemoryStream(std::uint32_t nPageSize = 1024);

// A stream whose position p addresses the byte pData[p]: its size is
// nStart + nLength and it starts at position nStart. The block must hold
// nStart + nLength bytes and outlive the stream.
WzFlatMemStreamPtr newFlatMemStream(void* pData, std::uint64_t nLength, std::uint64_t nStart = 0);
