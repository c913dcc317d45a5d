#pragma once
// Explode collectors: drawing contexts that turn what a drawable draws into
// new, non-resident entities. The collectors themselves come with the
// graphics conveyor, which registers a factory for them; until one is
// registered nothing explodes by drawing.

#include <cstdint>
#include <memory>

#include "runtime/objects/WzArray.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxObject.h"

class WzGiDrawable;

class WzGiDrawObjectForExplode
{
public:
    enum Kind : std::uint8_t
    {
        kPlain = 0,     // for saving to version codes above 16
        kGeometry = 1,  // only geometry entities result
        kAsR12 = 2,     // entities a version code 16 drawing holds
        kDimension = 3,         // a dimension's block without its definition points
        kMText = 4,             // styled text becomes single-line text in one text style
        kMTextGeometry = 5,     // the same, the text style looked up or created
        kLeader = 6,            // NURBS curves become splines
        kHatch = 7,             // the hatch's own shells
        kPolylineGeometry = 8,  // segments become lines, wide segments 2D solids
        kBlockRefGeometry = 9,  // block properties handed down, clip honoured
        kViewportGeometry = 10, // as the block reference's, elliptical arcs kept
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

    // Settings a caller may give between creation and explodeEntity; the
    // collectors that do not use one ignore it.
    // The regeneration type the drawable sees (5, explode, by default).
    virtual void setRegenType(std::int32_t /*regenType*/) {}
    // The viewport whose scale the drawable draws for.
    virtual void setViewportId(const WzDbObjectId& /*viewportId*/) {}
    // The text style single-line text takes (the MText kinds).
    virtual void setTextStyleId(const WzDbObjectId& /*textStyleId*/) {}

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
