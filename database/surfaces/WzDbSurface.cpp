// The surface entity: its creation, isoline counts, record (the modeler part
// shared with the other modeler-geometry entities, then its own counts), its
// drawing and transform, and the load step that turns a surface saved for
// an older release back into the NURBS surface it was.

#include "database/surfaces/WzDbSurface.h"

#include <vector>

#include "database/filing/WzDbFiledClass.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/surfaces/WzDbNurbSurface.h"
#include "database/surfaces/WzDbSurfaceImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeSettings.h"
#include "gi/WzGiTraitsGuards.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_CREATOR(AcDbSurface, (&wzCreateObjectWithImpl<WzDbSurface, WzDbSurfaceImpl>))
WZ_DB_DEFINE_MEMBERS(WzDbSurface, WzDbEntity, AcDbSurface)

WzDbSurface::WzDbSurface(WzDbSurfaceImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbSurface> WzDbSurface::createObject()
{
    return wzCreateObjectWithImpl<WzDbSurface, WzDbSurfaceImpl>();
}

namespace
{
WzDbSurfaceImpl& surfaceRecord(const WzDbObject* pObject)
{
    return *static_cast<WzDbSurfaceImpl*>(WzDbObjectImpl::getImpl(pObject));
}

#define WZ_ROWS SurfaceFieldRows
#define WZ_ROWS_TABLE "database/surfaces/WzDbSurface.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct SurfaceFiledClass
{
    using Impl = WzDbSurfaceImpl;
    using Rows = SurfaceFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbSurface";
    // Groups of no row are passed over and counted (the record was read
    // short).
    static void otherGroup(WzDbSurface*, WzDbSurfaceImpl&, WzDbDxfFiler* pFiler, int) { pFiler->passOverGroup(); }
    // The body comes first, as the modeler entities file it.
    static WzResult readBeforeRows(WzDbSurface* pSelf, WzDbDwgFiler* pFiler)
    {
        return wzReadModelerPartDwg(pFiler, surfaceRecord(pSelf));
    }
    static WzResult readBeforeRows(WzDbSurface* pSelf, WzDbDxfFiler* pFiler)
    {
        return wzReadModelerPartDxf(pFiler, surfaceRecord(pSelf));
    }
    static void writeBeforeRows(const WzDbSurface* pSelf, WzDbDwgFiler* pFiler)
    {
        wzWriteModelerPartDwg(pFiler, *wzcurves::readable<WzDbSurfaceImpl>(pSelf));
    }
    static void writeBeforeRows(const WzDbSurface* pSelf, WzDbDxfFiler* pFiler)
    {
        wzWriteModelerPartDxf(pFiler, *wzcurves::readable<WzDbSurfaceImpl>(pSelf));
    }
};

constexpr std::uint32_t kSurfaceSatForm = 0x1000000;
// The traits' draw flag under which the body draws as a surface.
constexpr std::uint32_t kSurfaceDrawFlag = 0x1;
constexpr std::uint32_t kSurfaceSabForm = 0x2000000;

// The creator of the modeler's bodies, loading the modeler on first need;
// null without the modeler.
WzSmartPtr<WzModelerGeometryCreator> surfaceBodyCreator()
{
    const WzRxObjectPtr pService = modelerCreator();
    const auto* pClass = dynamic_cast<const WzRxClass*>(pService.get());
    if (!pClass) return WzSmartPtr<WzModelerGeometryCreator>();
    return tryCast<WzModelerGeometryCreator>(rxCreateObjectOf(pClass).get());
}

// The round-trip record a NURBS surface leaves on the plain surface that
// stands for it in an older file.
const WzString kSurfaceRoundTripKey(u"ACAD_XREC_ROUNDTRIP");
const WzString kNurbsDataMark(u"AcadNurbSurfaceData");
const WzString kDecomposedTypeMark(u"AcadModlrDecomposedType");
const WzString kDecomposedChecksumMark(u"AcadModlrDecomposedChecksum");

struct NurbsRoundTrip
{
    bool typeSeen = false;
    bool checksumSeen = false;
    std::int32_t type = 0;
    WzArray<std::uint8_t> data;
    WzString text;
};

// What the record holds; false when it is no NURBS surface's record.
bool readNurbsRoundTrip(const WzResBuf* pChain, NurbsRoundTrip& out)
{
    if (!pChain || pChain->typeCode() != 102 || pChain->stringValue() != kNurbsDataMark) return false;
    for (WzResBufPtr p = pChain->next(); p; p = p->next())
    {
        switch (p->typeCode())
        {
        case 1: out.text = p->stringValue(); break;
        case 90:
            if (out.typeSeen) out.type = p->int32Value();
            break;
        case 102:
            if (p->stringValue() == kDecomposedTypeMark) out.typeSeen = true;
            if (p->stringValue() == kDecomposedChecksumMark) out.checksumSeen = true;
            break;
        case 310: out.data = p->binaryChunkValue(); break;
        default: break;
        }
    }
    return true;
}
} // namespace

std::uint16_t WzDbSurface::uIsolineCount() const { return surfaceRecord(this).m_uIsolines; }
void WzDbSurface::setUIsolineCount(std::uint32_t count) { surfaceRecord(this).m_uIsolines = std::uint16_t(count); }
std::uint16_t WzDbSurface::vIsolineCount() const { return surfaceRecord(this).m_vIsolines; }
void WzDbSurface::setVIsolineCount(std::uint32_t count) { surfaceRecord(this).m_vIsolines = std::uint16_t(count); }

WZ_FILED_DWG(WzDbSurface, WzDbEntity, SurfaceFiledClass)
WZ_FILED_DXF(WzDbSurface, WzDbEntity, SurfaceFiledClass)

WzDbObjectPtr WzDbSurface::subDecomposeForSave(int version, WzDbObjectId& replacementId, bool& exchangeXData)
{
    replacementId = WzDbObjectId();
    exchangeXData = false;
    static_cast<void>(replaceModelerEntityForR12(this, version));
    return WzDbObjectPtr();
}

bool WzDbSurface::subWorldDraw(WzGiWorldDraw* pWd)
{
    requireReadOpen();
    if (!pWd) return true;
    // The body draws as a surface for the call only; flags that already
    // had the bit are left as they are.
    WzGiTraitsRestorer restorer(nullptr, &pWd->subEntityTraits(), false);
    restorer.addDrawFlags(kSurfaceDrawFlag);
    const bool result = surfaceRecord(this).worldDrawBody(this, pWd);
    restorer.restore();
    return result;
}

WzResult WzDbSurface::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    requireReadOpen();
    return surfaceRecord(this).explodeBody(this, entities);
}

WzResult WzDbSurface::transformSurfaceBody(const WzGeMatrix3d& xform)
{
    // A matrix that flattens the body, or one that would stretch it out of
    // shape, is refused as the other modeler entities refuse it, before
    // anything moves.
    if (const WzResult refused = WzDbModelerGeometryImpl::bodyTransformRefusal(xform); refused != eOk)
        return refused;
    WzDbSurfaceImpl& r = *wzcurves::writable<WzDbSurfaceImpl>(this);
    WzStreamBuf* pModel = r.m_pModelData.get();
    if (!pModel || pModel->size() == 0) return eOk;
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = surfaceBodyCreator();
    if (!pCreator) return eNotApplicable;
    std::vector<WzModelerGeometryPtr> bodies;
    pModel->rewind();
    const WzResult read = pCreator->readBodiesFromStream(bodies, pModel, true);
    pModel->rewind();
    if (read != eOk || bodies.empty()) return eNotApplicable;
    for (const WzModelerGeometryPtr& pBody : bodies) pBody->transformBy(xform);
    const WzMemoryStreamPtr pOut = newMemoryStream(4096);
    if (pCreator->writeBodiesToStream(bodies, pOut.get(), wzmodeler::isSab(pModel) ? kSurfaceSabForm : kSurfaceSatForm, true) !=
            eOk ||
        pOut->size() == 0)
        return eNotApplicable;
    pOut->rewind();
    r.m_pModelData = WzStreamBufPtr(pOut.get());
    r.dropCachedGraphics();
    return eOk;
}

WzResult WzDbSurface::subTransformBy(const WzGeMatrix3d& xform)
{
    const WzResult result = transformSurfaceBody(xform);
    if (result == eOk) transformXData(this, xform);
    return result;
}

void WzDbSurfaceImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbModelerGeometryImpl::restoreAfterLoad(pObject, format, version);
    // Only a plain surface stands for a NURBS surface.
    auto* pSurface = dynamic_cast<WzDbSurface*>(pObject);
    if (!pSurface || pObject->dynamicClass() != WzDbSurface::desc() || m_extDictId.isNull()) return;
    WzDbObjectPtr pOpened;
    if (m_extDictId.openObject(pOpened, WzDb::kForRead, false) != eOk) return;
    const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pOpened.get());
    if (!pDict) return;
    const WzSmartPtr<WzDbXrecord> pRecord = tryCast<WzDbXrecord>(pDict->openAt(kSurfaceRoundTripKey, WzDb::kForRead).get());
    if (!pRecord) return;
    WzResult status = eOk;
    const WzResBufPtr pChain = pRecord->dataChain(&status);
    NurbsRoundTrip roundTrip;
    if (status != eOk || !readNurbsRoundTrip(pChain.get(), roundTrip)) return;
    if (!roundTrip.typeSeen || roundTrip.type != 1) return;
    const WzSmartPtr<WzDbNurbSurface> pNurbs = WzDbNurbSurface::createObject();
    // The surface gives its place up only once the NURBS surface has read
    // its copy whole: a replacement half made would lose it.
    if (pNurbs->takePlaceOf(pSurface, version, true) != eOk) return;
    pNurbs->setRoundTripData(roundTrip.typeSeen, roundTrip.checksumSeen, roundTrip.data, roundTrip.text);
}
