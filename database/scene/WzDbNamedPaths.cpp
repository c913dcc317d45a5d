/*
 * Makes the two concrete named paths, one over a curve entity and one over a fixed point, and ties
 * each to its filing. A path object is created together with its Impl, which holds the data that
 * gets filed. One template describes the filing of both: the class version is read first, then the
 * field rows generated from each path's own .fields.def table. The curves themselves are built by
 * the pathGeometry methods, which are not part of the filing.
 */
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

// The base gets no creator, unlike the two classes after it: its pathGeometry is pure virtual, so
// no object of it can exist.
WZ_DB_DEFINE_MEMBERS(WzDbNamedPath, WzDbObject, WzDbNamedPath)
WZ_DB_DEFINE_MEMBERS(WzDbCurvePath, WzDbNamedPath, AcDbCurvePath)
WZ_DB_DEFINE_MEMBERS(WzDbPointPath, WzDbNamedPath, AcDbPointPath)
WZ_DB_DEFINE_CREATOR(AcDbCurvePath, &WzDbCurvePath::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(AcDbPointPath, &WzDbPointPath::pseudoConstructor)

namespace
{
using CurvePathVersion = wzpaths::PathVersion<WzDbCurvePathImpl>;
using PointPathVersion = wzpaths::PathVersion<WzDbPointPathImpl>;

// A DXF point that is not finite reads as the default, the origin; a DWG
// read refuses it.
struct PointPathPoint
{
    static void after(WzDbDwgFiler*, WzDbPointPathImpl&) noexcept {}
    static void after(WzDbDxfFiler*, WzDbPointPathImpl& r)
    {
        // One bad coordinate replaces the whole point: (5, NaN, 2) becomes (0, 0, 0), not (5, 0,
        // 2).
        if (!wzcurves::isFinite(r.m_point)) r.m_point = WzGePoint3d(0, 0, 0);
    }
};

// The rows of WzDbCurvePath.fields.def and WzDbPointPath.fields.def.
#define WZ_ROWS CurvePathFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbCurvePath.fields.def"
#include "database/filing/WzDbFieldRows.inc"
#define WZ_ROWS PointPathFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbPointPath.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// A path's filing (WzDbFiledClass.h): a DXF read takes the class version
// first, then the groups as they come to the end of the subclass (the last
// of a code wins).
template <class R, class Fields, const char16_t* Marker> struct NamedPathFiledClass
{
    using Impl = R;
    using Rows = Fields;
    static constexpr const char16_t* kMarker = Marker;
    static constexpr bool kDxfReadsToSubclassEnd = true;
    // With kClassVersion 1, a record that starts with group 90 holding 1 goes on to its rows, 90
    // holding 2 ends with eMakeMeProxy, and a record that starts with group 10 ends with
    // eInvalidGroupCode.
    static WzResult readDxfHead(WzDbDxfFiler* pFiler) { return wzpaths::readDxfVersion(pFiler, R::kClassVersion); }
};
// The markers are named arrays because a string literal cannot be a template argument, while the
// address of a constexpr array at namespace scope can.
constexpr char16_t kCurvePathMarker[] = u"AcDbCurvePath";
constexpr char16_t kPointPathMarker[] = u"AcDbPointPath";
using CurvePathFiledClass = NamedPathFiledClass<WzDbCurvePathImpl, CurvePathFieldRows, kCurvePathMarker>;
using PointPathFiledClass = NamedPathFiledClass<WzDbPointPathImpl, PointPathFieldRows, kPointPathMarker>;
} // namespace

WzDbCurvePath::WzDbCurvePath(WzDbCurvePathImpl* pImpl) noexcept : WzDbNamedPath(pImpl) {}

WzSmartPtr<WzDbCurvePath> WzDbCurvePath::createObject() { return wzCreateObjectWithImpl<WzDbCurvePath, WzDbCurvePathImpl>(); }

WzRxObjectPtr WzDbCurvePath::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_FILED_OBJECT(WzDbCurvePath, WzDbNamedPath, CurvePathFiledClass)

WzDbPointPath::WzDbPointPath(WzDbPointPathImpl* pImpl) noexcept : WzDbNamedPath(pImpl) {}

WzSmartPtr<WzDbPointPath> WzDbPointPath::createObject() { return wzCreateObjectWithImpl<WzDbPointPath, WzDbPointPathImpl>(); }

WzRxObjectPtr WzDbPointPath::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_FILED_OBJECT(WzDbPointPath, WzDbNamedPath, PointPathFiledClass)

