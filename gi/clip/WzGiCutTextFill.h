#pragma once
// Cut text goes on as its glyph pieces; they are filled the way the whole
// text would have been: shape fonts by the render mode, TrueType fonts by the
// drawing context's text fill mode (and marked as text). The traits are
// restored afterwards, also when the playing throws.

#include <cstdint>

#include "gi/WzGiContext.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTextStyle.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

template <class Play>
void wzGiPlayCutText(WzGiConveyorContext* pContext, const WzGiTextStyle* pStyle, std::int32_t renderMode, Play&& play)
{
    if (!pContext || !pStyle)
    {
        play();
        return;
    }
    WzGiSubEntityTraits& traits = pContext->subEntityTraits();
    const std::int32_t savedFill = traits.fillType();
    const std::uint32_t savedFlags = traits.drawFlags();
    std::int32_t fill;
    if (pStyle->isShxFont())
    {
        fill = renderMode <= 2 ? 2 : 1;
    }
    else
    {
        fill = pContext->giContext().textFillMode() ? 1 : 2;
        traits.setDrawFlags(savedFlags | WzGiGeometrySimplifier::kDrawText);
    }
    const bool fillChanged = fill != savedFill;
    if (fillChanged)
    {
        traits.setFillType(fill);
        pContext->onTraitsModified();
    }
    try
    {
        play();
    }
    catch (...)
    {
        traits.setFillType(savedFill);
        traits.setDrawFlags(savedFlags);
        if (fillChanged) pContext->onTraitsModified();
        throw;
    }
    traits.setFillType(savedFill);
    traits.setDrawFlags(savedFlags);
    if (fillChanged) pContext->onTraitsModified();
}
