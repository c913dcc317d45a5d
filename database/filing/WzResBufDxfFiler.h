#pragma once
// A group-code filer whose groups are result buffers held in memory: a read
// takes the value of the group last returned, a write makes one group and
// hands it to append. Where the groups live (a plain list, an xrecord's
// chain) is the derived filer's.

#include "database/filing/WzDbFiler.h"
#include "runtime/values/WzResBuf.h"

class WzResBufDxfFiler : public WzDbDxfFiler
{
public:
    std::int16_t readInt16() override;
    std::int32_t readInt32() override;
    WzString readStringValue() override;
    bool readBool() override;
    std::int8_t readInt8() override;
    std::int64_t readInt64() override;
    double readDouble() override;
    WzGePoint3d readPoint3d() override;
    WzArray<std::uint8_t> readBinaryChunk() override;
    std::uint64_t readHandle() override;
    WzDbObjectId readObjectId() override;

    void writeInt16(int groupCode, std::int16_t value) override;
    void writeInt32(int groupCode, std::int32_t value) override;
    void writeString(int groupCode, const WzString& value) override;
    void writeBool(int groupCode, bool value) override;
    void writeInt8(int groupCode, std::int8_t value) override;
    void writeInt64(int groupCode, std::int64_t value) override;
    // Precisions are not used.
    void writeDouble(int groupCode, double value, int precision = -1) override;
    void writePoint3d(int groupCode, const WzGePoint3d& value, int precision = -1) override;
    void writeBinaryChunk(int groupCode, const std::uint8_t* pBytes, std::uint32_t count) override;
    void writeHandle(int groupCode, std::uint64_t handle) override;
    void writeObjectId(int groupCode, const WzDbObjectId& id) override;
    using WzDbDxfFiler::writeBinaryChunk;

protected:
    // The group last returned by nextGroupCode; throws when there is none.
    virtual const WzResBuf& current() const = 0;
    // Keeps a finished group after the others.
    virtual void appendGroup(const WzResBufPtr& pGroup) = 0;
};
