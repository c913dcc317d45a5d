#pragma once
// The extension through which a renderer generates procedural textures
// itself, attached to the procedural generator's class.

#include "gi/WzGiMaterialTextures.h"
#include "gi/texture/WzGiTextureRecords.h"
#include "runtime/objects/WzRxClass.h"

class WzGiProceduralGeneratorPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiProceduralGeneratorPE)

    // True when it filled the view.
    virtual bool generate(const WzGiProceduralTexture* pTexture, const BgraImageView& view, double patternScale) = 0;
};
