// The database audit on hand-made databases: values out of range, owners
// claimed twice or named wrongly, blocks that insert themselves, root
// dictionary entries of the wrong class, class audits that throw, and the
// names repairs make up.

#include "NewDatabaseFixture.h"

#include <cmath>
#include <limits>

#include "database/audit/WzDbAuditController.h"
#include "database/audit/WzDbAuditFiler.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"

namespace database_audit_test
{
using wztest::narrow;
using wztest::thrownCode;

// NaN compares unequal even to itself, so a check that a NaN was kept must use std::isnan and not
// ==.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// An entity that files a point, a scale, a double and one owned object, and
// whose own audit can throw. Its class may be given another name.
class ValueThing : public WzDbEntity
{
public:
    // Lets a test pass the object off as another class without a second C++ type. While m_pClass
    // is null the entity's own class answers.
    WzRxClass* dynamicClass() const override { return m_pClass ? m_pClass : WzDbEntity::dynamicClass(); }
    // The order and types here must match readDwgFields exactly. A repair by round trip writes the
    // fields and reads them back, so a mismatch would shift every value after it. The order also
    // decides the order of error lines: scale problems come before those of the double.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override
    {
        WzDbEntity::writeDwgFields(pFiler);
        pFiler->writePoint3d(m_point);
        pFiler->writeScale3d(m_scale);
        pFiler->writeDouble(m_value);
        // Filing the id as hard ownership is how the audit learns of the owned object; nothing
        // else in this class tells it about m_owned.
        pFiler->writeHardOwnershipId(m_owned);
    }
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override
    {
        const WzResult r = WzDbEntity::readDwgFields(pFiler);
        // Leaves its own fields untouched when the base class could not read, as the filer's
        // position is then unknown.
        if (r != eOk) return r;
        m_point = pFiler->readPoint3d();
        m_scale = pFiler->readScale3d();
        m_value = pFiler->readDouble();
        m_owned = pFiler->readHardOwnershipId();
        return eOk;
    }
    void audit(WzAuditInfo* pAuditInfo) override
    {
        // Counted before anything can throw, so a failed audit counts as a visit too.
        ++m_audits;
        WzDbEntity::audit(pAuditInfo);
        // Thrown after the base audit has run, so the entity's ordinary checks are done by the
        // time the failure reaches the caller.
        if (m_throwCode != eOk) throw WzError(WzResult(m_throwCode));
    }

    WzGePoint3d m_point;
    // Starts at 1 in each direction. A zero part would be rewritten whenever another value of the
    // same object is repaired.
    WzGeScale3d m_scale{1.0};
    double m_value = 0.0;
    WzDbObjectId m_owned;
    int m_throwCode = eOk;
    int m_audits = 0;
    // Not owned. A test that sets it must put it back to null before deleting the class, or
    // dynamicClass would return a dangling pointer.
    WzRxClass* m_pClass = nullptr;
};

class DatabaseAuditTest : public NewDatabaseFixture
{
protected:
    // The block stays open for write as long as the returned pointer lives. Used as a temporary,
    // it closes at the end of the statement.
    WzSmartPtr<WzDbBlockTableRecord> openBlock(const WzDbObjectId& id)
    {
        return checkedCast<WzDbBlockTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
    }

    // A thing in model space, kept open by the caller's pointer.
    WzSmartPtr<ValueThing> addThing()
    {
        // Callers take objectId() and then release the pointer before they audit, so that the
        // audit can open the object itself.
        WzSmartPtr<ValueThing> p(new ValueThing(), kWzAttach);
        openBlock(m_pDb->modelSpaceBlockId())->appendEntity(p.get());
        return p;
    }

    WzDbObjectId addBlock(const char16_t* name)
    {
        WzSmartPtr<WzDbBlockTableRecord> p = WzDbBlockTableRecord::createObject();
        p->setName(WzString(name));
        auto pTable = checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        return pTable->add(p.get());
    }

    // A block reference in `container` inserting `inserted`.
    WzDbObjectId addReference(const WzDbObjectId& container, const WzDbObjectId& inserted)
    {
        // The first argument is the block that holds the reference and the second the block it
        // shows: addReference(a, b) puts an insert of B inside A.
        WzSmartPtr<WzDbBlockReference> pReference = WzDbBlockReference::createObject();
        pReference->setBlockTableRecord(inserted);
        const WzDbObjectId id = openBlock(container)->appendEntity(pReference.get());
        // Closed before the inserted block is told of it, so the update does not meet a reference
        // that is still open for write.
        pReference.release();
        // Enters the reference in the inserted block's list. The cycle check run on its own has no
        // pass of reference audits before it that would rebuild these lists.
        WzDbBlockTableRecord::updateBlockReference(inserted, id);
        return id;
    }

    // The returned reference points into m_report and dies with the next call, which replaces the
    // report.
    WzDbAuditInfo& audit(bool fix)
    {
        // New objects leave the header's handle seed behind; brought up to
        // date first, it stays out of the counts below.
        WzDbAuditInfo seed;
        // Fixes even when the caller asked only for a report, and into a separate audit info, so
        // neither the error nor the fix reaches m_report.
        seed.setFixErrors(true);
        m_pDb->impl()->auditHandseed(&seed);
        m_report = std::make_unique<WzDbAuditInfo>();
        m_report->setFixErrors(fix);
        auditDatabaseWithController(m_pDb.get(), m_report.get());
        return *m_report;
    }

    // Copies the error lines in report order and leaves out the summary lines. It needs an earlier
    // audit() or a report set by hand, since m_report starts out null.
    std::vector<WzAuditReportLine> errors() const
    {
        std::vector<WzAuditReportLine> out;
        for (const WzAuditReportLine& line : m_report->reportLines())
            if (line.kind == WzAuditReportLine::kError) out.push_back(line);
        return out;
    }

    std::unique_ptr<WzDbAuditInfo> m_report;
};

TEST_F(DatabaseAuditTest, ANewDatabaseHasNothingToReport)
{
    // The plain report runs first, so it sees the database before any fixing pass could have
    // tidied it.
    for (bool fix : {false, true})
    {
        const WzDbAuditInfo& r = audit(fix);
        EXPECT_EQ(r.errorCount(), 0) << fix;
        EXPECT_EQ(r.fixCount(), 0) << fix;
        // Tables, records, dictionaries and the header, each counted once.
        EXPECT_GT(r.auditedObjectCount(), 20);
        const auto& lines = r.reportLines();
        // Exactly the two summary lines; one line more would mean the audit had found something to
        // say about a new database.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(narrow(lines[0].name), std::to_string(r.auditedObjectCount()) + " objects audited");
        EXPECT_EQ(narrow(lines[1].name), "Total errors found during audit 0, fixed 0");
    }
    // A missing report is refused with an exception and not taken as a request for a silent audit.
    EXPECT_EQ(thrownCode([&] { auditDatabaseWithController(m_pDb.get(), nullptr); }), eNullObjectPointer);
}

TEST_F(DatabaseAuditTest, ValuesOutOfRangeAreReportedAndSetWhenFixing)
{
    struct Case
    {
        double x;
        bool invalid;
        const char* valueText;
    };
    // The limit itself is already invalid: 1e100 is reported while 9.99e99 passes, and the same
    // holds on the negative side. NaN and infinity are invalid as well.
    const Case cases[] = {
        {1e100, true, "X coordinate - 1e+100"},
        {-1e100, true, "X coordinate - -1e+100"},
        {9.99e99, false, nullptr},
        {-9.99e99, false, nullptr},
        {kNaN, true, "X coordinate - nan"},
        {std::numeric_limits<double>::infinity(), true, "X coordinate - inf"},
        {0.0, false, nullptr},
    };
    for (const Case& c : cases)
        for (bool fix : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.x) + (fix ? " fix" : " report"));
            WzSmartPtr<ValueThing> p = addThing();
            p->m_point = WzGePoint3d(c.x, 2.5, -3.0);
            // Taken while the object is open, because after the release the id is the only way
            // back to it.
            const WzDbObjectId id = p->objectId();
            p.release();
            audit(fix);
            p = checkedCast<ValueThing>(id.openOrThrow(WzDb::kForWrite).get());
            if (!c.invalid)
            {
                EXPECT_EQ(m_report->errorCount(), 0);
                // Compared exactly on purpose: a valid value must come through the audit bit for
                // bit, not merely close.
                EXPECT_TRUE(p->m_point.x == c.x);
            }
            else
            {
                EXPECT_EQ(m_report->errorCount(), 1);
                const auto lines = errors();
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(narrow(lines[0].value), c.valueText);
                EXPECT_EQ(narrow(lines[0].validation), "Invalid");
                // The repair text is the same with and without fixing, so it tells what a fix
                // would do. Only the fix count and the stored value tell whether it was done.
                EXPECT_EQ(narrow(lines[0].defaultValue), "Set to 0");
                EXPECT_EQ(m_report->fixCount(), fix ? 1 : 0);
                // What the coordinate must look like when nothing was fixed. For example, 1e100
                // must still equal 1e100, while NaN can only be tested for still being NaN.
                const bool kept = std::isnan(c.x) ? std::isnan(p->m_point.x) : p->m_point.x == c.x;
                EXPECT_TRUE(fix ? p->m_point.x == 0.0 : kept);
            }
            // The other components never change.
            EXPECT_TRUE(p->m_point.y == 2.5 && p->m_point.z == -3.0);
            // Each round adds a thing to the same database, so the bad one is erased here or it
            // would add to the error count of the next round.
            p->erase(true);
        }
}

TEST_F(DatabaseAuditTest, ScaleComponentsNearZeroBecomeOneOnlyAlongAnotherRepair)
{
    // A zero scale alone is not reported and stays.
    WzSmartPtr<ValueThing> p = addThing();
    // Two parts, 0 and 5e-11, lie near enough to zero to be replaced, yet nothing else in the
    // object is wrong, so no repair takes place.
    p->m_scale = WzGeScale3d(0.0, 2.0, 5e-11);
    const WzDbObjectId id = p->objectId();
    p.release();
    // Run with fixing on, so the unchanged scale below shows that nothing was rewritten, not
    // merely that rewriting was forbidden.
    audit(true);
    EXPECT_EQ(m_report->errorCount(), 0);
    p = checkedCast<ValueThing>(id.openOrThrow(WzDb::kForWrite).get());
    EXPECT_TRUE(p->m_scale.sx == 0.0 && p->m_scale.sz == 5e-11);
    // With a bad double beside it the round trip sets the zero parts to 1;
    // an invalid scale part is reported with repair value 1.
    p->m_value = -2e100;
    p->m_scale = WzGeScale3d(0.0, kNaN, -1e-10);
    p.release();
    audit(true);
    // Two errors for four changed values: the NaN in Y and the double are reported, while the X
    // and Z scale parts turn into 1 without a line of their own.
    EXPECT_EQ(m_report->errorCount(), 2);
    EXPECT_EQ(m_report->fixCount(), 2);
    const auto lines = errors();
    // Scale first, then the double, as ValueThing files them in that order.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(narrow(lines[0].value), "Y scale - nan");
    EXPECT_EQ(narrow(lines[0].defaultValue), "Set to 1");
    EXPECT_EQ(narrow(lines[1].value), "Double - -2e+100");
    p = checkedCast<ValueThing>(id.openOrThrow(WzDb::kForRead).get());
    EXPECT_TRUE(p->m_scale.sx == 1.0 && p->m_scale.sy == 1.0 && p->m_scale.sz == 1.0);
    EXPECT_TRUE(p->m_value == 0.0);
}

TEST_F(DatabaseAuditTest, ObjectsOfOtherClassesAreNotValueChecked)
{
    // Derived from the entity class, so the object is still an entity to the audit and differs
    // only in the class it reports.
    WzRxClass* pClass = newRxClass(WzString(u"ThirdPartyThing"), WzDbEntity::desc());
    WzSmartPtr<ValueThing> p = addThing();
    p->m_pClass = pClass;
    // Far beyond the 1e100 limit; on an ordinary ValueThing this would be one error and a reset to
    // 0.
    p->m_point = WzGePoint3d(1e200, 0.0, 0.0);
    const WzDbObjectId id = p->objectId();
    p.release();
    audit(true);
    EXPECT_EQ(m_report->errorCount(), 0);
    p = checkedCast<ValueThing>(id.openOrThrow(WzDb::kForWrite).get());
    EXPECT_TRUE(p->m_point.x == 1e200);
    // Undone while the object is open, then closed, and only then is the class deleted. In any
    // other order the object left in the drawing would point to a class that no longer exists.
    p->m_pClass = nullptr;
    p.release();
    deleteRxClass(pClass);
}

TEST_F(DatabaseAuditTest, AnObjectOwnedTwiceIsAuditedOnceAndTheSecondReferenceGoes)
{
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzSmartPtr<ValueThing> pFirst = addThing(), pSecond = addThing();
        WzSmartPtr<ValueThing> pOwned(new ValueThing(), kWzAttach);
        // Created with the first thing as its owner, so the first claim agrees with the owner id
        // and the second is the duplicate.
        const WzDbObjectId owned = m_pDb->addObject(pOwned.get(), pFirst->objectId());
        pFirst->m_owned = owned;
        pSecond->m_owned = owned;
        const WzDbObjectId first = pFirst->objectId(), second = pSecond->objectId();
        pFirst.release();
        pSecond.release();
        pOwned.release();
        audit(fix);
        EXPECT_EQ(m_report->errorCount(), 1);
        EXPECT_EQ(m_report->fixCount(), fix ? 1 : 0);
        const auto lines = errors();
        ASSERT_EQ(lines.size(), 1u);
        // The error is filed under the object that makes the extra claim, and its value names the
        // object claimed.
        EXPECT_EQ(narrow(lines[0].name), "AcDbEntity" + narrow(WzDbObjectId::handleText(second)));
        EXPECT_EQ(narrow(lines[0].value), "Duplicate ownership of reference " + narrow(WzDbObjectId::handleText(owned)));
        EXPECT_EQ(narrow(lines[0].defaultValue), "Removed");
        auto pO = checkedCast<ValueThing>(owned.openOrThrow(WzDb::kForWrite).get());
        // Two owners lead to the object, yet its audit ran once. The object is new in each round,
        // so the counter starts from 0.
        EXPECT_EQ(pO->m_audits, 1);
        EXPECT_EQ(checkedCast<ValueThing>(first.openOrThrow().get())->m_owned, owned);
        // Null exactly when fixing: the second claim is cleared then and left alone otherwise. The
        // first claim stays in both rounds.
        EXPECT_EQ(checkedCast<ValueThing>(second.openOrThrow().get())->m_owned.isNull(), fix);
        // Closed before its owners are erased, so erasing them does not run into an owned object
        // still open for write.
        pO.release();
        checkedCast<ValueThing>(first.openOrThrow(WzDb::kForWrite).get())->erase(true);
        checkedCast<ValueThing>(second.openOrThrow(WzDb::kForWrite).get())->erase(true);
    }
}

TEST_F(DatabaseAuditTest, AnOwnedObjectNamingAnotherOwnerIsGivenItsOwner)
{
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzSmartPtr<ValueThing> pOwner = addThing();
        WzSmartPtr<ValueThing> pOwned(new ValueThing(), kWzAttach);
        const WzDbObjectId layerTable = m_pDb->layerTableId();
        // The object names the layer table as its owner, while only pOwner claims it. The claim
        // wins, and the owner id is what gets corrected.
        const WzDbObjectId owned = m_pDb->addObject(pOwned.get(), layerTable);
        pOwner->m_owned = owned;
        const WzDbObjectId owner = pOwner->objectId();
        pOwner.release();
        pOwned.release();
        audit(fix);
        const auto lines = errors();
        ASSERT_EQ(lines.size(), 1u);
        // Unlike a duplicate claim, this error is filed under the owned object, because that is
        // where the wrong id is stored.
        EXPECT_EQ(narrow(lines[0].name), "AcDbEntity" + narrow(WzDbObjectId::handleText(owned)));
        EXPECT_EQ(narrow(lines[0].value), "Owner Id " + narrow(WzDbObjectId::handleText(layerTable)));
        EXPECT_EQ(narrow(lines[0].defaultValue), "Set to AcDbEntity" + narrow(WzDbObjectId::handleText(owner)));
        // Without fixing the wrong owner must still be there; a report may not change it.
        EXPECT_EQ(owned.openOrThrow()->ownerId(), fix ? owner : layerTable);
        EXPECT_EQ(m_report->fixCount(), fix ? 1 : 0);
        checkedCast<ValueThing>(owner.openOrThrow(WzDb::kForWrite).get())->erase(true);
    }
}

TEST_F(DatabaseAuditTest, ClassAuditsThatThrowEraseOnlyForBadData)
{
    struct Case
    {
        int code;
        bool fix;
        bool erased;
        const char* fixText;
    };
    // The first four codes do not speak against the object's data, so it is kept even with fixing
    // on. The next four do, and the object is erased. The last row repeats one of those without
    // fixing: the text still says "Removed", but the object stays.
    const Case cases[] = {
        {eNotImplementedYet, true, false, "Ignored"}, {eOutOfMemory, true, false, "Ignored"},
        {eNotInitializedYet, true, false, "Ignored"}, {eExtendedError, true, false, "Ignored"},
        {eObjectImproperlyRead, true, true, "Removed"}, {eInvalidInput, true, true, "Removed"},
        {eInvalidResBuf, true, true, "Removed"},        {eDegenerateGeometry, true, true, "Removed"},
        {eObjectImproperlyRead, false, false, "Removed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.code) + (c.fix ? " fix" : ""));
        WzSmartPtr<ValueThing> p = addThing();
        p->m_throwCode = c.code;
        const WzDbObjectId id = p->objectId();
        p.release();
        audit(c.fix);
        EXPECT_EQ(m_report->errorCount(), 1);
        // An ignored failure counts as an error but not as a fix, so with fixing on the totals can
        // differ: 1 error, 0 fixed.
        EXPECT_EQ(m_report->fixCount(), c.erased ? 1 : 0);
        const auto lines = errors();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(narrow(lines[0].value), "Audit Failed");
        EXPECT_EQ(narrow(lines[0].validation), "Invalid");
        EXPECT_EQ(narrow(lines[0].defaultValue), c.fixText);
        EXPECT_EQ(id.isErased(), c.erased);
        if (!c.erased)
        {
            // Reopened only when it survived. The code is cleared and the object erased, so it
            // cannot fail again in the audit of the next case.
            auto pLeft = checkedCast<ValueThing>(id.openOrThrow(WzDb::kForWrite).get());
            pLeft->m_throwCode = eOk;
            pLeft->erase(true);
        }
    }
}

TEST_F(DatabaseAuditTest, BlocksInsertingThemselvesLoseTheClosingReference)
{
    // Reported by the whole audit; removed by the check alone and by the
    // whole audit with fixing (which rebuilds the blocks' lists of references
    // through the references' own audits first).
    for (int mode : {0, 1, 2})
    {
        const bool fix = mode != 0;
        SCOPED_TRACE(mode);
        // A <-> B, neither inserted in a layout; C inserts itself; D is
        // inserted in model space and inserts B (not a cycle of its own).
        const std::u16string n(1, char16_t(u'0' + mode));
        const WzDbObjectId a = addBlock((u"A" + n).c_str()), b = addBlock((u"B" + n).c_str()),
                           c = addBlock((u"C" + n).c_str()), d = addBlock((u"D" + n).c_str());
        const std::string k(1, char('0' + mode));
        // Named after what sits where: aInB is stored in A and inserts B, and bInA is stored in B
        // and inserts A. Together they close the loop.
        const WzDbObjectId aInB = addReference(a, b), bInA = addReference(b, a);
        const WzDbObjectId cInC = addReference(c, c);
        const WzDbObjectId dInModel = addReference(m_pDb->modelSpaceBlockId(), d);
        // Leads into the A and B loop from outside. The walk from D must find that loop without
        // blaming this reference for it.
        const WzDbObjectId bInD = addReference(d, b);
        if (mode != 1)
            audit(fix);
        else
        {
            m_report = std::make_unique<WzDbAuditInfo>();
            m_report->setFixErrors(true);
            // The check is called outside a whole audit here, so a controller has to be started by
            // hand for this database and report. It must stay alive until the check returns.
            WzStaticRxObject<WzDbAuditController> controller;
            controller.beginAudit(m_pDb.get(), m_report.get());
            auditBlockReferenceCycles(m_pDb.get(), m_report.get());
        }
        // One error for each loop and not for each reference in it: the A and B pair gives one,
        // and C gives the other.
        EXPECT_EQ(m_report->errorCount(), 2);
        EXPECT_EQ(m_report->fixCount(), fix ? 2 : 0);
        const auto lines = errors();
        ASSERT_EQ(lines.size(), 2u);
        // Either reference of the pair may be the closing one, depending on where the walk enters,
        // so the test accepts A or B but asks for exactly one.
        int cyclicAB = 0, cyclicC = 0;
        for (const auto& line : lines)
        {
            EXPECT_EQ(narrow(line.validation), "Invalid");
            EXPECT_EQ(narrow(line.defaultValue), "Removed");
            if (narrow(line.value) == "Reference to Block C" + k + " is cyclic") ++cyclicC;
            if (narrow(line.value) == "Reference to Block A" + k + " is cyclic" ||
                narrow(line.value) == "Reference to Block B" + k + " is cyclic")
                ++cyclicAB;
        }
        EXPECT_EQ(cyclicAB, 1);
        EXPECT_EQ(cyclicC, 1);
        // One of the pair goes, the self insert goes, the others stay.
        EXPECT_EQ(int(aInB.isErased()) + int(bInA.isErased()), fix ? 1 : 0);
        EXPECT_EQ(cInC.isErased(), fix);
        EXPECT_FALSE(dInModel.isErased());
        EXPECT_FALSE(bInD.isErased());
        // All four blocks and whatever references are left go away, so the next mode finds no loop
        // but its own.
        for (const WzDbObjectId& block : {a, b, c, d}) openBlock(block)->erase(true);
        // Uses open and tests the pointer, where openOrThrow would end the test on a reference
        // that the audit has already erased.
        for (const WzDbObjectId& r : {aInB, bInA, cInC, dInModel, bInD})
            if (const WzDbObjectPtr p = r.open(WzDb::kForWrite)) p->erase(true);
    }
}

TEST_F(DatabaseAuditTest, ALongChainOfNestedBlocksIsWalkedWithoutRecursion)
{
    // Block i inserts block i + 1; the last inserts the first. A recursive
    // walk would need one frame per block.
    constexpr int kBlocks = 30000;
    std::vector<WzDbObjectId> blocks;
    blocks.reserve(kBlocks);
    {
        // The table is held open for all the additions and closed with this scope, before the
        // references are made.
        auto pTable = checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        for (int i = 0; i < kBlocks; ++i)
        {
            WzSmartPtr<WzDbBlockTableRecord> p = WzDbBlockTableRecord::createObject();
            p->setName(WzString(u"N") + WzString(std::to_string(i).c_str()));
            blocks.push_back(pTable->add(p.get()));
        }
    }
    WzDbObjectId closing;
    // The remainder turns the last step back: block 29999 inserts block 0. As closing is
    // overwritten in each step, it ends up holding exactly that reference.
    for (int i = 0; i < kBlocks; ++i) closing = addReference(blocks[std::size_t(i)], blocks[std::size_t((i + 1) % kBlocks)]);
    // Gives the walk an entry at block 0. From there it passes 1, 2 and so on up to 29999, so the
    // reference that returns to block 0 is the one to go.
    addReference(m_pDb->modelSpaceBlockId(), blocks[0]);
    WzDbAuditInfo report;
    report.setFixErrors(true);
    WzStaticRxObject<WzDbAuditController> controller;
    controller.beginAudit(m_pDb.get(), &report);
    auditBlockReferenceCycles(m_pDb.get(), &report);
    // A loop of 30000 blocks is still a single error, and breaking it takes one reference.
    EXPECT_EQ(report.errorCount(), 1);
    EXPECT_TRUE(closing.isErased());
}

TEST_F(DatabaseAuditTest, RootDictionaryEntriesOfTheWrongClass)
{
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        auto pRoot = checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
        // "ACAD_LAYOUT" replaced by an xrecord.
        const WzDbObjectId layouts = pRoot->removeByKey(WzString(u"ACAD_LAYOUT"));
        const WzDbObjectId xrecord = pRoot->setAt(WzString(u"ACAD_LAYOUT"), WzDbXrecord::createObject().get());
        // A layer record among the groups.
        auto pGroups = checkedCast<WzDbDictionary>(m_pDb->groupDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
        const WzDbObjectId layer = pGroups->setAt(WzString(u"NotAGroup"), WzDbLayerTableRecord::createObject().get());
        // Both dictionaries are closed before the audit, which has to open them itself and, with
        // fixing, write to them.
        pGroups.release();
        pRoot.release();
        audit(fix);
        const auto lines = errors();
        // The root dictionary's own entry is reported first, under the object's name. The bad
        // group follows under the name of the dictionary that holds it.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(narrow(lines[0].name), "AcDbXrecord" + narrow(WzDbObjectId::handleText(xrecord)));
        EXPECT_EQ(narrow(lines[0].value), "AcDbXrecord (ACAD_LAYOUT)");
        EXPECT_EQ(narrow(lines[0].validation), "AcDbDictionary");
        EXPECT_EQ(narrow(lines[0].defaultValue), "Removed");
        EXPECT_EQ(narrow(lines[1].name), "ACAD_GROUP Dictionary");
        EXPECT_EQ(narrow(lines[1].value), "Entry object NotAGroup");
        EXPECT_EQ(narrow(lines[1].validation), "Object of class AcDbLayerTableRecord can't be cast to AcDbGroup.");
        EXPECT_EQ(narrow(lines[1].defaultValue), "Removed");
        // The two repairs are checked differently: for the xrecord that the object is erased, for
        // the layer that its key is gone from the groups.
        EXPECT_EQ(xrecord.isErased(), fix);
        pGroups = checkedCast<WzDbDictionary>(m_pDb->groupDictionaryId(false).openOrThrow(WzDb::kForWrite).get());
        EXPECT_EQ(pGroups->has(WzString(u"NotAGroup")), !fix);
        if (!fix) pGroups->removeByKey(WzString(u"NotAGroup"));
        pGroups.release();
        // Whether the repair also erased the layer is left open here, so the record is erased only
        // if it can still be opened.
        if (const WzDbObjectPtr p = layer.open(WzDb::kForWrite)) p->erase(true);
        // The layouts come back for the next round.
        pRoot = checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
        // Without fixing the xrecord still sits under the key and is erased by hand; with fixing
        // the audit has done that.
        if (!fix) checkedCast<WzDbXrecord>(pRoot->openAt(WzString(u"ACAD_LAYOUT"), WzDb::kForWrite).get())->erase(true);
        pRoot->removeByKey(WzString(u"ACAD_LAYOUT"));
        // The second argument admits an erased object, as the layouts may have been erased after
        // leaving the root dictionary. erase(false) then brings them back before they are entered
        // again.
        auto pLayouts = layouts.openOrThrow(WzDb::kForWrite, true);
        pLayouts->erase(false);
        pRoot->setAt(WzString(u"ACAD_LAYOUT"), pLayouts.get());
    }
}

// The current multileader style must be a style of "ACAD_MLEADERSTYLE": one
// naming something else is reported and, with fixing, becomes the first
// style. None at all (files without the variable) is set, unreported, to the
// first style, or to a new default one when there is none.
TEST_F(DatabaseAuditTest, TheCurrentMultileaderStyleIsAStyleOfItsDictionary)
{
    // The style a new drawing starts with. It also serves as the expected repair, being the first
    // style of the dictionary.
    const WzDbObjectId standard = m_pDb->getCMLEADERSTYLE();
    ASSERT_FALSE(standard.isNull());
    const WzDbObjectId layerZero = m_pDb->layerZeroId();
    struct Case
    {
        const char* what;
        bool null;  // else the layer "0" stands in
        bool reported;
    };
    // The layer is alive and in this database, but of the wrong class, so it is reported. A null
    // id counts as a variable the file never had, so it is set without a line.
    for (const Case& c : {Case{"another object", false, true}, Case{"none while a style exists", true, false}})
        for (bool fix : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (fix ? ", fixing" : ""));
            // Stored past the setter, which refuses both.
            m_pDb->impl()->m_CMLEADERSTYLE = c.null ? WzDbObjectId() : layerZero;
            const WzDbAuditInfo& r = audit(fix);
            const auto lines = errors();
            ASSERT_EQ(lines.size(), c.reported ? 1u : 0u);
            if (c.reported)
            {
                EXPECT_EQ(narrow(lines[0].name), "Database header");
                EXPECT_EQ(narrow(lines[0].value), "System Variable \"CMLEADERSTYLE\"");
                EXPECT_EQ(narrow(lines[0].validation), "Invalid");
                // Cleared by the header's check, then given the first style.
                EXPECT_EQ(narrow(lines[0].defaultValue), "Set to Null");
            }
            EXPECT_EQ(r.errorCount(), c.reported ? 1 : 0);
            // Filling in a missing style is not counted as a fix, so the null case shows 0 fixes
            // although the variable changes.
            EXPECT_EQ(r.fixCount(), c.reported && fix ? 1 : 0);
            // With fixing both cases end at the same style. Without it the bad value must still be
            // there, null or layer alike.
            EXPECT_EQ(m_pDb->getCMLEADERSTYLE(), fix ? standard : (c.null ? WzDbObjectId() : layerZero));
        }
    EXPECT_EQ(audit(true).errorCount(), 0);

    // No style at all: fixing makes "Standard".
    {
        auto pStyles =
            checkedCast<WzDbDictionary>(m_pDb->mleaderStyleDictionaryId(false).openOrThrow(WzDb::kForWrite).get());
        // The entry goes first and the dictionary is closed, then the style is erased, so the
        // dictionary never names an erased style.
        pStyles->removeByKey(WzString(u"Standard"));
        pStyles.release();
        standard.openOrThrow(WzDb::kForWrite)->erase(true);
    }
    // Set to null, as the variable still named the style just erased, which would be reported as
    // an error and not taken for a missing value.
    m_pDb->impl()->m_CMLEADERSTYLE = WzDbObjectId();
    EXPECT_EQ(audit(false).errorCount(), 0);
    EXPECT_TRUE(m_pDb->getCMLEADERSTYLE().isNull());
    // Creating the style is as silent as choosing one: still no error, though the drawing gains an
    // object.
    EXPECT_EQ(audit(true).errorCount(), 0);
    const WzDbObjectId made = m_pDb->getCMLEADERSTYLE();
    ASSERT_FALSE(made.isNull());
    // A new object under the old name; the erased style is not brought back.
    EXPECT_NE(made, standard);
    auto pStyles = checkedCast<WzDbDictionary>(m_pDb->mleaderStyleDictionaryId(false).openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(pStyles->getAt(WzString(u"Standard")), made);
}

TEST_F(DatabaseAuditTest, GeneratedNames)
{
    // A null id gives handle 0, and a null services pointer is accepted.
    EXPECT_EQ(narrow(auditGeneratedNameForId(WzDbObjectId(), nullptr)), "$HV_AUDIT_GENERATED_(0)");
    const WzDbObjectId id = m_pDb->getObjectId(true, WzDbHandle(0x2F));
    // The handle is written in hexadecimal with capital letters, so 0x2F gives 2F and not 47.
    EXPECT_EQ(narrow(auditGeneratedNameForId(id, &m_services)), "$HV_AUDIT_GENERATED_(2F)");
    EXPECT_EQ(narrow(auditGeneratedNameForIndex(3, nullptr)), "$HV_AUDIT_GENERATED_3");
    // An index is written in decimal, without the parentheses that mark a handle, and keeps its
    // sign.
    EXPECT_EQ(narrow(auditGeneratedNameForIndex(-12, &m_services)), "$HV_AUDIT_GENERATED_-12");
}
} // namespace database_audit_test
