/*
 * Files and creates the drawing-wide render output object. WzDbRenderGlobal is the class callers
 * open, while its values sit in a WzDbRenderGlobalImpl made along with it. The filing methods come
 * from the macro near the end, which is given RenderGlobalFiledClass and through it the subclass
 * marker, the row table and the error for a DXF group out of order. The last two methods name the
 * extension xrecord and build its default content.
 */
#include "database/scene/WzDbRenderGlobal.h"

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

WZ_DB_DEFINE_MEMBERS(WzDbRenderGlobal, WzDbObject, AcDbRenderGlobal)
WZ_DB_DEFINE_CREATOR(AcDbRenderGlobal, &WzDbRenderGlobal::pseudoConstructor)

namespace
{
// The rows of WzDbRenderGlobal.fields.def as one visit.
#define WZ_ROWS RenderGlobalFieldRows
// Both macros have to be defined before the include below, which builds the visit struct from
// them.
#define WZ_ROWS_TABLE "database/scene/WzDbRenderGlobal.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct RenderGlobalFiledClass
{
    static constexpr const char16_t* kMarker = u"AcDbRenderGlobal";
    static constexpr WzResult kDxfOutOfOrder = eBadDxfSequence;
    using Impl = WzDbRenderGlobalImpl;
    using Rows = RenderGlobalFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WzDbRenderGlobal::WzDbRenderGlobal(WzDbRenderGlobalImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbRenderGlobal> WzDbRenderGlobal::createObject() { return wzCreateObjectWithImpl<WzDbRenderGlobal, WzDbRenderGlobalImpl>(); }

// The class table is given this function, so an object can be made from its class alone, without
// naming the C++ type.
WzRxObjectPtr WzDbRenderGlobal::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_FILED_OBJECT(WzDbRenderGlobal, WzDbObject, RenderGlobalFiledClass)

WzString WzDbRenderGlobalImpl::xrecordKey() const { return WzString(u"ADSK_XREC_RENDERGLOBALINFO"); }

WzResBufPtr WzDbRenderGlobalImpl::defaultXrecordData() const { return WzResBuf::newInt16Buffer(70, 0); }
