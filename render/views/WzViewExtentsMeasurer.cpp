#include "render/views/WzViewExtentsMeasurer.h"

#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/module/WzGsModuleObject.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// Holds the graphics system module for the length of a measurement.
struct GsModuleHold
{
    GsModuleHold() { acquireGsModule(); }
    ~GsModuleHold()
    {
        try
        {
            releaseGsModule();
        }
        catch (const WzError&)
        {
        }
    }
    GsModuleHold(const GsModuleHold&) = delete;
    GsModuleHold& operator=(const GsModuleHold&) = delete;
};

// A new graphics view of the class registered as "WzGsViewImpl": 255 while
// it is not registered, 63 for an object of another class.
WzSmartPtr<WzGsViewImpl> newMeasuringView()
{
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    const WzRxObjectPtr pEntry = pDict ? pDict->getAt(WzString(u"WzGsViewImpl")) : WzRxObjectPtr();
    const auto* pClass = dynamic_cast<const WzRxClass*>(pEntry.get());
    if (!pClass) throw WzError(eNotInitializedYet);
    const WzRxObjectPtr pObject = pClass->createObject();
    // The class has no creation function of its own: the plain view serves.
    if (!pObject) return WzRxObjectImpl<WzGsViewImpl>::createObject();
    auto* pView = dynamic_cast<WzGsViewImpl*>(pObject.get());
    if (!pView) rxThrowNotThatKindOfClass(pObject.get(), pClass);
    return WzSmartPtr<WzGsViewImpl>(pView);
}

class ViewExtentsMeasurer : public WzViewExtentsService
{
public:
    bool measure(WzDbDatabase* pDb, const WzDbObjectId& viewportId, const WzDbObjectId& blockId,
                 const WzRxObject* pViewObject, WzGeBoundBlock3d& extents, WzGeMatrix3d& worldToEye) const override
    {
        if (!pDb) throw WzError(eNoDatabase);
        GsModuleHold module;
        const WzSmartPtr<WzGsViewImpl> pView = newMeasuringView();
        const WzSmartPtr<WzAbstractViewPE> pViewPE = checkedAbstractViewOf(pView.get());
        // A context for this call only, bound without a reactor and let go
        // of the database on every way out.
        WzStaticRxObject<WzGiContextForDbDatabase> context;
        context.setDatabase(pDb, false);
        struct Detach
        {
            WzGsViewImpl* view;
            WzGiContextForDbDatabase* context;
            ~Detach()
            {
                view->eraseAllDrawables();
                view->setUserGiContext(nullptr);
                context->setDatabase(nullptr, false);
            }
        } detach{pView.get(), &context};
        pView->setUserGiContext(&context);
        ViewClientInfo info;
        context.initViewContextualColors(viewportId, info);
        pView->attachToDevice(nullptr, &info);
        if (const WzDbObjectPtr pBlock = blockId.open(WzDb::kForRead)) pView->addDrawable(pBlock.get(), nullptr);
        pViewPE->setView(pView.get(), pViewObject);
        pView->setViewport(WzGsDCRect{{0, 1000}, {1000, 0}});
        const bool measured = pViewPE->viewExtents(pView.get(), extents);
        worldToEye = pView->viewingMatrix();
        return measured;
    }
};

const ViewExtentsMeasurer g_measurer;
} // namespace

void registerViewExtentsMeasurer()
{
    setViewExtentsService(&g_measurer);
}

void unregisterViewExtentsMeasurer()
{
    if (viewExtentsService() == &g_measurer) setViewExtentsService(nullptr);
}
