/*
 * Files the fog and environment image settings and hands them to a renderer through its traits.
 * The filing comes from the generated rows and the description struct, while subSetAttributes
 * reads the same Impl to fill the traits. The image is stored only as a switch and a file name; a
 * texture object is made from them each time the traits are filled with the image on.
 */
#include "database/scene/WzDbRenderEnvironment.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbRenderFiling.h"
#include "gi/WzGiMaterialTextures.h"
#include "gi/WzGiRenderTraits.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbRenderEnvironment, WzDbObject, AcDbRenderEnvironment)
WZ_DB_DEFINE_CREATOR(AcDbRenderEnvironment, &WzDbRenderEnvironment::pseudoConstructor)

namespace
{
WzDbRenderEnvironmentImpl* renderEnvironmentImpl(const WzDbRenderEnvironment* p) noexcept
{
    return static_cast<WzDbRenderEnvironmentImpl*>(WzDbObjectImpl::getImpl(p));
}

// The rows of WzDbRenderEnvironment.fields.def as one visit.
#define WZ_ROWS RenderEnvironmentFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbRenderEnvironment.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct RenderEnvironmentFiledClass
{
    static constexpr const char16_t* kMarker = u"AcDbRenderEnvironment";
    static constexpr WzResult kDxfOutOfOrder = eBadDxfSequence;
    static constexpr const char16_t kNonFiniteName[] = u"Render environment";
    using Impl = WzDbRenderEnvironmentImpl;
    using Rows = RenderEnvironmentFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WzDbRenderEnvironment::WzDbRenderEnvironment(WzDbRenderEnvironmentImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbRenderEnvironment> WzDbRenderEnvironment::createObject() { return wzCreateObjectWithImpl<WzDbRenderEnvironment, WzDbRenderEnvironmentImpl>(); }

WzRxObjectPtr WzDbRenderEnvironment::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_FILED_OBJECT(WzDbRenderEnvironment, WzDbObject, RenderEnvironmentFiledClass)

std::uint32_t WzDbRenderEnvironment::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    requireReadOpen();
    const WzSmartPtr<WzGiRenderEnvironmentTraits> pTo = tryCast<WzGiRenderEnvironmentTraits>(pTraits);
    if (!pTo) return 0;
    const WzDbRenderEnvironmentImpl* p = renderEnvironmentImpl(this);
    pTo->setFogEnabled(p->m_fogEnabled);
    pTo->setFogBackgroundEnabled(p->m_fogBackgroundEnabled);
    // The parts are widened to unsigned 32 bits before the shifts, so the top byte cannot run into
    // a sign bit. The default 128, 128, 128 gives 0x808080 in the low three bytes, with kByColor
    // above them.
    pTo->setFogColor(WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) |
                                     (std::uint32_t(p->m_fogRed) << 16) | (std::uint32_t(p->m_fogGreen) << 8) |
                                     p->m_fogBlue));
    pTo->setNearDistance(p->m_nearDistance);
    pTo->setFarDistance(p->m_farDistance);
    pTo->setFogDensityNear(p->m_fogDensityNear);
    pTo->setFogDensityFar(p->m_fogDensityFar);
    if (!p->m_environmentImageEnabled)
    {
        // Null is passed explicitly so that the traits are told there is no image. Returning here
        // also means that the texture class is needed only when the image is on.
        pTo->setEnvironment(nullptr);
        return 0;
    }
    WzRxClass* pClass = WzGiImageFileTexture::desc();
    // The fog values have already been set when this throws, so the traits are then left partly
    // filled.
    if (!pClass) throw WzError(eNotInitializedYet);
    // The pointer returned by createObject lives to the end of this statement, which keeps the new
    // texture alive until pTexture holds it.
    const WzSmartPtr<WzGiImageFileTexture> pTexture = checkedCast<WzGiImageFileTexture>(pClass->createObject().get());
    pTexture->setSourceFileName(p->m_environmentImageFileName);
    pTo->setEnvironment(pTexture.get());
    return 0;
}
