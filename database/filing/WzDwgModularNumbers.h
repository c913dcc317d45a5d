#pragma once
// Modular numbers of DWG files, read from a byte stream: groups of 7 bits per
// byte (modular char) or 15 bits per 16-bit word (modular short), least
// significant group first, the top bit of each unit saying that another
// follows. The value is gathered in 64 bits; a number with more units than the
// format allows, or one whose value does not fit its type, throws WzError 169
// (".dwg file needs recovery").

#include <cstdint>

class WzStreamBuf;

// Unsigned, at most 10 bytes.
std::uint64_t readModularChar(WzStreamBuf* pStream, std::uint32_t* pBytesUsed = nullptr);
// Signed 32-bit, at most 6 bytes: the last byte carries 6 value bits and its
// bit 0x40 is the sign.
std::int32_t readSignedModularChar(WzStreamBuf* pStream, std::uint32_t* pBytesUsed = nullptr);
// Unsigned, at most maxWords little-endian 16-bit words (2 before version code
// 28, 5 from 28 on).
std::uint64_t readModularShort(WzStreamBuf* pStream, int maxWords, std::uint32_t* pWordsUsed = nullptr);
