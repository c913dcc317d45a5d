// Preparing a drawing for an older file version: the header values older
// releases keep in objects are written into the header round-trip dictionary
// (and read back by the load steps), the dictionary variables of the current
// scale, linetype scaling and clip frame are kept, the dictionaries the
// target cannot hold leave the drawing, and the drawing reports the target
// version.

#include "HeaderFilingFixture.h"
#include "../SysVarsFixture.h"

#include <cmath>
#include <functional>
#include <limits>

#include "database/annotation/WzDbObjectContext.h"
#include "database/header/WzSysVarErrors.h"
#include "database/filing/WzDbFiler.h"
#include "database/headerfiling/WzDbHeaderFiling.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbWipeoutVariables.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "geometry/base/WzGePoint3d.h"

namespace header_writing_test
{
// Drives the writing side of header filing and, in several tests, feeds the result back through
// the load steps. It covers single variables with writeDictionaryVar and openDictionaryVar, whole
// dictionaries with saveHeaderRoundTrip and writeVariableDictionary, and convertToVersion, which
// prepares a drawing for a target version and uses both dictionaries. The helpers look the
// dictionaries up by name at each call and, putVar apart, create nothing, so something missing
// shows as null, false or a marker text. Tests that need a new drawing midway call TearDown and
// SetUp themselves.
class HeaderWritingTest : public HeaderFilingFixture
{
protected:
    // Null when the drawing has no variable dictionary. The writers tested here accept that null
    // as a starting point and make the dictionary once they have something to store.
    WzDbDictionaryPtr variables()
    {
        const WzDbObjectPtr p = namedObjects(m_pDb.get())->openAt(WzString(u"AcDbVariableDictionary"), WzDb::kForRead);
        return p ? checkedCast<WzDbDictionary>(p.get()) : WzDbDictionaryPtr();
    }
    bool hasVar(const char16_t* key)
    {
        const WzDbDictionaryPtr p = variables();
        return p && p->has(WzString(key));
    }
    // An absent entry gives a marker text, so that it can be told from an entry that exists with
    // an empty value; the cases below expect both.
    std::string varText(const char16_t* key)
    {
        const WzDbDictionaryPtr pVars = variables();
        const WzDbObjectPtr p = pVars ? pVars->openAt(WzString(key), WzDb::kForRead) : WzDbObjectPtr();
        return p ? wztest::narrow(checkedCast<WzDbDictionaryVar>(p.get())->value()) : "<none>";
    }
    // Opening for write makes the dictionary and the entry where they are missing, so this works
    // on a new drawing too. pVars starts out null and is filled in by the call.
    void putVar(const char16_t* key, const char16_t* text)
    {
        WzDbDictionaryPtr pVars;
        openDictionaryVar(m_pDb.get(), pVars, WzString(key), WzDb::kForWrite)->setValue(WzString(text));
    }
    bool hasNamed(const char16_t* key) { return namedObjects(m_pDb.get())->has(WzString(key)); }
    // Returns null instead of creating the dictionary, so that a test can ask whether a save wrote
    // one.
    WzDbDictionaryPtr roundTrip()
    {
        const WzDbObjectPtr p = namedObjects(m_pDb.get())->openAt(WzString(u"ACDBHEADERROUNDTRIPXREC"), WzDb::kForRead);
        return p ? checkedCast<WzDbDictionary>(p.get()) : WzDbDictionaryPtr();
    }
    // The chain of a round-trip entry; null when absent.
    WzResBufPtr roundTripChain(const char16_t* key)
    {
        const WzDbDictionaryPtr pRt = roundTrip();
        const WzDbObjectPtr p = pRt ? pRt->openAt(WzString(key), WzDb::kForRead) : WzDbObjectPtr();
        return p ? checkedCast<WzDbXrecord>(p.get())->dataChain() : WzResBufPtr();
    }
    bool listsClass(const char16_t* name) const
    {
        return m_pDb->drawingClasses().indexOf(WzString(name)) != WzRxDictionary::kNoIndex;
    }
};

// --- one dictionary variable --------------------------------------------------------

// Each form writes its text only when the value differs from what the entry
// (or, without one, the default) holds.
TEST_F(HeaderWritingTest, DictionaryVariableIsWrittenOnlyWhenItDiffers)
{
    struct Case
    {
        const char* what;
        const char16_t* key;
        const char16_t* before;  // entry text before, null: no entry
        // The dictionary goes in by reference and may be null, as it is in the cases that start
        // without an entry.
        std::function<void(WzDbDatabase*, WzDbDictionaryPtr&)> write;
        const char* after;  // "<none>": still no entry
    };
    // After the key come the value to store and the default. The value is compared with the entry,
    // and the default stands in where there is no entry or it has no value. So 7 matches the text
    // 7x with its leading blank and leaves it alone, while -3 meets a text that reads as 7 and
    // replaces it. Storing the default over a different entry writes it out and does not remove
    // the entry: MSLTSCALE 1 becomes 0.
    const Case cases[] = {
        {"flag", u"HIDETEXT", nullptr,
         [](WzDbDatabase* p, WzDbDictionaryPtr& v) { writeDictionaryVar(p, v, WzString(u"HIDETEXT"), false, true); },
         "0"},
        {"flag 2 in the entry reads as on", u"HIDETEXT", u"2",
         [](WzDbDatabase* p, WzDbDictionaryPtr& v) { writeDictionaryVar(p, v, WzString(u"HIDETEXT"), true, false); },
         "2"},
        {"flag equal to the entry, not the default", u"MSLTSCALE", u"0",
         [](WzDbDatabase* p, WzDbDictionaryPtr& v) { writeDictionaryVar(p, v, WzString(u"MSLTSCALE"), false, true); },
         "0"},
        {"flag entry without value holds the default", u"MSLTSCALE", u"",
         [](WzDbDatabase* p, WzDbDictionaryPtr& v) { writeDictionaryVar(p, v, WzString(u"MSLTSCALE"), false, false); },
         ""},
        {"flag default over an entry that differs", u"MSLTSCALE", u"1",
         [](WzDbDatabase* p, WzDbDictionaryPtr& v) { writeDictionaryVar(p, v, WzString(u"MSLTSCALE"), false, false); },
         "0"},
        {"text equal to the entry, not the default", u"CANNOSCALE", u"1:2",
         [](WzDbDatabase* p, WzDbDictionaryPtr& v)
         { writeDictionaryVar(p, v, WzString(u"CANNOSCALE"), WzString(u"1:2"), WzString()); },
         "1:2"},
        {"empty default text over an entry that differs", u"CANNOSCALE", u"1:2",
         [](WzDbDatabase* p, WzDbDictionaryPtr& v)
         { writeDictionaryVar(p, v, WzString(u"CANNOSCALE"), WzString(), WzString()); },
         ""},
        {"text compared with case", u"HPLAYER", u"Hatch",
         [](WzDbDatabase* p, WzDbDictionaryPtr& v)
         { writeDictionaryVar(p, v, WzString(u"HPLAYER"), WzString(u"HATCH"), WzString(u".")); },
         "HATCH"},
        {"empty text against an empty default", u"CTABLESTYLE", nullptr,
         [](WzDbDatabase* p, WzDbDictionaryPtr& v)
         { writeDictionaryVar(p, v, WzString(u"CTABLESTYLE"), WzString(), WzString()); },
         "<none>"},
        {"integer at its default makes no entry", u"LAYERNOTIFY", nullptr,
         [](WzDbDatabase* p, WzDbDictionaryPtr& v) { writeDictionaryVar(p, v, WzString(u"LAYERNOTIFY"), 15, 15); },
         "<none>"},
        {"integer off its default", u"LAYERNOTIFY", nullptr,
         [](WzDbDatabase* p, WzDbDictionaryPtr& v) { writeDictionaryVar(p, v, WzString(u"LAYERNOTIFY"), 14, 15); },
         "14"},
        {"negative integer over an entry", u"LAYERNOTIFY", u"7 and more",
         [](WzDbDatabase* p, WzDbDictionaryPtr& v) { writeDictionaryVar(p, v, WzString(u"LAYERNOTIFY"), -3, 15); },
         "-3"},
        {"integer equal to the entry's leading number", u"LAYERNOTIFY", u" 7x",
         [](WzDbDatabase* p, WzDbDictionaryPtr& v) { writeDictionaryVar(p, v, WzString(u"LAYERNOTIFY"), 7, 15); },
         " 7x"},
        {"real with six decimals", u"CENTEREXE", nullptr,
         [](WzDbDatabase* p, WzDbDictionaryPtr& v) { writeDictionaryVar(p, v, WzString(u"CENTEREXE"), 0.12, 1.0); },
         "0.120000"},
        {"real equal to the entry", u"CENTEREXE", u"0.12",
         [](WzDbDatabase* p, WzDbDictionaryPtr& v) { writeDictionaryVar(p, v, WzString(u"CENTEREXE"), 0.12, 1.0); },
         "0.12"},
        {"negative real", u"VSACURVATURELOW", nullptr,
         [](WzDbDatabase* p, WzDbDictionaryPtr& v)
         { writeDictionaryVar(p, v, WzString(u"VSACURVATURELOW"), -2.5, -1.0); },
         "-2.500000"},
        {"point", u"HPORIGIN", nullptr,
         [](WzDbDatabase* p, WzDbDictionaryPtr& v)
         { writeDictionaryVar(p, v, WzString(u"HPORIGIN"), WzGePoint2d(1.0, 2.0), WzGePoint2d(0.0, 0.0)); },
         "1.000000;2.000000"},
        {"point within the tolerance of the entry", u"HPORIGIN", u"1,2",
         [](WzDbDatabase* p, WzDbDictionaryPtr& v)
         { writeDictionaryVar(p, v, WzString(u"HPORIGIN"), WzGePoint2d(1.0, 2.0 + 1e-13), WzGePoint2d()); },
         "1,2"},
        {"point at its default", u"HPORIGIN", nullptr,
         [](WzDbDatabase* p, WzDbDictionaryPtr& v)
         { writeDictionaryVar(p, v, WzString(u"HPORIGIN"), WzGePoint2d(), WzGePoint2d()); },
         "<none>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbDictionaryPtr pNamed = namedObjects(m_pDb.get(), WzDb::kForWrite);
        // The cases share one drawing and several share a key, so the whole variable dictionary
        // goes before each of them. Its id is fetched first, because after removeByKey the name no
        // longer leads to the object that has to be erased.
        if (const WzDbObjectId id = pNamed->getAt(WzString(u"AcDbVariableDictionary")); !id.isNull())
        {
            pNamed->removeByKey(WzString(u"AcDbVariableDictionary"));
            id.openOrThrow(WzDb::kForWrite)->erase(true);
        }
        if (c.before) putVar(c.key, c.before);
        // Null when the case asked for no entry, since the old dictionary has just been removed. A
        // case that then expects no entry shows that an unchanged default stores nothing.
        WzDbDictionaryPtr pVars = variables();
        c.write(m_pDb.get(), pVars);
        EXPECT_EQ(varText(c.key), c.after);
    }
    // Reals of 1e100 and more, and values that are no number, are refused
    // with the variable error of the key and leave the entry as it was.
    for (const double bad : {1e100, -1e100, 1e300, std::nan(""), std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(bad);
        // Stored anew for each value, so that the check below judges this one refusal.
        putVar(u"MSOLESCALE", u"2");
        WzDbDictionaryPtr pVars = variables();
        // sysVarRefusal hands back the message of the error that the call raises, and the key has
        // to appear in it.
        EXPECT_EQ(sysVarRefusal([&] { writeDictionaryVar(m_pDb.get(), pVars, WzString(u"MSOLESCALE"), bad, 1.0); }),
                  "Cannot set MSOLESCALE to that value.");
        EXPECT_EQ(varText(u"MSOLESCALE"), "2");
    }
}

TEST_F(HeaderWritingTest, OpenDictionaryVarReadsWithoutMakingAndRefusesOtherClasses)
{
    WzDbDictionaryPtr pEmpty;
    // For reading, a missing entry is an ordinary answer: the result is null and pEmpty stays null
    // as well, so that asking does not change the drawing.
    EXPECT_FALSE(openDictionaryVar(m_pDb.get(), pEmpty, WzString(u"LAYEREVAL"), WzDb::kForRead));
    EXPECT_FALSE(pEmpty);
    // A variable dictionary may exist for other reasons; what must not have appeared is the entry.
    EXPECT_FALSE(hasNamed(u"AcDbVariableDictionary") && hasVar(u"LAYEREVAL"));
    // For writing, the same call makes what is missing and leaves the dictionary in pEmpty, ready
    // to be passed to a further call.
    const WzDbDictionaryVarPtr pMade = openDictionaryVar(m_pDb.get(), pEmpty, WzString(u"LAYEREVAL"), WzDb::kForWrite);
    ASSERT_TRUE(pMade);
    ASSERT_TRUE(pEmpty);
    EXPECT_TRUE(hasVar(u"LAYEREVAL"));
    // An xrecord under a variable's key is not a variable.
    putXrecord(namedDictionary(u"AcDbVariableDictionary").get(), u"HIDETEXT",
               WzResBuf::newInt16Buffer(70, 1).get());
    WzDbDictionaryPtr pVars = variables();
    // An object of another class under the key is an error even for reading; null is kept for an
    // entry that is missing.
    EXPECT_THROW(openDictionaryVar(m_pDb.get(), pVars, WzString(u"HIDETEXT"), WzDb::kForRead),
                 WzError_NotThatKindOfClass);
}

// --- the header round-trip dictionary -----------------------------------------------

TEST_F(HeaderWritingTest, RoundTripRecordHoldsTheHeaderAndReadsBack)
{
    m_pDb->setTSTACKSIZE(90);
    m_pDb->setINSUNITS(6);
    m_pDb->setPSVPSCALE(0.5);
    m_pDb->setHYPERLINKBASE(WzString(u"http://base/"));
    m_pDb->setCELWEIGHT(25);  // index 7
    m_pDb->setENDCAPS(2);
    m_pDb->setJOINSTYLE(1);
    m_pDb->setLWDISPLAY(1);
    m_pDb->setXEDIT(0);
    m_pDb->setEXTNAMES(1);
    m_pDb->setOLESTARTUP(1);
    m_pDb->setPUCSORGLEFT(WzGePoint3d(1.0, 2.0, 3.0));
    m_pDb->setUCSORTHOVIEW(4);
    m_pDb->setDIMSCALE(2.5);
    m_pDb->setDIMTXT(0.25);
    m_pDb->saveHeaderRoundTrip();

    const WzResBufPtr pUnion = roundTripChain(u"LWETCUNION");
    ASSERT_TRUE(pUnion);
    EXPECT_EQ(pUnion->typeCode(), 90);
    // Index 7 gives 7, end caps 2 give 64, join style 1 gives 128, XEDIT 0 gives 1024 because its
    // bit is inverted, EXTNAMES 2048 and OLESTARTUP 16384, together 19655. LWDISPLAY is on and
    // adds nothing, since bit 9 is set for off. PSTYLEMODE is not set by the test, so it is asked
    // of the drawing and adds 8192 when on.
    const std::uint32_t expectedBits = 7u | (2u << 5) | (1u << 7) | (1u << 10) | (1u << 11) |
                                       (m_pDb->getPSTYLEMODE() ? 1u << 13 : 0u) | (1u << 14);
    EXPECT_EQ(std::uint32_t(pUnion->int32Value()), expectedBits);
    const WzResBufPtr pSize = roundTripChain(u"TSTACKSIZE");
    ASSERT_TRUE(pSize);
    // The code matters as much as the value: integers go out under 90 here and under 70 for
    // UCSORTHOVIEW, and the reader refuses INSUNITS, for one, under the wrong code.
    EXPECT_EQ(pSize->typeCode(), 90);
    EXPECT_EQ(pSize->int32Value(), 90);
    const WzResBufPtr pView = roundTripChain(u"UCSORTHOVIEW");
    ASSERT_TRUE(pView);
    EXPECT_EQ(pView->typeCode(), 70);
    // The layout dictionary of a new drawing exists and is named.
    const WzResBufPtr pLayouts = roundTripChain(u"LAYOUTDICT");
    ASSERT_TRUE(pLayouts);
    EXPECT_EQ(pLayouts->handleValue(), m_pDb->layoutDictionaryId(false).handleRef().value());
    // Only the two dimension variables off their defaults, in code order.
    const WzResBufPtr pDim = roundTripChain(u"DIMSTYLEDATA");
    ASSERT_TRUE(pDim);
    std::vector<std::pair<int, std::string>> items;
    // Turns the chain into pairs of code and text, so that one comparison covers content, order
    // and length. std::to_string gives reals six decimals, hence 2.500000 for 2.5. A code not
    // named here is taken for a text.
    for (const WzResBuf* p = pDim.get(); p; p = p->next().get())
        items.emplace_back(p->typeCode(), p->typeCode() == 40     ? std::to_string(p->doubleValue())
                                          : p->typeCode() == 1070 ? std::to_string(p->int16Value())
                                          : p->typeCode() == 70   ? std::to_string(p->int16Value())
                                          : p->typeCode() == 340  ? std::to_string(p->handleValue())
                                                                  : wztest::narrow(p->stringValue()));
    // DIMTXSTY names the style "Standard" of a new drawing, not the null
    // id of its default.
    const std::string standard = std::to_string(m_pDb->dimtxsty().handleRef().value());
    // The order counts: 340 stands between 40 and 140, so the variables do not come in rising
    // order. Codes 40 and 140 are DIMSCALE and DIMTXT, and the two braces enclose all the pairs,
    // as the reader demands.
    const std::vector<std::pair<int, std::string>> expected = {
        {1000, "DSTYLE"}, {1002, "{"},      {1070, "40"},  {40, "2.500000"}, {1070, "340"},
        {340, standard},  {1070, "140"},    {40, "0.250000"}, {1002, "}"}};
    EXPECT_EQ(items, expected);

    // Back through the reader into a header changed meanwhile.
    m_pDb->setTSTACKSIZE(70);
    // The values set here differ from the saved ones, so a match after the read must come from the
    // entries: INSUNITS goes from 6 to 1 and back to 6.
    m_pDb->setINSUNITS(1);
    m_pDb->setPSVPSCALE(0.0);
    m_pDb->setHYPERLINKBASE(WzString());
    m_pDb->setCELWEIGHT(-1);
    m_pDb->setENDCAPS(0);
    m_pDb->setJOINSTYLE(0);
    m_pDb->setXEDIT(1);
    m_pDb->setOLESTARTUP(0);
    m_pDb->setPUCSORGLEFT(WzGePoint3d(0.0, 0.0, 0.0));
    m_pDb->setUCSORTHOVIEW(0);
    m_pDb->setDIMSCALE(1.0);
    m_pDb->setDIMTXT(0.18);
    m_pDb->resolveHeaderRoundTrip();
    EXPECT_EQ(warningCount(eInvalidRoundTripR14Data), 0);
    EXPECT_EQ(m_pDb->getTSTACKSIZE(), 90);
    EXPECT_EQ(m_pDb->getINSUNITS(), 6);
    // Reals can be compared exactly here, because they travel as doubles in the buffers and not as
    // text.
    EXPECT_EQ(m_pDb->getPSVPSCALE(), 0.5);
    EXPECT_EQ(wztest::narrow(m_pDb->getHYPERLINKBASE()), "http://base/");
    EXPECT_EQ(m_pDb->getCELWEIGHT(), 25);
    EXPECT_EQ(m_pDb->getENDCAPS(), 2);
    EXPECT_EQ(m_pDb->getJOINSTYLE(), 1);
    EXPECT_EQ(m_pDb->getXEDIT(), 0);
    EXPECT_EQ(m_pDb->getOLESTARTUP(), 1);
    EXPECT_TRUE(m_pDb->getPUCSORGLEFT().isEqualTo(WzGePoint3d(1.0, 2.0, 3.0)));
    EXPECT_EQ(m_pDb->getUCSORTHOVIEW(), 4);
    EXPECT_EQ(m_pDb->dimscale(), 2.5);
    EXPECT_EQ(m_pDb->dimtxt(), 0.25);
    // Every entry was taken.
    EXPECT_EQ(roundTrip()->numEntries(), 0u);
}

TEST_F(HeaderWritingTest, RoundTripRecordEdgeValues)
{
    struct Case
    {
        const char* what;
        std::function<void(WzDbDatabase*)> set;
        const char16_t* key;
        // Gets the first buffer of the chain and walks on from there.
        std::function<bool(const WzResBuf*)> check;  // null: the entry is absent
    };
    const Case cases[] = {
        // A lineweight the index table lacks gives index 31.
        {"lineweight not in the table", [](WzDbDatabase* p) { p->impl()->m_CELWEIGHT = 17; }, u"LWETCUNION",
         [](const WzResBuf* b) { return (b->int32Value() & 0x1F) == 31; }},
        {"by-layer lineweight", [](WzDbDatabase* p) { p->setCELWEIGHT(-1); }, u"LWETCUNION",
         [](const WzResBuf* b) { return lineweightFromIndex(b->int32Value() & 0x1F) == -1; }},
        // Metric defaults compared for a metric drawing: nothing differs.
        {"metric drawing at metric defaults",
         [](WzDbDatabase* p)
         {
             // MEASUREMENT decides which defaults the save compares with, so it has to be set
             // along with the metric values. With no difference the entry is left out altogether,
             // rather than written as an empty pair of braces.
             p->setMEASUREMENT(1);
             p->impl()->WzDimensionInfo::setDefaults(1);
         },
         u"DIMSTYLEDATA", nullptr},
        // The same values in an imperial drawing differ.
        {"imperial drawing at metric defaults", [](WzDbDatabase* p) { p->impl()->WzDimensionInfo::setDefaults(1); },
         u"DIMSTYLEDATA", [](const WzResBuf* b) { return b->next() && b->next()->next(); }},
        {"colour as its index, reference as its handle",
         [](WzDbDatabase* p)
         {
             WzCmColor c;
             c.setColorIndex(3);
             p->setDIMCLRD(c);
             p->impl()->m_DIMTXSTY = p->getTEXTSTYLE();
         },
         u"DIMSTYLEDATA",
         [](const WzResBuf* b)
         {
             // The chain starts with DSTYLE, the opening brace and a 1070 with 176, so three steps
             // lead to the colour of DIMCLRD. Two more pass the 1070 with 340 and reach the handle
             // of DIMTXSTY. This counts on no other variable being written before or between these
             // two.
             const WzResBuf* pClr = b->next()->next()->next().get();
             const WzResBuf* pSty = pClr->next()->next().get();
             return b->next()->next()->int16Value() == 176 && pClr->typeCode() == 70 && pClr->int16Value() == 3 &&
                    pClr->next()->int16Value() == 340 && pSty->typeCode() == 340 && pSty->handleValue() != 0;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.set(m_pDb.get());
        m_pDb->saveHeaderRoundTrip();
        const WzResBufPtr pChain = roundTripChain(c.key);
        if (!c.check)
        {
            EXPECT_FALSE(pChain);
        }
        else
        {
            // The check functions follow the links without testing for null, so the chain has to
            // exist before they run.
            ASSERT_TRUE(pChain);
            EXPECT_TRUE(c.check(pChain.get()));
        }
        // Each save replaces the whole dictionary, and a new drawing again.
        TearDown();
        SetUp();
    }
}

// --- the preparation for an older version ----------------------------------------------

TEST_F(HeaderWritingTest, PreparingForAnOlderVersionByTargetAndRoundTripSetting)
{
    struct Case
    {
        int version;
        // Second argument of convertToVersion. In these cases it matters for version 19, where 1
        // leaves out the header values, and makes no difference for 21.
        int flag;
        bool roundTrip;
        // Whether the header values were recorded, judged by INSUNITS. This says nothing about the
        // round-trip dictionary as such: for versions 22 and 16 it holds COLORDICT without them.
        bool roundTripRecord;
        bool layoutsKept;
        bool coloursKept;
        int maintenance;
    };
    // In these rows the layouts go with target 21 and no round trip, while the colours also go
    // with target 23 and no round trip. Version 21 reports maintenance 9, version 23 reports 6 and
    // the others 0.
    const Case cases[] = {
        {21, 0, true, true, true, true, 9},    {21, 1, true, true, true, true, 9},
        {19, 1, true, false, true, true, 0},   {19, 0, true, true, true, true, 0},
        {21, 0, false, false, false, false, 9}, {22, 0, true, false, true, true, 0},
        {23, 0, false, false, true, false, 6}, {16, 0, true, false, true, true, 0},
        {25, 0, true, false, true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " flag " << c.flag << " round trip "
                                        << c.roundTrip);
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        // Set in the header and not in the dictionary, so an entry found afterwards must have been
        // written by the conversion. For version 25 there is none.
        m_pDb->setLAYERNOTIFY(14);
        // Put into the dictionary alone, against a header that holds 3, to show which of the two
        // counts: 3 after the dictionary was written for an older target, 0 where it was left as
        // it was.
        putVar(u"FRAME", u"0");
        // Makes the colour dictionary if there is none, so that there is something to keep or to
        // lose.
        m_pDb->colorDictionaryId(true);
        m_pDb->convertToVersion(c.version, c.flag, false);
        // A start value that no case expects, so a match proves that version filled it in.
        int maintenance = -1;
        EXPECT_EQ(m_pDb->version(&maintenance), c.version);
        EXPECT_EQ(maintenance, c.maintenance);
        EXPECT_EQ(roundTripChain(u"INSUNITS") != nullptr, c.roundTripRecord);
        // Targets up to release 2000 get the variable dictionary written
        // with round trip (the header's FRAME over the entry's), else lose
        // the entries later releases keep there; later targets keep it.
        const bool older = c.version <= 24;
        EXPECT_EQ(varText(u"LAYERNOTIFY"), older && c.roundTrip ? "14" : "<none>");
        EXPECT_EQ(varText(u"FRAME"), !older ? "0" : c.roundTrip ? "3" : "<none>");
        EXPECT_EQ(hasVar(u"DIMASSOC"), older && c.roundTrip);
        EXPECT_EQ(roundTripChain(u"COLORDICT") != nullptr, older && c.roundTrip);
        EXPECT_EQ(hasNamed(u"ACAD_LAYOUT"), c.layoutsKept);
        EXPECT_EQ(hasNamed(u"ACAD_COLOR"), c.coloursKept);
        // Whatever the conversion does while it works, dependent updates must not be left
        // suppressed when it returns.
        EXPECT_FALSE(m_pDb->suppressesDependentUpdates());
        TearDown();
        SetUp();
    }
}

TEST_F(HeaderWritingTest, PreparingListsTheClassesOfTheTarget)
{
    struct Case
    {
        int version;
        bool roundTrip;
        std::vector<const char16_t*> listed;
        std::vector<const char16_t*> notListed;
    };
    // Round trip widens the list: for version 19 the first row expects AcDbXrecord, the second
    // four more classes with it. For version 16 the conversion adds none of the three names asked
    // about, even with round trip.
    const Case cases[] = {
        {19, false, {u"AcDbXrecord"}, {u"AcDbPolyline", u"AcDbLayout"}},
        {19, true, {u"AcDbXrecord", u"AcDbPolyline", u"AcDbHatch", u"AcDbPlaceHolder", u"AcDbLayout"}, {}},
        {21, false, {u"AcDbXrecord", u"AcDbPolyline", u"AcDbHatch"}, {u"AcDbPlaceHolder", u"AcDbLayout"}},
        {23, false, {u"AcDbPlaceHolder", u"AcDbLayout"}, {u"AcDbXrecord", u"AcDbHatch"}},
        {16, true, {}, {u"AcDbXrecord", u"AcDbPlaceHolder", u"AcDbVbaProject"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " round trip " << c.roundTrip);
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        // A new drawing lists the classes of its own objects already: those
        // the target does not need stay as they were.
        std::vector<bool> before;
        for (const char16_t* name : c.notListed) before.push_back(listsClass(name));
        m_pDb->convertToVersion(c.version, 0, false);
        for (const char16_t* name : c.listed) EXPECT_TRUE(listsClass(name)) << wztest::narrow(WzString(name));
        for (std::size_t i = 0; i < c.notListed.size(); ++i)
            EXPECT_EQ(listsClass(c.notListed[i]), before[i]) << wztest::narrow(WzString(c.notListed[i]));
        TearDown();
        SetUp();
    }
}

// What the conversion writes into the variable dictionary the load pass of
// such files takes back into the header; values at their defaults leave no
// entry, DIMASSOC and HIDETEXT are there in any case.
TEST_F(HeaderWritingTest, VariableDictionaryWrittenForAnOlderVersionReadsBack)
{
    m_services.setSAVEROUNDTRIP(true);
    // These values take different roads into text and back: a negative number, a colour index, a
    // real, a point, a text, a flag and an RGB colour. The semicolon in the project name also
    // separates the coordinates of a point and must do no harm inside a text.
    m_pDb->setLAYERNOTIFY(-7);
    m_pDb->setOBSCUREDCOLOR(3);
    m_pDb->setMSOLESCALE(0.25);
    m_pDb->setHPORIGIN(WzGePoint2d(-1.5, 2.0));
    m_pDb->setPROJECTNAME(WzString(u"Bridge; \u00fc"));
    m_pDb->setHPINHERIT(true);
    WzCmColor colour;
    colour.setRGB(1, 2, 3);
    m_pDb->setHPCOLOR(colour);
    // The dictionary has to exist before the conversion, as its handle is what the COLORDICT entry
    // checked below must hold.
    const WzDbObjectId colours = m_pDb->colorDictionaryId(true);
    m_pDb->convertToVersion(23, 0, false);

    struct Entry
    {
        const char16_t* key;
        const char* text;
    };
    // A key can differ from the name of its header variable: OBSCUREDCOLOR is stored as OBSCOLOR,
    // and nothing appears under the longer name. Reals get six decimals and a point joins its
    // coordinates with a semicolon, so -1.5 and 2.0 become -1.500000;2.000000.
    const Entry written[] = {
        {u"LAYERNOTIFY", "-7"},          {u"OBSCOLOR", "3"},    {u"MSOLESCALE", "0.250000"},
        {u"HPORIGIN", "-1.500000;2.000000"}, {u"HPINHERIT", "1"}, {u"HPCOLOR", "RGB:1,2,3"},
        {u"DIMASSOC", "2"},              {u"HIDETEXT", "1"},    {u"OBSCUREDCOLOR", "<none>"},
        {u"LIGHTINGUNITS", "<none>"},    {u"HPLAYER", "<none>"}, {u"CANNOSCALE", "1:1"},
        {u"CETRANSPARENCY", "<none>"},   {u"CENTERLTYPE", "<none>"}, {u"DIMLAYER", "<none>"},
    };
    for (const Entry& e : written) EXPECT_EQ(varText(e.key), e.text) << wztest::narrow(WzString(e.key));
    // Kept out of the table because the expected text, with its non-ASCII letter, needs the same
    // narrowing as the one read back.
    EXPECT_EQ(varText(u"PROJECTNAME"), wztest::narrow(WzString(u"Bridge; \u00fc")));
    const WzResBufPtr pColours = roundTripChain(u"COLORDICT");
    ASSERT_TRUE(pColours);
    EXPECT_EQ(pColours->typeCode(), 340);
    EXPECT_EQ(pColours->handleValue(), colours.handleRef().value());

    // Back to other values; the load pass restores the written ones.
    m_pDb->setLAYERNOTIFY(15);
    m_pDb->setOBSCUREDCOLOR(257);
    m_pDb->setMSOLESCALE(1.0);
    m_pDb->setHPORIGIN(WzGePoint2d(0.0, 0.0));
    m_pDb->setPROJECTNAME(WzString());
    m_pDb->setHPINHERIT(false);
    m_pDb->setHPCOLOR(WzCmColor());
    // This step restores the variables by itself, without resolveHeaderRoundTrip. After it the
    // round-trip dictionary that held COLORDICT is gone, while the colour dictionary it pointed to
    // remains.
    m_pDb->readVariableDictionaryR15();
    EXPECT_EQ(m_pDb->getLAYERNOTIFY(), -7);
    EXPECT_EQ(m_pDb->getOBSCUREDCOLOR(), 3);
    EXPECT_EQ(m_pDb->getMSOLESCALE(), 0.25);
    EXPECT_TRUE(m_pDb->getHPORIGIN().isEqualTo(WzGePoint2d(-1.5, 2.0)));
    EXPECT_EQ(wztest::narrow(m_pDb->getPROJECTNAME()), wztest::narrow(WzString(u"Bridge; \u00fc")));
    EXPECT_TRUE(m_pDb->getHPINHERIT());
    EXPECT_EQ(m_pDb->getHPCOLOR().color(), colour.color());
    EXPECT_FALSE(hasNamed(u"ACDBHEADERROUNDTRIPXREC"));
    EXPECT_TRUE(hasNamed(u"ACAD_COLOR"));

    // Without round trip the entries of later releases go; the others stay.
    TearDown();
    SetUp();
    m_services.setSAVEROUNDTRIP(false);
    putVar(u"LAYERNOTIFY", u"3");
    putVar(u"SORTENTS", u"1");
    // A name that belongs to no variable. That it survives beside SORTENTS shows that the removal
    // picks out certain entries and does not empty the dictionary.
    putVar(u"NOTAVARIABLE", u"1");
    m_pDb->convertToVersion(21, 0, false);
    EXPECT_EQ(varText(u"LAYERNOTIFY"), "<none>");
    EXPECT_EQ(varText(u"SORTENTS"), "1");
    EXPECT_EQ(varText(u"NOTAVARIABLE"), "1");
}

// An empty table style dictionary leaves with CTABLESTYLE; one with a style
// stays, its current style written by name.
TEST_F(HeaderWritingTest, VariableDictionaryDropsEmptyStyleDictionaries)
{
    m_services.setSAVEROUNDTRIP(true);
    // Makes the dictionary if needed; the block below then empties it, whatever styles a new
    // drawing brings along.
    const WzDbObjectId styles = m_pDb->tableStyleDictionaryId(true);
    {
        const WzDbObjectPtr p = styles.openOrThrow(WzDb::kForWrite);
        auto* pStyles = checkedCast<WzDbDictionary>(p.get()).get();
        std::vector<WzString> keys;
        // The names are collected first and removed afterwards, so that the iterator does not walk
        // a dictionary that is changing under it.
        for (WzDbDictionaryIteratorPtr it = pStyles->newIterator(); !it->done(); it->next()) keys.push_back(it->name());
        for (const WzString& key : keys) pStyles->removeByKey(key);
    }
    // An older entry that names a style which is now gone. Merely not writing the variable would
    // leave it behind, so the write has to remove it.
    putVar(u"CTABLESTYLE", u"Standard");
    // Called directly, so that no target version plays a part in the result.
    m_pDb->writeVariableDictionary();
    EXPECT_FALSE(hasNamed(u"ACAD_TABLESTYLE"));
    EXPECT_EQ(varText(u"CTABLESTYLE"), "<none>");
}

// A value the dictionary cannot hold (a real of 1e100, finite and taken by the
// header) leaves its entry as it was; the rest of the dictionary is written.
TEST_F(HeaderWritingTest, AValueTheDictionaryCannotHoldCostsOnlyItsEntry)
{
    m_services.setSAVEROUNDTRIP(true);
    putVar(u"MSOLESCALE", u"2");
    // The header accepts this value, but writeDictionaryVar refuses reals from 1e100 on, so it
    // sits exactly on the limit.
    m_pDb->setMSOLESCALE(1e100);
    ASSERT_DOUBLE_EQ(m_pDb->getMSOLESCALE(), 1e100);
    // The error raised for one variable must not leave the write, or the drawing would be left
    // with a dictionary written in part.
    EXPECT_NO_THROW(m_pDb->writeVariableDictionary());
    EXPECT_EQ(varText(u"MSOLESCALE"), "2");
    // These two are written whatever their values are, so finding them shows that the write did
    // its work for other variables.
    EXPECT_TRUE(hasVar(u"DIMASSOC"));
    EXPECT_TRUE(hasVar(u"HIDETEXT"));
}

// The variables every older target keeps: the current annotation scale,
// MSLTSCALE and XCLIPFRAME; the wipeout frame into its object.
TEST_F(HeaderWritingTest, PreparingKeepsScaleLinetypeScalingClipFrameAndWipeoutFrame)
{
    m_services.setSAVEROUNDTRIP(true);
    m_pDb->setXCLIPFRAME(2);
    m_pDb->setWIPEOUTFRAME(0);
    m_pDb->setMSLTSCALE(1);
    // Version 27 still gets an entry for XCLIPFRAME but none for MSLTSCALE, so one conversion
    // shows both sides.
    m_pDb->convertToVersion(27, 0, false);
    // The entry holds the name of the scale, so the current scale is fetched as an object and
    // asked for its name.
    const WzRxObjectPtr pScale = m_pDb->getCANNOSCALE();
    auto* pAnnotationScale = dynamic_cast<WzDbAnnotationScale*>(pScale.get());
    ASSERT_TRUE(pAnnotationScale);
    EXPECT_EQ(varText(u"CANNOSCALE"), wztest::narrow(pAnnotationScale->name()));
    EXPECT_EQ(varText(u"XCLIPFRAME"), "2");
    // From 27 on the header holds MSLTSCALE.
    EXPECT_FALSE(hasVar(u"MSLTSCALE"));
    // WIPEOUTFRAME 0 is carried by an object of its own, which the conversion makes with the frame
    // switched off. The next part shows that a frame left on makes none.
    const auto pWipeout = WzDbWipeoutVariables::openWipeoutVariables(m_pDb.get(), WzDb::kForRead);
    ASSERT_TRUE(pWipeout);
    EXPECT_FALSE(pWipeout->displayFrame());

    TearDown();
    SetUp();
    m_services.setSAVEROUNDTRIP(true);
    m_pDb->setMSLTSCALE(1);
    m_pDb->setXCLIPFRAME(2);
    m_pDb->convertToVersion(29, 0, false);
    // XCLIPFRAME is 2 here as well, and yet version 29 gets no entry where version 27 did.
    EXPECT_FALSE(hasVar(u"XCLIPFRAME"));
    // WIPEOUTFRAME on and no object: none is made.
    EXPECT_FALSE(WzDbWipeoutVariables::openWipeoutVariables(m_pDb.get(), WzDb::kForRead));

    TearDown();
    SetUp();
    m_services.setSAVEROUNDTRIP(true);
    m_pDb->setMSLTSCALE(1);
    // Version 25 still needs the MSLTSCALE entry that version 27 did without.
    m_pDb->convertToVersion(25, 0, false);
    EXPECT_EQ(varText(u"MSLTSCALE"), "1");
}

// A recompose list the drawing carried from an older save goes when the
// preparation records nothing for it.
TEST_F(HeaderWritingTest, PreparingRewritesTheRecomposeList)
{
    // Adding puts the id on the list, and writeRecomposeData stores the list in the named-objects
    // dictionary, where the next check looks for it.
    m_pDb->impl()->addToRecomposeList(m_pDb->layerTableId());
    m_pDb->impl()->writeRecomposeData();
    ASSERT_TRUE(hasNamed(u"ACDB_RECOMPOSE_DATA"));
    EXPECT_TRUE(m_pDb->impl()->isInRecomposeList(m_pDb->layerTableId()));
    m_pDb->convertToVersion(25, 0, false);
    EXPECT_FALSE(hasNamed(u"ACDB_RECOMPOSE_DATA"));
    // The stored object and the answer have to go together: an id still reported as listed after
    // the record has left would be stale.
    EXPECT_FALSE(m_pDb->impl()->isInRecomposeList(m_pDb->layerTableId()));
}

// A recompose list of another class (a damaged file) lists nothing and
// throws nothing at the objects that ask.
TEST_F(HeaderWritingTest, ARecomposeListOfAnotherClassListsNothing)
{
    {
        const WzDbObjectPtr pNamed = m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite);
        const WzDbDictionaryPtr pWrong = WzDbDictionary::createObject();
        // The object under this name is a plain dictionary, so whoever reads the list has to check
        // the class before using it. The block lets go of both pointers before the question is
        // asked.
        static_cast<WzDbDictionary*>(pNamed.get())->setAt(WzString(u"ACDB_RECOMPOSE_DATA"), pWrong.get());
    }
    // Starts as true, so that the false expected below must come from the call and not from an
    // assignment that an exception skipped.
    bool listed = true;
    EXPECT_NO_THROW(listed = m_pDb->impl()->isInRecomposeList(m_pDb->layerTableId()));
    EXPECT_FALSE(listed);
}

// A real drawing of release 2000 prepared for release 14 and read back: the
// header values it keeps in objects survive the trip.
TEST_F(HeaderWritingTest, RealDrawingPreparedForRelease14ReadsBack)
{
    m_pDb = read("example_2000.dwg");
    ASSERT_TRUE(m_pDb);
    m_services.setSAVEROUNDTRIP(true);
    // The expected values are whatever the drawing holds, so they are taken before the conversion
    // and the changes that follow.
    const auto insunits = m_pDb->getINSUNITS();
    const double psvpscale = m_pDb->getPSVPSCALE();
    const auto celweight = m_pDb->getCELWEIGHT();
    m_pDb->convertToVersion(21, 0, false);
    EXPECT_EQ(m_pDb->version(), 21);
    // Without this dictionary the read-back has nothing to apply, so the test stops here instead
    // of failing at the values.
    ASSERT_TRUE(roundTrip());
    // Picks a value that differs from whatever the file holds: 4 turns into 1 and anything else
    // into 4. CELWEIGHT does the same with 25 and 30, and PSVPSCALE is moved by 1.
    m_pDb->impl()->m_INSUNITS = insunits == 4 ? 1 : 4;
    m_pDb->impl()->m_PSVPSCALE = psvpscale + 1.0;
    m_pDb->impl()->m_CELWEIGHT = celweight == 25 ? 30 : 25;
    // Works on the drawing still in memory: the entries are read back without a save and a load in
    // between.
    m_pDb->resolveHeaderRoundTrip();
    EXPECT_EQ(warningCount(eInvalidRoundTripR14Data), 0);
    EXPECT_EQ(m_pDb->getINSUNITS(), insunits);
    EXPECT_EQ(m_pDb->getPSVPSCALE(), psvpscale);
    EXPECT_EQ(m_pDb->getCELWEIGHT(), celweight);
}
} // namespace header_writing_test
