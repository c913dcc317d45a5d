#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbCurvePath.h"
#include "database/scene/WzDbNamedPath.h"
#include "database/scene/WzDbPathFiling.h"
#include "database/scene/WzDbPointPath.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbNamedPath, WzDbObject, WzDbNamedPath)
WZ_DB_DEFINE_MEMBERS(WzDbCurvePath, WzDbNamedPath, AcDbCurvePath)
WZ_DB_DEFINE_MEMBERS(WzDbPointPath, WzDbNamedPath, AcDbPointPath)
WZ_DB_DEFINE_CREATOR(AcDbCurvePath, &WzDbCurvePath::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(AcDbPointPath, &WzDbPointPath::pseudoConstructor)

namespace
{
using CurvePathVersion = wzpaths::PathVersion<WzDbCurvePathImpl>;
using PointPathVersion = wzpaths::PathVersion<WzDbPointPathImpl>;

// The rows of WzDbCurvePath.fields.def and WzDbPointPath.fields.def.
#define WZ_ROWS CurvePathFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbCurvePath.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS PointPathFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbPointPath.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct CurvePathFiledClass
{
    using Impl = WzDbCurvePathImpl;
    using Rows = CurvePathFieldRows;
};
struct PointPathFiledClass
{
    using Impl = WzDbPointPathImpl;
    using Rows = PointPathFieldRows;
};

template <class Impl> Impl& namedPathImpl(const WzDbObject* p) noexcept
{
    return *static_cast<Impl*>(WzDbObjectImpl::getImpl(p));
}

// The groups after the version up to the end of the record: take(code)
// answers whether it read the group; the others are passed over.
template <class Take> WzResult readNamedPathDxf(WzDbDxfFiler* pFiler, const char16_t* pMarker, std::int32_t version, Take take)
{
    if (!pFiler->atSubclassData(WzString(pMarker))) return eOk;
    const WzResult head = wzpaths::readDxfVersion(pFiler, version);
    if (head != eOk) return head;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        take(code);
    }
    return eOk;
}

const char16_t kCurvePathMarker[] = u"AcDbCurvePath";
const char16_t kPointPathMarker[] = u"AcDbPointPath";
} // namespace

WzDbCurvePath::WzDbCurvePath(WzDbCurvePathImpl* pImpl) noexcept : WzDbNamedPath(pImpl) {}

WzSmartPtr<WzDbCurvePath> WzDbCurvePath::createObject() { return wzCreateObjectWithImpl<WzDbCurvePath, WzDbCurvePathImpl>(); }

WzRxObjectPtr WzDbCurvePath::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_FILED_OBJECT_DWG(WzDbCurvePath, WzDbNamedPath, CurvePathFiledClass)

WzResult WzDbCurvePath::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbNamedPath::readDxfFields(pFiler);
    if (result != eOk) return result;
    WzDbCurvePathImpl& r = namedPathImpl<WzDbCurvePathImpl>(this);
    return readNamedPathDxf(pFiler, kCurvePathMarker, WzDbCurvePathImpl::kClassVersion, [&](int code) {
        if (code == 340) r.m_entityId = pFiler->readObjectId();
    });
}

void WzDbCurvePath::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbNamedPath::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(kCurvePathMarker));
    wzfields::writeDxfTable(pFiler, namedPathImpl<WzDbCurvePathImpl>(this), CurvePathFieldRows{});
}

WzDbPointPath::WzDbPointPath(WzDbPointPathImpl* pImpl) noexcept : WzDbNamedPath(pImpl) {}

WzSmartPtr<WzDbPointPath> WzDbPointPath::createObject() { return wzCreateObjectWithImpl<WzDbPointPath, WzDbPointPathImpl>(); }

WzRxObjectPtr WzDbPointPath::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_FILED_OBJECT_DWG(WzDbPointPath, WzDbNamedPath, PointPathFiledClass)

WzResult WzDbPointPath::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbNamedPath::readDxfFields(pFiler);
    if (result != eOk) return result;
    WzDbPointPathImpl& r = namedPathImpl<WzDbPointPathImpl>(this);
    return readNamedPathDxf(pFiler, kPointPathMarker, WzDbPointPathImpl::kClassVersion, [&](int code) {
        if (code != 10) return;
        // A point that is not finite reads as the default, the origin.
        const WzGePoint3d point = pFiler->readPoint3d();
        r.m_point = wzcurves::isFinite(point) ? point : WzGePoint3d(0, 0, 0);
    });
}

void WzDbPointPath::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbNamedPath::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(kPointPathMarker));
    wzfields::writeDxfTable(pFiler, namedPathImpl<WzDbPointPathImpl>(this), PointPathFieldRows{});
}
