#pragma once
// A vectorizing view for the benchmarks whose device output goes nowhere; it
// records display lists the way the raster device does while `lists` is set,
// and the device module that makes such views.

#include "graphics/gi/conveyor/WzGiCreateByClass.h"
#include "graphics/gi/metafile/WzGiGeometryMetafile.h"
#include "graphics/gi/metafile/WzGiMetafiler.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/module/WzGsBaseModule.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"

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
        static_cast<WzGiGeometryMetafile*>(pList)->play(deviceOutput().destination(), *this);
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
