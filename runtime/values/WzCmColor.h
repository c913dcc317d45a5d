#pragma once
// Colour value: the packed entity colour, a colour name and a colour-book
// name. Result buffers hold it; the DWG and DXF filing (readDwg, writeDwg,
// readDxf, writeDxf) is defined by the database library, which owns the filers.

#include "runtime/values/WzCmColorBase.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/text/WzString.h"

class WzDbDwgFiler;
class WzDbDxfFiler;

class WzCmColor : public WzCmColorBase
{
public:
    // By layer, no names.
    WzCmColor() = default;
    WzCmColor(const WzCmColor& other) = default;
    WzCmColor& operator=(const WzCmColor& other) = default;
    ~WzCmColor() override = default;

    // The value through setColor (so it is validated), the names as they are.
    static WzCmColor constructFromBase(const WzCmColorBase& other);
    // Value 0, then setColorMethod: ByACI gives index 0, Foreground ByACI 7.
    static WzCmColor constructFromMethod(std::uint8_t method);
    // Copies the packed value, then the colour name and the book name.
    WzCmColor& assign(const WzCmColor& other);
    WzCmColor& assignFromBase(const WzCmColorBase& other);

    std::uint8_t colorMethod() const override { return m_color.colorMethod(); }
    void setColorMethod(std::uint8_t method) override { m_color.setColorMethod(method); }
    bool isByColor() const override;
    bool isByLayer() const override;
    bool isByBlock() const override;
    bool isByACI() const override;
    bool isForeground() const override;
    // False for every value: only the visual-style colour adapter tracks it.
    bool isLayerFrozen() const override { return false; }
    bool isNone() const;
    std::uint32_t color() const override { return m_color.color(); }
    void setColor(std::uint32_t packed) override;
    void setRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override;
    void setRed(std::uint8_t red) override;
    void setGreen(std::uint8_t green) override;
    void setBlue(std::uint8_t blue) override;
    std::uint8_t red() const override;
    std::uint8_t green() const override;
    std::uint8_t blue() const override;
    std::uint16_t colorIndex() const override { return m_color.colorIndex(); }
    void setColorIndex(std::uint16_t index) override { m_color.setColorIndex(index); }
    bool setNames(const WzString& colorName, const WzString& bookName = WzString()) override;
    WzString colorName() const override { return m_colorName; }
    WzString bookName() const override { return m_bookName; }
    WzString displayName() const override;

    // The packed value, validated as by setColor.
    WzCmEntityColor entityColor() const;
    // Book name, "$", colour name ("UNNAMED" for an empty book name); empty
    // when the colour has no name.
    WzString dxfBookColorName() const;
    // Splits a "book$colour" key at the first "$" ("UNNAMED" is the empty
    // book name); false without "$" (nothing changes) or when setNames refuses.
    bool setNamesFromDxf(const WzString& text);

    // Stores the packed value as it is, without validation (raw file data).
    void setRawColor(std::uint32_t packed) noexcept { m_color = WzCmEntityColor(packed); }
    // Stores names as they are (raw file data).
    void setRawNames(const WzString& colorName, const WzString& bookName)
    {
        m_colorName = colorName;
        m_bookName = bookName;
    }

    // DWG and DXF filing (defined by the database library). The DXF group
    // codes are 62, 420 and 430 plus the offset.
    void readDwg(WzDbDwgFiler* pFiler);
    void writeDwg(WzDbDwgFiler* pFiler) const;
    // The full colour record whatever the file version: a 16-bit 0, the
    // packed value, a flags byte (1 colour name, 2 book name; names only for
    // true colours), then the names. readDwg and writeDwg use it from the
    // versions that no longer file a bare index.
    void readDwgFull(WzDbDwgFiler* pFiler);
    void writeDwgFull(WzDbDwgFiler* pFiler) const;
    void readDxf(WzDbDxfFiler* pFiler, int groupCodeOffset = 0);
    void writeDxf(WzDbDxfFiler* pFiler, int groupCodeOffset = 0) const;

    // Equal packed values and equal names (case-sensitive).
    friend bool operator==(const WzCmColor& a, const WzCmColor& b)
    {
        return a.color() == b.color() && a.m_colorName == b.m_colorName && a.m_bookName == b.m_bookName;
    }
    friend bool operator!=(const WzCmColor& a, const WzCmColor& b) { return !(a == b); }

protected:
    WzCmEntityColor m_color;  // by layer
    WzString m_colorName;
    WzString m_bookName;
};
