// The 2D solid's corners.

#include "database/meshes/WzDbSolid.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "runtime/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbSolid, WzDbEntity, AcDbSolid)
WZ_DB_DEFINE_CREATOR(AcDbSolid, (&wzCreateObjectWithImpl<WzDbSolid, WzDbSolidImpl>))

namespace
{
WzDbSolidImpl* solidRecord(WzDbObjectImpl* pImpl) { return static_cast<WzDbSolidImpl*>(pImpl); }
} // namespace

WzDbSolid::WzDbSolid(WzDbSolidImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbSolid> WzDbSolid::createObject() { return wzCreateObjectWithImpl<WzDbSolid, WzDbSolidImpl>(); }

WzGePoint3d WzDbSolid::getPointAt(std::uint16_t index) const
{
    WzDbSolidImpl* pImpl = solidRecord(requireReadOpen());
    if (index > 3) throw WzError_InvalidIndex();
    return pImpl->m_corners[index];
}

void WzDbSolid::setPointAt(std::uint16_t index, const WzGePoint3d& point)
{
    requireWriteOpen();
    if (index > 3) throw WzError_InvalidIndex();
    solidRecord(m_pImpl)->m_corners[index] = point;
}

WzGeVector3d WzDbSolid::normal() const { return solidRecord(requireReadOpen())->m_normal; }
