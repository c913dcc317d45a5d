#pragma once
// The base of faces and edges, whose colours live in attributes of their
// chain: a colour index (kind 1), a true colour (2) and an RGB colour (4).
// No fields of its own.

#include <cstdint>
#include <vector>

#include "modeler/acis/records/ENTITYPatTemplate.h"

namespace ACIS
{
class ColoredEntity : public ENTITYPatTemplate
{
public:
    enum ColorKind : std::uint32_t
    {
        kColorIndexKind = 1,
        kTrueColorKind = 2,
        kRgbKind = 4,
    };

    using ENTITYPatTemplate::ENTITYPatTemplate;

    // The value of the first attribute of the kind in the chain; false
    // (the output unchanged) without one.
    virtual bool attachedColorIndex(std::uint16_t& index) const;
    virtual bool attachedTrueColor(std::int32_t& color) const;
    virtual bool attachedRgb(double& red, double& green, double& blue) const;
    // Sets the kinds named on the attributes there are, in chain order, and
    // makes the missing ones (the RGB one from the true colour as
    // 0xRRGGBB); with removeOthers the colour attributes left over are
    // removed. Nothing when keepIfColored and an index or true colour is
    // there. True when some attribute was removed.
    virtual bool setColor(std::int32_t trueColor, std::uint16_t colorIndex, bool removeOthers, bool keepIfColored,
                          std::uint32_t kinds);
    virtual bool hasColor(std::uint32_t kinds) const;
    // Removes (and deletes) every colour attribute of the kinds named.
    virtual bool removeColor(std::uint32_t kinds);

protected:
    // The attributes of the chain in order, each once.
    std::vector<Attrib*> attributeList() const;
    // Takes the attribute out of the chain and the model and deletes it.
    void deleteAttribute(Attrib* pAttrib);
};
} // namespace ACIS
