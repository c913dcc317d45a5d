#pragma once
// A vectorizing view for the benchmarks whose device output goes nowhere; it
// records display lists the way the raster device does while `lists` is set,
// the device module that makes such views, and a running runtime with one
// device of that module and one view.

#include "gi/conveyor/WzGiCreateByClass.h"
#include "graphics/vectorizer/metafile/WzGiGeometryMetafile.h"
#include "graphics/vectorizer/metafile/WzGiMetafiler.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/module/WzGsBaseModule.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"

class BenchListView : public WzGsBaseViewVectorizer
{
public:
    BenchListView() { m_pMetafiler = wzGiCreateByClass<WzGiMetafiler>(); }
    ~BenchListView() override
    {
        m_pMetafiler->setDrawContext(nullptr);
        m_pMetafiler->setMetafile(nullptr);
    }
    WzRxObjectPtr metafileCreate() override
    {
        return lists ? WzRxObjectPtr(WzGiGeometryMetafile::create()) : WzRxObjectPtr();
    }
    void metafileBegin(WzRxObject* pList) override
    {
        m_pMetafiler->setDrawContext(this);
        m_pMetafiler->setMetafile(static_cast<WzGiGeometryMetafile*>(pList));
        m_pMetafiler->input().addSource(deviceOutput());
        m_recording = true;
        setAllTraitsChanged();
    }
    void metafileEnd(WzRxObject*) override
    {
        m_pMetafiler->flush(true);
        m_pMetafiler->input().removeSource(deviceOutput());
        m_pMetafiler->setMetafile(nullptr);
        deviceOutput().setDestination(WzGiEmptyGeometry::kVoid());
        m_recording = false;
    }
    void metafilePlay(WzRxObject* pList) override
    {
        static_cast<WzGiGeometryMetafile*>(pList)->play(playbackDestination(), *this);
    }
    void onTraitsApplied() override
    {
        WzGsBaseViewVectorizer::onTraitsApplied();
        if (m_recording) m_pMetafiler->saveTraits();
    }
    bool lists = false;

private:
    WzGiMetafilerPtr m_pMetafiler;
    bool m_recording = false;
};

class BenchListModule : public WzGsBaseModule
{
protected:
    WzSmartPtr<WzGsBaseVectorizeDevice> createDeviceObject() override
    {
        return WzRxObjectImpl<WzGsBaseVectorizeDevice>::createObject();
    }
    WzSmartPtr<WzGsViewImpl> createViewObject(const ViewClientInfo*, bool) override
    {
        return WzRxObjectImpl<BenchListView, WzGsViewImpl>::createObject();
    }
};

// The runtime started with the bench's device module loaded under its name
// and one device drawing with the context; addView gives it its view. The
// view and device go before the module is unloaded and the runtime stops.
template <class Context>
class BenchListRuntime
{
    WzStaticRxObject<RxSystemServicesImpl> m_services;
    WzString m_moduleName;
    BenchListModule* m_pModule = nullptr;

public:
    explicit BenchListRuntime(const char16_t* moduleName, std::uint32_t options = 0) : m_moduleName(moduleName)
    {
        rxInitialize(&m_services);
        m_pModule = dynamic_cast<BenchListModule*>(
            getOrCreateModule(m_moduleName, &wzCreateStaticModule<BenchListModule>));
        const WzGsDevicePtr p = m_pModule->createDevice();
        device = WzSmartPtr<WzGsBaseVectorizeDevice>(dynamic_cast<WzGsBaseVectorizeDevice*>(p.get()));
        if (options) device->setOptions(options);
        device->setUserGiContext(&context);
    }
    ~BenchListRuntime()
    {
        view = nullptr;
        device = nullptr;
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->unloadModule(m_moduleName);
        rxUninitialize();
    }
    BenchListRuntime(const BenchListRuntime&) = delete;
    BenchListRuntime& operator=(const BenchListRuntime&) = delete;

    // The view of the client's viewport (none: a plain view) on the device
    // rectangle.
    void addView(const ViewClientInfo* pInfo, const WzGsDCRect& rect)
    {
        const WzSmartPtr<WzGsView> v = device->createView(pInfo, false);
        view = WzSmartPtr<BenchListView>(dynamic_cast<BenchListView*>(v.get()));
        device->addView(view.get());
        device->onSize(rect);
    }

    Context context;
    WzSmartPtr<WzGsBaseVectorizeDevice> device;
    WzSmartPtr<BenchListView> view;
};
