// How a dimension draws: its anonymous block as one nested drawable under the
// block transform, like a block reference of that block. Annotative
// dimensions draw per viewport with the block of the viewport's scale;
// dimensional constraints are not drawn through their stored block.

#include <cmath>

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionBlock.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/text/WzDbTextDraw.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzCmColor.h"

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
// scale. A missing one is rebuilt once (every scale of an annotative
// dimension at once), then drawn; a block that exists is drawn as it is.
WzSmartPtr<WzDbBlockTableRecord> dimBlockForDraw(WzGiCommonDraw* pDraw, const WzDbDimension* pDimension,
                                                 bool annotative)
{
    WzDbDimensionObjectContextDataPtr pContext;
    if (annotative && !contextForDraw(pDraw, pDimension, pContext)) return WzSmartPtr<WzDbBlockTableRecord>();
    WzSmartPtr<WzDbBlockTableRecord> pBlock = findDimBlock(pDimension, pContext.get());
    if (pBlock || !rebuildMissingDimBlock(pDimension)) return pBlock;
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

// A dimensional constraint drawn at a fixed size on the screen: a copy of
// it in grey with blank closed arrows above the line, its text 12 pixels
// high whatever the zoom, rebuilt for this viewport. A scale that makes no
// finite, positive size draws nothing.
void drawConstraintDimension(WzGiViewportDraw* pVd, const WzDbDimension* pDimension)
{
    WzGePoint2d pixels;
    pVd->viewport().pixelsPerUnit(WzGePoint3d::kOrigin, pixels, true);
    if (!std::isfinite(pixels.x) || !(pixels.x > 0.0) || !dimensionRecomputePE(pDimension)) return;
    const WzRxObjectPtr pCopy = pDimension->cloneObject();
    const WzSmartPtr<WzDbDimension> pClone = tryCast<WzDbDimension>(pCopy.get());
    if (!pClone) return;
    const WzRxObjectPtr pRecord = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
    const WzSmartPtr<WzDbDimStyleTableRecord> pLook = checkedCast<WzDbDimStyleTableRecord>(pRecord.get());
    WzDbDimStyleTableRecord& look = *pLook;
    getDimstyleData(pClone.get(), &look);
    WzCmColor grey;
    grey.setRGB(186, 186, 186);
    look.setDIMCLRD(grey);
    look.setDIMCLRE(grey);
    look.setDIMCLRT(grey);
    look.setDIMTAD(1);
    look.setDIMSAH(false);
    look.setDIMBLK(getOrCreateArrowheadBlock(WzString(u"_ClosedBlank"), pDimension->database()));
    look.setDIMATFIT(2);
    setDimstyleData(pClone->dimensionStyle(), pClone.get(), &look);
    pClone->useDefaultTextPosition();
    if (const WzString text = pClone->dimensionText(); !text.isEmpty())
        pClone->setDimensionText(WzCharMapper::decodeUnicodeEscapes(WzString(u"\\Fsimplex.shx;") + text));
    const double height = pClone->getDimtxt();
    const double scale = (12.0 / pixels.x) / height;
    if (!std::isfinite(height) || !(height > 0.0) || !std::isfinite(scale) || !(scale > 0.0)) return;
    setDimscaleOverride(pClone.get(), scale, true);
    updateDimBlock(pClone.get(), true);
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = findDimBlock(pClone.get(), nullptr);
    if (!pBlock) return;
    DimBlockTransformScope placed(pVd->geometry(), pClone->blockTransform());
    pVd->geometry().draw(pBlock.get());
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
        // Drawn in the viewport pass only while constraints are displayed
        // and the drawing's mode does not hide them.
        const WzGiContext* pContext = pWd->context();
        if (pContext && (pContext->modeFlags() & WzGiContext::kModeHideConstraints)) return true;
        WzDbDatabase* pDb = database();
        return !(pDb && pDb->getDYNCONSTRAINTDISPLAY());
    }
    drawDimBlock(pWd, this, pWd->geometry(), annotative);
    return true;
}

void WzDbDimension::subViewportDraw(WzGiViewportDraw* pVd)
{
    if (!pVd) return;
    if (isConstraintDimension(this))
    {
        // A damaged constraint (a style link that opens no style) draws
        // nothing and the host hears why; the draw goes on.
        try
        {
            drawConstraintDimension(pVd, this);
        }
        catch (const WzError& error)
        {
            if (WzDbDatabase* pDb = database())
                if (WzDbHostAppServices* pServices = pDb->appServices())
                    pServices->warning(error.code(), objectId().stub());
        }
        return;
    }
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
