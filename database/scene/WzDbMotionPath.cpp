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
WzDbMotionPathImpl* motionPathImpl(const WzDbMotionPath* p) noexcept
{
    return static_cast<WzDbMotionPathImpl*>(WzDbObjectImpl::getImpl(p));
}

using MotionPathVersion = wzpaths::PathVersion<WzDbMotionPathImpl>;

// The rows of WzDbMotionPath.fields.def as one visit.
#define WZ_ROWS MotionPathFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbMotionPath.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct MotionPathFiledClass
{
    using Impl = WzDbMotionPathImpl;
    using Rows = MotionPathFieldRows;
};

const char16_t kMotionPathMarker[] = u"AcDbMotionPath";
} // namespace

WzDbMotionPath::WzDbMotionPath(WzDbMotionPathImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbMotionPath> WzDbMotionPath::createObject() { return wzCreateObjectWithImpl<WzDbMotionPath, WzDbMotionPathImpl>(); }

WzRxObjectPtr WzDbMotionPath::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_FILED_OBJECT_DWG(WzDbMotionPath, WzDbObject, MotionPathFiledClass)

WzResult WzDbMotionPath::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(kMotionPathMarker))) return eOk;
    const WzResult head = wzpaths::readDxfVersion(pFiler, WzDbMotionPathImpl::kClassVersion);
    if (head != eOk) return head;
    WzDbMotionPathImpl& r = *motionPathImpl(this);
    // The n-th group of a code gives the n-th field of that code; groups past
    // the fields are passed over.
    int refs = 0, counts = 0, flags = 0;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 340 && refs < 3)
            r.m_refs[refs++] = pFiler->readObjectId();
        else if (code == 90 && counts < 2)
            r.m_counts[counts++] = pFiler->readInt32();
        else if (code == 290 && flags < 1)
        {
            r.m_bFlag = pFiler->readBool();
            ++flags;
        }
    }
    return eOk;
}

void WzDbMotionPath::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(kMotionPathMarker));
    wzfields::writeDxfTable(pFiler, *motionPathImpl(this), MotionPathFieldRows{});
}
