#include "modeler/body/ModelColors.h"

#include "database/entities/WzDbEntity.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/ColoredEntity.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzCmEntityColor.h"

namespace
{
constexpr std::uint32_t kIndexAndTrueColor = ACIS::ColoredEntity::kColorIndexKind | ACIS::ColoredEntity::kTrueColorKind;

// The RGB of the entity's layer colour; the last value when the layer's
// colour is neither true nor an index colour.
std::uint32_t layerRgb(const WzDbEntity* pEntity, std::uint32_t last)
{
    if (!pEntity) return last;
    WzDbObjectPtr pObject;
    if (pEntity->layerId().openObject(pObject, WzDb::kForRead, false) != eOk || !pObject)
        throw WzError(eInvalidInput);
    const WzSmartPtr<WzDbLayerTableRecord> pLayer = checkedCast<WzDbLayerTableRecord>(pObject.get());
    const WzCmColor color = pLayer->color();
    if (color.isByColor()) return color.color() & 0xFFFFFFu;
    if (color.isByACI()) return WzCmEntityColor::indexToRgb(std::uint8_t(color.colorIndex()));
    return last;
}
} // namespace

void applyModelColor(ACIS::File& model, const WzCmColor& color, bool keepOwnColors)
{
    if (color.isByColor())
        model.setColour(std::int32_t(color.color()), color.colorIndex(), kIndexAndTrueColor, keepOwnColors);
    else if (color.isByLayer())
        model.setColour(0, 256, ACIS::ColoredEntity::kColorIndexKind, keepOwnColors);
    else if (color.isByBlock())
        model.setColour(0, 0, ACIS::ColoredEntity::kColorIndexKind, keepOwnColors);
    else if (color.isByACI())
        model.setColour(0, color.colorIndex(), ACIS::ColoredEntity::kColorIndexKind, keepOwnColors);
}

void normalizeModelColors(ACIS::File& model, const WzDbEntity* pEntity)
{
    std::uint32_t rgb = 0;
    // New RGB attributes join the end of the list; they are not coloured
    // records, so the walk passes them by.
    for (std::int32_t i = 0; ACIS::ENTITY* pRecord = model.recordAt(i); ++i)
    {
        auto* pColored = dynamic_cast<ACIS::ColoredEntity*>(pRecord);
        if (!pColored) continue;
        std::int32_t trueColor = 0;
        std::uint16_t index = 0;
        // A subentity given an index colour carries it in its true-colour
        // attribute too, by its method: only a colour by colour is RGB.
        if (pColored->attachedTrueColor(trueColor) &&
            (std::uint32_t(trueColor) >> 24) == WzCmEntityColor::kByColor)
            rgb = std::uint32_t(trueColor) & 0xFFFFFFu;
        else if (pColored->attachedColorIndex(index) && index <= 256)
        {
            if (index == 0) continue;
            rgb = index == 256 ? layerRgb(pEntity, rgb) : WzCmEntityColor::indexToRgb(std::uint8_t(index));
        }
        else
            continue;
        pColored->setColor(std::int32_t(rgb), 0, false, false, ACIS::ColoredEntity::kRgbKind);
    }
}
