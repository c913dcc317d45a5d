#pragma once
// A renderer's own loader of textures, which a texture manager asks before
// an entry loads a texture itself.

#include "gi/WzGiMaterialTextures.h"
#include "gi/texture/WzGiMaterialTextureData.h"
#include "runtime/objects/WzRxClass.h"

class WzGiContext;
class WzGiMaterialTextureEntry;

class WzGiMaterialTextureLoaderExt : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiMaterialTextureLoaderExt)

    virtual bool canLoadTexture(const WzGiMaterialTexture* pTexture) = 0;
    virtual void loadTexture(WzGiMaterialTextureDataPtr& data, TextureDeviceInfo info, const WzRxClass* pDataClass,
                             WzGiContext* pContext, WzGiMaterialTextureEntry* pEntry,
                             const WzGiMaterialTexture* pTexture) = 0;
};
using WzGiMaterialTextureLoaderExtPtr = WzSmartPtr<WzGiMaterialTextureLoaderExt>;
