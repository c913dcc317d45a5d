#pragma once
// Image files read into memory: BMP by our own reader, the other formats
// through FreeImage. Both see only bytes already in memory and refuse, before
// any pixel block exists, a picture past the caller's caps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wz::platform
{
// The limits a decoded picture must keep.
struct WzImageCaps
{
    std::uint64_t maxFileBytes = 0;
    std::uint32_t maxSide = 0;
    std::uint64_t maxPixels = 0;
    std::uint64_t maxBlockBytes = 0;
};

// A picture in memory: rows bottom row first, each padded to 4 bytes, pixels
// in blue, green, red (, alpha) byte order; palette entries of 4 bytes (blue,
// green, red, reserved).
struct WzDecodedImage
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerPixel = 0;
    double xResolution = 0.0;
    double yResolution = 0.0;
    std::int32_t resolutionUnit = 0;  // 3: pixels per metre
    std::int32_t alphaMode = -1;      // 2: the fourth byte is alpha
    std::uint32_t lineBytes = 0;
    std::vector<std::uint8_t> palette;
    std::vector<std::uint8_t> pixels;
};

// Bytes of a row of that many pixels, padded to 4 bytes (64-bit).
std::uint64_t imageLineBytes(std::uint64_t width, std::uint64_t bitsPerPixel) noexcept;

// A BMP file ("BM" first). False, with out untouched, for a file this reader
// does not take or one past the caps; a file cut inside its uncompressed rows
// keeps the rows it holds when at least half of them are there.
bool decodeBmp(const std::uint8_t* pData, std::size_t size, const WzImageCaps& caps, WzDecodedImage& out);

// The picture as a BMP file (40-byte header, its palette, rows bottom row
// first); empty for a depth a BMP file does not hold without masks (1, 4, 8,
// 24, 32 bits) or buffers that do not match the size.
std::vector<std::uint8_t> encodeBmp(const WzDecodedImage& image);

// The formats FreeImage may read for us.
enum class WzImageKind
{
    kUnknown,
    kBmp,
    kJpeg,
    kPng,
    kTiff,
    kGif,
    kTga,
    kPcx,
    kIco,
    kPnm,
};

// What the bytes hold (by content; TGA, which has no signature, is never
// detected here).
WzImageKind detectImageKind(const std::uint8_t* pData, std::size_t size);

// Any permitted format through FreeImage from memory (TIFF not yet: its
// reader writes to the error stream); with noExifTurn false a TIFF would be
// turned by its EXIF orientation. False for a format outside the list, one past the caps (checked from the header before pixels decode) or
// a failed decode. No process-wide FreeImage setting changes.
bool decodeWithFreeImage(const std::uint8_t* pData, std::size_t size, const WzImageCaps& caps, bool noExifTurn,
                         WzDecodedImage& out, WzImageKind* pKind = nullptr);

// FreeImage's own answers about its formats (numbers as FreeImage counts
// them): false, empty or -1 when FreeImage cannot be opened.
bool freeImageFormatEnabled(int format);
// The format's extensions, "," between them ("jpg,jif,jpeg,jpe").
std::string freeImageFormatExtensions(int format);
// The format's description for file dialogs.
std::string freeImageFormatDescription(int format);
// The format a file name's extension names, or -1.
int freeImageFormatOfName(const std::string& name);
// The format the first (at most 16) bytes show, or -1.
int freeImageFormatOfBytes(const std::uint8_t* pData, std::size_t size);
} // namespace wz::platform
