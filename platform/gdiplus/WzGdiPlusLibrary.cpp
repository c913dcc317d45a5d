// The flat GDI+ functions as calls into libgdiplus, opened on the first call:
// the library and the fifty it brings (cairo, pango, glib, X11 and their
// kind) cost a process about 8 ms to load, which one that never draws (help,
// a listing of views, a failed read) should not pay.

#include <type_traits>

#include "platform/WzSharedLibrary.h"
#include "platform/gdiplus/WzGdiPlus.h"

namespace {

struct GdiPlusFunctions
{
#define WZ_GDIP_FUNCTION(result, name, parameters, arguments) result(*name) parameters = nullptr;
#include "platform/gdiplus/WzGdiPlusFunctions.def"
#undef WZ_GDIP_FUNCTION
    bool loaded = false;
};

GdiPlusFunctions loadGdiPlus()
{
    GdiPlusFunctions f;
    // Never closed: the library stays for the process, as a linked one would
    // (its start-up leaves threads and caches that outlive a shutdown).
    void* const pLibrary = wz::platform::openSharedLibrary({"libgdiplus.so.0", "libgdiplus.so"});
    if (!pLibrary) return f;
    bool all = true;
#define WZ_GDIP_FUNCTION(result, name, parameters, arguments) \
    all = wz::platform::resolveSharedLibraryFunction(pLibrary, #name, f.name) && all;
#include "platform/gdiplus/WzGdiPlusFunctions.def"
#undef WZ_GDIP_FUNCTION
    f.loaded = all;
    return f;
}

// All the functions, or null when the library cannot be opened or lacks one
// of them: then every call fails and nothing is drawn.
const GdiPlusFunctions* gdiPlus()
{
    static const GdiPlusFunctions functions = loadGdiPlus();
    return functions.loaded ? &functions : nullptr;
}

template <class Result>
Result gdiPlusUnavailable() noexcept
{
    if constexpr (!std::is_void_v<Result>) return WzGdipGenericError;
}

} // namespace

extern "C" {

#define WZ_GDIP_FUNCTION(result, name, parameters, arguments)                  \
    result name parameters                                                     \
    {                                                                          \
        const GdiPlusFunctions* const f = gdiPlus();                           \
        if (!f) return gdiPlusUnavailable<result>();                           \
        return f->name arguments;                                              \
    }
#include "platform/gdiplus/WzGdiPlusFunctions.def"
#undef WZ_GDIP_FUNCTION

} // extern "C"
