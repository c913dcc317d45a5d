#pragma once
// Typed value cell of extended data, xrecords and system variables: a DXF
// group code (or one of the codes above 5000), one value whose kind follows
// from the code, and the next cell of a chain.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzCmColor;
class WzDbDatabase;
class WzDbObjectId;
class WzDbStub;

// A value read or written as a kind its group code does not have (68).
class WzError_InvalidResBuf : public WzError
{
public:
    WzError_InvalidResBuf();
};

// Value kind of a DXF group code: 0 no value, 1 name, 2 string, 3 bool,
// 4 8-bit, 5 16-bit, 6 32-bit integer, 7 double, 8 angle, 9 3D point,
// 10 binary chunk, 11 layer name, 12 handle text, 13 object reference,
// 14 soft pointer, 15 hard pointer, 16 soft owner, 17 hard owner, 18 64-bit.
int dxfValueTypeOfGroupCode(int groupCode) noexcept;

// A 64-bit handle as upper-case hexadecimal digits without leading zeros ("0"
// for 0).
WzString handleToHexText(std::uint64_t handle);
// Reads handle text: leading blanks and tabs skipped, hexadecimal digits
// accumulate; any other character, an empty text or more than 16 significant
// digits give 0.
std::uint64_t hexTextToHandle(const WzString& text);

class WzResBuf;
using WzResBufPtr = WzSmartPtr<WzResBuf>;

class WzResBuf : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzResBuf)

    enum Code : std::int32_t
    {
        kDxfEntityName = -1,
        kDxfHardEntityName = -2,  // entity-name codes keep an object id
        kRtNone = 5000,
        kRtEntityName = 5006,
        kRtSelectionSet = 5007,
        kRtColor = 5011,
        kRtObject = 5023
    };

    WzResBuf();
    ~WzResBuf() override;

    std::int32_t typeCode() const noexcept { return m_code; }
    // Discards the value when the new code stores its value differently.
    void setTypeCode(std::int32_t code);

    WzString stringValue() const;
    void setStringValue(const WzString& value);
    bool boolValue() const;
    // The byte of a bool buffer as stored (a bool may hold 2); a 16-bit
    // integer buffer gives 1 for any non-zero value; other kinds throw 68.
    std::uint8_t boolByte() const;
    void setBoolValue(bool value);
    std::int8_t int8Value() const;
    void setInt8Value(std::int8_t value);
    std::int16_t int16Value() const;
    void setInt16Value(std::int16_t value);
    std::int32_t int32Value() const;
    void setInt32Value(std::int32_t value);
    std::int64_t int64Value() const;
    void setInt64Value(std::int64_t value);
    double doubleValue() const;
    void setDoubleValue(double value);

    // The held 3D point (kind 9; other kinds throw 67). Any point type with
    // members x, y, z and such a constructor works with the templates.
    void point3dValue(double& x, double& y, double& z) const;
    void setPoint3dValue(double x, double y, double z);
    void setPoint2dValue(double x, double y);  // keeps the held z
    template <class TPoint>
    TPoint point3dValue() const
    {
        double x, y, z;
        point3dValue(x, y, z);
        return TPoint(x, y, z);
    }
    template <class TPoint>
    void setPoint3dValue(const TPoint& p) { setPoint3dValue(p.x, p.y, p.z); }
    template <class TPoint>
    void setPoint2dValue(const TPoint& p) { setPoint2dValue(p.x, p.y); }

    // Kind 10; other kinds throw 67 on reading.
    const WzArray<std::uint8_t>& binaryChunkValue() const;
    void setBinaryChunkValue(const WzArray<std::uint8_t>& bytes);

    // Handles: the text kinds read their text as hexadecimal; handle and
    // layer-name codes store the handle as upper-case hexadecimal text, the
    // reference kinds as the 64-bit value.
    std::uint64_t handleValue() const;
    void setHandleValue(std::uint64_t handle);
    std::uint64_t objectIdValue() const { return handleValue(); }
    void setObjectIdValue(std::uint64_t handle) { setHandleValue(handle); }

    // The object id held by the entity-name codes (an id is one pointer to
    // its stub).
    WzDbStub* entityName() const;
    void setEntityName(WzDbStub* pId);

    // Object ids, defined with the database: the entity-name codes keep the
    // id itself, every other code the id's handle (through setHandleValue, so
    // a code of another kind throws 68). Reading a handle-based code maps the
    // handle through the database without creating an id for an unknown
    // handle; without a database it throws 122.
    void setObjectId(const WzDbObjectId& id);
    WzDbObjectId objectId(WzDbDatabase* pDb = nullptr) const;

    const WzCmColor& colorValue() const;
    void setColorValue(const WzCmColor& color);

    // Code 5007: the held selection set object (the database converts it).
    WzRxObjectPtr selectionSet() const;
    void setSelectionSet(WzRxObject* pSet);
    // Code 5023: any runtime object.
    WzRxObjectPtr objectValue() const;
    void setObjectValue(WzRxObject* pObject);
    // Code 5023 holding a nested chain (WzError_NotThatKindOfClass when the
    // held object is not a result buffer).
    WzResBufPtr resBufListValue() const;
    void setResBufListValue(WzResBuf* pChain);

    WzResBufPtr next() const { return m_pNext; }
    const WzResBufPtr& setNextBuffer(WzResBuf* pNext);
    // The last buffer reached from `pStart` (20 for null).
    static WzResBufPtr lastInChain(WzResBuf* pStart);
    // Links `pChain` after this buffer, its last buffer taking over this
    // buffer's next one; returns the chain.
    WzResBufPtr insertChain(WzResBuf* pChain);

    // Copies code and value, not the link (68 from an unregistered source
    // class, 67 for a code without a value).
    void copyContentsFrom(const WzRxObject* pSource) override;

    // New buffers through the registered class (255 before registration).
    static WzResBufPtr newBuffer(std::int32_t code);
    static WzResBufPtr newInt16Buffer(std::int32_t code, std::int16_t value);
    static WzResBufPtr newBoolBuffer(std::int32_t code, bool value);
    static WzResBufPtr newInt32Buffer(std::int32_t code, std::int32_t value);
    static WzResBufPtr newDoubleBuffer(std::int32_t code, double value);
    static WzResBufPtr newStringBuffer(std::int32_t code, const WzString& value);
    static WzResBufPtr newTextBuffer(std::int32_t code, const char16_t* text);
    static WzResBufPtr newPointBuffer(std::int32_t code, double x, double y, double z);

private:
    enum class Storage { kPlain, kEntityName, kObject, kColor, kString, kPoint, kBinary };
    static Storage storageOf(std::int32_t code) noexcept;
    void constructValue(Storage storage);
    void destroyValue(Storage storage) noexcept;
    int kind() const noexcept { return dxfValueTypeOfGroupCode(m_code); }
    std::uint64_t bits() const noexcept;
    void setBits(std::uint64_t bits) noexcept;

    std::int32_t m_code = kRtNone;
    alignas(8) unsigned char m_value[8];
    WzResBufPtr m_pNext;
};
