#include "platform/WzSharedLibrary.h"

#include <dlfcn.h>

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

} // namespace wz::platform
