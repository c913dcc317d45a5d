#pragma once
// A loaded font as drawing code below the font library sees it: its kind
// bits, which the font classes set while loading. The text style keeps its
// fonts as plain runtime objects; code that must tell fonts apart by kind
// casts to this.

#include <cstdint>

#include "runtime/objects/WzRxObject.h"

class WzGiFontObject : public WzRxObject
{
public:
    std::uint32_t kindFlags() const noexcept { return m_kind; }
    void setKindFlags(std::uint32_t kind) noexcept { m_kind = kind; }

protected:
    std::uint32_t m_kind = 0;
};
