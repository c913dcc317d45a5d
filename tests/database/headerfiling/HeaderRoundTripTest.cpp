// The header round-trip dictionary of release 14 and older drawings: its
// entries reach the header, applied ones are erased, bad ones are reported
// and kept while the rest still apply. Real drawings read the header values
// of their 2000 saves.

#include "HeaderFilingFixture.h"

#include <cmath>

#include "database/filing/WzDbFiler.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"

namespace header_round_trip_test
{
// Feeds the reading side of the header round trip by hand: entries go into the dictionary named
// here, resolveHeaderRoundTrip moves them into the header, and the getters, the dictionary and the
// collected warnings show the outcome. An applied entry is erased, a malformed one is reported and
// kept, and one under a key the run does not handle stays without a word. The looping tests reuse
// one drawing, so values and leftovers of one case must not decide the next. The last test reads
// saved drawings instead and compares the header of an older save with that of a newer one.
const char16_t* const kRt = u"ACDBHEADERROUNDTRIPXREC";

// The group code is left to the caller because the run checks it: INSUNITS is taken from code 90
// and refused from code 70.
WzResBufPtr int32Buffer(int code, std::int32_t v) { return WzResBuf::newInt32Buffer(code, v); }
WzResBufPtr stringBuffer(int code, const char16_t* s) { return WzResBuf::newStringBuffer(code, WzString(s)); }

class HeaderRoundTripTest : public HeaderFilingFixture
{
protected:
    // Opens the dictionary and makes it when the drawing has none, which put relies on in a new
    // drawing. To find out whether something exists, use rtHas, since this call would create what
    // it looks for.
    WzDbDictionaryPtr roundTrip() { return namedDictionary(kRt); }
    // Looks without creating. With no dictionary the answer is false, the same as for a missing
    // key, so a false result does not prove that the dictionary exists; the first test asks for
    // that separately.
    bool rtHas(const char16_t* key)
    {
        const WzDbObjectPtr p = namedObjects(m_pDb.get())->openAt(WzString(kRt), WzDb::kForRead);
        return p && checkedCast<WzDbDictionary>(p.get())->has(WzString(key));
    }
    void put(const char16_t* key, const WzResBufPtr& pChain) { putXrecord(roundTrip().get(), key, pChain.get()); }
};

// Covers integers of both widths, a text, a real and a point, since these sit in different kinds
// of buffer and reach setters of different types.
TEST_F(HeaderRoundTripTest, ValuesReachTheHeaderAndAppliedEntriesAreErased)
{
    put(u"TSTACKALIGN", int32Buffer(90, 2));
    put(u"TSTACKSIZE", int32Buffer(90, 90));
    put(u"HYPERLINKBASE", stringBuffer(1, u"http://base/"));
    put(u"INSUNITS", int32Buffer(90, 6));
    put(u"PSVPSCALE", WzResBuf::newDoubleBuffer(40, 0.25));
    put(u"PUCSORTHOVIEW", WzResBuf::newInt16Buffer(70, 3));
    put(u"UCSORGBACK", WzResBuf::newPointBuffer(10, 1.5, -2.0, 7.25));
    // The id is taken while the entry still exists, because after the run the key leads nowhere.
    // The inner block lets go of the dictionary before the run changes it.
    WzDbObjectId xrecordId;
    {
        const WzDbDictionaryPtr pRt = roundTrip();
        xrecordId = pRt->getAt(WzString(u"INSUNITS"));
    }
    m_pDb->resolveHeaderRoundTrip();
    EXPECT_EQ(m_pDb->getTSTACKALIGN(), 2);
    EXPECT_EQ(m_pDb->getTSTACKSIZE(), 90);
    EXPECT_EQ(wztest::narrow(m_pDb->getHYPERLINKBASE()), "http://base/");
    EXPECT_EQ(m_pDb->getINSUNITS(), 6);
    EXPECT_DOUBLE_EQ(m_pDb->getPSVPSCALE(), 0.25);
    EXPECT_EQ(m_pDb->getPUCSORTHOVIEW(), 3);
    EXPECT_EQ(m_pDb->getUCSORGBACK().x, 1.5);
    EXPECT_EQ(m_pDb->getUCSORGBACK().y, -2.0);
    EXPECT_EQ(m_pDb->getUCSORGBACK().z, 7.25);
    for (const char16_t* key : {u"TSTACKALIGN", u"INSUNITS", u"UCSORGBACK"}) EXPECT_FALSE(rtHas(key));
    // The record itself is erased, not just taken out of the dictionary, where it would stay in
    // the drawing without an entry.
    EXPECT_TRUE(xrecordId.isErased());
    // The dictionary itself stays, empty.
    EXPECT_TRUE(namedObjects(m_pDb.get())->has(WzString(kRt)));
    EXPECT_TRUE(m_services.warnings.empty());

    // Nothing is left for a second run.
    m_pDb->setINSUNITS(1);
    // INSUNITS would come back as 6 if the first run had left its entry behind; the 1 set just
    // before must survive.
    m_pDb->resolveHeaderRoundTrip();
    EXPECT_EQ(m_pDb->getINSUNITS(), 1);
    EXPECT_TRUE(m_services.warnings.empty());
}

// A bad entry is reported once and stays; the entries before and after it apply.
TEST_F(HeaderRoundTripTest, BadEntriesAreReportedAndKeptWhileTheRestApply)
{
    // Two fields pick the shape of the bad INSUNITS entry: asDictionary stores a dictionary under
    // the key, otherwise an xrecord is stored, and a null chain leaves that xrecord without data.
    struct Case
    {
        const char* name;
        bool asDictionary;
        WzResBufPtr chain;
    };
    // In the last row the code and the type are right and the number alone is bad: 99 gets as far
    // as the setter, and its refusal must count as a bad entry rather than end the run.
    const Case cases[] = {
        {"wrong group code", false, WzResBuf::newInt16Buffer(70, 4)},
        {"a dictionary for an xrecord", true, nullptr},
        {"no data", false, nullptr},
        {"a value the setter refuses", false, int32Buffer(90, 99)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The warning count below is meant per case, so the warning of the case before has to go.
        m_services.warnings.clear();
        // The start values differ from what the good entries carry: TSTACKALIGN goes from 1 to 0
        // and CEPSNTYPE from 0 to 1. INSUNITS must still be 1 at the end, so a 4 or 99 that got
        // through would show.
        m_pDb->setINSUNITS(1);
        m_pDb->setTSTACKALIGN(1);
        m_pDb->setCEPSNTYPE(0);
        put(u"TSTACKALIGN", int32Buffer(90, 0));
        put(u"CEPSNTYPE", int32Buffer(90, 1));
        WzDbObjectId badId;
        if (c.asDictionary)
        {
            WzDbDictionaryPtr pInner = WzDbDictionary::createObject();
            badId = roundTrip()->setAt(WzString(u"INSUNITS"), pInner.get());
        }
        else
        {
            WzDbXrecordPtr pXrecord = WzDbXrecord::createObject();
            badId = roundTrip()->setAt(WzString(u"INSUNITS"), pXrecord.get());
            if (c.chain) pXrecord->setDataChain(c.chain.get());
        }
        m_pDb->resolveHeaderRoundTrip();
        EXPECT_EQ(warningCount(eInvalidRoundTripR14Data), 1);
        EXPECT_EQ(m_pDb->getINSUNITS(), 1);
        EXPECT_EQ(m_pDb->getTSTACKALIGN(), 0);  // before the bad entry
        EXPECT_EQ(m_pDb->getCEPSNTYPE(), 1);    // after it
        EXPECT_TRUE(rtHas(u"INSUNITS"));
        // Kept means that the object is still alive, not merely that its key is still listed.
        EXPECT_FALSE(badId.isErased());
        EXPECT_FALSE(rtHas(u"CEPSNTYPE"));
        // Clean up for the next case.
        roundTrip()->removeByKey(WzString(u"INSUNITS"));
    }
}

TEST_F(HeaderRoundTripTest, UnknownKeysAndMissingDictionaryAreLeftAlone)
{
    m_pDb->resolveHeaderRoundTrip();  // no dictionary at all
    EXPECT_TRUE(m_services.warnings.empty());
    put(u"SOMETHINGELSE", int32Buffer(90, 5));
    // This run leaves COLORDICT in place, although the preparation for older versions writes such
    // an entry.
    WzResBufPtr pColorDict = WzResBuf::newBuffer(340);
    pColorDict->setHandleValue(0x1A);
    put(u"COLORDICT", pColorDict);
    m_pDb->resolveHeaderRoundTrip();
    EXPECT_TRUE(rtHas(u"SOMETHINGELSE"));
    EXPECT_TRUE(rtHas(u"COLORDICT"));
    EXPECT_TRUE(m_services.warnings.empty());
}

TEST_F(HeaderRoundTripTest, LineweightUnionUnpacksEightVariables)
{
    struct Case
    {
        // From the low end, bits 0 to 4 are the lineweight index, 5 and 6 the end caps, 7 and 8
        // the join style. Bits 9 and 10 are inverted: a set bit means LWDISPLAY or XEDIT off,
        // which is why a word of 0 turns both on. Bits 11, 13 and 14 give EXTNAMES, PSTYLEMODE and
        // OLESTARTUP directly. The last row also sets bit 12, which changes none of the eight.
        std::uint32_t bits;
        int celweight, endcaps, joinstyle, lwdisplay, xedit, extnames, pstylemode, olestartup;
    };
    // 10781 = 0b10_1010_0001_1101: index 29, end caps 0, join style 0 ...
    const Case cases[] = {
        {0, lineweightFromIndex(0), 0, 0, 1, 1, 0, 0, 0},
        {10781, lineweightFromIndex(29), 0, 0, 0, 1, 1, 1, 0},
        {(3u << 5) | (2u << 7) | (1u << 10) | (1u << 12) | (1u << 14) | 5u, lineweightFromIndex(5), 3, 2, 1, 0, 0, 0,
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        // Starts from the opposite value, written straight into the field, so that a match
        // afterwards must come from bit 13.
        m_pDb->impl()->m_PSTYLEMODE = 1 - c.pstylemode;
        put(u"LWETCUNION", int32Buffer(90, std::int32_t(c.bits)));
        m_pDb->resolveHeaderRoundTrip();
        EXPECT_EQ(m_pDb->getCELWEIGHT(), c.celweight);
        EXPECT_EQ(m_pDb->getENDCAPS(), c.endcaps);
        EXPECT_EQ(m_pDb->getJOINSTYLE(), c.joinstyle);
        EXPECT_EQ(m_pDb->getLWDISPLAY(), c.lwdisplay);
        EXPECT_EQ(m_pDb->getXEDIT(), c.xedit);
        EXPECT_EQ(m_pDb->getEXTNAMES(), c.extnames);
        EXPECT_EQ(m_pDb->getPSTYLEMODE(), c.pstylemode);
        EXPECT_EQ(m_pDb->getOLESTARTUP(), c.olestartup);
        EXPECT_FALSE(rtHas(u"LWETCUNION"));
    }
    EXPECT_TRUE(m_services.warnings.empty());
}

TEST_F(HeaderRoundTripTest, DimensionStyleDataShapes)
{
    // One variable takes two buffers, a 1070 with the variable's code and then the value in a
    // buffer of its own type: 1070 with 271 followed by 70 with 6 sets DIMDEC to 6.
    auto pair = [](int code, WzResBufPtr value) { return std::make_pair(WzResBuf::newInt16Buffer(1070, std::int16_t(code)), value); };
    struct Case
    {
        const char* name;
        std::vector<WzResBufPtr> chain;
        // False stands for a chain whose structure is broken; the entry is then reported and kept.
        // A bad value inside a sound structure still counts as accepted.
        bool accepted;
        // Expected eInvalidDimStyleResBuf warnings, raised for a value whose type does not suit
        // its variable. They are counted apart from the warning for a refused entry.
        int warnings312;
        double dimasz;  // DIMASZ after the run (imperial default 0.18)
        int dimdec;     // DIMDEC after the run (imperial default 4)
    };
    auto chainOf = [&](std::vector<WzResBufPtr> items) { return items; };
    std::vector<Case> cases;
    {
        auto [c1, v1] = pair(41, WzResBuf::newDoubleBuffer(40, 0.5));
        auto [c2, v2] = pair(271, WzResBuf::newInt16Buffer(70, 6));
        cases.push_back({"two pairs", chainOf({stringBuffer(1000, u"DSTYLE"), stringBuffer(1002, u"{"), c1, v1, c2, v2,
                                              stringBuffer(1002, u"}")}),
                         true, 0, 0.5, 6});
    }
    cases.push_back({"no pairs", chainOf({stringBuffer(1000, u"DSTYLE"), stringBuffer(1002, u"{"), stringBuffer(1002, u"}")}),
                     true, 0, 0.18, 4});
    {
        auto [c1, v1] = pair(41, stringBuffer(1, u"big"));
        auto [c2, v2] = pair(271, WzResBuf::newInt16Buffer(70, 6));
        cases.push_back({"a string for a double", chainOf({stringBuffer(1000, u"DSTYLE"), stringBuffer(1002, u"{"), c1, v1,
                                                          c2, v2, stringBuffer(1002, u"}")}),
                         true, 1, 0.18, 6});
    }
    {
        // A code that belongs to no variable is passed over together with its value, with no
        // warning of either kind.
        auto [c1, v1] = pair(9999, WzResBuf::newInt16Buffer(70, 1));
        cases.push_back({"a code of no variable", chainOf({stringBuffer(1000, u"DSTYLE"), stringBuffer(1002, u"{"), c1, v1,
                                                          stringBuffer(1002, u"}")}),
                         true, 0, 0.18, 4});
    }
    cases.push_back({"wrong first text", chainOf({stringBuffer(1000, u"DSTYLEX"), stringBuffer(1002, u"{"), stringBuffer(1002, u"}")}),
                     false, 0, 0.18, 4});
    cases.push_back({"no opening brace", chainOf({stringBuffer(1000, u"DSTYLE"), stringBuffer(1002, u"}")}), false, 0, 0.18, 4});
    {
        // Only the value of the pair is used; the code 271 goes in under group code 70 instead of
        // 1070.
        auto [c1, v1] = pair(271, WzResBuf::newInt16Buffer(70, 6));
        (void)c1;
        cases.push_back({"a pair without 1070", chainOf({stringBuffer(1000, u"DSTYLE"), stringBuffer(1002, u"{"),
                                                        WzResBuf::newInt16Buffer(70, 271), v1, stringBuffer(1002, u"}")}),
                         false, 0, 0.18, 4});
    }
    cases.push_back({"a pair without value", chainOf({stringBuffer(1000, u"DSTYLE"), stringBuffer(1002, u"{"),
                                                     WzResBuf::newInt16Buffer(1070, 41)}),
                     false, 0, 0.18, 4});
    {
        // The entry is refused and yet DIMDEC ends at 6: a pair takes effect as it is read, and a
        // fault found later in the chain does not take it back.
        auto [c1, v1] = pair(271, WzResBuf::newInt16Buffer(70, 6));
        cases.push_back({"ends before the closing brace", chainOf({stringBuffer(1000, u"DSTYLE"), stringBuffer(1002, u"{"), c1, v1}),
                         false, 0, 0.18, 6});
    }
    cases.push_back({"another closing text", chainOf({stringBuffer(1000, u"DSTYLE"), stringBuffer(1002, u"{"), stringBuffer(1002, u"]")}),
                     false, 0, 0.18, 4});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_services.warnings.clear();
        m_pDb->setDIMASZ(0.18);
        m_pDb->setDIMDEC(4);
        WzResBufPtr pFirst, pLast;
        for (const WzResBufPtr& p : c.chain)
        {
            // Each case's buffers are fresh copies so that chains do not share links.
            WzResBufPtr pCopy = WzResBuf::newBuffer(p->typeCode());
            pCopy->copyContentsFrom(p.get());
            // The copy has to end the chain until the next one is attached, whatever link the
            // source buffer carried.
            pCopy->setNextBuffer(nullptr);
            if (!pFirst) pFirst = pCopy;
            else pLast->setNextBuffer(pCopy.get());
            pLast = pCopy;
        }
        put(u"DIMSTYLEDATA", pFirst);
        m_pDb->resolveHeaderRoundTrip();
        EXPECT_EQ(rtHas(u"DIMSTYLEDATA"), !c.accepted);
        EXPECT_EQ(warningCount(eInvalidRoundTripR14Data), c.accepted ? 0 : 1);
        EXPECT_EQ(warningCount(eInvalidDimStyleResBuf), c.warnings312);
        EXPECT_DOUBLE_EQ(m_pDb->dimasz(), c.dimasz);
        EXPECT_EQ(m_pDb->dimdec(), c.dimdec);
        // A refused entry is still there and would meet the next case; for an accepted one nothing
        // is left to remove.
        roundTrip()->removeByKey(WzString(u"DIMSTYLEDATA"));
    }
}

TEST_F(HeaderRoundTripTest, ReferencesApplyOnlyToObjectsOfTheirClass)
{
    const WzDbObjectId layoutDict = m_pDb->layoutDictionaryId(false);
    // A layout dictionary has to be known already, so that the entry replaces it rather than
    // filling a gap.
    ASSERT_FALSE(layoutDict.isNull());
    // A dictionary made for the test and named by handle becomes the cached one.
    WzDbDictionaryPtr pOther = WzDbDictionary::createObject();
    const WzDbObjectId otherId = namedObjects(m_pDb.get(), WzDb::kForWrite)->setAt(WzString(u"OTHER"), pOther.get());
    // Releases the new dictionary, so that the test no longer holds it when the run looks it up by
    // handle.
    pOther = nullptr;
    auto handleBuffer = [](std::uint64_t h) {
        WzResBufPtr p = WzResBuf::newBuffer(340);
        p->setHandleValue(h);
        return p;
    };
    put(u"LAYOUTDICT", handleBuffer(otherId.handleRef().value()));
    // A layer is no UCS record: UCSBASE stays null; an unknown handle changes nothing.
    put(u"UCSBASE", handleBuffer(m_pDb->layerZeroId().handleRef().value()));
    put(u"PUCSBASE", handleBuffer(0xFFFFF0));
    m_pDb->resolveHeaderRoundTrip();
    EXPECT_EQ(m_pDb->layoutDictionaryId(false), otherId);
    EXPECT_TRUE(m_pDb->getUCSBASE().isNull());
    EXPECT_TRUE(m_pDb->getPUCSBASE().isNull());
    // An entry that names an object of the wrong class is used up like a good one and without a
    // warning, unlike the malformed entries of the earlier test, which stay.
    EXPECT_FALSE(rtHas(u"UCSBASE"));
    EXPECT_TRUE(m_services.warnings.empty());
}

// Real drawings: release 14 saves carry the values their 2000 saves keep in
// the header.
TEST_F(HeaderFilingFixture, ReleaseFourteenDrawingsReadTheHeaderOfTheir2000Saves)
{
    struct Pair
    {
        const char* older;
        const char* newer;
    };
    // The first two rows hold the DWG and the DXF form against the same 2000 save, so both readers
    // have to arrive at the same header.
    const Pair pairs[] = {
        {"example_r14.dwg", "example_2000.dwg"},
        {"example_r14.dxf", "example_2000.dwg"},
        {"sample_r14.dxf", "sample_2000.dwg"},
        {"r14/Leader.dxf", "2000/Leader.dwg"},
    };
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(pair.older);
        const WzDbDatabasePtr pOld = read(pair.older);
        const WzDbDatabasePtr pNew = read(pair.newer);
        // Ends the whole test, remaining pairs included, because the comparisons below go through
        // both pointers.
        ASSERT_TRUE(pOld && pNew);
        EXPECT_EQ(pOld->getINSUNITS(), pNew->getINSUNITS());
        EXPECT_EQ(pOld->getCELWEIGHT(), pNew->getCELWEIGHT());
        EXPECT_EQ(pOld->getENDCAPS(), pNew->getENDCAPS());
        EXPECT_EQ(pOld->getJOINSTYLE(), pNew->getJOINSTYLE());
        EXPECT_EQ(pOld->getLWDISPLAY(), pNew->getLWDISPLAY());
        EXPECT_EQ(pOld->getXEDIT(), pNew->getXEDIT());
        EXPECT_EQ(pOld->getEXTNAMES(), pNew->getEXTNAMES());
        EXPECT_EQ(pOld->getPSTYLEMODE(), pNew->getPSTYLEMODE());
        EXPECT_EQ(pOld->getOLESTARTUP(), pNew->getOLESTARTUP());
        EXPECT_DOUBLE_EQ(pOld->getPSVPSCALE(), pNew->getPSVPSCALE());
        EXPECT_EQ(pOld->getTSTACKSIZE(), pNew->getTSTACKSIZE());
        // Every save makes a new version stamp: the older save's own is kept.
        EXPECT_NE(wztest::narrow(pOld->getVERSIONGUID()), "{FAEB1C32-E019-11D5-929B-00C0DF256EC4}");
        // The DIMSTYLEDATA variables: the text style, compared by name.
        auto styleName = [](WzDbDatabase* pDb) {
            // Ids belong to their own database and cannot be compared across the two, hence the
            // names. Upper case keeps differences in letter case from counting, and a style that
            // does not open gives a marker text.
            const WzDbObjectPtr p = pDb->dimtxsty().open(WzDb::kForRead);
            auto* pRecord = dynamic_cast<WzDbSymbolTableRecord*>(p.get());
            if (!pRecord) return std::string("<none>");
            WzString name = pRecord->getName();
            name.makeUpper();
            return wztest::narrow(name);
        };
        EXPECT_EQ(styleName(pOld.get()), styleName(pNew.get()));
        // Every entry of the table was applied and erased.
        const WzDbObjectPtr pRt = namedObjects(pOld.get())->openAt(WzString(kRt), WzDb::kForRead);
        // With no dictionary in the drawing there is nothing that could have been left over.
        if (pRt)
        {
            auto* pDict = checkedCast<WzDbDictionary>(pRt.get()).get();
            for (const char16_t* key : {u"INSUNITS", u"LWETCUNION", u"PSVPSCALE", u"DIMSTYLEDATA", u"VERSIONGUID"})
                EXPECT_FALSE(pDict->has(WzString(key))) << wztest::narrow(WzString(key));
        }
        EXPECT_EQ(warningCount(eInvalidRoundTripR14Data), 0);
    }
}
} // namespace header_round_trip_test
