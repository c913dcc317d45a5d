#pragma once
// A DWG filer over a chain of extended-data items, so that the boundary
// edge filing can write a loop's geometry into extended data and read it
// back: every value becomes items of a group code chosen by its kind (1040
// doubles, 1070 16-bit integers and flags, 1071 32-bit integers, 1005
// handles); strings, raw bytes, 8-bit integers, addresses and scales are not
// carried. It lives on its user's stack (counting does nothing), reports
// version code 33 and kind 1 (copy), and has no database.

#include "database/filing/WzDbFiler.h"
#include "runtime/values/WzResBuf.h"

class HatchXDataFiler : public WzDbDwgFiler
{
    WZ_RX_DECLARE_MEMBERS(HatchXDataFiler)

    using WzDbDwgFiler::addReference;

    // Reading starts after `pCurrent`, writing appends after it.
    explicit HatchXDataFiler(WzResBuf* pCurrent) : m_pCurrent(pCurrent) {}

    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    // The item last read or written (null after a failed read).
    WzResBuf* current() const noexcept { return m_pCurrent.get(); }

    Kind kind() const override { return CopyFiler; }
    WzDbDatabase* database() const override { return nullptr; }
    int fileVersion(int* pMaintenance = nullptr) const override;
    WzDbFilerController* controller() const override { return nullptr; }
    void seek(std::int64_t, int) override {}
    std::int64_t tell() const override { return 0; }

    // Counted reads take the next item: WzError 68 at the end of the chain
    // or for a group code the value does not come in.
    bool readBool() override;
    WzString readString() override { return WzString(); }
    void readBytes(void*, std::uint32_t) override {}
    std::int8_t readInt8() override { return 0; }
    std::uint8_t readUInt8() override { return std::uint8_t(readInt8()); }
    std::int16_t readInt16() override;
    std::int32_t readInt32() override;
    // 4 "Not applicable".
    std::int64_t readInt64() override;
    std::uint64_t readAddress() override { return 0; }
    double readDouble() override;
    std::uint64_t readHandle() override;
    // Entity names give their id; any other code needs a database: 122.
    WzDbObjectId readSoftOwnershipId() override;
    WzDbObjectId readHardOwnershipId() override { return readSoftOwnershipId(); }
    WzDbObjectId readHardPointerId() override { return readSoftOwnershipId(); }
    WzDbObjectId readSoftPointerId() override { return readSoftOwnershipId(); }
    WzGePoint2d readPoint2d() override;
    WzGePoint3d readPoint3d() override;
    WzGeVector2d readVector2d() override;
    WzGeVector3d readVector3d() override;
    WzGeScale3d readScale3d() override;

    void writeBool(bool value) override;
    void writeString(const WzString&) override {}
    void writeBytes(const void*, std::uint32_t) override {}
    void writeInt8(std::int8_t) override {}
    void writeUInt8(std::uint8_t value) override { writeInt8(std::int8_t(value)); }
    void writeInt16(std::int16_t value) override;
    void writeInt32(std::int32_t value) override;
    void writeInt64(std::int64_t value) override;
    void writeAddress(std::uint64_t) override {}
    void writeDouble(double value) override;
    void writeHandle(std::uint64_t value) override;
    void writeSoftOwnershipId(const WzDbObjectId& id) override;
    void writeHardOwnershipId(const WzDbObjectId& id) override { writeSoftOwnershipId(id); }
    void writeSoftPointerId(const WzDbObjectId& id) override { writeSoftOwnershipId(id); }
    void writeHardPointerId(const WzDbObjectId& id) override { writeSoftOwnershipId(id); }
    void writePoint2d(const WzGePoint2d& value) override;
    void writePoint3d(const WzGePoint3d& value) override;
    void writeVector2d(const WzGeVector2d& value) override;
    void writeVector3d(const WzGeVector3d& value) override;
    void writeScale3d(const WzGeScale3d&) override {}

private:
    // The next item, which must have one of the codes (0 ends the list; a
    // list of {0} takes any code).
    WzResBuf& next(std::initializer_list<std::int32_t> codes);
    void append(const WzResBufPtr& pItem);

    WzResBufPtr m_pCurrent;
};
