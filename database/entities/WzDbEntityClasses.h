#pragma once
// Entity classes built as one block of interface and implementation. Each has
// its creation function (createObject: a new object with one reference, open
// for write and newly created) and the function its class descriptor creates
// objects with (pseudoConstructor). Their geometry and operations come with
// each class's own code.

#include "database/curves/WzDbCurve.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"

class WzString;
class WzDbOle2FrameImpl;

#define WZ_DB_ONE_BLOCK_MEMBERS(ClassName)                 \
    WZ_RX_DECLARE_MEMBERS(ClassName)                       \
    static WzSmartPtr<ClassName> createObject();           \
    static WzRxObjectPtr pseudoConstructor();              \
                                                           \
protected:                                                 \
    explicit ClassName(ClassName##Impl* pImpl) noexcept;   \
                                                           \
public:

class WzDbOle2Frame : public WzDbOleFrame
{
    WZ_DB_ONE_BLOCK_MEMBERS(WzDbOle2Frame)
};

#undef WZ_DB_ONE_BLOCK_MEMBERS
