#pragma once
// The texture mapping a renderer keeps for one drawable: a mapper entry for
// the first material channel, built from the material traits, the
// drawable's own mapper and its object matrix or extents, with what it was
// built from so that the renderer can tell whether to build it again. The
// render item does the same for all eight channels.

#include <cstdint>

#include "gi/texture/WzGiMapperItemEntry.h"

struct WzGiMaterialTraitsData;
struct WzGiMaterialMapRecord;

// Channel 0 to 7 of the material traits: its map (null for none) and
// whether the traits' channel word has its bit.
const WzGiMaterialMapRecord* wzGiMaterialChannelMap(const WzGiMaterialTraitsData& traits, int channel) noexcept;
bool wzGiMaterialChannelPresent(const WzGiMaterialTraitsData& traits, int channel) noexcept;

class WzGiMapperItem : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiMapperItem)

    // Channel set-up of the first channel: with the drawable's mapper and
    // the object matrix, with the mapper, with the matrix, or from the
    // traits alone. A channel the traits lack releases its entry.
    virtual void setChannelWithMapperAndObject(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits,
                                               const WzGeMatrix3d& object) = 0;
    virtual void setChannelWithMapper(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits) = 0;
    virtual void setChannelWithObject(const WzGiMaterialTraitsData& traits, const WzGeMatrix3d& object) = 0;
    virtual void setChannel(const WzGiMaterialTraitsData& traits) = 0;
    virtual WzGiMapperItemEntryPtr entry() const = 0;
    // The channel set-ups that also record what they were built from.
    virtual void setMapping(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits,
                            const WzGeMatrix3d& object, const void* pKey) = 0;
    virtual void setMapping(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits,
                            const void* pKey) = 0;
    virtual void setMapping(const WzGiMaterialTraitsData& traits, const WzGeMatrix3d& object, const void* pKey) = 0;
    virtual void setMapping(const WzGiMaterialTraitsData& traits, const void* pKey) = 0;
    virtual void setObjectMatrix(const WzGeMatrix3d& m, bool update) = 0;
    virtual void setObjectExtents(const WzGeExtents3d& extents, bool update) = 0;
    virtual void setObjectPoints(std::int32_t count, const WzGePoint3d* pPoints, bool update) = 0;
    virtual void setObjectTransform(const WzGeMatrix3d& m, bool update) = 0;
    virtual void setModelTransform(const WzGeMatrix3d& m, bool update) = 0;
    virtual bool isSameMatrix(const WzGeMatrix3d& m) const = 0;
    virtual bool isSameMapping(const WzGiMapperRecord* pMapper, const void* pKey, const WzGeMatrix3d& m) const = 0;
    virtual bool isSameMapping(const WzGiMapperRecord* pMapper, const void* pKey) const = 0;
    virtual bool isSameKeyAndMatrix(const void* pKey, const WzGeMatrix3d& m) const = 0;
    virtual bool isSameKey(const void* pKey) const = 0;
    virtual bool hasSeparateMappers() const = 0;
    virtual bool fitsObjectExtents() const = 0;
    virtual bool fitsObjectMatrix() const = 0;
    virtual bool needsVertexData() const = 0;
    virtual bool takesInputOrigin() const = 0;
    virtual void setInputOrigin(const WzGePoint3d& origin) = 0;
    virtual void setInputOriginFromPoints(std::int32_t count, const WzGePoint3d* pPoints) = 0;
    virtual void setInputTransform(const WzGeMatrix3d& m, bool onlyIfOrigin) = 0;
};
using WzGiMapperItemPtr = WzSmartPtr<WzGiMapperItem>;

class WzGiMapperRenderItem : public WzGiMapperItem
{
    WZ_RX_DECLARE_MEMBERS(WzGiMapperRenderItem)

    static constexpr int kChannelCount = 7;
    // Channels 1 to 7 (any other: 28 "Invalid index").
    virtual void setChannelWithMapperAndObject(int channel, const WzGiMapperRecord* pMapper,
                                               const WzGiMaterialTraitsData& traits, const WzGeMatrix3d& object) = 0;
    virtual void setChannelWithMapper(int channel, const WzGiMapperRecord* pMapper,
                                      const WzGiMaterialTraitsData& traits) = 0;
    virtual void setChannelWithObject(int channel, const WzGiMaterialTraitsData& traits,
                                      const WzGeMatrix3d& object) = 0;
    virtual void setChannel(int channel, const WzGiMaterialTraitsData& traits) = 0;
    virtual WzGiMapperItemEntryPtr channelEntry(int channel) const = 0;

    using WzGiMapperItem::setChannel;
    using WzGiMapperItem::setChannelWithMapper;
    using WzGiMapperItem::setChannelWithMapperAndObject;
    using WzGiMapperItem::setChannelWithObject;
};
using WzGiMapperRenderItemPtr = WzSmartPtr<WzGiMapperRenderItem>;

WzRxObjectPtr wzGiCreateMapperItem();
WzRxObjectPtr wzGiCreateMapperRenderItem();
