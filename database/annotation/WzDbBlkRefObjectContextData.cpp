/*
 * Holds a block reference's position, rotation and scale factors for one annotation scale. The
 * values live in the implementation object, which the accessors reach through two helpers that
 * check the open state first. They are filled from a block reference or from another object of
 * this class, and one field table drives their filing. Objects must come from createObject, or a
 * route leading to it, because the helpers cast the implementation without a check.
 */
#include "database/annotation/WzDbBlkRefObjectContextData.h"

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbBlkRefObjectContextData, WzDbAnnotScaleObjectContextData, AcDbBlkRefObjectContextData)
WZ_DB_DEFINE_CREATOR(AcDbBlkRefObjectContextData, &WzDbBlkRefObjectContextData::pseudoConstructor)

namespace
{
WzDbBlkRefObjectContextDataImpl* blkRefDataRead(const WzDbBlkRefObjectContextData* p)
{
    return static_cast<WzDbBlkRefObjectContextDataImpl*>(WzDbObject::requireReadOpen(p));
}

// The write check must come before the implementation is handed out, since callers assign to its
// members directly.
WzDbBlkRefObjectContextDataImpl* blkRefDataWrite(const WzDbBlkRefObjectContextData* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<WzDbBlkRefObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p));
}

// The rows of WzDbBlkRefObjectContextData.fields.def as one visit.
#define WZ_ROWS BlkRefDataFieldRows
// Both macros must be set before the include, which uses them to build BlkRefDataFieldRows; the
// filing description below refers to that type.
#define WZ_ROWS_TABLE "database/annotation/WzDbBlkRefObjectContextData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzDbBlkRefObjectContextData::WzDbBlkRefObjectContextData(WzDbBlkRefObjectContextDataImpl* pImpl) noexcept
    : WzDbAnnotScaleObjectContextData(pImpl)
{
}

WzSmartPtr<WzDbBlkRefObjectContextData> WzDbBlkRefObjectContextData::createObject()
{
    return wzCreateObjectWithImpl<WzDbBlkRefObjectContextData, WzDbBlkRefObjectContextDataImpl>();
}

WzRxObjectPtr WzDbBlkRefObjectContextData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// Creation goes through the class descriptor, so the class must be registered first; until then
// the call throws eNotInitializedYet.
WzSmartPtr<WzDbBlkRefObjectContextData> WzDbBlkRefObjectContextData::createInstance()
{
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbBlkRefObjectContextData>(pClass->createObject().get());
}

WzGePoint3d WzDbBlkRefObjectContextData::position() const { return blkRefDataRead(this)->m_position; }
double WzDbBlkRefObjectContextData::rotation() const { return blkRefDataRead(this)->m_rotation; }
WzGeScale3d WzDbBlkRefObjectContextData::scaleFactors() const { return blkRefDataRead(this)->m_scale; }
void WzDbBlkRefObjectContextData::setPosition(const WzGePoint3d& point) { blkRefDataWrite(this)->m_position = point; }
// Setters store the value as given, with no range check and no normalising of the angle.
void WzDbBlkRefObjectContextData::setRotation(double angle) { blkRefDataWrite(this)->m_rotation = angle; }
void WzDbBlkRefObjectContextData::setScaleFactors(const WzGeScale3d& scale) { blkRefDataWrite(this)->m_scale = scale; }

// From a block reference only the three placement values are taken, and the base part, with
// whatever it holds about the scale, stays as it was. From data of the same class the base part is
// copied first, then the three values. Any other source, null included, is ignored without error.
void WzDbBlkRefObjectContextData::copyContentsFrom(const WzRxObject* pSource)
{
    if (const auto* pReference = dynamic_cast<const WzDbBlockReference*>(pSource))
    {
        // The source reference must be open for reading and this object for writing.
        const auto* s = static_cast<const WzDbBlockReferenceImpl*>(WzDbObject::requireReadOpen(pReference));
        WzDbBlkRefObjectContextDataImpl* p = blkRefDataWrite(this);
        p->m_position = s->planePosition();
        p->m_rotation = s->m_rotation;
        p->m_scale = s->scale();
        return;
    }
    const auto* pData = dynamic_cast<const WzDbBlkRefObjectContextData*>(pSource);
    if (!pData) return;
    WzDbAnnotScaleObjectContextData::copyContentsFrom(pSource);
    const WzDbBlkRefObjectContextDataImpl* s = blkRefDataRead(pData);
    auto* p = static_cast<WzDbBlkRefObjectContextDataImpl*>(m_pImpl);
    p->m_position = s->m_position;
    p->m_rotation = s->m_rotation;
    p->m_scale = s->m_scale;
}

namespace
{
// The block reference's context data's DWG filing (WzDbFiledClass.h).
struct BlkRefDataFiledClass
{
    using Impl = WzDbBlkRefObjectContextDataImpl;
    using Rows = BlkRefDataFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    // No marker of its own: its groups follow the base's to the end of the
    // object.
    static constexpr bool kDxfReadsToObjectEnd = true;
};
} // namespace

// DWG and DXF filing share one description, so a changed row in the field table affects both
// formats.
WZ_FILED_OBJECT_DWG(WzDbBlkRefObjectContextData, WzDbAnnotScaleObjectContextData, BlkRefDataFiledClass)

WZ_FILED_OBJECT_DXF(WzDbBlkRefObjectContextData, WzDbAnnotScaleObjectContextData, BlkRefDataFiledClass)

const WzRxClass* WzDbBlkRefObjectContextData::filedStateClass() const
{
    // The answer builds on the base class's own, so a change there reaches this class too.
    return filedThrough(WzDbAnnotScaleObjectContextData::filedStateClass(), WzDbAnnotScaleObjectContextData::desc(),
                        desc());
}
