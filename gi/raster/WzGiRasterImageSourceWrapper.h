#pragma once
// Answers an image source code for an image that cannot store one.

#include "gi/raster/WzGiRasterImageWrapper.h"

class WzGiRasterImageSourceWrapper : public WzGiRasterImageWrapper
{
public:
    void setSource(std::int32_t source) noexcept { m_source = source; }
    std::int32_t imageSource() const override { return m_source; }
    std::uint32_t supportedParams() const override { return WzGiRasterImageWrapper::supportedParams() | kImageSource; }
    void setImageSource(std::int32_t source) override { m_source = source; }
    WzRxObjectPtr cloneObject() const override;

private:
    std::int32_t m_source = -1;
};
