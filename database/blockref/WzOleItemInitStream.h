#pragma once
// The stream an OLE frame hands its item's part of the OLE data through: the
// bytes the file gave, read once in order, and the frame they belong to. It
// only reads; a read past its bytes throws the error its filer reports for a
// short record.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/streams/WzStreamBuf.h"

class WzOleItemInitStream : public WzStreamBuf
{
public:
    static constexpr const char16_t* kClassName = u"WzOleItemInitStream";
    // The class registered under kClassName, or the stream base's.
    static WzRxClass* desc();
    WzRxClass* dynamicClass() const override;
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;

    // The bytes must outlive the stream.
    WzOleItemInitStream(const std::uint8_t* pData, std::uint64_t size, WzDbObjectId frameId, WzResult shortRead);

    WzDbObjectId objectId() const noexcept { return m_frameId; }
    bool atEnd() override { return m_position >= m_size; }
    std::uint64_t position() override { return m_position; }
    std::uint64_t size() override { return m_size; }
    std::uint8_t readByte() override;
    void readBytes(void* pDest, std::uint32_t nCount) override;

private:
    const std::uint8_t* m_pData;
    std::uint64_t m_size;
    std::uint64_t m_position = 0;
    WzDbObjectId m_frameId;
    WzResult m_shortRead;
};
