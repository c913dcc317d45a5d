/*
 * Keeps a raster image in step with its definition and files the link between them. A modified
 * definition reaches onModify, which opens the reactor's owner and flags its graphics as changed.
 * Filing runs through DefReactorFiledClass, which pairs the record with the reactor in a
 * DefReactorFiling and hands that to the field rows. The owner id ties both halves together:
 * onModify follows it, and the DXF rows read and write it as group 330.
 */
#include "database/raster/WzDbRasterImageDefReactor.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbRasterImageDefReactor, WzDbObject, AcDbRasterImageDefReactor)
WZ_DB_DEFINE_CREATOR(AcDbRasterImageDefReactor, &WzDbRasterImageDefReactor::pseudoConstructor)

namespace
{
// The cast holds because the constructor takes no other record type than
// WzDbRasterImageDefReactorImpl.
WzDbRasterImageDefReactorImpl* defReactorImpl(const WzDbRasterImageDefReactor* p)
{
    return static_cast<WzDbRasterImageDefReactorImpl*>(WzDbObjectImpl::getImpl(p));
}

// What the reactor's table files: its record, and the reactor for the owner
// that DXF names.
struct DefReactorFiling
{
    WzDbRasterImageDefReactorImpl& impl;
    // Null while writing; only readDxf uses it, to set the owner.
    WzDbRasterImageDefReactor* pReactor;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The owner the object's common groups gave stays; DXF names it again.
struct DefReactorOwnerDxf
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DefReactorFiling& r)
    {
        // False leaves the group unconsumed, so that another row can claim it.
        if (code != 330) return false;
        const WzDbObjectId owner = pFiler->readObjectId();
        // The id is read before this test, so the group counts as consumed even when the owner is
        // already known and the value is dropped.
        if (r.impl.ownerId().isNull()) r.pReactor->setOwnerId(owner);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DefReactorFiling& r)
    {
        pFiler->writeObjectId(330, r.impl.ownerId());
    }
};

// The rows of WzDbRasterImageDefReactor.fields.def as one visit.
#define WZ_ROWS DefReactorFieldRows
#define WZ_ROWS_TABLE "database/raster/WzDbRasterImageDefReactor.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzDbRasterImageDefReactor::WzDbRasterImageDefReactor(WzDbRasterImageDefReactorImpl* pImpl) noexcept
    : WzDbObject(pImpl)
{
}

WzSmartPtr<WzDbRasterImageDefReactor> WzDbRasterImageDefReactor::createObject()
{
    return wzCreateObjectWithImpl<WzDbRasterImageDefReactor, WzDbRasterImageDefReactorImpl>();
}

WzRxObjectPtr WzDbRasterImageDefReactor::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

std::int32_t WzDbRasterImageDefReactor::classVersion() const
{
    requireReadOpen();
    return defReactorImpl(this)->m_classVersion;
}

void WzDbRasterImageDefReactor::onModify(const WzDbObject*)
{
    const WzDbObjectPtr pOwner = defReactorImpl(this)->ownerId().open(WzDb::kForWrite);
    // A null or erased owner id ends here quietly, so a notification from the definition does not
    // fail because its image is gone.
    if (!pOwner) return;
    WzDbObjectImpl::getImpl(pOwner.get())->setFlags(WzDbObjectImpl::kGraphicsChanged);
}

const WzRxClass* WzDbRasterImageDefReactor::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

namespace
{
// The reactor's filing for its entry points (WzDbFiledClass.h).
struct DefReactorFiledClass
{
    using Impl = WzDbRasterImageDefReactorImpl;
    using Rows = DefReactorFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbRasterImageDefReactor";
    static DefReactorFiling filed(WzDbRasterImageDefReactorImpl* pImpl, WzDbRasterImageDefReactor* pSelf)
    {
        return DefReactorFiling{*pImpl, pSelf};
    }
    // A write changes nothing of the reactor.
    static DefReactorFiling filed(WzDbRasterImageDefReactorImpl* pImpl, const WzDbRasterImageDefReactor*)
    {
        // The reactor is const here and cannot go into the non-const pointer; writeDxf needs only
        // the record.
        return DefReactorFiling{*pImpl, nullptr};
    }
};
} // namespace

WZ_FILED_OBJECT(WzDbRasterImageDefReactor, WzDbObject, DefReactorFiledClass)
