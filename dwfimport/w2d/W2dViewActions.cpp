// The view opcodes: the layout's view, named views, and W2D viewports as
// blocks referenced through a clip.

#include <cmath>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbIndex.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbClassTree.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitEvent.h"
#include "dwfimport/w2d/W2dOpcodeActions.h"
#include "dwfimport/w2d/W2dStreamReading.h"
#include "runtime/errors/WzError.h"

namespace HV_DWF_IMPORT {
namespace {

// The centre and size on the paper of a view's two logical corners; false
// for a view without width or height there.
bool w2dViewBox(const DwfImporter& importer, const std::vector<DwfKit::DwfKitPoint>& corners, WzGePoint3d& centre,
                double& width, double& height)
{
    if (corners.size() != 2) return false;
    const WzGePoint3d c0 = importer.paperMapping.toPaper(corners[0].x, corners[0].y);
    const WzGePoint3d c1 = importer.paperMapping.toPaper(corners[1].x, corners[1].y);
    // The corners may come in any order: the middle does not depend on it and the sizes take the
    // absolute value. Corners that map to (10, 40) and (110, 20) give centre (60, 30), width 100
    // and height 20.
    centre = WzGePoint3d((c0.x + c1.x) / 2.0, (c0.y + c1.y) / 2.0, 0.0);
    width = std::fabs(c1.x - c0.x);
    height = std::fabs(c1.y - c0.y);
    // Corners that differ in the stream can still fall together, or out of the finite range, once
    // they are mapped to the paper.
    return width > 1e-10 && height > 1e-10 && std::isfinite(width) && std::isfinite(height) &&
           std::isfinite(centre.x) && std::isfinite(centre.y);
}

// A viewport entity appended to the block of the current layout.
WzDbObjectId w2dMakePaperViewport(DwfImporter& importer, const WzDbObjectId& layoutBlockId)
{
    if (!importer.takeRecord()) return WzDbObjectId();
    const WzDbBlockTableRecordPtr pBlock =
        checkedCast<WzDbBlockTableRecord>(layoutBlockId.openOrThrow(WzDb::kForWrite).get());
    WzSmartPtr<WzDbViewport> pViewport = WzDbViewport::createObject();
    pViewport->applyDatabaseDefaults(importer.database.get());
    return pBlock->appendEntity(pViewport.get());
}

} // namespace

bool w2dViewportAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<std::int64_t> counts;
    std::vector<DwfKit::DwfKitPoint> points;
    // Operand 1 is the number of contours; a viewport without any sends what follows back to the
    // layout.
    const bool hasContour = event.integerAt(1, 0) > 0;
    // Read in both passes, as relative points in the contours move the last point that later
    // events count from.
    if (hasContour && !reading.readContours(event, 1, counts, points)) return false;
    if (importer.extentsPass && hasContour)
    {
        const W2dLogicalBox box = W2dStreamReading::boxOf(points);
        importer.paperMapping.growExtents(box, true);
        importer.paperMapping.viewportBox = box;
        return true;
    }
    W2dEntityContext& context = importer.entityContext;
    // Leaves the block of the viewport before this one, so the blocks of two viewports do not
    // nest.
    context.selectLayoutBlock();
    if (!hasContour || importer.extentsPass) return true;
    WzDbDatabase* pDb = importer.database.get();
    if (!pDb || !context.currentBlock || !importer.takeRecord()) return true;

    // The block of the viewport's entities, named by the first free number.
    WzDbObjectId blockId;
    WzSmartPtr<WzDbBlockTableRecord> pViewportBlock = WzDbBlockTableRecord::createObject();
    {
        const WzSmartPtr<WzDbSymbolTable> pBlocks =
            checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        WzString name;
        do
            name = WzString().format(u"Viewport%d", importer.nextViewportNumber());
        while (pBlocks->has(name));
        pViewportBlock->setName(name);
        // The block has to be in the table before the reference below can name it by id.
        blockId = pBlocks->add(pViewportBlock.get());
    }
    if (!importer.takeRecord()) return true;
    WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
    // A copy, so that forcing visibility for the reference leaves the stream's own rendition
    // alone. A viewport met while visibility is off can still show what is drawn in it later.
    DwfKit::DwfKitRendition visible = reading.rendition;
    visible.visible = true;
    context.applyW2dProperties(pReference.get(), visible);
    // Set after the rendition's properties so that index 7 stands.
    pReference->setColorIndex(7, true);
    pReference->setBlockTableRecord(blockId);
    pReference->setScaleFactors(WzGeScale3d(1.0, 1.0, 1.0));
    // No offset and a scale of 1: the entities in the block are placed in paper coordinates
    // already.
    pReference->setPosition(WzGePoint3d(0.0, 0.0, 0.0));

    // The clip: the first contour, closed without repeating its first point.
    std::vector<DwfKit::DwfKitPoint> contour(points.begin(), points.begin() + std::ptrdiff_t(counts.front()));
    // Five points of a closed square, the last equal to the first, become four corners. The count
    // taken above exists because hasContour means that at least one contour was read.
    if (contour.size() > 2 && contour.back().x == contour.front().x && contour.back().y == contour.front().y)
        contour.pop_back();
    WzArray<WzGePoint2d> boundary;
    for (const DwfKit::DwfKitPoint& p : contour)
    {
        const WzGePoint3d q = importer.paperMapping.toPaper(p.x, p.y);
        boundary.append(WzGePoint2d(q.x, q.y));
    }
    // A contour with fewer points leaves the reference unclipped.
    if (boundary.length() >= 2)
    {
        WzSmartPtr<WzDbSpatialFilter> pFilter = WzDbSpatialFilter::createObject();
        pFilter->setDefinition(boundary, WzGeMatrix3d(), 1e300, 1e300, true);
        wzAttachFilterToObject(pReference.get(), pFilter.get());
    }
    // Every entity up to the next viewport goes into the viewport's block.
    context.setCurrentBlock(nullptr);
    context.setCurrentBlock(pViewportBlock.get());
    return true;
}

bool w2dViewAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    // Without measured extents there is no fit to the paper, so the view could not be placed.
    if (importer.extentsPass || importer.paperMapping.extents.isEmpty() || !importer.database) return true;
    std::vector<DwfKit::DwfKitPoint> corners;
    if (!reading.readPoints(event, 0, 2, corners)) return false;
    WzGePoint3d centre;
    double width = 0.0;
    double height = 0.0;
    if (!w2dViewBox(importer, corners, centre, width, height))
    {
        importer.warn(WzString(u"a W2D view has no width or height on the paper; it is skipped"));
        return true;
    }
    WzDbDatabase* pDb = importer.database.get();
    const WzDbObjectId layoutId = importer.entityContext.currentLayoutId;
    if (layoutId.isNull()) return true;
    // The layout is read in a scope of its own and released before a viewport or block is opened
    // for writing below.
    bool model = false;
    WzDbObjectId viewportId;
    WzDbObjectId layoutBlockId;
    {
        const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(layoutId.openOrThrow(WzDb::kForRead).get());
        model = pLayout->isModelSpaceLayout();
        viewportId = pLayout->overallViewportId();
        layoutBlockId = pLayout->blockTableRecordId();
    }
    if (model)
    {
        const WzSmartPtr<WzDbSymbolTable> pTable =
            checkedCast<WzDbSymbolTable>(pDb->viewportTableId().openOrThrow(WzDb::kForRead).get());
        // For the model layout the view is held by the viewport table's record named *Active, not
        // by a viewport entity.
        const WzDbObjectId activeId = pTable->getAt(WzString(u"*Active"));
        if (activeId.isNull()) return true;
        const WzSmartPtr<WzDbViewportTableRecord> pActive =
            checkedCast<WzDbViewportTableRecord>(activeId.openOrThrow(WzDb::kForWrite).get());
        pActive->setHeight(height);
        pActive->setWidth(width);
        pActive->setCenterPoint(WzGePoint2d(centre.x, centre.y));
        return true;
    }
    // The layout's overall viewport, made when it has none; its own block
    // is the layout's, whichever block the stream is filling.
    if (viewportId.isNull() || !viewportId.isValid())
    {
        // The layout's block is already open as currentBlock, so the viewport goes in through that
        // pointer; w2dMakePaperViewport would open the same block again for writing.
        if (importer.entityContext.currentBlock && importer.entityContext.currentBlock->objectId() == layoutBlockId)
        {
            if (!importer.takeRecord()) return true;
            WzSmartPtr<WzDbViewport> pNew = WzDbViewport::createObject();
            pNew->applyDatabaseDefaults(pDb);
            viewportId = importer.entityContext.currentBlock->appendEntity(pNew.get());
        }
        else
        {
            // The stream is filling another block or none, so the layout's block is opened by its
            // id.
            viewportId = w2dMakePaperViewport(importer, layoutBlockId);
        }
    }
    if (viewportId.isNull()) return true;
    const WzSmartPtr<WzDbViewport> pViewport = checkedCast<WzDbViewport>(viewportId.openOrThrow(WzDb::kForWrite).get());
    pViewport->setHeight(height);
    pViewport->setWidth(width);
    pViewport->setCenterPoint(centre);
    // The same numbers for the viewport and its view give a scale of 1: a viewport 200 high on the
    // paper shows 200 units.
    pViewport->setViewHeight(height);
    pViewport->setViewCenter(WzGePoint2d(centre.x, centre.y));
    return true;
}

bool w2dNamedViewAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    if (importer.extentsPass || !importer.database) return true;
    std::vector<DwfKit::DwfKitPoint> corners;
    if (!reading.readPoints(event, 1, 2, corners)) return false;
    const std::u16string sanitized = w2dSanitizeName(event.textAt(0));
    // Tested on the logical corners first: a view with no name or no extent in the stream is
    // passed over silently, while one that collapses on the paper gets the warning below. Both
    // corners exist because readPoints was given a count of 2.
    if (sanitized.empty() || corners[0].x == corners[1].x || corners[0].y == corners[1].y) return true;
    WzGePoint3d centre;
    double width = 0.0;
    double height = 0.0;
    if (!w2dViewBox(importer, corners, centre, width, height))
    {
        importer.warn(WzString(u"a W2D named view has no width or height on the paper; it is skipped"));
        return true;
    }
    WzDbDatabase* pDb = importer.database.get();
    const WzString name(sanitized.c_str(), int(sanitized.size()));
    const WzSmartPtr<WzDbSymbolTable> pTable =
        checkedCast<WzDbSymbolTable>(pDb->viewTableId().openOrThrow(WzDb::kForWrite).get());
    WzSmartPtr<WzDbViewTableRecord> pView;
    // A name met again updates the view of that name, so the last definition stands and no further
    // record is taken.
    if (pTable->has(name))
        pView = checkedCast<WzDbViewTableRecord>(pTable->getAt(name).openOrThrow(WzDb::kForWrite).get());
    else
    {
        if (!importer.takeRecord()) return true;
        pView = checkedCast<WzDbViewTableRecord>(wzDbCreate_AcDbViewTableRecord().get());
        // A name the table refuses makes no view.
        try
        {
            // Named before it is added, so a refused name leaves nothing behind in the table; the
            // caught error ends this view and not the stream.
            pView->setName(name);
        }
        catch (const WzError&)
        {
            importer.warn(WzString(u"a W2D named view has a name no view may have; it is skipped"));
            return true;
        }
        pTable->add(pView.get());
    }
    // New and existing views get the same set of values, so these settings of an earlier view with
    // that name do not linger.
    pView->setHeight(height);
    pView->setWidth(width);
    pView->setCenterPoint(WzGePoint2d(centre.x, centre.y));
    pView->setTarget(WzGePoint3d(0.0, 0.0, 0.0));
    pView->setLensLength(50.0);
    pView->setViewDirection(WzGeVector3d(0.0, 0.0, 1.0));
    pView->setIsPaperspaceView(true);
    return true;
}

} // namespace HV_DWF_IMPORT
