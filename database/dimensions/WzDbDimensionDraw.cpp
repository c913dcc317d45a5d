// How a dimension draws: its anonymous block as one nested drawable under the
// block transform, like a block reference of that block. Annotative
// dimensions draw per viewport with the block of the viewport's scale;
// dimensional constraints are not drawn through their stored block.

#include <cmath>

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionBlock.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/text/WzDbTextDraw.h"
#include "graphics/gi/WzGiContext.h"
#include "graphics/gi/WzGiDrawObjectForExplode.h"
#include "graphics/gi/WzGiDrawable.h"
#include "graphics/gi/WzGiGeometry.h"
#include "graphics/gi/WzGiViewport.h"
#include "graphics/gi/WzGiWorldDraw.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
const WzDbDimensionImpl* drawnDimension(const WzDbDimension* p)
{
    return static_cast<const WzDbDimensionImpl*>(WzDbObject::requireReadOpen(p));
}

// Pops the block transform when the draw ends, also when it throws.
class DimBlockTransformScope
{
public:
    DimBlockTransformScope(WzGiGeometry& geometry, const WzGeMatrix3d& xform)
        : m_geometry(geometry), m_pushed(!xform.isEqualTo(WzGeMatrix3d::kIdentity))
    {
        if (m_pushed) m_geometry.pushModelTransform(xform);
    }
    ~DimBlockTransformScope()
    {
        if (m_pushed) m_geometry.popModelTransform();
    }
    DimBlockTransformScope(const DimBlockTransformScope&) = delete;
    DimBlockTransformScope& operator=(const DimBlockTransformScope&) = delete;

private:
    WzGiGeometry& m_geometry;
    bool m_pushed;
};

// The data of the draw's annotation scale; false when the scale has none.
// Data of another class stand for no scale: the dimension's own block.
bool contextForDraw(WzGiCommonDraw* pDraw, const WzDbDimension* pDimension,
                    WzDbDimensionObjectContextDataPtr& pContext)
{
    WzDbObjectContextDataPtr pData;
    if (!wztext::contextDataForDraw(pDraw, pDimension, pData, nullptr, true)) return false;
    pContext = tryCast<WzDbDimensionObjectContextData>(pData.get());
    return true;
}

// The block to draw: the dimension's own, or that of the draw's annotation
// scale. A missing one is rebuilt once through the kind's recompute protocol
// (every scale of an annotative dimension at once), then drawn; a block that
// exists is drawn as it is.
WzSmartPtr<WzDbBlockTableRecord> dimBlockForDraw(WzGiCommonDraw* pDraw, const WzDbDimension* pDimension,
                                                 bool annotative)
{
    WzDbDimensionObjectContextDataPtr pContext;
    if (annotative && !contextForDraw(pDraw, pDimension, pContext)) return WzSmartPtr<WzDbBlockTableRecord>();
    WzSmartPtr<WzDbBlockTableRecord> pBlock = findDimBlock(pDimension, pContext.get());
    if (pBlock || !dimensionRecomputePE(pDimension) || !pDimension->isDatabaseResident()) return pBlock;
    auto* pWritable = const_cast<WzDbDimension*>(pDimension);
    const bool wasWritable = pWritable->isWriteEnabled();
    if (!wasWritable && pWritable->upgradeOpen() != eOk) return pBlock;
    // Scale data of another kind stop the rebuild: the dimension then draws
    // what it has, and the host hears why.
    try
    {
        updateDimBlock(pWritable, true);
        // What is drawn now is the rebuilt block: closing must not rebuild
        // it a second time.
        WzDbObjectImpl::getImpl(pWritable)->clearFlags(WzDbObjectImpl::kGraphicsChanged);
    }
    catch (const WzError& error)
    {
        if (WzDbDatabase* pDb = pWritable->database())
            if (WzDbHostAppServices* pServices = pDb->appServices())
                pServices->warning(error.code(), pWritable->objectId().stub());
    }
    if (!wasWritable && pWritable->isWriteEnabled()) pWritable->downgradeOpen();
    // The rebuild stored the scales' data back: look the scale up again.
    pContext = nullptr;
    if (annotative && !contextForDraw(pDraw, pDimension, pContext)) return pBlock;
    return findDimBlock(pDimension, pContext.get());
}

// The block under the block transform; a block that is or holds its owner
// ends in the nested-draw guard of the geometry.
void drawDimBlock(WzGiCommonDraw* pDraw, const WzDbDimension* pDimension, WzGiGeometry& geometry, bool annotative)
{
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = dimBlockForDraw(pDraw, pDimension, annotative);
    if (!pBlock) return;
    DimBlockTransformScope placed(geometry, pDimension->blockTransform());
    geometry.draw(pBlock.get());
}
} // namespace

// Layer "*ADSK_CONSTRAINTS" (exact case) marks a dimensional constraint.
bool isConstraintDimension(const WzDbDimension* pDimension)
{
    const WzDbObjectId layer = pDimension->layerId();
    return !layer.isNull() && symbolRecordName(layer) == WzString(u"*ADSK_CONSTRAINTS");
}

std::uint32_t WzDbDimension::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    return WzDbEntity::subSetAttributes(pTraits) | WzGiDrawable::kDrawableIsAnEntity |
           WzGiDrawable::kDrawableIsCompoundObject | WzGiDrawable::kDrawableIsDimension;
}

bool WzDbDimension::subWorldDraw(WzGiWorldDraw* pWd)
{
    static_cast<void>(drawnDimension(this));
    if (!pWd) return true;
    const bool annotative = isAnnotative();
    if (annotative && int(pWd->regenType()) < int(kWzGiForExtents)) return false;
    if (isConstraintDimension(this))
    {
        // Drawn in the viewport pass only while constraints are displayed.
        WzDbDatabase* pDb = database();
        return !(pDb && pDb->getDYNCONSTRAINTDISPLAY());
    }
    drawDimBlock(pWd, this, pWd->geometry(), annotative);
    return true;
}

void WzDbDimension::subViewportDraw(WzGiViewportDraw* pVd)
{
    if (!pVd) return;
    // A constraint is drawn at a fixed screen size from a rebuilt block,
    // which needs the block recompute: until then it draws nothing.
    if (isConstraintDimension(this)) return;
    drawDimBlock(pVd, this, pVd->geometry(), isAnnotative());
}

WzResult WzDbDimension::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    const WzDbDimensionImpl* p = drawnDimension(this);
    if (isConstraintDimension(this)) return eInvalidInput;
    auto pCollector = WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kDimension, p->m_pDatabase);
    if (!pCollector) return eCanNotExplodeEntity;
    return pCollector->explodeEntity(const_cast<WzDbDimension*>(this), entities);
}
