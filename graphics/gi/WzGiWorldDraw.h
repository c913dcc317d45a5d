#pragma once
// What a drawable draws into: the world draw context with its geometry and
// traits. Only the primitives the database's own drawing needs so far are
// declared; the rest join them with the graphics interface.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzGiDrawable;
class WzGiSubEntityTraits;

class WzGiWorldGeometry
{
public:
    virtual ~WzGiWorldGeometry() = default;
    virtual void polyline(std::uint32_t count, const WzGePoint3d* pPoints) = 0;
    virtual void polygon(std::uint32_t count, const WzGePoint3d* pPoints) = 0;
    virtual void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) = 0;
    // Draws a nested drawable into the same context.
    virtual void draw(WzGiDrawable* pDrawable) = 0;
};

class WzGiWorldDraw
{
public:
    virtual ~WzGiWorldDraw() = default;
    virtual WzGiWorldGeometry& geometry() = 0;
    virtual WzGiSubEntityTraits& subEntityTraits() = 0;
    // True once the drawing should stop.
    virtual bool regenAbort() const { return false; }
};
