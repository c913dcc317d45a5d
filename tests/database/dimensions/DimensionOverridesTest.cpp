// The effective style of a dimension: its style's variables with the
// override pairs of its "DSTYLE" group laid over them in chain order; bad
// override data is refused pair by pair, counted as 312 and warned once, and
// never throws.

#include "fileio/DwgLoadFixture.h"

#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/dimensions/overrides/WzDimVarResolvers.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/values/WzResBuf.h"

namespace dimension_overrides_test
{
// Host services that keep the warnings reported with a code.
class RecordingServices : public HvHostAppServices
{
public:
    using HvHostAppServices::warning;
    // Only records and does not pass the warning on, so the list shows exactly how many were given
    // and in which order. The using declaration keeps the base's other overloads visible, which
    // this override would otherwise hide.
    void warning(const void*, WzResult code, WzDbStub*) override { codes.push_back(code); }
    // Grows for as long as the drawing is used, so a test clears it just before the step whose
    // warnings it counts.
    std::vector<WzResult> codes;
};

// Works on a drawing of its own, made with the recording services, so that refused override data
// can be checked both by its result and by the warnings it causes.
class DimensionOverridesTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_recording.setMeterQuiet(true);
        // The services are tied to the drawing when it is created; this is how a warning about one
        // of its dimensions ends up in m_recording.codes.
        m_pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(wzCreateDatabase(&m_recording, true, 0).get()));
        m_pDb->createDefaultObjects(0);
        // The style's DIMSCALE and DIMTXT, to tell them from the defaults.
        WzDbObjectPtr pStyle = m_pDb->firstDimStyleId().openOrThrow(WzDb::kForWrite);
        // With these two values a result shows its source. A DIMSCALE of 4.0 comes from the style
        // and 1.0 is the default; a DIMTXT of 0.3 comes from the style, while the defaults are
        // 0.18 and, in a metric drawing, 2.5.
        checkedCast<WzDbDimStyleTableRecord>(pStyle.get())->setDIMSCALE(4.0);
        checkedCast<WzDbDimStyleTableRecord>(pStyle.get())->setDIMTXT(0.3);
    }
    void TearDown() override
    {
        // Lets go of the drawing while the services it was created with still exist, and before
        // the base fixture is taken down.
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }

    // A dimension of model space with the given items after 1001 "ACAD".
    WzSmartPtr<WzDbRotatedDimension> withOverrides(const std::vector<WzResBufPtr>& items, bool styled = true)
    {
        const WzSmartPtr<WzDbRotatedDimension> p = WzDbRotatedDimension::createObject();
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        // With styled false the dimension's style id stays null, which leads the lookups to the
        // drawing's first style.
        if (styled) p->setDimensionStyle(m_pDb->firstDimStyleId());
        WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        WzResBufPtr pTail = pHead;
        for (const WzResBufPtr& item : items)
        {
            pTail->setNextBuffer(item.get());
            pTail = item;
        }
        // An empty list still stores the lone 1001 head. "No overrides" in these tests therefore
        // means extended data without a group, not an object without extended data.
        p->setXData(pHead.get());
        return p;
    }
    static WzResBufPtr code(int c) { return WzResBuf::newInt16Buffer(1070, std::int16_t(c)); }
    static WzResBufPtr real(double v) { return WzResBuf::newDoubleBuffer(1040, v); }
    static WzResBufPtr text(const char16_t* s) { return WzResBuf::newStringBuffer(1000, WzString(s)); }
    static WzResBufPtr brace(const char16_t* s) { return WzResBuf::newStringBuffer(1002, WzString(s)); }
    // The marker is an ordinary 1000 string, told from the application's other strings by its text
    // alone.
    static WzResBufPtr dstyle() { return text(u"DSTYLE"); }

    // Makes a record through its class description and adds it to no table. It only receives the
    // values of a merge, so the drawing's own styles stay as SetUp left them.
    WzDbDimStyleTableRecordPtr newRecord()
    {
        WzRxObjectPtr p = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
        return checkedCast<WzDbDimStyleTableRecord>(p.get());
    }

    // Declared before m_pDb, so it is destroyed after it; the drawing was given a pointer to these
    // services.
    WzStaticRxObject<RecordingServices> m_recording;
    WzDbDatabasePtr m_pDb;
};

TEST_F(DimensionOverridesTest, PairsAreLaidOverTheStyleAndBadOnesAreRefusedOneByOne)
{
    struct Case
    {
        const char* name;
        std::vector<WzResBufPtr> items;
        // The values expected after the merge. A refused pair leaves the style's 4.0 or 0.3 in
        // place.
        double dimscale, dimtxt;
        WzResult result;
    };
    // A bad pair costs only itself. In the third row 40 gives 2.0 and the string for 140 is
    // refused, so DIMTXT stays 0.3; in the fifth the real for 176 is refused and the 140 behind it
    // still gives 0.5. Without the opening brace no pair is read, and DIMSCALE stays 4.0.
    const Case cases[] = {
        {"none", {}, 4.0, 0.3, eOk},
        {"DIMSCALE alone", {dstyle(), brace(u"{"), code(40), real(2.0), brace(u"}")}, 2.0, 0.3, eOk},
        {"a string for DIMTXT", {dstyle(), brace(u"{"), code(40), real(2.0), code(140), text(u"x"), brace(u"}")},
         2.0, 0.3, eInvalidDimStyleResBuf},
        {"two pairs of a code: the later wins here",
         {dstyle(), brace(u"{"), code(40), real(2.0), code(40), real(3.0), brace(u"}")}, 3.0, 0.3, eOk},
        {"a real for a colour", {dstyle(), brace(u"{"), code(176), real(1.0), code(140), real(0.5), brace(u"}")},
         4.0, 0.5, eInvalidDimStyleResBuf},
        {"no value after the last code", {dstyle(), brace(u"{"), code(140), real(0.5), code(40)}, 4.0, 0.5,
         eInvalidDimStyleResBuf},
        {"DSTYLE without its brace", {dstyle(), code(40), real(2.0), brace(u"}")}, 4.0, 0.3, eInvalidDimStyleResBuf},
    };
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDbRotatedDimension> pDim = withOverrides(c.items);
        const WzDbDimStyleTableRecordPtr pRecord = newRecord();
        // Here the refusal comes back as the result, and the good pairs are in the record all the
        // same. A caller must not take a result other than eOk to mean an unfilled record.
        EXPECT_EQ(mergeDimVarOverrides(pDim->dimensionStyle(), pDim.get(), pRecord.get()), c.result) << c.name;
        EXPECT_EQ(pRecord->dimscale(), c.dimscale) << c.name;
        EXPECT_EQ(pRecord->dimtxt(), c.dimtxt) << c.name;

        // The effective style warns once for what was refused, and never throws.
        m_recording.codes.clear();
        const WzDbDimStyleTableRecordPtr pEffective = newRecord();
        // Lays the same pairs over the style but returns no result to test; the recorded warning
        // is the sign that something was refused.
        getDimstyleData(pDim.get(), pEffective.get());
        EXPECT_EQ(pEffective->dimscale(), c.dimscale) << c.name;
        // Comparing whole lists checks the code and the count together: one warning for a bad
        // group, none for a good one.
        const std::vector<WzResult> warned =
            c.result == eOk ? std::vector<WzResult>{} : std::vector<WzResult>{eInvalidDimStyleResBuf};
        EXPECT_EQ(m_recording.codes, warned) << c.name;
    }
}

TEST_F(DimensionOverridesTest, TheFirstPairOfACodeIsTheOverride)
{
    const WzSmartPtr<WzDbRotatedDimension> pDim =
        withOverrides({dstyle(), brace(u"{"), code(40), real(2.0), code(40), real(3.0), brace(u"}")});
    const WzResBufPtr pValue = getDimVarOverride(pDim.get(), 40);
    ASSERT_TRUE(pValue);
    EXPECT_EQ(pValue->doubleValue(), 2.0);
    // A code that is not in the group gives null, so a caller has to test the pointer before
    // reading a value.
    EXPECT_FALSE(getDimVarOverride(pDim.get(), 140));
    // The closing brace is no pair: a scan never reads past it.
    EXPECT_FALSE(getDimVarOverride(withOverrides({dstyle(), brace(u"{"), brace(u"}"), code(40), real(9.0)}).get(), 40));
}

TEST_F(DimensionOverridesTest, WithoutAStyleTheFirstStyleOfTheDrawingServes)
{
    const WzSmartPtr<WzDbRotatedDimension> pDim = withOverrides({}, false);
    // Makes sure of the setup: if adding the dimension gave it a style, the lines below would
    // prove nothing about the null id.
    ASSERT_TRUE(pDim->dimensionStyle().isNull());
    const WzDbDimStyleTableRecordPtr pRecord = newRecord();
    // Neither the argument nor the dimension names a style, yet the result is eOk and the values
    // are the 4.0 and 0.3 that SetUp put into the first style.
    EXPECT_EQ(mergeDimVarOverrides(WzDbObjectId(), pDim.get(), pRecord.get()), eOk);
    EXPECT_EQ(pRecord->dimscale(), 4.0);
    EXPECT_EQ(pRecord->dimtxt(), 0.3);
}
TEST_F(DimensionOverridesTest, ResolversTakeTheOverrideElseTheStyleElseTheDefault)
{
    // The style's value, without a warning.
    m_recording.codes.clear();
    const WzSmartPtr<WzDbRotatedDimension> pPlain = withOverrides({});
    // The getter is asked without a style id, while the resolver below is handed one; both end at
    // the style when the group has no pair.
    EXPECT_EQ(pPlain->getDimscale(), 4.0);
    EXPECT_EQ(resolveDimtxt(pPlain->dimensionStyle(), pPlain.get()), 0.3);
    EXPECT_TRUE(m_recording.codes.empty());

    // The first pair of a code wins; a value of the wrong kind gives the
    // default, not the style's value, with one warning.
    const WzSmartPtr<WzDbRotatedDimension> pTwice =
        withOverrides({dstyle(), brace(u"{"), code(40), real(2.0), code(40), real(3.0), brace(u"}")});
    EXPECT_EQ(pTwice->getDimscale(), 2.0);
    const WzSmartPtr<WzDbRotatedDimension> pWrong =
        withOverrides({dstyle(), brace(u"{"), code(40), text(u"2"), brace(u"}")});
    m_recording.codes.clear();
    // The default 1.0 and not the style's 4.0. The merge treats the same fault differently and
    // keeps the style's value.
    EXPECT_EQ(pWrong->getDimscale(), 1.0);
    EXPECT_EQ(m_recording.codes, std::vector<WzResult>{eInvalidDimStyleResBuf});
    // The bad pair belongs to DIMSCALE alone. DIMTXT has no pair, so it still comes from the
    // style.
    EXPECT_EQ(pWrong->getDimtxt(), 0.3);

    // A metric drawing's defaults.
    m_pDb->setMEASUREMENT(1);
    // All three values are of the wrong kind: reals for 271 and 73, a string for 140. Each getter
    // thus falls back to its default, and the drawing's MEASUREMENT decides which set of defaults
    // that is.
    const WzSmartPtr<WzDbRotatedDimension> pMetric = withOverrides(
        {dstyle(), brace(u"{"), code(271), real(1.0), code(140), text(u"x"), code(73), real(1.0), brace(u"}")});
    EXPECT_EQ(pMetric->getDimdec(), 2);
    // The metric 2.5, where the imperial default would be 0.18 and the style would give 0.3.
    EXPECT_EQ(pMetric->getDimtxt(), 2.5);
    EXPECT_FALSE(pMetric->getDimtih());
}

TEST_F(DimensionOverridesTest, WithoutStyleOrDatabaseTheImperialDefaultsServe)
{
    // Never added to a drawing, so there is no first style to fall back on and no MEASUREMENT to
    // ask.
    const WzSmartPtr<WzDbRotatedDimension> pLoose = WzDbRotatedDimension::createObject();
    m_recording.codes.clear();
    EXPECT_EQ(resolveDimtxt(WzDbObjectId(), pLoose.get()), 0.18);
    EXPECT_EQ(resolveDimzin(WzDbObjectId(), pLoose.get()), 0);
    EXPECT_TRUE(resolveDimclrd(WzDbObjectId(), pLoose.get()).isByBlock());
    EXPECT_TRUE(resolveDimaltmzs(WzDbObjectId(), pLoose.get()).isEmpty());
    EXPECT_TRUE(resolveDimblk(WzDbObjectId(), pLoose.get()).isNull());
    // Having no style and no database is a normal state: the defaults are given without a warning,
    // unlike for a pair of the wrong kind.
    EXPECT_TRUE(m_recording.codes.empty());
}

TEST_F(DimensionOverridesTest, ArrowsTakeTheHandlePairThenTheNamedPair)
{
    // Serves as an arrow only because it is a block whose id is at hand and cannot be mistaken for
    // "_Dot".
    const WzDbObjectId space = m_pDb->modelSpaceBlockId();
    // A handle pair carries the handle as hexadecimal text under type code 1005.
    const WzResBufPtr handle = WzResBuf::newStringBuffer(1005, space.handleRef().toHexString());
    const WzSmartPtr<WzDbRotatedDimension> pNamed =
        withOverrides({dstyle(), brace(u"{"), code(5), text(u"_Dot"), brace(u"}")});
    const WzDbObjectId dot = pNamed->getDimblk();
    ASSERT_FALSE(dot.isNull());
    // The id must lead to the record of that very name; being non-null would not show which block
    // was found.
    EXPECT_EQ(wztest::narrow(symbolRecordName(dot)), "_Dot");
    // The named pair comes first in the chain and the handle pair second. Since the handle still
    // wins, the order is one of kind and not of place.
    const WzSmartPtr<WzDbRotatedDimension> pBoth =
        withOverrides({dstyle(), brace(u"{"), code(5), text(u"_Dot"), code(342), handle, brace(u"}")});
    EXPECT_EQ(pBoth->getDimblk(), space);
    EXPECT_TRUE(withOverrides({})->getDimblk().isNull());
    // The second arrow has its own pairs.
    EXPECT_TRUE(pNamed->getDimblk1().isNull());
}
// The items after 1001 "ACAD" as (code, text) pairs, for comparing chains.
std::vector<std::pair<int, std::string>> acadItems(const WzDbObject* p)
{
    std::vector<std::pair<int, std::string>> out;
    const WzResBufPtr pHead = p->xData(WzString(u"ACAD"));
    // Skips the 1001 head, so the lists hold only the application's own items; no extended data
    // gives an empty list.
    for (WzResBufPtr i = pHead ? pHead->next() : WzResBufPtr(); i; i = i->next())
    {
        const int code = i->typeCode();
        std::string value;
        if (code == 1070) value = std::to_string(i->int16Value());
        else if (code == 1040) value = std::to_string(i->doubleValue());
        else value = wztest::narrow(i->stringValue());
        out.emplace_back(code, value);
    }
    return out;
}

TEST_F(DimensionOverridesTest, SetStyleDataWritesOnlyTheDifferencesAndRoundTrips)
{
    const WzDbObjectId styleId = m_pDb->firstDimStyleId();
    // A record equal to the style removes the old group and adds none; the
    // application's other items stay.
    const WzSmartPtr<WzDbRotatedDimension> pDim = withOverrides(
        {dstyle(), brace(u"{"), code(40), real(2.0), brace(u"}"), text(u"kept")});
    WzDbDimStyleTableRecordPtr pRecord = newRecord();
    // Merging from a dimension without overrides fills the record with the style's own values.
    // This gives a record without any difference, to which the steps below add differences one at
    // a time.
    EXPECT_EQ(mergeDimVarOverrides(styleId, withOverrides({}).get(), pRecord.get()), eOk);
    setDimstyleData(styleId, pDim.get(), pRecord.get());
    // The old 40 pair of 2.0 is gone although nothing took its place: the group is built anew from
    // the differences and not added to.
    EXPECT_EQ(acadItems(pDim.get()), (std::vector<std::pair<int, std::string>>{{1000, "kept"}}));

    // DIMSCALE alone: exactly one pair, right after the application item.
    pRecord->setDIMSCALE(2.5);
    setDimstyleData(styleId, pDim.get(), pRecord.get());
    EXPECT_EQ(acadItems(pDim.get()),
              (std::vector<std::pair<int, std::string>>{{1000, "DSTYLE"}, {1002, "{"}, {1070, "40"},
                                                        {1040, std::to_string(2.5)}, {1002, "}"}, {1000, "kept"}}));
    // The style says 4.0 and the record 2.5, so this one variable differs and needs a pair; DIMTXT
    // is 0.3 in both and gets none.
    EXPECT_EQ(pDim->getDimscale(), 2.5);

    // A true colour is written as its index; get(set(R)) gives R back.
    WzCmColor red;
    red.setRGB(255, 0, 0);
    pRecord->setDIMCLRD(red);
    pRecord->setDIMTAD(3);
    pRecord->setDIMPOST(WzString(u"<> mm"));
    pRecord->setDIMSAH(true);
    // The record still has the DIMSCALE of 2.5 from the step before, so that pair must be written
    // again along with the four new ones.
    setDimstyleData(styleId, pDim.get(), pRecord.get());
    const WzResBufPtr pColour = getDimVarOverride(pDim.get(), 176);
    ASSERT_TRUE(pColour);
    EXPECT_EQ(pColour->typeCode(), 1070);
    EXPECT_EQ(pColour->int16Value(), 1);
    const WzDbDimStyleTableRecordPtr pBack = newRecord();
    getDimstyleData(pDim.get(), pBack.get());
    EXPECT_EQ(pBack->dimscale(), 2.5);
    EXPECT_EQ(pBack->dimtad(), 3);
    EXPECT_EQ(wztest::narrow(pBack->dimpost()), "<> mm");
    EXPECT_TRUE(pBack->dimsah());
    // Pure red comes back as index 1, because the pair holds an index and no RGB value. The round
    // trip is exact for the index only.
    EXPECT_EQ(pBack->dimclrd().colorIndex(), 1);
    // Never written as a pair, so it comes from the style when read back.
    EXPECT_EQ(pBack->dimtxt(), 0.3);

    // A style id that is no dimension style changes nothing.
    const std::vector<std::pair<int, std::string>> before = acadItems(pDim.get());
    // The layer's id is valid but names no dimension style. The call has to fail before it takes
    // the old group out, or the overrides would be lost; the comparison below checks this.
    EXPECT_ANY_THROW(setDimstyleData(m_pDb->layerZeroId(), pDim.get(), pRecord.get()));
    EXPECT_EQ(acadItems(pDim.get()), before);
}
TEST_F(DimensionOverridesTest, ArbitraryOverrideChainsAreBoundedAndNeverThrowFromTheStyleOperations)
{
    // A fixed sequence of chains built from every item kind, damaged groups,
    // codes of variables and others, values of every kind and none.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // A linear congruential generator with a fixed start, so each run builds the same chains and a
    // reported round can be repeated. The unsigned product wraps modulo 2^64 as intended, and the
    // shift drops the low bits, which vary least in such a generator.
    const auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(state >> 33);
    };
    const int codes[] = {40, 140, 176, 177, 178, 342, 343, 344, 5, 6, 7, 271, 73, 279, 371, 341, 289, 1, 9999};
    // Holds out-of-range, huge and non-finite reals as well as a plain one; the NaN is the reason
    // for the guard at the end of the round.
    const double reals[] = {2.0, -1.0, 0.0, 1e308, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    const WzDbObjectId styleId = m_pDb->firstDimStyleId();
    for (int round = 0; round < 300; ++round)
    {
        std::vector<WzResBufPtr> items;
        const int count = int(next() % 12);
        // Three chains in four get the marker, and three in four the brace, drawn separately.
        // About nine in sixteen thus open properly and reach the reading of pairs, while the
        // others test a damaged start.
        if (next() % 4) items.push_back(dstyle());
        if (next() % 4) items.push_back(brace(u"{"));
        for (int i = 0; i < count; ++i)
        {
            switch (next() % 7)
            {
            // Codes and values are drawn without regard to each other, so a code may be followed
            // by a value of the wrong kind, by another code, by a brace or by nothing.
            case 0: items.push_back(code(codes[next() % std::size(codes)])); break;
            case 1: items.push_back(real(reals[next() % std::size(reals)])); break;
            case 2: items.push_back(text(next() % 2 ? u"_Dot" : u"DSTYLE")); break;
            case 3: items.push_back(brace(next() % 2 ? u"{" : u"}")); break;
            // "1F" is a well-formed hexadecimal handle and "ZZ" is not, so both the lookup and the
            // parsing of a handle are tried.
            case 4: items.push_back(WzResBuf::newStringBuffer(1005, WzString(next() % 2 ? u"1F" : u"ZZ"))); break;
            // Keeps the low 16 bits of the number drawn, so this item can hold any code or value,
            // negative ones included.
            case 5: items.push_back(WzResBuf::newInt16Buffer(1070, std::int16_t(next()))); break;
            default: items.push_back(WzResBuf::newPointBuffer(1010, 1.0, 2.0, 3.0)); break;
            }
        }
        const WzSmartPtr<WzDbRotatedDimension> pDim = withOverrides(items);
        const WzDbDimStyleTableRecordPtr pRecord = newRecord();
        const WzResult result = mergeDimVarOverrides(styleId, pDim.get(), pRecord.get());
        // Damaged data may lead to these two results only; another code would mean that an error
        // of a deeper layer came through.
        EXPECT_TRUE(result == eOk || result == eInvalidDimStyleResBuf) << round;
        EXPECT_NO_THROW(getDimstyleData(pDim.get(), newRecord().get())) << round;
        // Every resolver answers; only the arrows may refuse a pair of the
        // wrong kind.
#define WZ_DVR(NAME, Name, TYPE)                                                            \
        if (std::string(#NAME).find("DIMBLK") == std::string::npos)                         \
            EXPECT_NO_THROW(resolve##Name(styleId, pDim.get())) << round << " " #NAME;      \
        else                                                                                \
            try                                                                             \
            {                                                                               \
                resolve##Name(styleId, pDim.get());                                         \
            }                                                                               \
            catch (const WzError&)                                                          \
            {                                                                               \
            }
#include "database/dimensions/overrides/WzDimVarResolvers.def"
#undef WZ_DVR
        // Writing the record back as overrides and reading them again gives
        // the record's DIMSCALE.
        setDimstyleData(styleId, pDim.get(), pRecord.get());
        const WzDbDimStyleTableRecordPtr pBack = newRecord();
        getDimstyleData(pDim.get(), pBack.get());
        const double want = pRecord->dimscale();
        // False for NaN alone, which is unequal to itself. EXPECT_EQ would then fail even if the
        // value had been kept.
        if (want == want)
        {
            EXPECT_EQ(pBack->dimscale(), want) << round;
        }
    }
}
TEST_F(DimensionOverridesTest, SettingAnOverrideKeepsItsPlaceOrGoesFirst)
{
    using Items = std::vector<std::pair<int, std::string>>;
    // No extended data yet: the group is made after the application item.
    const WzSmartPtr<WzDbRotatedDimension> pDim = WzDbRotatedDimension::createObject();
    m_pDb->addObject(pDim.get(), m_pDb->modelSpaceBlockId());
    setDimVarOverride(pDim.get(), 40, real(2.0).get());
    // One call makes the whole group, marker and braces included, on an object that had no
    // extended data.
    EXPECT_EQ(acadItems(pDim.get()), (Items{{1000, "DSTYLE"}, {1002, "{"}, {1070, "40"}, {1040, std::to_string(2.0)},
                                            {1002, "}"}}));
    // A new code goes first; a code set again keeps its place.
    setDimVarOverride(pDim.get(), 77, WzResBuf::newInt16Buffer(1070, 3).get());
    // The 77 pair stands before the 40 pair by now. Only the value of 40 may change, to 5.0, and
    // its place must stay second.
    setDimVarOverride(pDim.get(), 40, real(5.0).get());
    EXPECT_EQ(acadItems(pDim.get()), (Items{{1000, "DSTYLE"}, {1002, "{"}, {1070, "77"}, {1070, "3"}, {1070, "40"},
                                            {1040, std::to_string(5.0)}, {1002, "}"}}));
    EXPECT_EQ(pDim->getDimscale(), 5.0);
    EXPECT_EQ(pDim->getDimtad(), 3);
    // Removing a pair leaves the others; the last one leaves the empty group.
    EXPECT_TRUE(removeDimVarOverride(pDim.get(), 77));
    // The pair is gone after the first call, so a repeat returns false and does no harm.
    EXPECT_FALSE(removeDimVarOverride(pDim.get(), 77));
    EXPECT_TRUE(removeDimVarOverride(pDim.get(), 40));
    // The marker and both braces remain, and an empty group counts as having no overrides.
    EXPECT_EQ(acadItems(pDim.get()), (Items{{1000, "DSTYLE"}, {1002, "{"}, {1002, "}"}}));
    // This dimension was never given a style, so 4.0 comes from the drawing's first style.
    EXPECT_EQ(pDim->getDimscale(), 4.0);
    // Other items of the application stay after the group.
    const WzSmartPtr<WzDbRotatedDimension> pOther = withOverrides({text(u"kept")});
    setDimVarOverride(pOther.get(), 40, real(2.0).get());
    // The new group is put in front of the item that was there, which therefore ends up last.
    EXPECT_EQ(acadItems(pOther.get()).back(), (std::pair<int, std::string>{1000, "kept"}));
    // A damaged group is refused.
    const WzSmartPtr<WzDbRotatedDimension> pDamaged = withOverrides({dstyle(), code(40), real(1.0)});
    // Without the opening brace there is no place for a pair, so the setter throws instead of
    // starting a second group beside the damaged one.
    EXPECT_THROW(setDimVarOverride(pDamaged.get(), 40, real(2.0).get()), WzError);
}
} // namespace dimension_overrides_test
