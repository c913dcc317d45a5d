#pragma once
// A running runtime for the graphics interface suites.

#include <gtest/gtest.h>

#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

class GiRuntimeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(rxInitialize(&s_services)); }
    static void TearDownTestSuite() { rxUninitialize(); }
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
};
