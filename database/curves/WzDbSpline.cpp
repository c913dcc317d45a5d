#include "database/curves/WzDbSpline.h"

#include "database/curves/WzDbCurvesImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbSpline, WzDbCurve, AcDbSpline)
WZ_DB_DEFINE_CREATOR(AcDbSpline, &WzDbSpline::pseudoConstructor)

WzDbSpline::WzDbSpline(WzDbSplineImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
WzDbSpline::WzDbSpline() : WzDbSpline(new WzDbSplineImpl()) {}
WzSmartPtr<WzDbSpline> WzDbSpline::createObject() { return wzCreateObjectWithImpl<WzDbSpline, WzDbSplineImpl>(); }
WzRxObjectPtr WzDbSpline::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
WzArray<WzGePoint3d> defaultFitPoints()
{
    WzArray<WzGePoint3d> points;
    points.append(WzGePoint3d(0.0, 0.0, 0.0));
    points.append(WzGePoint3d(1.0, 0.0, 0.0));
    return points;
}
} // namespace

WzDbSplineImpl::WzDbSplineImpl()
    : m_curve(defaultFitPoints(), WzGeVector3d(1.0, 0.0, 0.0), WzGeVector3d(1.0, 0.0, 0.0), true, true, 0,
              WzGeTolerance(1e-10, 1e-10))
{
}
