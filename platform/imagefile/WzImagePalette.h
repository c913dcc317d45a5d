#pragma once
// The palette of an image for the indexed formats (GIF, PNG): the exact
// colours when there are at most 256 of them, else (for GIF) a median-cut
// reduction to 256. Colours are 0x00RRGGBB; pixels 0xAARRGGBB (alpha ignored).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wz::platform
{
class WzImagePalette
{
public:
    // The exact colours of the pixels in the order they first appear; false
    // (and an empty palette) when there are more than 256.
    bool buildExact(const std::uint32_t* pPixels, std::size_t count);
    // Up to 256 colours chosen by median cut over 5-bit channels, each the
    // mean of the pixels it stands for; pixels map to the box of their 5-bit
    // colour.
    void buildReduced(const std::uint32_t* pPixels, std::size_t count);

    std::size_t size() const noexcept { return m_colours.size(); }
    const std::vector<std::uint32_t>& colours() const noexcept { return m_colours; }
    bool exact() const noexcept { return m_exact; }

    // The indices of a row of pixels (each pixel must be of the image the
    // palette was built from).
    void mapRow(const std::uint32_t* pPixels, std::size_t count, std::uint8_t* pIndices) const;

private:
    static constexpr std::size_t kSlots = 1024;  // open addressing, load <= 1/4
    static constexpr std::uint32_t kEmptySlot = 0xFF000000u;
    static std::size_t slotOf(std::uint32_t colour) noexcept
    {
        return (colour * 2654435761u) >> 22;  // top 10 bits of a multiplicative hash
    }
    std::uint8_t exactIndex(std::uint32_t colour) const noexcept;

    bool m_exact = false;
    std::vector<std::uint32_t> m_colours;
    std::vector<std::uint32_t> m_slotColour;  // kSlots entries when exact
    std::vector<std::uint8_t> m_slotIndex;
    std::vector<std::uint8_t> m_binIndex;  // 32768 entries when reduced
};
} // namespace wz::platform
