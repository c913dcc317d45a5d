#pragma once
// Byte-aligned filers over a byte stream: plain little-endian values of fixed
// width, no bit codes.
//
//   WzFlatFiler                fixed-layout records inside drawings: 8-bit
//                              text, doubles filtered as in files, no ids
//   WzDbDwgFilerWithStreamBuf  copies inside the process: UTF-16 text, exact
//                              doubles, ids as in-memory values; completed by
//                              WzDbDwgCopyFiler (copy kind) or WzDbPageFiler
//                              (page kind)

#include <cstdint>

#include "database/filing/WzDbFiler.h"
#include "runtime/text/WzCodePage.h"
#include "runtime/streams/WzStreamBuf.h"

// The value operations shared by the byte-aligned filers.
class WzByteFilerBase : public WzDbDwgFiler
{
public:
    void seek(std::int64_t offset, int whence) override;
    std::int64_t tell() const override;
    // The bytes left in the stream: no count read from it can claim more.
    std::uint64_t bitsLeft() const noexcept override;

    bool readBool() override;
    void readBytes(void* pBuffer, std::uint32_t count) override;
    std::int8_t readInt8() override;
    std::uint8_t readUInt8() override;
    std::int16_t readInt16() override;
    std::int32_t readInt32() override;
    std::int64_t readInt64() override;
    std::uint64_t readAddress() override;
    double readDouble() override;
    std::uint64_t readHandle() override;
    WzGePoint2d readPoint2d() override;
    WzGePoint3d readPoint3d() override;
    WzGeVector2d readVector2d() override;
    WzGeVector3d readVector3d() override;
    WzGeScale3d readScale3d() override;

    void writeBool(bool value) override;
    void writeBytes(const void* pBuffer, std::uint32_t count) override;
    void writeInt8(std::int8_t value) override;
    void writeUInt8(std::uint8_t value) override;
    void writeInt16(std::int16_t value) override;
    void writeInt32(std::int32_t value) override;
    void writeInt64(std::int64_t value) override;
    void writeAddress(std::uint64_t value) override;
    void writeDouble(double value) override;
    void writeHandle(std::uint64_t value) override;
    void writePoint2d(const WzGePoint2d& value) override;
    void writePoint3d(const WzGePoint3d& value) override;
    void writeVector2d(const WzGeVector2d& value) override;
    void writeVector3d(const WzGeVector3d& value) override;
    void writeScale3d(const WzGeScale3d& value) override;

    WzStreamBuf* stream() const noexcept { return m_pStream.get(); }

protected:
    // bFilterDoubles: zero, subnormal, infinite and NaN values read as 0.0.
    WzByteFilerBase(WzStreamBuf* pStream, bool bFilterDoubles) : m_pStream(pStream), m_bFilter(bFilterDoubles) {}
    std::uint64_t readRaw(int nBytes);
    void writeRaw(std::uint64_t value, int nBytes);
    // n (at most 3) doubles from one read of 8 n bytes.
    void readDoubles(double* pOut, int n);
    double decodeDouble(std::uint64_t bits) const;

public:
    // How many doubles that were not numbers (or infinite) the filter has
    // read as 0: a reader with a better default for its field can tell.
    std::uint32_t nonFiniteCount() const noexcept { return m_nonFiniteCount; }

protected:

    WzStreamBufPtr m_pStream;
    bool m_bFilter;
    mutable std::uint32_t m_nonFiniteCount = 0;
};

class WzFlatFiler : public WzByteFilerBase
{
public:
    explicit WzFlatFiler(WzStreamBuf* pStream) : WzByteFilerBase(pStream, true) {}

    Kind kind() const override { return CopyFiler; }
    // No controller here (WzError 4), so neither database, version nor
    // references; a derived filer with a controller answers them.
    WzDbFilerController* controller() const override;

    // Signed 16-bit length, then the 8-bit bytes; a negative length throws 83.
    WzString readString() override;
    void writeString(const WzString& value) override;
    WzDbObjectId readSoftOwnershipId() override;
    WzDbObjectId readHardOwnershipId() override;
    WzDbObjectId readHardPointerId() override;
    WzDbObjectId readSoftPointerId() override;
    void writeSoftOwnershipId(const WzDbObjectId& id) override;
    void writeHardOwnershipId(const WzDbObjectId& id) override;
    void writeSoftPointerId(const WzDbObjectId& id) override;
    void writeHardPointerId(const WzDbObjectId& id) override;

protected:
    // The code page of 8-bit text: the default one.
    virtual WzCodePageId textCodePage() const { return kCodePageSystem; }
};

class WzDbDwgFilerWithStreamBuf : public WzByteFilerBase
{
public:
    // Without a stream the filer keeps a memory stream of 1024-byte pages.
    explicit WzDbDwgFilerWithStreamBuf(WzStreamBuf* pStream = nullptr, WzDbDatabase* pDatabase = nullptr);

    WzDbDatabase* database() const override { return m_pDatabase; }
    void setDatabase(WzDbDatabase* pDatabase) noexcept { m_pDatabase = pDatabase; }

    // 32-bit count of UTF-16 units, then the units; the text ends at its first zero.
    WzString readString() override;
    void writeString(const WzString& value) override;
    WzDbObjectId readSoftOwnershipId() override;
    WzDbObjectId readHardOwnershipId() override;
    WzDbObjectId readHardPointerId() override;
    WzDbObjectId readSoftPointerId() override;
    void writeSoftOwnershipId(const WzDbObjectId& id) override;
    void writeHardOwnershipId(const WzDbObjectId& id) override;
    void writeSoftPointerId(const WzDbObjectId& id) override;
    void writeHardPointerId(const WzDbObjectId& id) override;

private:
    WzDbObjectId readMemoryId();
    void writeMemoryId(const WzDbObjectId& id);

    WzDbDatabase* m_pDatabase;
};

template <class TBase>
class WzDbDwgCopyFiler : public TBase
{
public:
    using TBase::TBase;
    WzDbFiler::Kind kind() const override { return WzDbFiler::CopyFiler; }
};

template <class TBase>
class WzDbPageFiler : public TBase
{
public:
    using TBase::TBase;
    WzDbFiler::Kind kind() const override { return WzDbFiler::PageFiler; }
};
