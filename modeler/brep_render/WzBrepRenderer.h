#pragma once
// Draws a modeler body into a draw context in one of its modes, chosen by a
// flag word (the first set of 4 shaded, 0x10 isolines with given counts,
// 1 isolines, 8 face loops with exact curves, 2 edges), and keeps the
// tessellation settings and an optional render cache.

#include <cstdint>

class WzBrBrep;
class WzGeMatrix3d;
class WzGiCommonDraw;
class WzGiViewportDraw;
struct wrRenderSettings;

class WzBrepRenderer
{
public:
    virtual ~WzBrepRenderer() = default;
    virtual void setBrep(WzBrBrep* pBody) = 0;
    virtual void enableCaching() = 0;
    // clear: also drops the cache.
    virtual void disableCaching(bool clear) = 0;
    virtual bool isCachingEnabled() const = 0;
    // Borrowed, not copied; null draws with the defaults.
    virtual void setSettings(wrRenderSettings* pSettings) = 0;
    virtual wrRenderSettings* getSettings() const = 0;
    // True without flags or body; false for flags with no known mode.
    // counts: the two isoline counts of mode 0x10, or null.
    virtual bool draw(WzGiCommonDraw* pDraw, std::uint32_t flags, const std::int32_t* pCounts) = 0;
    virtual bool drawSilhouettes(WzGiViewportDraw* pDraw) = 0;
    // Moves the cache with the body.
    virtual void transformBy(const WzGeMatrix3d& xfm) = 0;
};
