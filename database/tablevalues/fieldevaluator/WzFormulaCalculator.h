#pragma once
// The operations of formula fields: arithmetic on numbers and points, the
// mathematical and vector functions, point literals, cells of tables, cell
// ranges and the aggregates. The formula parser calls one operation per rule;
// a failing operation clears the context's ok flag and answers null, and the
// parser then abandons the formula.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "database/tablevalues/WzValue.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;
class WzDbField;

using WzFormulaSequence = std::vector<WzFieldValue>;

// Ranges are clipped to a table's grid, but one formula can name the same
// range again and again: the elements of all its sequences together are
// bounded, so a formula's memory stays bounded however large the table is.
inline constexpr std::size_t kMaxFormulaCells = 100000;

// One evaluation of one formula: it owns every value and sequence made while
// the formula is reduced (operands are pointers into these lists).
struct WzFormulaContext
{
    explicit WzFormulaContext(WzDbField* pField);

    const WzFieldValue* result = nullptr;
    int ok = 1;
    WzDbField* field = nullptr;
    // The field's database (null for a field outside any drawing).
    WzDbDatabase* database = nullptr;
    // AUNITS of that database (0 without one).
    std::int16_t angleUnits = 0;
    std::deque<WzFieldValue> values;
    // The tables of the enclosing TABLE(...).EVALUATE(...) constructs.
    std::vector<WzDbObjectId> tables;
    std::deque<WzFormulaSequence> sequences;
    // Elements held by the sequences so far.
    std::size_t sequenceCells = 0;

    // A copy of the value kept in the context; a double or point that is not
    // finite fails instead.
    const WzFieldValue* push(const WzFieldValue& value);
    // Clears the ok flag; answers null for the callers' convenience.
    std::nullptr_t fail() noexcept
    {
        ok = 0;
        return nullptr;
    }
};

// Function codes of callFunction.
enum WzFormulaFunction : int
{
    kFormulaSin = 268,
    kFormulaCos,
    kFormulaTan,
    kFormulaAsin,
    kFormulaAcos,
    kFormulaAtan,
    kFormulaLog,
    kFormulaLn,
    kFormulaExp,
    kFormulaSqr,
    kFormulaSqrt,
    kFormulaR2d,
    kFormulaD2r,
    kFormulaAbs,
    kFormulaRound,
    kFormulaTrunc,
    kFormulaSum,
    kFormulaAverage
};

// The code of a function name (exact, lower case), or 0.
int formulaFunctionCode(const char* name) noexcept;

namespace wzformula
{
using Value = const WzFieldValue*;

Value pushNumber(WzFormulaContext& c, double value, std::int32_t unitType = 0);
Value pushInteger(WzFormulaContext& c, std::int32_t value);
Value pushString(WzFormulaContext& c, const WzString& text);
// An object id from a handle of the field's database; no such object fails.
Value pushObjectHandle(WzFormulaContext& c, std::uint64_t handle);
Value negate(WzFormulaContext& c, Value a);
Value add(WzFormulaContext& c, Value a, Value b);
Value subtract(WzFormulaContext& c, Value a, Value b);
Value multiply(WzFormulaContext& c, Value a, Value b);
Value divide(WzFormulaContext& c, Value a, Value b);
Value power(WzFormulaContext& c, Value a, Value b);
Value callFunction(WzFormulaContext& c, int code, Value a);
Value distance(WzFormulaContext& c, Value a, Value b);
Value angle(WzFormulaContext& c, Value a, Value b);
Value vector(WzFormulaContext& c, Value a, Value b);
Value unitVector(WzFormulaContext& c, Value a, Value b);
Value normal(WzFormulaContext& c, Value a, Value b);
Value intersection(WzFormulaContext& c, Value p1, Value p2, Value p3, Value p4);
Value pointXYZ(WzFormulaContext& c, Value x, Value y, Value z);
// The angle in degrees.
Value pointPolar(WzFormulaContext& c, Value r, Value a, Value z);
Value pointSpherical(WzFormulaContext& c, Value r, Value a, Value b);
Value cellOfCurrentTable(WzFormulaContext& c, Value reference);
Value cellOfTable(WzFormulaContext& c, Value id, Value reference);
bool pushTable(WzFormulaContext& c, Value id);
void popTable(WzFormulaContext& c);
WzFormulaSequence* cellRange(WzFormulaContext& c, Value from, Value to);
WzFormulaSequence* singleton(WzFormulaContext& c, Value a);
WzFormulaSequence* append(WzFormulaContext& c, WzFormulaSequence* s, WzFormulaSequence* t);
Value aggregate(WzFormulaContext& c, Value name, WzFormulaSequence* sequence);
Value objectMember(WzFormulaContext& c, Value id, Value name);
Value finish(WzFormulaContext& c, Value a);

// An angle in drawing angle units to radians, and back.
double angleFromDrawingUnits(double value, std::int16_t angleUnits) noexcept;
double angleToDrawingUnits(double radians, std::int16_t angleUnits) noexcept;
} // namespace wzformula

// A cell address: lower-case letters and decimal digits ("b12" is column 1,
// row 11); false for anything else, and for a row or column beyond 32 bits.
bool parseFormulaCellAddress(const WzString& text, std::int32_t& row, std::int32_t& column);
// The name of a zero-based cell ("aa10" for column 26, row 9).
WzString formulaCellName(std::int32_t row, std::int32_t column);
// A length as a cell or formula writes it: a decimal number, feet and inches
// (1'6", 1'-6 1/2") or a fraction (3/4, 1 3/4), with an optional sign and
// inch mark. False for any other text or a result that is not finite.
bool parseFormulaDistance(const WzString& text, double& value);
