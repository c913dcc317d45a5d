#include "database/entities/WzDbEntityClasses.h"

#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"

// --- base classes ----------------------------------------------------------

WZ_RX_DEFINE_MEMBERS(WzDbEntity, WzDbObject)
WZ_RX_DEFINE_MEMBERS(WzDbCurve, WzDbEntity)
WZ_RX_DEFINE_MEMBERS(WzDbDimension, WzDbEntity)
WZ_RX_DEFINE_MEMBERS(WzDbVertex, WzDbEntity)
WZ_RX_DEFINE_MEMBERS(WzDbFrame, WzDbEntity)
WZ_RX_DEFINE_MEMBERS(WzDbOleFrame, WzDbFrame)

WzDbEntity::WzDbEntity(WzDbEntityImpl* pImpl) noexcept : WzDbObject(pImpl) {}
WzDbCurve::WzDbCurve(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbDimension::WzDbDimension(WzDbDimensionImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbVertex::WzDbVertex(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbFrame::WzDbFrame(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbOleFrame::WzDbOleFrame(WzDbEntityImpl* pImpl) noexcept : WzDbFrame(pImpl) {}

// --- classes made as one block ---------------------------------------------------

// Descriptor, creation function, pseudo-constructor and constructor of a
// class X with record XImpl and C++ base Parent.
#define WZ_DB_ONE_BLOCK_DEFINE(X, Parent)                                  \
    WZ_RX_DEFINE_MEMBERS_CONS(X, Parent, &X::pseudoConstructor)            \
    X::X(X##Impl* pImpl) noexcept : Parent(pImpl) {}                       \
    WzSmartPtr<X> X::createObject() { return wzCreateObjectWithImpl<X, X##Impl>(); } \
    WzRxObjectPtr X::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_DB_ONE_BLOCK_DEFINE(WzDbFace, WzDbEntity)
WZ_DB_ONE_BLOCK_DEFINE(WzDbFaceRecord, WzDbEntity)
WZ_DB_ONE_BLOCK_DEFINE(WzDbFcf, WzDbEntity)
WZ_DB_ONE_BLOCK_DEFINE(WzDbHatch, WzDbEntity)
WZ_DB_ONE_BLOCK_DEFINE(WzDbLeader, WzDbCurve)
WZ_DB_ONE_BLOCK_DEFINE(WzDbLine, WzDbCurve)
WZ_DB_ONE_BLOCK_DEFINE(WzDbMline, WzDbEntity)
WZ_DB_ONE_BLOCK_DEFINE(WzDbMText, WzDbEntity)
WZ_DB_ONE_BLOCK_DEFINE(WzDbOle2Frame, WzDbOleFrame)
WZ_DB_ONE_BLOCK_DEFINE(WzDbOrdinateDimension, WzDbDimension)
WZ_DB_ONE_BLOCK_DEFINE(WzDbPoint, WzDbEntity)
WZ_DB_ONE_BLOCK_DEFINE(WzDbPolyFaceMesh, WzDbEntity)
WZ_DB_ONE_BLOCK_DEFINE(WzDbPolyFaceMeshVertex, WzDbVertex)
#undef WZ_DB_ONE_BLOCK_DEFINE

// --- hatch ------------------------------------------------------------------------

namespace
{
const WzDbHatchImpl* hatchImpl(const WzDbHatch* pHatch)
{
    return static_cast<const WzDbHatchImpl*>(WzDbObject::requireReadOpen(pHatch));
}
} // namespace

WzString WzDbHatch::patternName() const { return hatchImpl(this)->m_patternName; }
double WzDbHatch::patternScale() const { return hatchImpl(this)->m_patternScale; }
double WzDbHatch::patternAngle() const { return hatchImpl(this)->m_patternAngle; }
bool WzDbHatch::associative() const { return hatchImpl(this)->m_associative != 0; }
bool WzDbHatch::isSolidFill() const { return hatchImpl(this)->m_solidFill != 0; }
bool WzDbHatch::isGradient() const { return hatchImpl(this)->m_gradientFill != 0; }
std::uint32_t WzDbHatch::numLoops() const { return std::uint32_t(hatchImpl(this)->m_loops.size()); }
