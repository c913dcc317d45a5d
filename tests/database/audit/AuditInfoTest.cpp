/*
 * Checks the audit report object on its own, then how it names the objects it reports on. The
 * first tests drive a plain WzAuditInfo through its counters, its bounded list of report lines and
 * its last-message record, with no database involved. The later ones pass objects to the
 * reportError overload that takes a pointer, which turns the object into a name and hands the
 * texts on to the overload taking four strings. WzAuditInfo names an object by class alone, while
 * WzDbAuditInfo adds the handle of a database object.
 */
#include <gtest/gtest.h>

#include <limits>

#include "database/ObjectModelFixture.h"
#include "database/audit/WzDbAuditInfo.h"

namespace audit_info_test
{
TEST(AuditInfo, CountsStartAtZeroAndAdd)
{
    WzAuditInfo audit;
    EXPECT_EQ(audit.errorCount(), 0);
    EXPECT_EQ(audit.fixCount(), 0);
    EXPECT_EQ(audit.auditedObjectCount(), 0);
    EXPECT_FALSE(audit.fixErrors());
    EXPECT_FALSE(audit.viewResetNoted());
    EXPECT_TRUE(audit.reportLines().empty());

    // The argument is an amount to add, not a new total: 2 + 2 gives 4 errors. Fixes are counted
    // separately from errors.
    audit.errorsFound(2);
    audit.errorsFound(2);
    audit.errorsFixed(3);
    audit.countAuditedObject();
    audit.countAuditedObject();
    audit.setFixErrors(true);
    audit.noteViewReset();
    EXPECT_EQ(audit.errorCount(), 4);
    EXPECT_EQ(audit.fixCount(), 3);
    EXPECT_EQ(audit.auditedObjectCount(), 2);
    EXPECT_TRUE(audit.fixErrors());
    EXPECT_TRUE(audit.viewResetNoted());

    // The count already stands at 4, so adding the largest 32-bit value would overflow; the sum
    // must stop at that maximum instead of turning negative.
    audit.errorsFound(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(audit.errorCount(), std::numeric_limits<std::int32_t>::max());
}

TEST(AuditInfo, ReportsAreKeptInOrderAndBounded)
{
    WzAuditInfo audit;
    audit.reportError(WzString(u"Layer \"0\""), WzString(u"color 300"), WzString(u"1..256"), WzString(u"7"));
    audit.reportInfo(WzString(u"2 objects audited"));
    ASSERT_EQ(audit.reportLines().size(), 2u);
    const WzAuditReportLine& error = audit.reportLines()[0];
    EXPECT_EQ(error.kind, WzAuditReportLine::kError);
    EXPECT_TRUE(error.name == u"Layer \"0\"");
    EXPECT_TRUE(error.value == u"color 300");
    EXPECT_TRUE(error.validation == u"1..256");
    EXPECT_TRUE(error.defaultValue == u"7");
    EXPECT_EQ(audit.reportLines()[1].kind, WzAuditReportLine::kInfo);
    EXPECT_TRUE(audit.reportLines()[1].name == u"2 objects audited");
    // Reporting does not count: the caller counts what it found.
    EXPECT_EQ(audit.errorCount(), 0);

    // Two lines are already stored, so only the first kMaxReportLines - 2 of these fit. The
    // remaining 5 + 2 = 7 are dropped but still counted.
    for (std::size_t i = 0; i < WzAuditInfo::kMaxReportLines + 5; ++i)
        audit.reportInfo(WzString(u"x"));
    EXPECT_EQ(audit.reportLines().size(), WzAuditInfo::kMaxReportLines);
    EXPECT_EQ(audit.droppedReportLines(), 7u);
}

TEST(AuditInfo, LastMessageIsCopiedIn)
{
    WzAuditInfo audit;
    EXPECT_TRUE(audit.lastMessage().name.isEmpty());
    EXPECT_EQ(audit.lastMessage().flag, 0);
    WzAuditLastReport record;
    record.name = u"LTSCALE";
    record.value = u"-1";
    record.validation = u"> 0";
    record.defaultValue = u"1";
    record.flag = 1;
    audit.setLastMessage(record);
    // Changing the caller's record after the call must not reach the stored one.
    record.name = u"changed";
    EXPECT_TRUE(audit.lastMessage().name == u"LTSCALE");
    EXPECT_TRUE(audit.lastMessage().defaultValue == u"1");
    EXPECT_EQ(audit.lastMessage().flag, 1);
    // Passing the stored record back to its own setter must leave its texts intact.
    audit.setLastMessage(audit.lastMessage());
    EXPECT_TRUE(audit.lastMessage().value == u"-1");
}

// A subclass that shows reports sees the class name as the first text.
class RecordingAudit : public WzAuditInfo
{
public:
    using WzAuditInfo::reportError;
    // Overriding one overload hides the others of that name, so the using-declaration keeps the
    // pointer overload callable on this class.
    void reportError(const WzString& name, const WzString&, const WzString&, const WzString&) override
    {
        names.push_back(name);
    }
    std::vector<WzString> names;
};

using AuditInfoObjects = ObjectModelTest;

TEST_F(AuditInfoObjects, BaseNamesTheObjectByItsClass)
{
    RecordingAudit audit;
    TestObjectPtr p(new TestObject(), kWzAttach);
    audit.reportError(p.get(), WzString(u"v"), WzString(u"w"), WzString(u"d"));
    // The cast gives the null a pointer type, so the object overload is chosen; it reports the
    // name "Null".
    audit.reportError(static_cast<const WzRxObject*>(nullptr), WzString(), WzString(), WzString());
    ASSERT_EQ(audit.names.size(), 2u);
    EXPECT_TRUE(audit.names[0] == TestObject::desc()->className());
    EXPECT_TRUE(audit.names[1] == u"Null");
}

TEST_F(AuditInfoObjects, DatabaseRecordNamesClassAndHandle)
{
    WzDbAuditInfo audit;
    TestObjectPtr p(new TestObject(), kWzAttach);
    // A fixed handle makes the expected suffix predictable: 0x2F appears as "(2F)", in hexadecimal
    // without a prefix.
    WzDbHandle handle(0x2F);
    m_pDb->addObject(p.get(), WzDbObjectId(), &handle);
    audit.reportError(p.get(), WzString(u"v"), WzString(u"w"), WzString(u"d"));
    audit.reportError(static_cast<const WzRxObject*>(nullptr), WzString(), WzString(), WzString());
    ASSERT_EQ(audit.reportLines().size(), 2u);
    EXPECT_TRUE(audit.reportLines()[0].name == TestObject::desc()->className() + u"(2F)");
    EXPECT_TRUE(audit.reportLines()[0].value == u"v");
    EXPECT_TRUE(audit.reportLines()[1].name == u"Null");
    // Not a database object.
    EXPECT_TRUE(describeObject(TestObject::desc()) == u"Null");
}
} // namespace audit_info_test
