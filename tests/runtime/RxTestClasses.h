#pragma once
// Small runtime classes and a fixture that installs a class dictionary, shared
// by the runtime object, cast and dictionary tests.

#include <gtest/gtest.h>

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

// Counts destructions so tests can see exactly when an object goes.
class RxBase : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(RxBase)
    ~RxBase() override { ++s_destroyed; }
    void copyContentsFrom(const WzRxObject* pSource) override;
    int m_value = 0;
    static int s_destroyed;
};

class RxDerived : public RxBase
{
    WZ_RX_DECLARE_MEMBERS(RxDerived)
};

// Registered without a creation function.
class RxOther : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(RxOther)
};

// Registers the dictionary class and the test classes with a class dictionary
// in a fresh system registry; takes it all down again afterwards.
class RxRuntimeFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    WzRxDictionaryPtr m_pRegistry;
    WzRxDictionaryPtr m_pClassDict;
};
