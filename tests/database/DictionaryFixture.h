#pragma once
// A drawing with the dictionary classes registered, and the small steps the
// dictionary suites share: a resident dictionary, opening it, storing a test
// object under a key, the keys in an iteration order, recording undo.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "ObjectModelFixture.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxInit.h"

namespace dictionary_fixture
{
// A drawing with the given classes registered, beside the result buffers and
// dictionary iterators their suites use; set up once per suite.
template <const auto& Classes>
class RegisteredClassesTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(rxInitialize(&s_services));
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        for (WzDbClass::Id id : Classes) wzDbRegisterClass(id);
        WzDbDictionaryIterator::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbDictionaryIterator::rxUninit();
        for (auto it = std::rbegin(Classes); it != std::rend(Classes); ++it) wzDbUnregisterClass(*it);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
        rxUninitialize();
    }

    static inline WzStaticRxObject<RxSystemServicesImpl> s_services{};
};

class DictionaryFixture : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(rxInitialize(&s_services));
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        WzDbDictionary::rxInit();
        WzDbDictionaryIterator::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbDictionaryIterator::rxUninit();
        WzDbDictionary::rxUninit();
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
        rxUninitialize();
    }
    void TearDown() override { m_pDb = nullptr; }

    WzDbObjectId addDictionary()
    {
        WzDbDictionaryPtr p = WzDbDictionary::createObject();
        return m_pDb->addObject(p.get());
    }
    static WzDbDictionaryPtr openDict(const WzDbObjectId& id, int mode = WzDb::kForWrite)
    {
        return checkedCast<WzDbDictionary>(id.openOrThrow(mode).get());
    }
    static WzDbDictionaryImpl* implOf(const WzDbDictionaryPtr& p)
    {
        return static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(p.get()));
    }
    // Stores a new test object under the key; its id.
    static WzDbObjectId store(const WzDbDictionaryPtr& pDict, const char16_t* key)
    {
        TestObjectPtr p(new TestObject(), kWzAttach);
        return pDict->setAt(WzString(key), p.get());
    }
    // Keys in the iteration order of a kind.
    static std::vector<std::u16string> keys(const WzDbDictionaryPtr& pDict, int kind)
    {
        std::vector<std::u16string> out;
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(kind); !it->done(); it->next())
            out.emplace_back(it->name().chars());
        return out;
    }
    void recordUndo()
    {
        m_pDb->suspendUndoRecording(false);
        m_pDb->startUndoRecord();
    }

    static inline WzStaticRxObject<RxSystemServicesImpl> s_services{};
};
} // namespace dictionary_fixture
