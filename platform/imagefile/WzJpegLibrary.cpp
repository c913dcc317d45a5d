// libjpeg's functions as calls into its library, opened on the first call:
// only a JPEG image written needs it.

#include <cstdio>

#include <jpeglib.h>

#include "platform/WzSharedLibrary.h"
#include "platform/WzSharedLibraryForwarders.h"

// Every libjpeg function the encoder calls, with its parameter count.
#define WZ_JPEG_FUNCTIONS(X) \
    X(jpeg_CreateCompress, 3) \
    X(jpeg_destroy_compress, 1) \
    X(jpeg_finish_compress, 1) \
    X(jpeg_set_defaults, 1) \
    X(jpeg_set_quality, 3) \
    X(jpeg_start_compress, 2) \
    X(jpeg_std_error, 1) \
    X(jpeg_write_scanlines, 3)

// The library of the interface the header declares: 6b's (62) is named by
// its version, the later ones (70, 80, 90) by their major version alone.
#if JPEG_LIB_VERSION < 70
#define WZ_JPEG_SONAME_VERSION JPEG_LIB_VERSION
#elif JPEG_LIB_VERSION < 80
#define WZ_JPEG_SONAME_VERSION 7
#elif JPEG_LIB_VERSION < 90
#define WZ_JPEG_SONAME_VERSION 8
#elif JPEG_LIB_VERSION < 100
#define WZ_JPEG_SONAME_VERSION 9
#else
#error "the file name of this libjpeg's library is not known"
#endif
#define WZ_JPEG_SONAME(version) "libjpeg.so." WZ_FORWARDED_STRINGIZE(version)

namespace {

struct JpegFunctions
{
    void* pLibrary = wz::platform::openRequiredSharedLibrary(WZ_JPEG_SONAME(WZ_JPEG_SONAME_VERSION));
    WZ_JPEG_FUNCTIONS(WZ_FORWARDED_MEMBER)
};

} // namespace

#define WZ_JPEG_FORWARD(name, arity) WZ_FORWARD_FUNCTION(JpegFunctions, name, arity)
WZ_JPEG_FUNCTIONS(WZ_JPEG_FORWARD)
#undef WZ_JPEG_FORWARD
