#pragma once
// Little-endian values of DWG files: from bytes the caller has checked, and
// read straight from a stream (which throws when the stream ends first).

#include <cstdint>

#include "runtime/streams/WzStreamBuf.h"

inline std::uint16_t wzLe16(const std::uint8_t* p) noexcept
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t wzLe32(const std::uint8_t* p) noexcept
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t wzLe64(const std::uint8_t* p) noexcept
{
    return std::uint64_t(wzLe32(p)) | (std::uint64_t(wzLe32(p + 4)) << 32);
}
inline void wzPutLe32(std::uint8_t* p, std::uint32_t v) noexcept
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void wzPutLe64(std::uint8_t* p, std::uint64_t v) noexcept
{
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint16_t wzReadLe16(WzStreamBuf* pStream)
{
    std::uint8_t b[2];
    pStream->readBytes(b, 2);
    return wzLe16(b);
}
inline std::uint32_t wzReadLe32(WzStreamBuf* pStream)
{
    std::uint8_t b[4];
    pStream->readBytes(b, 4);
    return wzLe32(b);
}
