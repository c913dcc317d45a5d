#pragma once
// The display settings a reference hands its underlay item when it draws:
// contrast, fade and colour flags from the reference, and one entry per
// layer of the item (owned, freed with the settings) in the viewport draw.

#include <cstdint>
#include <vector>

#include "database/objects/WzDbUnderlayItem.h"

struct WzDbUnderlayDrawSettings
{
    WzDbUnderlayDrawSettings() = default;
    WzDbUnderlayDrawSettings(const WzDbUnderlayDrawSettings&) = delete;
    WzDbUnderlayDrawSettings& operator=(const WzDbUnderlayDrawSettings&) = delete;
    ~WzDbUnderlayDrawSettings()
    {
        for (UnderlayLayerEntry*& p : layers) deleteUnderlayLayerEntry(p);
    }

    std::uint8_t contrast = 0;
    std::uint8_t fade = 0;
    bool monochrome = false;
    bool adjustColorForBackground = false;
    std::vector<UnderlayLayerEntry*> layers;
};
