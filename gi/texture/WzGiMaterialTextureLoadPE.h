#pragma once
// Notices of texture file loads, through an extension attached to the
// texture entry class (a host that reports missing textures).

#include "runtime/objects/WzRxClass.h"

class WzDbDatabase;
class WzString;

class WzGiMaterialTextureLoadPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiMaterialTextureLoadPE)

    virtual void startTextureLoading(const WzString& fileName, WzDbDatabase* pDatabase) = 0;
    virtual void textureLoaded(const WzString& fileName, WzDbDatabase* pDatabase) = 0;
    virtual void textureLoadingFailed(const WzString& fileName, WzDbDatabase* pDatabase) = 0;
};
