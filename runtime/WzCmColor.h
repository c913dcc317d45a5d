#pragma once
// Colour value with its colour name and colour-book name. The colour
// interface and the display names belong to the database; this is the value
// itself, which result buffers hold.

#include "runtime/WzCmEntityColor.h"
#include "runtime/WzString.h"

class WzCmColor
{
public:
    WzCmColor() = default;

    // Copies the packed value, then the colour name and the book name.
    WzCmColor& assign(const WzCmColor& other)
    {
        m_color = other.m_color;
        m_colorName = other.m_colorName;
        m_bookName = other.m_bookName;
        return *this;
    }

    const WzCmEntityColor& entityColor() const noexcept { return m_color; }
    std::uint32_t color() const noexcept { return m_color.color(); }
    // Validates like WzCmEntityColor::setPackedColor.
    void setColor(std::uint32_t packed) { m_color.setPackedColor(packed); }
    // A book name is kept only beside a colour name; false when one was refused.
    bool setNames(const WzString& colorName, const WzString& bookName = WzString())
    {
        m_colorName = colorName;
        if (!colorName.isEmpty())
        {
            m_bookName = bookName;
            return true;
        }
        m_bookName.clear();
        return bookName.isEmpty();
    }
    const WzString& colorName() const noexcept { return m_colorName; }
    const WzString& bookName() const noexcept { return m_bookName; }

    friend bool operator==(const WzCmColor& a, const WzCmColor& b)
    {
        return a.m_color == b.m_color && a.m_colorName == b.m_colorName && a.m_bookName == b.m_bookName;
    }

protected:
    WzCmEntityColor m_color;  // by layer
    WzString m_colorName;
    WzString m_bookName;
};
