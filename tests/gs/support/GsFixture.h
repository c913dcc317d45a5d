#pragma once
// A running runtime with the recording device module loaded, a device made by
// it, and helpers to make views.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "gs/support/GsRecordingDevice.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxInit.h"

namespace gstest
{
// The id of a real stub of no database, one per number, kept for the run
// (ids of made-up stub addresses cannot be compared).
WzDbObjectId testStubId(std::uintptr_t n);

// For one scope, the class registered under a name is taken out of the class
// dictionary (and, when a creation function is given, another class takes the
// name); the one held before gets its place back at the end.
class ScopedRxClassName
{
public:
    explicit ScopedRxClassName(const char16_t* name, WzPseudoConstructor pfnCreate = nullptr,
                               WzRxClass* pParent = nullptr);
    ~ScopedRxClassName();
    ScopedRxClassName(const ScopedRxClassName&) = delete;
    ScopedRxClassName& operator=(const ScopedRxClassName&) = delete;
    WzRxClass* replacement() const noexcept { return m_pReplacement; }

private:
    WzString m_name;
    WzRxObjectPtr m_saved;
    WzRxClass* m_pReplacement = nullptr;
};

// The runtime's services for the suites; they keep the warnings reported.
class GsTestServices : public RxSystemServicesImpl
{
public:
    void warningWithContext(const void* pContext, const WzString& text) override;
    std::vector<std::string> warnings;
};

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

    static WzStaticRxObject<GsTestServices> s_services;
    static GsRecordingModule* s_pModule;
    GsCallLog log;
    WzStaticRxObject<GsTestContext> context;
    WzSmartPtr<GsRecordingDevice> device;
};
}  // namespace gstest
