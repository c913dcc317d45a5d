#include "database/raster/WzDbRasterImageDefReactor.h"

#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbRasterImageDefReactor, WzDbObject, AcDbRasterImageDefReactor)
WZ_DB_DEFINE_CREATOR(AcDbRasterImageDefReactor, &WzDbRasterImageDefReactor::pseudoConstructor)

namespace
{
WzDbRasterImageDefReactorImpl* defReactorImpl(const WzDbRasterImageDefReactor* p)
{
    return static_cast<WzDbRasterImageDefReactorImpl*>(WzDbObjectImpl::getImpl(p));
}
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
    if (!pOwner) return;
    WzDbObjectImpl::getImpl(pOwner.get())->setFlags(WzDbObjectImpl::kGraphicsChanged);
}

const WzRxClass* WzDbRasterImageDefReactor::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

WzResult WzDbRasterImageDefReactor::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    defReactorImpl(this)->m_classVersion = pFiler->readInt32();
    return eOk;
}

void WzDbRasterImageDefReactor::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    pFiler->writeInt32(defReactorImpl(this)->m_classVersion);
}

WzResult WzDbRasterImageDefReactor::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbRasterImageDefReactor"))) return eOk;
    WzDbRasterImageDefReactorImpl* p = defReactorImpl(this);
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 90)
            p->m_classVersion = pFiler->readInt32();
        else if (code == 330)
        {
            // The owner the object's common groups gave stays.
            const WzDbObjectId owner = pFiler->readObjectId();
            if (p->ownerId().isNull()) setOwnerId(owner);
        }
    }
    return eOk;
}

void WzDbRasterImageDefReactor::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbRasterImageDefReactor"));
    pFiler->writeInt32(90, defReactorImpl(this)->m_classVersion);
    pFiler->writeObjectId(330, ownerId());
}
