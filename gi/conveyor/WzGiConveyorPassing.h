#pragma once
// A geometry that issues every primitive, unchanged, on the geometry its
// owner names at the time of the call (TOwner::passGeometry()). The
// operations that are no primitives (placeholder, extents, query, glyph
// query, boundary info) keep the base behaviour.

#include "gi/conveyor/WzGiConveyorGeometry.h"

template <class TOwner>
class WzGiConveyorPassingImpl : public WzGiConveyorGeometry
{
public:
    explicit WzGiConveyorPassingImpl(TOwner& owner) : m_owner(owner) {}

#define WZ_GI_PRIMITIVE(name, params, args, Kind, number) \
    void name params override { g().name args; }
#define WZ_GI_PRIMITIVE_DEFAULTED(name, params, args, Kind, number) \
    void name params override { g().name args; }
#include "gi/WzGiPrimitives.def"

private:
    WzGiConveyorGeometry& g() { return m_owner.passGeometry(); }
    TOwner& m_owner;
};
