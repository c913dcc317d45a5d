#pragma once
// The raster image definitions one import made from embedded images (W2D
// images and raster overlays): each W2D image identifier once, and for each
// definition the bytes it was made from, the extension they would be saved
// under and its stable name. The counters start afresh with every import.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;

namespace HV_DWF_IMPORT {

struct W2dEmbeddedImage
{
    WzDbObjectId definitionId;
    std::u16string extension;
    // The dictionary key with stable image names, else empty.
    std::u16string imageName;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

// Two images of the raster services' largest.
constexpr std::uint64_t kW2dImagePixelLimit = std::uint64_t(1) << 29;

class W2dImageTable
{
public:
    // W2D image identifiers to the ids of their definitions.
    std::map<std::int64_t, WzDbObjectId> imageDefs;
    // Every definition made, in the order it was made.
    std::vector<W2dEmbeddedImage> embedded;
    // Pixels the definitions of one import may hold decoded together (a
    // few bytes of compressed data may decode to the raster caps); past
    // them a definition holds the description of its size only.
    std::uint64_t pixelLimit = kW2dImagePixelLimit;
    std::uint64_t pixelsDecoded = 0;

    // A definition of the bytes in the database's image dictionary under
    // the first free "Image" key. The raster services decode the bytes; a
    // definition they cannot decode holds a description of columns by rows
    // without pixels. The image is remembered in `embedded` and registered
    // with the database's reactor, which writes it out when the drawing is
    // saved. Its name is the key with stable names, else empty, unless
    // pImageName gives one.
    W2dEmbeddedImage& makeEmbeddedImageDef(WzDbDatabase* pDb, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                           std::uint32_t columns, std::uint32_t rows, bool stableNames,
                                           std::u16string extension, const std::u16string* pImageName = nullptr);
    // True once, when a definition was first left without its pixels by
    // pixelLimit.
    bool takePixelLimitWarning() noexcept
    {
        const bool first = m_pixelLimitReached && !m_pixelLimitWarned;
        if (first) m_pixelLimitWarned = true;
        return first;
    }
    // The identifier an image of identifier 0 takes: 65535, then upward,
    // past those the stream's images hold.
    std::int64_t nextAnonymousIdentifier()
    {
        while (imageDefs.count(m_anonymous)) ++m_anonymous;
        m_anonymousIds.insert(m_anonymous);
        return m_anonymous++;
    }
    // An identifier of the stream's own: an image of identifier 0 that took
    // it moves on to the next free one, so that the two stay apart.
    void claimIdentifier(std::int64_t identifier)
    {
        if (!m_anonymousIds.erase(identifier)) return;
        auto node = imageDefs.extract(identifier);
        node.key() = nextAnonymousIdentifier();
        imageDefs.insert(std::move(node));
    }

    // A new import: nothing made yet, the counters from their start.
    void reset() noexcept
    {
        imageDefs.clear();
        embedded.clear();
        m_anonymousIds.clear();
        pixelsDecoded = 0;
        m_pixelLimitReached = false;
        m_pixelLimitWarned = false;
        m_keyCounter = 1;
        m_anonymous = 65535;
    }

private:
    std::int32_t m_keyCounter = 1;
    std::int64_t m_anonymous = 65535;
    std::set<std::int64_t> m_anonymousIds;
    bool m_pixelLimitReached = false;
    bool m_pixelLimitWarned = false;
};

} // namespace HV_DWF_IMPORT
