#include "database/entities/WzDbEntityClasses.h"

#include "database/curves/WzDbPolylinesImpl.h"
#include "database/dimensions/WzDimVarAudit.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/fileio/WzDbFiler.h"
#include "database/fileio/WzDbFilerController.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/WzError.h"

// --- base classes ----------------------------------------------------------

// Descriptors and registration values come from the class table.
WZ_DB_DEFINE_MEMBERS(WzDbEntity, WzDbObject, AcDbEntity)
WZ_DB_DEFINE_MEMBERS(WzDbDimension, WzDbEntity, AcDbDimension)
WZ_DB_DEFINE_MEMBERS(WzDbVertex, WzDbEntity, AcDbVertex)
WZ_DB_DEFINE_MEMBERS(WzDbFrame, WzDbEntity, AcDbFrame)
WZ_DB_DEFINE_MEMBERS(WzDbOleFrame, WzDbFrame, AcDbOleFrame)

WzDbEntity::WzDbEntity(WzDbEntityImpl* pImpl) noexcept : WzDbObject(pImpl) {}
WzDbDimension::WzDbDimension(WzDbDimensionImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbVertex::WzDbVertex(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbFrame::WzDbFrame(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbOleFrame::WzDbOleFrame(WzDbEntityImpl* pImpl) noexcept : WzDbFrame(pImpl) {}

// --- classes made as one block ---------------------------------------------------

// Descriptor (row Sym of the class table), creation function,
// pseudo-constructor and constructor of a class X with record XImpl and C++
// base Parent.
#define WZ_DB_ONE_BLOCK_DEFINE(X, Parent, Sym)                             \
    WZ_DB_DEFINE_MEMBERS(X, Parent, Sym)                                   \
    WZ_DB_DEFINE_CREATOR(Sym, &X::pseudoConstructor)                       \
    X::X(X##Impl* pImpl) noexcept : Parent(pImpl) {}                       \
    WzSmartPtr<X> X::createObject() { return wzCreateObjectWithImpl<X, X##Impl>(); } \
    WzRxObjectPtr X::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WZ_DB_ONE_BLOCK_DEFINE(WzDbFace, WzDbEntity, AcDbFace)
WZ_DB_ONE_BLOCK_DEFINE(WzDbFaceRecord, WzDbEntity, AcDbFaceRecord)
WZ_DB_ONE_BLOCK_DEFINE(WzDbFcf, WzDbEntity, AcDbFcf)
WZ_DB_ONE_BLOCK_DEFINE(WzDbHatch, WzDbEntity, AcDbHatch)
WZ_DB_ONE_BLOCK_DEFINE(WzDbLeader, WzDbCurve, AcDbLeader)
WZ_DB_ONE_BLOCK_DEFINE(WzDbMline, WzDbEntity, AcDbMline)
WZ_DB_ONE_BLOCK_DEFINE(WzDbMText, WzDbEntity, AcDbMText)
WZ_DB_ONE_BLOCK_DEFINE(WzDbOle2Frame, WzDbOleFrame, AcDbOle2Frame)
WZ_DB_ONE_BLOCK_DEFINE(WzDbOrdinateDimension, WzDbDimension, AcDbOrdinateDimension)
WZ_DB_ONE_BLOCK_DEFINE(WzDbPolyFaceMesh, WzDbEntity, AcDbPolyFaceMesh)
WZ_DB_ONE_BLOCK_DEFINE(WzDbPolyFaceMeshVertex, WzDbVertex, AcDbPolyFaceMeshVertex)
#undef WZ_DB_ONE_BLOCK_DEFINE

// --- polyface mesh ------------------------------------------------------------------

WzResult WzDbPolyFaceMesh::readDxf(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDxf(pFiler);
    if (result != eOk) return result;
    WzDbFilerController* pController = pFiler->controller();
    if (!pController) return eOk;
    auto* pImpl = static_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(this));
    pImpl->m_vertexIds.setLogicalLength(0);
    pImpl->m_seqEndId = WzDbObjectId();
    pImpl->m_numVertices = pImpl->m_numFaces = 0;
    // Every record read is one group 0 further: the walk ends with the file.
    while (!pFiler->atEndOfFile())
    {
        if (pFiler->nextGroupCode() != 0)
        {
            pFiler->pushBackGroup();
            throw WzError(eBadDxfSequence);
        }
        const WzString type = pFiler->readStringValue();
        pFiler->pushBackGroup();
        const bool end = type.compareNoCase(WzString(u"SEQEND")) == 0;
        // Any other record ends the sequence and is read as it stands.
        if (!end && type.compareNoCase(WzString(u"VERTEX")) != 0) break;
        const WzDbObjectPtr pObject = pController->readNextObject(pFiler);
        WzDbEntity* pEntity = pObject ? dynamic_cast<WzDbEntity*>(pObject.get()) : nullptr;
        if (!pEntity) continue;
        const bool vertex = hasProtocol<WzDbPolyFaceMeshVertex>(pEntity);
        if (!end && !vertex && !hasProtocol<WzDbFaceRecord>(pEntity))
        {
            // A vertex of another kind of polyline belongs to no mesh.
            rejectSequenceEntity(this, pFiler, pEntity);
            continue;
        }
        if (!pEntity->isWriteEnabled()) pEntity->upgradeOpen();
        WzDbObjectImpl::getImpl(pEntity)->setOwnerIdRaw(objectId());
        if (end)
        {
            pImpl->m_seqEndId = pEntity->objectId();
            return eOk;
        }
        pImpl->m_vertexIds.append(pEntity->objectId());
        std::int16_t& count = vertex ? pImpl->m_numVertices : pImpl->m_numFaces;
        if (count < INT16_MAX) ++count;
    }
    if (pFiler->kind() != WzDbFiler::BagFiler) reportSequenceCut(this, pFiler, formatMessageArgs(696, u"SEQEND"), 526);
    return eOk;
}

// --- feature control frame ----------------------------------------------------------

void WzDbFcf::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    auditDimVarOverrides(pAuditInfo, this);
}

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
