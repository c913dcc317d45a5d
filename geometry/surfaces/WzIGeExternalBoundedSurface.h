#pragma once
// The bounded external surface interface: an external surface with the
// contours that bound it.

#include <cstdint>

#include "geometry/surfaces/WzIGeExtSurface.h"

class WzGeCurveBoundary;
class WzGeExternalSurface;
class WzGeSurface;

class WzIGeExternalBoundedSurface : public WzIGeExtSurface
{
public:
    virtual bool isDefined() const = 0;
    virtual void getBaseSurface(WzGeExternalSurface& surface) const = 0;
    virtual bool getBaseSurface(WzGeSurface*& surface) const = 0;
    virtual bool isNurbs() const = 0;
    virtual bool isExternalSurface() const = 0;
    virtual std::int32_t numContours() const = 0;
    virtual void getContours(std::int32_t& count, WzGeCurveBoundary*& contours) const = 0;
    // A new copy, owned by the caller.
    virtual WzIGeExternalBoundedSurface* clone() const = 0;
};
