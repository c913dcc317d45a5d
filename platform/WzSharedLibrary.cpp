#include "platform/WzSharedLibrary.h"

#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace wz::platform {

void* openSharedLibrary(std::initializer_list<const char*> names) noexcept
{
    // Bound lazily, as a linked library is: binding every function of the
    // library and of the libraries it brings at once costs a conversion 2 %.
    for (const char* name : names)
        if (void* pLibrary = ::dlopen(name, RTLD_LAZY | RTLD_LOCAL)) return pLibrary;
    return nullptr;
}

void* sharedLibrarySymbol(void* pLibrary, const char* name) noexcept
{
    return pLibrary ? ::dlsym(pLibrary, name) : nullptr;
}

namespace {

[[noreturn]] void endAsTheLoaderDoes(const char* pReason) noexcept
{
    std::fprintf(stderr, "%s: error while loading shared libraries: %s\n", program_invocation_name,
                 pReason ? pReason : "unknown reason");
    std::fflush(stderr);
    std::_Exit(127);
}

} // namespace

void* openRequiredSharedLibrary(const char* name) noexcept
{
    void* const pLibrary = ::dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (!pLibrary) endAsTheLoaderDoes(::dlerror());
    return pLibrary;
}

void* requiredSharedLibrarySymbol(void* pLibrary, const char* name) noexcept
{
    ::dlerror();
    void* const p = ::dlsym(pLibrary, name);
    if (!p) endAsTheLoaderDoes(::dlerror());
    return p;
}

} // namespace wz::platform
