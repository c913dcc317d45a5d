#pragma once
// A running runtime with the recording device module loaded, a device made by
// it, and helpers to make views.

#include <gtest/gtest.h>

#include "gs/support/GsRecordingDevice.h"
#include "runtime/WzFileStreams.h"
#include "runtime/WzRxInit.h"

namespace gstest
{
class GsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A view of the device (not yet in its list), named for the log.
    WzSmartPtr<GsRecordingView> newView(const std::string& name, const ViewClientInfo* pInfo = nullptr);
    // A view of the device added to its list.
    WzSmartPtr<GsRecordingView> addView(const std::string& name, const ViewClientInfo* pInfo = nullptr);

    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    static GsRecordingModule* s_pModule;
    GsCallLog log;
    WzStaticRxObject<GsTestContext> context;
    WzSmartPtr<GsRecordingDevice> device;
};
}  // namespace gstest
