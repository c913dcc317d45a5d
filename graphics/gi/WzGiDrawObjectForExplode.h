#pragma once
// Explode collectors: drawing contexts that turn what a drawable draws into
// new, non-resident entities. The collectors themselves come with the
// graphics conveyor, which registers a factory for them; until one is
// registered nothing explodes by drawing.

#include <cstdint>
#include <memory>

#include "runtime/WzArray.h"
#include "runtime/WzRxObject.h"

class WzGiDrawable;

class WzGiDrawObjectForExplode
{
public:
    enum Kind : std::uint8_t
    {
        kPlain = 0,     // for saving to version codes above 16
        kGeometry = 1,  // only geometry entities result
        kAsR12 = 2,     // entities a version code 16 drawing holds
    };
    // Makes a collector of a kind for drawables of a database (an opaque
    // object the collector's drawing context binds to); deviation is the
    // curve tessellation of the R12 collector.
    using Factory = std::unique_ptr<WzGiDrawObjectForExplode> (*)(Kind kind, WzRxObject* pDatabase,
                                                                   double deviation);

    virtual ~WzGiDrawObjectForExplode() = default;
    // Draws the drawable and appends the entities made to the array: 0 when
    // the array grew, 153 "Can not explode entity" otherwise (also when
    // anything was thrown while drawing).
    virtual WzResult explodeEntity(WzGiDrawable* pDrawable, WzArray<WzRxObjectPtr>& entities) = 0;

    // The registered factory (null while none is).
    static Factory factory() noexcept { return s_factory; }
    static void setFactory(Factory factory) noexcept { s_factory = factory; }
    // A collector of the kind, or null while no factory is registered.
    static std::unique_ptr<WzGiDrawObjectForExplode> create(Kind kind, WzRxObject* pDatabase, double deviation = 0.0)
    {
        return s_factory ? s_factory(kind, pDatabase, deviation) : nullptr;
    }

private:
    static inline Factory s_factory = nullptr;
};
