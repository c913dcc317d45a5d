#include "platform/WzSharedLibrary.h"

#include <dlfcn.h>

namespace wz::platform {

void* openSharedLibrary(std::initializer_list<const char*> names) noexcept
{
    for (const char* name : names)
        if (void* pLibrary = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return pLibrary;
    return nullptr;
}

void* sharedLibrarySymbol(void* pLibrary, const char* name) noexcept
{
    return pLibrary ? ::dlsym(pLibrary, name) : nullptr;
}

} // namespace wz::platform
