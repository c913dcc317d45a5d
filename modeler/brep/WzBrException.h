#pragma once
// The exception of the B-rep access interface: a WzError over a
// WzBrErrorContext, so that every handler of WzError catches it.

#include <cstdint>

#include "runtime/errors/WzError.h"

class WzBrException : public WzError
{
public:
    explicit WzBrException(std::int32_t status);
    // The B-rep status it carries (0 when the context is not a B-rep one).
    std::int32_t status() const noexcept;
};

[[noreturn]] void throwBrepError(std::int32_t status);
