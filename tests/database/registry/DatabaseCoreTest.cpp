// The drawing database core: built-in header values, handles, the write-open
// step with undo records, undo and redo, transactions, database reactors and
// the event service.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "database/ObjectModelFixture.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzProxyClass.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDbTransactionReactor.h"
#include "database/registry/WzRxEvent.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxInit.h"
#include "tests/support/WzTestSupport.h"
#include "database/audit/WzAuditInfo.h"

namespace dbcore_test
{
// An object whose whole state (one number) goes through DWG filing.
class FiledObject : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(FiledObject)

    FiledObject() = default;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override { pFiler->writeInt32(m_value); }
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override
    {
        m_value = pFiler->readInt32();
        return eOk;
    }
    const WzRxClass* filedStateClass() const override { return desc(); }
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
    int m_value = 0;
};
WZ_RX_DEFINE_MEMBERS(FiledObject, WzDbObject)

using Log = std::vector<std::string>;

// Records what a database sends.
class LogDbReactor : public WzStaticRxObject<WzDbDatabaseReactor>
{
public:
    explicit LogDbReactor(Log& log, const char* tag = "") : m_log(log), m_tag(tag) {}
    void objectOpenedForWrite(const WzDbDatabase*, const WzDbObject*) override { add("openedForWrite"); }
    void headerVarWillChange(const WzDbDatabase*, const WzString& name) override
    {
        add("willChange " + wztest::narrow(name));
        if (onWill) onWill();
    }
    void headerVarChanged(const WzDbDatabase*, const WzString& name) override { add("changed " + wztest::narrow(name)); }
    void willChange_ANGBASE(const WzDbDatabase*) override
    {
        add("willChange_ANGBASE");
        if (onWillAngbase) onWillAngbase();
    }
    void changed_ANGBASE(const WzDbDatabase*) override { add("changed_ANGBASE"); }
    void willChange_LTSCALE(const WzDbDatabase*) override
    {
        if (m_throwOnLtscale) throw WzError(eInvalidInput);
    }
    void changed_LTSCALE(const WzDbDatabase*) override { add("changed_LTSCALE"); }
    void databaseGoingAway(const WzDbDatabase*) override { add("goingAway"); }

    void add(const std::string& s) { m_log.push_back(m_tag + s); }
    Log& m_log;
    std::string m_tag;
    bool m_throwOnLtscale = false;
    std::function<void()> onWill;
    std::function<void()> onWillAngbase;
};

class LogEditorReactor : public WzRxObjectImpl<WzEditorReactor>
{
public:
    explicit LogEditorReactor(Log& log) : m_log(log) {}
    void databaseCreated(WzDbDatabase*) override
    {
        m_log.push_back("created");
        if (onCreated) onCreated();
    }
    void databaseDestroying(WzDbDatabase*) override { m_log.push_back("destroying"); }
    void systemVariableWillChange(WzDbDatabase*, const WzString& name) override
    {
        m_log.push_back("sysvarWill " + wztest::narrow(name));
    }
    void systemVariableChanged(WzDbDatabase*, const WzString& name) override
    {
        m_log.push_back("sysvarChanged " + wztest::narrow(name));
    }
    Log& m_log;
    std::function<void()> onCreated;
};

// An event reactor that is not an editor reactor.
class PlainEventReactor : public WzRxObjectImpl<WzRxEventReactor>
{
public:
    explicit PlainEventReactor(Log& log) : m_log(log) {}
    void databaseCreated(WzDbDatabase*) override { m_log.push_back("plain created"); }
    void beginSave(WzDbDatabase* pDb, const WzString& intendedName) override
    {
        m_log.push_back("save " + std::to_string(pDb == pExpected) + " " + wztest::narrow(intendedName));
    }
    Log& m_log;
    WzDbDatabase* pExpected = nullptr;
};

class LogTransactionReactor : public WzStaticRxObject<WzDbTransactionReactor>
{
public:
    explicit LogTransactionReactor(Log& log) : m_log(log) {}
    void transactionAboutToStart(WzDbDatabase*) override { m_log.push_back("aboutToStart"); }
    void transactionStarted(WzDbDatabase* pDb) override
    {
        m_log.push_back("started " + std::to_string(pDb->numActiveTransactions()));
    }
    void transactionAboutToEnd(WzDbDatabase*) override { m_log.push_back("aboutToEnd"); }
    void transactionEnded(WzDbDatabase*) override { m_log.push_back("ended"); }
    void transactionAboutToAbort(WzDbDatabase*) override { m_log.push_back("aboutToAbort"); }
    void transactionAborted(WzDbDatabase*) override { m_log.push_back("aborted"); }
    void outermostTransactionEnding(WzDbDatabase*) override { m_log.push_back("outermostEnding"); }
    Log& m_log;
};

// A WzRxEvent that is not the event service.
class FakeEventService : public WzRxEvent
{
public:
    void addReactor(WzRxEventReactor*) override {}
    void removeReactor(WzRxEventReactor*) override {}
};

class DatabaseCoreTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(rxInitialize(&s_services));
        ObjectModelTest::SetUpTestSuite();
        FiledObject::rxInit();
        WzDbTransactionReactor::rxInit();
        registerEventClasses();
    }
    static void TearDownTestSuite()
    {
        unregisterEventClasses();
        WzDbTransactionReactor::rxUninit();
        FiledObject::rxUninit();
        ObjectModelTest::TearDownTestSuite();
        rxUninitialize();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        WzRxObjectPtr pService = WzEditorImpl::pseudoConstructor();
        rxSystemRegistry()->putAt(u"WzRxEvent", pService.get());
        rxSystemRegistry()->putAt(u"WzEditor", pService.get());
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        rxSystemRegistry()->remove(u"WzRxEvent");
        rxSystemRegistry()->remove(u"WzEditor");
    }
    static WzSmartPtr<WzRxEventImpl> events() { return rxEventServiceImpl(); }
    // A database as the host services make it: defaults, undo recording on.
    static WzDbDatabasePtr newDrawing(int measurement = 0)
    {
        WzRxObjectPtr p = wzCreateDatabase(nullptr, true, measurement);
        return WzDbDatabasePtr(static_cast<WzDbDatabase*>(p.get()));
    }
    WzDbObjectId addFiled(WzDbDatabase* pDb)
    {
        WzSmartPtr<FiledObject> p(new FiledObject(), kWzAttach);
        return pDb->addObject(p.get());
    }
    static int valueOf(const WzDbObjectId& id)
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        return static_cast<FiledObject*>(p.get())->value();
    }

    static WzStaticRxObject<RxSystemServicesImpl> s_services;
};
WzStaticRxObject<RxSystemServicesImpl> DatabaseCoreTest::s_services;

// --- built-in values ------------------------------------------------------------

TEST_F(DatabaseCoreTest, NewDatabaseHoldsTheBuiltInHeaderValues)
{
    const WzDbDatabase* pDb = m_pDb.get();
    struct Case
    {
        const char* name;
        double actual;
        double expected;
    };
    const Case cases[] = {
        {"LTSCALE", pDb->getLTSCALE(), 1.0},
        {"TEXTSIZE", pDb->getTEXTSIZE(), 0.2},
        {"TRACEWID", pDb->getTRACEWID(), 0.05},
        {"LIMMAX.x", pDb->getLIMMAX().x, 12.0},
        {"EXTMIN.z", pDb->getEXTMIN().z, 1e20},
        {"EXTMAX.x", pDb->getEXTMAX().x, -1e20},
        {"UCSYDIR.y", pDb->getUCSYDIR().y, 1.0},
        {"LUNITS", double(pDb->getLUNITS()), 2},
        {"LUPREC", double(pDb->getLUPREC()), 4},
        {"REGENMODE", double(pDb->getREGENMODE()), 1},
        {"TREEDEPTH", double(pDb->getTREEDEPTH()), 3020},
        {"CELWEIGHT", double(pDb->getCELWEIGHT()), -1},
        {"INSUNITS", double(pDb->getINSUNITS()), 1},
        {"MEASUREMENT", double(pDb->getMEASUREMENT()), 0},
        {"DWGCODEPAGE", double(pDb->getDWGCODEPAGE()), 0},
        {"INTERSECTIONCOLOR", double(pDb->getINTERSECTIONCOLOR()), 257},
        {"LOFTANG1", pDb->getLOFTANG1(), 1.5707963267948966},
        {"TIMEZONE", double(pDb->getTIMEZONE()), -8000},
        {"LONGITUDE", pDb->getLONGITUDE(), -122.394},
        {"3DDWFPREC", pDb->get3DDWFPREC(), 2.0},
        {"HPTRANSPARENCY", double(pDb->getHPTRANSPARENCY()), double(0x03000000)},
        {"VSACURVATURELOW", pDb->getVSACURVATURELOW(), -1.0},
        {"CENTEREXE", pDb->getCENTEREXE(), 0.12},
        {"DIMASZ", pDb->dimasz(), 0.18},
        {"DIMTIH", double(pDb->dimtih()), 1},
        {"DIMDSEP", double(pDb->dimdsep()), 46},
        {"DIMLWD", double(pDb->dimlwd()), -2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;

    EXPECT_TRUE(pDb->getVERSIONGUID() == u"{FAEB1C32-E019-11D5-929B-00C0DF256EC4}");
    EXPECT_TRUE(pDb->getMENUNAME() == u".");
    EXPECT_TRUE(pDb->getCENTERLTYPEFILE() == u"acad.lin");
    EXPECT_TRUE(pDb->getVSAZEBRACOLOR1() == u"RGB:255,255,255");
    EXPECT_EQ(pDb->getCECOLOR().entityColor().colorMethod(), WzCmEntityColor::kByLayer);
    EXPECT_EQ(pDb->getHPCOLOR().entityColor().colorMethod(), WzCmEntityColor::kNone);
    EXPECT_EQ(pDb->dimclrd().entityColor().colorMethod(), WzCmEntityColor::kByBlock);
    EXPECT_TRUE(pDb->getCLAYER().isNull());
    EXPECT_EQ(pDb->getTDUCREATE().dayNumber(), 0u);
    // Braces, 32 hexadecimal digits and four hyphens.
    EXPECT_EQ(pDb->getFINGERPRINTGUID().getLength(), 38);
    int maintenance = 0;
    EXPECT_EQ(pDb->version(&maintenance), 33);
    EXPECT_EQ(maintenance, 4);
    EXPECT_EQ(pDb->sourceFileType(), -1);
    EXPECT_TRUE(pDb->getFilename().isEmpty());
}

TEST_F(DatabaseCoreTest, MetricDefaultsAndBackToImperial)
{
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    const WzString builtInGuid = pDb->getFINGERPRINTGUID();
    pDb->setDefaults(1);
    EXPECT_EQ(pDb->getLIMMAX().x, 420.0);
    EXPECT_EQ(pDb->getPLIMMAX().y, 297.0);
    EXPECT_EQ(pDb->getTEXTSIZE(), 2.5);
    EXPECT_EQ(pDb->getFILLETRAD(), 10.0);
    EXPECT_EQ(pDb->getCMLSCALE(), 20.0);
    EXPECT_EQ(pDb->getINSUNITS(), 4);
    EXPECT_EQ(pDb->getMEASUREMENT(), 1);
    EXPECT_EQ(pDb->getPSOLHEIGHT(), 80.0);
    EXPECT_TRUE(pDb->getCENTERLTYPEFILE() == u"acadiso.lin");
    EXPECT_EQ(pDb->dimasz(), 2.5);
    EXPECT_EQ(pDb->dimaltf(), 0.03937007874016);
    EXPECT_EQ(pDb->dimzin(), 8);

    pDb->setDefaults(0);
    const WzDbDatabasePtr pFresh = WzDbDatabase::createObject();
    EXPECT_EQ(pDb->getLIMMAX().x, pFresh->getLIMMAX().x);
    EXPECT_EQ(pDb->getTEXTSIZE(), pFresh->getTEXTSIZE());
    EXPECT_EQ(pDb->getINSUNITS(), pFresh->getINSUNITS());
    EXPECT_EQ(pDb->dimasz(), pFresh->dimasz());
    EXPECT_TRUE(pDb->getCENTERLTYPEFILE() == u"acad.lin");
    EXPECT_EQ(pDb->getDWGCODEPAGE(), 30);
    EXPECT_FALSE(pDb->getFINGERPRINTGUID() == builtInGuid);
    EXPECT_FALSE(pFresh->getFINGERPRINTGUID() == builtInGuid);
    EXPECT_TRUE(pFresh->getVERSIONGUID() == pDb->getVERSIONGUID());
}

TEST_F(DatabaseCoreTest, LegacyDimfitAndDimunit)
{
    struct Case
    {
        int dimfit, tmove, atfit;
    };
    for (const Case& c : {Case{4, 1, 3}, Case{9, 0, 3}, Case{-1, 0, 3}, Case{2, 0, 2}})
    {
        m_pDb->setDIMFIT(c.dimfit);
        EXPECT_EQ(m_pDb->dimtmove(), c.tmove) << c.dimfit;
        EXPECT_EQ(m_pDb->dimatfit(), c.atfit) << c.dimfit;
    }
    m_pDb->setDIMUNIT(6);
    EXPECT_EQ(m_pDb->dimfrac(), 2);
    EXPECT_EQ(m_pDb->dimlunit(), 4);
    EXPECT_EQ(m_pDb->getDIMUNIT(), 6);
    m_pDb->setDIMUNIT(0);
    EXPECT_EQ(m_pDb->dimfrac(), 2);
    EXPECT_EQ(m_pDb->dimlunit(), 2);
    m_pDb->impl()->m_DIMLUNIT = 6;
    m_pDb->impl()->m_DIMFRAC = 0;
    EXPECT_EQ(m_pDb->getDIMUNIT(), 8);
    m_pDb->impl()->m_DIMLUNIT = 7;
    EXPECT_EQ(m_pDb->getDIMUNIT(), 2);
}

// --- handles ---------------------------------------------------------------------

TEST_F(DatabaseCoreTest, HandlesAndTheHandleSeed)
{
    EXPECT_EQ(m_pDb->objectId().handleRef().value(), 0u);
    EXPECT_EQ(m_pDb->handleSeed().value(), 1u);
    const WzDbObjectId first = addClosed();
    EXPECT_EQ(first.handleRef().value(), 1u);

    WzDbHandle h(0x20);
    TestObjectPtr p(new TestObject(), kWzAttach);
    m_pDb->addObject(p.get(), WzDbObjectId(), &h);
    EXPECT_EQ(p->handle().value(), 0x20u);
    EXPECT_EQ(addClosed().handleRef().value(), 0x21u);

    // A stored seed above the map's next handle wins; below it, the map does.
    m_pDb->impl()->m_HANDSEED = 0x100;
    EXPECT_EQ(m_pDb->handleSeed().value(), 0x100u);
    EXPECT_EQ(addClosed().handleRef().value(), 0x100u);
    m_pDb->impl()->m_HANDSEED = 5;
    EXPECT_EQ(m_pDb->handleSeed().value(), 0x101u);

    TestObjectPtr q(new TestObject(), kWzAttach);
    WzDbHandle taken(0x20);
    EXPECT_EQ(wztest::thrownCode([&] { m_pDb->addObject(q.get(), WzDbObjectId(), &taken); }), eHandleAlreadyExists);
    // Already resident here: nothing changes.
    EXPECT_TRUE(m_pDb->addObject(p.get()).isNull());
    EXPECT_EQ(m_pDb->objectIdCount(), 4u);
}

// A file may store a handle seed at the end of the handle space: the next
// addition repairs it to the map's next handle instead of failing, and only a
// map that has used up the handles refuses. A refused addition leaves the
// object free.
TEST_F(DatabaseCoreTest, HostileHandseedIsRepairedAndRefusedAdditionsChangeNothing)
{
    const WzDbObjectId first = addClosed();
    m_pDb->impl()->m_HANDSEED = ~std::uint64_t(0);
    const WzDbObjectId second = addClosed();
    EXPECT_EQ(second.handleRef().value(), first.handleRef().value() + 1);
    // Repaired, then moved past the handle it gave.
    EXPECT_EQ(m_pDb->impl()->m_HANDSEED, second.handleRef().value() + 1);
    EXPECT_EQ(addClosed().handleRef().value(), first.handleRef().value() + 2);

    // Refused for a handle that is taken: the object can join another database.
    WzDbDatabasePtr pOther = WzDbDatabase::createObject();
    TestObjectPtr q(new TestObject(), kWzAttach);
    WzDbHandle taken = first.handleRef();
    EXPECT_EQ(wztest::thrownCode([&] { m_pDb->addObject(q.get(), WzDbObjectId(), &taken); }), eHandleAlreadyExists);
    EXPECT_EQ(q->database(), nullptr);
    EXPECT_TRUE(q->objectId().isNull());
    EXPECT_FALSE(pOther->addObject(q.get()).isNull());
    EXPECT_EQ(q->database(), pOther.get());

    // The handles used up: a clear error, and nothing changes.
    const std::uint32_t count = m_pDb->objectIdCount();
    m_pDb->getObjectId(true, WzDbHandle(~std::uint64_t(0) - 1));
    TestObjectPtr r(new TestObject(), kWzAttach);
    EXPECT_EQ(wztest::thrownCode([&] { m_pDb->addObject(r.get()); }), eOutOfRange);
    WzDbHandle last(~std::uint64_t(0));
    EXPECT_EQ(wztest::thrownCode([&] { m_pDb->addObject(r.get(), WzDbObjectId(), &last); }), eOutOfRange);
    EXPECT_EQ(r->database(), nullptr);
    EXPECT_EQ(m_pDb->objectIdCount(), count + 1);
    pOther = nullptr;
}

// The audit reports a handle seed that is not above every handle of the map
// and, when it fixes errors, sets it to the next free handle.
TEST_F(DatabaseCoreTest, AuditRepairsALowHandseed)
{
    for (const WzDbHandle h : {WzDbHandle(0x40), WzDbHandle(0x41)})
    {
        TestObjectPtr p(new TestObject(), kWzAttach);
        WzDbHandle given = h;
        m_pDb->addObject(p.get(), WzDbObjectId(), &given);
    }
    m_pDb->impl()->m_HANDSEED = 0x41;
    {
        WzAuditInfo report;
        report.setFixErrors(false);
        m_pDb->audit(&report);
        EXPECT_EQ(report.errorCount(), 1);
        EXPECT_EQ(report.fixCount(), 0);
        EXPECT_EQ(m_pDb->impl()->m_HANDSEED, 0x41u);
        // The database's audit is the whole audit: the header's finding, then
        // the two summary lines.
        const auto& lines = report.reportLines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].kind, WzAuditReportLine::kError);
        EXPECT_EQ(wztest::narrow(lines[0].value), "Database handseed (41) is less than next available handle (42)");
        EXPECT_EQ(wztest::narrow(lines[1].name), "1 objects audited");
        EXPECT_EQ(wztest::narrow(lines[2].name), "Total errors found during audit 1, fixed 0");
    }
    WzAuditInfo fixing;
    fixing.setFixErrors(true);
    m_pDb->audit(&fixing);
    EXPECT_EQ(fixing.errorCount(), 1);
    EXPECT_EQ(fixing.fixCount(), 1);
    EXPECT_EQ(m_pDb->impl()->m_HANDSEED, 0x42u);
    WzAuditInfo again;
    again.setFixErrors(true);
    m_pDb->audit(&again);
    EXPECT_EQ(again.errorCount(), 0);
}

TEST_F(DatabaseCoreTest, AddAndEraseObjects)
{
    const WzDbObjectId id = addClosed();
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        EXPECT_EQ(p->erase(true), eOk);
    }
    // Without undo the erased object is gone for good.
    EXPECT_TRUE(id.isErased());
    WzDbObjectPtr pGone;
    EXPECT_NE(id.openObject(pGone, WzDb::kForRead, true), eOk);
}

// --- setters, notifications and undo -----------------------------------------------

TEST_F(DatabaseCoreTest, SetterNotifiesInOrderAndSkipsUnchangedValues)
{
    Log log;
    LogDbReactor reactor(log);
    WzSmartPtr<LogEditorReactor> editor(new LogEditorReactor(log), kWzAttach);
    m_pDb->addReactor(&reactor);
    events()->addReactor(editor.get());

    m_pDb->setANGBASE(0.0);  // the stored value: nothing happens
    m_pDb->setANGBASE(-0.0);
    EXPECT_TRUE(log.empty());

    m_pDb->setANGBASE(0.5);
    const Log expected = {"willChange ANGBASE", "willChange_ANGBASE", "sysvarWill ANGBASE",
                          "changed ANGBASE",    "changed_ANGBASE",    "sysvarChanged ANGBASE"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(m_pDb->getANGBASE(), 0.5);

    // Points within 1e-10 are the same point.
    log.clear();
    m_pDb->setINSBASE(WzGePoint3d(1e-11, 0, 0));
    EXPECT_TRUE(log.empty());

    events()->removeReactor(editor.get());
    m_pDb->removeReactor(&reactor);
}

TEST_F(DatabaseCoreTest, ReactorListChangesDuringAWalk)
{
    Log log;
    LogDbReactor a(log, "a:"), b(log, "b:"), late(log, "late:");
    m_pDb->addReactor(&a);
    m_pDb->addReactor(&b);
    m_pDb->addReactor(&b);  // twice: hears everything twice
    // a removes itself in willChange_ANGBASE: b still hears it, a hears no more.
    a.onWillAngbase = [&] { m_pDb->removeReactor(&a); };
    // A reactor added in the generic notification hears the next walk only.
    b.onWill = [&] {
        m_pDb->addReactor(&late);
        b.onWill = nullptr;
    };
    m_pDb->setANGBASE(1.0);
    const Log expected = {"a:willChange ANGBASE", "b:willChange ANGBASE", "b:willChange ANGBASE",
                          "a:willChange_ANGBASE", "b:willChange_ANGBASE", "b:willChange_ANGBASE",
                          "late:willChange_ANGBASE", "b:changed ANGBASE", "b:changed ANGBASE",
                          "late:changed ANGBASE", "b:changed_ANGBASE", "b:changed_ANGBASE",
                          "late:changed_ANGBASE"};
    EXPECT_EQ(log, expected);
    m_pDb->removeReactor(&b);
    m_pDb->removeReactor(&b);
    m_pDb->removeReactor(&late);
}

TEST_F(DatabaseCoreTest, ThrowingWillChangeReactorPreventsTheChange)
{
    Log log;
    LogDbReactor reactor(log);
    reactor.m_throwOnLtscale = true;
    m_pDb->addReactor(&reactor);
    EXPECT_EQ(wztest::thrownCode([&] { m_pDb->setLTSCALE(2.0); }), eInvalidInput);
    EXPECT_EQ(m_pDb->getLTSCALE(), 1.0);
    const Log expected = {"willChange LTSCALE"};
    EXPECT_EQ(log, expected);
    m_pDb->removeReactor(&reactor);
}

TEST_F(DatabaseCoreTest, UndoAndRedoOfAHeaderChange)
{
    WzDbDatabasePtr pDb = newDrawing();
    // Nothing is recorded before the first undo mark.
    pDb->setLTSCALE(2.0);
    EXPECT_EQ(pDb->undoMarkCount(), 0);
    EXPECT_EQ(wztest::thrownCode([&] { pDb->undo(); }), eUndoOperationIsNotAvailable);

    pDb->startUndoRecord();
    pDb->setLTSCALE(3.0);
    pDb->setCECOLOR(wzHvColorByBlock());
    pDb->setMENUNAME(u"menu");
    pDb->setCELWEIGHT(211);
    EXPECT_EQ(pDb->undoMarkCount(), 1);

    Log log;
    LogDbReactor reactor(log);
    pDb->addReactor(&reactor);
    pDb->undo();
    EXPECT_EQ(pDb->getLTSCALE(), 2.0);
    EXPECT_EQ(pDb->getCECOLOR().entityColor().colorMethod(), WzCmEntityColor::kByLayer);
    EXPECT_TRUE(pDb->getMENUNAME() == u".");
    EXPECT_EQ(pDb->getCELWEIGHT(), -1);
    // Undo goes through the setters: the reactors hear the changes.
    EXPECT_NE(std::find(log.begin(), log.end(), "changed_LTSCALE"), log.end());
    // Everything back to the mark is gone.
    EXPECT_EQ(wztest::thrownCode([&] { pDb->undo(); }), eUndoOperationIsNotAvailable);

    pDb->redo();
    EXPECT_EQ(pDb->getLTSCALE(), 3.0);
    EXPECT_EQ(pDb->getCELWEIGHT(), 211);
    EXPECT_EQ(pDb->getCECOLOR().entityColor().colorMethod(), WzCmEntityColor::kByBlock);
    EXPECT_TRUE(pDb->getMENUNAME() == u"menu");
    pDb->removeReactor(&reactor);
}

TEST_F(DatabaseCoreTest, SuppressedUndoRecordsNothing)
{
    // A database straight from its constructor suppresses undo.
    m_pDb->startUndoRecord();
    m_pDb->setLTSCALE(3.0);
    EXPECT_EQ(m_pDb->undoMarkCount(), 0);
    EXPECT_EQ(wztest::thrownCode([&] { m_pDb->undo(); }), eUndoOperationIsNotAvailable);
    EXPECT_EQ(m_pDb->getLTSCALE(), 3.0);
}

TEST_F(DatabaseCoreTest, WriteOpenStepOutsideTransactions)
{
    WzDbDatabasePtr pDb = newDrawing();
    // (Undo of an append would erase the object: it is added before the mark.)
    const WzDbObjectId id = addFiled(pDb.get());
    pDb->startUndoRecord();
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        static_cast<FiledObject*>(p.get())->setValue(7);
    }
    // Closing set the object's levels back to -1, so its first change after
    // being opened again is recorded whole, and undo takes it back.
    pDb->undo();
    EXPECT_EQ(valueOf(id), 0);

    // Closing ends the write open: opened again for read, the setter fails.
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        EXPECT_FALSE(p->isWriteEnabled());
        EXPECT_EQ(wztest::thrownCode([&] { static_cast<FiledObject*>(p.get())->setValue(8); }), eNotOpenedForWrite);
    }
    // So does the end of the transaction that held the object open.
    pDb->startTransaction();
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        static_cast<FiledObject*>(p.get())->setValue(9);
    }
    pDb->endTransaction();
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(wztest::thrownCode([&] { static_cast<FiledObject*>(p.get())->setValue(10); }), eNotOpenedForWrite);
    }
    EXPECT_EQ(valueOf(id), 9);

    // A null object fails the step.
    EXPECT_EQ(wztest::thrownCode([] { WzDbObject::requireWriteOpen(nullptr); }), eNotOpenedForWrite);
    // A non-resident object passes with no effect.
    WzSmartPtr<FiledObject> pLoose(new FiledObject(), kWzAttach);
    pLoose->setValue(3);
    EXPECT_EQ(pLoose->m_value, 3);
}

// --- transactions ------------------------------------------------------------------

TEST_F(DatabaseCoreTest, NestedTransactionsAbortOnlyTheInnerChange)
{
    WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId idA = addFiled(pDb.get());
    const WzDbObjectId idB = addFiled(pDb.get());
    Log log;
    LogTransactionReactor reactor(log);
    pDb->addTransactionReactor(&reactor);

    auto setValue = [](const WzDbObjectId& id, int v) {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        static_cast<FiledObject*>(p.get())->setValue(v);
    };
    pDb->startTransaction();
    setValue(idA, 1);
    pDb->startTransaction();
    setValue(idB, 2);
    setValue(idA, 3);
    EXPECT_EQ(pDb->numActiveTransactions(), 2);
    pDb->abortTransaction();
    EXPECT_EQ(valueOf(idA), 1);
    EXPECT_EQ(valueOf(idB), 0);
    // Both objects stay enrolled (held open) until the outermost end.
    EXPECT_TRUE(WzDbObjectImpl::getImpl(idA.open(WzDb::kForRead).get())->isSet(WzDbObjectImpl::kTransactionResident));
    pDb->endTransaction();
    EXPECT_EQ(pDb->numActiveTransactions(), 0);
    EXPECT_EQ(valueOf(idA), 1);
    EXPECT_FALSE(WzDbObjectImpl::getImpl(idA.open(WzDb::kForRead).get())->isSet(WzDbObjectImpl::kTransactionResident));

    const Log expected = {"aboutToStart", "started 1", "aboutToStart", "started 2", "aboutToAbort", "aborted",
                          "aboutToEnd",   "outermostEnding", "ended"};
    EXPECT_EQ(log, expected);

    log.clear();
    EXPECT_EQ(wztest::thrownCode([&] { pDb->endTransaction(); }), eNoActiveTransactions);
    EXPECT_EQ(wztest::thrownCode([&] { pDb->abortTransaction(); }), eNoActiveTransactions);
    EXPECT_TRUE(log.empty());
    pDb->removeTransactionReactor(&reactor);
}

TEST_F(DatabaseCoreTest, AbortOfAnOuterTransactionRestoresHeaderAndObjects)
{
    WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId id = addFiled(pDb.get());
    pDb->startTransaction();
    pDb->setLTSCALE(4.0);
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        static_cast<FiledObject*>(p.get())->setValue(9);
    }
    pDb->abortTransaction();
    EXPECT_EQ(pDb->getLTSCALE(), 1.0);
    EXPECT_EQ(valueOf(id), 0);
}

// --- event service ------------------------------------------------------------------

TEST_F(DatabaseCoreTest, EventServiceAnnouncesCreationAndDestruction)
{
    Log log;
    WzSmartPtr<LogEditorReactor> editor(new LogEditorReactor(log), kWzAttach);
    WzSmartPtr<PlainEventReactor> plain(new PlainEventReactor(log), kWzAttach);
    events()->addReactor(editor.get());
    events()->addReactor(editor.get());  // once only
    events()->addReactor(plain.get());
    EXPECT_EQ(events()->numReactors(), 2u);
    // The editor reactor leaves during the walk: the plain one is still called.
    editor->onCreated = [&] { events()->removeReactor(editor.get()); };

    Log dbLog;
    LogDbReactor goodbye(dbLog);
    {
        WzDbDatabasePtr pDb = newDrawing();
        pDb->addReactor(&goodbye);
        pDb->setLTSCALE(2.0);  // the plain reactor hears no system variables
    }
    const Log expected = {"created", "plain created"};
    EXPECT_EQ(log, expected);
    const Log expectedDb = {"willChange LTSCALE", "changed LTSCALE", "changed_LTSCALE", "goingAway"};
    EXPECT_EQ(dbLog, expectedDb);

    editor->onCreated = nullptr;
    events()->addReactor(editor.get());
    log.clear();
    {
        WzDbDatabasePtr pDb = newDrawing();
        WzDbDatabasePtr pSecond = pDb;  // an extra reference defers the end
        pDb = nullptr;
        EXPECT_EQ(log, Log({"plain created", "created"}));
    }
    EXPECT_EQ(log, Log({"plain created", "created", "destroying"}));
    events()->removeReactor(editor.get());
    events()->removeReactor(plain.get());
    EXPECT_EQ(events()->numReactors(), 0u);
}

TEST_F(DatabaseCoreTest, BeginSaveReachesEveryListedReactorOncePerSave)
{
    Log log;
    WzSmartPtr<PlainEventReactor> a(new PlainEventReactor(log), kWzAttach);
    WzSmartPtr<PlainEventReactor> b(new PlainEventReactor(log), kWzAttach);
    WzDbDatabasePtr pDb = newDrawing();
    a->pExpected = b->pExpected = pDb.get();
    events()->addReactor(a.get());
    events()->addReactor(b.get());
    events()->fireBeginSave(pDb.get(), WzString(u"/tmp/plans/site.dwg"));
    events()->removeReactor(a.get());
    events()->fireBeginSave(pDb.get(), WzString(u"C:\\plans\\site v2.dxf"));
    events()->removeReactor(b.get());
    events()->fireBeginSave(pDb.get(), WzString(u"/tmp/unheard.dwg"));
    const Log expected = {"save 1 /tmp/plans/site.dwg", "save 1 /tmp/plans/site.dwg", "save 1 C:\\plans\\site v2.dxf"};
    EXPECT_EQ(log, expected);
}

// The event service is looked up once per change: taken out of the registry
// while it announces the change coming, it still announces the change done.
class LeavingEditorReactor : public LogEditorReactor
{
public:
    using LogEditorReactor::LogEditorReactor;
    void systemVariableWillChange(WzDbDatabase* pDb, const WzString& name) override
    {
        LogEditorReactor::systemVariableWillChange(pDb, name);
        rxSystemRegistry()->remove(u"WzRxEvent");
    }
};

TEST_F(DatabaseCoreTest, OneEventServiceAnnouncesBothHalvesOfAChange)
{
    WzDbDatabasePtr pDb = newDrawing();
    Log log;
    WzSmartPtr<LeavingEditorReactor> editor(new LeavingEditorReactor(log), kWzAttach);
    const WzSmartPtr<WzRxEventImpl> pService = events();
    pService->addReactor(editor.get());
    pDb->setLTSCALE(3.0);
    EXPECT_EQ(log, Log({"sysvarWill LTSCALE", "sysvarChanged LTSCALE"}));
    // Gone from the registry now: the next change announces nothing.
    pDb->setLTSCALE(4.0);
    EXPECT_EQ(log.size(), 2u);
    pService->removeReactor(editor.get());
}

TEST_F(DatabaseCoreTest, NoEventServiceStillNotifiesTheDatabaseReactors)
{
    rxSystemRegistry()->remove(u"WzRxEvent");
    EXPECT_TRUE(rxEventService().isNull());
    Log log;
    LogDbReactor reactor(log);
    WzDbDatabasePtr pDb = newDrawing();
    pDb->addReactor(&reactor);
    pDb->setANGBASE(2.0);
    EXPECT_EQ(log.size(), 4u);
    pDb->removeReactor(&reactor);
}

TEST_F(DatabaseCoreTest, AnotherObjectUnderTheServiceNameFailsEvents)
{
    WzRxObjectPtr pOther = newRxDictionary();
    rxSystemRegistry()->putAt(u"WzRxEvent", pOther.get());
    EXPECT_TRUE(rxEventService().isNull());
    // Registered as the service but not one: raising fails.
    rxSystemRegistry()->putAt(u"WzRxEvent", WzRxObjectImpl<FakeEventService>::createObject().get());
    EXPECT_EQ(wztest::thrownCode([] { rxEventServiceImpl(); }), eNotThatKindOfClass);
}
} // namespace dbcore_test

namespace dbcore_test
{
TEST_F(DatabaseCoreTest, AddedObjectsListTheirClassOnce)
{
    wzDbRegisterClass(WzDbClass::WzProxyClass);
    WzDbDatabasePtr pDb = newDrawing();
    addFiled(pDb.get());
    addFiled(pDb.get());
    const WzRxClassesDictionaryImpl& classes = pDb->drawingClasses();
    EXPECT_EQ(classes.numEntries(), 1u);
    // The drawing keeps a class record of its own, not the class itself.
    const WzRxObjectPtr pRecord = classes.getAt(FiledObject::desc()->className());
    ASSERT_TRUE(pRecord);
    EXPECT_NE(pRecord.get(), static_cast<WzRxObject*>(FiledObject::desc()));
    EXPECT_TRUE(hasProtocol<WzProxyClass>(pRecord.get()));
    wzDbUnregisterClass(WzDbClass::WzProxyClass);

    // Without the class record's class nothing is listed (and nothing fails).
    WzDbDatabasePtr pOther = newDrawing();
    addFiled(pOther.get());
    EXPECT_EQ(pOther->drawingClasses().numEntries(), 0u);
}

// Seeds a file may carry, set after objects exist: the next object takes the
// seed when it is above every handle and leaves room after it, else the
// handle after the map's highest; it never reuses a handle, and the object
// after it takes the next one or, at the end of the space, a clear refusal.
TEST_F(DatabaseCoreTest, HandseedsAfterObjectsExistGiveFreshHandles)
{
    const std::uint64_t top = ~std::uint64_t(0);
    struct Case
    {
        const char* name;
        std::uint64_t seed;  // 0 stands for "relative to the highest handle" below
        int fromHighest;
    };
    const Case cases[] = {{"zero", 0, -100},       {"one", 1, -100},          {"highest", 0, 0},
                          {"below highest", 0, -1}, {"2^63", std::uint64_t(1) << 63, -100},
                          {"2^64-2", top - 1, -100}, {"2^64-1", top, -100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pDb = WzDbDatabase::createObject();
        addClosed();
        const std::uint64_t highest = addClosed().handleRef().value();
        const std::uint64_t seed = c.fromHighest == -100 ? c.seed : highest + std::uint64_t(std::int64_t(c.fromHighest));
        m_pDb->impl()->m_HANDSEED = seed;
        const std::uint64_t expected = seed > highest && seed < top ? seed : highest + 1;
        const WzDbObjectId next = addClosed();
        EXPECT_EQ(next.handleRef().value(), expected);
        if (expected == top - 1)
        {
            TestObjectPtr p(new TestObject(), kWzAttach);
            EXPECT_EQ(wztest::thrownCode([&] { m_pDb->addObject(p.get()); }), eOutOfRange);
            EXPECT_EQ(p->database(), nullptr);
        }
        else
            EXPECT_EQ(addClosed().handleRef().value(), expected + 1);
    }
}
// A seed a few handles below the end is taken as it stands: additions walk up
// to the last handle that has a successor, then each is refused with a clear
// error. Nothing wraps round to a low handle, no handle is given twice, and a
// refused addition leaves the object and the map as they were.
TEST_F(DatabaseCoreTest, AHandleSpaceUsedUpIsAClearErrorNotAWrap)
{
    const std::uint64_t top = ~std::uint64_t(0);
    const std::uint64_t low = addClosed().handleRef().value();
    m_pDb->impl()->m_HANDSEED = top - 3;
    for (const std::uint64_t expected : {top - 3, top - 2, top - 1})
        EXPECT_EQ(addClosed().handleRef().value(), expected);
    const std::uint32_t count = m_pDb->objectIdCount();
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        TestObjectPtr p(new TestObject(), kWzAttach);
        EXPECT_EQ(wztest::thrownCode([&] { m_pDb->addObject(p.get()); }), eOutOfRange);
        EXPECT_EQ(p->database(), nullptr);
        EXPECT_TRUE(p->objectId().isNull());
        EXPECT_EQ(m_pDb->objectIdCount(), count);
    }
    // The handles just after the first object, and the wrapped ones, stay unused.
    for (const std::uint64_t h : {std::uint64_t(0), low + 1, low + 2, top})
        EXPECT_TRUE(m_pDb->getObjectId(false, WzDbHandle(h)).isNull() || h == 0) << h;
    // A given handle below the end is still taken.
    TestObjectPtr q(new TestObject(), kWzAttach);
    WzDbHandle given(low + 1);
    EXPECT_FALSE(m_pDb->addObject(q.get(), WzDbObjectId(), &given).isNull());
    EXPECT_EQ(q->objectId().handleRef().value(), low + 1);
}

} // namespace dbcore_test
