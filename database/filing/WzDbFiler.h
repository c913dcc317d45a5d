#pragma once
// The typed filing interface every database object reads and writes its data
// through. The filer decides how each value is laid out: DWG bit codes,
// fixed-width bytes, in-memory copies or collected references.

#include <cstdint>
#include <string_view>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/objects/WzRxClass.h"

class WzString;
class WzAnsiString;
class WzDbDatabase;
class WzDbFilerController;
class WzGePoint2d;
class WzGePoint3d;
class WzGeVector2d;
class WzGeVector3d;
class WzGeScale3d;
class WzBitBuffer;

namespace WzDb
{
// Kind of a reference between objects; the low two bits of a DWG reference
// code (codes 2 to 5) give it too.
enum ReferenceType : int
{
    kSoftPointerRef = 0,
    kHardPointerRef = 1,
    kSoftOwnershipRef = 2,
    kHardOwnershipRef = 3,
};

// Version code of the newest file format, answered by filers without controller.
inline constexpr int kCurrentFileVersion = dwgCode(WzDwgVersion::Current);
inline constexpr int kCurrentMaintenance = 4;
} // namespace WzDb

// A reference of a record kept as it stands (proxies), with its kind.
struct WzDbProxyReference
{
    WzDbObjectId m_id;
    WzDb::ReferenceType m_type = WzDb::kSoftPointerRef;
};

class WzDbFiler : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbFiler)

    // Kind of a filer; object code branches on it to decide what it files.
    enum Kind : int
    {
        FileFiler = 0,
        CopyFiler = 1,
        UndoFiler = 2,
        BagFiler = 3,
        IdTranslationFiler = 4,
        PageFiler = 5,
        DeepCloneFiler = 6,
        IdFiler = 7,
        PurgeFiler = 8,
        WblockCloneFiler = 9,
    };

    // Status query and reset: not supported by the DWG filers (WzError 4).
    virtual WzResult filerStatus() const;
    virtual void resetFilerStatus();
    virtual Kind kind() const = 0;
    // The controller's database; null without controller.
    virtual WzDbDatabase* database() const;
    WzDbDatabase* controllerDatabase() const;
    // File version code and maintenance release (33 and 4 without controller).
    virtual int fileVersion(int* pMaintenance = nullptr) const;
    virtual void setController(WzDbFilerController* pController);
    virtual WzDbFilerController* controller() const;

protected:
    WzDbFiler() = default;
};

class WzDbDwgFiler : public WzDbFiler
{
    WZ_RX_DECLARE_MEMBERS(WzDbDwgFiler)

    // Offset from the start (0), the current position (1) or the end (2).
    virtual void seek(std::int64_t offset, int whence) = 0;
    virtual std::int64_t tell() const = 0;

#define WZ_FILER_VALUE(Name, Type, Param) virtual Type read##Name() = 0;
#define WZ_FILER_BYTES virtual void readBytes(void* pBuffer, std::uint32_t count) = 0;
#include "database/filing/WzDbFilerValues.def"

#define WZ_FILER_WRITES
#define WZ_FILER_VALUE(Name, Type, Param) virtual void write##Name(Param value) = 0;
#define WZ_FILER_BYTES virtual void writeBytes(const void* pBuffer, std::uint32_t count) = 0;
#include "database/filing/WzDbFilerValues.def"

    // Id arrays of the object base. A file filer leaves null and erased ids
    // out and writes the count after the ids it wrote; reading skips null ids
    // (and, with deduplicate, ids already read). Other kinds keep every id.
    void writeSoftPointerIdArray(const WzDbObjectIdArray& ids);
    void readSoftPointerIdArray(WzDbObjectIdArray& ids, bool deduplicate);

    virtual bool usesReferences() const;
    // Both meanings of the name: the reference count and the object reference.
    using WzRxObject::addReference;
    // Hands the reference to the controller's reference handler, if any.
    virtual void addReference(const WzDbObjectId& id, WzDb::ReferenceType type);

    // Thickness (BT) and extrusion (BE): a flag bit for the common value from
    // version code 22 on. They use only the operations above.
    double readThickness();
    WzGeVector3d readNormalDirection();
    WzGeVector3d readExtrusion();
    void writeThickness(double value);
    void writeNormalDirection(const WzGeVector3d& normal);
    void writeExtrusion(const WzGeVector3d& normal);

    // The compact codings of the DWG bit streams. A filer without bit codes
    // files each in its plain form, as the values it is made of: a raw double
    // (RD) and a double with default (DD) as doubles, a raw pair as a 2D point,
    // line points as two 3D points, a scale with defaults as a scale, a raw
    // char (RC) as an 8-bit integer. Whether a record uses the compact form at
    // all (release, filer kind) stays the record's own decision.
    virtual double readRawDouble();
    virtual void writeRawDouble(double value);
    virtual double readDoubleWithDefault(double defaultValue);
    virtual void writeDoubleWithDefault(double value, double defaultValue);
    virtual WzGePoint2d readRawPoint2d();
    virtual void writeRawPoint2d(const WzGePoint2d& value);
    // The line entity's pair: a flag for both z zero, then each coordinate of
    // the start as RD and of the end as DD with the start's as default.
    virtual void readLinePoints(WzGePoint3d& start, WzGePoint3d& end);
    virtual void writeLinePoints(const WzGePoint3d& start, const WzGePoint3d& end);
    // The insert scale: two flag bits (x is 1, all three equal), then x as RD
    // and y and z as DD defaulting to x, or y and z defaulting to 1.
    virtual WzGeScale3d readScaleWithDefaults();
    virtual void writeScaleWithDefaults(const WzGeScale3d& value);
    virtual std::uint8_t readRawChar();
    virtual void writeRawChar(std::uint8_t value);

    // The bits still to read, against which a count from the record is
    // checked before anything is sized. A filer that cannot tell answers the
    // largest number: it carries data the system wrote itself.
    virtual std::uint64_t bitsLeft() const noexcept;
    // The bits still to read where handle references come from (the handle
    // part of a record that keeps them apart); bitsLeft() here.
    virtual std::uint64_t referenceBitsLeft() const noexcept;
    // The rest of the record as it stands, for an object that keeps what it
    // cannot read: the data bits, the string part and the handle references
    // (owning and hard ones reported as references). A filer without bit
    // codes has none of them and leaves the three empty.
    virtual void readRecordRest(WzBitBuffer& data, WzBitBuffer& strings, WzArray<WzDbProxyReference>& references);
    // Bits written as they stand; a filer without bit codes writes each valid
    // bit (those the array holds) as a bool.
    virtual void writeBits(const WzBitBuffer& bits);
    // Bits for the string part of a record; a filer without one drops them.
    virtual void writeStringPartBits(const WzBitBuffer& bits);

protected:
    WzDbDwgFiler() = default;
};

class WzResBuf;
// One result buffer in DWG form: the group code as 16-bit integer, then the
// value by the code's value kind.
void writeResBuf(WzDbDwgFiler* pFiler, const WzResBuf* pBuffer);
// Reads one result buffer into rb (a new buffer) and answers it. 67 for a code
// without value other than 5011 and -6 to 0.
WzSmartPtr<WzResBuf>& readResBufDwg(WzSmartPtr<WzResBuf>& rb, WzDbDwgFiler* pFiler);
// Reads n bytes in bounded steps, so that a damaged count fails at the end of
// the data instead of sizing anything from the count alone.
WzArray<std::uint8_t> readBytesInSteps(WzDbDwgFiler* pFiler, std::uint32_t n);

// DWG files keep a lineweight (hundredths of a millimetre; -1 by layer, -2 by
// block, -3 default) as a 5-bit index.
int lineweightFromIndex(int index) noexcept;
// 255 for a value that is not a lineweight.
int indexFromLineweight(int lineweight) noexcept;

// The group-code filer: DXF files, result-buffer bags and in-memory group
// lists. Reads take the value of the group last returned by nextGroupCode.
// Operations a filer cannot serve throw 4 "Not applicable". A precision of -1
// means the filer's own.
class WzDbDxfFiler : public WzDbFiler
{
    WZ_RX_DECLARE_MEMBERS(WzDbDxfFiler)

    // Stream position of a file filer (whence 0 start, 1 current, 2 end).
    virtual void seek(std::int64_t offset, int whence);
    virtual std::int64_t tell() const;
    // Digits after the point for doubles (-1: the filer has none).
    virtual int precision() const;
    virtual void setPrecision(int digits);
    virtual void reservedOperation() {}
    // Whether writers add groups that hold default values too.
    virtual bool includesDefaultValues() const { return false; }
    bool wantsDefaultValues() const { return includesDefaultValues(); }

    // Peeks: the next group stays unread, except that atSubclassData and
    // atEmbeddedObjectStart consume it when they answer true. At the end of
    // the groups the end tests answer true, the others false.
    // Whether the next group code is 0, 100, 101 or 1001.
    virtual bool atEndOfSubclass();
    bool isAtEndOfData() { return atEndOfSubclass(); }
    virtual bool atEndOfObject();
    virtual bool atExtendedData();
    // Whether the next group is 100 with exactly that class name.
    virtual bool atSubclassData(const WzString& className);
    // Whether the next group is 101 "Embedded Object".
    virtual bool atEmbeddedObjectStart();
    // Before the extended data of an object (a bag filer marks it with -3).
    virtual void writeXDataStart() {}
    // Whether the filer has no more groups at all.
    virtual bool atEndOfFile() { return false; }
    // Reads and drops groups up to the end of the subclass data (0, 100, 101
    // or 1001, left unread) or of the groups.
    void skipToEndOfSubclass();
    // Reads and drops groups up to the next of code 0 or 1001, which is read
    // (consumed, as nextGroupCode reads it): its code, -1 at the end of the
    // groups of a filer that has an end.
    virtual int nextRecordOrExtendedDataCode();

    // The code of the next group (consumed); its value is read by a typed read.
    virtual int nextGroupCode() = 0;
    // The current group is read again by the next nextGroupCode.
    virtual void pushBackGroup() = 0;
    // The next group as a new result buffer; handles and references keep
    // their handle, points all three coordinates.
    virtual WzSmartPtr<WzResBuf> readResBuf();
    // One group from a result buffer (nothing for a code without value).
    virtual void writeResBuf(const WzResBuf& buffer);
    // Reads one group of the source and writes it here under the same code.
    virtual void copyGroup(WzDbDxfFiler* pSource);

    virtual std::int16_t readInt16() = 0;
    virtual std::int32_t readInt32() = 0;
    // The current value as text.
    virtual WzString readStringValue() = 0;
    // Whether the current value reads as exactly that text.
    virtual bool valueIsText(std::u16string_view text);
    void readString(WzString& value);
    virtual bool readBool();
    virtual std::int8_t readInt8();
    virtual std::int64_t readInt64();
    // The unsigned reads take the signed value's bits.
    virtual std::uint8_t readUInt8();
    virtual std::uint16_t readUInt16();
    virtual std::uint32_t readUInt32();
    virtual std::uint64_t readUInt64();
    virtual double readDouble();
    // Degrees in the file, radians here.
    virtual double readAngle();
    virtual WzGePoint3d readPoint3d();
    virtual WzGePoint2d readPoint2d();
    virtual WzGeVector2d readVector2d();
    virtual WzGeVector3d readVector3d();
    virtual WzGeScale3d readScale3d();
    virtual WzArray<std::uint8_t> readBinaryChunk();
    virtual std::uint64_t readHandle();
    virtual WzDbObjectId readObjectId();

    virtual void writeInt16(int groupCode, std::int16_t value) = 0;
    virtual void writeInt32(int groupCode, std::int32_t value) = 0;
    virtual void writeString(int groupCode, const WzString& value) = 0;
    // Text already in the 8-bit form of a file before 2007 (its characters
    // in the code pages of their fonts): a file filer of such a version
    // writes the bytes as they are; any other filer writes the text they
    // spell in their own code page.
    virtual void writeEightBitString(int groupCode, const WzAnsiString& value);
    // Symbol names (codes 2, 3, 6, 7 and the like).
    virtual void writeName(int groupCode, const WzString& value) { writeString(groupCode, value); }
    virtual void writeBool(int groupCode, bool value);
    virtual void writeInt8(int groupCode, std::int8_t value);
    virtual void writeInt64(int groupCode, std::int64_t value);
    virtual void writeUInt8(int groupCode, std::uint8_t value);
    virtual void writeUInt16(int groupCode, std::uint16_t value);
    virtual void writeUInt32(int groupCode, std::uint32_t value);
    virtual void writeUInt64(int groupCode, std::uint64_t value);
    virtual void writeDouble(int groupCode, double value, int precision = -1);
    // Radians here, degrees in the file.
    virtual void writeAngle(int groupCode, double value, int precision = -1);
    virtual void writePoint3d(int groupCode, const WzGePoint3d& value, int precision = -1);
    virtual void writePoint2d(int groupCode, const WzGePoint2d& value, int precision = -1);
    virtual void writeVector2d(int groupCode, const WzGeVector2d& value, int precision = -1);
    virtual void writeVector3d(int groupCode, const WzGeVector3d& value, int precision = -1);
    virtual void writeScale3d(int groupCode, const WzGeScale3d& value, int precision = -1);
    // Bytes as binary-chunk groups (a file filer splits them every 127 bytes).
    virtual void writeBinaryChunk(int groupCode, const std::uint8_t* pBytes, std::uint32_t count);
    void writeBinaryChunk(int groupCode, const WzArray<std::uint8_t>& bytes);
    virtual void writeHandle(int groupCode, std::uint64_t handle);
    virtual void writeObjectId(int groupCode, const WzDbObjectId& id);

    // Filing helpers every class uses.
    void writeSubclassMarker(const WzString& className) { writeString(100, className); }
    void writeEmbeddedObjectStart();
    // Each writes only when the value differs from the default, or when the
    // filer includes default values.
    void writeBoolIfNotDefault(int groupCode, bool value, bool defaultValue);
    void writeInt8IfNotDefault(int groupCode, std::int8_t value, std::int8_t defaultValue);
    void writeUInt8IfNotDefault(int groupCode, std::uint8_t value, std::uint8_t defaultValue);
    void writeInt16IfNotDefault(int groupCode, std::int16_t value, std::int16_t defaultValue);
    void writeUInt16IfNotDefault(int groupCode, std::uint16_t value, std::uint16_t defaultValue);
    void writeInt32IfNotDefault(int groupCode, std::int32_t value, std::int32_t defaultValue);
    // Exact comparison: a NaN always differs.
    void writeAngleIfNotDefault(int groupCode, double value, double defaultValue, int precision = -1);
    void writeDoubleIfNotDefault(int groupCode, double value, double defaultValue, int precision = -1);
    // Points differ by more than 1e-10 in distance, vectors in some component.
    void writePoint2dIfNotDefault(int groupCode, const WzGePoint2d& value, const WzGePoint2d& defaultValue,
                                  int precision = -1);
    void writePoint3dIfNotDefault(int groupCode, const WzGePoint3d& value, const WzGePoint3d& defaultValue,
                                  int precision = -1);
    void writeVector3dIfNotDefault(int groupCode, const WzGeVector3d& value, const WzGeVector3d& defaultValue,
                                   int precision = -1);
    void writeObjectIdIfNotNull(int groupCode, const WzDbObjectId& id);
    void writeStringIfNotEmpty(int groupCode, const WzString& value);

    // A group a reader cannot take (out of its place, or of no kind the
    // reader holds) is passed over and counted here; the loader reports the
    // record that held it as read short.
    void passOverGroup() noexcept { ++m_groupsPassedOver; }
    std::uint32_t groupsPassedOver() const noexcept { return m_groupsPassedOver; }
    void setGroupsPassedOver(std::uint32_t count) noexcept { m_groupsPassedOver = count; }

protected:
    WzDbDxfFiler() = default;

private:
    std::uint32_t m_groupsPassedOver = 0;
};
