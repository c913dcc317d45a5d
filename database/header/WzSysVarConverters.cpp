#include "database/header/WzSysVarConverters.h"

#include "database/header/WzSysVarErrors.h"
#include "runtime/WzCharMapper.h"
#include "runtime/WzCodePage.h"
#include "runtime/WzResBuf.h"

namespace
{
enum : std::int32_t
{
    kCodeBool = 290,
    kCodeInt8 = 280,
    kCodeShort = 5003,
    kCodeString = 5005,
};
// Value kind of 16-bit integers in the group-code table.
constexpr int kKindInt16 = 5;

WzResBuf& bufferOf(WzResBuf* pBuffer)
{
    if (!pBuffer)
        throw WzError_InvalidResBuf();
    return *pBuffer;
}
} // namespace

WzString resBufStringValue(const WzSmartPtr<WzResBuf>& pBuffer)
{
    return bufferOf(pBuffer.get()).stringValue();
}

WzCmColor resBufColorValue(const WzSmartPtr<WzResBuf>& pBuffer)
{
    const WzResBuf& buffer = bufferOf(pBuffer.get());
    if (buffer.typeCode() == WzResBuf::kRtColor)
    {
        WzCmColor color;
        color.assign(buffer.colorValue());
        return color;
    }
    if (dxfValueTypeOfGroupCode(buffer.typeCode()) != kKindInt16)
        throw WzError_InvalidResBuf();
    std::int16_t index = buffer.int16Value();
    if (index < 0 || index > 257)
        index = 0;
    WzCmColor color;
    WzCmEntityColor entityColor;
    entityColor.setColorIndex(std::uint16_t(index));
    color.setColor(entityColor.color());
    return color;
}

void convertBoolSysVar(WzDbDatabase*, WzResBuf* pBuffer, int direction)
{
    WzResBuf& buffer = bufferOf(pBuffer);
    if (direction == 1)
    {
        const std::int16_t value = buffer.int16Value();
        if (value != 0 && value != 1)
            throw WzError_InvalidSysvarValue(WzString(), std::int32_t(0), std::int32_t(1));
        buffer.setTypeCode(kCodeBool);
        buffer.setBoolValue(value == 1);
    }
    else
    {
        const bool value = buffer.boolValue();
        buffer.setTypeCode(kCodeShort);
        buffer.setInt16Value(value ? 1 : 0);
    }
}

void convertInt8SysVar(WzDbDatabase*, WzResBuf* pBuffer, int direction)
{
    WzResBuf& buffer = bufferOf(pBuffer);
    if (direction == 1)
    {
        const std::uint8_t low = std::uint8_t(std::uint16_t(buffer.int16Value()) & 0xFF);
        buffer.setTypeCode(kCodeInt8);
        buffer.setInt8Value(std::int8_t(low));
    }
    else
    {
        const std::uint8_t value = std::uint8_t(buffer.int8Value());
        buffer.setTypeCode(kCodeShort);
        buffer.setInt16Value(std::int16_t(value));
    }
}

void convertCodePageSysVar(WzDbDatabase*, WzResBuf* pBuffer, int direction)
{
    WzResBuf& buffer = bufferOf(pBuffer);
    if (direction == 1)
    {
        const std::int16_t index = std::int16_t(WzCharMapper::codePageIdByName(buffer.stringValue()));
        buffer.setTypeCode(kCodeShort);
        buffer.setInt16Value(index);
    }
    else
    {
        const std::int16_t index = buffer.int16Value();
        if (index < 0 || index >= kCodePageCount)
            throw WzError(eInvalidInput);
        WzString name(WzCharMapper::codePageName(WzCodePageId(index)));
        name.makeUpper();
        buffer.setTypeCode(kCodeString);
        buffer.setStringValue(name);
    }
}
