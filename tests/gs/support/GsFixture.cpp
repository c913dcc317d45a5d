/*
 * Brings the runtime up once per suite and gives each test a fresh device that writes into that
 * test's own log. The runtime must be initialized before the module is loaded, and teardown undoes
 * the two in reverse. The module hands its log pointer to devices and views as it creates them, so
 * SetUp sets that pointer before it asks for the device.
 */
#include "gs/support/GsFixture.h"

#include <map>
#include <memory>

#include "database/objectmodel/WzDbStub.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"

namespace gstest
{
WzDbObjectId testStubId(std::uintptr_t n)
{
    static std::map<std::uintptr_t, std::unique_ptr<WzDbStub>> stubs;
    std::unique_ptr<WzDbStub>& p = stubs[n];
    if (!p) p = std::make_unique<WzDbStub>(nullptr, WzDbHandle(n));
    return WzDbObjectId(p.get());
}

ScopedRxClassName::ScopedRxClassName(const char16_t* name, WzPseudoConstructor pfnCreate, WzRxClass* pParent)
    : m_name(name)
{
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    if (!pDict) return;
    // The name must be free before newRxClass registers the replacement under it; holding the
    // removed entry here lets the destructor put it back.
    m_saved = pDict->remove(m_name);
    if (pfnCreate) m_pReplacement = newRxClass(m_name, pParent ? pParent : WzRxObject::desc(), pfnCreate);
}

ScopedRxClassName::~ScopedRxClassName()
{
    deleteRxClass(m_pReplacement);
    if (WzRxDictionary* pDict = rxClassDictionaryPointer(); pDict && m_saved) pDict->putAt(m_name, m_saved.get());
}

void GsTestServices::warningWithContext(const void*, const WzString& text)
{
    std::string narrow;
    // Each UTF-16 unit from 0x80 up becomes one '?', so a surrogate pair gives two; null text
    // gives an empty string.
    for (const char16_t* p = text.chars(); p && *p; ++p) narrow += char(*p < 0x80 ? *p : '?');
    warnings.push_back(narrow);
}

WzStaticRxObject<GsTestServices> GsTest::s_services;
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
    // A view of another class leaves v null, and addView then adds nothing to the device.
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
