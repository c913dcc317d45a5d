#pragma once
// A system library opened when it is first needed rather than linked, so
// that a process that never uses it does not pay for loading it.

#include <cstring>
#include <initializer_list>

namespace wz::platform {

// The first of the names (a versioned one first) that opens, for the rest of
// the process (never closed, as a linked library would stay); null when none
// opens.
void* openSharedLibrary(std::initializer_list<const char*> names) noexcept;

// The address of a symbol of the library, or null.
void* sharedLibrarySymbol(void* pLibrary, const char* name) noexcept;

// The address as the function it is. Copied: a cast from an object pointer
// to a function pointer is only conditionally supported.
template <class Function>
Function sharedLibraryFunctionAt(void* p) noexcept
{
    Function f;
    static_assert(sizeof f == sizeof p);
    std::memcpy(&f, &p, sizeof f);
    return f;
}

// The symbol as the function it is; false (and f null) when the library has
// none.
template <class Function>
bool resolveSharedLibraryFunction(void* pLibrary, const char* name, Function& f) noexcept
{
    void* const p = sharedLibrarySymbol(pLibrary, name);
    f = sharedLibraryFunctionAt<Function>(p);
    return p != nullptr;
}

// A library the process cannot work without, opened at its first use
// instead of at start-up. When it cannot be opened, or lacks the function,
// the process ends as the loader ends one whose linked library is missing:
// the reason on stderr, status 127. Never null.
void* openRequiredSharedLibrary(const char* name) noexcept;
void* requiredSharedLibrarySymbol(void* pLibrary, const char* name) noexcept;

template <class Function>
Function requiredSharedLibraryFunction(void* pLibrary, const char* name) noexcept
{
    return sharedLibraryFunctionAt<Function>(requiredSharedLibrarySymbol(pLibrary, name));
}

} // namespace wz::platform
