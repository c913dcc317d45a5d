// fontconfig as this process calls it: its library, with the FreeType, expat
// and compression libraries it brings, is opened at the first call rather
// than loaded at every start, and the two questions GDI+ asks of it when it
// starts are answered here.

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/WzSharedLibrary.h"
#include "platform/WzSharedLibraryForwarders.h"

// Every fontconfig function the engine calls, with its parameter count.
#define WZ_FONTCONFIG_FUNCTIONS(X) \
    X(FcConfigDestroy, 1) \
    X(FcConfigGetFontDirs, 1) \
    X(FcConfigReference, 1) \
    X(FcInitLoadConfigAndFonts, 0) \
    X(FcStrListDone, 1) \
    X(FcStrListNext, 1)

namespace {

struct FontconfigFunctions
{
    void* pLibrary = wz::platform::openRequiredSharedLibrary("libfontconfig.so.1");
    WZ_FONTCONFIG_FUNCTIONS(WZ_FORWARDED_MEMBER)
    WZ_FORWARDED_MEMBER(FcConfigFilename, 1)
};

} // namespace

#define WZ_FONTCONFIG_FORWARD(name, arity) WZ_FORWARD_FUNCTION(FontconfigFunctions, name, arity)
WZ_FONTCONFIG_FUNCTIONS(WZ_FONTCONFIG_FORWARD)
#undef WZ_FONTCONFIG_FORWARD

// These two are exported from the client (see the platform's build file), so
// that GDI+'s calls, from a library opened later, come here.

// GDI+ asks fontconfig to load its whole configuration when it starts: every
// file of it parsed, a third of converting a small drawing, though a
// conversion needs it only once a font is searched for in the system's font
// folders. Each fontconfig call that needs the configuration loads it when
// none is loaded yet, so the start-up call GDI+ makes (the only caller of
// this one) is answered here without loading anything.
extern "C" __attribute__((visibility("default"))) FcBool FcInit(void)
{
    return FcTrue;
}

// GDI+ also asks, when it starts, for the name of the configuration's main
// file, only to learn whether there is one (it writes a fallback otherwise);
// fontconfig loads the whole configuration to answer. Where nothing in the
// environment moves the configuration, the answer is its default file, named
// here while it can be read; any other question goes to fontconfig itself
// (opened then).
extern "C" __attribute__((visibility("default"))) FcChar8* FcConfigFilename(const FcChar8* url)
{
    static constexpr char kDefaultFile[] = "/etc/fonts/fonts.conf";
    if ((!url || !*url) && !std::getenv("FONTCONFIG_FILE") && !std::getenv("FONTCONFIG_PATH") &&
        !std::getenv("FONTCONFIG_SYSROOT") && ::access(kDefaultFile, R_OK) == 0)
        return reinterpret_cast<FcChar8*>(::strdup(kDefaultFile));
    return wz::platform::forwarding::functionsOf<FontconfigFunctions>().FcConfigFilename(url);
}
