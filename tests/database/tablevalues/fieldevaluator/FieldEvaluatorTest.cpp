// The field evaluator module: loading and unloading, the loader's keys,
// formulas against a hand-made table (edge cases and hostile texts),
// variables on a fixed clock, DIESEL, sheet-set and text fields, and the
// fields of a real drawing with and without the module.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "database/fields/WzDbField.h"
#include "database/fields/WzFdFieldEngine.h"
#include "database/fields/WzFdFieldResult.h"
#include "database/curves/WzDbLine.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/objects/WzDbHyperlink.h"
#include "database/summaryinfo/WzDbDatabaseSummaryInfo.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/fieldevaluator/HvFieldEvaluatorModule.h"
#include "database/tablevalues/fieldevaluator/WzEvaluatorBase.h"
#include "database/tablevalues/fieldevaluator/WzFormulaCalculator.h"
#include "database/tablevalues/fieldevaluator/WzFormulaParser.h"
#include "database/tablevalues/fieldevaluator/WzHvEvaluatorLoader.h"
#include "database/tablevalues/fieldevaluator/WzVarEvaluator.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "runtime/host/WzClockHook.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace field_evaluator_test
{
// Keeps the low byte of each character, so it is exact for ASCII text only, which is what the
// expected strings here contain.
std::string narrow(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += static_cast<char>(s.charAt(i));
    return out;
}

WzString wide(const std::string& s) { return WzString(s.c_str(), kCodePageUtf8); }

// 2 March 2021, 14:05:09 local time.
void fixedClock(WzDateTime& out)
{
    // The order is month, day, year.
    out.setCalendarDate(3, 2, 2021);
    out.setTimeOfDay(14, 5, 9, 250);
}

// Gives each test the loaded evaluator module and an empty drawing. Tests put a formula or a field
// code through evaluateCode and compare the Outcome.
class FieldEvaluatorTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        // The entry function is passed directly, so the module is found without a library on disk.
        // If this fails, the fatal ASSERT below ends SetUp and the test body does not run.
        m_pModule = getOrCreateModule(WzString(HvFieldEvaluatorModule::kModuleName), &wzFieldEvaluatorModuleEntry);
        ASSERT_NE(m_pModule, nullptr);
        m_pDb = newDrawing();
    }
    void TearDown() override
    {
        // Teardown reverses SetUp: the drawing is released while the module is still loaded, then
        // the module goes, then the base fixture.
        m_pDb = nullptr;
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker())
            pLinker->unloadModule(WzString(HvFieldEvaluatorModule::kModuleName));
        DwgLoadFixture::TearDown();
    }

    // A table of 3 rows and 4 columns in model space whose cells hold the
    // values given by (row, column).
    WzDbObjectId addTable(const std::vector<std::tuple<int, int, WzValue>>& cells, std::int32_t rows = 3,
                          std::int32_t columns = 4)
    {
        WzSmartPtr<WzDbTable> pTable = WzDbTable::createObject();
        // The content is set through the implementation object, whose content member takes the new
        // table content directly.
        auto* p = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
        p->content = WzDbTableContent::createObject();
        p->content->setSize(rows, columns);
        // Cells that are not listed stay without a value, which the formula tests use as empty
        // cells.
        for (const auto& [row, column, value] : cells) p->content->setValue(row, column, 0, value);
        // The returned id is valid as long as m_pDb lives. It serves as the owner of formula
        // fields, so that bare names like a1 find this table.
        return m_pDb->addObject(pTable.get(), m_pDb->modelSpaceBlockId());
    }

    // What one evaluation left in the field. When the code is already refused on being set, just
    // status and message are filled.
    struct Outcome
    {
        std::int32_t status = 0;
        WzFieldValue value;
        std::string message;
        std::string text;
    };

    // A field with the code owned by the owner, compiled and evaluated.
    Outcome evaluateCode(const WzString& code, const WzDbObjectId& owner = WzDbObjectId(), std::int32_t context = 0)
    {
        WzDbFieldPtr pNew = WzDbField::createObject();
        const WzDbObjectId id = m_pDb->addObject(pNew.get(), owner);
        // The field is in the drawing before it gets its code, so its owner is already known when
        // the code is compiled and evaluated.
        WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
        auto* pField = static_cast<WzDbField*>(pObject.get());
        pField->setFieldCode(code);
        Outcome out;
        // Setting the code compiles it, and a malformed code fails right here, for example with
        // status 8. Status 1 means not evaluated yet, so it goes on to the evaluation like a
        // success.
        if (pField->evaluationStatus() != WzDbField::kStatusSuccess && pField->evaluationStatus() != 1)
        {
            out.status = pField->evaluationStatus();
            out.message = narrow(pField->evaluationErrorMessage());
            return out;
        }
        // Every context reaches the field.
        pField->setEvaluationOption(63);
        // The context tells the field why it is evaluated. Some variables depend on it: PlotDate
        // has a value with 4 but none with 1.
        pField->evaluate(context);
        out.status = pField->evaluationStatus();
        out.message = narrow(pField->evaluationErrorMessage());
        pField->getValue(out.value);
        // This is the value after the field's format was applied, while out.value holds the raw
        // result.
        out.text = narrow(pField->getFieldCode(WzDbField::kEvaluatedText));
        return out;
    }

    // The table becomes the owner of the field. With a null id the formula has no table, and a
    // plain cell reference fails.
    Outcome formula(const std::string& text, const WzDbObjectId& table)
    {
        return evaluateCode(wide("\\AcExpr " + text), table);
    }

    // Not owned: the pointer is good until TearDown unloads the module by name.
    WzRxModule* m_pModule = nullptr;
    WzDbDatabasePtr m_pDb;
};

TEST_F(FieldEvaluatorTest, LoaderKeysMatchWithoutRegardToCase)
{
    WzFdFieldEngine* pEngine = fieldEngine();
    ASSERT_NE(pEngine, nullptr);
    ASSERT_EQ(pEngine->evaluatorLoaderCount(), 1);
    WzFdFieldEvaluatorLoader* pLoader = pEngine->getEvaluatorLoader(0);
    auto* pVar = dynamic_cast<WzEvaluatorBase*>(pLoader->getEvaluator(WzString(u"acvar")));
    ASSERT_NE(pVar, nullptr);
    // The id keeps its own spelling whatever the case of the key that found it.
    EXPECT_EQ(narrow(pVar->ownId()), "AcVar");
    // Three keys, three distinct instances with one id.
    WzFdFieldEvaluator* p162 = pLoader->getEvaluator(WzString(u"ACVAR.16.2"));
    EXPECT_NE(p162, nullptr);
    EXPECT_NE(p162, pVar);
    // An unlisted version gets null; the lookup does not fall back to the evaluator without a
    // version.
    EXPECT_EQ(pLoader->getEvaluator(WzString(u"AcVar.18.0")), nullptr);
    auto* pExpr = dynamic_cast<WzEvaluatorBase*>(pLoader->getEvaluator(WzString(u"AcExpr.16.2")));
    ASSERT_NE(pExpr, nullptr);
    EXPECT_EQ(narrow(pExpr->ownId()), "AcExpr");
    EXPECT_TRUE(pExpr->dynamicClass()->isDerivedFrom(WzEvaluatorBase::desc()));
    EXPECT_TRUE(pExpr->dynamicClass()->isDerivedFrom(WzFdFieldEvaluator::desc()));
}

TEST_F(FieldEvaluatorTest, FindEvaluatorAnswersTheVersionedId)
{
    WzDbFieldPtr pNew = WzDbField::createObject();
    const WzDbObjectId id = m_pDb->addObject(pNew.get());
    WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
    auto* pField = static_cast<WzDbField*>(pObject.get());
    // The version is part of the evaluator id, so the loader must find the versioned key and hand
    // it back unchanged.
    pField->setFieldCode(WzString(u"\\AcVar.16.2 Author"));
    EXPECT_EQ(narrow(pField->evaluatorId()), "AcVar.16.2");
    WzFdFieldEvaluatorLoader* pLoader = fieldEngine()->getEvaluatorLoader(0);
    WzString found;
    EXPECT_NE(pLoader->findEvaluator(pField, found), nullptr);
    EXPECT_EQ(narrow(found), "AcVar.16.2");
    pField->setFieldCode(WzString(u"plain words"), WzDbField::kTextField);
    // Filled beforehand to prove that a failed search clears the id.
    found = WzString(u"x");
    EXPECT_EQ(pLoader->findEvaluator(pField, found), nullptr);
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(pLoader->findEvaluator(nullptr, found), nullptr);
}

TEST_F(FieldEvaluatorTest, ModuleStartsAndStopsTwice)
{
    auto* pModule = static_cast<HvFieldEvaluatorModule*>(m_pModule);
    WzHvEvaluatorLoader* pFirst = pModule->loader();
    ASSERT_NE(pFirst, nullptr);
    // A second start refuses at the first class and keeps the loader.
    try
    {
        pModule->initApp();
        FAIL() << "a second start must fail";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), 313);
    }
    // The refused start must leave the running state as it was: the same loader, registered once.
    EXPECT_EQ(pModule->loader(), pFirst);
    EXPECT_EQ(fieldEngine()->evaluatorLoaderCount(), 1);
    // A stop removes the loader from the engine and also the class descriptions, so desc() is null
    // until the next start.
    pModule->uninitApp();
    EXPECT_EQ(fieldEngine()->evaluatorLoaderCount(), 0);
    EXPECT_EQ(WzEvaluatorBase::desc(), nullptr);
    try
    {
        pModule->uninitApp();
        FAIL() << "a second stop must fail";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotInitializedYet);
    }
    // A start after a full stop builds everything again. It also leaves the module running, as
    // SetUp had it, for the unload in TearDown.
    pModule->initApp();
    EXPECT_EQ(fieldEngine()->evaluatorLoaderCount(), 1);
    EXPECT_NE(pModule->loader(), nullptr);
}

// --- formulas -----------------------------------------------------------------------------

struct FormulaCase
{
    const char* text;
    // Written to AUNITS before the row runs. It decides how plain numbers given to functions like
    // sin are read.
    int angleUnits;
    std::int32_t type;   // 0: the formula fails (status 64)
    double number;       // long or double
    // 2 marks an angle: asin(0.5), 90d and 100g carry it. The result of ang does not; it is a
    // plain number in radians.
    std::int32_t unitType;
};

TEST_F(FieldEvaluatorTest, FormulasGiveTheirValues)
{
    // A1 is 2, A2 is 3.5, B1 the text 7 with blanks, B2 the length 1'6" = 18 and B3 plain words;
    // A3 and the columns C and D are empty. Ranges skip cells without a number and are clipped to
    // the table, so sum(a1:zzzzz99999999) is 2 + 3.5 + 7 + 18 = 30.5. A single empty cell is not
    // skipped: count(a1,a3) fails, while count(a1:a3) gives 2.
    const WzDbObjectId table =
        addTable({{0, 0, WzValue(std::int32_t(2))}, {1, 0, WzValue(3.5)}, {0, 1, WzValue(WzString(u" 7 "))},
                  {1, 1, WzValue(WzString(u"1'6\""))}, {2, 1, WzValue(WzString(u"words"))}});
    // Powers group from the right: 2^3^2 is 2^9 = 512. A leading minus binds tighter than the
    // power, so -2^2 is 4. Division of whole numbers gives a double, and whole sums wrap at 32
    // bits. round adds a half and goes down, so -2.5 becomes -2, and trunc goes down too, so -2.5
    // becomes -3. The product of two points is the dot product: 4 + 10 + 18 = 32.
    const FormulaCase cases[] = {
        {"1+2*3", 0, WzValue::kDataLong, 7, 0},
        {"(1+2)*3", 0, WzValue::kDataLong, 9, 0},
        {"2^3^2", 0, WzValue::kDataDouble, 512, 0},
        {"-2^2", 0, WzValue::kDataDouble, 4, 0},
        {"2*-3", 0, WzValue::kDataLong, -6, 0},
        {"1-2-3", 0, WzValue::kDataLong, -4, 0},
        {"10/4", 0, WzValue::kDataDouble, 2.5, 0},
        {"7/2", 0, WzValue::kDataDouble, 3.5, 0},
        {"10/0", 0, 0, 0, 0},
        {"pi*2", 0, WzValue::kDataDouble, 6.283185307179586, 0},
        {"2147483647+1", 0, WzValue::kDataLong, -2147483648.0, 0},
        {"round(2.5)", 0, WzValue::kDataDouble, 3, 0},
        {"round(-2.5)", 0, WzValue::kDataDouble, -2, 0},
        {"trunc(-2.5)", 0, WzValue::kDataDouble, -3, 0},
        {"sin(30)", 0, WzValue::kDataDouble, 0.5, 0},
        {"asin(0.5)", 0, WzValue::kDataDouble, 30, 2},
        {"sin(30)", 3, WzValue::kDataDouble, std::sin(30.0), 0},
        {"1'6\"", 0, WzValue::kDataDouble, 18, 0},
        {"90d", 0, WzValue::kDataDouble, 90, 2},
        {"100g", 0, WzValue::kDataDouble, 90, 2},
        {"SUM(A1:A3)", 0, WzValue::kDataDouble, 5.5, 0},
        {"sum(a1)", 0, WzValue::kDataLong, 2, 0},
        {"count(a1)", 0, WzValue::kDataLong, 1, 0},
        {"count(a3)", 0, 0, 0, 0},
        {"count(a1:a3)", 0, WzValue::kDataLong, 2, 0},
        {"count(a1,a3)", 0, 0, 0, 0},
        {"sum(c1:c3)", 0, 0, 0, 0},
        {"average(a1:a2)", 0, WzValue::kDataDouble, 2.75, 0},
        {"sum(a1,b1,3)", 0, WzValue::kDataLong, 12, 0},
        {"b1+1", 0, WzValue::kDataLong, 8, 0},
        {"b2*2", 0, WzValue::kDataDouble, 36, 0},
        {"b3+1", 0, 0, 0, 0},
        {"b3", 0, 0, 0, 0},
        {"$a$1*2", 0, WzValue::kDataLong, 4, 0},
        {"sum(a1:zzzzz99999999)", 0, WzValue::kDataDouble, 30.5, 0},
        {"unknown(1)", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"1+", 0, 0, 0, 0},
        {"(1", 0, 0, 0, 0},
        {"123456789012345678901234567890", 0, 0, 0, 0},
        {"1.0e999", 0, 0, 0, 0},
        {"2^2^2^2^2^2", 0, 0, 0, 0},
        {"[1,2,3]*[4,5,6]", 0, WzValue::kDataDouble, 32, 0},
        {"dist([0,0],[3,4])", 0, WzValue::kDataDouble, 5, 0},
        {"ang([1,1],[1,0])", 0, WzValue::kDataDouble, 0.7853981633974483, 0},
        {"ang([1.0e200,1.0e200],[1.0e200,0])", 0, WzValue::kDataDouble, 0.7853981633974483, 0},
        {"ang([1.0e-5,1.0e-5],[1.0e200,0])", 0, WzValue::kDataDouble, 0.7853981633974483, 0},
        {"object(%<\\_objid 1>%).x", 0, 0, 0, 0},
    };
    for (const FormulaCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // sin(30) stands in two rows for this reason: with 0 the 30 are degrees and give 0.5, with
        // 3 they are radians.
        m_pDb->setAUNITS(static_cast<std::int16_t>(c.angleUnits));
        const Outcome out = formula(c.text, table);
        // For a failing formula just the status counts; the number and unit type of the row are
        // not looked at.
        if (c.type == 0)
        {
            EXPECT_EQ(out.status, 64);
            continue;
        }
        ASSERT_EQ(out.status, 2);
        // The type must be settled before the getter below is chosen. Being fatal, this check also
        // ends the loop, so later rows do not run after a mismatch.
        ASSERT_EQ(out.value.dataType(), c.type);
        const double got = c.type == WzValue::kDataLong ? out.value.longValue() : out.value.doubleValue();
        // The tolerance is relative for large results and stays at 1e-9 for those below 1, where a
        // relative one would shrink towards zero.
        EXPECT_NEAR(got, c.number, 1e-9 * std::max(1.0, std::fabs(c.number)));
        EXPECT_EQ(out.value.unitType(), c.unitType);
    }
    m_pDb->setAUNITS(0);
}

TEST_F(FieldEvaluatorTest, PointFormulasGiveTheirComponents)
{
    // "<" starts an angle in degrees: [3<90] is 3 units along y. A second angle is measured from
    // the z axis, so [2<0<90] lies in the plane at (2, 0, 0). Left-out coordinates are zero, as in
    // [@*1,,5]. vec is end minus start, (4 - 1, 5 - 1) = (3, 4), vec1 scales it to length 1, and
    // ill is the point where two lines cross.
    const struct
    {
        const char* text;
        double x, y, z;
    } cases[] = {
        {"[3<90]", 0, 3, 0},          {"[1,2]", 1, 2, 0},         {"[]", 0, 0, 0},
        {"[@*1,,5]", 1, 0, 5},        {"[1,2,3]*2", 2, 4, 6},     {"[1,2,3]-[1,1,1]", 0, 1, 2},
        {"[2<0<90]", 2, 0, 0},        {"vec([1,1],[4,5])", 3, 4, 0}, {"vec1([0,0],[0,5])", 0, 1, 0},
        {"ill([0,0],[2,2],[0,2],[2,0])", 1, 1, 0}, {"-[1,2,3]", -1, -2, -3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // No owner is needed because these formulas name no cells.
        const Outcome out = formula(c.text, WzDbObjectId());
        ASSERT_EQ(out.status, 2);
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(out.value.getPoint3d(x, y, z));
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
        EXPECT_NEAR(z, c.z, 1e-9);
    }
    // Parallel lines do not meet.
    EXPECT_EQ(formula("ill([0,0],[1,0],[0,1],[1,1])", WzDbObjectId()).status, 64);
}

TEST_F(FieldEvaluatorTest, FormulasNameTablesByHandle)
{
    const WzDbObjectId table = addTable({{0, 0, WzValue(std::int32_t(41))}});
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    const WzDbObjectId line = m_pDb->addObject(pLine.get(), m_pDb->modelSpaceBlockId());
    // The object id inside a formula is the handle in decimal digits, not in the usual
    // hexadecimal.
    auto handleText = [](const WzDbObjectId& id) { return std::to_string(std::uint64_t(id.handleRef())); };
    // Named from a field outside the table.
    Outcome out = formula("table(%<\\_objid " + handleText(table) + ">%).a1+1", WzDbObjectId());
    ASSERT_EQ(out.status, 2);
    EXPECT_EQ(out.value.longValue(), 42);
    // Here the whole expression in parentheses is worked out against the named table: 41 * 2 = 82.
    out = formula("table(%<\\_objid " + handleText(table) + ">%).evaluate(a1*2)", WzDbObjectId());
    ASSERT_EQ(out.status, 2);
    EXPECT_EQ(out.value.longValue(), 82);
    // A line, a missing handle and a number like an address all fail.
    EXPECT_EQ(formula("table(%<\\_objid " + handleText(line) + ">%).a1", WzDbObjectId()).status, 64);
    // The handle is well formed, but the new drawing has no object under it.
    EXPECT_EQ(formula("table(%<\\_objid 999999>%).a1", WzDbObjectId()).status, 64);
    // A line named as the table of an evaluation is no table either: the
    // formula fails, nothing is thrown out of the evaluator.
    EXPECT_EQ(formula("table(%<\\_objid " + handleText(line) + ">%).evaluate(a1)", WzDbObjectId()).status, 64);
    EXPECT_EQ(formula("table(%<\\_objid " + handleText(line) + ">%).evaluate(sum(a1:b2))", WzDbObjectId()).status, 64);
    EXPECT_EQ(formula("table(%<\\_objid 140737488355328>%).a1", WzDbObjectId()).status, 64);
    // This number does not fit in 64 bits, so it must fail and not wrap round to some handle that
    // exists.
    EXPECT_EQ(formula("table(%<\\_objid 99999999999999999999999>%).a1", WzDbObjectId()).status, 64);
    // Without a table a cell reference fails.
    EXPECT_EQ(formula("a1", WzDbObjectId()).status, 64);
}

TEST_F(FieldEvaluatorTest, CellsNamingEachOtherReadStoredValues)
{
    // Two formula cells naming each other: each reads the other's stored
    // value, so the evaluation ends.
    const WzDbObjectId table = addTable({{0, 0, WzValue(std::int32_t(5))}, {0, 1, WzValue(std::int32_t(6))}});
    EXPECT_EQ(formula("b1+1", table).value.longValue(), 7);
    // The 7 from the formula before was not written into the table: a1 still reads as 5, which
    // gives 6.
    EXPECT_EQ(formula("a1+1", table).value.longValue(), 6);
}

TEST_F(FieldEvaluatorTest, HostileFormulasEndWithStatus64)
{
    const WzDbObjectId table = addTable({});
    // The long runs of parentheses, signs and brackets would each cost a recursive parser one
    // level per character, so the depth has to be limited before the stack runs out. The bare
    // range fails because it stands outside a function; inside sum the same range is accepted and
    // clipped. The last text ends in an exponent without digits.
    const std::vector<std::string> texts = {
        std::string(1000000, '('),
        std::string(20000, '-') + "1",
        std::string(20000, '[') + std::string(20000, ']'),
        "a1:zzzzz99999999",
        "sum(" + std::string(30000, '(') + "1",
        std::string(5000, '1') + ".5e",
    };
    for (const std::string& text : texts)
    {
        // Cut to 20 characters, since the longest text has a million.
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_EQ(formula(text, table).status, 64);
    }
    // A long flat formula stays within the stacks and succeeds; one past
    // the length bound fails however simple it is.
    std::string flat = "1";
    // The text grows to 1 + 2 * 30000 = 60,001 characters without any nesting, and its value is
    // 30,001.
    for (int i = 0; i < 30000; ++i) flat += "+1";
    const Outcome out = formula(flat, table);
    ASSERT_EQ(out.status, 2);
    EXPECT_EQ(out.value.longValue(), 30001);
    // Another 6,000 characters make 66,001, which is past the length bound, so the bound lies
    // between the two sizes.
    for (int i = 0; i < 3000; ++i) flat += "+1";
    EXPECT_EQ(formula(flat, table).status, 64);
}

TEST_F(FieldEvaluatorTest, RepeatedRangesStayWithinTheCellBound)
{
    // Each range of a 100 x 100 table names 10,000 cells: one formula may
    // name the whole grid, but not the same range over and over.
    const WzDbObjectId table = addTable({{0, 0, WzValue(std::int32_t(1))}, {99, 99, WzValue(std::int32_t(2))}}, 100, 100);
    Outcome out = formula("sum(a1:cv100)", table);
    ASSERT_EQ(out.status, 2);
    EXPECT_EQ(out.value.longValue(), 3);
    // Cells are counted for each mention: two ranges are 20,000 cells, still allowed, and both
    // corners count twice.
    EXPECT_EQ(formula("count(a1:cv100,a1:cv100)", table).value.longValue(), 4);
    std::string repeated = "sum(a1:cv100";
    // Together with the first range this makes 21 ranges and 210,000 cells, which is over the
    // bound.
    for (int i = 0; i < 20; ++i) repeated += ",a1:cv100";
    EXPECT_EQ(formula(repeated + ")", table).status, 64);
    // As many ranges as the length bound lets through: 70 million cells.
    while (repeated.size() < kMaxFormulaLength - 16) repeated += ",a1:cv100";
    // The loop above stops 16 characters before the length bound, and its last addition has 9, so
    // the closing parenthesis still fits. The failure therefore comes from the number of cells and
    // not from the length.
    EXPECT_EQ(formula(repeated + ")", table).status, 64);
}

// These helpers are plain functions, so the test needs neither the module nor a drawing.
TEST(FormulaCalculatorTest, CellAddressesAndNames)
{
    std::int32_t row = -1, column = -1;
    EXPECT_TRUE(parseFormulaCellAddress(WzString(u"aa10"), row, column));
    // Columns and rows count from zero, and the letters have no zero digit: aa is 1 * 26 + 1 = 27,
    // the column with index 26.
    EXPECT_EQ(column, 26);
    EXPECT_EQ(row, 9);
    // In order: row zero, no letters, an upper-case letter, empty text, and then a column and a
    // row too large for 32 bits. Upper case is refused just at this level; a whole formula accepts
    // SUM(A1:A3).
    for (const char16_t* bad : {u"a0", u"10", u"A1", u"", u"zzzzzzz1", u"a99999999999"})
        EXPECT_FALSE(parseFormulaCellAddress(WzString(bad), row, column)) << narrow(WzString(bad));
    EXPECT_EQ(narrow(formulaCellName(0, 25)), "z1");
    EXPECT_EQ(narrow(formulaCellName(0, 26)), "aa1");
    EXPECT_EQ(narrow(formulaCellName(0, 27)), "ab1");
    // zz is 26 * 26 + 26 = 702, so index 701 is the last name with two letters and 702 starts with
    // aaa.
    EXPECT_EQ(narrow(formulaCellName(4, 701)), "zz5");
    EXPECT_EQ(narrow(formulaCellName(4, 702)), "aaa5");
    double d = 0;
    EXPECT_TRUE(parseFormulaDistance(WzString(u"1'-6 1/2\""), d));
    // The hyphen after the foot mark joins feet and inches and is no minus: 12 + 6 + 0.5 = 18.5.
    EXPECT_DOUBLE_EQ(d, 18.5);
    EXPECT_TRUE(parseFormulaDistance(WzString(u"-3/4"), d));
    EXPECT_DOUBLE_EQ(d, -0.75);
    // A zero denominator is refused and does not give infinity.
    EXPECT_FALSE(parseFormulaDistance(WzString(u"1/0"), d));
    EXPECT_FALSE(parseFormulaDistance(WzString(u"abc"), d));
}

// --- variables ----------------------------------------------------------------------------

TEST_F(FieldEvaluatorTest, VariablesReadTheDrawingAndTheFixedClock)
{
    // The call returns the clock that was set before, which must be put back because the hook
    // outlives this test.
    const WzClockFunction saved = setClockFunction(&fixedClock);
    WzDateTime expected;
    // Filled by the same function as the clock, so both sides turn local time into seconds in the
    // same way and the machine's time zone does not matter.
    fixedClock(expected);
    Outcome out = evaluateCode(WzString(u"\\AcVar DATE"));
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.value.dataType(), WzValue::kDataDate);
    EXPECT_EQ(out.value.dateValue(), expected.toUnixSeconds());
    out = evaluateCode(WzString(u"\\AcVar PlotDate"), WzDbObjectId(), 4);
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.value.dateValue(), expected.toUnixSeconds());
    out = evaluateCode(WzString(u"\\AcVar PlotDate"), WzDbObjectId(), 1);
    EXPECT_EQ(out.status, 2);
    // Outside a plot the date has no value yet, and that counts as success, not as an error.
    EXPECT_EQ(out.value.dataType(), WzValue::kDataUnknown);
    // The checks since the clock was replaced are EXPECT, which carry on after a failure, so this
    // line is still reached.
    setClockFunction(saved);

    m_services.setUserName(WzString(u"drafter"));
    EXPECT_EQ(narrow(evaluateCode(WzString(u"\\AcVar login")).value.stringValue()), "drafter");
    out = evaluateCode(WzString(u"\\AcVar NoSuchVariable"));
    EXPECT_EQ(out.status, 64);
    EXPECT_EQ(out.message, "Variable not supported");
    // A registered variable by name.
    EXPECT_EQ(evaluateCode(WzString(u"\\AcVar LUPREC")).value.longValue(), m_pDb->getLUPREC());
    // Custom properties: a missing key succeeds without a value.
    WzDbDatabaseSummaryInfoPtr pInfo = databaseSummaryInfo(m_pDb.get());
    pInfo->addCustom(WzString(u"Client"), WzString(u"Acme"));
    pInfo->setAuthor(WzString(u"Ann"));
    // The edited information has to be put back into the drawing before the variables below can
    // see it.
    putSummaryInfo(pInfo.get());
    EXPECT_EQ(narrow(evaluateCode(WzString(u"\\AcVar CustomDP.Client")).value.stringValue()), "Acme");
    out = evaluateCode(WzString(u"\\AcVar CustomDP.Missing"));
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.value.dataType(), WzValue::kDataUnknown);
    EXPECT_EQ(narrow(evaluateCode(WzString(u"\\AcVar Author")).value.stringValue()), "Ann");
    // Names with the Lisp prefix are refused like unknown ones.
    EXPECT_EQ(evaluateCode(WzString(u"\\AcVar Lisp.x")).status, 64);
    // The new drawing was not read from a file, and asking for its size must still succeed.
    EXPECT_EQ(evaluateCode(WzString(u"\\AcVar FileSize")).status, 2);
}

TEST_F(FieldEvaluatorTest, PlotOrientationFollowsTheRotation)
{
    // Indexed by the rotation. The value 4 lies past the four known ones and gives an empty text,
    // still with success.
    const char* const names[] = {"Portrait", "Landscape", "Portrait (upside-down)", "Landscape (upside-down)", ""};
    for (int rotation = 0; rotation <= 4; ++rotation)
    {
        {
            // The inner block closes the layout again before the evaluation, which has to read the
            // same layout.
            WzDbObjectPtr pLayout = m_pDb->currentLayoutId().openOrThrow(WzDb::kForWrite);
            auto* pImpl = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(pLayout.get()));
            pImpl->m_rotation = static_cast<std::int16_t>(rotation);
        }
        const Outcome out = evaluateCode(WzString(u"\\AcVar PlotOrientation"));
        EXPECT_EQ(out.status, 2);
        EXPECT_EQ(narrow(out.value.stringValue()), names[rotation]) << rotation;
    }
    // The plot scale: the standard factor, or the custom figures' ratio.
    {
        WzDbObjectPtr pLayout = m_pDb->currentLayoutId().openOrThrow(WzDb::kForWrite);
        auto* pImpl = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(pLayout.get()));
        // The standard factor 0.5 and the custom ratio 1 / 4 = 0.25 differ on purpose, so the
        // result shows which one was used.
        pImpl->m_standardScaleFactor = 0.5;
        pImpl->m_customNumerator = 1.0;
        pImpl->m_customDenominator = 4.0;
        pImpl->m_styleSheet = WzString(u"mono.ctb");
    }
    EXPECT_DOUBLE_EQ(evaluateCode(WzString(u"\\AcVar PlotScale")).value.doubleValue(), 0.5);
    EXPECT_EQ(narrow(evaluateCode(WzString(u"\\AcVar PlotStyleTable")).value.stringValue()), "mono.ctb");
    {
        WzDbObjectPtr pLayout = m_pDb->currentLayoutId().openOrThrow(WzDb::kForWrite);
        auto* pImpl = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(pLayout.get()));
        // With the flag cleared PlotScale must change to numerator over denominator, though the
        // standard factor is still stored.
        pImpl->m_plotFlags = std::int16_t(pImpl->m_plotFlags & ~WzDbPlotSettingsImpl::kUseStandardScale);
    }
    EXPECT_DOUBLE_EQ(evaluateCode(WzString(u"\\AcVar PlotScale")).value.doubleValue(), 0.25);
}

TEST_F(FieldEvaluatorTest, HyperlinkCodes)
{
    // A name of its own that begins with "\href " shows the display-name part.
    Outcome out = evaluateCode(WzString(u"\\AcVar \\href \"http://x#view#Shown#3\"."));
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(narrow(out.value.stringValue()), "Shown");
    // With two parts there is no display name: the text is empty, but the field succeeds.
    out = evaluateCode(WzString(u"\\AcVar \\href \"a#b\"."));
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(narrow(out.value.stringValue()), "");
    // An empty name with a "\href" code sets the field's hyperlink, whose
    // display text is then the value.
    WzDbFieldPtr pNew = WzDbField::createObject();
    const WzDbObjectId id = m_pDb->addObject(pNew.get());
    {
        WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
        auto* pField = static_cast<WzDbField*>(pObject.get());
        // The two blanks after AcVar leave the variable name empty, so \href is read as an option
        // of the field and not as a name.
        pField->setFieldCode(WzString(u"\\AcVar  \\f \"%tc1\" \\href \"http://x#view#Shown#3\" "));
        // The field already counts as successful once its code is set, before evaluate is called.
        EXPECT_EQ(pField->evaluationStatus(), 2);
        pField->evaluate(0);
        EXPECT_EQ(pField->evaluationStatus(), 2);
        WzFieldValue value;
        pField->getValue(value);
        EXPECT_EQ(narrow(value.stringValue()), "Shown");
    }
    // The link is looked up on the field object itself, opened again by its id after the block
    // above has closed it.
    const WzDbHyperlinkCollectionPtr pLinks = static_cast<WzDbEntityHyperlinkPE*>(wzEntityHyperlinkPE())
                                                  ->hyperlinksOf(id.openOrThrow(WzDb::kForRead).get(), false);
    ASSERT_EQ(pLinks->count(), 1u);
    EXPECT_EQ(narrow(pLinks->item(0).name()), "http://x");
    EXPECT_EQ(narrow(pLinks->item(0).location()), "view");
    // The option form is strict about its four parts. These texts have no link at all, three parts
    // instead of four, a quote that is not closed, and a lone quote. Each is refused when the code
    // is set, so evaluateCode returns before any evaluation.
    for (const char16_t* bad : {u"\\AcVar  \\f \"x\" \\href", u"\\AcVar  \\f \"x\" \\href \"a#b#c\" ",
                                u"\\AcVar  \\f \"x\" \\href \"a#b#c#1", u"\\AcVar  \\f \"x\" \\href \""})
    {
        out = evaluateCode(WzString(bad));
        EXPECT_EQ(out.status, 8) << narrow(WzString(bad));
        EXPECT_EQ(out.message, "Hyperlink field must be of the form \"\\AcVar \\href \"link#view#displayname#flags\"\"");
    }
    // Without a hyperlink an empty name succeeds with an empty text.
    out = evaluateCode(WzString(u"\\AcVar  \\f \"%tc1\""));
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(narrow(out.value.stringValue()), "");
}

TEST_F(FieldEvaluatorTest, UnitFormatsAreCompleted)
{
    // The four settings all differ, so each completed format shows which one it was filled from.
    m_pDb->setLUNITS(4);
    m_pDb->setLUPREC(3);
    m_pDb->setAUNITS(1);
    m_pDb->setAUPREC(2);
    // Code 6 for lengths and 5 for angles stand for the drawing's own units: %lu6 becomes %lu4%pr3
    // and %au5 becomes %au1%pr2. A missing precision is inserted right behind the unit code,
    // before text such as " ft". The empty format gets fixed values that do not come from the
    // drawing, and %sn is left alone.
    const struct
    {
        const char16_t* format;
        const char* expected;
    } cases[] = {
        {u"", "%lu2%pr6"},        {u"%lu6", "%lu4%pr3"},      {u"%au5", "%au1%pr2"},
        {u"%sn", "%sn"},          {u"x%lu", "x%lu%pr3"},      {u"%lu2 ft", "%lu2%pr3 ft"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(narrow(completeUnitFormat(WzString(c.format), m_pDb.get())), c.expected) << c.expected;
    // "q0" takes the drawing's units, "q1" the alternate dimension units.
    m_pDb->setLUNITS(2);
    m_pDb->setLUPREC(1);
    m_pDb->setDIMALTU(2);
    m_pDb->setDIMALTD(3);
    // Chosen so that the precisions tell the two settings apart: one decimal rounds 0.26 to 0.3,
    // three alternate decimals give 0.260.
    m_pDb->setTEXTSIZE(0.26);
    EXPECT_EQ(evaluateCode(WzString(u"\\AcVar TEXTSIZE \\f \"q0\"")).text, "0.3");
    EXPECT_EQ(evaluateCode(WzString(u"\\AcVar TEXTSIZE \\f \"q1\"")).text, "0.260");
}

// --- DIESEL, sheet sets, text ------------------------------------------------------------

TEST_F(FieldEvaluatorTest, DieselFieldsNeverReadTheEnvironment)
{
    Outcome out = evaluateCode(WzString(u"\\AcDiesel $(getenv,HOME)"));
    EXPECT_EQ(out.status, 2);
    // The lookup gives an empty text and still succeeds, so a drawing cannot show the user's
    // environment in a field.
    EXPECT_EQ(narrow(out.value.stringValue()), "");
    out = evaluateCode(WzString(u"\\AcDiesel $(+,1,2)"));
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(narrow(out.value.stringValue()), "3");
    out = evaluateCode(WzString(u"\\AcDiesel "));
    EXPECT_EQ(out.status, 2);
}

TEST_F(FieldEvaluatorTest, SheetSetFieldsStayNotEvaluated)
{
    Outcome out = evaluateCode(WzString(u"\\AcSm Sheet.Number"));
    // A well-formed code passes compilation, but its evaluation leaves it at status 1, unlike the
    // missing dot below, which is refused with 8 when the code is set.
    EXPECT_EQ(out.status, 1);
    out = evaluateCode(WzString(u"\\AcSm NoDot"));
    EXPECT_EQ(out.status, 8);
    EXPECT_EQ(out.message, "Sheetset field code must contain a dot.");
    // Split at the last full stop; an empty component is not stored, so the
    // evaluation fails.
    WzDbFieldPtr pNew = WzDbField::createObject();
    const WzDbObjectId id = m_pDb->addObject(pNew.get());
    WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
    auto* pField = static_cast<WzDbField*>(pObject.get());
    // The dot in the version belongs to the evaluator id and takes no part in the split of
    // Set.Sheet.Title.
    pField->setFieldCode(WzString(u"\\AcSm.16.2 Set.Sheet.Title"));
    EXPECT_EQ(narrow(pField->getData(WzString(u"SheetSetCompName")).stringValue()), "Set.Sheet");
    EXPECT_EQ(narrow(pField->getData(WzString(u"SheetSetPropertyName")).stringValue()), "Title");
    EXPECT_EQ(evaluateCode(WzString(u"\\AcSm .Title")).status, 64);
}

TEST_F(FieldEvaluatorTest, FieldsOfARealDrawingKeepTheirTexts)
{
    // The same drawing in both file formats must give the same fields under the same handles.
    for (const char* name : {"/drawings/2000/TS1.dwg", "/drawings/2000/TS1.dxf"})
    {
        SCOPED_TRACE(name);
        WzDbDatabasePtr pDb = read(testdata() + name);
        ASSERT_TRUE(pDb);
        int found = 0, evaluated = 0;
        evaluateFields(pDb.get(), 0, nullptr, nullptr, WzString(), 1, &found, &evaluated);
        // A lower bound is enough: the two text fields checked below each have at least one child
        // field.
        EXPECT_GE(found, 4);
        for (const std::uint64_t handle : {0x14Eull, 0x15Eull})
        {
            WzDbObjectPtr p = pDb->getObjectId(false, WzDbHandle(handle)).openOrThrow(WzDb::kForRead);
            auto* pText = dynamic_cast<WzDbField*>(p.get());
            ASSERT_NE(pText, nullptr);
            // The outer text field succeeds although its child stays not evaluated, and the
            // child's placeholder #### is passed up as its text.
            EXPECT_EQ(pText->evaluationStatus(), 2);
            EXPECT_EQ(narrow(pText->getFieldCode(WzDbField::kEvaluatedText)), "####");
            WzDbObjectPtr pc = pText->getChild(0, WzDb::kForRead);
            auto* pChild = dynamic_cast<WzDbField*>(pc.get());
            ASSERT_NE(pChild, nullptr);
            EXPECT_EQ(pChild->evaluationStatus(), 1);
            EXPECT_EQ(narrow(pChild->getFieldCode(WzDbField::kEvaluatedText)), "####");
        }
    }
}

// Based on the plain drawing fixture, because the SetUp of FieldEvaluatorTest would load the
// module.
class FieldsWithoutModuleTest : public DwgLoadFixture
{
};

TEST_F(FieldsWithoutModuleTest, NothingChangesWithoutTheModule)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    WzFdFieldEngine* pEngine = fieldEngine();
    ASSERT_NE(pEngine, nullptr);
    // The engine exists without the module but has no loader. In a full run this also shows that
    // earlier tests unloaded theirs.
    EXPECT_EQ(pEngine->evaluatorLoaderCount(), 0);
    // Both counters may be null when the caller does not want them.
    evaluateFields(pDb.get(), 0, nullptr, nullptr, WzString(), 1, nullptr, nullptr);
    WzDbObjectPtr p = pDb->getObjectId(false, WzDbHandle(0x14F)).openOrThrow(WzDb::kForRead);
    auto* pChild = dynamic_cast<WzDbField*>(p.get());
    ASSERT_NE(pChild, nullptr);
    // The text stored in the file must survive an evaluation that finds no evaluator.
    EXPECT_EQ(narrow(pChild->getFieldCode(WzDbField::kEvaluatedText)), "####");
    // This is a different status from the 1 that the child fields of this drawing have when the
    // module is loaded.
    EXPECT_EQ(pChild->evaluationStatus(), 4);
}
} // namespace field_evaluator_test
