/*
 * Runs the runtime for a whole suite on one static services object, and reads fonts from bytes in
 * memory.
 */
#include "tests/render/RenderFixture.h"

WzStaticRxObject<RxSystemServicesImpl> RenderRuntimeTest::s_services;

void RenderRuntimeTest::SetUpTestSuite()
{
    ASSERT_TRUE(rxInitialize(&s_services));
    registerShxFontClasses();
}

void RenderRuntimeTest::TearDownTestSuite()
{
    // Reverse of set-up: the classes go before the runtime.
    unregisterShxFontClasses();
    rxUninitialize();
}

WzFontPtr fontFromBytes(const shxtest::Bytes& bytes)
{
    shxtest::Bytes copy = bytes;
    WzFlatMemStreamPtr pStream = newFlatMemStream(copy.data(), copy.size());
    return loadShxFont(pStream.get());
}
