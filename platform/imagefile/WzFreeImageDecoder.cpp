// FreeImage's header and libpng's, which may share a unit of a unity build,
// each define PNG_Z_DEFAULT_COMPRESSION their own way; nothing here uses it.
#undef PNG_Z_DEFAULT_COMPRESSION
#include <FreeImage.h>
#undef PNG_Z_DEFAULT_COMPRESSION

#include <algorithm>
#include <memory>

#include "platform/WzSharedLibrary.h"
#include "platform/imagefile/WzImageDecode.h"

namespace wz::platform
{
namespace
{
// FreeImage is opened when an image is first read, not at start-up: it
// brings a dozen libraries (and registers its plugins) that a drawing
// without images never needs.
#define WZ_FREEIMAGE_FUNCTIONS(X) \
    X(CloseMemory) \
    X(ConvertTo32Bits) \
    X(ConvertToStandardType) \
    X(FIFSupportsNoPixels) \
    X(FlipHorizontal) \
    X(FlipVertical) \
    X(GetBPP) \
    X(GetColorsUsed) \
    X(GetDotsPerMeterX) \
    X(GetDotsPerMeterY) \
    X(GetFIFDescription) \
    X(GetFIFExtensionList) \
    X(GetFIFFromFilename) \
    X(GetFileTypeFromMemory) \
    X(GetHeight) \
    X(GetImageType) \
    X(GetMetadata) \
    X(GetPalette) \
    X(GetPitch) \
    X(GetScanLine) \
    X(GetTagType) \
    X(GetTagValue) \
    X(GetWidth) \
    X(HasPixels) \
    X(IsPluginEnabled) \
    X(LoadFromMemory) \
    X(OpenMemory) \
    X(Rotate) \
    X(SeekMemory) \
    X(Unload)

struct FreeImageFunctions
{
#define WZ_FREEIMAGE_POINTER(name) decltype(&::FreeImage_##name) name = nullptr;
    WZ_FREEIMAGE_FUNCTIONS(WZ_FREEIMAGE_POINTER)
#undef WZ_FREEIMAGE_POINTER
    bool loaded = false;
};

FreeImageFunctions loadFreeImage()
{
    FreeImageFunctions f;
    void* const pLibrary = wz::platform::openSharedLibrary({"libfreeimage.so.3", "libfreeimage.so"});
    if (!pLibrary) return f;
    bool all = true;
#define WZ_FREEIMAGE_RESOLVE(name) \
    all = wz::platform::resolveSharedLibraryFunction(pLibrary, "FreeImage_" #name, f.name) && all;
    WZ_FREEIMAGE_FUNCTIONS(WZ_FREEIMAGE_RESOLVE)
#undef WZ_FREEIMAGE_RESOLVE
    f.loaded = all;
    return f;
}

// The functions, or null when the library cannot be opened (then nothing
// is read through it).
const FreeImageFunctions* freeImageFunctions()
{
    static const FreeImageFunctions functions = loadFreeImage();
    return functions.loaded ? &functions : nullptr;
}

// Only reached once freeImageFunctions() answered.
const FreeImageFunctions& fi() { return *freeImageFunctions(); }

struct FiBitmapFree
{
    void operator()(FIBITMAP* p) const noexcept { fi().Unload(p); }
};
using FiBitmap = std::unique_ptr<FIBITMAP, FiBitmapFree>;

struct FiMemoryClose
{
    void operator()(FIMEMORY* p) const noexcept { fi().CloseMemory(p); }
};
using FiMemory = std::unique_ptr<FIMEMORY, FiMemoryClose>;

WzImageKind fiKindOf(FREE_IMAGE_FORMAT fif)
{
    switch (fif)
    {
    case FIF_BMP: return WzImageKind::kBmp;
    case FIF_JPEG: return WzImageKind::kJpeg;
    case FIF_PNG: return WzImageKind::kPng;
    case FIF_TIFF: return WzImageKind::kTiff;
    case FIF_GIF: return WzImageKind::kGif;
    case FIF_TARGA: return WzImageKind::kTga;
    case FIF_PCX: return WzImageKind::kPcx;
    case FIF_ICO: return WzImageKind::kIco;
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW: return WzImageKind::kPnm;
    default: return WzImageKind::kUnknown;
    }
}

FiMemory fiOpen(const std::uint8_t* pData, std::size_t size)
{
    // FreeImage only reads a memory stream it is given for loading.
    return FiMemory(fi().OpenMemory(const_cast<BYTE*>(pData), DWORD(size)));
}

bool fiWithinCaps(std::uint64_t width, std::uint64_t height, std::uint64_t lineBytes, const WzImageCaps& caps)
{
    return width >= 1 && height >= 1 && width <= caps.maxSide && height <= caps.maxSide &&
           width * height <= caps.maxPixels && lineBytes * height <= caps.maxBlockBytes;
}

// TIFF's EXIF orientation, turned as FreeImage turns (counterclockwise).
FiBitmap fiApplyOrientation(FiBitmap dib)
{
    FITAG* pTag = nullptr;
    if (!fi().GetMetadata(FIMD_EXIF_MAIN, dib.get(), "Orientation", &pTag) || !pTag) return dib;
    if (fi().GetTagType(pTag) != FIDT_SHORT || !fi().GetTagValue(pTag)) return dib;
    const WORD orientation = *static_cast<const WORD*>(fi().GetTagValue(pTag));
    const auto rotate = [&](double angle) {
        FiBitmap turned(fi().Rotate(dib.get(), angle, nullptr));
        if (turned) dib = std::move(turned);
    };
    switch (orientation)
    {
    case 2: fi().FlipHorizontal(dib.get()); break;
    case 3: rotate(180); break;
    case 4: fi().FlipVertical(dib.get()); break;
    case 5: rotate(90); fi().FlipVertical(dib.get()); break;
    case 6: rotate(-90); break;
    case 7: rotate(-90); fi().FlipVertical(dib.get()); break;
    case 8: rotate(90); break;
    default: break;
    }
    return dib;
}

// No permitted format packs more than this many pixels into a byte of its
// file (deflate's best is 1032:1, at one bit a pixel): a header claiming
// more holds a size its data cannot fill, and its block is never made.
constexpr std::uint64_t kFiMaxPixelsPerByte = 8256;

// The size of a GIF's first picture, whose block FreeImage makes at the
// picture's own size (not the logical screen's); false if the blocks before
// it do not parse.
bool fiGifFirstFrameSize(const std::uint8_t* p, std::size_t size, std::uint64_t& w, std::uint64_t& h)
{
    std::size_t i = 13;
    if (size < i) return false;
    if (p[10] & 0x80) i += std::size_t(3) << ((p[10] & 7) + 1);
    while (i < size)
    {
        if (p[i] == 0x2C)
        {
            if (size - i < 10) return false;
            w = p[i + 5] | p[i + 6] << 8;
            h = p[i + 7] | p[i + 8] << 8;
            return true;
        }
        if (p[i] != 0x21 || size - i < 2) return false;
        // An extension: its label, then sub-blocks up to an empty one.
        i += 2;
        while (i < size && p[i]) i += std::size_t(p[i]) + 1;
        ++i;
    }
    return false;
}
// A TGA file's own fields, which FreeImage's reader trusts: the header, its
// id and colour map inside the file, a known type and depth, and a footer
// (when it has one) that neither overlaps the header nor points outside.
// Whether the sizes (and largest value) of a PNM header fit an int. Read as
// FreeImage reads them: up to the next digit, skipping comments to the end
// of their line; its reader keeps them in an int that wraps, and a wrapped
// width had it write past the bitmap.
bool fiPnmFieldsSane(const std::uint8_t* p, std::size_t size)
{
    if (size < 2 || p[0] != 'P' || p[1] < '1' || p[1] > '6') return false;
    const int fields = p[1] == '1' || p[1] == '4' ? 2 : 3;
    std::size_t at = 2;
    for (int field = 0; field < fields; ++field)
    {
        for (;; ++at)
        {
            if (at >= size) return false;
            if (p[at] == '#')
                while (at < size && p[at] != '\n') ++at;
            if (at >= size) return false;
            if (p[at] >= '0' && p[at] <= '9') break;
        }
        std::uint64_t value = 0;
        for (; at < size && p[at] >= '0' && p[at] <= '9'; ++at)
        {
            value = value * 10 + std::uint64_t(p[at] - '0');
            if (value > 0x7FFFFFFFu) return false;
        }
    }
    return true;
}

bool fiTgaFieldsSane(const std::uint8_t* p, std::size_t size)
{
    if (size < 18) return false;
    const unsigned type = p[2], depth = p[16];
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    const std::uint64_t mapLength = p[5] | p[6] << 8, mapEntryBits = p[7];
    if (p[1] > 1 || (p[1] && mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32))
        return false;
    const std::uint64_t mapBytes = p[1] ? mapLength * ((mapEntryBits + 7) / 8) : 0;
    if (18 + std::uint64_t(p[0]) + mapBytes > size) return false;
    static constexpr char kFooter[] = "TRUEVISION-XFILE.";
    if (size >= 18 && std::memcmp(p + size - 18, kFooter, 18) == 0)
    {
        if (size < 18 + 26) return false;
        const auto u32 = [&](std::size_t at) {
            return std::uint64_t(p[at]) | std::uint64_t(p[at + 1]) << 8 | std::uint64_t(p[at + 2]) << 16 |
                   std::uint64_t(p[at + 3]) << 24;
        };
        const std::uint64_t extension = u32(size - 26), developer = u32(size - 22), footer = size - 26;
        if (developer && (developer < 18 || developer > footer)) return false;
        // The extension area's 495 bytes, and the offsets it holds, inside the file.
        if (extension)
        {
            if (extension < 18 || extension + 495 > footer) return false;
            for (std::size_t at : {std::size_t(extension + 482), std::size_t(extension + 486), std::size_t(extension + 490)})
                if (const std::uint64_t v = u32(at); v && (v < 18 || v >= footer)) return false;
        }
    }
    return true;
}
} // namespace

WzImageKind detectImageKind(const std::uint8_t* pData, std::size_t size)
{
    if (!pData || size < 2) return WzImageKind::kUnknown;
    if (pData[0] == 'B' && pData[1] == 'M') return WzImageKind::kBmp;
    if (!freeImageFunctions()) return WzImageKind::kUnknown;
    FiMemory mem = fiOpen(pData, size);
    if (!mem) return WzImageKind::kUnknown;
    return fiKindOf(fi().GetFileTypeFromMemory(mem.get(), 0));
}

bool decodeWithFreeImage(const std::uint8_t* pData, std::size_t size, const WzImageCaps& caps, bool noExifTurn,
                         WzDecodedImage& out, WzImageKind* pKind)
{
    if (!pData || size < 4 || size > 0xFFFFFFFFu || (caps.maxFileBytes && size > caps.maxFileBytes)) return false;
    if (!freeImageFunctions()) return false;
    FiMemory mem = fiOpen(pData, size);
    if (!mem) return false;
    const FREE_IMAGE_FORMAT fif = fi().GetFileTypeFromMemory(mem.get(), 0);
    const WzImageKind kind = fiKindOf(fif);
    // FreeImage's TIFF reader has libtiff print to the process's error stream
    // for every EXIF tag it asks about; TIFF stays unread until that can be
    // kept quiet without changing a process-wide setting.
    if (kind == WzImageKind::kUnknown || kind == WzImageKind::kBmp || kind == WzImageKind::kTiff) return false;
    if (kind == WzImageKind::kTga && !fiTgaFieldsSane(pData, size)) return false;
    if (kind == WzImageKind::kPnm && !fiPnmFieldsSane(pData, size)) return false;
    // Sizes before pixels: from the header FreeImage reads alone, or for GIF
    // (whose reader allocates its logical screen) from the file's own fields.
    if (kind == WzImageKind::kGif)
    {
        if (size < 10) return false;
        const std::uint64_t w = pData[6] | pData[7] << 8, h = pData[8] | pData[9] << 8;
        if (!fiWithinCaps(w, h, imageLineBytes(w, 32), caps)) return false;
        std::uint64_t fw = 0, fh = 0;
        if (!fiGifFirstFrameSize(pData, size, fw, fh) || !fiWithinCaps(fw, fh, imageLineBytes(fw, 32), caps) ||
            fw * fh > size * kFiMaxPixelsPerByte)
            return false;
    }
    else
    {
        if (!fi().FIFSupportsNoPixels(fif)) return false;
        fi().SeekMemory(mem.get(), 0, SEEK_SET);
        FiBitmap header(fi().LoadFromMemory(fif, mem.get(), FIF_LOAD_NOPIXELS));
        if (!header) return false;
        const std::uint64_t w = fi().GetWidth(header.get()), h = fi().GetHeight(header.get());
        const std::uint64_t bpp = fi().GetBPP(header.get());
        // Conversion to 32 bits may follow: count the larger block.
        if (!fiWithinCaps(w, h, imageLineBytes(w, bpp > 32 ? bpp : 32), caps) || w * h > size * kFiMaxPixelsPerByte)
            return false;
    }
    fi().SeekMemory(mem.get(), 0, SEEK_SET);
    FiBitmap dib(fi().LoadFromMemory(fif, mem.get(), 0));
    if (!dib || !fi().HasPixels(dib.get())) return false;
    if (kind == WzImageKind::kTiff && !noExifTurn) dib = fiApplyOrientation(std::move(dib));
    const FREE_IMAGE_TYPE type = fi().GetImageType(dib.get());
    unsigned bpp = fi().GetBPP(dib.get());
    if (type != FIT_BITMAP || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
    {
        FiBitmap standard(type == FIT_BITMAP || type == FIT_RGB16 || type == FIT_RGBA16
                              ? fi().ConvertTo32Bits(dib.get())
                              : fi().ConvertToStandardType(dib.get(), TRUE));
        if (!standard) return false;
        dib = std::move(standard);
        bpp = fi().GetBPP(dib.get());
        if (fi().GetImageType(dib.get()) != FIT_BITMAP || (bpp != 8 && bpp != 24 && bpp != 32)) return false;
    }
    const std::uint32_t w = fi().GetWidth(dib.get()), h = fi().GetHeight(dib.get());
    const std::uint64_t line = imageLineBytes(w, bpp);
    if (!fiWithinCaps(w, h, line, caps) || fi().GetPitch(dib.get()) < line) return false;
    WzDecodedImage image;
    image.width = w;
    image.height = h;
    image.bitsPerPixel = std::uint16_t(bpp);
    image.xResolution = fi().GetDotsPerMeterX(dib.get());
    image.yResolution = fi().GetDotsPerMeterY(dib.get());
    image.resolutionUnit = 3;
    image.alphaMode = bpp >= 32 ? 2 : -1;
    image.lineBytes = std::uint32_t(line);
    if (bpp <= 8 && fi().GetPalette(dib.get()))
    {
        const std::uint64_t colours = std::min<std::uint64_t>(fi().GetColorsUsed(dib.get()), 256);
        const auto* pPalette = reinterpret_cast<const std::uint8_t*>(fi().GetPalette(dib.get()));
        image.palette.assign(pPalette, pPalette + colours * 4);
    }
    image.pixels.resize(line * h);
    for (std::uint32_t y = 0; y < h; ++y)
        std::memcpy(image.pixels.data() + y * line, fi().GetScanLine(dib.get(), int(y)), std::size_t(line));
    out = std::move(image);
    if (pKind) *pKind = kind;
    return true;
}
bool freeImageFormatEnabled(int format)
{
    return freeImageFunctions() && fi().IsPluginEnabled(FREE_IMAGE_FORMAT(format)) == 1;
}

std::string freeImageFormatExtensions(int format)
{
    const char* p = freeImageFunctions() ? fi().GetFIFExtensionList(FREE_IMAGE_FORMAT(format)) : nullptr;
    return p ? std::string(p) : std::string();
}

std::string freeImageFormatDescription(int format)
{
    const char* p = freeImageFunctions() ? fi().GetFIFDescription(FREE_IMAGE_FORMAT(format)) : nullptr;
    return p ? std::string(p) : std::string();
}

int freeImageFormatOfName(const std::string& name)
{
    return freeImageFunctions() ? int(fi().GetFIFFromFilename(name.c_str())) : -1;
}

int freeImageFormatOfBytes(const std::uint8_t* pData, std::size_t size)
{
    if (!pData || !size || !freeImageFunctions()) return -1;
    FiMemory mem = fiOpen(pData, size);
    return mem ? int(fi().GetFileTypeFromMemory(mem.get(), int(std::min<std::size_t>(size, 16)))) : -1;
}
} // namespace wz::platform
