#include "database/fields/WzDbField.h"

#include "database/fileio/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbField, WzDbObject, AcDbField)
WZ_DB_DEFINE_CREATOR(AcDbField, &WzDbField::pseudoConstructor)

namespace
{
WzDbFieldImpl* fieldImplOf(const WzDbField* p)
{
    return static_cast<WzDbFieldImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

void WzDbFieldImpl::bindToDatabase(WzDbDatabase* pDb) noexcept
{
    if (m_id.isNull() && !m_pDatabase) m_pDatabase = pDb;
}

WzDbField::WzDbField(WzDbFieldImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbField> WzDbField::createObject()
{
    return wzCreateObjectWithImpl<WzDbField, WzDbFieldImpl>();
}

WzRxObjectPtr WzDbField::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

std::uint32_t WzDbField::childCount() const
{
    requireReadOpen();
    return fieldImplOf(this)->m_childIds.length();
}

WzDbObjectPtr WzDbField::getChild(std::uint32_t index, WzDb::OpenMode mode) const
{
    requireReadOpen();
    const WzDbFieldImpl* pImpl = fieldImplOf(this);
    if (index >= pImpl->m_childIds.length()) return WzDbObjectPtr();
    const WzDbObjectId id = pImpl->m_childIds[index];
    if (id.isNull()) return WzDbObjectPtr();
    return id.openOrThrow(mode);
}

const WzRxClass* WzDbField::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

void WzDbField::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    if (pFiler->kind() == WzDbFiler::FileFiler) return;
    const WzDbFieldImpl* pImpl = fieldImplOf(this);
    pFiler->writeInt32(static_cast<std::int32_t>(pImpl->m_childIds.length()));
    for (const WzDbObjectId& id : pImpl->m_childIds) pFiler->writeHardOwnershipId(id);
}

WzResult WzDbField::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk || pFiler->kind() == WzDbFiler::FileFiler) return result;
    WzDbFieldImpl* pImpl = fieldImplOf(this);
    pImpl->m_childIds.setLogicalLength(0);
    // Unsigned and never reserved from: a read past the data throws. A copy
    // owns none of the original's children: the ids it reads are null.
    const auto n = static_cast<std::uint32_t>(pFiler->readInt32());
    const bool copying = pFiler->kind() == WzDbFiler::CopyFiler;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzDbObjectId id = pFiler->readHardOwnershipId();
        if (!copying || !id.isNull()) pImpl->m_childIds.append(id);
    }
    return eOk;
}
