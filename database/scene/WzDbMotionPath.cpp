#include "database/scene/WzDbMotionPath.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbPathFiling.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbMotionPath, WzDbObject, AcDbMotionPath)
WZ_DB_DEFINE_CREATOR(AcDbMotionPath, &WzDbMotionPath::pseudoConstructor)

namespace
{
using MotionPathVersion = wzpaths::PathVersion<WzDbMotionPathImpl>;

// The rows of WzDbMotionPath.fields.def as one visit.
#define WZ_ROWS MotionPathFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbMotionPath.fields.def"
#include "database/filing/WzDbFieldRows.inc"

constexpr char16_t kMotionPathMarker[] = u"AcDbMotionPath";

// The motion path's filing (WzDbFiledClass.h): a DXF read takes the class
// version first, then the groups to the end of the subclass, the n-th group
// of a code filling the n-th field of that code (groups past the fields
// passed over).
struct MotionPathFiledClass
{
    using Impl = WzDbMotionPathImpl;
    using Rows = MotionPathFieldRows;
    static constexpr const char16_t* kMarker = kMotionPathMarker;
    static constexpr bool kDxfReadsToSubclassEnd = true;
    static constexpr bool kDxfFillsInTurn = true;
    static WzResult readDxfHead(WzDbDxfFiler* pFiler)
    {
        return wzpaths::readDxfVersion(pFiler, WzDbMotionPathImpl::kClassVersion);
    }
};
} // namespace

WzDbMotionPath::WzDbMotionPath(WzDbMotionPathImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbMotionPath> WzDbMotionPath::createObject() { return wzCreateObjectWithImpl<WzDbMotionPath, WzDbMotionPathImpl>(); }

WzRxObjectPtr WzDbMotionPath::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_FILED_OBJECT(WzDbMotionPath, WzDbObject, MotionPathFiledClass)
