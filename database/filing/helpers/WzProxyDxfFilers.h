#pragma once
// DXF filers over the DXF form of a proxy's data: each group as a 16-bit
// group code in the data stream followed by its value (text in the string
// stream, object ids in the proxy's id list), the groups ending with code 0.
//
//   WzProxy2OrigDxfFiler   on a proxy's stored data: written from DXF groups
//                          (a file being read, an object's own writer) and
//                          read back (a DXF writer, the real class's reader,
//                          another filer when the data is coded again)
//   WzProxy2ProxyDxfFiler  on an outgoing DWG stream: codes the groups it
//                          receives into that stream in the same form; ids
//                          leave their code alone
//
// Reading is hostile-input reading: a typed read without a pending value is
// 69, more ids than stored 28, a chunk longer than the data left 83; seek,
// tell and the other filer operations a proxy cannot serve are 4.

#include <cstdint>
#include <memory>

#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbProxyData.h"

class WzDwgStream;

class WzProxyDxfFiler : public WzDbDxfFiler
{
public:
    enum State : int
    {
        kNew = 0,
        kCodeToRead = 1,
        kCodeRead = 2,
        kValuePending = 3,
        kWriting = 4,
    };

    // Lives on its user's stack: counting does nothing.
    using WzDbDxfFiler::addReference;
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    Kind kind() const override { return FileFiler; }
    WzDbDatabase* database() const override { return m_pDb; }
    WzDbFilerController* controller() const override { return nullptr; }
    void setController(WzDbFilerController*) override {}
    void seek(std::int64_t offset, int whence) override;
    std::int64_t tell() const override;
    int precision() const override;
    void setPrecision(int digits) override;
    bool includesDefaultValues() const override { return false; }

    bool atEndOfSubclass() override;
    bool atEndOfObject() override;
    bool atExtendedData() override;
    bool atSubclassData(const WzString& className) override;
    bool atEmbeddedObjectStart() override;
    bool atEndOfFile() override;

    int nextGroupCode() override;
    void pushBackGroup() override;

    WzString readStringValue() override;
    bool readBool() override;
    std::int8_t readInt8() override;
    std::int16_t readInt16() override;
    std::int32_t readInt32() override;
    std::int64_t readInt64() override;
    std::uint64_t readHandle() override;
    double readDouble() override;
    double readAngle() override { return readDouble(); }
    WzGePoint3d readPoint3d() override;
    WzGePoint2d readPoint2d() override;
    WzGeVector2d readVector2d() override;
    WzGeVector3d readVector3d() override;
    WzGeScale3d readScale3d() override;
    WzArray<std::uint8_t> readBinaryChunk() override;

    void writeString(int code, const WzString& value) override;
    void writeBool(int code, bool value) override;
    void writeInt8(int code, std::int8_t value) override;
    void writeUInt8(int code, std::uint8_t value) override;
    void writeInt16(int code, std::int16_t value) override;
    void writeUInt16(int code, std::uint16_t value) override { writeInt16(code, std::int16_t(value)); }
    void writeInt32(int code, std::int32_t value) override;
    void writeUInt32(int code, std::uint32_t value) override { writeInt32(code, std::int32_t(value)); }
    void writeInt64(int code, std::int64_t value) override;
    void writeUInt64(int code, std::uint64_t value) override { writeInt64(code, std::int64_t(value)); }
    void writeHandle(int code, std::uint64_t handle) override;
    void writeDouble(int code, double value, int precision = -1) override;
    void writeAngle(int code, double value, int precision = -1) override { writeDouble(code, value, precision); }
    void writePoint2d(int code, const WzGePoint2d& value, int precision = -1) override;
    void writePoint3d(int code, const WzGePoint3d& value, int precision = -1) override;
    void writeVector2d(int code, const WzGeVector2d& value, int precision = -1) override;
    void writeVector3d(int code, const WzGeVector3d& value, int precision = -1) override;
    void writeScale3d(int code, const WzGeScale3d& value, int precision = -1) override;
    // More than 65535 bytes: 5.
    void writeBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count) override;
    using WzDbDxfFiler::writeBinaryChunk;

    State state() const noexcept { return State(m_state); }

protected:
    WzProxyDxfFiler() = default;

    // Reading: the group code is read when none is pending.
    int peekCode();
    bool dataAtEnd() const;
    // Every typed read: 69 unless a value is pending; state 1 afterwards.
    void takeValue();
    void putCode(int code);
    // The id reference kind of a group code: 0 for 330 to 339 (and below),
    // 1, 2, 3 for the following tens.
    static WzDb::ReferenceType referenceKindOf(int code) noexcept;

    int m_state = kNew;
    WzDbDatabase* m_pDb = nullptr;
    WzDbDwgFiler* m_pData = nullptr;
    WzDbDwgFiler* m_pStrings = nullptr;
    WzArray<WzDbProxyReference>* m_pIds = nullptr;
    std::uint32_t m_idCursor = 0;
    std::int16_t m_groupCode = 0;
    std::int64_t m_valuePosition = 0;
    bool m_bValueInData = true;
};

class WzProxy2OrigDxfFiler : public WzProxyDxfFiler
{
public:
    WzProxy2OrigDxfFiler();
    ~WzProxy2OrigDxfFiler() override;

    // The proxy data's version and maintenance release.
    int fileVersion(int* pMaintenance = nullptr) const override;
    // The next id of the proxy's list (28 past its end).
    WzDbObjectId readObjectId() override;
    // The code; the id joins the proxy's list with the code's reference kind.
    void writeObjectId(int code, const WzDbObjectId& id) override;

    // Text comes from the string data when the proxy has any, else from the
    // data itself.
    void openForReading(WzDbDatabase* pDb, WzDbProxyData& data);
    // The proxy's data, ids and (from version 26 on) strings are written
    // anew.
    void openForWriting(WzDbDatabase* pDb, WzDbProxyData& data);
    // After writing: the closing code 0, then the data's and the strings'
    // bit sizes and bytes cut to them.
    void close();

private:
    WzDbProxyData* m_pProxy = nullptr;
    std::unique_ptr<WzDwgStream> m_pDataStream;
    std::unique_ptr<WzDwgStream> m_pStringStream;
};

class WzProxy2ProxyDxfFiler : public WzProxyDxfFiler
{
public:
    // The stream's version.
    int fileVersion(int* pMaintenance = nullptr) const override;
    // The null id; nothing is consumed, the state stays.
    WzDbObjectId readObjectId() override;
    // The code alone.
    void writeObjectId(int code, const WzDbObjectId& id) override;

    void attachStream(WzDbDwgFiler* pStream);
    // The closing code 0 when writing.
    void finishAttached();
};
