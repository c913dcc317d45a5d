// Variables by name: the registry, the application variables and the
// database-held variables set by name, with their checks, notifications and
// undo.

#include <cmath>
#include <functional>
#include <limits>

#include "SysVarsFixture.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/objects/WzRxDictionary.h"

namespace sysvars_by_name_test
{
using wztest::narrow;
using wztest::thrownCode;

// Adds nothing of its own. The drawing m_pDb, its implementation m_pImpl and the host services
// m_services that the tests use come from the base fixture.
class SysVarsByName : public SysVarsFixture
{
};

// The type code given here fixes which kind a setter sees, apart from the value itself. The tests
// rely on that: a 1 sent as 5005 text or as an 8-bit 280 is refused by a variable that takes a
// 16-bit 1.
WzResBufPtr int16Buffer(std::int16_t v) { return WzResBuf::newInt16Buffer(5003, v); }
WzResBufPtr int32Buffer(std::int32_t v) { return WzResBuf::newInt32Buffer(5010, v); }
WzResBufPtr realBuffer(double v) { return WzResBuf::newDoubleBuffer(5001, v); }
WzResBufPtr textBuffer(const char16_t* v) { return WzResBuf::newStringBuffer(5005, WzString(v)); }
WzResBufPtr int8Buffer(std::int8_t v)
{
    WzResBufPtr p = WzResBuf::newBuffer(280);
    p->setInt8Value(v);
    return p;
}
// A bool buffer holding a byte other than 0 or 1.
WzResBufPtr boolByteBuffer(std::int8_t byte)
{
    // The byte goes in while the buffer is still an 8-bit one and the code is changed afterwards.
    // Passing 2 through a C++ bool would turn it into 1, and the "0 or 1 only" refusal could not
    // be reached.
    WzResBufPtr p = int8Buffer(byte);
    p->setTypeCode(290);
    return p;
}

TEST_F(SysVarsByName, AnyLetterCaseFindsTheRecord)
{
    for (const char16_t* name : {u"OSMODE", u"osmode", u"OsMoDe"})
    {
        // The assertion after this call ends the test on an empty result, so the lines that read
        // through p never follow a null pointer.
        WzResBufPtr p = getSysVarByName(m_pDb.get(), WzString(name));
        ASSERT_TRUE(p) << narrow(name);
        EXPECT_EQ(p->typeCode(), 5003);
        EXPECT_EQ(p->int16Value(), 37);
    }
    // Mixed-case registrations are kept under their upper-case key.
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"mtmode"))->int16Value(), 1);
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"VERTICALAPPLICATIONSMODE"))->int32Value(), -1);
    WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    // The cast yields null both for an empty entry and for an object of another class, so the one
    // assertion below covers both cases.
    auto* pDict = dynamic_cast<WzRxDictionary*>(pRegistry->getAt(WzString(kSysVarDictionaryKey)).get());
    ASSERT_NE(pDict, nullptr);
    EXPECT_TRUE(pDict->has(WzString(u"PERSISTENTUNDOMODE")));
    // Looks up by a lower-case key, then reads the key back from that position. has() alone would
    // show only that the lookup ignores case, not which spelling is stored.
    EXPECT_EQ(pDict->keyAt(pDict->indexOf(WzString(u"acisproxymode"))), WzString(u"ACISPROXYMODE"));
    // 285 header, application and database variables, 78 dimension
    // variables and 119 of viewports, layouts, visual styles and computed
    // values, six names of which the last table shares with the first.
    EXPECT_EQ(pDict->numEntries(), 448u);
    auto* pFormatters = dynamic_cast<WzRxDictionary*>(pRegistry->getAt(WzString(kSetVarDictionaryKey)).get());
    ASSERT_NE(pFormatters, nullptr);
    EXPECT_EQ(pFormatters->numEntries(), 0u);
}

TEST_F(SysVarsByName, UnknownNamesReadOnlyVariablesAndNullDatabase)
{
    const WzResBufPtr value = int16Buffer(1);
    for (const char16_t* name : {u"NOSUCHVAR", u""})
    {
        // The empty name takes the same path as an unknown one: it matches no record and is
        // refused as invalid input.
        EXPECT_EQ(thrownCode([&] { getSysVarByName(m_pDb.get(), WzString(name)); }), eInvalidInput);
        EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(name), value.get()); }), eInvalidInput);
        // The name is resolved before the database is looked at. An unknown name therefore throws
        // even for a null database, while a known name with a null database returns quietly, as
        // the checks below show.
        EXPECT_EQ(thrownCode([&] { setSysVarByName(nullptr, WzString(name), value.get()); }), eInvalidInput);
    }
    // A null database reads nothing and stores nothing, even a wrong kind.
    EXPECT_FALSE(getSysVarByName(nullptr, WzString(u"OSMODE")));
    const WzResBufPtr wrongKind = textBuffer(u"x");
    // thrownCode gives 0 when nothing was thrown. ATTDIA is held by the host services and USERS1
    // by the database, so both sorts of setter are shown to leave on a null database before
    // checking the kind of the value.
    EXPECT_EQ(thrownCode([&] { setSysVarByName(nullptr, WzString(u"ATTDIA"), wrongKind.get()); }), 0);
    EXPECT_EQ(thrownCode([&] { setSysVarByName(nullptr, WzString(u"USERS1"), wrongKind.get()); }), 0);
    EXPECT_TRUE(events().empty());
}

TEST_F(SysVarsByName, AnnotativeObjectsMakeAnnotativeDwgReadOnly)
{
    const WzResBufPtr one = int8Buffer(1);
    setSysVarByName(m_pDb.get(), WzString(u"ANNOTATIVEDWG"), one.get());
    EXPECT_EQ(m_pDb->getANNOTATIVEDWG(), 1);
    // Raised twice so that the first lowering leaves the count at 1. That separates "read-only
    // while any remain" from a plain on/off switch.
    m_pImpl->raiseAnnotativeCount();
    m_pImpl->raiseAnnotativeCount();
    EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"annotativedwg"), one.get()); }),
              eNotApplicable);
    // Read-only, not unreadable; and even a null database is told first.
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"ANNOTATIVEDWG"))->int8Value(), 1);
    // Compare ATTDIA, where a null database ends the call without an error. Here the refusal comes
    // first, so it does not depend on which database is passed.
    EXPECT_EQ(thrownCode([&] { setSysVarByName(nullptr, WzString(u"ANNOTATIVEDWG"), one.get()); }), eNotApplicable);
    m_pImpl->lowerAnnotativeCount();
    EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"ANNOTATIVEDWG"), one.get()); }),
              eNotApplicable);
    m_pImpl->lowerAnnotativeCount();
    // Back to zero: the setter returns and the variable went to 0 directly.
    EXPECT_EQ(m_pDb->getANNOTATIVEDWG(), 0);
    // The same call that threw while the count was 2 and 1 now stores the value again, which shows
    // the variable is writable once more.
    setSysVarByName(m_pDb.get(), WzString(u"ANNOTATIVEDWG"), one.get());
    EXPECT_EQ(m_pDb->getANNOTATIVEDWG(), 1);
    // Lowering past zero does not drive the count negative.
    m_pImpl->lowerAnnotativeCount();
    // The count was already 0 before this last lowering, so it has to stay at 0 and not become -1.
    // A negative count would need an extra raise before the variable turned read-only again.
    EXPECT_EQ(m_pImpl->m_annotationCounter, 0);
    // The display form of the 8-bit variable is a 16-bit value.
    WzResBufPtr shown = getSysVarByName(m_pDb.get(), WzString(u"ANNOTATIVEDWG"));
    // The callback rewrites the buffer it is given: shown holds an 8-bit 1 before the call and a
    // 16-bit 1 of code 5003 after it.
    findSysVarInfo(WzString(u"ANNOTATIVEDWG"))->formCallback(m_pDb.get(), shown.get(), 0);
    EXPECT_EQ(shown->typeCode(), 5003);
    EXPECT_EQ(shown->int16Value(), 1);
}

// A getter that ignores its database and answers 42, a value distinct from the 37 of the built-in
// OSMODE, so the test can tell which registration replied.
WzSmartPtr<WzResBuf> fortyTwo(WzDbDatabase*)
{
    return WzResBuf::newInt16Buffer(5003, 42);
}

TEST_F(SysVarsByName, LaterRegistrationWinsAndRemovalTakesBothDictionaries)
{
    // The lower-case name falls on the existing OSMODE key and replaces that record. The null
    // passed as setter is what makes the variable read-only, hence eNotApplicable on the set
    // below.
    registerSysVar(WzString(u"osmode"), &fortyTwo, nullptr, nullptr);
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"OSMODE"))->int16Value(), 42);
    // The temporary buffer lives until the end of the full expression, so the raw pointer from
    // get() stays valid for the whole call.
    EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"OSMODE"), int16Buffer(1).get()); }),
              eNotApplicable);

    unregisterSysVars();
    WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    EXPECT_FALSE(pRegistry->has(WzString(kSysVarDictionaryKey)));
    EXPECT_FALSE(pRegistry->has(WzString(kSetVarDictionaryKey)));
    // With the dictionary itself gone the error is eNotInitializedYet, for reading and for
    // setting. It differs from the eInvalidInput given when the dictionary exists but lacks the
    // name.
    EXPECT_EQ(thrownCode([&] { getSysVarByName(m_pDb.get(), WzString(u"OSMODE")); }), eNotInitializedYet);
    EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"OSMODE"), int16Buffer(1).get()); }),
              eNotInitializedYet);
    // Registering again starts from the built-in records, so 37 returns and the 42 getter is gone.
    registerSysVars();
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"OSMODE"))->int16Value(), 37);
}

TEST_F(SysVarsByName, ApplicationVariablesAcceptAndRefuse)
{
    const std::string cannotLw = "Cannot set LWDEFAULT to that value.";
    // One row is one set on fresh services. A refused row checks that the default survived:
    // LWDISPSCALE given 1.01 stays at 0.55. An accepted row must use a value other than the
    // default, because setting the held value notifies nobody and the event count below would be
    // 0, not 2. NaN needs its own row: it compares false with both bounds, so a check for "below
    // minimum or above maximum" would let it pass.
    const struct
    {
        const char16_t* name;
        // A function and not a ready buffer, so each row builds its value only when its turn
        // comes.
        std::function<WzResBufPtr()> value;
        // Empty means the value is accepted. Otherwise it is the exact text expected from the
        // refusal; a wrong kind gives "code 68", a bad value gives the range or a text of its own.
        std::string refusal;
        std::function<bool(WzDbHostAppServices&)> stored;
    } cases[] = {
        {u"ATTDIA", [] { return int16Buffer(5); }, "", [](auto& s) { return s.getATTDIA(); }},
        {u"ATTDIA", [] { return boolByteBuffer(2); }, "Requires 0 or 1 only.", [](auto& s) { return !s.getATTDIA(); }},
        {u"ATTDIA", [] { return int8Buffer(1); }, "code 68", [](auto& s) { return !s.getATTDIA(); }},
        {u"ATTDIA", [] { return textBuffer(u"1"); }, "code 68", [](auto& s) { return !s.getATTDIA(); }},
        {u"APERTURE", [] { return int16Buffer(1); }, "", [](auto& s) { return s.getAPERTURE() == 1; }},
        {u"APERTURE", [] { return int16Buffer(50); }, "", [](auto& s) { return s.getAPERTURE() == 50; }},
        {u"APERTURE", [] { return int16Buffer(0); }, "Requires an integer between 1 and 50.",
         [](auto& s) { return s.getAPERTURE() == 10; }},
        {u"APERTURE", [] { return int16Buffer(51); }, "Requires an integer between 1 and 50.",
         [](auto& s) { return s.getAPERTURE() == 10; }},
        {u"LAYLOCKFADECTL", [] { return int16Buffer(-90); }, "", [](auto& s) { return s.getLAYLOCKFADECTL() == -90; }},
        {u"LAYLOCKFADECTL", [] { return int16Buffer(90); }, "", [](auto& s) { return s.getLAYLOCKFADECTL() == 90; }},
        {u"XDWGFADECTL", [] { return int16Buffer(-90); }, "", [](auto& s) { return s.getXDWGFADECTL() == -90; }},
        {u"XFADECTL", [] { return int16Buffer(-1); }, "Requires an integer between 0 and 90.",
         [](auto& s) { return s.getXFADECTL() == 50; }},
        {u"LWDISPSCALE", [] { return realBuffer(0.1); }, "", [](auto& s) { return s.getLWDISPSCALE() == 0.1; }},
        {u"LWDISPSCALE", [] { return realBuffer(1.0); }, "", [](auto& s) { return s.getLWDISPSCALE() == 1.0; }},
        {u"LWDISPSCALE", [] { return realBuffer(0.09); }, "Requires a real between 0.1 and 1.",
         [](auto& s) { return s.getLWDISPSCALE() == 0.55; }},
        {u"LWDISPSCALE", [] { return realBuffer(1.01); }, "Requires a real between 0.1 and 1.",
         [](auto& s) { return s.getLWDISPSCALE() == 0.55; }},
        {u"LWDISPSCALE", [] { return realBuffer(std::nan("")); }, "Requires a real between 0.1 and 1.",
         [](auto& s) { return s.getLWDISPSCALE() == 0.55; }},
        {u"LWDEFAULT", [] { return int16Buffer(211); }, "", [](auto& s) { return s.getLWDEFAULT() == 211; }},
        {u"LWDEFAULT", [] { return int16Buffer(0); }, "", [](auto& s) { return s.getLWDEFAULT() == 0; }},
        {u"LWDEFAULT", [] { return int16Buffer(24); }, cannotLw, [](auto& s) { return s.getLWDEFAULT() == 25; }},
        {u"LWDEFAULT", [] { return int16Buffer(-1); }, cannotLw, [](auto& s) { return s.getLWDEFAULT() == 25; }},
        {u"PROXYSHOW", [] { return int16Buffer(-1); }, "Requires an integer between 0 and 2.",
         [](auto& s) { return s.getPROXYSHOW() == 1; }},
        {u"POINTCLOUDPOINTMAXLEGACY", [] { return int32Buffer(1499999); },
         "Requires an integer between 1500000 and 10000000.",
         [](auto& s) { return s.getPOINTCLOUDPOINTMAXLEGACY() == 1500000; }},
        {u"POINTCLOUDPOINTMAXLEGACY", [] { return int32Buffer(10000000); }, "",
         [](auto& s) { return s.getPOINTCLOUDPOINTMAXLEGACY() == 10000000; }},
        {u"MAXHATCHDENSITY", [] { return int32Buffer(-5); }, "", [](auto& s) { return s.getMAXHATCHDENSITY() == -5; }},
        {u"POINTCLOUDPOINTMAX", [] { return int16Buffer(-1); }, "",
         [](auto& s) { return s.getPOINTCLOUDPOINTMAX() == -1; }},
        {u"VerticalApplicationsMode", [] { return int32Buffer(-7); }, "",
         [](auto& s) { return s.getVerticalApplicationsMode() == -7; }},
        {u"R12SaveAccuracy", [] { return int16Buffer(-3); }, "", [](auto& s) { return s.getR12SaveAccuracy() == -3; }},
        {u"MtMode", [] { return int16Buffer(-2); }, "", [](auto& s) { return s.getMtMode() == -2; }},
        {u"DGNIMPORTMAX", [] { return realBuffer(-1.5); }, "", [](auto& s) { return s.getDGNIMPORTMAX() == -1.5; }},
        {u"R12SaveDeviation", [] { return realBuffer(-0.5); }, "",
         [](auto& s) { return s.getR12SaveDeviation() == -0.5; }},
        {u"FONTALT", [] { return textBuffer(u""); }, "", [](auto& s) { return s.getFONTALT().isEmpty(); }},
        {u"OLEQUALITY", [] { return int8Buffer(4); }, "Requires an integer between 0 and 3.",
         [](auto& s) { return s.getOLEQUALITY() == 3; }},
        {u"AcisProxyMode", [] { return int8Buffer(2); }, "Requires 0 or 1 only.",
         [](auto& s) { return s.getAcisProxyMode() == 1; }},
        {u"SAVEROUNDTRIP", [] { return int16Buffer(0); }, "", [](auto& s) { return !s.getSAVEROUNDTRIP(); }},
        {u"GRIPCOLOR", [] { return int16Buffer(256); }, "Requires an integer between 1 and 255.",
         [](auto& s) { return s.getGRIPCOLOR() == 160; }},
    };
    for (const auto& c : cases)
    {
        // Declared before the database that points to it, so it is destroyed after that database.
        // Fresh services for each row also keep a value stored by one row out of the next.
        WzStaticRxObject<HvHostAppServices> fresh;
        WzDbDatabasePtr pDb = newDrawing();
        pDb->setAppServices(&fresh);
        // Drops whatever setting up the drawing may have recorded, so that the count below belongs
        // to the one set call.
        events().clear();
        const WzResBufPtr value = c.value();
        EXPECT_EQ(sysVarRefusal([&] { setSysVarByName(pDb.get(), WzString(c.name), value.get()); }), c.refusal)
            << narrow(c.name);
        // The predicate reads the services member directly and not by name, so a fault in the
        // getter cannot hide one in the setter.
        EXPECT_TRUE(c.stored(fresh)) << narrow(c.name);
        // A refused value tells nobody.
        EXPECT_EQ(events().size(), c.refusal.empty() ? 2u : 0u) << narrow(c.name);
    }
}

TEST_F(SysVarsByName, ApplicationVariablesReadAsTheirKind)
{
    // The services' own setters take what the by-name setters refuse: -3 is no accepted LWDEFAULT
    // and 0x12345 lies far outside 0 to 2 for PROXYSHOW. This lets the reads below show that a
    // getter does not check the range.
    m_services.setLWDEFAULT(-3);
    m_services.setPROXYSHOW(0x12345);
    const struct
    {
        const char16_t* name;
        std::int32_t kind;
    } kinds[] = {{u"ATTREQ", 5003},     {u"LWDISPSCALE", 5001}, {u"FONTALT", 5005},      {u"MAXHATCHDENSITY", 5010},
                 {u"OLEHIDE", 280},      {u"RestoreHatchFromBlkRef", 290}, {u"PersistentUndoMode", 290},
                 {u"LWDEFAULT", 5003},   {u"PROXYSHOW", 5003}};
    for (const auto& k : kinds)
        EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(k.name))->typeCode(), k.kind) << narrow(k.name);
    // The sign survives the read. For PROXYSHOW, 0x12345 is 74565, and dropping the upper bits
    // leaves 74565 - 65536 = 9029, which is 0x2345.
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"LWDEFAULT"))->int16Value(), -3);
    // A 32-bit member shows its low 16 bits.
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"PROXYSHOW"))->int16Value(), 0x2345);
    EXPECT_TRUE(getSysVarByName(m_pDb.get(), WzString(u"FONTALT"))->stringValue() == u"simplex.shx");
    EXPECT_TRUE(getSysVarByName(m_pDb.get(), WzString(u"RestoreHatchFromBlkRef"))->boolValue());
    // A database without host services has no application variables.
    WzDbDatabasePtr pBare = newDrawing();
    // Missing services differ from a missing database: reading gives an empty pointer in both
    // cases, but setting throws eNotApplicable here and returns quietly there.
    pBare->setAppServices(nullptr);
    EXPECT_FALSE(getSysVarByName(pBare.get(), WzString(u"OSMODE")));
    EXPECT_EQ(thrownCode([&] { setSysVarByName(pBare.get(), WzString(u"OSMODE"), int16Buffer(1).get()); }),
              eNotApplicable);
}

TEST_F(SysVarsByName, NotificationNames)
{
    // The value it holds already is no change: nothing is notified.
    const WzResBufPtr same = int16Buffer(m_services.getGRIPCOLOR());
    setSysVarByName(m_pDb.get(), WzString(u"gripcolor"), same.get());
    EXPECT_TRUE(events().empty());
    // Picks a value that is inside 1 to 255 and sure to differ from the held one, whatever the
    // fixture put there.
    const WzResBufPtr other = int16Buffer(m_services.getGRIPCOLOR() == 1 ? 2 : 1);
    setSysVarByName(m_pDb.get(), WzString(u"gripcolor"), other.get());
    setSysVarByName(m_pDb.get(), WzString(u"AcisProxyMode"), int8Buffer(0).get());
    setSysVarByName(m_pDb.get(), WzString(u"USERS3"), textBuffer(u"x").get());
    setSysVarByName(m_pDb.get(), WzString(u"BINDTYPE"), int16Buffer(1).get());
    // The whole sequence is compared, so an extra event or a "changed" ahead of its "will" fails.
    // Names arrive in upper case even when set as "gripcolor". The star belongs to the USERS names
    // and not to database-held variables in general, as BINDTYPE shows.
    const std::vector<std::string> expected = {"will GRIPCOLOR",    "changed GRIPCOLOR", "will ACISPROXYMODE",
                                               "changed ACISPROXYMODE", "will *USERS3",    "changed *USERS3",
                                               "will BINDTYPE",     "changed BINDTYPE"};
    EXPECT_EQ(events(), expected);
}

TEST_F(SysVarsByName, OneValueSeenByEveryDatabaseOfTheServices)
{
    WzDbDatabasePtr pOther = newDrawing();
    // Opens a record first, so that there is a filer whose size can be compared before and after
    // the set.
    m_pDb->startUndoRecord();
    WzDbUndoFiler* pFiler = static_cast<WzDbUndoFiler*>(m_pDb->undoFiler());
    ASSERT_NE(pFiler, nullptr);
    const std::size_t before = pFiler->size();
    // The value goes into the services object, which both drawings share, so the second drawing
    // reads 17 though it was never set there.
    setSysVarByName(m_pDb.get(), WzString(u"PICKBOX"), int16Buffer(17).get());
    EXPECT_EQ(getSysVarByName(pOther.get(), WzString(u"PICKBOX"))->int16Value(), 17);
    // An application variable is no change of the drawing: no undo record.
    EXPECT_EQ(pFiler->size(), before);
}

TEST_F(SysVarsByName, DatabaseHeldVariablesUndoSilently)
{
    // Set before the undo record starts, so undo has to return to "first" and 1 and not to the
    // initial values.
    setSysVarByName(m_pDb.get(), WzString(u"USERS2"), textBuffer(u"first").get());
    setSysVarByName(m_pDb.get(), WzString(u"BINDTYPE"), int16Buffer(1).get());
    m_pDb->startUndoRecord();
    setSysVarByName(m_pDb.get(), WzString(u"users2"), textBuffer(u"second").get());
    setSysVarByName(m_pDb.get(), WzString(u"BINDTYPE"), int16Buffer(0).get());
    EXPECT_EQ(narrow(getSysVarByName(m_pDb.get(), WzString(u"USERS2"))->stringValue()), "second");
    // The four sets above have notified. Clearing here makes the later empty check speak for the
    // undo alone.
    events().clear();
    m_pDb->undo();
    EXPECT_EQ(narrow(getSysVarByName(m_pDb.get(), WzString(u"USERS2"))->stringValue()), "first");
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"BINDTYPE"))->int16Value(), 1);
    EXPECT_TRUE(events().empty());
    // Redo brings the undone values back.
    m_pDb->redo();
    // USERS2 sits at index 1, as the array counts from 0. The fields are read directly to show
    // that redo changed the stored values themselves.
    EXPECT_EQ(narrow(m_pImpl->m_USERS[1]), "second");
    EXPECT_EQ(m_pImpl->m_BINDTYPE, 0);
}

TEST_F(SysVarsByName, DatabaseHeldVariablesRefuseBeforeAnythingHappens)
{
    m_pDb->startUndoRecord();
    WzDbUndoFiler* pFiler = static_cast<WzDbUndoFiler*>(m_pDb->undoFiler());
    // Taken before the refusals. The equal size at the end shows that the checks run before
    // anything is written for undo.
    const std::size_t before = pFiler->size();
    EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"USERS1"), int16Buffer(1).get()); }),
              eInvalidResBuf);
    EXPECT_EQ(sysVarRefusal([&] { setSysVarByName(m_pDb.get(), WzString(u"BINDTYPE"), int16Buffer(2).get()); }),
              "Requires 0 or 1 only.");
    // No buffer at all: refused like one of the wrong kind, for every sort of setter.
    for (const char16_t* name : {u"USERS1", u"BINDTYPE", u"ANNOTATIVEDWG", u"OSMODE", u"LWDISPSCALE"})
        EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(name), nullptr); }), eInvalidResBuf)
            << narrow(WzString(name));
    // A null database outranks a null buffer: the call returns before the value is examined, so
    // nothing is thrown.
    EXPECT_EQ(thrownCode([&] { setSysVarByName(nullptr, WzString(u"OSMODE"), nullptr); }), 0);
    EXPECT_EQ(pFiler->size(), before);
    EXPECT_TRUE(events().empty());
    // A database that is not open for write stores nothing either.
    WzDbObjectImpl::getImpl(m_pDb.get())->clearFlags(WzDbObjectImpl::kOpenForWrite);
    // The value is of the right kind, so the missing write state is the only reason left to refuse
    // it.
    EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"USERS1"), textBuffer(u"a").get()); }),
              eNotOpenedForWrite);
    // Puts the flag back, so the database is open for write again for whatever runs after the test
    // body. The field then proves empty after three refused sets: wrong kind, no buffer and not
    // open.
    WzDbObjectImpl::getImpl(m_pDb.get())->setFlags(WzDbObjectImpl::kOpenForWrite);
    EXPECT_TRUE(m_pImpl->m_USERS[0].isEmpty());
    EXPECT_TRUE(events().empty());
}
} // namespace sysvars_by_name_test
