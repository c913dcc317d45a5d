// The hatch's answers to the entity operations that are neither drawing nor
// filing: its coordinate system, the dashes named by selection markers, the
// hatch settings of the database defaults, notices from the objects it
// watches and the proxy graphics it does not record.

#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/curves/WzDbLine.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/objectmodel/WzDbEvalWatcherPE.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

namespace
{
const WzDbHatchImpl* hatchRecord(const WzDbHatch* pHatch)
{
    return static_cast<const WzDbHatchImpl*>(WzDbObject::requireReadOpen(pHatch));
}

// Colour value and both names alike.
bool sameColor(const WzCmColor& a, const WzCmColor& b)
{
    return a.color() == b.color() && a.colorName() == b.colorName() && a.bookName() == b.bookName();
}

constexpr std::uint8_t kColorMethodNone = 200;
} // namespace

void WzDbHatch::getEcs(WzGeMatrix3d& ecs) const { ecs = WzGeMatrix3d::planeToWorld(hatchRecord(this)->m_normal); }

WzResult WzDbHatch::getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const
{
    if (hatchRecord(this)->m_solidFill != 0) return eInvalidInput;
    const WzDbSubentityId& part = path.subentId();
    if (part.index() < 1 || part.index() > std::int64_t(strokeCount())) return eInvalidIndex;
    if (part.type() != WzDbSubentityId::kEdge) return eWrongSubentityType;
    markers.append(part.index());
    return eOk;
}

WzSmartPtr<WzDbEntity> WzDbHatch::getSubentity(const WzDbSubentityPath& path) const
{
    const WzDbHatchImpl* p = hatchRecord(this);
    if (p->m_solidFill != 0) return nullptr;
    const WzDbSubentityId& part = path.subentId();
    if (part.type() != WzDbSubentityId::kEdge || part.index() < 1 || part.index() > std::int64_t(strokeCount()))
        return nullptr;
    const std::uint32_t dash = std::uint32_t(part.index() - 1);
    WzGePoint2d start, end;
    const WzSmartPtr<WzDbObjectContextData> pData = p->currentScaleContextData(this);
    const auto* pScaleData = dynamic_cast<const WzDbHatchScaleContextData*>(pData.get());
    if (pScaleData && !pScaleData->isDefault())
    {
        if (dash >= pScaleData->numStrokes()) return nullptr;
        pScaleData->strokeAt(dash, start, end);
    }
    else
    {
        if (dash >= p->m_strokeStarts.length() || dash >= p->m_strokeEnds.length()) return nullptr;
        start = p->m_strokeStarts[dash];
        end = p->m_strokeEnds[dash];
    }
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setStartPoint(WzGePoint3d(start.x, start.y, 0.0));
    pLine->setEndPoint(WzGePoint3d(end.x, end.y, 0.0));
    pLine->transformBy(p->planeToWorld());
    return WzSmartPtr<WzDbEntity>(pLine.get());
}

void WzDbHatch::subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents)
{
    WzDbEntity::subSetDatabaseDefaults(pDb, doSubents);
    if (!pDb) return;
    const WzCmColor hatchColor = pDb->getHPCOLOR();
    if (hatchColor.colorMethod() != kColorMethodNone && sameColor(colorWithColorBook(), pDb->getCECOLOR()))
        setColor(hatchColor, doSubents);
    const WzCmColor background = pDb->getHPBACKGROUNDCOLOR();
    if (background.colorMethod() != kColorMethodNone && backgroundColor().colorMethod() == kColorMethodNone)
        setBackgroundColor(background);
    const WzString layerName = pDb->getHPLAYER();
    if (layerId() == pDb->getCLAYER() && !layerName.isEmpty() && layerName != WzString(u"."))
    {
        try
        {
            const WzSmartPtr<WzDbSymbolTable> pLayers =
                checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForRead).get());
            WzDbObjectId found = pLayers->getAt(layerName);
            if (found.isNull())
            {
                const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
                pLayer->setName(layerName);
                if (pLayers->upgradeOpen() == eOk) found = pLayers->add(pLayer.get());
            }
            if (!found.isNull()) setLayer(found, doSubents);
        }
        catch (const WzError&)
        {
            // A layer that cannot be made (a name the table refuses) leaves
            // the hatch on the current layer, which is what it had.
        }
    }
    const std::uint32_t hatchTransparency = pDb->getHPTRANSPARENCY();
    if ((hatchTransparency >> 24) != 3 && pDb->getCETRANSPARENCY() == transparency())
        setTransparency(hatchTransparency, doSubents);
}

void WzDbHatch::onModify(const WzDbObject* pObject)
{
    WzDbEntity::onModify(pObject);
    requireNotifyOpen();
    const WzDbDatabase* pDb = database();
    if (pDb && pDb->isReadingFile()) return;
    if (pDb && pDb->suppressesDependentUpdates()) return;
    if (pObject && pObject->isUndoing()) return;
    // The loops keep the geometry they were given: a watcher, when one is
    // attached to the class, decides what a changed boundary means.
    forwardToEvalWatcher(this, pObject);
}

void WzDbHatchImpl::makeProxyGraphics(WzDbEntity* pEntity, WzArray<std::uint8_t>& out, int version)
{
    // A hatch is filed as itself; only classes derived from it draw a picture.
    if (pEntity && pEntity->dynamicClass() == WzDbHatch::desc()) return;
    WzDbEntityImpl::makeProxyGraphics(pEntity, out, version);
}
