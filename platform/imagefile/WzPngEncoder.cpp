#include "platform/imagefile/WzImageFile.h"

#include <csetjmp>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include <png.h>
#include <zlib.h>

#include "platform/imagefile/WzImagePalette.h"

namespace wz::platform
{
namespace
{
// What libpng's callbacks reach: the sink, the first error's text and the
// warnings (libpng itself would print them on stderr).
struct PngWriteState
{
    WzImageFileSink* pSink;
    std::vector<std::string>* pWarnings;
    char error[256];
};

void pngError(png_structp png, png_const_charp message)
{
    auto* pState = static_cast<PngWriteState*>(png_get_error_ptr(png));
    std::snprintf(pState->error, sizeof pState->error, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp png, png_const_charp message)
{
    auto* pState = static_cast<PngWriteState*>(png_get_error_ptr(png));
    if (pState->pWarnings && pState->pWarnings->size() < 16)
    {
        try
        {
            pState->pWarnings->push_back(std::string("PNG: ") + (message ? message : ""));
        }
        catch (...)
        {
            // A warning that cannot be kept is dropped; the image is unaffected.
        }
    }
}

void pngWrite(png_structp png, png_bytep data, png_size_t size)
{
    auto* pState = static_cast<PngWriteState*>(png_get_io_ptr(png));
    if (!pState->pSink->write(data, size)) png_error(png, "write failed");
}

void pngFlush(png_structp) {}

// The part of the encoding that libpng may leave by a long jump: nothing
// here owns memory that a jump would leak.
bool writePng(png_structp png, png_infop info, PngWriteState& state, const WzImagePixels& image,
              const WzImageSaveOptions& options, const WzImagePalette& palette, std::uint8_t* pRow)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &state, pngWrite, pngFlush);
    const bool indexed = palette.size() > 0;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed)
    {
        png_color colours[256];
        for (std::size_t i = 0; i < palette.size(); ++i)
        {
            const std::uint32_t c = palette.colours()[i];
            colours[i].red = static_cast<png_byte>(c >> 16);
            colours[i].green = static_cast<png_byte>(c >> 8);
            colours[i].blue = static_cast<png_byte>(c);
        }
        png_set_PLTE(png, info, colours, static_cast<int>(palette.size()));
    }
    if (options.dpi > 0)
    {
        const auto perMetre = static_cast<png_uint_32>(std::lround(options.dpi / 0.0254));
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    // Drawings are mostly long runs of one colour: unfiltered indices with
    // run-length matching are several times faster than the adaptive filters
    // and zlib's default level, and smaller too. RGB images (more than 256
    // colours, so probably not flat) get the fast filter and level.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, indexed ? PNG_FILTER_NONE : PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    if (indexed) png_set_compression_strategy(png, Z_RLE);
#ifdef PNG_CHECK_FOR_INVALID_INDEX_SUPPORTED
    // Every index comes from the palette written above: libpng's scan of each
    // row for indices past the palette would find nothing.
    if (indexed) png_set_check_for_invalid_index(png, 0);
#endif
    png_write_info(png, info);
    if (!indexed) png_set_bgr(png);
    const std::size_t width = static_cast<std::size_t>(image.width);
    for (int y = 0; y < image.height; ++y)
    {
        const std::uint32_t* pPixels = image.pData + std::size_t(y) * width;
        if (indexed)
        {
            palette.mapRow(pPixels, width, pRow);
        }
        else
        {
            std::uint8_t* out = pRow;
            for (std::size_t x = 0; x < width; ++x, out += 3)
            {
                out[0] = static_cast<std::uint8_t>(pPixels[x]);
                out[1] = static_cast<std::uint8_t>(pPixels[x] >> 8);
                out[2] = static_cast<std::uint8_t>(pPixels[x] >> 16);
            }
        }
        png_write_row(png, pRow);
    }
    png_write_end(png, info);
    return true;
}
} // namespace

bool encodePng(const WzImagePixels& image, const WzImageSaveOptions& options, WzImageFileSink& sink,
               std::vector<std::string>* pWarnings)
{
    if (!image.pData || image.width <= 0 || image.height <= 0)
    {
        sink.fail(WzImageFileError::kEncoder, "the image is empty");
        return false;
    }
    const std::size_t width = static_cast<std::size_t>(image.width);
    // An 8-bit palette when the image has at most 256 colours, else RGB.
    WzImagePalette palette;
    palette.buildExact(image.pData, width * static_cast<std::size_t>(image.height));
    std::vector<std::uint8_t> row(width * 3);
    PngWriteState state{&sink, pWarnings, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        if (png) png_destroy_write_struct(&png, nullptr);
        sink.fail(WzImageFileError::kOutOfMemory, "out of memory", ENOMEM);
        return false;
    }
    const bool ok = writePng(png, info, state, image, options, palette, row.data());
    png_destroy_write_struct(&png, &info);
    if (!ok && !sink.failed()) sink.fail(WzImageFileError::kEncoder, std::string("PNG: ") + state.error);
    return ok && !sink.failed();
}
} // namespace wz::platform
