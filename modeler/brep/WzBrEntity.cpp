/*
 * Holds what the handles share: comparing, display flags, the way back to the body, and conversion
 * to and from subentity paths. Calls that need an item go through requireSet first, while the path
 * conversions report a status instead.
 */
#include "modeler/brep/WzBrEntity.h"

#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrException.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzIBrFile.h"
#include "modeler/brep/WzSubentityPath.h"

bool WzBrEntity::isEqualTo(const WzBrEntity& other) const
{
    // Two empty handles are equal, an empty and a set one are not; past this line both pointers
    // can be used.
    if (!m_pImp || !other.m_pImp) return !m_pImp && !other.m_pImp;
    return m_pImp->isEqualTo(other.m_pImp);
}

bool WzBrEntity::isNull() const
{
    // A handle that holds an item is still null when the item says so.
    return !m_pImp || m_pImp->isNull();
}

void WzBrEntity::requireSet() const
{
    if (!m_pImp) throwEmpty();
}

void WzBrEntity::throwEmpty()
{
    throwBrepError(kWzBrEmptyHandle);
}

bool WzBrEntity::getBrep(WzBrBrep& brep) const
{
    requireSet();
    brep.setImplementation(m_pImp->file());
    return true;
}

std::uint32_t WzBrEntity::getDisplayFlags() const
{
    requireSet();
    return m_pImp->displayFlags();
}

void WzBrEntity::releaseDisplayFlags()
{
    requireSet();
    m_pImp->releaseDisplayFlags();
}

std::int32_t WzBrEntity::setSubentPath(const WzBrBrep& brep, const WzSubentityPath& path)
{
    // A new array is made, so handles sharing the old path keep theirs.
    m_path = std::make_shared<const WzArray<WzDbObjectId>>(path.objectIds);
    switch (path.subentityType)
    {
    case 0:
        // Type 0 is the body itself, so the index is not read.
        m_pImp = brep.implementation();
        return kWzBrOk;
    case 1:
    case 2:
    case 3:
    {
        WzIBrEntity* pBody = brep.implementation();
        WzIBrFile* pFile = pBody ? pBody->file() : nullptr;
        m_pImp = pFile ? pFile->findSubentity(path.subentityType, path.subentityIndex) : nullptr;
        return m_pImp ? kWzBrOk : kWzBrWrongSubentityType;
    }
    default:
        return kWzBrWrongSubentityType;
    }
}

std::int32_t WzBrEntity::getSubentPath(WzSubentityPath& path) const
{
    if (!m_pImp || !m_path || m_path->isEmpty()) return kWzBrUnrecoverable;
    std::int32_t type = 0, index = 0;
    // Locals take the result, so the caller's path is unchanged on failure.
    if (!m_pImp->getSubentId(type, index)) return kWzBrWrongObjectType;
    path.objectIds = *m_path;
    path.subentityType = type;
    path.subentityIndex = index;
    return kWzBrOk;
}
