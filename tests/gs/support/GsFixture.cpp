#include "gs/support/GsFixture.h"

namespace gstest
{
WzStaticRxObject<RxSystemServicesImpl> GsTest::s_services;
GsRecordingModule* GsTest::s_pModule = nullptr;

void GsTest::SetUpTestSuite()
{
    ASSERT_TRUE(rxInitialize(&s_services));
    s_pModule = loadRecordingModule();
    ASSERT_NE(s_pModule, nullptr);
}

void GsTest::TearDownTestSuite()
{
    s_pModule = nullptr;
    unloadRecordingModule();
    rxUninitialize();
}

void GsTest::SetUp()
{
    GsRecordingModule::s_pLog = &log;
    const WzGsDevicePtr p = s_pModule->createDevice();
    device = WzSmartPtr<GsRecordingDevice>(dynamic_cast<GsRecordingDevice*>(p.get()));
    ASSERT_TRUE(device);
}

void GsTest::TearDown()
{
    device = nullptr;
    GsRecordingModule::s_pLog = nullptr;
}

WzSmartPtr<GsRecordingView> GsTest::newView(const std::string& name, const ViewClientInfo* pInfo)
{
    const WzSmartPtr<WzGsView> p = device->createView(pInfo, false);
    WzSmartPtr<GsRecordingView> v(dynamic_cast<GsRecordingView*>(p.get()));
    if (v) v->name = name;
    return v;
}

WzSmartPtr<GsRecordingView> GsTest::addView(const std::string& name, const ViewClientInfo* pInfo)
{
    WzSmartPtr<GsRecordingView> v = newView(name, pInfo);
    if (v) device->addView(v.get());
    return v;
}
}  // namespace gstest
