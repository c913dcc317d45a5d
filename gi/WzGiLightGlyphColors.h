#pragma once
// The colours a view gives the parts of a light's glyph. A view that supplies
// none leaves the light its own built-in colours.

#include "runtime/values/WzCmEntityColor.h"

class WzGiLightGlyphColors
{
public:
    virtual ~WzGiLightGlyphColors() = default;
    // The whole glyph, on or off, and the target line of a point or web light.
    virtual WzCmEntityColor glyphColor() const = 0;
    // A spot light's hotspot cone and axis, and its falloff cone.
    virtual WzCmEntityColor hotspotColor() const = 0;
    virtual WzCmEntityColor falloffColor() const = 0;
    // The attenuation start and end ranges and the illuminance distance.
    virtual WzCmEntityColor startLimitColor() const = 0;
    virtual WzCmEntityColor endLimitColor() const = 0;
    virtual WzCmEntityColor photometricRangeColor() const = 0;
    // The extended light shape.
    virtual WzCmEntityColor shapeColor() const = 0;
    // A web light whose web data loaded, and one whose data did not.
    virtual WzCmEntityColor webLoadedColor() const = 0;
    virtual WzCmEntityColor webUnloadedColor() const = 0;
};
