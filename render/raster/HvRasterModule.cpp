#include "render/raster/HvRasterModule.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/WzFileSystem.h"
#include "platform/imagefile/WzImageFile.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// The whole of a regular file within the size cap; false otherwise. The file
// is opened without blocking and checked again once open, so that nothing
// swapped in between (a FIFO, a device) is read.
bool rasterReadFile(const WzString& path, std::vector<std::uint8_t>& bytes)
{
    const std::string native = wz::platform::pathToNative(std::u16string_view(path.chars(), std::size_t(path.getLength())));
    if (native.empty() || !wz::platform::isReadableRegularFile(native)) return false;
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              std::uint64_t(st.st_size) <= kRasterMaxFileBytes;
    if (ok)
    {
        bytes.resize(std::size_t(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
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
    const bool bmp = size >= 2 && pData[0] == 'B' && pData[1] == 'M';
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
        const std::uint32_t index = (pRow[at / 8] >> (8 - bits - at % 8)) & ((1u << bits) - 1u);
        return index < colors.size() ? colors[index] & 0xFFFFFFu : 0u;  // past the palette: black
    }
    if (bits == 16)
    {
        const std::uint32_t v = pRow[2 * x] | std::uint32_t(pRow[2 * x + 1]) << 8;
        return ((v >> 10) & 31u) << 3 | (((v >> 5) & 31u) << 3) << 8 | ((v & 31u) << 3) << 16;
    }
    const WzGiRasterImage::PixelFormat f = image.pixelFormat();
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
    for (std::uint8_t offset : {f.redOffset, f.greenOffset, f.blueOffset})
        if (offset % 8 || offset + 8u > bits) return false;
    return f.numRedBits == 8 && f.numGreenBits == 8 && f.numBlueBits == 8;
}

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
    if (!rasterWithinCaps(image) || !rasterReadable(image)) return false;
    const std::uint32_t n = std::min<std::uint32_t>(image.numColors(), 1u << image.colorDepth());
    if (image.numColors() > 0)
        for (std::uint32_t i = 0; i < n; ++i) colors.push_back(image.color(i));
    pRows = image.scanLinesPointer();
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
        const std::uint8_t* pRow = pRows + line * (h - 1 - y);
        for (std::uint32_t x = 0; x < w; ++x)
        {
            const std::uint32_t rgb = rasterPixelAt(image, pRow, x, colors);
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
    const int keep = ::dup(fd);
    wz::platform::WzImageFileSink sink;
    bool ok = keep >= 0 && sink.adopt(fd) && encode(sink) && sink.commit();
    if (keep < 0) ::close(fd);
    if (ok)
    {
        const off_t size = ::lseek(keep, 0, SEEK_END);
        std::vector<std::uint8_t> bytes(size > 0 ? std::size_t(size) : 0);
        std::size_t done = 0;
        while (ok && done < bytes.size())
        {
            const ssize_t n = ::pread(keep, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n <= 0) ok = false;
            else done += std::size_t(n);
        }
        ok = ok && !bytes.empty() && bytes.size() <= 0xFFFFFFFFu;
        if (ok) pDestination->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    }
    if (keep >= 0) ::close(keep);
    return ok;
}
} // namespace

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
    const bool asIs = (!colors.empty() && bits != 2) || (colors.empty() && bits >= 24 && blueFirst(image.pixelFormat(), bits));
    if (asIs)
    {
        out.bitsPerPixel = std::uint16_t(bits);
        out.lineBytes = std::uint32_t(wz::platform::imageLineBytes(w, bits));
        out.pixels.resize(std::size_t(out.lineBytes) * h);
        for (std::uint32_t y = 0; y < h; ++y)
            std::memcpy(out.pixels.data() + std::size_t(out.lineBytes) * y, pRows + line * y,
                        std::min<std::size_t>(line, out.lineBytes));
        for (const std::uint32_t c : colors)
            out.palette.insert(out.palette.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 0});
        return true;
    }
    out.bitsPerPixel = 24;
    out.lineBytes = std::uint32_t(wz::platform::imageLineBytes(w, 24));
    out.pixels.assign(std::size_t(out.lineBytes) * h, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
        {
            const std::uint32_t rgb = rasterPixelAt(image, pRows + line * y, x, colors);
            std::uint8_t* q = out.pixels.data() + std::size_t(out.lineBytes) * y + std::size_t(x) * 3;
            q[0] = std::uint8_t(rgb >> 16), q[1] = std::uint8_t(rgb >> 8), q[2] = std::uint8_t(rgb);
        }
    return true;
}

bool HvRasterModule::isTypeSupported(std::uint32_t type) const
{
    return type == kTypeBmp || type == kTypePng || type == kTypeJpeg || type == kTypeGif;
}

WzGiRasterImagePtr HvRasterModule::loadImageFromStream(WzStreamBuf* pStream)
{
    if (!pStream) return WzGiRasterImagePtr();
    const std::uint64_t at = pStream->position(), size = pStream->size();
    if (at >= size || size - at > kRasterMaxFileBytes) return WzGiRasterImagePtr();
    const std::uint32_t n = std::uint32_t(size - at);
    std::vector<std::uint8_t> bytes(n);
    pStream->readBytes(bytes.data(), n);
    return WzGiRasterImagePtr(hvLoadImageFromMemory(bytes.data(), bytes.size()).get());
}

bool HvRasterModule::saveImageToStream(const WzGiRasterImage* pImage, std::uint32_t type, WzStreamBuf* pDestination)
{
    if (!pImage || !pDestination || !isTypeSupported(type)) return false;
    if (type == kTypeBmp)
    {
        wz::platform::WzDecodedImage decoded;
        if (!hvImageToDecoded(*pImage, decoded)) return false;
        const std::vector<std::uint8_t> file = wz::platform::encodeBmp(decoded);
        if (file.empty() || file.size() > 0xFFFFFFFFu) return false;
        pDestination->writeBytes(file.data(), std::uint32_t(file.size()));
        return true;
    }
    std::vector<std::uint32_t> pixels;
    if (!rasterTopDownPixels(*pImage, pixels)) return false;
    const wz::platform::WzImagePixels view{pixels.data(), int(pImage->pixelWidth()), int(pImage->pixelHeight())};
    return rasterEncodeToStream(pDestination, [&](wz::platform::WzImageFileSink& sink) {
        if (type == kTypePng) return wz::platform::encodePng(view, {}, sink, nullptr);
        if (type == kTypeJpeg) return wz::platform::encodeJpeg(view, {}, sink, nullptr);
        return wz::platform::encodeGif(view, sink);
    });
}

bool HvRasterModule::transcodeStream(WzStreamBuf* pSource, WzStreamBuf* pDestination, std::uint32_t type)
{
    if (!isTypeSupported(type)) return false;
    const WzGiRasterImagePtr pImage = loadImageFromStream(pSource);
    if (!pImage || !saveImageToStream(pImage.get(), type, pDestination)) return false;
    pDestination->rewind();
    return true;
}
