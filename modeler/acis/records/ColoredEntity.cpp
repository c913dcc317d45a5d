/*
 * Finds, sets and removes the colours a record carries as attributes on its chain. Queries and
 * edits walk a copy of the chain, so an attribute can be deleted without upsetting the loop that
 * found it. Edits sort the attributes into kind bits, which callers combine into masks, and delete
 * through one helper that keeps the file's record list and the chain in step.
 */
#include "modeler/acis/records/ColoredEntity.h"

#include <unordered_set>
#include <vector>

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/attributes/AcisColorAttributes.h"

namespace ACIS
{
namespace
{
// The attributes of the chain in order, each once (a damaged chain ends
// where it meets itself).
std::vector<Attrib*> attributeChain(const ENTITY& owner)
{
    std::vector<Attrib*> chain;
    std::unordered_set<const Attrib*> seen;
    // The insert fails for an attribute already met, which ends the walk when next links form a
    // loop. A next record that is no Attrib ends it too, through the cast.
    for (Attrib* p = owner.firstAttribute(); p && seen.insert(p).second;)
    {
        chain.push_back(p);
        p = dynamic_cast<Attrib*>(p->nextAttrib().get());
    }
    return chain;
}

template <class T>
const T* firstOfClass(const ENTITY& owner)
{
    for (Attrib* p : attributeChain(owner))
        if (const auto* pFound = dynamic_cast<const T*>(p)) return pFound;
    return nullptr;
}

// One bit per colour class; 0 for an attribute that is no colour, so it matches no mask.
std::uint32_t colorKindOf(const Attrib* p)
{
    if (dynamic_cast<const Adesk_attached_color*>(p)) return ColoredEntity::kColorIndexKind;
    if (dynamic_cast<const Adesk_attached_truecolor*>(p)) return ColoredEntity::kTrueColorKind;
    if (dynamic_cast<const AttribST_attached_rgb_color*>(p)) return ColoredEntity::kRgbKind;
    return 0;
}
} // namespace

std::vector<Attrib*> ColoredEntity::attributeList() const
{
    return attributeChain(*this);
}

bool ColoredEntity::attachedColorIndex(std::uint16_t& index) const
{
    const auto* p = firstOfClass<Adesk_attached_color>(*this);
    if (!p) return false;
    index = p->colorIndex();
    return true;
}

bool ColoredEntity::attachedTrueColor(std::int32_t& color) const
{
    const auto* p = firstOfClass<Adesk_attached_truecolor>(*this);
    if (!p) return false;
    color = p->trueColor();
    return true;
}

bool ColoredEntity::attachedRgb(double& red, double& green, double& blue) const
{
    const auto* p = firstOfClass<AttribST_attached_rgb_color>(*this);
    if (!p) return false;
    p->getRgb(red, green, blue);
    return true;
}

bool ColoredEntity::hasColor(std::uint32_t kinds) const
{
    for (Attrib* p : attributeChain(*this))
        if (colorKindOf(p) & kinds) return true;
    return false;
}

void ColoredEntity::deleteAttribute(Attrib* pAttrib)
{
    // The slot and the links are cleared while the attribute still exists: detaching reads its
    // owner and neighbours, and nothing may point at it after the delete.
    if (File* pFile = acisFile()) pFile->clearRecordSlot(pAttrib);
    detachAttribute(pAttrib);
    delete pAttrib;
}

bool ColoredEntity::removeColor(std::uint32_t kinds)
{
    bool removed = false;
    for (Attrib* p : attributeChain(*this))
        if (colorKindOf(p) & kinds)
        {
            deleteAttribute(p);
            removed = true;
        }
    return removed;
}

bool ColoredEntity::setColor(std::int32_t trueColor, std::uint16_t colorIndex, bool removeOthers, bool keepIfColored,
                             std::uint32_t kinds)
{
    // An RGB colour alone does not count as coloured here, so the call goes on.
    if (keepIfColored && hasColor(kColorIndexKind | kTrueColorKind)) return false;
    // Kinds not named start as done, so they are neither updated nor made. With kinds 3 this gives
    // 4: an RGB attribute already there falls through to the removeOthers branch.
    std::uint32_t done = ~kinds & (kColorIndexKind | kTrueColorKind | kRgbKind);
    int removed = 0;
    for (Attrib* p : attributeChain(*this))
    {
        const std::uint32_t kind = colorKindOf(p);
        if (!kind) continue;
        if (kind == kColorIndexKind && !(done & kColorIndexKind))
        {
            static_cast<Adesk_attached_color*>(p)->setColorIndex(colorIndex);
            done |= kColorIndexKind;
        }
        else if (kind == kTrueColorKind && !(done & kTrueColorKind))
        {
            static_cast<Adesk_attached_truecolor*>(p)->setTrueColor(trueColor);
            done |= kTrueColorKind;
        }
        else if (kind == kRgbKind && !(done & kRgbKind))
        {
            static_cast<AttribST_attached_rgb_color*>(p)->setRgbFromPacked(trueColor);
            done |= kRgbKind;
        }
        else if (removeOthers)
        {
            // Reached by a kind not named and by a second attribute of a kind already set.
            deleteAttribute(p);
            ++removed;
        }
    }
    // A bit still clear means the chain had no such attribute; the new one goes to its end.
    if (!(done & kColorIndexKind)) attachAttribute(new Adesk_attached_color(acisFile(), colorIndex));
    if (!(done & kTrueColorKind)) attachAttribute(new Adesk_attached_truecolor(acisFile(), trueColor));
    if (!(done & kRgbKind)) attachAttribute(new AttribST_attached_rgb_color(acisFile(), trueColor));
    return removed > 0;
}
} // namespace ACIS
