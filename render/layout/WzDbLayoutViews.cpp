/*
 * Builds the graphics views for a layout and sets the palette they are shown with. The two public
 * builders check context and device, bring the cameras up to date, and go on to the model space or
 * the paper space path. Each path hands the context to the device, creates a layout helper, fills
 * it with views whose drawables share the helper's model, picks the active view and turns on the
 * view links last. The paper space path may first write to the drawing, adding an overall viewport
 * or a default page, unless an undo is running.
 */
#include "render/layout/WzDbLayoutViews.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbPlotSettingsValidator.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbCamera.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objects/WzAveModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/layout/WzGsLayoutHelperImpl.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace
{
// Perspective views get their cameras before they are drawn; a drawing
// whose views cannot take one is still drawn, the failure reported.
void syncCamerasForViews(WzDbDatabase* pDb)
{
    // Only WzError is turned into a warning; other exceptions pass through to the caller.
    try
    {
        syncViewCameras(pDb);
    }
    catch (const WzError& e)
    {
        if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(nullptr, e.code());
    }
}

WzGiContextForDbDatabase* layoutViewsContext(WzGiContext* pContext)
{
    // Throws for a null context, one of another class or one without a database, so the builders
    // can use database() without testing it.
    auto* p = dynamic_cast<WzGiContextForDbDatabase*>(pContext);
    if (!p) rxThrowNotThatKindOfClass(pContext, WzGiContextForDbDatabase::desc());
    if (!p->database()) throw WzError(eNoDatabase);
    return p;
}

WzSmartPtr<WzDbLayout> openLayoutForViews(const WzDbObjectId& layoutId)
{
    const WzDbObjectPtr p = layoutId.openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbLayout>(p.get());
}

WzDbObjectId layoutIdOfViewBlock(const WzDbObjectId& blockId)
{
    const WzDbObjectPtr p = blockId.openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbBlockTableRecord>(p.get())->getLayoutId();
}

double hostLineweightDisplayScale(WzDbDatabase* pDb)
{
    const WzDbHostAppServices* pServices = pDb->appServices();
    // Without host services the scale falls back to 0.55.
    return pServices ? pServices->getLWDISPSCALE() : 0.55;
}

WzGsLayoutHelperPtr buildModelSpaceViews(WzGsDevice* pDevice, WzGiContextForDbDatabase* pContext)
{
    // The device has its context before the helper and its views are created on it.
    pDevice->setUserGiContext(pContext);
    WzDbDatabase* pDb = pContext->database();
    const WzDbObjectId layoutId = layoutIdOfViewBlock(pDb->modelSpaceBlockId());
    // A new database's model block may not be tied to its layout yet: the
    // viewport table then names the current viewport.
    const WzSmartPtr<WzDbLayout> pLayout = layoutId.isNull() ? WzSmartPtr<WzDbLayout>() : openLayoutForViews(layoutId);
    const WzGsModelLayoutHelperPtr pHelper = createModelLayoutHelper(pDevice, layoutId);
    WzGsModel* pModel = pHelper->gsModel();

    const WzDbObjectPtr pTableObject = pDb->viewportTableId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
    const bool plot = pContext->isPlotGeneration();
    // Plotting turns display lineweights off whatever LWDISPLAY says; the views then take the
    // branch that sets a scale of 0.
    const bool lineweights = !plot && pDb->getLWDISPLAY();
    std::vector<std::uint8_t> table;
    if (!plot) makeLineweightPixelTable(table, hostLineweightDisplayScale(pDb));
    const WzRxArrayIteratorPtr pLights = legacyLightsIterator(pDb);

    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
    {
        const WzDbObjectPtr pRecordObject = it->getRecordId().openOrThrow(WzDb::kForRead);
        const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(pRecordObject.get());
        // Each tile of model space has a record of the same name, *Active, so several records can
        // match and each gets a view. Other names are saved configurations and are passed over.
        if (!pRecord || pRecord->getName().compareNoCase(WzString(u"*Active")) != 0) continue;
        ViewClientInfo info;
        // The colours are filled in first because the view is created from this info.
        pContext->initViewContextualColors(pRecordObject->objectId(), info);
        const WzSmartPtr<WzGsView> pView = pHelper->createView(&info, false);
        pHelper->addView(pView.get());
        checkedAbstractViewOf(pView.get())->setView(pView.get(), pRecordObject.get());
        WzGsViewImpl* pGs = gsViewImpl(pView.get());
        const WzDbObjectPtr pBlock = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        pGs->addDrawable(pBlock.get(), pModel);
        if (lineweights)
            pGs->setLineweightEnum(static_cast<std::int32_t>(table.size()), table.data());
        else
            pGs->setLineweightToDcScale(0.0);
        pGs->setViewportBorderVisibility(false);
        if (pLights)
        {
            // One iterator serves all the views, so it goes back to the start for each of them.
            pLights->start();
            pGs->setLegacyLights(pLights.get());
        }
        if (plot)
        {
            // Plot generation gets exactly one view, over the whole device.
            pGs->setViewport(WzGePoint2d(0.0, 0.0), WzGePoint2d(1.0, 1.0));
            // Stops at the first matching record, so further tiles get no view when plotting.
            break;
        }
    }
    if (pLayout)
        pHelper->setActiveViewportById(pLayout->currentViewportId());
    else
        pHelper->setActiveViewportById(checkedCast<WzDbViewportTable>(pTableObject.get())->activeRecordId());
    // Links come last, when all views exist and the active one is known.
    enableModelViewLinks(pHelper.get());
    return WzGsLayoutHelperPtr(pHelper.get());
}

// The overall view always shows the sheet as a plan, parallel, wireframe
// view, whatever its viewport stores.
void forcePlanViewForOverallViewport(WzGsView* pView, const WzDbViewport* pViewport)
{
    if (!pView || !pViewport) return;
    const int flags = pViewport->nonPlanFlags();
    // Zero means that the view is already as wanted. Bits 1 and 4 lead to a new view geometry and
    // bit 2 to a new render mode; a value of 6 does both.
    if (flags == 0) return;
    const WzSmartPtr<WzAbstractViewPE> pe = checkedAbstractViewOf(pView);
    if (flags & (1 | 4))
    {
        const WzSmartPtr<WzAbstractViewPE> source = checkedAbstractViewOf(pViewport);
        // The view centre is added to the target, and width and height come from the viewport, so
        // the plan view keeps the size of the stored one. It looks along z with y up.
        const WzGePoint2d centre = pViewport->viewCenter();
        const WzGePoint3d target = pViewport->viewTarget() + WzGeVector3d(centre.x, centre.y, 0.0);
        pe->setView(pView, target, WzGeVector3d(0.0, 0.0, 1.0), WzGeVector3d(0.0, 1.0, 0.0),
                    source->fieldWidth(pViewport), source->fieldHeight(pViewport), false,
                    WzGeVector2d(centre.x, centre.y));
    }
    if (flags & 2) pe->setRenderMode(pView, WzAbstractViewPE::k2DOptimized);
}

// A layout without viewports gets its overall viewport, sized for the
// drawing's units and zoomed to the drawing's extents.
void makeOverallViewport(WzDbDatabase* pDb, const WzDbLayout* pLayout)
{
    // Opened for writing because the new viewport is appended to the block. Appending comes before
    // the defaults and the zoom, so both work on an object that is already in the drawing.
    const WzDbObjectPtr pBlockObject = pLayout->blockTableRecordId().openOrThrow(WzDb::kForWrite);
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = checkedCast<WzDbBlockTableRecord>(pBlockObject.get());
    const WzSmartPtr<WzDbViewport> pViewport = WzDbViewport::createObject();
    pBlock->appendEntity(pViewport.get());
    pViewport->applyDatabaseDefaults(pDb);
    // MEASUREMENT 0 stands for imperial units; any other value takes the metric size.
    const bool imperial = pDb->getMEASUREMENT() == 0;
    pViewport->setWidth(imperial ? 8.4 : 205.6);
    pViewport->setHeight(imperial ? 6.4 : 156.0);
    // With the view as high as the viewport, one view unit covers one paper unit until the zoom
    // changes it.
    pViewport->setViewHeight(pViewport->height());
    // Nothing to fit in an empty drawing: the view stays as made.
    checkedAbstractViewOf(pViewport.get())->zoomExtents(pViewport.get(), nullptr, 1.02);
}

WzGsLayoutHelperPtr buildPaperSpaceViews(WzGsDevice* pDevice, const WzDbObjectId& layoutId,
                                         WzGiContextForDbDatabase* pContext)
{
    pDevice->setUserGiContext(pContext);
    WzDbDatabase* pDb = pContext->database();
    const WzGsPaperLayoutHelperPtr pHelper = createPaperLayoutHelper(pDevice, layoutId);
    WzGsModel* pModel = pHelper->gsModel();
    WzSmartPtr<WzDbLayout> pLayout = openLayoutForViews(layoutId);
    // While an undo runs the drawing must not be changed, so a missing viewport or page is then
    // left missing.
    if (!pDb->isUndoing())
    {
        if (pLayout->overallViewportId().isNull()) makeOverallViewport(pDb, pLayout.get());
        // The layout is let go and opened again so that what follows reads it with the new
        // viewport in place.
        pLayout = nullptr;
        pLayout = openLayoutForViews(layoutId);
        double width = 0.0, height = 0.0;
        pLayout->paperSize(width, height);
        // Written as a negated test so that a NaN size also counts as no page. One side near zero
        // is enough: 210 by 0 gets the default page.
        if (!(std::fabs(width) > 1e-10 && std::fabs(height) > 1e-10))
        {
            // The default page of the drawing's units, plotted to its extents
            // at scale index 0 when the host validates plot settings; the
            // paper limits become the page.
            pLayout = nullptr;
            // The reference for reading was given up just above, and the one for writing ends with
            // this block, before the layout is opened for reading again.
            const WzDbObjectPtr pWrite = layoutId.openOrThrow(WzDb::kForWrite);
            const WzSmartPtr<WzDbLayout> pNew = checkedCast<WzDbLayout>(pWrite.get());
            pNew->initializePaper(pDb);
            if (WzDbPlotSettingsValidator* pValidator = plotSettingsValidatorOf(pDb->appServices()))
            {
                pValidator->setScaleTableIndex(pNew.get(), 0);
                pValidator->setAreaType(pNew.get(), 1);
                // Starts as an inverted box, with the low corner above the high one. If no extents
                // are added it stays inverted, the test below fails and the paper limits keep
                // their values.
                WzGePoint2d lo(1e20, 1e20), hi(-1e20, -1e20);
                pNew->addPaperToExtents(lo, hi);
                if (lo.x <= hi.x && lo.y <= hi.y)
                {
                    pDb->setPLIMMIN(lo);
                    pDb->setPLIMMAX(hi);
                }
            }
        }
        pLayout = openLayoutForViews(layoutId);
    }
    const WzDbObjectId overallId = pLayout->overallViewportId();
    // The flag lets an erased viewport open too. During an undo there may be none, so the code
    // below checks for null before reading it.
    const WzDbObjectPtr pOverallObject = overallId.open(WzDb::kForRead, true);
    const WzSmartPtr<WzDbViewport> pOverall = checkedCast<WzDbViewport>(pOverallObject.get());

    ViewClientInfo info;
    pContext->initViewContextualColors(overallId, info);
    // Set before createView, since the view gets its client info there.
    info.flags |= kGsClientOverallView;
    const WzSmartPtr<WzGsView> pView = pHelper->createView(&info, false);
    pHelper->addView(pView.get());
    pHelper->setOverallView(pView.get());
    if (pOverall)
    {
        // The viewport's stored view is copied first and corrected after; in the other order the
        // copy would bring the non-plan view back.
        pHelper->updateViewFromViewport(pView.get(), pOverall.get());
        forcePlanViewForOverallViewport(pView.get(), pOverall.get());
    }
    WzGsViewImpl* pGs = gsViewImpl(pView.get());
    // The layout itself goes in before its block, and both are cached in the same model.
    pGs->addDrawable(pLayout.get(), pModel);
    const WzDbObjectPtr pBlock = pLayout->blockTableRecordId().openOrThrow(WzDb::kForRead);
    pGs->addDrawable(pBlock.get(), pModel);

    // Counting starts at 1 because the overall view takes one place. With MAXACTVP 3 and viewports
    // on, off, on, the count goes to 2, up to 3 and back to 2 for the hidden one, then to 3, which
    // ends the loop.
    const std::int32_t limit = pDb->getMAXACTVP();
    std::int32_t i = 1;
    for (WzDbObjectIteratorPtr it = pLayout->viewportsByActivity(); i < limit && !it->done(); it->step(true, true))
    {
        const WzDbObjectPtr pObject = it->objectId().openOrThrow(WzDb::kForRead);
        const WzSmartPtr<WzDbViewport> pViewport = checkedCast<WzDbViewport>(pObject.get());
        // A size within 1e-10 of zero, or a NaN, fails, and the viewport is skipped without using
        // up a place. Negative sizes pass.
        const auto sized = [](double v) { return v > 1e-10 || v < -1e-10; };
        if (!sized(pViewport->viewHeight()) || !sized(pViewport->width()) || !sized(pViewport->height()) ||
            it->objectId() == overallId)
            continue;
        const WzSmartPtr<WzGsView> pViewportView = pHelper->addViewport(pViewport.get());
        ++i;
        WzGsViewImpl* pViewportGs = gsViewImpl(pViewportView.get());
        // A viewport that is off costs nothing against MAXACTVP; its view is kept hidden.
        if (!pViewport->isOn() && pViewportGs->isVisible())
        {
            pViewportGs->hide();
            --i;
        }
    }
    // The active view is chosen after the loop, when the views it can name have been added.
    pHelper->setActiveViewportById(pLayout->currentViewportId());
    enablePaperViewLinks(pHelper.get());
    return WzGsLayoutHelperPtr(pHelper.get());
}
}  // namespace

void enableViewLinks(WzGsLayoutHelper* pHelper)
{
    // A null helper or one of neither class matches no cast, and nothing happens.
    if (auto* p = dynamic_cast<WzGsModelLayoutHelper*>(pHelper)) enableModelViewLinks(p);
    if (auto* p = dynamic_cast<WzGsPaperLayoutHelper*>(pHelper)) enablePaperViewLinks(p);
}


WzGsLayoutHelperPtr buildActiveLayoutViews(WzGsDevice* pDevice, WzGiContext* pContext)
{
    WzGiContextForDbDatabase* pDbContext = layoutViewsContext(pContext);
    if (!pDevice) throw WzError(eNullObjectPointer);
    WzDbDatabase* pDb = pDbContext->database();
    // Cameras are brought up to date before a view is built, since the views are set up from the
    // drawing's stored views.
    syncCamerasForViews(pDb);
    // TILEMODE on means that model space is current; otherwise the layout of the current paper
    // space block is built.
    if (pDb->getTILEMODE()) return buildModelSpaceViews(pDevice, pDbContext);
    const WzDbObjectPtr pBlock = pDb->paperSpaceBlockId().open(WzDb::kForRead);
    const auto* pRecord = dynamic_cast<const WzDbBlockTableRecord*>(pBlock.get());
    // A paper space block that does not open gives a null helper and no exception, so callers have
    // to test the result.
    if (!pRecord) return WzGsLayoutHelperPtr();
    return buildPaperSpaceViews(pDevice, pRecord->getLayoutId(), pDbContext);
}

WzGsLayoutHelperPtr buildLayoutViews(const WzDbObjectId& layoutId, WzGsDevice* pDevice, WzGiContext* pContext)
{
    WzGiContextForDbDatabase* pDbContext = layoutViewsContext(pContext);
    if (!pDevice) throw WzError(eNullObjectPointer);
    const WzSmartPtr<WzDbLayout> pLayout = openLayoutForViews(layoutId);
    syncCamerasForViews(pDbContext->database());
    // The given layout decides here, not TILEMODE, so a layout can be built without being current.
    // For model space the id is not passed on; the builder finds the layout through the model
    // space block.
    if (pLayout->blockTableRecordId() == pDbContext->database()->modelSpaceBlockId())
        return buildModelSpaceViews(pDevice, pDbContext);
    return buildPaperSpaceViews(pDevice, layoutId, pDbContext);
}

void applyLayoutPalette(WzGsDevice* pDevice, WzGiContext* pContext, const WzDbObjectId& layoutId,
                        std::uint32_t background)
{
    if (!pDevice) throw WzError(eNullObjectPointer);
    bool paper = false;
    WzGiContextForDbDatabase* pDbContext = nullptr;
    if (!layoutId.isNull())
    {
        const WzSmartPtr<WzDbLayout> pLayout = openLayoutForViews(layoutId);
        WzDbDatabase* pDb = layoutId.database();
        paper = pLayout->blockTableRecordId() != pDb->modelSpaceBlockId();
        // With a layout given, the context is optional: one of another class, or null, just does
        // not learn the background.
        pDbContext = dynamic_cast<WzGiContextForDbDatabase*>(pContext);
    }
    else
    {
        // Without a layout the database has to come from the context, so here a wrong or missing
        // context throws.
        pDbContext = layoutViewsContext(pContext);
        paper = !pDbContext->database()->getTILEMODE();
    }
    // A non-zero top byte says that the caller chose a colour: 0xFF202020 gives 0x202020. With a
    // zero top byte the default applies, white for paper and black for model space, whatever the
    // lower bytes hold.
    const std::uint32_t bg = (background >> 24) != 0 ? (background & 0xFFFFFFu) : (paper ? 0xFFFFFFu : 0u);
    std::uint32_t palette[256];
    // Copied into a local array because entry 0 is then replaced by the background itself.
    std::copy_n(WzCmEntityColor::outputPalette(bg), 256, palette);
    palette[0] = bg;
    pDevice->setLogicalPalette(palette, 256);
    if (pDbContext) pDbContext->setPaletteBackground(bg);
    // For paper the chosen colour goes only to the palette and the context, while the device gets
    // a fixed grey behind the sheet.
    pDevice->setBackgroundColor(paper ? 0xADAEADu : bg);
}

WzRxArrayIteratorPtr legacyLightsIterator(WzDbDatabase* pDb)
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    // A missing linker or module is no error: the null iterator tells the caller that there are no
    // lights to set.
    const WzRxModulePtr pModule = pLinker ? pLinker->loadModule(WzString(WzAveModule::kModuleName), true)
                                          : WzRxModulePtr();
    if (!pModule) return WzRxArrayIteratorPtr();
    auto* pAve = dynamic_cast<WzAveModule*>(pModule.get());
    if (!pAve)
    {
        // The class is looked up by name for the error; when the dictionary lacks it, the error is
        // thrown with a null class.
        WzRxDictionary* pClasses = rxClassDictionaryPointer();
        const WzRxObjectPtr pClass = pClasses ? pClasses->getAt(WzString(u"WzAveModule")) : WzRxObjectPtr();
        rxThrowNotThatKindOfClass(pModule.get(), dynamic_cast<const WzRxClass*>(pClass.get()));
    }
    std::vector<WzRxObjectPtr> lights;
    pAve->legacyLights(pDb, lights);
    // An empty list gives null as well, so callers only need to test the pointer.
    if (lights.empty()) return WzRxArrayIteratorPtr();
    return newArrayIterator(lights);
}
