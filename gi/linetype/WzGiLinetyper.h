#pragma once
// Linetyper nodes: the conveyor nodes that turn the current linetype of the
// geometry passing through them into dashes, dots, shapes and text. A view's
// vectorizer puts the redirection node into its chain; it owns the classic
// linetyper and, made when a linetype first asks for it, the symbol-based
// one, and connects its sources to the one in use. A linetyper with nothing
// to lay (continuous, unresolved, too small for the view, disabled) takes no
// part: its sources feed its destination directly.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "runtime/objects/WzArray.h"

class WzGiConveyorContext;
class WzGiDeviation;
class WzGiDrawableTraits;
class WzGiLinetypeTraits;

// The state word answered by setLinetype.
enum WzGiLinetyperState : std::uint32_t
{
    kWzGiLinetypeByBlock = 0x8000,
    kWzGiLinetypeByLayer = 0x10000,
    kWzGiLinetypeContinuous = 0x20000,
    kWzGiLinetypeScaleToFit = 0x40000,
    kWzGiLinetypeSymbolBased = 0x100000,
    kWzGiLinetypeTooSmall = 0x200000,
    kWzGiLinetyperDisabled = 0x400000,
    kWzGiLinetyperCacheOn = 0x800000,
    // While any of these is set the linetyper passes geometry through.
    kWzGiLinetypePassThrough = 0x238000,
};

class WzGiLinetyper : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiLinetyper)

    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void setDeviation(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviation(const WzArray<double>& deviations) = 0;
    // The linetype by id with its scale; a pattern shorter than the
    // threshold is drawn continuous. Answers the state word (without the
    // disabled and cache bits).
    virtual std::uint32_t setLinetype(WzDbObjectId linetypeId, double scale, double threshold) = 0;
    virtual WzGiLinetypeTraits& linetypeTraits() = 0;
    virtual void enable() = 0;
    virtual bool enabled() const = 0;
    virtual void disable() = 0;
    // Option 1: circles and arcs are linetyped as true curves; option 2:
    // elliptical arcs and NURBS curves are.
    virtual void setOption1(bool bOn) = 0;
    virtual bool option1() const = 0;
    virtual void setOption2(bool bOn) = 0;
    virtual bool option2() const = 0;
    // The geometry the sources feed while the linetyper works; null while it
    // passes geometry through.
    virtual WzGiConveyorGeometry* optionalGeometry() = 0;
    virtual void enableCache() = 0;
    virtual void disableCache() = 0;
    virtual bool isCacheEnabled() const = 0;
    virtual void clearCache() = 0;
    // Stores the destination without re-pointing the sources.
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiLinetyperPtr = WzSmartPtr<WzGiLinetyper>;

// The symbol-based linetyper's interface.
class WzGiDgLinetyper : public WzGiLinetyper
{
    WZ_RX_DECLARE_MEMBERS(WzGiDgLinetyper)

    virtual WzGiDrawableTraits& dgLinetypeTraits() = 0;
};

using WzGiDgLinetyperPtr = WzSmartPtr<WzGiDgLinetyper>;

class WzGiLinetypeRedir : public WzGiDgLinetyper
{
    WZ_RX_DECLARE_MEMBERS(WzGiLinetypeRedir)

    enum Mode : std::int32_t
    {
        kClassic = 0,
        kSymbolBased = 1,
    };

    virtual void setMode(std::int32_t mode) = 0;
    virtual std::int32_t mode() const = 0;
    virtual WzGiLinetyper* activeLinetyper() const = 0;
};

using WzGiLinetypeRedirPtr = WzSmartPtr<WzGiLinetypeRedir>;

WzRxObjectPtr wzGiCreateLinetyper();
WzRxObjectPtr wzGiCreateLinetypeRedir();
