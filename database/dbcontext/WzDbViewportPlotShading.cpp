// How a plotted view shows a viewport: the shade plot of the plot settings
// that govern it replaces the viewport's own render mode and visual style.

#include "database/dbcontext/WzDbAbstractViewportData.h"

#include "database/dbcontext/WzDbAbstractPlotData.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/layouts/WzDbViewport.h"
#include "database/proxies/WzViInfo.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

std::int32_t renderModeFromVisualStyle(const WzDbObjectId& visualStyleId)
{
    if (visualStyleId.isNull()) return 0;
    const WzDbObjectPtr pObject = visualStyleId.open(WzDb::kForRead);
    const WzSmartPtr<WzDbVisualStyle> pStyle = tryCast<WzDbVisualStyle>(pObject.get());
    if (!pStyle) return 0;
    switch (pStyle->type())
    {
    case 0: return 3;
    case 1: return 5;
    case 2: return 4;
    case 4: return 0;
    case 5: return 1;
    case 6: return 2;
    default: return 6;
    }
}

bool WzDbAbstractViewportData::applyShadePlot(WzRxObject* gsView, const WzRxObject* source) const
{
    // Only a graphics view is plotted: database view objects copy settings
    // between themselves.
    if (!gsView || dynamic_cast<const WzDbObject*>(gsView)) return false;
    const WzSmartPtr<WzAbstractViewPE> pView = checkedAbstractViewOf(gsView);
    if (!pView->isPlotGeneration(gsView)) return false;
    const WzRxObjectPtr pPlotData = plotDataObject(source, false);
    if (!pPlotData) return false;

    // The host may force transparency on (2) or off (0) in plots; otherwise
    // the governing plot settings say.
    const auto* pSourceObject = dynamic_cast<const WzDbObject*>(source);
    const WzDbDatabase* pDb = pSourceObject ? pSourceObject->database() : nullptr;
    const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    const std::int16_t transparencyOverride = pServices ? pServices->getPLOTTRANSPARENCYOVERRIDE() : 1;
    if (transparencyOverride == 0 || transparencyOverride == 2)
        pView->setPlotTransparency(gsView, transparencyOverride == 2);
    else
    {
        // Plot settings, or the layout a viewport lies on; off for neither.
        const WzSmartPtr<WzDbAbstractPlotData> pProtocol = plotDataOf(pPlotData.get());
        pView->setPlotTransparency(gsView, pProtocol && pProtocol->plotTransparency(pPlotData.get()));
    }

    std::int32_t mode = 0;
    WzDbObjectId shadeStyle;
    if (const WzSmartPtr<WzDbPlotSettings> pSettings = tryCast<WzDbPlotSettings>(pPlotData.get()))
    {
        mode = pSettings->shadePlotMode();
        shadeStyle = pSettings->shadePlotObjectId();
        // Hidden-line plotting of a sheet hides every viewport on it.
        const WzSmartPtr<WzDbLayout> pLayout = tryCast<WzDbLayout>(pPlotData.get());
        if (pLayout && !pLayout->isModelSpaceLayout() && (pSettings->plotFlags() & WzDbPlotSettingsImpl::kPlotHidden))
            mode = 2;
    }
    else if (const WzSmartPtr<WzDbViewport> pViewport = tryCast<WzDbViewport>(pPlotData.get()))
    {
        mode = pViewport->shadePlot();
        shadeStyle = pViewport->shadePlotObjectId();
    }
    else
        throw WzError(eNotThatKindOfClass);

    const auto* pObject = dynamic_cast<const WzDbObject*>(source);
    auto styleNamed = [&](const char16_t* name) {
        return pObject ? visualStyleIdByName(pObject, name) : WzDbObjectId();
    };
    switch (mode)
    {
    case 0: return false;
    case 1:
    case 2:
        // A view with plot modes of its own takes them (plain render modes
        // 1 and 2 do not plot as such).
        if (!pView->setPlotRenderMode(gsView, mode)) pView->setRenderMode(gsView, mode);
        pView->setVisualStyle(gsView, styleNamed(mode == 1 ? u"Wireframe" : u"Hidden"));
        break;
    case 4:
        pView->setRenderMode(gsView, renderModeFromVisualStyle(shadeStyle));
        pView->setVisualStyle(gsView, shadeStyle);
        break;
    case 3:
    case 5:
        pView->setRenderMode(gsView, 4);
        pView->setVisualStyle(gsView, styleNamed(u"Gouraud"));
        break;
    default: break;
    }
    return true;
}
