// Header and dimension variable setters: what each accepts and refuses (with
// the error text), the no-op test, the order of the write-open step and the
// notifications, membership checks against tables and dictionaries, the
// setters with behaviour of their own, and undo of a change.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "database/ObjectModelFixture.h"
#include "database/header/WzHeaderVarChecks.h"
#include "database/header/WzSysVarErrors.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzRxEvent.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxInit.h"
#include "tests/support/WzTestSupport.h"

namespace hvsetter_test
{
// A symbol table of a kind not built yet (text styles, blocks).
class TestTable : public WzDbSymbolTable
{
    // No behaviour is added here: the class exists so that addTable can make a table object with
    // its own runtime class around a plain WzDbSymbolTableImpl. The implementation object holds
    // the record ids.
    WZ_RX_DECLARE_MEMBERS(TestTable)
    explicit TestTable(WzDbSymbolTableImpl* pImpl) noexcept : WzDbSymbolTable(pImpl) {}
};
// The second argument names the parent class, so the parent has to be registered first.
// SetUpTestSuite therefore calls WzDbSymbolTable::rxInit() before TestTable::rxInit().
WZ_RX_DEFINE_MEMBERS(TestTable, WzDbSymbolTable)

class TestTextStyle : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(TestTextStyle)
    explicit TestTextStyle(WzDbSymbolTableRecordImpl* pImpl) noexcept : WzDbSymbolTableRecord(pImpl) {}
};
WZ_RX_DEFINE_MEMBERS(TestTextStyle, WzDbSymbolTableRecord)

// A dictionary as the dictionary classes present it through the hook.
class TestDict : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(TestDict)
    explicit TestDict(TestObjectImpl* pImpl) noexcept : WzDbObject(pImpl) {}
    // The ids that count as members. addDict fills the list and testDictHasId searches it; nothing
    // checks that an id belongs to an existing object.
    std::vector<WzDbObjectId> m_entries;
};
WZ_RX_DEFINE_MEMBERS(TestDict, WzDbObject)

bool testDictHasId(const WzDbObject* pObject, const WzDbObjectId& id, bool& bHasId)
{
    // The cast gives null for an object of another class and for a null pointer alike. The
    // function then returns false, meaning "not a dictionary", which is a different answer from
    // "the id is not in it".
    const auto* pDict = dynamic_cast<const TestDict*>(pObject);
    if (!pDict) return false;
    // Cleared before the loop so that an empty dictionary answers false instead of leaving
    // whatever the caller had in the variable.
    bHasId = false;
    for (const WzDbObjectId& e : pDict->m_entries) bHasId = bHasId || e == id;
    // True says the question could be answered; whether the id was found is in bHasId alone.
    return true;
}

using Log = std::vector<std::string>;

// Writes each notification as one line into a log owned by the test. LogEditor can write into the
// same vector, which makes the order between database and editor notifications visible. The tests
// create it on the stack, so it has to be taken off the database before the test function ends.
class LogReactor : public WzStaticRxObject<WzDbDatabaseReactor>
{
public:
    explicit LogReactor(Log& log) : m_log(log) {}
    // The logs compared as a whole contain no such entry, so those tests also fail if a setter on
    // a database already open for write announces the opening again.
    void objectOpenedForWrite(const WzDbDatabase*, const WzDbObject*) override { m_log.push_back("openedForWrite"); }
    void headerVarWillChange(const WzDbDatabase*, const WzString& n) override
    {
        m_log.push_back("will " + wztest::narrow(n));
    }
    void headerVarChanged(const WzDbDatabase*, const WzString& n) override
    {
        m_log.push_back("changed " + wztest::narrow(n));
    }
    // The callbacks made for one variable are logged with an underscore, the general ones with a
    // space. "will_dimadec" and "will DIMADEC" are thus separate entries and their order can be
    // tested.
    void willChange_dimadec(const WzDbDatabase*) override { m_log.push_back("will_dimadec"); }
    void changed_dimadec(const WzDbDatabase*) override { m_log.push_back("changed_dimadec"); }
    // setUCS stores a UCS name too. With this override, the exact log in
    // UcsSettersChangeFiveValuesAtOnce would show it if the name were announced separately.
    void willChange_UCSNAME(const WzDbDatabase*) override { m_log.push_back("will_UCSNAME"); }
    void willChange_TEXTSIZE(const WzDbDatabase*) override { m_log.push_back("will_TEXTSIZE"); }
    // A reference, so the log has to outlive the reactor; the tests declare the log first.
    Log& m_log;
};

// The editor side of the log. Unlike LogReactor it is created with new and held by a smart
// pointer, and it is attached to the event service, not to the database.
class LogEditor : public WzRxObjectImpl<WzEditorReactor>
{
public:
    explicit LogEditor(Log& log) : m_log(log) {}
    void systemVariableWillChange(WzDbDatabase*, const WzString& n) override
    {
        m_log.push_back("sysvarWill " + wztest::narrow(n));
    }
    void systemVariableChanged(WzDbDatabase*, const WzString& n) override
    {
        m_log.push_back("sysvarChanged " + wztest::narrow(n));
    }
    Log& m_log;
};

// The text of a refusal, or "" when the call succeeds; other errors as "code N".
std::string refusal(const std::function<void()>& fn)
{
    // Only WzError is turned into text. Any other exception passes through and fails the test that
    // made the call.
    try
    {
        fn();
    }
    catch (const WzError& e)
    {
        // Keeps a refused value apart from a failure of another kind. A table slot that opens the
        // wrong class gives "code " followed by the number of eNotThatKindOfClass, which cannot be
        // mistaken for a "Cannot set ..." text.
        if (e.code() != eInvalidInput) return "code " + std::to_string(e.code());
        return wztest::narrow(e.description());
    }
    return "";
}

// Gives each test a new database with a layer table holding one layer, an empty text style table,
// and empty linetype and block tables. Tests call the public setters through m_pDb and use m_pImpl
// to plant values or ids that the setters would refuse. Class registration is done once for the
// suite, the database and the event service once per test.
class HeaderVarSetterTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        // The runtime has to be up before a class can be registered. It is given the address of
        // s_services, which is why that object is static and not a member of a single test.
        ASSERT_TRUE(rxInitialize(&s_services));
        ObjectModelTest::SetUpTestSuite();
        // Base classes come before the classes derived from them: the two symbol table bases
        // first, then the layer classes, then the test classes that name the bases as parents.
        // TearDownTestSuite goes through the same list backwards.
        WzDbSymbolTableRecord::rxInit();
        WzDbSymbolTable::rxInit();
        WzDbLayerTable::rxInit();
        WzDbLayerTableRecord::rxInit();
        TestTable::rxInit();
        TestTextStyle::rxInit();
        TestDict::rxInit();
        registerEventClasses();
        // The hook is shared by the whole suite, not tied to one database. It lets the setters
        // that check a dictionary ask a TestDict for its members.
        wzSetDictionaryHasIdHook(&testDictHasId);
    }
    static void TearDownTestSuite()
    {
        // Taken out first, so that no dictionary check can reach testDictHasId once TestDict is
        // unregistered.
        wzSetDictionaryHasIdHook(nullptr);
        unregisterEventClasses();
        TestDict::rxUninit();
        TestTextStyle::rxUninit();
        TestTable::rxUninit();
        WzDbLayerTableRecord::rxUninit();
        WzDbLayerTable::rxUninit();
        WzDbSymbolTable::rxUninit();
        WzDbSymbolTableRecord::rxUninit();
        ObjectModelTest::TearDownTestSuite();
        rxUninitialize();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // A new event service for each test, registered before the database is made. An editor
        // reactor added in one test is therefore not carried into the next.
        WzRxObjectPtr pService = WzEditorImpl::pseudoConstructor();
        rxSystemRegistry()->putAt(u"WzRxEvent", pService.get());
        // A drawing as the host services make it: undo recording on.
        WzRxObjectPtr p = wzCreateDatabase(nullptr, true, 0);
        m_pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(p.get()));
        // Borrowed from the database, so it can be used only while m_pDb holds it.
        m_pImpl = m_pDb->impl();
        // The two layer lines depend on each other: addTable writes the table id into the
        // database's slot, and addRecord then needs that id as owner. The layer is a valid value
        // for CLAYER and DIMLAYER, and an id of the wrong kind for CELTYPE, DIMBLK and DIMTXSTY.
        m_layerTable = addTable(m_pImpl->m_layerTableId, true);
        m_layer = addRecord(m_layerTable);
        m_styleTable = addTable(m_pImpl->m_textStyleTableId);
        // This table and the block table stay empty, so an id other than null cannot be found in
        // them. That is why the layer id is refused for CELTYPE and DIMBLK.
        m_pImpl->m_linetypeTableId = addTable(m_pImpl->m_linetypeTableId);
        m_pImpl->m_blockTableId = addTable(m_pImpl->m_blockTableId);
    }
    void TearDown() override
    {
        // The database goes first, while the event service is still in the registry, in the
        // reverse of the order in SetUp.
        m_pDb = nullptr;
        rxSystemRegistry()->remove(u"WzRxEvent");
    }

    // Adds a table to the database and writes its id into the given slot, normally a member of the
    // database implementation, where the setters look it up. With layers set it is a real
    // WzDbLayerTable, otherwise a TestTable.
    WzDbObjectId addTable(WzDbObjectId& slot, bool layers = false)
    {
        WzSmartPtr<WzDbSymbolTable> p;
        if (layers) p = WzSmartPtr<WzDbSymbolTable>(WzDbLayerTable::createObject().get());
        else p = WzSmartPtr<WzDbSymbolTable>(wzCreateObjectWithImpl<TestTable, WzDbSymbolTableImpl>().get());
        slot = m_pDb->addObject(p.get());
        return slot;
    }
    // Adds a record owned by the table and enters it in the table's list of ids. Without a record
    // from the caller it makes a layer record.
    WzDbObjectId addRecord(const WzDbObjectId& tableId, WzDbObject* pRecord = nullptr)
    {
        // Declared outside the if block because pRecord is a raw pointer: this keeps the new
        // record alive until addObject has taken it.
        WzDbObjectPtr pPlain;
        if (!pRecord)
        {
            pPlain = WzDbObjectPtr(WzDbLayerTableRecord::createObject().get());
            pRecord = pPlain.get();
        }
        const WzDbObjectId id = m_pDb->addObject(pRecord, tableId);
        WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForRead);
        // The id goes straight into the implementation's list, past the table's own way of adding
        // records, so opening the table for read is enough. Without this line the record would
        // have the table as owner but a membership check would not find it.
        static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()))->m_recordIds.append(id);
        return id;
    }
    // Makes a text style whose height decides what setTEXTSTYLE does with TEXTSIZE: 2.5 is copied
    // into it, while 0.0 means no fixed height and leaves it alone.
    WzDbObjectId addStyle(double height)
    {
        WzSmartPtr<TestTextStyle> p = wzCreateObjectWithImpl<TestTextStyle, WzDbTextStyleTableRecordImpl>();
        // The cast holds because the line above creates the style with exactly this implementation
        // class.
        static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->setTextSize(height);
        return addRecord(m_styleTable, p.get());
    }
    // Fills a dictionary slot of the database. A test that wants the refusal for a missing
    // dictionary calls the setter before this, while the slot is still null.
    WzDbObjectId addDict(WzDbObjectId& slot, std::vector<WzDbObjectId> entries)
    {
        WzSmartPtr<TestDict> p = wzCreateObjectWithImpl<TestDict, TestObjectImpl>();
        p->m_entries = std::move(entries);
        slot = m_pDb->addObject(p.get());
        return slot;
    }
    static WzSmartPtr<WzRxEventImpl> events() { return rxEventServiceImpl(); }

    WzDbDatabaseImpl* m_pImpl = nullptr;
    WzDbObjectId m_layerTable, m_layer, m_styleTable;
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
};
WzStaticRxObject<RxSystemServicesImpl> HeaderVarSetterTest::s_services;

// --- accepted and refused values ----------------------------------------------------

TEST_F(HeaderVarSetterTest, AcceptsAndRefusesAsEachRuleSays)
{
    // Comparisons with NaN are false, so a check that only looks for "below" or "above" would let
    // it through. The cases fix both outcomes: LTSCALE and FACETRES refuse NaN, ANGBASE stores it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    WzDbDatabase* db = m_pDb.get();
    // One setter call with the exact text expected from it. The label is printed when the case
    // fails, since the lambda itself says nothing.
    struct Case
    {
        const char* what;
        std::function<void()> set;
        std::string refusal;  // "" when accepted
    };
    const std::string notLtscale = "Cannot set LTSCALE to that value.";
    // The cases run in this order on one database, so a refused value after an accepted one also
    // tests that the first one stays. Limits are tried close to the edge: VSADRAFTANGLEHIGH takes
    // 90.00000000005, which is 5e-11 too high, but not 90.0000000002, which is 2e-10 too high.
    // Bounds in the texts are printed with six digits, so DIMJOGANG accepts 0.0872664625 although
    // the text says 0.0872665. A label of 65535 with an argument of -1 is the same 16-bit pattern
    // read without sign.
    const Case cases[] = {
        // first half
        {"ATTMODE 2", [&] { db->setATTMODE(2); }, ""},
        {"ATTMODE -1", [&] { db->setATTMODE(-1); }, "Requires an integer between 0 and 2."},
        {"ANGDIR 2", [&] { db->setANGDIR(2); }, "Requires 0 or 1 only."},
        {"LUNITS 6", [&] { db->setLUNITS(6); }, "Requires an integer between 1 and 5."},
        {"LTSCALE 0", [&] { db->setLTSCALE(0.0); }, notLtscale},
        {"LTSCALE NaN", [&] { db->setLTSCALE(nan); }, notLtscale},
        {"LTSCALE inf", [&] { db->setLTSCALE(inf); }, notLtscale},
        {"TRACEWID 0", [&] { db->setTRACEWID(0.0); }, ""},
        {"TRACEWID -0.5", [&] { db->setTRACEWID(-0.5); }, "Cannot set TRACEWID to that value."},
        {"CHAMFERD -3", [&] { db->setCHAMFERD(-3.0); }, ""},
        {"ANGBASE NaN", [&] { db->setANGBASE(nan); }, ""},
        {"PDMODE 99", [&] { db->setPDMODE(99); }, ""},
        {"PDMODE 5", [&] { db->setPDMODE(5); }, "Cannot set PDMODE to that value."},
        {"PDMODE -1", [&] { db->setPDMODE(-1); }, "Cannot set PDMODE to that value."},
        {"SPLINESEGS -4", [&] { db->setSPLINESEGS(-4); }, ""},
        {"SPLINESEGS 0", [&] { db->setSPLINESEGS(0); }, "Cannot set SPLINESEGS to that value."},
        {"SPLINETYPE 7", [&] { db->setSPLINETYPE(7); }, "Requires 5 or 6 only."},
        {"CECOLOR none", [&] { db->setCECOLOR(wzHvColorNone()); }, "Cannot set CECOLOR to that value."},
        {"DIMSHO 2", [&] { db->setDIMSHO(2); }, ""},
        {"CLAYER null", [&] { db->setCLAYER(WzDbObjectId()); }, "Cannot set CLAYER to that value."},
        {"CLAYER layer", [&] { db->setCLAYER(m_layer); }, ""},
        {"CELTYPE layer", [&] { db->setCELTYPE(m_layer); }, "Cannot set CELTYPE to that value."},
        // WORLDVIEW to UCSORGTOP
        {"MAXACTVP 1", [&] { db->setMAXACTVP(1); }, "Requires an integer between 2 and 64."},
        {"TSTACKSIZE 126", [&] { db->setTSTACKSIZE(126); }, "Requires an integer between 25 and 125."},
        {"ISOLINES 65535", [&] { db->setISOLINES(-1); }, "Requires an integer between 0 and 2047."},
        {"SHADEDIF -1", [&] { db->setSHADEDIF(-1); }, "Requires an integer between 0 and 100."},
        {"MEASUREMENT 2", [&] { db->setMEASUREMENT(2); }, "Requires 0 or 1 only."},
        {"INSUNITS 20", [&] { db->setINSUNITS(20); }, ""},
        {"CELWEIGHT -3", [&] { db->setCELWEIGHT(-3); }, ""},
        {"CELWEIGHT 26", [&] { db->setCELWEIGHT(26); }, "Cannot set CELWEIGHT to that value."},
        {"FACETRES 10", [&] { db->setFACETRES(10.0); }, ""},
        {"FACETRES 0.009", [&] { db->setFACETRES(0.009); }, "Requires a real between 0.01 and 10."},
        {"FACETRES NaN", [&] { db->setFACETRES(nan); }, "Requires a real between 0.01 and 10."},
        {"UCSNAME null", [&] { db->setUCSNAME(WzDbObjectId()); }, ""},
        {"PSVPSCALE -1", [&] { db->setPSVPSCALE(-1.0); }, "Cannot set PSVPSCALE to that value."},
        // second half
        {"LAYERNOTIFY -63", [&] { db->setLAYERNOTIFY(-63); }, ""},
        {"LAYERNOTIFY 64", [&] { db->setLAYERNOTIFY(64); }, "Requires an integer between -63 and 63."},
        {"ANNOALLVISIBLE 2", [&] { db->setANNOALLVISIBLE(2); }, "Requires 0 or 1 only."},
        {"DRAWORDERCTL 255", [&] { db->setDRAWORDERCTL(255); }, "Requires an integer between 0 and 3."},
        {"POINTCLOUDPOINTSIZE 0", [&] { db->setPOINTCLOUDPOINTSIZE(0); }, "Requires an integer between 1 and 10."},
        {"FRAME 3", [&] { db->setFRAME(3); }, ""},
        {"PDFFRAME 3", [&] { db->setPDFFRAME(3); }, "Requires an integer between 0 and 2."},
        {"TIMEZONE 13000", [&] { db->setTIMEZONE(13000); }, ""},
        {"TIMEZONE 13001", [&] { db->setTIMEZONE(13001); }, "Requires an integer between -12000 and 13000."},
        {"VSADRAFTANGLEHIGH 90.00000000005", [&] { db->setVSADRAFTANGLEHIGH(90.00000000005); }, ""},
        {"VSADRAFTANGLEHIGH 90.0000000002", [&] { db->setVSADRAFTANGLEHIGH(90.0000000002); },
         "Requires a real between -90 and 90."},
        {"PSOLWIDTH 0", [&] { db->setPSOLWIDTH(0.0); }, "Requires a real between 2.22507e-308 and 1.79769e+308."},
        {"MSOLESCALE 0", [&] { db->setMSOLESCALE(0.0); }, ""},
        {"MSOLESCALE -0.5", [&] { db->setMSOLESCALE(-0.5); }, "Cannot set MSOLESCALE to that value."},
        {"CENTERLTSCALE 0", [&] { db->setCENTERLTSCALE(0.0); }, "Cannot set CENTERLTSCALE to that value."},
        {"LATITUDE inf", [&] { db->setLATITUDE(inf); }, "Requires a real between -90 and 90."},
        {"CTABLESTYLE null", [&] { db->setCTABLESTYLE(WzDbObjectId()); }, "Cannot set CTABLESTYLE to that value."},
        {"DIMLAYER null", [&] { db->setDIMLAYER(WzDbObjectId()); }, ""},
        {"DIMLAYER layer", [&] { db->setDIMLAYER(m_layer); }, ""},
        {"CETRANSPARENCY by method 3", [&] { db->setCETRANSPARENCY(0x03000000u); },
         "Cannot set CETRANSPARENCY to that value."},
        {"HPTRANSPARENCY by method 3", [&] { db->setHPTRANSPARENCY(0x03000010u); }, ""},
        {"MLEADERSCALE -1", [&] { db->setMLEADERSCALE(-1.0); }, "Cannot set MLEADERSCALE to that value."},
        // dimension variables (refusals name the lower-case variable)
        {"DIMADEC 9", [&] { db->setDIMADEC(9); }, "Requires an integer between 0 and 8."},
        {"DIMALTU 0", [&] { db->setDIMALTU(0); }, "Requires an integer between 1 and 8."},
        {"DIMLUNIT 7", [&] { db->setDIMLUNIT(7); }, "Requires an integer between 1 and 6."},
        {"DIMALTD 65535", [&] { db->setDIMALTD(-1); }, "Requires an integer between 0 and 8."},
        {"DIMZIN 16", [&] { db->setDIMZIN(16); }, "Requires an integer between 0 and 15."},
        {"DIMFXLON 2", [&] { db->setDIMFXLON(2); }, "Requires 0 or 1 only."},
        {"DIMALT 2", [&] { db->setDIMALT(2); }, ""},
        {"DIMASZ -1", [&] { db->setDIMASZ(-1.0); }, "Requires a real between 0 and 1.79769e+308."},
        {"DIMALTF 0", [&] { db->setDIMALTF(0.0); }, "Requires a real between 2.22507e-308 and 1.79769e+308."},
        {"DIMDLI 0", [&] { db->setDIMDLI(0.0); }, ""},
        {"DIMTXT 0", [&] { db->setDIMTXT(0.0); }, "Cannot set dimtxt to that value."},
        {"DIMTFAC 0", [&] { db->setDIMTFAC(0.0); }, "Cannot set dimtfac to that value."},
        {"DIMSCALE inf", [&] { db->setDIMSCALE(inf); }, "Cannot set dimscale to that value."},
        {"DIMJOGANG 0.0872664625", [&] { db->setDIMJOGANG(0.0872664625); }, ""},
        {"DIMJOGANG 0.08", [&] { db->setDIMJOGANG(0.08); }, "Requires a real between 0.0872665 and 1.5708."},
        {"DIMBLK null", [&] { db->setDIMBLK(WzDbObjectId()); }, ""},
        {"DIMBLK layer", [&] { db->setDIMBLK(m_layer); }, "Cannot set dimblk to that value."},
        {"DIMLWD 211", [&] { db->setDIMLWD(211); }, ""},
        {"DIMLWD 7", [&] { db->setDIMLWD(7); }, "Cannot set dimlwd to that value."},
        {"DIMTXSTY layer", [&] { db->setDIMTXSTY(m_layer); }, "Cannot set dimtxsty to that value."},
    };
    // EXPECT and not ASSERT, so one wrong case does not hide the ones after it.
    for (const Case& c : cases) EXPECT_EQ(refusal(c.set), c.refusal) << c.what;

    // The accepted values are stored.
    EXPECT_EQ(db->getATTMODE(), 2);
    // NaN is not equal to itself, so EXPECT_EQ could not confirm the stored value.
    EXPECT_TRUE(std::isnan(db->getANGBASE()));
    // 13001 was tried after 13000 and refused, so this also shows that a refusal leaves the
    // earlier value in place. The same goes for DIMLWD, where 7 was refused after 211.
    EXPECT_EQ(db->getTIMEZONE(), 13000);
    EXPECT_EQ(db->getCLAYER(), m_layer);
    EXPECT_EQ(db->dimlwd(), 211);
    // Stored as given, not reduced to 0 or 1.
    EXPECT_EQ(db->dimalt(), 2);
    // Refused ones are not.
    EXPECT_EQ(db->getLTSCALE(), 1.0);
    EXPECT_EQ(db->dimadec(), 0);
}

TEST_F(HeaderVarSetterTest, RefusalCarriesNameAndBounds)
{
    try
    {
        m_pDb->setDIMADEC(9);
        // Reached only if the setter accepts 9. FAIL records the failure and returns without
        // throwing, so the handler below is not involved.
        FAIL();
    }
    catch (const WzError& e)
    {
        // The bounds are in the derived context, not in WzError itself. The ASSERT after the cast
        // stops the test before a null pointer is used.
        auto* pCtx = dynamic_cast<WzInvalidSysvarValueErrCtx*>(e.context());
        ASSERT_NE(pCtx, nullptr);
        // Dimension variables are named in lower case in the error, while the notifications for
        // the same setter say "DIMADEC".
        EXPECT_TRUE(pCtx->name() == u"dimadec");
        EXPECT_EQ(pCtx->bounds(), WzInvalidSysvarValueErrCtx::Bounds::kInteger);
        EXPECT_EQ(pCtx->lowerInt(), 0);
        EXPECT_EQ(pCtx->upperInt(), 8);
    }
}

TEST_F(HeaderVarSetterTest, TablesOfAnotherClassAndAnnotativeDrawings)
{
    // A table id that opens something else than a table.
    m_pImpl->m_ucsTableId = addClosed();
    // The result is an error code and not a "Cannot set" text, because the fault is in the table
    // slot and not in the value offered.
    EXPECT_EQ(refusal([&] { m_pDb->setUCSNAME(m_layer); }), "code " + std::to_string(eNotThatKindOfClass));
    // ANNOTATIVEDWG is refused whatever the value while annotative objects exist.
    EXPECT_EQ(refusal([&] { m_pDb->setANNOTATIVEDWG(1); }), "");
    // Set directly, without making an annotative object. The stored value is 1 from the call
    // above, so the 0 tried next is a real change and its refusal comes from the counter alone.
    m_pImpl->m_annotationCounter = 1;
    EXPECT_EQ(refusal([&] { m_pDb->setANNOTATIVEDWG(0); }), "Cannot set ANNOTATIVEDWG to that value.");
}

TEST_F(HeaderVarSetterTest, DictionaryChecksCreateNothing)
{
    // An object of no particular style class. That is enough because the check is about
    // membership: the same id is refused now and accepted once the dictionary lists it.
    const WzDbObjectId style = addClosed();
    // Without the dictionary the value is refused and no dictionary appears.
    EXPECT_EQ(refusal([&] { m_pDb->setCTABLESTYLE(style); }), "Cannot set CTABLESTYLE to that value.");
    // The slot must still be null: looking for the dictionary must not create one as a side
    // effect.
    EXPECT_TRUE(m_pImpl->m_tableStyleDictId.isNull());
    EXPECT_EQ(refusal([&] { m_pDb->setCMLSTYLE(style); }), "Cannot set CMLSTYLE to that value.");
    EXPECT_TRUE(m_pImpl->m_mlineStyleDictId.isNull());

    addDict(m_pImpl->m_tableStyleDictId, {style});
    EXPECT_EQ(refusal([&] { m_pDb->setCTABLESTYLE(style); }), "");
    EXPECT_EQ(m_pDb->getCTABLESTYLE(), style);
    // The dictionary now exists but holds only the style, so this is the refusal for an id that is
    // not a member.
    EXPECT_EQ(refusal([&] { m_pDb->setCTABLESTYLE(m_layer); }), "Cannot set CTABLESTYLE to that value.");
    // CEPSNID takes the null id without looking.
    EXPECT_EQ(refusal([&] { m_pDb->setCEPSNID(WzDbObjectId()); }), "");
    // A dictionary id that opens something else.
    m_pImpl->m_materialDictId = m_layer;
    // The layer is not a TestDict, so testDictHasId returns false and the setter reports the wrong
    // class instead of refusing the value.
    EXPECT_EQ(refusal([&] { m_pDb->setCMATERIAL(style); }), "code " + std::to_string(eNotThatKindOfClass));
}

// --- protocol --------------------------------------------------------------------------

TEST_F(HeaderVarSetterTest, NotificationsInOrderAndNothingForUnchangedValues)
{
    Log log;
    LogReactor reactor(log);
    WzSmartPtr<LogEditor> editor(new LogEditor(log), kWzAttach);
    m_pDb->addReactor(&reactor);
    events()->addReactor(editor.get());
    m_pDb->startUndoRecord();

    m_pDb->setDIMADEC(3);
    // Before and after the change the order is the same: the general database callback, the
    // callback of the variable, then the editor. The whole list is compared, so an extra or
    // missing notification fails as well.
    const Log expected = {"will DIMADEC",    "will_dimadec",    "sysvarWill DIMADEC",
                          "changed DIMADEC", "changed_dimadec", "sysvarChanged DIMADEC"};
    EXPECT_EQ(log, expected);

    // An unchanged value does nothing at all; a refused one throws even when
    // it equals the stored value (validation comes first).
    log.clear();
    // Three kinds of unchanged value: the integer just set, a value read back from its own getter,
    // and a point 1e-11 away from the stored origin, which counts as equal within the tolerance.
    m_pDb->setDIMADEC(3);
    m_pDb->setLAYERNOTIFY(m_pDb->getLAYERNOTIFY());
    m_pDb->setHPORIGIN(WzGePoint2d(1e-11, 0.0));
    EXPECT_TRUE(log.empty());
    // Planted past the setter, which accepts 0 to 2. Setting 7 again would be a no-op if the
    // comparison came first; the refusal shows that the range is checked before it.
    m_pImpl->m_LAYEREVAL = 7;  // as a file may hold it
    EXPECT_EQ(refusal([&] { m_pDb->setLAYEREVAL(7); }), "Requires an integer between 0 and 2.");
    EXPECT_TRUE(log.empty());

    events()->removeReactor(editor.get());
    m_pDb->removeReactor(&reactor);
}

TEST_F(HeaderVarSetterTest, DatabaseNotOpenedForWriteTellsNobody)
{
    Log log;
    LogReactor reactor(log);
    m_pDb->addReactor(&reactor);
    // Takes away the write state the database has had since SetUp. The flag is put back at the end
    // of the test.
    WzDbObjectImpl::getImpl(m_pDb.get())->clearFlags(WzDbObjectImpl::kOpenForWrite);
    // One header variable and one dimension variable, so both groups of setters are shown to need
    // the write state.
    EXPECT_EQ(wztest::thrownCode([&] { m_pDb->setLTSCALE(2.0); }), eNotOpenedForWrite);
    EXPECT_EQ(wztest::thrownCode([&] { m_pDb->setDIMSCALE(2.0); }), eNotOpenedForWrite);
    // Unchanged values never reach the write-open step.
    m_pDb->setLTSCALE(1.0);
    // Empty even though two setters were called with new values: the write-open step fails before
    // the first "will" notification goes out.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m_pDb->getLTSCALE(), 1.0);
    WzDbObjectImpl::getImpl(m_pDb.get())->setFlags(WzDbObjectImpl::kOpenForWrite);
    m_pDb->removeReactor(&reactor);
}

TEST_F(HeaderVarSetterTest, UndoRestoresEveryKindOfChange)
{
    const WzDbObjectId style = addStyle(2.5);
    // Values a drawing held without a check come back by undo.
    m_pImpl->m_LAYEREVAL = 5;
    m_pImpl->m_DIMADEC = 12;
    // Started after the planted values and after the style was added, so undo returns to LAYEREVAL
    // 5 and DIMADEC 12. All the setters below fall into this one record.
    m_pDb->startUndoRecord();
    m_pDb->setLAYEREVAL(1);
    m_pDb->setDIMADEC(2);
    m_pDb->setCELWEIGHT(211);
    m_pDb->setTIMEZONE(-12000);
    m_pDb->setDIMLWD(-3);
    m_pDb->setDIMCLRD(wzHvColorByLayer());
    m_pDb->setDIMPOST(u"mm");
    m_pDb->setTEXTSTYLE(style);
    m_pDb->setTEXTSIZE(4.0);
    m_pDb->setUCS(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0), m_layer, 2);
    m_pDb->setPUCS(WzGePoint3d(5, 5, 5), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), WzDbObjectId(), 1);

    // One call takes back the whole record.
    m_pDb->undo();
    // The setter would refuse 5, and likewise 12 for DIMADEC, so undo has to restore the stored
    // value without going through the range check.
    EXPECT_EQ(m_pDb->getLAYEREVAL(), 5);
    EXPECT_EQ(m_pDb->dimadec(), 12);
    EXPECT_EQ(m_pDb->getCELWEIGHT(), -1);
    EXPECT_EQ(m_pDb->getTIMEZONE(), -8000);
    EXPECT_EQ(m_pDb->dimlwd(), -2);
    EXPECT_TRUE(m_pDb->dimclrd() == wzHvColorByBlock());
    EXPECT_TRUE(m_pDb->dimpost().isEmpty());
    // Null is another value that setTEXTSTYLE refuses but undo has to bring back.
    EXPECT_TRUE(m_pDb->getTEXTSTYLE().isNull());
    // TEXTSIZE's own change is undone; the height the style gave it is not
    // recorded and stays.
    EXPECT_EQ(m_pDb->getTEXTSIZE(), 2.5);
    EXPECT_TRUE(m_pDb->getUCSORG().isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(m_pDb->getUCSXDIR() == WzGeVector3d(1, 0, 0));
    EXPECT_TRUE(m_pDb->getUCSNAME().isNull());
    EXPECT_EQ(m_pDb->getUCSORTHOVIEW(), 0);
    EXPECT_TRUE(m_pDb->getPUCSORG().isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_EQ(m_pDb->getPUCSORTHOVIEW(), 0);

    // Redo brings back the new values, including TEXTSIZE 4.0 over the 2.5 that undo had left.
    m_pDb->redo();
    EXPECT_EQ(m_pDb->getLAYEREVAL(), 1);
    EXPECT_EQ(m_pDb->getTIMEZONE(), -12000);
    EXPECT_EQ(m_pDb->dimlwd(), -3);
    EXPECT_TRUE(m_pDb->dimpost() == u"mm");
    EXPECT_EQ(m_pDb->getTEXTSTYLE(), style);
    EXPECT_EQ(m_pDb->getTEXTSIZE(), 4.0);
    EXPECT_EQ(m_pDb->getUCSNAME(), m_layer);
    EXPECT_EQ(m_pDb->getUCSORTHOVIEW(), 2);
    EXPECT_TRUE(m_pDb->getPUCSORG().isEqualTo(WzGePoint3d(5, 5, 5)));
}

// --- setters with behaviour of their own ----------------------------------------------

TEST_F(HeaderVarSetterTest, TextStyleAndTextSize)
{
    Log log;
    LogReactor reactor(log);
    m_pDb->addReactor(&reactor);
    // The two heights select the two branches of setTEXTSTYLE: a height above zero is copied into
    // TEXTSIZE, zero is not.
    const WzDbObjectId fixed = addStyle(2.5);
    const WzDbObjectId free = addStyle(0.0);

    m_pDb->setTEXTSTYLE(fixed);
    EXPECT_EQ(m_pDb->getTEXTSIZE(), 2.5);
    // The copy is direct: TEXTSIZE's own notifications stay silent.
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("will_TEXTSIZE")), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("will TEXTSIZE")), 0);

    // A style without a fixed height keeps the drawing's text size.
    m_pDb->setTEXTSTYLE(free);
    EXPECT_EQ(m_pDb->getTEXTSTYLE(), free);
    EXPECT_EQ(m_pDb->getTEXTSIZE(), 2.5);

    EXPECT_EQ(refusal([&] { m_pDb->setTEXTSTYLE(WzDbObjectId()); }), "Cannot set TEXTSTYLE to that value.");
    // The layer is a live object but not a record of the text style table, so it is refused just
    // like null.
    EXPECT_EQ(refusal([&] { m_pDb->setTEXTSTYLE(m_layer); }), "Cannot set TEXTSTYLE to that value.");

    // TEXTSIZE: within 1e-10 nothing happens, even for a refused value.
    log.clear();
    // The stored size is 2.5 from the style, so a difference of 1e-11 is within the tolerance.
    m_pDb->setTEXTSIZE(2.5 + 1e-11);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(refusal([&] { m_pDb->setTEXTSIZE(0.0); }), "Cannot set TEXTSIZE to that value.");
    EXPECT_EQ(refusal([&] { m_pDb->setTEXTSIZE(-1.0); }), "Cannot set TEXTSIZE to that value.");
    m_pDb->setTEXTSIZE(3.0);
    EXPECT_EQ(m_pDb->getTEXTSIZE(), 3.0);
    // The log was cleared before the TEXTSIZE calls, so the single entry belongs to 3.0. The no-op
    // and the two refused values added none.
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("will_TEXTSIZE")), 1);
    // The style's own fixed height stays what the style says.
    m_pDb->setTEXTSTYLE(fixed);
    // The current style was the one without a height, so selecting this one is a real change and
    // its 2.5 replaces the 3.0 set by hand.
    EXPECT_EQ(m_pDb->getTEXTSIZE(), 2.5);
    m_pDb->removeReactor(&reactor);
}

TEST_F(HeaderVarSetterTest, UcsSettersChangeFiveValuesAtOnce)
{
    Log log;
    LogReactor reactor(log);
    WzSmartPtr<LogEditor> editor(new LogEditor(log), kWzAttach);
    m_pDb->addReactor(&reactor);
    events()->addReactor(editor.get());

    const WzGePoint3d origin(0, 0, 0);
    const WzGeVector3d x(1, 0, 0), y(0, 1, 0);
    // The return value tells whether anything changed. A new database already has this origin and
    // these axes, no name and view 0, so the answer is false.
    EXPECT_FALSE(m_pDb->setUCS(origin, x, y, WzDbObjectId(), 0));
    EXPECT_FALSE(m_pDb->setUCS(WzGePoint3d(1e-11, 0, 0), x, y, WzDbObjectId(), 0));
    EXPECT_TRUE(log.empty());

    // No validation: the axes are stored as given.
    EXPECT_TRUE(m_pDb->setUCS(origin, WzGeVector3d(2, 0, 0), WzGeVector3d(0, 3, 0), m_layer, 0));
    EXPECT_TRUE(m_pDb->getUCSXDIR() == WzGeVector3d(2, 0, 0));
    // setUCS takes the layer id as a name without looking in the UCS table, unlike setUCSNAME,
    // which opens that table.
    EXPECT_EQ(m_pDb->getUCSNAME(), m_layer);
    // The axes and the name all changed, yet there is one pair of notifications for each reactor,
    // under the common name UCS.
    const Log expected = {"will UCS", "sysvarWill UCS", "changed UCS", "sysvarChanged UCS"};
    EXPECT_EQ(log, expected);
    // The paper-space values are untouched.
    EXPECT_TRUE(m_pDb->getPUCSXDIR() == x);

    log.clear();
    EXPECT_TRUE(m_pDb->setPUCS(WzGePoint3d(1, 1, 0), x, y, WzDbObjectId(), 3));
    EXPECT_EQ(m_pDb->getPUCSORTHOVIEW(), 3);
    // The reverse check: setting the paper-space values leaves the unusual model-space axis from
    // above as it was.
    EXPECT_TRUE(m_pDb->getUCSXDIR() == WzGeVector3d(2, 0, 0));
    EXPECT_EQ(log.at(0), "will PUCS");

    events()->removeReactor(editor.get());
    m_pDb->removeReactor(&reactor);
}

TEST_F(HeaderVarSetterTest, CurrentMultileaderStyleHasNoNoOpTest)
{
    const WzDbObjectId style = addClosed();
    EXPECT_EQ(refusal([&] { m_pDb->setCMLEADERSTYLE(style); }), "Cannot set CMLEADERSTYLE to that value.");
    // The same style is accepted from here on, since the dictionary now lists it. The log starts
    // after this, so the refused call above is not in it.
    addDict(m_pImpl->m_mleaderStyleDictId, {style});
    Log log;
    LogReactor reactor(log);
    m_pDb->addReactor(&reactor);
    m_pDb->setCMLEADERSTYLE(style);
    m_pDb->setCMLEADERSTYLE(style);
    // The second call passes the value already stored and is still announced. Most of the setters
    // tested here would stay silent, so a common no-op test must not be added to this one without
    // changing the expected count.
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("changed CMLEADERSTYLE")), 2);
    m_pDb->removeReactor(&reactor);
}
} // namespace hvsetter_test
