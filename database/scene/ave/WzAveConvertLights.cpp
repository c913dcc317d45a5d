/*
 * Walks the drawing's legacy lights one at a time, builds a light entity from each and appends it
 * to model space. Settings are copied first, then the light type decides which geometry and
 * attenuation limits apply. The source reference is erased as the last step, so an error thrown
 * earlier leaves that reference in place.
 */
#include "database/scene/ave/WzAveConvertLights.h"

#include <cmath>

#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbCommandContext.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbLight.h"
#include "database/scene/ave/WzAveLight.h"
#include "database/scene/ave/WzAveModuleImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzCmColor.h"

std::int16_t wzAveConvertedShadowMapSize(std::uint16_t size) noexcept
{
    // Clearing the lowest set bit leaves 0 only for a power of two: 1024 & 1023 is 0, so 1024 is
    // kept, while 100 & 99 is 96 and gives 128. The 4096 limit also keeps the cast within 16
    // signed bits.
    const bool powerOfTwo = size != 0 && (size & (size - 1)) == 0;
    return powerOfTwo && size >= 64 && size <= 4096 ? static_cast<std::int16_t>(size) : 128;
}

namespace
{
// A real held to a byte: softness of any size or none at all stays in range.
std::uint8_t aveConvertByte(double value)
{
    // Written as a negated test so that NaN gives 0 too; casting NaN to an integer would be
    // undefined.
    if (!(value > 0.0)) return 0;
    return value >= 255.0 ? 255 : static_cast<std::uint8_t>(value);
}

void convertAveLight(WzDbDatabase* pDb, const WzAveLight& ave)
{
    const WzSmartPtr<WzDbBlockTableRecord> pModel =
        checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
    const WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbLight);
    const WzRxObjectPtr pNew = pClass ? pClass->createObject() : WzRxObjectPtr();
    if (!pNew) throw WzError(eNotInitializedYet);
    const WzDbLightPtr pLight = checkedCast<WzDbLight>(pNew.get());
    pLight->setName(ave.name());
    pLight->setIntensity(ave.intensity());
    // Red sits in the lowest byte: 0x00FF8040 gives red 64, green 128 and blue 255.
    const std::uint32_t packed = ave.color();
    WzCmColor color;
    color.setRGB(static_cast<std::uint8_t>(packed & 0xFF), static_cast<std::uint8_t>((packed >> 8) & 0xFF),
                 static_cast<std::uint8_t>((packed >> 16) & 0xFF));
    pLight->setLightColor(color);
    LightShadowSettings shadow;
    shadow.shadowsOn = ave.castsShadows();
    shadow.shadowByteValue = aveConvertByte(ave.shadowSoftness());
    shadow.shadowFlag = false;
    shadow.shadowMode = ave.shadowMapFlag() ? 1 : 0;
    shadow.shadowMapSize = wzAveConvertedShadowMapSize(ave.shadowMapSize());
    shadow.shadowShortValue = 16;
    shadow.shapeKind = 4;
    pLight->setShadowSettings(shadow);
    LightAttenuation attenuation;
    attenuation.attenuationType = ave.attenuation();
    attenuation.useLimits = false;
    attenuation.startLimit = 0.2;
    attenuation.endLimit = 1.2;
    // The type numbers differ between the two sides: 1 stays 1, 2 becomes 3 and everything else
    // becomes 2. Cone angles are doubled, so a hotspot of 20 is stored as 40.
    switch (ave.lightType())
    {
    case 1:
        pLight->setLightType(1);
        pLight->setLightDirection(ave.direction());
        attenuation.startLimit = 1.0;
        attenuation.endLimit = 10.0;
        break;
    case 2:
        pLight->setLightType(3);
        pLight->setPosition(ave.position());
        pLight->setTargetLocation(ave.target());
        pLight->setHotspotAndFalloff(2.0 * ave.hotspot(), 2.0 * ave.falloff());
        break;
    default:
        pLight->setLightType(2);
        pLight->setPosition(ave.position());
        pLight->setTargetLocation(ave.position());
        break;
    }
    // Set only after the switch, because type 1 replaces the default limits there.
    pLight->setAttenuation(attenuation);
    pLight->applyDatabaseDefaults(pModel->database(), true);
    pModel->appendEntity(pLight.get());
    ave.sourceId().openOrThrow(WzDb::kForWrite)->erase(true);
}
} // namespace

void wzConvertOldLights(WzEdCommandContext* pContext)
{
    auto* pDbContext = dynamic_cast<WzDbCommandContext*>(pContext);
    // The cast gives null for a null context as well as for one of another kind.
    if (!pDbContext) rxThrowNotThatKindOfClass(pContext, WzEdCommandContext::desc());
    WzDbDatabase* pDb = pDbContext->database();
    for (const WzRxArrayIteratorPtr it = WzAveModuleImpl::newAveLightIterator(pDb); !it->done(); it->next())
        convertAveLight(pDb, *checkedCast<WzAveLight>(it->object().get()));
}
