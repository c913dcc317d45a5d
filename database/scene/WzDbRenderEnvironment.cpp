#include "database/scene/WzDbRenderEnvironment.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbRenderFiling.h"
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
    using Impl = WzDbRenderEnvironmentImpl;
    using Rows = RenderEnvironmentFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};

const char16_t kRenderEnvironmentMarker[] = u"AcDbRenderEnvironment";
} // namespace

WzDbRenderEnvironment::WzDbRenderEnvironment(WzDbRenderEnvironmentImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbRenderEnvironment> WzDbRenderEnvironment::createObject() { return wzCreateObjectWithImpl<WzDbRenderEnvironment, WzDbRenderEnvironmentImpl>(); }

WzRxObjectPtr WzDbRenderEnvironment::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_FILED_OBJECT_DWG(WzDbRenderEnvironment, WzDbObject, RenderEnvironmentFiledClass)

WzResult WzDbRenderEnvironment::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(kRenderEnvironmentMarker))) return eOk;
    return wzfields::readDxfInOrder(pFiler, *renderEnvironmentImpl(this), RenderEnvironmentFieldRows{}) ? eOk : eBadDxfSequence;
}

void WzDbRenderEnvironment::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(kRenderEnvironmentMarker));
    wzfields::writeDxfTable(pFiler, *renderEnvironmentImpl(this), RenderEnvironmentFieldRows{});
}
