/*
 * Keeps a private copy of an image's pixels and hands them back with the width, the height being
 * derived from the pixel count.
 */
#include "gi/texture/WzGiDefaultMaterialTextureDataImpl.h"

WzRxObjectPtr wzGiCreateDefaultMaterialTextureData()
{
    return rxCreateCounted<WzGiDefaultMaterialTextureDataImpl>();
}

void WzGiDefaultMaterialTextureDataImpl::setTextureData(TextureDeviceInfo, const BgraImageView& view)
{
    // The product is taken in 64 bits so that 70000 x 70000 pixels, which would wrap in 32 bits,
    // is seen as too large and empties the copy.
    const std::uint64_t count = std::uint64_t(view.width) * view.height;
    if (!view.pixels || count == 0 || count > 0xFFFFFFFFu)
    {
        m_pixels.setLogicalLength(0);
        m_width = 0;
        return;
    }
    m_pixels.setLogicalLength(std::uint32_t(count));
    for (std::uint32_t i = 0; i < count; ++i) m_pixels[i] = view.pixels[i];
    m_width = view.width;
}

void WzGiDefaultMaterialTextureDataImpl::textureData(WzArray<std::uint32_t>& pixels, std::uint32_t& width,
                                                     std::uint32_t& height) const
{
    pixels.setLogicalLength(0);
    width = m_width;
    height = m_width ? m_pixels.length() / m_width : 0;
    for (std::uint32_t i = 0; i < m_pixels.length(); ++i) pixels.append(m_pixels[i]);
}
