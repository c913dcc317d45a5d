#pragma once
// The parameters an image can store for the code that hands it on: its
// source code, its source file name and its transparency mode. An image
// says which of them it stores; the setters of the others do nothing.

#include <cstdint>

#include "gi/WzGiRasterImage.h"

class WzGiRasterImageParam : public WzGiRasterImage
{
    WZ_RX_DECLARE_MEMBERS(WzGiRasterImageParam)

    enum ParamFlags : std::uint32_t
    {
        kImageSource = 1,
        kTransparencyMode = 2,
        kSourceFileName = 4
    };
    virtual std::uint32_t supportedParams() const = 0;
    virtual void setImageSource(std::int32_t source) = 0;
    virtual void setSourceFileName(const WzString& fileName) = 0;
    virtual void setTransparencyMode(std::int32_t mode) = 0;
};
