/*
 * Holds a tolerance frame's location and direction as annotation context data and carries them
 * between the data and the frame. copyContentsFrom takes the two values from a frame or from
 * another object of this kind, and WzDbFcfImpl::applyContextData puts them back into a frame. The
 * getters and setters reach the fields through two helpers that require the object to be open for
 * read or for write. DWG and DXF filing are built by macros from one table of field rows.
 */
#include "database/annotation/WzDbFcfObjectContextData.h"

#include "database/leaders/WzDbFcf.h"
#include "database/leaders/WzDbFcfImpl.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbFcfObjectContextData, WzDbAnnotScaleObjectContextData, AcDbFcfObjectContextData)
WZ_DB_DEFINE_CREATOR(AcDbFcfObjectContextData, &WzDbFcfObjectContextData::pseudoConstructor)

namespace
{
WzDbFcfObjectContextDataImpl* fcfDataRead(const WzDbFcfObjectContextData* p)
{
    return static_cast<WzDbFcfObjectContextDataImpl*>(WzDbObject::requireReadOpen(p));
}

// Takes a const pointer but hands back a writable impl; the write-open requirement runs first, so
// callers touch the fields only after it.
WzDbFcfObjectContextDataImpl* fcfDataWrite(const WzDbFcfObjectContextData* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<WzDbFcfObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p));
}

// The rows of WzDbFcfObjectContextData.fields.def as one visit.
#define WZ_ROWS FcfDataFieldRows
// Both macros must be defined before the include below, which uses them to build FcfDataFieldRows;
// FcfDataFiledClass later names that type as its Rows.
#define WZ_ROWS_TABLE "database/annotation/WzDbFcfObjectContextData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzDbFcfObjectContextData::WzDbFcfObjectContextData(WzDbFcfObjectContextDataImpl* pImpl) noexcept
    : WzDbAnnotScaleObjectContextData(pImpl)
{
}

WzSmartPtr<WzDbFcfObjectContextData> WzDbFcfObjectContextData::createObject()
{
    return wzCreateObjectWithImpl<WzDbFcfObjectContextData, WzDbFcfObjectContextDataImpl>();
}

WzRxObjectPtr WzDbFcfObjectContextData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// Goes through the class descriptor, so it throws eNotInitializedYet while there is none;
// createObject builds the object directly and needs no descriptor.
WzSmartPtr<WzDbFcfObjectContextData> WzDbFcfObjectContextData::createInstance()
{
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbFcfObjectContextData>(pClass->createObject().get());
}

WzGeVector3d WzDbFcfObjectContextData::direction() const { return fcfDataRead(this)->m_direction; }
WzGePoint3d WzDbFcfObjectContextData::location() const { return fcfDataRead(this)->m_location; }
void WzDbFcfObjectContextData::setDirection(const WzGeVector3d& d) { fcfDataWrite(this)->m_direction = d; }
void WzDbFcfObjectContextData::setLocation(const WzGePoint3d& point) { fcfDataWrite(this)->m_location = point; }

void WzDbFcfObjectContextData::transformBy(const WzGeMatrix3d& xform)
{
    WzDbFcfObjectContextDataImpl* p = fcfDataWrite(this);
    p->m_location.transformBy(xform);
    // A negative determinant means the matrix mirrors. The direction is then only reversed, so
    // (1,0,0) becomes (-1,0,0) whatever the mirror plane, while the location has taken the full
    // matrix.
    if (xform.det() < 0.0)
        p->m_direction = -p->m_direction;
    else
        p->m_direction.transformBy(xform);
}

void WzDbFcfObjectContextData::copyContentsFrom(const WzRxObject* pSource)
{
    // A frame supplies just the two geometric values; returning here skips the base copy, so the
    // base's own fields stay as they were.
    if (const auto* pFcf = dynamic_cast<const WzDbFcf*>(pSource))
    {
        const auto* s = static_cast<const WzDbFcfImpl*>(WzDbObject::requireReadOpen(pFcf));
        WzDbFcfObjectContextDataImpl* p = fcfDataWrite(this);
        p->m_location = s->m_location;
        p->m_direction = s->m_direction;
        return;
    }
    const auto* pData = dynamic_cast<const WzDbFcfObjectContextData*>(pSource);
    // A null source fails both casts and, like an object of another kind, changes nothing.
    if (!pData) return;
    WzDbAnnotScaleObjectContextData::copyContentsFrom(pSource);
    const WzDbFcfObjectContextDataImpl* s = fcfDataRead(pData);
    auto* p = static_cast<WzDbFcfObjectContextDataImpl*>(m_pImpl);
    p->m_location = s->m_location;
    p->m_direction = s->m_direction;
}

namespace
{
// The tolerance frame's context data's DWG filing (WzDbFiledClass.h).
struct FcfDataFiledClass
{
    using Impl = WzDbFcfObjectContextDataImpl;
    using Rows = FcfDataFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    // No marker of its own: its groups follow the base's to the end of the
    // object.
    static constexpr bool kDxfReadsToObjectEnd = true;
};
} // namespace

WZ_FILED_OBJECT_DWG(WzDbFcfObjectContextData, WzDbAnnotScaleObjectContextData, FcfDataFiledClass)

WZ_FILED_OBJECT_DXF(WzDbFcfObjectContextData, WzDbAnnotScaleObjectContextData, FcfDataFiledClass)

const WzRxClass* WzDbFcfObjectContextData::filedStateClass() const
{
    return filedThrough(WzDbAnnotScaleObjectContextData::filedStateClass(), WzDbAnnotScaleObjectContextData::desc(),
                        desc());
}

// --- the frame's side -----------------------------------------------------------------------

void WzDbFcfImpl::applyContextData(WzDbObject*, const WzDbObjectContextData* pData, const WzDbObjectContextData*)
{
    const auto* pFcf = dynamic_cast<const WzDbFcfObjectContextData*>(pData);
    // Null data or data of another kind leaves the frame as it is.
    if (!pFcf) return;
    m_location = pFcf->location();
    m_direction = pFcf->direction();
}
