#pragma once
// The two records every texture load passes along: what the renderer's
// device attaches (handed through unread), and a block of 32-bit pixels
// (blue in bits 0-7, green 8-15, red 16-23, alpha 24-31; rows without
// padding).

#include <cstdint>

#include "runtime/objects/WzRxObject.h"

struct TextureDeviceInfo
{
    std::int32_t kind = 0;
    void* pointer = nullptr;
    WzRxObjectPtr object;
};

struct BgraImageView
{
    std::uint32_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
