#pragma once
// Image files of the converter: BMP, JPEG, GIF, PNG and TIFF encoded from
// the image's own 32-bit pixels, written through a checked sink into a
// temporary file that replaces the target only when the whole file was
// written. The libraries' messages never reach the process's streams: errors
// become the failure's text, warnings are handed back.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imagefile/WzImageFileSink.h"

namespace wz::platform
{
enum class WzImageFormat
{
    kBmp = 0,
    kJpeg = 1,
    kGif = 2,
    kPng = 3,
    kTiff = 4,
};

// Opaque pixels 0xAARRGGBB (alpha ignored), rows from the top, no padding.
struct WzImagePixels
{
    const std::uint32_t* pData = nullptr;
    int width = 0;
    int height = 0;
};

struct WzImageSaveOptions
{
    int jpegQuality = 100;  // 0..100
    // Resolution recorded in the file (BMP, JPEG, PNG, TIFF); 0 records
    // none (BMP then says 96 dots per inch, JPEG a 1:1 aspect).
    int dpi = 0;
};

// Encodes the pixels into the sink (which must be open); false when the
// sink or the encoder failed (the reason in sink.error()). Library warnings
// are appended to pWarnings when given.
bool encodeBmp(const WzImagePixels& image, const WzImageSaveOptions& options, WzImageFileSink& sink);
bool encodeTiff(const WzImagePixels& image, const WzImageSaveOptions& options, WzImageFileSink& sink);
bool encodeGif(const WzImagePixels& image, WzImageFileSink& sink);
bool encodePng(const WzImagePixels& image, const WzImageSaveOptions& options, WzImageFileSink& sink,
               std::vector<std::string>* pWarnings);
bool encodeJpeg(const WzImagePixels& image, const WzImageSaveOptions& options, WzImageFileSink& sink,
                std::vector<std::string>* pWarnings);

// Writes the image file `path` (UTF-8) in the format: nothing at `path`
// changes unless the whole file was written. The error is empty on success.
WzImageFileError saveImageFile(const std::string& path, WzImageFormat format, const WzImagePixels& image,
                               const WzImageSaveOptions& options, std::vector<std::string>* pWarnings = nullptr);
} // namespace wz::platform
