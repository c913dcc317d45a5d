#pragma once
// WzDwgStream lays values out with the DWG bit codes over a byte array; it is
// the base of the object record streams, the proxy data filer and the recover
// stream. Bit 0 of a byte is its most significant bit; positions count bits
// from the start of the array in 64 bits.
//
// Reading is the first thing hostile input meets: every read first checks that
// its bits lie before the end and throws WzError_DwgObjectImproperlyRead (83)
// otherwise, so nothing is read beyond the bound array. The read opens limit
// the end to the bits the array holds.

#include <cstdint>
#include <string>

#include "database/filing/WzBitBuffer.h"
#include "database/filing/WzDbFiler.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/text/WzCodePage.h"

class WzDwgStream : public WzDbDwgFiler
{
    WZ_RX_DECLARE_MEMBERS(WzDwgStream)

    WzDwgStream() = default;
    ~WzDwgStream() override;
    WzDwgStream(const WzDwgStream&) = delete;
    WzDwgStream& operator=(const WzDwgStream&) = delete;

    // The stream classes live on their user's stack: counting does nothing.
    using WzDbDwgFiler::addReference;
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    Kind kind() const override { return CopyFiler; }

    // --- the filer interface --------------------------------------------------
    void seek(std::int64_t offset, int whence) override;
    std::int64_t tell() const override;

#define WZ_FILER_VALUE(Name, Type, Param) Type read##Name() override;
#include "database/filing/WzDbFilerValues.def"
    void readBytes(void* pBuffer, std::uint32_t count) override;

#define WZ_FILER_WRITES
#define WZ_FILER_VALUE(Name, Type, Param) void write##Name(Param value) override;
#include "database/filing/WzDbFilerValues.def"
    void writeBytes(const void* pBuffer, std::uint32_t count) override;

    // --- the stream's own operations -----------------------------------------
    // Read mode over the buffer's valid bits (its count limited to its array).
    virtual void openRead(const WzBitBuffer& buffer);
    // Read mode over all bits of the array.
    virtual void openRead(const WzUInt8Array& bytes);
    // Write mode from bit 0; an empty array is first given 256 bytes.
    virtual void openWrite(WzUInt8Array& bytes);
    virtual std::uint64_t bitPosition() const;
    // Write mode: cuts the array to the bytes that hold the written bits and
    // unbinds it. Read mode: unbinds.
    virtual void closeWrite();
    // A reference. Ids travel as handle references (RC code and handle, the
    // code's low two bits into *pType when given), resolved by idForHandle:
    // bytes from a file never become a stub's address. A stream whose data
    // never leaves the process may carry the ids themselves instead (BB code,
    // then the 8 bytes of the id) by answering idsAsAddresses.
    virtual WzDbObjectId readReference(int* pType = nullptr);
    virtual bool idsAsAddresses() const { return false; }
    // Handle 0 and handles the filer's database does not know give the null
    // id; without a database 4 "Not applicable".
    virtual WzDbObjectId idForHandle(std::uint64_t handle);
    double readRawDouble() override;
    void writeRawDouble(double value) override;
    // The bits from the position to the end, left-aligned.
    virtual void readRemainingBits(WzBitBuffer& buffer);
    // The data bits from the position to the end; a single stream has no
    // string or handle part.
    void readRecordRest(WzBitBuffer& data, WzBitBuffer& strings, WzArray<WzDbProxyReference>& references) override;
    // The buffer's valid bits; an array too short for its bit count throws
    // WzError_InvalidIndex.
    void writeBits(const WzBitBuffer& buffer) override;

    // --- bit codes ------------------------------------------------------------
    std::uint8_t readBits2();
    std::uint8_t readBits3();
    std::uint8_t readRawChar() override;
    std::int16_t readRawShort();
    std::int32_t readRawLong();
    double readDoubleWithDefault(double defaultValue) override;
    WzGePoint3d readPoint3dWithDefault(const WzGePoint3d& defaultValue);
    void readLinePoints(WzGePoint3d& start, WzGePoint3d& end) override;
    WzGePoint2d readRawPoint2d() override;
    WzGeScale3d readScaleWithDefaults() override;
    // A handle with its reference code (high four bits of the header byte).
    std::uint64_t readHandleWithCode(std::uint8_t& code);

    void writeBits2(std::uint8_t value);
    void writeBits3(std::uint8_t value);
    void writeRawChar(std::uint8_t value) override;
    void writeRawShort(std::int16_t value);
    void writeRawLong(std::int32_t value);
    void writeDoubleWithDefault(double value, double defaultValue) override;
    void writePoint3dWithDefault(const WzGePoint3d& value, const WzGePoint3d& defaultValue);
    void writeLinePoints(const WzGePoint3d& start, const WzGePoint3d& end) override;
    void writeRawPoint2d(const WzGePoint2d& value) override;
    void writeScaleWithDefaults(const WzGeScale3d& value) override;
    void writeHandleWithCode(std::uint8_t code, std::uint64_t handle);
    // A soft pointer as a handle relative to `base` (codes 4, 6, 8, 10, 12).
    void writeRelativeHandle(std::uint64_t base, std::uint64_t target);

    bool isWriteMode() const noexcept { return m_bWrite; }
    // Read mode: the number of valid bits; write mode: the highest bit written.
    std::uint64_t endBit() const noexcept { return m_end; }
    // Lowers (never raises) the end in read mode, so that reads cannot run
    // into what follows; false when `end` lies beyond the array.
    bool limitEnd(std::uint64_t end) noexcept;
    std::uint64_t bitsLeft() const noexcept override { return m_pos < m_end ? m_end - m_pos : 0; }
    const WzUInt8Array* boundArray() const noexcept { return m_pArray; }

    // The bytes an 8-bit text of files before 2007 holds in `codePage`, such
    // that the read gives the text back: zeros inside the text are kept, and a
    // text that ends with a zero gets one more (the read drops one).
    static std::string eightBitText(const WzString& text, WzCodePageId codePage);
    // The text the read gives for `n` such bytes.
    static WzString eightBitTextRead(const char* bytes, std::size_t n, WzCodePageId codePage);

protected:
    // 8-bit text: the drawing code page of the filer's database, else the
    // default code page.
    WzCodePageId textCodePage() const;
    // Throws 83 unless n more bits lie before the end.
    void requireBits(std::uint64_t n) const;
    // Grows the written array so that it holds nBytes bytes.
    void growTo(std::uint64_t nBytes);
    std::uint64_t readBitsValue(unsigned n);
    void writeBitsValue(std::uint64_t value, unsigned n);
    void readRawBytes(std::uint8_t* pDest, std::uint64_t count);
    void writeRawBytes(const std::uint8_t* pSource, std::uint64_t count);
    std::uint64_t readRawUInt64();
    void writeRawUInt64(std::uint64_t value);
    // The reference of an id with its DWG code (2 soft and 3 hard ownership,
    // 4 soft and 5 hard pointer), as a handle or, for a stream that carries
    // ids, in the in-memory form.
    void writeIdReference(const WzDbObjectId& id, int fileCode);
    const std::uint8_t* data() const noexcept { return m_pArray ? m_pArray->asArrayPtr() : nullptr; }
    void unbind() noexcept;

    bool m_bWrite = false;
    std::uint64_t m_end = 0;
    std::uint64_t m_pos = 0;
    const WzUInt8Array* m_pArray = nullptr;
    WzUInt8Array* m_pWritable = nullptr;
};

// The 2007-format string stream: text is a BS count of UTF-16 units followed
// by the units, first byte low.
class WzDwgR21Stream : public WzDwgStream
{
public:
    WzString readString() override;
    void writeString(const WzString& value) override;
    void openWrite(WzUInt8Array& bytes) override;
};

// Limits of the DWG number codes.
namespace WzDwgLimits
{
// Points and vectors are clamped to +-1e100 when read.
inline constexpr double kMaxCoordinate = 1e100;
} // namespace WzDwgLimits
