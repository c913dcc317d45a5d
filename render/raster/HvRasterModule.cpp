/*
 * Loads raster images from files, memory and streams, and writes them as BMP, PNG, JPEG, GIF or
 * TIFF. Loading gathers the bytes under a size cap, and the first two bytes choose between the BMP
 * decoder and FreeImage. Saving first checks that the type has a writer, then reads the pixels
 * through one shared row reader and encodes them into a sink, which is a file on disk or an
 * anonymous memory file copied to the stream. Four-character type codes name the formats
 * throughout, and their place in one table is the FreeImage format number.
 */
#include "render/raster/HvRasterModule.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/WzFileSystem.h"
#include "platform/imagefile/WzImageFile.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// The whole of a regular file within the size cap (or only its first
// headBytes bytes when that is not 0); false otherwise. The file
// is opened without blocking and checked again once open, so that nothing
// swapped in between (a FIFO, a device) is read.
bool rasterReadFile(const WzString& path, std::vector<std::uint8_t>& bytes, std::size_t headBytes = 0)
{
    const std::string native = wz::platform::pathToNative(std::u16string_view(path.chars(), std::size_t(path.getLength())));
    if (native.empty() || !wz::platform::isReadableRegularFile(native)) return false;
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // The size cap applies to the whole file even when just its head is wanted, so a file over the
    // cap gets no type from typeOfFile either.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              std::uint64_t(st.st_size) <= kRasterMaxFileBytes;
    if (ok)
    {
        bytes.resize(headBytes ? std::min<std::size_t>(headBytes, std::size_t(st.st_size)) : std::size_t(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            // A file that shrank after fstat ends the loop early; the buffer is then cut to the
            // bytes that were really read.
            if (n <= 0) break;
            done += std::size_t(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return ok;
}
} // namespace

WzSmartPtr<WzHvGiRasterImage> hvLoadImageFromMemory(const std::uint8_t* pData, std::size_t size,
                                                    const HvRasterLoadOptions& options)
{
    wz::platform::WzDecodedImage decoded;
    // The size test comes first, so an empty or one-byte input is never indexed. Such input goes
    // on to FreeImage with its true size.
    const bool bmp = size >= 2 && pData[0] == 'B' && pData[1] == 'M';
    // The EXIF option reaches FreeImage alone, and the same caps bound both decoders.
    const bool ok = bmp ? wz::platform::decodeBmp(pData, size, kRasterImageCaps, decoded)
                        : wz::platform::decodeWithFreeImage(pData, size, kRasterImageCaps, options.noExifTurn, decoded);
    if (!ok) return WzSmartPtr<WzHvGiRasterImage>();
    return WzRxObjectImpl<WzHvGiRasterImage>::createObject(std::move(decoded));
}

WzSmartPtr<WzHvGiRasterImage> hvLoadImageFromFile(const WzString& path, const HvRasterLoadOptions& options)
{
    try
    {
        std::vector<std::uint8_t> bytes;
        if (!rasterReadFile(path, bytes)) return WzSmartPtr<WzHvGiRasterImage>();
        WzSmartPtr<WzHvGiRasterImage> pImage = hvLoadImageFromMemory(bytes.data(), bytes.size(), options);
        if (pImage)
        {
            // Set here and not in hvLoadImageFromMemory, since an image from memory or a stream
            // has no file path to remember.
            pImage->setImageSource(0);
            pImage->setSourceFileName(path);
        }
        return pImage;
    }
    catch (...)
    {
        // A load that cannot finish (memory) is an image that did not load:
        // the definition shows its placeholder and counts the failure.
        return WzSmartPtr<WzHvGiRasterImage>();
    }
}

WzRxObjectPtr HvRasterModule::loadRasterImage(const WzString& path)
{
    return WzRxObjectPtr(hvLoadImageFromFile(path).get());
}

// --- streams -----------------------------------------------------------------------------

namespace
{
constexpr std::uint32_t kTypeJpeg = 0x4745504Au, kTypeGif = 0x20464947u;

// The encoder's quality for the quality bits of the JPEG save flags; without
// them the encoder's own default.
int jpegQualityOfFlags(std::uint32_t flags)
{
    // The strongest reduction is tested first, so it wins if several bits are set. A JQTY option
    // of 30, for example, becomes flags 0x4400 in hvFormatOfTypeCode, misses 0x800, matches 0x400
    // and gives quality 25.
    if (flags & 0x800u) return 10;
    if (flags & 0x400u) return 25;
    if (flags & 0x200u) return 50;
    if (flags & 0x100u) return 75;
    return wz::platform::WzImageSaveOptions().jpegQuality;
}

// Whether a pixel's bytes lie as blue, green, red, the order hvImageToDecoded writes, so that its
// rows can be copied unchanged. At 32 bits the fourth byte must be an 8-bit alpha as well; at 24
// bits alpha is not looked at.
bool blueFirst(const WzGiRasterImage::PixelFormat& f, std::uint32_t bits)
{
    return f.blueOffset == 0 && f.numBlueBits == 8 && f.greenOffset == 8 && f.numGreenBits == 8 &&
           f.redOffset == 16 && f.numRedBits == 8 && (bits == 24 || (f.alphaOffset == 24 && f.numAlphaBits == 8));
}

// One pixel's red, green and blue (red in the low byte) from a row.
std::uint32_t rasterPixelAt(const WzGiRasterImage& image, const std::uint8_t* pRow, std::uint32_t x,
                            const std::vector<std::uint32_t>& colors)
{
    const std::uint32_t bits = image.colorDepth();
    if (!colors.empty())
    {
        const std::uint64_t at = std::uint64_t(x) * bits;
        // Indexes are packed from the high bits of each byte down. At 4 bits, pixel 3 starts at
        // bit 12: byte 1, shift 8 - 4 - 4 = 0, so the low half. At 1 bit, pixel 10 is in byte 1
        // with shift 5. The shift stays in range because rasterReadable admits just depths 1, 2, 4
        // and 8 with a palette.
        const std::uint32_t index = (pRow[at / 8] >> (8 - bits - at % 8)) & ((1u << bits) - 1u);
        return index < colors.size() ? colors[index] & 0xFFFFFFu : 0u;  // past the palette: black
    }
    if (bits == 16)
    {
        // Sixteen bits are read as 5-5-5, low byte first, with red in the high bits; the image's
        // pixel format is not asked. Each channel is shifted up by 3, so full intensity 31 becomes
        // 248, not 255.
        const std::uint32_t v = pRow[2 * x] | std::uint32_t(pRow[2 * x + 1]) << 8;
        return ((v >> 10) & 31u) << 3 | (((v >> 5) & 31u) << 3) << 8 | ((v & 31u) << 3) << 16;
    }
    const WzGiRasterImage::PixelFormat f = image.pixelFormat();
    // Whole-byte channels are assumed from here on; rasterReadable has checked that the offsets
    // are multiples of 8 and lie inside the pixel.
    const std::uint8_t* p = pRow + std::size_t(x) * (bits / 8);
    return std::uint32_t(p[f.redOffset / 8]) | std::uint32_t(p[f.greenOffset / 8]) << 8 |
           std::uint32_t(p[f.blueOffset / 8]) << 16;
}

// Whether pixels of the image can be read one by one.
bool rasterReadable(const WzGiRasterImage& image)
{
    const std::uint32_t bits = image.colorDepth();
    if (image.numColors() > 0) return bits == 1 || bits == 2 || bits == 4 || bits == 8;
    const WzGiRasterImage::PixelFormat f = image.pixelFormat();
    if (bits == 16) return true;
    if (bits != 24 && bits != 32) return false;
    // A channel that straddles bytes or ends past the pixel is refused. In a 24-bit pixel the
    // offsets 0, 8 and 16 pass, while 24 would read into the next pixel.
    for (std::uint8_t offset : {f.redOffset, f.greenOffset, f.blueOffset})
        if (offset % 8 || offset + 8u > bits) return false;
    return f.numRedBits == 8 && f.numGreenBits == 8 && f.numBlueBits == 8;
}

// Refuses empty images and those over the caps. The sides are bounded before they are multiplied,
// and the products are taken in 64 bits, so a huge size cannot wrap round to a small one. The last
// test bounds the block that rasterRows may allocate.
bool rasterWithinCaps(const WzGiRasterImage& image)
{
    const std::uint64_t w = image.pixelWidth(), h = image.pixelHeight();
    return w && h && w <= kRasterMaxSide && h <= kRasterMaxSide && w * h <= kRasterMaxPixels &&
           std::uint64_t(image.scanLineSize()) * h <= kRasterMaxBlockBytes;
}

// All rows of the image (bottom row first) and its palette colours.
bool rasterRows(const WzGiRasterImage& image, std::vector<std::uint8_t>& copy, const std::uint8_t*& pRows,
                std::vector<std::uint32_t>& colors)
{
    // Both checks must come before the palette loop and the allocation, which rely on a bounded
    // size and a known depth.
    if (!rasterWithinCaps(image) || !rasterReadable(image)) return false;
    // A palette has at most 2^depth entries; deep images have no such bound.
    const std::uint32_t depth = image.colorDepth();
    // A 4-bit image that claims 300 colours gives up 16 of them. The depth test keeps the shift
    // below the width of the integer.
    const std::uint32_t n = depth < 32 ? std::min<std::uint32_t>(image.numColors(), 1u << depth) : image.numColors();
    if (image.numColors() > 0)
        for (std::uint32_t i = 0; i < n; ++i) colors.push_back(image.color(i));
    pRows = image.scanLinesPointer();
    // An image without a direct pointer has its rows copied. pRows then points into the caller's
    // copy vector, so that vector must live, unchanged, as long as the rows are read.
    if (!pRows)
    {
        copy.resize(std::size_t(std::uint64_t(image.scanLineSize()) * image.pixelHeight()));
        image.scanLines(copy.data(), 0, image.pixelHeight());
        pRows = copy.data();
    }
    return true;
}

// The image as opaque 0xAARRGGBB pixels, top row first.
bool rasterTopDownPixels(const WzGiRasterImage& image, std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint8_t> copy;
    const std::uint8_t* pRows = nullptr;
    std::vector<std::uint32_t> colors;
    if (!rasterRows(image, copy, pRows, colors)) return false;
    const std::uint32_t w = image.pixelWidth(), h = image.pixelHeight();
    const std::size_t line = image.scanLineSize();
    pixels.resize(std::size_t(w) * h);
    for (std::uint32_t y = 0; y < h; ++y)
    {
        // The source starts with the bottom row, so output row 0 reads source row h - 1.
        const std::uint8_t* pRow = pRows + line * (h - 1 - y);
        for (std::uint32_t x = 0; x < w; ++x)
        {
            const std::uint32_t rgb = rasterPixelAt(image, pRow, x, colors);
            // Red and blue trade places: rasterPixelAt gives pure red as 0x0000FF, which is stored
            // as 0xFFFF0000. The alpha is forced to opaque, whatever the image held.
            pixels[std::size_t(y) * w + x] = 0xFF000000u | (rgb & 255u) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 255u);
        }
    }
    return true;
}

// Encodes through a file sink over an anonymous memory file, then hands the
// bytes to the stream.
template <class Encode>
bool rasterEncodeToStream(WzStreamBuf* pDestination, Encode encode)
{
    const int fd = ::memfd_create("wz-image", MFD_CLOEXEC);
    if (fd < 0) return false;
    // The sink takes over fd, so a duplicate is kept to read the finished bytes back after commit.
    const int keep = ::dup(fd);
    wz::platform::WzImageFileSink sink;
    bool ok = keep >= 0 && sink.adopt(fd) && encode(sink) && sink.commit();
    // Without the duplicate the sink never adopted fd, so it is closed here.
    if (keep < 0) ::close(fd);
    if (ok)
    {
        // The end position is the file's size. pread below names its own offsets, so the position
        // this leaves behind does not matter.
        const off_t size = ::lseek(keep, 0, SEEK_END);
        std::vector<std::uint8_t> bytes(size > 0 ? std::size_t(size) : 0);
        std::size_t done = 0;
        while (ok && done < bytes.size())
        {
            const ssize_t n = ::pread(keep, bytes.data() + done, bytes.size() - done, off_t(done));
            // An end of data before the measured size counts as a failure, so no partial image is
            // handed on.
            if (n <= 0) ok = false;
            else done += std::size_t(n);
        }
        // An empty result is a failure, and writeBytes takes a 32-bit length, so a larger file is
        // refused rather than cut. The destination gets its first byte here, after the encoding
        // has fully succeeded.
        ok = ok && !bytes.empty() && bytes.size() <= 0xFFFFFFFFu;
        if (ok) pDestination->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    }
    if (keep >= 0) ::close(keep);
    return ok;
}

} // namespace

// Turns any readable image into the decoded form that encodeBmp takes, keeping the rows bottom
// first. Palettes and depth survive where the layout can be copied; the rest becomes 24-bit
// colour. False when the image is over the caps or its pixels cannot be read.
bool hvImageToDecoded(const WzGiRasterImage& image, wz::platform::WzDecodedImage& out)
{
    std::vector<std::uint8_t> copy;
    const std::uint8_t* pRows = nullptr;
    std::vector<std::uint32_t> colors;
    if (!rasterRows(image, copy, pRows, colors)) return false;
    const std::uint32_t w = image.pixelWidth(), h = image.pixelHeight(), bits = image.colorDepth();
    const std::size_t line = image.scanLineSize();
    out = wz::platform::WzDecodedImage();
    out.width = w;
    out.height = h;
    // A 2-bit palette image is left out on purpose of the copy path and is expanded to 24 bits
    // below, as are 16-bit pixels and other channel orders.
    const bool asIs = (!colors.empty() && bits != 2) || (colors.empty() && bits >= 24 && blueFirst(image.pixelFormat(), bits));
    if (asIs)
    {
        out.bitsPerPixel = std::uint16_t(bits);
        out.lineBytes = std::uint32_t(wz::platform::imageLineBytes(w, bits));
        out.pixels.resize(std::size_t(out.lineBytes) * h);
        // The two line lengths may differ in padding, so each row is copied up to the shorter one.
        // Bytes beyond it stay zero from the resize.
        for (std::uint32_t y = 0; y < h; ++y)
            std::memcpy(out.pixels.data() + std::size_t(out.lineBytes) * y, pRows + line * y,
                        std::min<std::size_t>(line, out.lineBytes));
        // Colours hold red in the low byte, while the palette entries are written blue, green, red
        // and a zero.
        for (const std::uint32_t c : colors)
            out.palette.insert(out.palette.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 0});
        return true;
    }
    out.bitsPerPixel = 24;
    out.lineBytes = std::uint32_t(wz::platform::imageLineBytes(w, 24));
    // Zero filled, so the padding at the end of each line has a fixed value. Any alpha of the
    // source is dropped on this path.
    out.pixels.assign(std::size_t(out.lineBytes) * h, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
        {
            const std::uint32_t rgb = rasterPixelAt(image, pRows + line * y, x, colors);
            std::uint8_t* q = out.pixels.data() + std::size_t(out.lineBytes) * y + std::size_t(x) * 3;
            // Blue sits in bits 16 to 23 of the value and goes first.
            q[0] = std::uint8_t(rgb >> 16), q[1] = std::uint8_t(rgb >> 8), q[2] = std::uint8_t(rgb);
        }
    return true;
}

// --- types -------------------------------------------------------------------------------

namespace
{
constexpr std::uint32_t kTypeTiff = 0x46464954u, kTypeTga = 0x20414754u, kNoType = 0xFFFFFFFFu;

// Packs four characters with the first in the low byte: "TGA " gives 0x20414754, the same value as
// kTypeTga. The array of 5 counts the closing null, so a literal of any other length does not
// compile; shorter names are padded with a space.
constexpr std::uint32_t typeCode(const char (&text)[5])
{
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

// FreeImage's format numbers 0 to 34 in order.
constexpr std::uint32_t kFormatTypes[] = {
    typeCode("BMP "), typeCode("ICO "), typeCode("JPEG"), typeCode("JNG "), typeCode("KOAL"), typeCode("LBM "),
    typeCode("MNG "), typeCode("PBM "), typeCode("PBMR"), typeCode("PCD "), typeCode("PCX "), typeCode("PGM "),
    typeCode("PGMR"), typeCode("PNG "), typeCode("PPM "), typeCode("PPMR"), typeCode("RAS "), typeCode("TGA "),
    typeCode("TIFF"), typeCode("WBMP"), typeCode("PSD "), typeCode("CUT "), typeCode("XBM "), typeCode("XPM "),
    typeCode("DDS "), typeCode("GIF "), typeCode("HDR "), typeCode("FXG3"), typeCode("SGI "), typeCode("EXR "),
    typeCode("J2K "), typeCode("JP2 "), typeCode("PFM "), typeCode("PICT"), typeCode("RAW ")};
constexpr int kFormatCount = int(sizeof(kFormatTypes) / sizeof(kFormatTypes[0]));

// The inverse of hvTypeOfFreeImageFormat: the position in the table is the format number, so
// entries must not be reordered. A code outside the table gives -1.
int freeImageFormatOfType(std::uint32_t type)
{
    for (int i = 0; i < kFormatCount; ++i)
        if (kFormatTypes[i] == type) return i;
    return -1;
}

// The value of the first pair with the key; false without one.
bool optionValue(const std::uint32_t* pOptions, std::uint32_t key, std::uint32_t& value)
{
    // The options are key and value pairs ended by a zero key, and a null pointer counts as an
    // empty list. A list without its end mark would be read past its end.
    for (const std::uint32_t* p = pOptions; p && p[0]; p += 2)
        if (p[0] == key)
        {
            value = p[1];
            return true;
        }
    return false;
}

WzString asciiText(const std::string& text)
{
    const std::u16string wide(text.begin(), text.end());
    return WzString(wide.c_str(), int(wide.size()));
}

std::uint32_t typeOfHead(const std::uint8_t* pData, std::size_t size)
{
    // The same test as in hvLoadImageFromMemory, so the type reported for a BMP agrees with the
    // decoder that would load it, without asking FreeImage.
    if (size >= 2 && pData[0] == 'B' && pData[1] == 'M') return WzRxRasterServices::kTypeBmp;
    return hvTypeOfFreeImageFormat(wz::platform::freeImageFormatOfBytes(pData, size));
}

// A type with a save format and a writer here.
bool rasterTypeWritten(std::uint32_t type, const std::uint32_t* pOptions)
{
    // Having a format number is not enough: TGA has one in hvFormatOfTypeCode but no encoder here,
    // so it is refused before any sink is opened.
    const bool written = type == WzRxRasterServices::kTypeBmp || type == WzRxRasterServices::kTypePng ||
                         type == kTypeJpeg || type == kTypeGif || type == kTypeTiff;
    return written && hvFormatOfTypeCode(type, pOptions).format >= 0;
}

// Encodes the image as the type into the sink (commit is the caller's).
bool rasterEncodeImage(const WzGiRasterImage& image, std::uint32_t type, const std::uint32_t* pOptions,
                       wz::platform::WzImageFileSink& sink)
{
    if (type == WzRxRasterServices::kTypeBmp)
    {
        // BMP takes the decoded form, which can keep a palette and its depth. The other types go
        // through 32-bit opaque pixels below.
        wz::platform::WzDecodedImage decoded;
        if (!hvImageToDecoded(image, decoded)) return false;
        const std::vector<std::uint8_t> file = wz::platform::encodeBmp(decoded);
        // An empty result from encodeBmp is taken as failure.
        return !file.empty() && sink.write(file.data(), file.size());
    }
    std::vector<std::uint32_t> pixels;
    if (!rasterTopDownPixels(image, pixels)) return false;
    // The view only points at the pixels, so the vector must outlive the encoder call.
    const wz::platform::WzImagePixels view{pixels.data(), int(image.pixelWidth()), int(image.pixelHeight())};
    if (type == WzRxRasterServices::kTypePng) return wz::platform::encodePng(view, {}, sink, nullptr);
    // TIFF is written uncompressed whatever its compression flags ask.
    if (type == kTypeTiff) return wz::platform::encodeTiff(view, {}, sink);
    if (type == kTypeJpeg)
        return wz::platform::encodeJpeg(view, {jpegQualityOfFlags(hvFormatOfTypeCode(type, pOptions).flags)}, sink,
                                        nullptr);
    // What remains is GIF, because both callers have passed the type through rasterTypeWritten
    // first.
    return wz::platform::encodeGif(view, sink);
}
} // namespace

std::uint32_t hvTypeOfFreeImageFormat(int format)
{
    // FreeImage answers for unknown input, such as a negative number, fall outside the table and
    // become kNoType.
    return format >= 0 && format < kFormatCount ? kFormatTypes[format] : kNoType;
}

// Gives the FreeImage format number and save flags of a type. The numbers are positions in
// kFormatTypes, such as 13 for PNG, and must stay in step with it. Options matter for JPEG and
// TIFF alone.
HvRasterSaveFormat hvFormatOfTypeCode(std::uint32_t type, const std::uint32_t* pOptions)
{
    std::uint32_t value = 0;
    switch (type)
    {
    case WzRxRasterServices::kTypeBmp: return {0, 0};
    case WzRxRasterServices::kTypePng: return {13, 0};
    case kTypeTga: return {17, 0};
    case kTypeGif: return {25, 0};
    case kTypeJpeg:
        if (!optionValue(pOptions, typeCode("JQTY"), value)) return {2, 0};
        // The requested quality falls into bands of 20: 59 gives 0x4200 and is encoded at 50,
        // while 60 gives 0x4100 and is encoded at 75. From 80 up no bit that jpegQualityOfFlags
        // tests is set, so the encoder's default applies.
        return {2, value < 20 ? 0x4800u : value < 40 ? 0x4400u : value < 60 ? 0x4200u : value < 80 ? 0x4100u : 0x4080u};
    case kTypeTiff:
        // A missing compression option and an unknown value end in the same flags.
        if (!optionValue(pOptions, typeCode("TCMP"), value)) return {18, 0x800};
        if (value == typeCode("ZIP ")) return {18, 0x200};
        if (value == typeCode("LZW ")) return {18, 0x4000};
        if (value == typeCode("FAX3")) return {18, 0x1000};
        if (value == typeCode("FAX4")) return {18, 0x2000};
        if (value == typeCode("EMBD")) return {18, 0x8800};
        if (value == typeCode("JPEG")) return {18, 0x8000};
        return {18, 0x800};
    default: return {};
    }
}

std::vector<std::uint32_t> HvRasterModule::supportedTypes() const
{
    // BMP is listed without asking FreeImage, and the loop starts at 1 so that it is not listed
    // twice.
    std::vector<std::uint32_t> types{kTypeBmp};
    for (int format = 1; format < kFormatCount; ++format)
        if (wz::platform::freeImageFormatEnabled(format)) types.push_back(kFormatTypes[format]);
    return types;
}

bool HvRasterModule::isTypeSupported(std::uint32_t type) const
{
    // BMP leads the list whatever FreeImage answers: no need to open it.
    if (type == kTypeBmp) return true;
    // The list is rebuilt, with a question to FreeImage for each format, on every call for a type
    // other than BMP.
    const std::vector<std::uint32_t> types = supportedTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Returns the first extension with its dot and, when asked, the text for a file dialog. The filter
// is cleared first, so it is empty whenever the type is unknown.
WzString HvRasterModule::typeFilter(std::uint32_t type, WzString* pFilter) const
{
    if (pFilter) *pFilter = WzString();
    const int format = freeImageFormatOfType(type);
    if (format < 0) return WzString();
    std::string list = wz::platform::freeImageFormatExtensions(format);
    // With no extension list from FreeImage, a few common types still get fixed texts; the others
    // give an empty string.
    if (list.empty())
    {
        static const struct
        {
            std::uint32_t type;
            const char* extension;
            const char* filter;
        } kFixed[] = {{kTypeTga, ".tga", "Targa (*.tga)"}, {kTypeGif, ".gif", "GIF (*.gif)"},
                      {kTypePng, ".png", "PNG (*.png)"},   {kTypeBmp, ".bmp", "Bitmap (*.bmp)"},
                      {kTypeTiff, ".tif", "TIFF (*.tif;*tiff)"}, {kTypeJpeg, ".jpg", "JPEG (*.jpg;*.jpeg)"}};
        for (const auto& fixed : kFixed)
            if (fixed.type == type)
            {
                if (pFilter) *pFilter = asciiText(fixed.filter);
                return asciiText(fixed.extension);
            }
        return WzString();
    }
    // The cast matters: tolower is undefined for a negative char.
    for (char& c : list) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string description = wz::platform::freeImageFormatDescription(format);
    if (description.empty())
        for (const char c : list) description += char(std::toupper(static_cast<unsigned char>(c)));
    if (pFilter && !description.empty())
    {
        // A list "tif,tiff" with the description "TIFF" gives "TIFF (*.tif;*.tiff)", and the
        // function returns ".tif". With a single extension find meets no comma and substr takes
        // the whole list.
        std::string filter = description + " (*.";
        for (const char c : list) filter += c == ',' ? std::string(";*.") : std::string(1, c);
        *pFilter = asciiText(filter + ")");
    }
    return asciiText("." + list.substr(0, list.find(',')));
}

std::uint32_t HvRasterModule::typeOfFileName(const WzString& name) const
{
    std::string narrow;
    for (int i = 0; i < name.getLength(); ++i)
    {
        const char16_t c = name.chars()[i];
        // A unit outside ASCII becomes one question mark, so the dots and the letters of the
        // extension are kept.
        narrow += c < 0x80 ? char(c) : '?';
    }
    // A name without a dot is taken as a bare extension: "png" is looked up as "a.png".
    if (narrow.find('.') == std::string::npos) narrow = "a." + narrow;
    return hvTypeOfFreeImageFormat(wz::platform::freeImageFormatOfName(narrow));
}

std::uint32_t HvRasterModule::typeOfStream(WzStreamBuf* pStream) const
{
    if (!pStream) return kNoType;
    const std::uint64_t at = pStream->position(), size = pStream->size();
    // Tested before the subtraction below, which is unsigned and would wrap if the position lay
    // past the end.
    if (at >= size) return kNoType;
    std::uint8_t head[16] = {};
    const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(size - at, sizeof head));
    pStream->readBytes(head, n);
    // The position is put back, so the caller can load from the same stream after asking its type.
    pStream->seek(std::int64_t(at), 0);
    return typeOfHead(head, n);
}

std::uint32_t HvRasterModule::typeOfFile(const WzString& path) const
{
    std::vector<std::uint8_t> head;
    if (!rasterReadFile(path, head, 16)) return kNoType;
    return typeOfHead(head.data(), head.size());
}

// Decodes from the current position to the end of the stream, with default options. Unlike
// typeOfStream it does not put the position back.
WzGiRasterImagePtr HvRasterModule::loadImageFromStream(WzStreamBuf* pStream)
{
    if (!pStream) return WzGiRasterImagePtr();
    const std::uint64_t at = pStream->position(), size = pStream->size();
    // The cap is checked before the length is narrowed to 32 bits and the buffer allocated.
    if (at >= size || size - at > kRasterMaxFileBytes) return WzGiRasterImagePtr();
    const std::uint32_t n = std::uint32_t(size - at);
    std::vector<std::uint8_t> bytes(n);
    pStream->readBytes(bytes.data(), n);
    return WzGiRasterImagePtr(hvLoadImageFromMemory(bytes.data(), bytes.size()).get());
}

bool HvRasterModule::saveImageToStream(const WzGiRasterImage* pImage, std::uint32_t type, WzStreamBuf* pDestination)
{
    return saveImageToStream(pImage, type, pDestination, nullptr);
}

bool HvRasterModule::saveImageToStream(const WzGiRasterImage* pImage, std::uint32_t type, WzStreamBuf* pDestination,
                                       const std::uint32_t* pOptions)
{
    // Checked before the memory file is made, so a type without a writer costs nothing and leaves
    // the destination untouched.
    if (!pImage || !pDestination || !rasterTypeWritten(type, pOptions)) return false;
    return rasterEncodeToStream(pDestination, [&](wz::platform::WzImageFileSink& sink) {
        return rasterEncodeImage(*pImage, type, pOptions, sink);
    });
}

bool HvRasterModule::saveImageToFile(const WzGiRasterImage* pImage, const WzString& path, std::uint32_t type,
                                     const std::uint32_t* pOptions)
{
    if (!pImage || !rasterTypeWritten(type, pOptions)) return false;
    const std::string native = wz::platform::pathToNative(std::u16string_view(path.chars(), std::size_t(path.getLength())));
    if (native.empty()) return false;
    // The sink writes a temporary file beside the target and renames it over
    // the target at commit: the file is there whole or not at all.
    wz::platform::WzImageFileSink sink;
    // The order counts: a failed encoding stops before commit, so the target keeps what it had.
    return sink.open(native) && rasterEncodeImage(*pImage, type, pOptions, sink) && sink.commit();
}

bool HvRasterModule::saveImageByExtension(const WzGiRasterImage* pImage, const WzString& path,
                                          const std::uint32_t* pOptions)
{
    const int n = path.getLength();
    // Four characters are needed before the last four can be indexed. The test ignores case, so
    // "PLAN.BMP" matches, and it settles BMP without FreeImage.
    bool bmp = n >= 4;
    for (int i = 0; bmp && i < 4; ++i)
    {
        const char16_t c = path.chars()[n - 4 + i];
        bmp = c < 0x80 && std::tolower(int(c)) == ".bmp"[i];
    }
    const std::uint32_t type = bmp ? kTypeBmp : typeOfFileName(path);
    if (type == kNoType) return false;
    return saveImageToFile(pImage, path, type, pOptions);
}

bool HvRasterModule::transcodeStream(WzStreamBuf* pSource, WzStreamBuf* pDestination, std::uint32_t type)
{
    // Tested before loading, so a type without a save format does not consume the source. TGA
    // passes here but is refused by saveImageToStream.
    if (hvFormatOfTypeCode(type).format < 0) return false;
    const WzGiRasterImagePtr pImage = loadImageFromStream(pSource);
    if (!pImage || !saveImageToStream(pImage.get(), type, pDestination)) return false;
    // Reached only after a successful save, which has already refused a null destination. The
    // rewind lets the caller read the result from the start.
    pDestination->rewind();
    return true;
}
