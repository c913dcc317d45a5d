#include "database/curves/WzDbPolyline.h"

#include "database/curves/WzDbCurvesImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbPolyline, WzDbCurve, AcDbPolyline)
WZ_DB_DEFINE_CREATOR(AcDbPolyline, &WzDbPolyline::pseudoConstructor)

WzDbPolyline::WzDbPolyline(WzDbPolylineImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
WzSmartPtr<WzDbPolyline> WzDbPolyline::createObject()
{
    return wzCreateObjectWithImpl<WzDbPolyline, WzDbPolylineImpl>();
}
WzRxObjectPtr WzDbPolyline::pseudoConstructor() { return WzRxObjectPtr(createObject()); }
