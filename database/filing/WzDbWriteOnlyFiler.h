#pragma once
// A DWG filer that objects only write into, for filers that look at what an
// object files rather than keep it (audits, owner updates, reference
// collection): every read throws 4 "Not applicable", every write does nothing
// unless a subclass takes it up, and the position stays at 0.

#include "database/filing/WzDbFiler.h"

class WzDbWriteOnlyDwgFiler : public WzDbDwgFiler
{
public:
    void seek(std::int64_t, int) override {}
    std::int64_t tell() const override { return 0; }

    bool readBool() override;
    WzString readString() override;
    void readBytes(void* pBuffer, std::uint32_t count) override;
    std::int8_t readInt8() override;
    std::uint8_t readUInt8() override;
    std::int16_t readInt16() override;
    std::int32_t readInt32() override;
    std::int64_t readInt64() override;
    std::uint64_t readAddress() override;
    double readDouble() override;
    std::uint64_t readHandle() override;
    WzDbObjectId readSoftOwnershipId() override;
    WzDbObjectId readHardOwnershipId() override;
    WzDbObjectId readHardPointerId() override;
    WzDbObjectId readSoftPointerId() override;
    WzGePoint2d readPoint2d() override;
    WzGePoint3d readPoint3d() override;
    WzGeVector2d readVector2d() override;
    WzGeVector3d readVector3d() override;
    WzGeScale3d readScale3d() override;

    void writeBool(bool) override {}
    void writeString(const WzString&) override {}
    void writeBytes(const void*, std::uint32_t) override {}
    void writeInt8(std::int8_t) override {}
    void writeUInt8(std::uint8_t) override {}
    void writeInt16(std::int16_t) override {}
    void writeInt32(std::int32_t) override {}
    void writeInt64(std::int64_t) override {}
    void writeAddress(std::uint64_t) override {}
    void writeDouble(double) override {}
    void writeHandle(std::uint64_t) override {}
    void writeSoftOwnershipId(const WzDbObjectId&) override {}
    void writeHardOwnershipId(const WzDbObjectId&) override {}
    void writeSoftPointerId(const WzDbObjectId&) override {}
    void writeHardPointerId(const WzDbObjectId&) override {}
    void writePoint2d(const WzGePoint2d&) override {}
    void writePoint3d(const WzGePoint3d&) override {}
    void writeVector2d(const WzGeVector2d&) override {}
    void writeVector3d(const WzGeVector3d&) override {}
    void writeScale3d(const WzGeScale3d&) override {}

protected:
    WzDbWriteOnlyDwgFiler() = default;
};
