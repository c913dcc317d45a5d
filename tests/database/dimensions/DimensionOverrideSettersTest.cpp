// The checked per-variable override setters of dimensions: each refuses what
// its variable refuses (with the variable's name and bounds), stores the
// value as its pair otherwise; the presence tests and the removal of a pair
// from a damaged group.

#include "DimensionFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/header/WzSysVarErrors.h"
#include "runtime/values/WzResBuf.h"

namespace dimension_override_setters_test
{
// Reads the stored extended data back as text and also builds chains by hand, so a test can check
// order, type codes and braces and not just the value that a getter returns.
class DimensionOverrideSettersTest : public dimension_test::DimensionDrawingTest
{
protected:
    // With resident false the dimension is never added to the drawing. The id tests need such an
    // object to see how a check behaves when the object has no database of its own.
    WzSmartPtr<WzDbRotatedDimension> newDimension(bool resident = true)
    {
        const WzSmartPtr<WzDbRotatedDimension> p = WzDbRotatedDimension::createObject();
        if (resident) m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        return p;
    }
    // The items after 1001 "ACAD" as (type code, text) pairs, for comparison.
    static std::vector<std::string> chainOf(const WzDbObject* p)
    {
        std::vector<std::string> out;
        const WzResBufPtr pHead = p->xData(WzString(u"ACAD"));
        // The head is the 1001 application name, so the walk starts one item later. Without
        // extended data the head is null and the list comes back empty, which the tests take to
        // mean that nothing was stored.
        for (WzResBufPtr q = pHead ? pHead->next() : WzResBufPtr(); q; q = q->next())
        {
            std::string item = std::to_string(q->typeCode()) + ":";
            switch (q->typeCode())
            {
            case 1070: item += std::to_string(q->int16Value()); break;
            // std::to_string prints a double with six decimals, so 2.0 becomes "1040:2.000000",
            // and two reals that differ further down would compare equal.
            case 1040: item += std::to_string(q->doubleValue()); break;
            // Every other code is read as a string: 1000 texts, 1002 braces and 1005 handles. An
            // item that holds no string must not be put into a chain that is compared this way.
            default: item += q->stringValue().ansiChars(); break;
            }
            out.push_back(item);
        }
        return out;
    }
    // Replaces the ACAD data of the object with exactly these items. Nothing adds the "DSTYLE"
    // marker or a missing brace, which is what lets the tests build damaged groups.
    static void setChain(WzDbObject* p, std::initializer_list<WzResBufPtr> items)
    {
        const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        WzResBufPtr pTail = pHead;
        for (const WzResBufPtr& item : items)
        {
            // The buffers themselves are linked, not wrapped, so a buffer may stand in one chain
            // only. Each case therefore makes new ones.
            pTail->setNextBuffer(item.get());
            pTail = item;
        }
        p->setXData(pHead.get());
    }
    static WzResBufPtr i16(int c) { return WzResBuf::newInt16Buffer(1070, std::int16_t(c)); }
    // The default 1000 is a plain string; the braces of a group need 1002 passed in.
    static WzResBufPtr str(const char16_t* s, int code = 1000) { return WzResBuf::newStringBuffer(code, WzString(s)); }
};

// What a refusal says: the variable's name and the bounds it carries.
struct Refusal
{
    bool refused = false;
    std::string name;
    std::string description;
};

// Turns a refusal into data that can be compared. Only WzError_InvalidSysvarValue is caught; an
// exception of another kind leaves the helper and fails the test, so it cannot pass for a refusal.
template <class Fn> Refusal refusalOf(Fn&& fn)
{
    Refusal r;
    try
    {
        fn();
    }
    catch (const WzError_InvalidSysvarValue& error)
    {
        r.refused = true;
        r.description = error.description().ansiChars();
        // The variable's name travels in the error's context, apart from the description. With no
        // context, or one of another type, the cast gives null and the name stays empty, so the
        // comparison fails instead of crashing.
        if (const auto* p = dynamic_cast<const WzInvalidSysvarValueErrCtx*>(error.context()))
            r.name = p->name().ansiChars();
    }
    return r;
}

// Runs each row twice where it is refused: first with the check, then without it. The second run
// shows that the check alone kept the value out.
TEST_F(DimensionOverrideSettersTest, EachCheckRefusesWhatItsVariableRefusesAndStoresTheRest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        // The bool is handed on as the setter's last argument, which switches the check on or off.
        std::function<void(WzDbObject*, bool)> set;
        bool refused;
        // Compared for refused rows only; accepted rows leave it empty.
        const char* name;
        const char* description;  // empty: not compared
    };
    // The rows sit on both sides of each bound. For DIMJOGANG, 0.0872664625 lies about 1e-10 below
    // 5 degrees (0.0872664626) and is still taken, as is 5e-11 above a quarter turn, while 0.08 is
    // refused: the bounds carry a small tolerance.
    const Case cases[] = {
        {"DIMADEC 9", [](WzDbObject* p, bool v) { setDimadecOverride(p, 9, v); }, true, "Dimadec",
         "Requires an integer between 0 and 8."},
        {"DIMADEC -1", [](WzDbObject* p, bool v) { setDimadecOverride(p, -1, v); }, true, "Dimadec", ""},
        {"DIMADEC 8", [](WzDbObject* p, bool v) { setDimadecOverride(p, 8, v); }, false, "", ""},
        {"DIMALTTZ 16 (unsigned byte)", [](WzDbObject* p, bool v) { setDimalttzOverride(p, 16, v); }, true,
         "Dimalttz", "Requires an integer between 0 and 15."},
        {"DIMFXLON 2", [](WzDbObject* p, bool v) { setDimfxlonOverride(p, 2, v); }, true, "Dimfxlon",
         "Requires 0 or 1 only."},
        {"DIMJOGANG a hair below 5 degrees", [](WzDbObject* p, bool v) { setDimjogangOverride(p, 0.0872664625, v); },
         false, "", ""},
        {"DIMJOGANG 0.08", [](WzDbObject* p, bool v) { setDimjogangOverride(p, 0.08, v); }, true, "Dimjogang",
         "Requires a real between 0.0872665 and 1.5708."},
        {"DIMJOGANG a hair above 90 degrees",
         [](WzDbObject* p, bool v) { setDimjogangOverride(p, 1.5707963267948966 + 5e-11, v); }, false, "", ""},
        {"DIMTXT 0", [](WzDbObject* p, bool v) { setDimtxtOverride(p, 0.0, v); }, true, "Dimtxt",
         "Cannot set Dimtxt to that value."},
        {"DIMSCALE 0", [](WzDbObject* p, bool v) { setDimscaleOverride(p, 0.0, v); }, false, "", ""},
        {"DIMSCALE -1", [](WzDbObject* p, bool v) { setDimscaleOverride(p, -1.0, v); }, true, "Dimscale", ""},
        {"DIMLWD 22", [](WzDbObject* p, bool v) { setDimlwdOverride(p, 22, v); }, true, "Dimlwd",
         "Cannot set Dimlwd to that value."},
        {"DIMLWD -3", [](WzDbObject* p, bool v) { setDimlwdOverride(p, -3, v); }, false, "", ""},
        {"DIMALTF 0 (below the smallest normal)", [](WzDbObject* p, bool v) { setDimaltfOverride(p, 0.0, v); }, true,
         "Dimaltf", ""},
        // Reals without a bound still refuse what is no number.
        {"DIMGAP NaN", [nan](WzDbObject* p, bool v) { setDimgapOverride(p, nan, v); }, true, "Dimgap", ""},
        {"DIMCEN -inf", [inf](WzDbObject* p, bool v) { setDimcenOverride(p, -inf, v); }, true, "Dimcen", ""},
        {"DIMASZ +inf", [inf](WzDbObject* p, bool v) { setDimaszOverride(p, inf, v); }, true, "Dimasz", ""},
        {"DIMGAP -2", [](WzDbObject* p, bool v) { setDimgapOverride(p, -2.0, v); }, false, "", ""},
    };
    for (const Case& c : cases)
    {
        // A new dimension for each row, since a pair left by an earlier row would upset both the
        // empty chain and the count of five below.
        const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
        const Refusal r = refusalOf([&] { c.set(pDim.get(), true); });
        EXPECT_EQ(r.refused, c.refused) << c.what;
        if (c.refused)
        {
            EXPECT_EQ(r.name, c.name) << c.what;
            if (*c.description)
            {
                EXPECT_EQ(r.description, c.description) << c.what;
            }
            // Nothing stored on a refusal; unchecked, the value goes in.
            EXPECT_TRUE(chainOf(pDim.get()).empty()) << c.what;
            c.set(pDim.get(), false);
        }
        // Five items are one group with one pair: "DSTYLE", the opening brace, the code, the value
        // and the closing brace. This holds for accepted rows and, after the unchecked call, for
        // refused ones; a second pair would make seven.
        EXPECT_EQ(chainOf(pDim.get()).size(), 5u) << c.what;
    }
}

TEST_F(DimensionOverrideSettersTest, IdChecksUseTheObjectsDatabaseOrTheIds)
{
    // Outside any database: a null block passes, a null text style does not.
    const WzSmartPtr<WzDbRotatedDimension> pLoose = newDimension(false);
    EXPECT_FALSE(refusalOf([&] { setDimblkOverride(pLoose.get(), WzDbObjectId(), true); }).refused);
    const Refusal style = refusalOf([&] { setDimtxstyOverride(pLoose.get(), WzDbObjectId(), true); });
    EXPECT_TRUE(style.refused);
    EXPECT_EQ(style.description, "Cannot set Dimtxsty to that value.");

    // In a drawing: a linetype must be one of its linetypes; the id's own
    // database serves a loose object.
    const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
    const WzDbObjectId continuous = m_pDb->continuousLinetypeId();
    // The member setters take no flag for the check, yet they refuse a wrong id just as the free
    // functions do when told to check.
    EXPECT_FALSE(refusalOf([&] { pDim->setDimltype(continuous); }).refused);
    EXPECT_EQ(pDim->getDimltype(), continuous);
    // The model space id is a valid id of this same drawing but names a block, so belonging to the
    // drawing is not enough: the id has to be that of a linetype.
    EXPECT_TRUE(refusalOf([&] { pDim->setDimltex1(m_pDb->modelSpaceBlockId()); }).refused);
    EXPECT_FALSE(refusalOf([&] { setDimltex2Override(pLoose.get(), continuous, true); }).refused);
    EXPECT_FALSE(refusalOf([&] { pDim->setDimtxsty(m_pDb->standardTextStyleId()); }).refused);
}

TEST_F(DimensionOverrideSettersTest, ValuesAreWrittenAsTheirVariablesExtendedDataForm)
{
    const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
    pDim->setDimscale(2.0);
    EXPECT_EQ(chainOf(pDim.get()), (std::vector<std::string>{"1000:DSTYLE", "1002:{", "1070:40", "1040:2.000000",
                                                               "1002:}"}));
    // The newest pair goes first; a pair set again keeps its place.
    pDim->setDimtxt(0.5);
    // The chain holds 140 and then 40 at this point. Setting 40 again must change 2.0 to 3.0 where
    // it stands and neither move the pair to the front nor add a second one.
    pDim->setDimscale(3.0);
    EXPECT_EQ(chainOf(pDim.get()), (std::vector<std::string>{"1000:DSTYLE", "1002:{", "1070:140", "1040:0.500000",
                                                               "1070:40", "1040:3.000000", "1002:}"}));
    EXPECT_EQ(pDim->getDimscale(), 3.0);

    // Colours as their index: by layer 256, by block 0, a true colour the nearest index.
    struct Colour
    {
        const char* what;
        WzCmColor colour;
        int index;
    };
    WzCmColor byLayer, byBlock, red;
    byLayer.setColorIndex(256);
    byBlock.setColorIndex(0);
    red.setRGB(255, 0, 0);
    for (const Colour& c : {Colour{"by layer", byLayer, 256}, Colour{"by block", byBlock, 0}, Colour{"red", red, 1}})
    {
        // The three colours go to the same dimension, so each one after the first also replaces
        // the value of an existing 176 pair. A pair added behind the old one would show up here as
        // the old index.
        pDim->setDimclrd(c.colour);
        const WzResBufPtr p = getDimVarOverride(pDim.get(), 176);
        // Stops the test on a missing pair, because the next lines read through the pointer.
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(p->typeCode(), 1070) << c.what;
        EXPECT_EQ(p->int16Value(), c.index) << c.what;
    }
    // Flags as 1 and 0, lineweights sign-extended, ids as handle text.
    pDim->setDimsah(1);
    pDim->setDimlwe(-3);
    pDim->setDimltype(m_pDb->continuousLinetypeId());
    EXPECT_EQ(getDimVarOverride(pDim.get(), 173)->int16Value(), 1);
    // As a byte, -3 is 0xFD. Widened without its sign it would be stored as 253 and the getter
    // would no longer give the same lineweight.
    EXPECT_EQ(getDimVarOverride(pDim.get(), 372)->int16Value(), -3);
    EXPECT_EQ(pDim->getDimlwe(), -3);
    const WzResBufPtr pHandle = getDimVarOverride(pDim.get(), 345);
    EXPECT_EQ(pHandle->typeCode(), 1005);
    // The pair holds text only, so the getter has to find the object of that handle again to give
    // back an equal id.
    EXPECT_EQ(pDim->getDimltype(), m_pDb->continuousLinetypeId());
}

TEST_F(DimensionOverrideSettersTest, ArrowSettersReplaceTheNamedPair)
{
    const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
    // The group starts with the arrow given by name under code 5, the form that the setter has to
    // replace with a handle pair.
    setChain(pDim.get(), {str(u"DSTYLE"), str(u"{", 1002), i16(5), str(u"_Dot"), str(u"}", 1002)});
    pDim->setDimblk(WzDbObjectId());
    const std::vector<std::string> chain = chainOf(pDim.get());
    ASSERT_EQ(chain.size(), 5u);
    // The count stays at five because the 5 pair goes out as the 342 pair comes in. A null id is
    // still written, as handle "0", so a pair for "no block" differs from having no pair.
    EXPECT_EQ(chain[2], "1070:342");
    EXPECT_EQ(chain[3], "1005:0");
    EXPECT_FALSE(getDimVarOverride(pDim.get(), 5));
}

TEST_F(DimensionOverrideSettersTest, RemovalStopsAtTheGroupEndAndRefusesAForeignItemInACodePlace)
{
    struct Case
    {
        const char* what;
        std::function<void(WzDbObject*)> make;
        int code;
        // Picks the branch of the loop below; "69" marks the row that must throw eBadDxfSequence
        // and not return at all.
        const char* result;  // "removed", "kept" or "69"
    };
    // A group is read in steps of two, a code and then its value. In the third row "x" stands
    // where a code belongs, so the scan fails there and never gets to the 140 behind it. In the
    // fourth the 140 has no value, so it does not count as a pair.
    const Case cases[] = {
        {"a pair of the code",
         [](WzDbObject* p) { setChain(p, {str(u"DSTYLE"), str(u"{", 1002), i16(40), WzResBuf::newDoubleBuffer(1040, 2.0), str(u"}", 1002)}); },
         40, "removed"},
        {"a code the group lacks",
         [](WzDbObject* p) { setChain(p, {str(u"DSTYLE"), str(u"{", 1002), i16(40), WzResBuf::newDoubleBuffer(1040, 2.0), str(u"}", 1002)}); },
         140, "kept"},
        {"a string where a code stands",
         [](WzDbObject* p) { setChain(p, {str(u"DSTYLE"), str(u"{", 1002), str(u"x"), i16(140), str(u"}", 1002)}); },
         140, "69"},
        {"a last code without its value",
         [](WzDbObject* p) { setChain(p, {str(u"DSTYLE"), str(u"{", 1002), i16(140)}); }, 140, "kept"},
        {"no group at all", [](WzDbObject* p) { setChain(p, {str(u"other")}); }, 40, "kept"},
    };
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
        c.make(pDim.get());
        const std::vector<std::string> before = chainOf(pDim.get());
        const std::string expected = c.result;
        if (expected == "69")
        {
            try
            {
                removeDimVarOverride(pDim.get(), c.code);
                // Reached only if the removal returned, so a call that wrongly succeeds is
                // reported too.
                ADD_FAILURE() << c.what;
            }
            catch (const WzError& error)
            {
                EXPECT_EQ(error.code(), eBadDxfSequence) << c.what;
            }
            // The arrow setters run the same removal first: they fail alike.
            EXPECT_THROW(pDim->setDimblk(WzDbObjectId()), WzError) << c.what;
            // Covers both failed calls, the removal and the arrow setter: each must throw before
            // it changes the chain.
            EXPECT_EQ(chainOf(pDim.get()), before) << c.what;
            continue;
        }
        EXPECT_EQ(removeDimVarOverride(pDim.get(), c.code), expected == "removed") << c.what;
        // A removal takes out the code together with its value, so five items become three and the
        // empty group stays. A kept chain has its old length.
        const std::size_t left = expected == "kept" ? before.size() : before.size() - 2;
        EXPECT_EQ(chainOf(pDim.get()).size(), left) << c.what;
    }
}

TEST_F(DimensionOverrideSettersTest, PresenceTestsSeeAPairOfAnyValueKindUpToTheFirstForeignItem)
{
    const WzSmartPtr<WzDbRotatedDimension> pDim = newDimension();
    using Test = bool (*)(const WzDbObject*);
    struct Row
    {
        Test test;
        int code;
    };
    // The codes must differ from row to row, because the loop below decides by the code alone
    // which test may answer yes.
    const Row rows[] = {{hasDimatfitOverride, 289}, {hasDimsoxdOverride, 175}, {hasDimtixOverride, 174},
                        {hasDimtmoveOverride, 279}, {hasDimtoflOverride, 172}, {hasDimclrdOverride, 176},
                        {hasDimclrtOverride, 178},  {hasDimgapOverride, 147},  {hasDimscaleOverride, 40},
                        {hasDimtxstyOverride, 340}, {hasDimtxtOverride, 140},  {hasDimldrblkOverride, 341}};
    // No extended data: none; the entity lookup gives null.
    for (const Row& row : rows) EXPECT_FALSE(row.test(pDim.get())) << row.code;
    // Starts out filled on purpose: the lookup has to clear the pointer when it finds nothing, and
    // a null start could not show that.
    WzResBufPtr pValue = WzResBuf::newInt16Buffer(1070, 1);
    getEntityDimVarOverride(pValue, pDim.get(), 40);
    EXPECT_FALSE(pValue);

    // Each test sees its own code only, whatever the value's kind.
    for (const Row& row : rows)
    {
        setChain(pDim.get(), {str(u"DSTYLE"), str(u"{", 1002), i16(row.code), str(u"wrong kind"), str(u"}", 1002)});
        // Checks every test against every code, twelve by twelve. The value is a string that none
        // of the numeric variables could use, so the tests must look at the code and not at the
        // value.
        for (const Row& other : rows) EXPECT_EQ(other.test(pDim.get()), other.code == row.code) << row.code;
    }
    // Relies on the chain left by the last row of the table, which is 341. A new row added at the
    // end would change what is found here.
    getEntityDimVarOverride(pValue, pDim.get(), 341);
    ASSERT_TRUE(pValue);
    EXPECT_EQ(pValue->stringValue(), WzString(u"wrong kind"));

    // A code last in the chain, and a pair behind a foreign item, are not seen.
    setChain(pDim.get(), {str(u"DSTYLE"), str(u"{", 1002), i16(140)});
    EXPECT_FALSE(hasDimtxtOverride(pDim.get()));
    setChain(pDim.get(), {str(u"DSTYLE"), str(u"{", 1002), str(u"x"), i16(40), WzResBuf::newDoubleBuffer(1040, 2.0),
                          str(u"}", 1002)});
    EXPECT_FALSE(hasDimscaleOverride(pDim.get()));
}
} // namespace dimension_override_setters_test
