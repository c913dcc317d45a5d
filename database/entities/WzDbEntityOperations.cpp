// Entity operations that overrules may answer first (visibility, transform,
// explode, extents), their base steps, and the attribute step that hands the
// entity's properties to the graphics traits.

#include "database/entities/WzDbEntityOverrules.h"
#include "database/entities/WzDbEntityOverruleSteps.h"
#include "database/entities/WzDbExtentsContext.h"
#include "database/entities/WzDbGsPath.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/blockref/WzDbBlockReference.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "gi/WzGiFastExtCalc.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/gsinterface/WzGsModel.h"
#include "gi/gsinterface/WzGsNode.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzCachedCast.h"

WZ_DB_DEFINE_MEMBERS(WzDbVisibilityOverrule, WzRxOverrule, WzDbVisibilityOverrule)
WZ_DB_DEFINE_MEMBERS(WzDbTransformOverrule, WzRxOverrule, WzDbTransformOverrule)
WZ_DB_DEFINE_MEMBERS(WzDbGeometryOverrule, WzRxOverrule, WzDbGeometryOverrule)
WZ_DB_DEFINE_MEMBERS(WzDbHighlightOverrule, WzRxOverrule, WzDbHighlightOverrule)
WZ_DB_DEFINE_MEMBERS(WzDbGripOverrule, WzRxOverrule, WzDbGripOverrule)
WZ_DB_DEFINE_MEMBERS(WzDbGripPointsPE, WzRxObject, WzDbGripPointsPE)

namespace
{
// The plot style name entry drawn for type 3 without an id: the default
// entry of "ACAD_PLOTSTYLENAME".
WzDbObjectId plotStyleNameIdOrDefault(const WzDbEntityImpl* pImpl)
{
    if (!pImpl->m_plotStyleNameId.isNull()) return pImpl->m_plotStyleNameId;
    return defaultPlotStyleNameId(pImpl->m_pDatabase);
}
} // namespace

// --- overrule bases: hand on, then the entity's own step ------------------------------

int WzDbVisibilityOverrule::visibility(const WzDbEntity* pSubject)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->visibility(pSubject);
    return pSubject->subVisibility();
}

WzResult WzDbVisibilityOverrule::setVisibility(WzDbEntity* pSubject, int visibility, bool doSubents)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->setVisibility(pSubject, visibility, doSubents);
    return pSubject->subSetVisibility(visibility, doSubents);
}

WzResult WzDbTransformOverrule::transformBy(WzDbEntity* pSubject, const WzGeMatrix3d& xform)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->transformBy(pSubject, xform);
    return pSubject->subTransformBy(xform);
}

WzResult WzDbTransformOverrule::getTransformedCopy(const WzDbEntity* pSubject, const WzGeMatrix3d& xform,
                                                   WzDbEntityPtr& pCopy)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->getTransformedCopy(pSubject, xform, pCopy);
    return pSubject->subGetTransformedCopy(xform, pCopy);
}

WzResult WzDbTransformOverrule::explode(const WzDbEntity* pSubject, WzArray<WzRxObjectPtr>& entities)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->explode(pSubject, entities);
    return pSubject->subExplode(entities);
}

bool WzDbTransformOverrule::cloneForDragging(WzDbEntity* pSubject)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->cloneForDragging(pSubject);
    return pSubject->subCloneForDragging();
}

bool WzDbTransformOverrule::hideForDragging(WzDbEntity* pSubject)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->hideForDragging(pSubject);
    return pSubject->subHideForDragging();
}

WzResult WzDbGeometryOverrule::getGeomExtents(const WzDbEntity* pSubject, WzGeExtents3d& extents)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->getGeomExtents(pSubject, extents);
    return pSubject->subGetGeomExtents(extents);
}

void WzDbHighlightOverrule::highlight(const WzDbEntity* pSubject, bool doIt, const WzDbSubentityPath* pSubId,
                                      bool highlightAll)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->highlight(pSubject, doIt, pSubId, highlightAll);
    pSubject->subHighlight(doIt, pSubId, highlightAll);
}

WzResult WzDbGripOverrule::getGripPoints(const WzDbEntity* pSubject, WzArray<WzGePoint3d>& points,
                                         WzArray<int>& osnapModes, WzArray<int>& geomIds)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->getGripPoints(pSubject, points, osnapModes, geomIds);
    return pSubject->subGetGripPoints(points, osnapModes, geomIds);
}

WzResult WzDbGripOverrule::moveGripPointsByIndex(WzDbEntity* pSubject, const WzArray<int>& indices,
                                                 const WzGeVector3d& offset)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->moveGripPointsByIndex(pSubject, indices, offset);
    return pSubject->subMoveGripPointsByIndex(indices, offset);
}

WzResult WzDbGripOverrule::getStretchPoints(const WzDbEntity* pSubject, WzArray<WzGePoint3d>& points)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject)) return pNext->getStretchPoints(pSubject, points);
    return pSubject->subGetStretchPoints(points);
}

WzResult WzDbGripOverrule::moveStretchPointsByIndex(WzDbEntity* pSubject, const WzArray<int>& indices,
                                                    const WzGeVector3d& offset)
{
    if (auto* pNext = nextEntityOverrule(this, pSubject))
        return pNext->moveStretchPointsByIndex(pSubject, indices, offset);
    return pSubject->subMoveStretchPointsByIndex(indices, offset);
}

// --- entity entries -----------------------------------------------------------------------

int WzDbEntity::visibility() const
{
    if (auto* p = firstEntityOverrule<WzDbVisibilityOverrule>(this, kVisibilityOverrule)) return p->visibility(this);
    return subVisibility();
}

WzResult WzDbEntity::setVisibility(int visibility, bool doSubents)
{
    if (auto* p = firstEntityOverrule<WzDbVisibilityOverrule>(this, kVisibilityOverrule))
        return p->setVisibility(this, visibility, doSubents);
    return subSetVisibility(visibility, doSubents);
}

WzResult WzDbEntity::transformBy(const WzGeMatrix3d& xform)
{
    if (auto* p = firstEntityOverrule<WzDbTransformOverrule>(this, kTransformOverrule)) return p->transformBy(this, xform);
    return subTransformBy(xform);
}

WzResult WzDbEntity::getTransformedCopy(const WzGeMatrix3d& xform, WzDbEntityPtr& pCopy) const
{
    if (auto* p = firstEntityOverrule<WzDbTransformOverrule>(this, kTransformOverrule))
        return p->getTransformedCopy(this, xform, pCopy);
    return subGetTransformedCopy(xform, pCopy);
}

WzResult WzDbEntity::explode(WzArray<WzRxObjectPtr>& entities) const
{
    if (auto* p = firstEntityOverrule<WzDbTransformOverrule>(this, kTransformOverrule)) return p->explode(this, entities);
    return subExplode(entities);
}

bool WzDbEntity::cloneForDragging()
{
    if (auto* p = firstEntityOverrule<WzDbTransformOverrule>(this, kTransformOverrule)) return p->cloneForDragging(this);
    return subCloneForDragging();
}

bool WzDbEntity::hideForDragging()
{
    if (auto* p = firstEntityOverrule<WzDbTransformOverrule>(this, kTransformOverrule)) return p->hideForDragging(this);
    return subHideForDragging();
}

WzResult WzDbEntity::getGeomExtents(WzGeExtents3d& extents) const
{
    if (auto* p = firstEntityOverrule<WzDbGeometryOverrule>(this, kGeometryOverrule)) return p->getGeomExtents(this, extents);
    return subGetGeomExtents(extents);
}

void WzDbEntity::highlight(bool doIt, const WzDbSubentityPath* pSubId, bool highlightAll) const
{
    if (auto* p = firstEntityOverrule<WzDbHighlightOverrule>(this, kHighlightOverrule))
        return p->highlight(this, doIt, pSubId, highlightAll);
    subHighlight(doIt, pSubId, highlightAll);
}

WzResult WzDbEntity::getGripPoints(WzArray<WzGePoint3d>& points, WzArray<int>& osnapModes,
                                   WzArray<int>& geomIds) const
{
    if (auto* p = firstEntityOverrule<WzDbGripOverrule>(this, kGripOverrule))
        return p->getGripPoints(this, points, osnapModes, geomIds);
    return subGetGripPoints(points, osnapModes, geomIds);
}

WzResult WzDbEntity::moveGripPointsByIndex(const WzArray<int>& indices, const WzGeVector3d& offset)
{
    if (auto* p = firstEntityOverrule<WzDbGripOverrule>(this, kGripOverrule))
        return p->moveGripPointsByIndex(this, indices, offset);
    return subMoveGripPointsByIndex(indices, offset);
}

WzResult WzDbEntity::getStretchPoints(WzArray<WzGePoint3d>& points) const
{
    if (auto* p = firstEntityOverrule<WzDbGripOverrule>(this, kGripOverrule)) return p->getStretchPoints(this, points);
    return subGetStretchPoints(points);
}

WzResult WzDbEntity::moveStretchPointsByIndex(const WzArray<int>& indices, const WzGeVector3d& offset)
{
    if (auto* p = firstEntityOverrule<WzDbGripOverrule>(this, kGripOverrule))
        return p->moveStretchPointsByIndex(this, indices, offset);
    return subMoveStretchPointsByIndex(indices, offset);
}

// --- base steps ---------------------------------------------------------------------------

void WzDbEntity::getEcs(WzGeMatrix3d& ecs) const
{
    ecs = WzGeMatrix3d::kIdentity;
}

WzResult WzDbEntity::getPlane(WzGePlane&, int&) const
{
    return eNotApplicable;
}

WzResult WzDbEntity::subTransformBy(const WzGeMatrix3d& xform)
{
    return xform.isUniScaledOrtho() ? eNotApplicable : eCannotTransformByNonUniformScaling;
}

WzResult WzDbEntity::subGetTransformedCopy(const WzGeMatrix3d& xform, WzDbEntityPtr& pCopy) const
{
    const WzRxObjectPtr pClone = cloneObject();
    // A class that cannot clone itself has no copy to transform.
    if (!pClone) return eNotApplicable;
    WzDbEntityPtr pEntity = checkedCast<WzDbEntity>(pClone.get());
    const WzResult result = pEntity->transformBy(xform);
    if (result != eOk) return result;
    pCopy = pEntity;
    return eOk;
}

WzSmartPtr<WzDbGripPointsPE> WzDbEntity::gripPointsPE() const
{
    return entityExtension<WzDbGripPointsPE>(this);
}

WzResult WzDbEntity::subGetGripPoints(WzArray<WzGePoint3d>& points, WzArray<int>& osnapModes,
                                      WzArray<int>& geomIds) const
{
    if (const auto pPE = gripPointsPE()) return pPE->getGripPoints(this, points, osnapModes, geomIds);
    return eNotImplementedYet;
}

WzResult WzDbEntity::subMoveGripPointsByIndex(const WzArray<int>& indices, const WzGeVector3d& offset)
{
    if (const auto pPE = gripPointsPE()) return pPE->moveGripPointsByIndex(this, indices, offset);
    if (indices.isEmpty()) return eInvalidInput;
    return transformBy(WzGeMatrix3d::translation(offset));
}

WzResult WzDbEntity::subGetStretchPoints(WzArray<WzGePoint3d>& points) const
{
    if (const auto pPE = gripPointsPE()) return pPE->getStretchPoints(this, points);
    return eNotImplementedYet;
}

WzResult WzDbEntity::subMoveStretchPointsByIndex(const WzArray<int>& indices, const WzGeVector3d& offset)
{
    if (const auto pPE = gripPointsPE()) return pPE->moveStretchPointsByIndex(this, indices, offset);
    return indices.isEmpty() ? eInvalidInput : eNotImplementedYet;
}

WzResult WzDbEntity::subExplode(WzArray<WzRxObjectPtr>&) const
{
    return eNotApplicable;
}

WzResult WzDbEntity::getSubentPathsAtGsMarker(int, std::int64_t, const WzGePoint3d&, const WzGeMatrix3d&,
                                              WzDbSubentityPathArray&, const WzDbObjectIdArray*) const
{
    return eNotApplicable;
}

WzResult WzDbEntity::getGsMarkersAtSubentPath(const WzDbSubentityPath&, WzArray<std::int64_t>&) const
{
    return eNotApplicable;
}

WzSmartPtr<WzDbEntity> WzDbEntity::getSubentity(const WzDbSubentityPath&) const
{
    return nullptr;
}

void WzDbEntity::subHighlight(bool doIt, const WzDbSubentityPath* pSubId, bool) const
{
    WzGsNode* pNode = WzGsNode::ofDrawable(this);
    if (!pNode && isWriteEnabled())
    {
        // Ending write access sends the modified notification, which may give
        // the entity its node; write access is restored afterwards.
        auto* pSelf = const_cast<WzDbEntity*>(this);
        pSelf->downgradeOpen();
        pNode = WzGsNode::ofDrawable(this);
        pSelf->upgradeOpen();
    }
    WzGsModel* pModel = pNode ? pNode->model() : nullptr;
    if (!pModel) return;
    if (pSubId) throw WzError(eNotImplementedYet);
    WzDbGsPath path;
    path.addNode(ownerId());
    path.addNode(this);
    pModel->highlight(*path.head(), doIt);
}

// --- attribute step -----------------------------------------------------------------------

std::uint32_t WzDbEntity::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    std::uint32_t flags = WzDbObject::subSetAttributes(pTraits) | 0x01u;
    if (auto* pSub = wzCachedDynamicCast<WzGiSubEntityTraits>(pTraits))
    {
        WzDbEntityImpl* pImpl = static_cast<WzDbEntityImpl*>(requireReadOpen());
        const std::uint32_t wanted = pSub->traitsFlags();
        pSub->setLayer(pImpl->layerId());
        pSub->setTrueColor(pImpl->m_entityColor);
        pSub->setLineType(pImpl->linetypeId());
        pSub->setLineTypeScale(pImpl->m_linetypeScale);
        pImpl->checkLinestyleModifiers(this, pSub);
        if (wanted & WzGiSubEntityTraits::kWantsMaterial)
        {
            pSub->setMaterial(pImpl->materialId());
            pSub->setMapper(materialMapping());
            const std::uint32_t bits = pImpl->m_entityFlags;
            pSub->setShadowFlags(((bits & WzDbEntityImpl::kNoCastShadows) ? 0x1u : 0u) |
                                 ((bits & WzDbEntityImpl::kNoReceiveShadows) ? 0x2u : 0u));
        }
        pSub->setLineWeight(lineweightFromIndex(pImpl->m_lineWeightIndex));
        pSub->setThickness(pImpl->thickness());
        pSub->setTransparency(pImpl->m_transparency);
        if (wanted & WzGiSubEntityTraits::kWantsPlotStyleName)
        {
            const int type = pImpl->m_plotStyleNameType;
            if (type <= 0)
                pSub->setPlotStyleName(0);
            else if (type == 3)
                pSub->setPlotStyleName(3, plotStyleNameIdOrDefault(pImpl));
            else
                pSub->setPlotStyleName(type);
        }
        if (!pImpl->visualStyleId(0).isNull()) pSub->setVisualStyle(pImpl->visualStyleId(0));
    }
    if (visibility() == 1) flags |= 0x10u;
    return flags;
}

// --- operations by drawing -------------------------------------------------------------------

namespace
{
const WzDbExtentsContextLender* s_pExtentsLender = nullptr;

struct ExtentsDrawJob
{
    WzGiFastExtCalc& calculator;
    WzDbEntity* pEntity;
};

void drawForExtents(WzGiContext& context, void* pUser)
{
    auto& job = *static_cast<ExtentsDrawJob*>(pUser);
    job.calculator.setContext(&context);
    job.calculator.drawDrawable(job.pEntity);
    job.calculator.setContext(nullptr);
}
} // namespace

const WzDbExtentsContextLender* extentsContextLender() noexcept
{
    return s_pExtentsLender;
}

const WzDbExtentsContextLender* setExtentsContextLender(const WzDbExtentsContextLender* pLender) noexcept
{
    const WzDbExtentsContextLender* pPrevious = s_pExtentsLender;
    s_pExtentsLender = pLender;
    return pPrevious;
}

bool WzDbEntity::extentsByDrawing(WzGeExtents3d& extents) const
{
    const WzDbObjectImpl* pImpl = requireReadOpen();
    WzStaticRxObject<WzGiFastExtCalc> calculator;
    if (const WzDbExtentsContextLender* pLender = s_pExtentsLender)
    {
        ExtentsDrawJob job{calculator, const_cast<WzDbEntity*>(this)};
        pLender->lend(pImpl->m_pDatabase, &drawForExtents, &job);
    }
    else
        calculator.drawDrawable(const_cast<WzDbEntity*>(this));
    calculator.getExtents(extents);
    return extents.isValidExtents();
}

WzResult WzDbEntity::geomExtentsByDrawing(WzGeExtents3d& extents) const
{
    return extentsByDrawing(extents) ? eOk : eNullExtents;
}

WzResult WzDbEntity::subGetGeomExtents(WzGeExtents3d& extents) const
{
    return geomExtentsByDrawing(extents);
}

namespace
{
// The collector that explodes for a version code: a version code 16 drawing
// holds fewer kinds of entity, so its collector makes only those,
// tessellating curves with the host's deviation (which needs the database).
std::unique_ptr<WzGiDrawObjectForExplode> collectorForVersion(WzDbDatabase* pDb, int version)
{
    if (since(version, WzDwgVersion::R13)) return WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kPlain, pDb);
    if (!pDb) throw WzError(eNoDatabase);
    const WzDbHostAppServices* pServices = pDb->appServices();
    const double deviation = pServices ? pServices->getR12SaveDeviation() : 0.0;
    return WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kAsR12, pDb, deviation);
}

// Appends the pieces (each checked to be an entity first) to the block, each
// with the chain of extended data when one is given.
void appendPieces(const WzArray<WzRxObjectPtr>& pieces, WzDbBlockTableRecord* pBlock, const WzResBuf* pXData,
                  WzDbObjectIdArray* pIds)
{
    for (std::uint32_t i = 0; i < pieces.length(); ++i) checkedCast<WzDbEntity>(pieces[i].get());
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        const WzSmartPtr<WzDbEntity> pPiece = tryCast<WzDbEntity>(pieces[i].get());
        if (pXData) pPiece->setXData(pXData);
        const WzDbObjectId id = pBlock->appendEntity(pPiece.get());
        if (pIds) pIds->append(id);
    }
}
} // namespace

WzResult explodeEntityIntoOwner(WzDbEntity* pEntity, int version, WzDbObjectIdArray* pNewIds)
{
    WzDbDatabase* pDb = pEntity->database();
    if (!pDb || pEntity->objectId().isNull()) throw WzError(eNoDatabase);
    const WzDbObjectPtr pOwnerObject = pEntity->ownerId().openOrThrow(WzDb::kForWrite);
    const WzSmartPtr<WzDbBlockTableRecord> pOwner = checkedCast<WzDbBlockTableRecord>(pOwnerObject.get());
    auto pCollector = collectorForVersion(pDb, version);
    if (!pCollector) return eCanNotExplodeEntity;
    WzArray<WzRxObjectPtr> pieces;
    const WzResult result = pCollector->explodeEntity(pEntity, pieces);
    if (result != eOk) return result;
    // Every piece is checked before anything changes.
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
        checkedCast<WzDbEntity>(pieces[i].get());
    if (!pEntity->isWriteEnabled()) pEntity->upgradeOpen();
    const WzResult erased = pEntity->erase(true);
    if (erased != eOk) return erased;
    appendPieces(pieces, pOwner.get(), nullptr, pNewIds);
    return eOk;
}

WzResult WzDbEntity::explodeToBlock(WzDbBlockTableRecord* pBlock, WzDbObjectIdArray* pIds) const
{
    return subExplodeToBlock(pBlock, pIds);
}

WzResult WzDbEntity::subExplodeToBlock(WzDbBlockTableRecord* pBlock, WzDbObjectIdArray* pIds) const
{
    WzArray<WzRxObjectPtr> pieces;
    const WzResult result = explode(pieces);
    if (result != eOk) return result;
    const WzResBufPtr pXData = xData(WzString());
    appendPieces(pieces, pBlock, pXData.get(), pIds);
    return result;
}

WzResult WzDbEntity::explodeGeometryToBlock(WzDbBlockTableRecord* pBlock, WzDbObjectIdArray* pIds) const
{
    WzArray<WzRxObjectPtr> pieces;
    const WzResult result = explodeGeometry(pieces);
    if (result != eOk) return result;
    appendPieces(pieces, pBlock, nullptr, pIds);
    return result;
}

WzDbObjectPtr decomposeByExplode(WzDbEntity* pEntity, int version, bool replaceInPlace)
{
    WzDbDatabase* pDb = pEntity->database();
    auto pCollector = collectorForVersion(pDb, version);
    // Without a collector nothing can say what the entity draws: it stays.
    if (!pCollector) return WzDbObjectPtr();
    WzArray<WzRxObjectPtr> pieces;
    pCollector->explodeEntity(pEntity, pieces);
    if (pieces.isEmpty())
    {
        if (pEntity->isWriteEnabled()) pEntity->erase(true);
        return WzDbObjectPtr();
    }
    for (std::uint32_t i = 0; i < pieces.length(); ++i) checkedCast<WzDbEntity>(pieces[i].get());
    if (pieces.length() == 1)
    {
        const WzSmartPtr<WzDbEntity> pPiece = tryCast<WzDbEntity>(pieces[0].get());
        if (!replaceInPlace && pPiece->objectId().isNull()) return WzDbObjectPtr(pPiece.get());
        if (!pDb) throw WzError(eNoDatabase);
        if (!pPiece->objectId().isNull())
        {
            pEntity->swapIdWith(pPiece->objectId());
            return WzDbObjectPtr();
        }
        pEntity->transferIdentityTo(pPiece.get(), true, true);
        // Per-scale data of the entity do not describe the piece.
        const WzDbObjectId dictId = pPiece->extensionDictionary();
        if (!dictId.isNull() && !dictId.isErased())
        {
            const WzDbObjectPtr pDictObject = dictId.openOrThrow(WzDb::kForWrite);
            if (auto* pDict = dynamic_cast<WzDbDictionary*>(pDictObject.get()))
                pDict->removeByKey(WzString(u"AcDbContextDataManager"));
        }
        return WzDbObjectPtr();
    }
    if (!pDb) throw WzError(eNoDatabase);
    const WzDbObjectPtr pTableObject = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
    const WzSmartPtr<WzDbSymbolTable> pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
    pBlock->setName(WzString(u"*X"));
    const WzDbObjectId blockId = pTable->add(pBlock.get());
    appendPieces(pieces, pBlock.get(), nullptr, nullptr);
    const WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
    pReference->copyPropertiesFrom(pEntity);
    const WzResult set = pReference->setBlockTableRecord(blockId);
    if (set != eOk) throw WzError(set);
    if (!replaceInPlace) return WzDbObjectPtr(pReference.get());
    const WzDbObjectPtr pOwnerObject = pEntity->ownerId().openOrThrow(WzDb::kForWrite);
    checkedCast<WzDbBlockTableRecord>(pOwnerObject.get());
    pEntity->transferIdentityTo(pReference.get(), false, false);
    return WzDbObjectPtr();
}

WzResult WzDbEntity::explodeGeometry(WzArray<WzRxObjectPtr>& entities) const
{
    return subExplodeGeometry(entities);
}

WzResult WzDbEntity::subExplodeGeometry(WzArray<WzRxObjectPtr>& entities) const
{
    const WzDbObjectImpl* pImpl = requireReadOpen();
    auto pCollector = WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kGeometry, pImpl->m_pDatabase);
    if (!pCollector) return eCanNotExplodeEntity;
    return pCollector->explodeEntity(const_cast<WzDbEntity*>(this), entities);
}
