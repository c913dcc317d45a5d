#pragma once
// A material item with seven more texture entries, one per channel a
// renderer assigns.

#include "gi/texture/WzGiMaterialItem.h"

class WzGiMaterialRenderItem : public WzGiMaterialItem
{
    WZ_RX_DECLARE_MEMBERS(WzGiMaterialRenderItem)

    static constexpr int kChannelCount = 7;
    // Channels 1 to 7; WzError_InvalidIndex for any other.
    virtual WzGiMaterialTextureEntryPtr channelEntry(int channel) const = 0;
    virtual WzGiMaterialTextureEntryPtr createChannelEntry(int channel) = 0;
    virtual void removeChannelEntry(int channel) = 0;
    virtual bool hasChannelEntry(int channel) const = 0;
};

WzRxObjectPtr wzGiCreateMaterialRenderItem();
