/*
 * Decodes and encodes the values of extended-data items in a byte buffer, leaving the codes it
 * does not treat itself to the base class. Codes 1001 and 1003 hold indexes that the loader's
 * tables turn into names and ids, and reading one can set a referenced mark in the loader, so the
 * const readers have an effect outside the iterator. Each writer reserves the value's bytes, fills
 * them and then writes the group code. The sizes reserved must match those of computeDataSize.
 */
#include "fileio/r12/WzDwgR12XDataIterator.h"

#include <string>

#include "fileio/r12/WzDwgR12FileLoader.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"

WzDwgR12XDataIteratorImpl::WzDwgR12XDataIteratorImpl(Bytes* pBytes, WzDwgR12FileLoader* pLoader)
    : WzXDataIteratorImpl(pBytes, 0, pBytes ? pBytes->length() : 0), m_pLoader(pLoader)
{
}

std::uint32_t WzDwgR12XDataIteratorImpl::computeDataSize(int code) const
{
    switch (code)
    {
    // The length byte comes right after the item's header and counts itself out: "ABC" takes 1 + 3
    // = 4 bytes.
    case 1000: return 1u + itemByte(headerSize());
    case 1001:
    case 1003: return 2;
    case 1002: return 1;
    default: return WzXDataIteratorImpl::computeDataSize(code);
    }
}

std::int16_t WzDwgR12XDataIteratorImpl::indexValue() const
{
    const std::uint8_t* p = valueBytes(2);
    // Low byte first, with sign: FF FF gives -1.
    return std::int16_t(std::uint16_t(p[0] | (p[1] << 8)));
}

WzString WzDwgR12XDataIteratorImpl::readString() const
{
    const int code = groupCode();
    if (code == 1002) return valueBytes(1)[0] ? WzString(u"}") : WzString(u"{");
    if (code == 1001)
    {
        const std::int16_t index = indexValue();
        // Having no loader throws here too, whereas layerId answers a null id.
        if (!m_pLoader || index < 0 || std::uint32_t(index) >= m_pLoader->tables[kR12AppId].ids.length())
            throw WzError_InvalidIndex();
        m_pLoader->tables[kR12AppId].referenced[std::uint32_t(index)] = 1;
        return m_pLoader->tables[kR12AppId].names[std::size_t(index)];
    }
    const std::uint8_t* p = valueBytes(1);
    const std::uint32_t n = p[0];
    if (n == 0) return WzString();
    std::u16string wide;
    const WzCodePageId page = m_pLoader ? m_pLoader->codePage() : kCodePageSystem;
    // The value is requested again at its full size, 1 + n, and the + 1 skips the length byte.
    WzCharMapper::multiByteToWide(page, reinterpret_cast<const char*>(valueBytes(1 + n) + 1), int(n), wide);
    return WzString(wide.data(), int(wide.size()));
}

void WzDwgR12XDataIteratorImpl::writeString(int code, const WzString& text)
{
    if (code == 1002)
    {
        std::uint8_t* p = reserveItem(1);
        // Any other text, even an empty one, stores 0 and reads back as "{".
        p[0] = text.getLength() > 0 && text.chars()[0] == u'}' ? 1 : 0;
        writeGroupCode(code);
        return;
    }
    if (code == 1001)
    {
        const std::int32_t index = m_pLoader ? m_pLoader->regAppIndexByName(text) : -1;
        // As unsigned, -1 becomes 0xFFFFFFFF, so one comparison covers both unknown names and
        // indexes too large.
        const std::uint16_t stored = std::uint32_t(index) > 0xFFFFu ? 0 : std::uint16_t(index);
        std::uint8_t* p = reserveItem(2);
        p[0] = std::uint8_t(stored);
        p[1] = std::uint8_t(stored >> 8);
        writeGroupCode(code);
        return;
    }
    std::string bytes;
    const int n = text.ansiLength();
    if (n > 0) bytes.assign(text.ansiChars(), std::size_t(n));
    // The length must fit one byte: 300 bytes are cut to 255, and 256 are reserved.
    if (bytes.size() > 255) bytes.resize(255);
    std::uint8_t* p = reserveItem(1u + std::uint32_t(bytes.size()));
    p[0] = std::uint8_t(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) p[1 + i] = std::uint8_t(bytes[i]);
    writeGroupCode(code);
}

WzDbObjectId WzDwgR12XDataIteratorImpl::layerId() const
{
    const std::int16_t index = indexValue();
    if (!m_pLoader) return WzDbObjectId();
    const WzDbObjectId id = m_pLoader->readRecordId(kR12Layer, index);
    if (!id.isNull()) m_pLoader->markReferenced(kR12Layer, id);
    return id;
}

void WzDwgR12XDataIteratorImpl::writeHandle(int code, std::uint64_t handle)
{
    if (code != 1003)
    {
        WzXDataIteratorImpl::writeHandle(code, handle);
        return;
    }
    // Without a loader the index stored is 0.
    const std::uint16_t index = m_pLoader ? m_pLoader->recordIndexByHandle(kR12Layer, handle) : 0;
    std::uint8_t* p = reserveItem(2);
    p[0] = std::uint8_t(index);
    p[1] = std::uint8_t(index >> 8);
    writeGroupCode(code);
}
