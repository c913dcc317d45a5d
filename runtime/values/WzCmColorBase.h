#pragma once
// The abstract colour interface: code that accepts any colour takes a
// WzCmColorBase. WzCmColor is the plain value that implements it.

#include <cstdint>

class WzString;

class WzCmColorBase
{
public:
    virtual ~WzCmColorBase() = default;

    virtual std::uint8_t colorMethod() const = 0;
    // Throws WzError 5 for LayerOff and methods outside 0xC0..0xC8.
    virtual void setColorMethod(std::uint8_t method) = 0;
    virtual bool isByColor() const = 0;
    virtual bool isByLayer() const = 0;
    virtual bool isByBlock() const = 0;
    virtual bool isByACI() const = 0;
    virtual bool isForeground() const = 0;
    virtual bool isLayerFrozen() const = 0;
    // The packed 32-bit value.
    virtual std::uint32_t color() const = 0;
    // Sets the packed value with validation (WzError 5 for an invalid method).
    virtual void setColor(std::uint32_t packed) = 0;
    virtual void setRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) = 0;
    // Only for ByColor; WzError 4 otherwise.
    virtual void setRed(std::uint8_t red) = 0;
    virtual void setGreen(std::uint8_t green) = 0;
    virtual void setBlue(std::uint8_t blue) = 0;
    virtual std::uint8_t red() const = 0;
    virtual std::uint8_t green() const = 0;
    virtual std::uint8_t blue() const = 0;
    virtual std::uint16_t colorIndex() const = 0;
    // WzError 5 above 257.
    virtual void setColorIndex(std::uint16_t index) = 0;
    // A book name is kept only beside a colour name; false when one was refused.
    virtual bool setNames(const WzString& colorName, const WzString& bookName) = 0;
    virtual WzString colorName() const = 0;
    virtual WzString bookName() const = 0;
    virtual WzString displayName() const = 0;
};
