#pragma once
// A running runtime with the graphics interface module loaded, for the suites
// of nodes created through their classes.

#include <gtest/gtest.h>

#include "gi/WzGiModule.h"
#include "graphics/GiFixture.h"

class GiModuleTest : public GiRuntimeTest
{
protected:
    static void SetUpTestSuite()
    {
        GiRuntimeTest::SetUpTestSuite();
        ASSERT_NE(wzGiModuleEntry(), nullptr);
    }
    static void TearDownTestSuite()
    {
        wzGiModuleRelease();
        GiRuntimeTest::TearDownTestSuite();
    }
};
