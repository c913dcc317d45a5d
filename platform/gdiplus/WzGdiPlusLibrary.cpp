// The flat GDI+ functions as calls into libgdiplus, opened on the first call:
// the library and the fifty it brings (cairo, pango, glib, X11 and their
// kind) cost a process about 8 ms to load, which one that never draws (help,
// a listing of views, a failed read) should not pay.

#include <dlfcn.h>

#include <cstring>
#include <type_traits>

#include "platform/gdiplus/WzGdiPlus.h"

namespace {

struct GdiPlusFunctions
{
#define WZ_GDIP_FUNCTION(result, name, parameters, arguments) result(*name) parameters = nullptr;
#include "platform/gdiplus/WzGdiPlusFunctions.def"
#undef WZ_GDIP_FUNCTION
    bool loaded = false;
};

// A symbol's address as the function pointer it is (copied: a cast from an
// object pointer to a function pointer is only conditionally supported).
template <class Function>
bool resolve(void* pLibrary, const char* name, Function& f)
{
    void* const p = ::dlsym(pLibrary, name);
    static_assert(sizeof f == sizeof p);
    std::memcpy(&f, &p, sizeof f);
    return p != nullptr;
}

GdiPlusFunctions loadGdiPlus()
{
    GdiPlusFunctions f;
    // Never closed: the library stays for the process, as a linked one would
    // (its start-up leaves threads and caches that outlive a shutdown).
    void* pLibrary = ::dlopen("libgdiplus.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!pLibrary) pLibrary = ::dlopen("libgdiplus.so", RTLD_NOW | RTLD_LOCAL);
    if (!pLibrary) return f;
    bool all = true;
#define WZ_GDIP_FUNCTION(result, name, parameters, arguments) all = resolve(pLibrary, #name, f.name) && all;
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
