#pragma once
// The unbounded external surface interface, implemented by the modeler's
// surface adapters.

#include "geometry/surfaces/WzIGeExtSurface.h"

class WzGeSurface;

class WzIGeExternalSurface : public WzIGeExtSurface
{
public:
    virtual bool isNurbs() const = 0;
    virtual bool isDefined() const = 0;
    // False when the object has no library surface of its own.
    virtual bool getBaseSurface(WzGeSurface*& surface) const = 0;
    // A new copy, owned by the caller.
    virtual WzIGeExternalSurface* clone() const = 0;
};
