// The variable dictionary's values reach the header through their text
// forms; refused values are reported (host warning, or the read's report
// while recovering) and their entries erased; other entries stay.

#include "HeaderFilingFixture.h"

#include <cstring>
#include <functional>

#include "database/audit/WzDbAuditInfo.h"
#include "database/header/WzSysVarErrors.h"
#include "database/headerfiling/WzDbHeaderFilingImpl.h"
#include "database/objects/WzDbDetailViewStyle.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbSectionViewStyle.h"
#include "database/summaryinfo/WzDbSummaryInfoImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"

namespace variable_dictionary_test
{
// The tests follow one path: putVar stores a key with its text, one of the two read passes moves
// the texts into the header, and the header's getters, hasVar, varText and refusals then show what
// was taken, what stayed and what was reported. The dictionary helpers look the dictionary up anew
// on each call, so they see what a pass removed or rewrote.
class VariableDictionaryTest : public HeaderFilingFixture
{
protected:
    WzDbDictionaryPtr variables() { return namedDictionary(u"AcDbVariableDictionary"); }
    // The object enters the dictionary first, which yields its id, and gets its text afterwards
    // through the pointer still held here. Callers keep the id to ask later whether the entry was
    // erased, which the key alone could not tell apart from a removal by key.
    WzDbObjectId putVar(const char16_t* key, const char16_t* text)
    {
        const WzDbDictionaryVarPtr pVar = WzDbDictionaryVar::createInstance();
        const WzDbObjectId id = variables()->setAt(WzString(key), pVar.get());
        pVar->setValue(WzString(text));
        return id;
    }
    bool hasVar(const char16_t* key) { return variables()->has(WzString(key)); }
    std::string varText(const char16_t* key)
    {
        const WzDbObjectPtr p = variables()->openAt(WzString(key), WzDb::kForRead);
        return p ? wztest::narrow(checkedCast<WzDbDictionaryVar>(p.get())->value()) : "<none>";
    }
    // Counts the host warnings whose whole text equals the invalid-value error's description for
    // this name. A warning about another variable, or of another kind, is therefore not counted.
    int refusals(const char* name)
    {
        // The name is widened one char at a time, which is right for the ASCII variable names
        // passed here.
        const std::string text = wztest::narrow(WzError_InvalidSysvarValue(WzString(
            reinterpret_cast<const char16_t*>(std::u16string(name, name + std::strlen(name)).c_str()))).description());
        int n = 0;
        for (const std::string& w : m_services.warnings) n += w == text;
        return n;
    }
};

// One variable per case, both passes unless the case says R15.
TEST_F(VariableDictionaryTest, TextFormsAndRefusals)
{
    struct Case
    {
        const char* what;
        const char16_t* key;
        const char16_t* text;
        // True runs the R15 pass, false the R18 pass; a case goes through one of them, not both.
        bool r15;
        // Looks at the header after the pass. For a refused value it mostly checks that the value
        // of a new database is still there.
        std::function<bool(WzDbDatabase*)> check;
        // Decides two expectations at once: one warning that names the key, and an erased entry.
        bool refused;
    };
    // Texts are read leniently, so an odd text is not yet a refused one. "12abc" gives 12 and
    // "abc" gives 0, but an empty text leaves LAYERNOTIFY at its initial 15. The value 64 is read
    // as a number and then refused, which also leaves 15. Transparency 50 ends as (2 << 24) | 127,
    // which is 33554432 + 127 = 33554559, the very number the raw CETRANSPARENCY case passes in as
    // text. DRAWORDERCTL 258 is 0x102, whose low byte is 2.
    const Case cases[] = {
        {"leading digits", u"LAYERNOTIFY", u"12abc", false, [](WzDbDatabase* p) { return p->getLAYERNOTIFY() == 12; }, false},
        {"no digits give 0", u"LAYERNOTIFY", u"abc", false, [](WzDbDatabase* p) { return p->getLAYERNOTIFY() == 0; }, false},
        {"empty integer: no setter", u"LAYERNOTIFY", u"", false, [](WzDbDatabase* p) { return p->getLAYERNOTIFY() == 15; }, false},
        {"out of range refused", u"LAYERNOTIFY", u"64", false, [](WzDbDatabase* p) { return p->getLAYERNOTIFY() == 15; }, true},
        {"flag 2 is on", u"MSLTSCALE", u"2", false, [](WzDbDatabase* p) { return p->getMSLTSCALE() == 1; }, false},
        {"flag 0 is off", u"MSLTSCALE", u"0", false, [](WzDbDatabase* p) { return p->getMSLTSCALE() == 0; }, false},
        {"point with ;", u"HPORIGIN", u"1.5;2.5", false,
         [](WzDbDatabase* p) { return p->getHPORIGIN().x == 1.5 && p->getHPORIGIN().y == 2.5; }, false},
        {"point with a blank", u"HPORIGIN", u"-1.5 2.5", false,
         [](WzDbDatabase* p) { return p->getHPORIGIN().x == -1.5 && p->getHPORIGIN().y == 2.5; }, false},
        {"half a point is no value", u"HPORIGIN", u"1.5", false,
         [](WzDbDatabase* p) { return p->getHPORIGIN().x == 0.0 && p->getHPORIGIN().y == 0.0; }, false},
        {"real", u"MSOLESCALE", u"0.125", false, [](WzDbDatabase* p) { return p->getMSOLESCALE() == 0.125; }, false},
        {"negative real refused", u"MSOLESCALE", u"-2", false, [](WzDbDatabase* p) { return p->getMSOLESCALE() == 1.0; }, true},
        {"transparency bylayer with blanks", u"HPTRANSPARENCY", u"  bylayer ", false,
         [](WzDbDatabase* p) { return p->getHPTRANSPARENCY() == 0u; }, false},
        {"transparency 50", u"HPTRANSPARENCY", u"50", false,
         [](WzDbDatabase* p) { return p->getHPTRANSPARENCY() == ((2u << 24) | 127u); }, false},
        {"transparency 95 refused", u"HPTRANSPARENCY", u"95", false,
         [](WzDbDatabase* p) { return p->getHPTRANSPARENCY() == 0x03000000u; }, true},
        {"transparency -5 refused", u"HPTRANSPARENCY", u"-5", false,
         [](WzDbDatabase* p) { return p->getHPTRANSPARENCY() == 0x03000000u; }, true},
        {"raw transparency", u"CETRANSPARENCY", u"33554559", false,
         [](WzDbDatabase* p) { return p->getCETRANSPARENCY() == 33554559u; }, false},
        {"colour NONE refused", u"HPCOLOR", u"NONE", false,
         [](WzDbDatabase* p) { return p->getHPCOLOR().colorMethod() == wzHvColorNone().colorMethod(); }, true},
        {"colour index", u"HPCOLOR", u"5", false, [](WzDbDatabase* p) { return p->getHPCOLOR().colorIndex() == 5; }, false},
        {"DIMLAYER dot is no layer", u"DIMLAYER", u".", false, [](WzDbDatabase* p) { return p->getDIMLAYER().isNull(); }, false},
        {"DIMLAYER unknown refused", u"DIMLAYER", u"NOSUCH", false, [](WzDbDatabase* p) { return p->getDIMLAYER().isNull(); }, true},
        {"DIMLAYER 0", u"DIMLAYER", u"0", false, [](WzDbDatabase* p) { return p->getDIMLAYER() == p->layerZeroId(); }, false},
        {"unknown table style refused", u"CTABLESTYLE", u"NOSUCH", false, [](WzDbDatabase*) { return true; }, true},
        {"R15 only: INTERSECTIONCOLOR in R15", u"INTERSECTIONCOLOR", u"3", true,
         [](WzDbDatabase* p) { return p->getINTERSECTIONCOLOR() == 3; }, false},
        {"R15 only: INTERSECTIONCOLOR not in R18", u"INTERSECTIONCOLOR", u"3", false,
         [](WzDbDatabase* p) { return p->getINTERSECTIONCOLOR() == 257; }, false},
        {"8-bit takes the low byte", u"DRAWORDERCTL", u"258", false, [](WzDbDatabase* p) { return p->getDRAWORDERCTL() == 2; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new database for each case keeps the initial values as the baseline. With a shared
        // one, a value set by an earlier case could pass for one that a refusal left alone.
        WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
        m_pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(p.get()));
        m_pDb->createDefaultObjects(0);
        // Cleared after the default objects are made, so that the counts below cover the read pass
        // alone.
        m_services.warnings.clear();
        const WzDbObjectId id = putVar(c.key, c.text);
        if (c.r15) m_pDb->readVariableDictionaryR15();
        else m_pDb->readVariableDictionaryR18();
        EXPECT_TRUE(c.check(m_pDb.get()));
        EXPECT_EQ(m_services.warnings.size(), c.refused ? 1u : 0u);
        // Together with the size check above this proves that the single warning is about this
        // case's key and not about some other entry.
        if (!m_services.warnings.empty())
        {
            EXPECT_EQ(refusals(wztest::narrow(WzString(c.key)).c_str()), 1);
        }
        // A refused value's entry is erased; a transferred one stays.
        EXPECT_EQ(id.isErased(), c.refused);
    }
}

TEST_F(VariableDictionaryTest, R15PassRenamesMasksAndCleansUp)
{
    // The key and the header variable have different names: the value arrives in OBSCUREDCOLOR,
    // while the entry keeps its old key and no second entry appears under the new one.
    putVar(u"OBSCOLOR", u"5");
    // 7 is binary 111, and the pass keeps the two low bits: 7 & 3 = 3. The masked value goes to
    // the header and is also written back as the entry's text, so both agree afterwards.
    putVar(u"INDEXCTL", u"7");
    const WzDbObjectId height = putVar(u"PSOLHEIGHT", u"8");
    putVar(u"PSOLWIDTH", u"0.5");
    putVar(u"CANNOSCALE", u"1:1");
    // A key the header does not know must outlive the pass with its text unchanged, and without a
    // warning.
    putVar(u"MYOWNKEY", u"keep");
    m_pDb->readVariableDictionaryR15();
    EXPECT_EQ(m_pDb->getOBSCUREDCOLOR(), 5);
    EXPECT_TRUE(hasVar(u"OBSCOLOR"));
    EXPECT_FALSE(hasVar(u"OBSCUREDCOLOR"));
    EXPECT_EQ(m_pDb->getINDEXCTL(), 3);
    EXPECT_EQ(varText(u"INDEXCTL"), "3");
    EXPECT_DOUBLE_EQ(m_pDb->getPSOLHEIGHT(), 8.0);
    EXPECT_DOUBLE_EQ(m_pDb->getPSOLWIDTH(), 0.5);
    // These three entries leave the dictionary after the pass, unlike OBSCOLOR and INDEXCTL, which
    // stay.
    for (const char16_t* key : {u"PSOLHEIGHT", u"PSOLWIDTH", u"CANNOSCALE"}) EXPECT_FALSE(hasVar(key));
    // Removed by key, not erased.
    EXPECT_FALSE(height.isErased());
    EXPECT_EQ(varText(u"MYOWNKEY"), "keep");
    EXPECT_TRUE(m_services.warnings.empty());

    // An empty INDEXCTL reads as 0.
    putVar(u"INDEXCTL", u"");
    // Set to 2 first, so that the 0 expected below can come only from the read and not from a
    // value that was there before. An empty LAYERNOTIFY behaves otherwise in the R18 pass: it
    // leaves the header value alone.
    m_pDb->setINDEXCTL(2);
    m_pDb->readVariableDictionaryR15();
    EXPECT_EQ(m_pDb->getINDEXCTL(), 0);
    EXPECT_EQ(varText(u"INDEXCTL"), "0");
}

TEST_F(VariableDictionaryTest, ObjectsOfAnotherClassAreReportedAndSkipped)
{
    WzDbXrecordPtr pXrecord = WzDbXrecord::createObject();
    const WzDbObjectId xrecordId = variables()->setAt(WzString(u"LAYEREVAL"), pXrecord.get());
    // Drops this test's reference to the new record before the pass opens the entry itself.
    pXrecord = nullptr;
    putVar(u"LAYERNOTIFY", u"7");
    m_pDb->readVariableDictionaryR18();
    // The value 7 shows that the entry of the wrong class does not stop the pass from reading the
    // other variables.
    EXPECT_EQ(m_pDb->getLAYERNOTIFY(), 7);
    EXPECT_EQ(refusals("LAYEREVAL"), 1);
    // An entry of another class is reported like a refused value but kept, whereas a refused
    // value's entry is erased.
    EXPECT_FALSE(xrecordId.isErased());

    // A variable dictionary that is not one: reported, the pass reads nothing.
    m_services.warnings.clear();
    const WzDbDictionaryPtr pNamed = namedObjects(m_pDb.get(), WzDb::kForWrite);
    WzDbXrecordPtr pOther = WzDbXrecord::createObject();
    // Puts an xrecord under the key where the pass looks for its dictionary, so there is nothing
    // to walk through and a single warning is expected.
    pNamed->setAt(WzString(u"AcDbVariableDictionary"), pOther.get());
    pOther = nullptr;
    EXPECT_NO_THROW(m_pDb->readVariableDictionaryR15());
    EXPECT_EQ(m_services.warnings.size(), 1u);
}

TEST_F(VariableDictionaryTest, RecoveringReportsToTheReadsReport)
{
    // The order matters: without fixing, the entry remains, and the second turn stores its value
    // under the same key again.
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        // 99 lies above the accepted range, in which 64 is already too large.
        const WzDbObjectId id = putVar(u"LAYERNOTIFY", u"99");
        // A report per turn, so the counts start from zero and the second turn does not add to the
        // first.
        WzDbAuditInfo report;
        report.setFixErrors(fix);
        {
            // While this object lives, refusals go to the report. The inner block ends its life
            // before the report is examined.
            const WzHeaderFilingAuditScope scope(m_pDb.get(), &report);
            m_pDb->readVariableDictionaryR18();
        }
        EXPECT_EQ(report.errorCount(), 1);
        // The error is counted in both turns, but the fix is counted and the entry erased only
        // when fixing is on.
        EXPECT_EQ(report.fixCount(), fix ? 1 : 0);
        EXPECT_EQ(id.isErased(), fix);
        // The report takes the place of the host warning; a refusal must not show up in both.
        EXPECT_TRUE(m_services.warnings.empty());
        // Must stop the test when there are no lines, because back() on an empty container is
        // undefined.
        ASSERT_FALSE(report.reportLines().empty());
        const std::string line = wztest::narrow(report.reportLines().back().value);
        EXPECT_NE(line.find("LAYERNOTIFY"), std::string::npos) << line;
    }
}

// TEXTSIZE takes the current style's fixed height, not a height of 0.
TEST_F(VariableDictionaryTest, TextSizeFromTheCurrentStyle)
{
    for (double height : {0.0, 3.5})
    {
        SCOPED_TRACE(height);
        // Both turns start from 0.2, so the result depends on the style's height alone: 3.5
        // replaces it, while 0.0 leaves 0.2.
        m_pDb->setTEXTSIZE(0.2);
        {
            // The style is changed in a block of its own, which lets go of the write-opened
            // pointer before the pass needs the style.
            const WzDbObjectPtr pStyle = m_pDb->getTEXTSTYLE().openOrThrow(WzDb::kForWrite);
            checkedCast<WzDbTextStyleTableRecord>(pStyle.get())->setTextHeight(height);
        }
        m_pDb->readVariableDictionaryR18();  // without a variable dictionary too
        EXPECT_DOUBLE_EQ(m_pDb->getTEXTSIZE(), height > 0.0 ? height : 0.2);
    }
}

// Colour and material dictionaries that an older save kept as references.
TEST_F(VariableDictionaryTest, ColourAndMaterialRecordsMakeTheirDictionaries)
{
    {
        // Both dictionaries must be gone first, or the pass would find them in place and have
        // nothing to make from the records.
        const WzDbDictionaryPtr pNamed = namedObjects(m_pDb.get(), WzDb::kForWrite);
        pNamed->removeByKey(WzString(u"ACAD_COLOR"));
        pNamed->removeByKey(WzString(u"ACAD_MATERIAL"));
    }
    const WzDbDictionaryPtr pRt = namedDictionary(u"ACDBHEADERROUNDTRIPXREC");
    // Builds the content of one record: a single group 340, the DXF code for a hard-pointer
    // handle, holding the given handle value.
    auto ref = [](std::uint64_t h) {
        WzResBufPtr p = WzResBuf::newBuffer(340);
        p->setHandleValue(h);
        return p;
    };
    // This handle is free in the drawing, so the pass can make the colour dictionary under exactly
    // this handle, as checked below. References stored elsewhere by handle would then still find
    // it.
    putXrecord(pRt.get(), u"COLORDICT", ref(0xABCDE).get());
    // A handle already in use: reported and kept.
    putXrecord(pRt.get(), u"MATERIALDICT", ref(m_pDb->layerZeroId().handleRef().value()).get());
    const WzDbObjectId rtId = pRt->objectId();
    m_pDb->readVariableDictionaryR15();
    const WzDbDictionaryPtr pNamed = namedObjects(m_pDb.get());
    const WzDbObjectId colorId = pNamed->getAt(WzString(u"ACAD_COLOR"));
    ASSERT_FALSE(colorId.isNull());
    EXPECT_EQ(colorId.handleRef().value(), 0xABCDEu);
    EXPECT_TRUE(colorId.open(WzDb::kForRead) != nullptr);
    EXPECT_FALSE(pNamed->has(WzString(u"ACAD_MATERIAL")));
    EXPECT_EQ(refusals("MATERIALDICT"), 1);
    // One bad record is enough to keep the whole round-trip dictionary, even though the colour
    // record was used.
    EXPECT_FALSE(rtId.isErased());

    // With both records good the round-trip dictionary goes.
    {
        const WzDbObjectPtr p = rtId.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbDictionary>(p.get())->removeByKey(WzString(u"MATERIALDICT"));
    }
    // Only the colour record is left of the two, and the dictionary it refers to now exists.
    // Nothing is refused this time, so the round-trip dictionary is erased.
    m_pDb->readVariableDictionaryR15();
    EXPECT_TRUE(rtId.isErased());
}

// An empty view style name names the default style of the drawing's units,
// made with the database's defaults when its dictionary lacks it, and found
// again (nothing made) when it is there.
TEST_F(VariableDictionaryTest, ViewStyleNamesGetTheirDefaultStyle)
{
    for (const bool detail : {true, false})
        for (const int measurement : {0, 1})
        {
            SCOPED_TRACE(std::string(detail ? "detail " : "section ") + std::to_string(measurement));
            WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
            m_pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(p.get()));
            m_pDb->createDefaultObjects(0);
            // The cast goes through the getter's own return type, so the loop can count in plain
            // int whatever type the variable has.
            m_pDb->setMEASUREMENT(decltype(m_pDb->getMEASUREMENT())(measurement));
            const WzString name(measurement == 1 ? u"Metric50" : u"Imperial24");
            // Opens the dictionary again at each use and keeps no pointer across the passes, so
            // the counts and look-ups show the current state.
            const auto dictionary = [&] {
                const WzDbObjectId id = detail ? m_pDb->detailViewStyleDictionaryId(true)
                                               : m_pDb->sectionViewStyleDictionaryId(true);
                return checkedCast<WzDbDictionary>(id.openOrThrow(WzDb::kForRead).get());
            };
            const auto current = [&] {
                return detail ? m_pDb->getCVIEWDETAILSTYLE() : m_pDb->getCVIEWSECTIONSTYLE();
            };
            const std::uint32_t before = dictionary()->numEntries();
            // Whether the default style exists beforehand decides the expected count: one more
            // entry if it was missing, the same number if it was there.
            const bool had = dictionary()->has(name);
            putVar(detail ? u"CVIEWDETAILSTYLE" : u"CVIEWSECTIONSTYLE", u"");
            m_pDb->readVariableDictionaryR18();
            EXPECT_TRUE(m_services.warnings.empty());
            const WzDbObjectId made = dictionary()->getAt(name);
            ASSERT_FALSE(made.isNull());
            EXPECT_EQ(current(), made);
            EXPECT_EQ(dictionary()->numEntries(), before + (had ? 0u : 1u));
            const WzDbObjectPtr pStyle = made.openOrThrow(WzDb::kForRead);
            // A detail style in the section dictionary, or the reverse, would still pass the name
            // and count checks, so the class is checked too.
            EXPECT_TRUE(detail ? hasProtocol<WzDbDetailViewStyle>(pStyle.get())
                               : hasProtocol<WzDbSectionViewStyle>(pStyle.get()));

            // Read again: the style is found, nothing more is made.
            putVar(detail ? u"CVIEWDETAILSTYLE" : u"CVIEWSECTIONSTYLE", u"");
            m_pDb->readVariableDictionaryR18();
            // The same id as before, so the second pass took the existing style and did not put a
            // new one in its place.
            EXPECT_EQ(current(), made);
            EXPECT_EQ(dictionary()->numEntries(), before + (had ? 0u : 1u));
        }
}
} // namespace variable_dictionary_test

namespace variable_dictionary_drawings_test
{
// Release 2000 saves keep in their variable dictionary what 2004 and later
// saves of the same drawing keep in the header.
TEST_F(HeaderFilingFixture, Release2000DrawingsReadTheVariablesOfTheirLaterSaves)
{
    struct Pair
    {
        const char* older;
        const char* newer;
        const char* lastSavedBy;  // null: the later save's
    };
    // TS1's later save is another user's; sample_2000.dwg has no "DWGPROPS".
    for (const Pair& pair : {Pair{"example_2000.dwg", "example_2004.dwg", nullptr},
                             Pair{"sample_2000.dwg", "sample_2004.dxf", ""},
                             Pair{"2000/TS1.dwg", "2018/TS1.dxf", "Guruprasad"}})
    {
        SCOPED_TRACE(pair.older);
        const WzDbDatabasePtr pOld = read(pair.older);
        const WzDbDatabasePtr pNew = read(pair.newer);
        // Both drawings must have been read before the comparisons below dereference them.
        ASSERT_TRUE(pOld && pNew);
        EXPECT_EQ(pOld->getDIMASSOC(), pNew->getDIMASSOC());
        EXPECT_EQ(pOld->getHIDETEXT(), pNew->getHIDETEXT());
        EXPECT_EQ(pOld->getINDEXCTL(), pNew->getINDEXCTL());
        EXPECT_EQ(pOld->getSORTENTS(), pNew->getSORTENTS());
        EXPECT_EQ(pOld->getLAYEREVAL(), pNew->getLAYEREVAL());
        EXPECT_EQ(pOld->getLAYERNOTIFY(), pNew->getLAYERNOTIFY());
        EXPECT_EQ(pOld->getLIGHTINGUNITS(), pNew->getLIGHTINGUNITS());
        EXPECT_EQ(pOld->getMSLTSCALE(), pNew->getMSLTSCALE());
        EXPECT_EQ(pOld->getXCLIPFRAME(), pNew->getXCLIPFRAME());
        EXPECT_EQ(wztest::narrow(pOld->getPROJECTNAME()), wztest::narrow(pNew->getPROJECTNAME()));
        const std::string later = wztest::narrow(databaseSummaryInfo(pNew.get())->lastSavedBy());
        EXPECT_EQ(wztest::narrow(databaseSummaryInfo(pOld.get())->lastSavedBy()),
                  pair.lastSavedBy ? std::string(pair.lastSavedBy) : later);
        // Without this, two empty names would count as a match in the pair that compares both
        // saves.
        EXPECT_FALSE(later.empty());
    }
}

// example_r13 keeps references to colour and material dictionaries it has
// already: those stay and the round-trip dictionary goes.
TEST_F(HeaderFilingFixture, Release13RoundTripDictionaryGoesWhenItsDictionariesExist)
{
    const WzDbDatabasePtr pDb = read("example_r13.dwg");
    ASSERT_TRUE(pDb);
    const WzDbDictionaryPtr pNamed = namedObjects(pDb.get());
    EXPECT_FALSE(pNamed->has(WzString(u"ACDBHEADERROUNDTRIPXREC")));
    EXPECT_TRUE(pNamed->has(WzString(u"ACAD_COLOR")));
    EXPECT_TRUE(pNamed->has(WzString(u"ACAD_MATERIAL")));
    // Warnings of other kinds are allowed here; only those about invalid round-trip data fail the
    // test.
    EXPECT_TRUE(m_services.warnings.empty() || warningCount(eInvalidRoundTripR14Data) == 0);
}
} // namespace variable_dictionary_drawings_test
