#pragma once
// An image that answers every query by asking the image it holds: the base
// of the crop, the source wrappers and the transformers, which change a few
// answers. The parameter setters reach the held image only when it stores
// parameters itself.

#include "gi/raster/WzGiRasterImageParam.h"

class WzGiRasterImageWrapper : public WzGiRasterImageParam
{
public:
    // Holds one reference to the image.
    void setOriginal(const WzGiRasterImage* pImage);
    WzGiRasterImage* wrappedImage() const noexcept { return m_pOriginal.get(); }

    std::uint32_t pixelWidth() const override;
    std::uint32_t pixelHeight() const override;
    std::int32_t defaultResolution(double& xPerUnit, double& yPerUnit) const override;
    std::uint32_t colorDepth() const override;
    std::uint32_t numColors() const override;
    std::int32_t transparentIndex() const override;
    std::uint32_t color(std::uint32_t index) const override;
    std::uint32_t paletteDataSize() const override;
    void paletteData(std::uint8_t* pBytes) const override;
    std::uint32_t scanLineSize() const override;
    void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const override;
    const std::uint8_t* scanLinesPointer() const override;
    PixelFormat pixelFormat() const override;
    std::uint32_t scanLinesAlignment() const override;
    std::int32_t imageSource() const override;
    WzString sourceFileName() const override;
    std::int32_t transparencyMode() const override;

    std::uint32_t supportedParams() const override;
    void setImageSource(std::int32_t source) override;
    void setSourceFileName(const WzString& fileName) override;
    void setTransparencyMode(std::int32_t mode) override;

    // A new wrapper over a clone of the held image.
    WzRxObjectPtr cloneObject() const override;

protected:
    // The held image; WzError 5 when none is held.
    const WzGiRasterImage& original() const;
    // A clone of the held image (null when none is held).
    WzGiRasterImagePtr cloneOriginal() const;
    // The held image's parameter protocol, or null.
    WzSmartPtr<WzGiRasterImageParam> originalParams() const;

private:
    WzGiRasterImagePtr m_pOriginal;
};
