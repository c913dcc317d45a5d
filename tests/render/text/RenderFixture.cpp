/*
 * Brings the runtime up once per test suite and takes it down in reverse, and builds fonts and
 * text styles from in-memory shape data for the tests.
 */
#include "tests/render/RenderFixture.h"

#include "gi/WzGiModule.h"
#include "render/text/WzDbFontServices.h"
#include "render/text/WzGiDefaultContext.h"

WzStaticRxObject<RxSystemServicesImpl> RenderRuntimeTest::s_services;

void RenderRuntimeTest::SetUpTestSuite()
{
    // A failed ASSERT returns at once, so nothing below is registered without a running runtime
    // and module.
    ASSERT_TRUE(rxInitialize(&s_services));
    ASSERT_NE(wzGiModuleEntry(), nullptr);
    registerFontServices();
    registerDefaultContextClass();
}

void RenderRuntimeTest::TearDownTestSuite()
{
    unregisterDefaultContextClass();
    unregisterFontServices();
    clearTextExtentsCache();
    wzGiModuleRelease();
    rxUninitialize();
}

WzFontPtr fontFromBytes(const shxtest::Bytes& bytes)
{
    // The buffer and its stream end with this call, so the returned font must not point into them.
    shxtest::Bytes copy = bytes;
    WzFlatMemStreamPtr pStream = newFlatMemStream(copy.data(), copy.size());
    return loadShxFont(pStream.get());
}

WzGiTextStyle shapeFontStyle(WzFont* pFont)
{
    WzGiTextStyle s;
    // Size, width factor and tracking are 1, oblique is 0.
    s.set(WzString(u"custom.shx"), WzString(), 1.0, 1.0, 0.0, 1.0, false, false, false, false, false);
    s.setLoadedFont(WzRxObjectPtr(pFont));
    s.setFontsLoaded(true);
    s.setShxFont(true);
    return s;
}
