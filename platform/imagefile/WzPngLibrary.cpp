// libpng's functions as calls into its library, opened on the first call:
// only a PNG image written needs it.

#include <png.h>

#include <cstdlib>

#include "platform/WzSharedLibrary.h"
#include "platform/WzSharedLibraryForwarders.h"

// Every libpng function the encoder calls, with its parameter count.
#define WZ_PNG_FUNCTIONS(X) \
    X(png_create_info_struct, 1) \
    X(png_create_write_struct, 4) \
    X(png_destroy_write_struct, 2) \
    X(png_get_error_ptr, 1) \
    X(png_get_io_ptr, 1) \
    X(png_set_IHDR, 9) \
    X(png_set_PLTE, 4) \
    X(png_set_bgr, 1) \
    X(png_set_check_for_invalid_index, 2) \
    X(png_set_compression_level, 2) \
    X(png_set_compression_strategy, 2) \
    X(png_set_filter, 3) \
    X(png_set_longjmp_fn, 3) \
    X(png_set_pHYs, 5) \
    X(png_set_write_fn, 4) \
    X(png_write_end, 2) \
    X(png_write_info, 2) \
    X(png_write_row, 2)

// Those that never return, defined by hand below.
#define WZ_PNG_NORETURN_FUNCTIONS(X) \
    X(png_error, 2) \
    X(png_longjmp, 2)

#define WZ_PNG_SONAME(dll, so) "libpng" WZ_FORWARDED_STRINGIZE(dll) ".so." WZ_FORWARDED_STRINGIZE(so)

namespace {

struct PngFunctions
{
    void* pLibrary =
        wz::platform::openRequiredSharedLibrary(WZ_PNG_SONAME(PNG_LIBPNG_VER_DLLNUM, PNG_LIBPNG_VER_SONUM));
    WZ_PNG_FUNCTIONS(WZ_FORWARDED_MEMBER)
    WZ_PNG_NORETURN_FUNCTIONS(WZ_FORWARDED_MEMBER)
};

} // namespace

#define WZ_PNG_FORWARD(name, arity) WZ_FORWARD_FUNCTION(PngFunctions, name, arity)
WZ_PNG_FUNCTIONS(WZ_PNG_FORWARD)
#undef WZ_PNG_FORWARD

// Both leave by a long jump (or end the process). Their parameters are
// spelt out: where the compiler makes never returning part of a function's
// type, the signature cannot be taken apart as the others' are.
extern "C" void png_error(png_const_structrp pPng, png_const_charp pMessage)
{
    wz::platform::forwarding::functionsOf<PngFunctions>().png_error(pPng, pMessage);
    std::abort();
}

extern "C" void png_longjmp(png_const_structrp pPng, int value)
{
    wz::platform::forwarding::functionsOf<PngFunctions>().png_longjmp(pPng, value);
    std::abort();
}
