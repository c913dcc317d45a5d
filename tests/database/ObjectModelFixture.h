#pragma once
// Registers the object-model classes for a test and gives a small object class
// whose hooks a test can steer.

#include <gtest/gtest.h>

#include <vector>

#include "database/audit/WzAuditInfo.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseReactor.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

// Implementation whose discard answer a test chooses.
class TestObjectImpl : public WzDbObjectImpl
{
public:
    bool isDiscardable() const override { return m_bDiscardable; }
    void ownedObjectModified(WzDbObject* pOwned) override { m_owned.push_back(pOwned); }
    // Reports that many fixed errors.
    void audit(WzDbObject*, WzAuditInfo* pInfo) override
    {
        if (m_nAuditFixes) pInfo->errorsFixed(m_nAuditFixes);
    }
    bool m_bDiscardable = true;
    int m_nAuditFixes = 0;
    std::vector<WzDbObject*> m_owned;
};

class TestObject : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(TestObject)

    TestObject() : WzDbObject(new TestObjectImpl()) { ++s_alive; }
    ~TestObject() override { --s_alive; }

    TestObjectImpl* testImpl() const { return static_cast<TestObjectImpl*>(m_pImpl); }
    WzResult subOpen(int mode) override
    {
        return mode == WzDb::kForWrite ? m_writeOpenAnswer : 0;
    }
    WzResult subErase(bool erasing) override { return erasing ? m_eraseAnswer : 0; }
    void onModify(const WzDbObject* pObject) override;
    // A plain setter that runs the write-open step.
    void setValue(int v)
    {
        requireWriteOpen();
        m_value = v;
    }
    int value() const
    {
        requireReadOpen();
        return m_value;
    }

    WzResult m_writeOpenAnswer = 0;
    WzResult m_eraseAnswer = 0;
    int m_value = 0;
    std::vector<const WzDbObject*> m_modifiedBy;
    static int s_alive;
};

using TestObjectPtr = WzSmartPtr<TestObject>;

using wztest::thrownCode;

class ObjectModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // A new object made resident in the database, then closed.
    WzDbObjectId addClosed(WzDbObjectId ownerId = WzDbObjectId());
    static TestObject* asTest(const WzDbObjectPtr& p) { return static_cast<TestObject*>(p.get()); }

    WzDbDatabasePtr m_pDb;
};
