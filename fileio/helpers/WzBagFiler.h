#pragma once
// A DXF filer over a chain of result buffers: every write appends one buffer
// (code and value) after the current one, every read takes the next buffer.
// Objects that file themselves to DXF so turn into result-buffer chains and
// back. Kind 3, file version 33; angles travel in radians, doubles as they
// are. Made through its class descriptor ("WzBagFiler").
//
// The current buffer is the one last read or written. A fresh filer, or one
// sought to 0, is "at start": its next read returns the current buffer
// itself (the head), and the group tests look at it.

#include <cstdint>

#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "runtime/values/WzResBuf.h"

class WzBagFiler : public WzDbCommonDxfFilerImpl
{
    WZ_RX_DECLARE_MEMBERS(WzBagFiler)

    static WzRxObjectPtr pseudoConstructor();

    Kind kind() const override { return BagFiler; }
    WzDbDatabase* database() const override { return m_pDb; }
    void setDatabase(WzDbDatabase* pDb) noexcept { m_pDb = pDb; }
    // 33; the maintenance release is left as it is.
    int fileVersion(int* pMaintenance = nullptr) const override;
    void setController(WzDbFilerController* pController) override { m_pController = pController; }
    WzDbFilerController* controller() const override { return m_pController; }

    // Whence 0: the head, then offset steps (fewer at the chain's end); a
    // negative offset is 5. Whence 2 with offset 0: the last buffer. Whence 1
    // and whence 2 with another offset: 5. Other whence values: nothing.
    void seek(std::int64_t offset, int whence) override;
    // Steps from the head to the current buffer.
    std::int64_t tell() const override;
    int precision() const override { return -1; }
    void setPrecision(int) override {}
    bool includesDefaultValues() const override { return false; }
    std::int64_t groupPlace() const override { return tell(); }
    bool atEndOfFile() override { return !peek(); }

    // Appends a buffer of code -3.
    void writeXDataStart() override;
    bool atEndOfSubclass() override;
    bool atEndOfObject() override;
    // A next buffer of code -3 is stepped over (true); else whether it is 1001.
    bool atExtendedData() override;
    // These two step onto the buffer when they answer true.
    bool atSubclassData(const WzString& className) override;
    bool atEmbeddedObjectStart() override;

    // The next buffer's code, -9999 at the end.
    int nextGroupCode() override;
    int nextItem() { return nextGroupCode(); }
    // Advances like nextItem and answers the current buffer itself.
    WzResBufPtr nextItemBuffer();
    // A copy (code and value) of the buffer becomes the current buffer; 20
    // without a current buffer.
    void writeItem(const WzResBuf& buffer);
    // The buffer before the current one becomes current; at the head, the
    // head is read again.
    void pushBackGroup() override;
    void pushBackItem() { pushBackGroup(); }

    // Reads of the current buffer's value (20 without one; the value kinds'
    // own errors, 67 or 68, for a value of another kind). Text, points,
    // vectors, scales and chunks give an empty value without a buffer.
    WzString readStringValue() override;
    bool readBool() override;
    std::int8_t readInt8() override;
    std::int16_t readInt16() override;
    std::int32_t readInt32() override;
    std::int64_t readInt64() override;
    double readDouble() override;
    double readAngle() override { return readDouble(); }
    WzGePoint3d readPoint3d() override;
    WzGePoint2d readPoint2d() override;
    WzGeVector2d readVector2d() override;
    WzGeVector3d readVector3d() override;
    WzGeScale3d readScale3d() override;
    WzArray<std::uint8_t> readBinaryChunk() override;
    std::uint64_t readHandle() override;
    // The id of the held handle in the filer's database.
    WzDbObjectId readObjectId() override;

    void writeString(int code, const WzString& value) override;
    void writeBool(int code, bool value) override;
    void writeInt8(int code, std::int8_t value) override;
    void writeUInt8(int code, std::uint8_t value) override { writeInt8(code, std::int8_t(value)); }
    void writeInt16(int code, std::int16_t value) override;
    void writeUInt16(int code, std::uint16_t value) override { writeInt16(code, std::int16_t(value)); }
    void writeInt32(int code, std::int32_t value) override;
    void writeUInt32(int code, std::uint32_t value) override { writeInt32(code, std::int32_t(value)); }
    void writeInt64(int code, std::int64_t value) override;
    void writeUInt64(int code, std::uint64_t value) override { writeInt64(code, std::int64_t(value)); }
    void writeHandle(int code, std::uint64_t handle) override;
    // Entity-name codes keep the id, other codes its handle.
    void writeObjectId(int code, const WzDbObjectId& id) override;
    void writeDouble(int code, double value, int precision = -1) override;
    void writeAngle(int code, double value, int precision = -1) override { writeDouble(code, value, precision); }
    void writePoint2d(int code, const WzGePoint2d& value, int precision = -1) override;
    void writePoint3d(int code, const WzGePoint3d& value, int precision = -1) override;
    void writeVector2d(int code, const WzGeVector2d& value, int precision = -1) override;
    void writeVector3d(int code, const WzGeVector3d& value, int precision = -1) override;
    void writeScale3d(int code, const WzGeScale3d& value, int precision = -1) override;
    void writeBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count) override;
    using WzDbDxfFiler::writeBinaryChunk;

    WzResBufPtr head() const { return m_pHead; }
    WzResBufPtr current() const { return m_pCurrent; }

protected:
    WzBagFiler() = default;
    ~WzBagFiler() override;

private:
    // The buffer the next read takes (null at the end).
    WzResBuf* peek() const;
    // Steps onto the buffer the next read takes.
    void step();
    const WzResBuf& value() const;
    void append(const WzResBufPtr& pBuffer);

    WzDbFilerController* m_pController = nullptr;
    WzResBufPtr m_pHead;
    WzResBufPtr m_pCurrent;
    WzDbDatabase* m_pDb = nullptr;
    bool m_bAtStart = true;
    // A read found the end: a push back then stays there.
    bool m_bPastEnd = false;
};
