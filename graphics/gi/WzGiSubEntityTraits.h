#pragma once
// Traits a drawable hands to the graphics system before it draws. Only the
// part the database's attribute step fills is declared so far; the traits'
// getters and the other setters join them with the graphics interface.
// Object ids travel as their stubs, which the graphics side never looks into.

#include <cstdint>

#include "runtime/WzCmEntityColor.h"
#include "runtime/WzRxObject.h"

class WzDbStub;
class WzMaterialMapping;

class WzGiDrawableTraits : public WzRxObject
{
protected:
    WzGiDrawableTraits() = default;
};

class WzGiSubEntityTraits : public WzGiDrawableTraits
{
public:
    // Bits of the flag word: what the traits want beyond the plain ones.
    enum TraitsFlags : std::uint32_t
    {
        kWantsPlotStyleName = 0x01,
        kWantsMaterial = 0x02,  // material, mapping and shadow flags
    };

    virtual void setTrueColor(const WzCmEntityColor& color) = 0;
    virtual void setLayer(WzDbStub* pLayerId) = 0;
    virtual void setLineType(WzDbStub* pLinetypeId) = 0;
    virtual void setLineWeight(int lineweight) = 0;
    virtual void setLineTypeScale(double scale) = 0;
    virtual void setThickness(double thickness) = 0;
    // Type 0 ByLayer, 1 ByBlock, 3 named (with the id); other types without id.
    virtual void setPlotStyleName(int type, WzDbStub* pId) = 0;
    virtual void setMaterial(WzDbStub* pMaterialId) = 0;
    // Null for no mapping; the traits copy what they keep.
    virtual void setMapper(const WzMaterialMapping* pMapping) = 0;
    virtual void setVisualStyle(WzDbStub*) {}
    virtual void setTransparency(std::uint32_t) {}
    // Bit 0 does not cast shadows, bit 1 does not receive them.
    virtual void setShadowFlags(std::uint32_t) {}
    // What the traits want filled (TraitsFlags).
    virtual std::uint32_t traitsFlags() const { return 0; }

protected:
    WzGiSubEntityTraits() = default;
};
