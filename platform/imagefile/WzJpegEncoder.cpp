/*
 * Compresses the image with libjpeg row by row and passes the output to the sink in blocks of up
 * to 64 KB. encodeJpeg checks the size and installs the callbacks, then writeJpeg runs the
 * compression. Library errors and refused sink writes both leave through jpegErrorExit, which
 * jumps back into writeJpeg; encodeJpeg then destroys the compressor on either path and makes sure
 * a failure is recorded in the sink. Committing the sink is left to the caller.
 */
#include "platform/imagefile/WzImageFile.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace wz::platform
{
namespace
{
constexpr std::size_t kJpegBufferSize = 65536;

// libjpeg's error manager extended by the jump back and the sink: its
// messages become the failure's text or warnings, never lines on stderr.
struct JpegErrorState
{
    // Must stay the first member: libjpeg hands back a pointer to it, which the callbacks cast to
    // the whole structure.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    std::vector<std::string>* pWarnings;
    char error[JMSG_LENGTH_MAX];
};

struct JpegDestination
{
    // First for the same reason: info->dest is cast back to JpegDestination.
    jpeg_destination_mgr manager;
    WzImageFileSink* pSink;
    JOCTET buffer[kJpegBufferSize];
};

// libjpeg requires that this handler does not return. The text is formatted into the state, which
// belongs to encodeJpeg and so outlives the jump.
[[noreturn]] void jpegErrorExit(j_common_ptr info)
{
    auto* pState = reinterpret_cast<JpegErrorState*>(info->err);
    (*info->err->format_message)(info, pState->error);
    std::longjmp(pState->jump, 1);
}

void jpegOutputMessage(j_common_ptr info)
{
    auto* pState = reinterpret_cast<JpegErrorState*>(info->err);
    // The limit counts entries already in the caller's list, not just those from this image.
    if (!pState->pWarnings || pState->pWarnings->size() >= 16) return;
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    // An exception must not unwind through libjpeg's C frames, so it ends here.
    try
    {
        pState->pWarnings->push_back(std::string("JPEG: ") + text);
    }
    catch (...)
    {
        // A warning that cannot be kept is dropped; the image is unaffected.
    }
}

void jpegInitDestination(j_compress_ptr info)
{
    auto* pDest = reinterpret_cast<JpegDestination*>(info->dest);
    pDest->manager.next_output_byte = pDest->buffer;
    pDest->manager.free_in_buffer = kJpegBufferSize;
}

boolean jpegEmptyBuffer(j_compress_ptr info)
{
    auto* pDest = reinterpret_cast<JpegDestination*>(info->dest);
    // libjpeg calls this when the buffer is full, so the whole buffer is written whatever
    // free_in_buffer says. On failure the sink already holds the reason, and the jump only stops
    // the compression.
    if (!pDest->pSink->write(pDest->buffer, kJpegBufferSize)) ERREXIT(info, JERR_FILE_WRITE);
    pDest->manager.next_output_byte = pDest->buffer;
    pDest->manager.free_in_buffer = kJpegBufferSize;
    return TRUE;
}

void jpegTermDestination(j_compress_ptr info)
{
    auto* pDest = reinterpret_cast<JpegDestination*>(info->dest);
    // Writes the unfilled last block: with 65000 bytes free, 536 remain to be written.
    const std::size_t used = kJpegBufferSize - pDest->manager.free_in_buffer;
    if (used > 0 && !pDest->pSink->write(pDest->buffer, used)) ERREXIT(info, JERR_FILE_WRITE);
}

// The part that libjpeg may leave by a long jump: it owns no memory.
bool writeJpeg(jpeg_compress_struct& info, JpegErrorState& state, JpegDestination& destination,
               const WzImagePixels& image, const WzImageSaveOptions& options)
{
    // Set before jpeg_create_compress, which can itself report an error and needs somewhere to
    // jump to.
    if (setjmp(state.jump)) return false;
    jpeg_create_compress(&info);
    info.dest = &destination.manager;
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    // The pixels go in as they lie in memory (B, G, R, unused).
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    // Derives the file's colour space from in_color_space, so that is set first; it also resets
    // the density, so the resolution is set afterwards.
    jpeg_set_defaults(&info);
    // Tables are not clamped to baseline at low qualities, as the images
    // written before were not.
    jpeg_set_quality(&info, options.jpegQuality < 0 ? 0 : (options.jpegQuality > 100 ? 100 : options.jpegQuality), FALSE);
    if (options.dpi > 0)
    {
        info.density_unit = 1;  // dots per inch
        // Clamped because the field has 16 bits: 65536 would wrap to 0.
        info.X_density = static_cast<UINT16>(options.dpi > 65535 ? 65535 : options.dpi);
        info.Y_density = info.X_density;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        // The cast only satisfies libjpeg's non-const row type; compression reads the pixels.
        // Widening before the multiplication keeps large offsets from overflowing int.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            const_cast<std::uint32_t*>(image.pData + std::size_t(info.next_scanline) * std::size_t(image.width)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}
} // namespace

bool encodeJpeg(const WzImagePixels& image, const WzImageSaveOptions& options, WzImageFileSink& sink,
                std::vector<std::string>* pWarnings)
{
    if (!image.pData || image.width <= 0 || image.height <= 0 || image.width > JPEG_MAX_DIMENSION ||
        image.height > JPEG_MAX_DIMENSION)
    {
        sink.fail(WzImageFileError::kEncoder, "the image size does not fit a JPEG file");
        return false;
    }
    // On the heap because the structure contains the whole 64 KB buffer.
    auto pDestination = std::make_unique<JpegDestination>();
    pDestination->manager.init_destination = jpegInitDestination;
    pDestination->manager.empty_output_buffer = jpegEmptyBuffer;
    pDestination->manager.term_destination = jpegTermDestination;
    pDestination->pSink = &sink;
    JpegErrorState state{};
    state.pWarnings = pWarnings;
    // Zeroed, so that the destroy call below finds nothing to free if creation fails early.
    jpeg_compress_struct info{};
    // Fills in every default handler, so the two replacements must come after it.
    info.err = jpeg_std_error(&state.manager);
    state.manager.error_exit = jpegErrorExit;
    state.manager.output_message = jpegOutputMessage;
    const bool ok = writeJpeg(info, state, *pDestination, image, options);
    jpeg_destroy_compress(&info);
    // A sink failure keeps its own, more precise text; libjpeg's message is used only when the
    // sink has none.
    if (!ok && !sink.failed()) sink.fail(WzImageFileError::kEncoder, std::string("JPEG: ") + state.error);
    return ok && !sink.failed();
}
} // namespace wz::platform
