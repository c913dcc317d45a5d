/*
 * Carries out the operations of a formula: arithmetic, functions, points, cell lookups and
 * aggregates. Operands are pointers to values held by the shared WzFormulaContext, and each result
 * is pushed there too, so operands stay usable while the formula is read. A failed step comes back
 * as null, which the arithmetic turns into a failure again, so calls can be chained without a test
 * between them. Cell names are resolved in the table on top of the context's table stack, or else
 * in the one found through the field's owners. finish comes last and records the value that the
 * evaluator reads as the result.
 */
#include "database/tablevalues/fieldevaluator/WzFormulaCalculator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "database/fields/WzDbField.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/values/WzDbHandle.h"
#include "runtime/errors/WzError.h"

namespace formula_calculator_detail
{
using wzformula::Value;

constexpr double kPi = 3.141592653589793;
// Divisors up to this magnitude count as zero, so 1 / 1e-11 fails instead of giving 1e11.
constexpr double kDivisionThreshold = 1e-10;
// Owner chains come from the drawing: the walk to a field's table is bounded.
constexpr int kMaxOwnerSteps = 256;

bool isLong(Value v) noexcept { return v && v->dataType() == WzValue::kDataLong; }
bool isDouble(Value v) noexcept { return v && v->dataType() == WzValue::kDataDouble; }
bool isNumeric(Value v) noexcept { return isLong(v) || isDouble(v); }
bool isPoint(Value v) noexcept { return v && v->dataType() == WzValue::kDataPoint3d; }
// Tells an empty cell from one that holds zero: the first has no value, the second has.
bool hasValue(const WzFieldValue& v) noexcept { return v.dataType() != WzValue::kDataUnknown && v.isValid(); }

// Callers check isNumeric first, because whatever is not a long is read as a double.
double numberOf(Value v) { return isLong(v) ? static_cast<double>(v->longValue()) : v->doubleValue(); }

// A null or non-point operand gives the zero vector. vector, unitVector, normal and intersection
// do no type check of their own, so they read such an operand as the origin.
WzGeVector3d vectorOf(Value v)
{
    double x = 0.0, y = 0.0, z = 0.0;
    if (isPoint(v)) v->getPoint3d(x, y, z);
    return WzGeVector3d(x, y, z);
}

// 32-bit wrap-around without signed overflow.
std::int32_t wrap(std::uint32_t value) noexcept { return static_cast<std::int32_t>(value); }

Value pushLong(WzFormulaContext& c, std::int32_t value, std::int32_t unitType)
{
    WzFieldValue v(value);
    v.setUnitType(unitType);
    return c.push(v);
}

Value pushDouble(WzFormulaContext& c, double value, std::int32_t unitType)
{
    WzFieldValue v(value);
    v.setUnitType(unitType);
    return c.push(v);
}

Value pushPoint(WzFormulaContext& c, const WzGeVector3d& p, std::int32_t unitType)
{
    WzFieldValue v(p.x, p.y, p.z);
    v.setUnitType(unitType);
    return c.push(v);
}

// A unit survives when both operands carry the same one: 1 and 1 give 1, while 1 and 2 give 0.
std::int32_t sameUnit(Value a, Value b) noexcept { return a->unitType() == b->unitType() ? a->unitType() : 0; }
// Stricter than sameUnit: a long and a double lose their unit even when it is the same.
std::int32_t sameKindAndUnit(Value a, Value b) noexcept
{
    return a->dataType() == b->dataType() && a->unitType() == b->unitType() ? a->unitType() : 0;
}

// --- tables -------------------------------------------------------------------

WzSmartPtr<WzDbTable> openTable(const WzDbObjectId& id)
{
    if (id.isNull()) return nullptr;
    WzDbObjectPtr p = id.open(WzDb::kForRead);
    // An object of another class gives a null table here, not an error, unlike in
    // openTableOrThrow.
    return WzSmartPtr<WzDbTable>(dynamic_cast<WzDbTable*>(p.get()));
}

// A table named on the table stack must be one.
WzSmartPtr<WzDbTable> openTableOrThrow(const WzDbObjectId& id)
{
    if (id.isNull()) return nullptr;
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
    auto* pTable = dynamic_cast<WzDbTable*>(p.get());
    // cellOfCurrentTable, cellRange and aggregate let this error pass; WzExprEvaluator::evaluate
    // catches it around the whole parse.
    if (!pTable) throw WzError(eNotThatKindOfClass);
    return WzSmartPtr<WzDbTable>(pTable);
}

// Tries three sources in order: the top of the table stack, the nearest table among the field's
// owners below a block, and the table that inserts the field's anonymous block. A stack that is
// not empty decides alone, even with a null id on top, so a failed pushTable leads to no table and
// not to the field's own one.
WzSmartPtr<WzDbTable> currentTable(WzFormulaContext& c)
{
    if (!c.tables.empty()) return openTableOrThrow(c.tables.back());
    if (!c.field) return nullptr;
    // No host hook is ever attached: the table is found from the field's owners.
    const WzDbObjectId fieldOwner = c.field->ownerId();
    std::unordered_set<std::uint64_t> visited;
    WzDbObjectId id = fieldOwner;
    for (int step = 0; step < kMaxOwnerSteps && !id.isNull(); ++step)
    {
        // Meeting the same stub twice means that the owner chain loops, so the walk ends there.
        if (!visited.insert(reinterpret_cast<std::uintptr_t>(id.stub())).second) break;
        WzDbObjectPtr p = id.open(WzDb::kForRead);
        if (!p) break;
        // A block record ends this search without a result; the second walk looks at the block
        // itself.
        if (dynamic_cast<WzDbBlockTableRecord*>(p.get())) break;
        if (auto* pTable = dynamic_cast<WzDbTable*>(p.get())) return WzSmartPtr<WzDbTable>(pTable);
        id = p->ownerId();
    }
    // A field inside the anonymous block of a table: the table inserting it.
    visited.clear();
    // This walk passes the same owners from the start again, so it needs the emptied set; with the
    // old entries it would stop at its first step.
    id = fieldOwner;
    for (int step = 0; step < kMaxOwnerSteps && !id.isNull(); ++step)
    {
        if (!visited.insert(reinterpret_cast<std::uintptr_t>(id.stub())).second) break;
        WzDbObjectPtr p = id.open(WzDb::kForRead);
        if (!p) break;
        if (auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(p.get()))
        {
            const WzString name = pBlock->getName();
            // The name decides whether the block belongs to a table: "*T12" does, "*D3" and "Part"
            // do not.
            if (name.getLength() < 2 || name.charAt(0) != u'*' || name.charAt(1) != u'T') return nullptr;
            WzDbObjectIdArray refs;
            pBlock->getBlockReferenceIds(refs);
            if (refs.isEmpty()) return nullptr;
            // With several references the first one decides. A reference that is no table raises
            // an error here, while a block without references gives null.
            return openTableOrThrow(refs[0]);
        }
        id = p->ownerId();
    }
    return nullptr;
}

std::int32_t tableRows(const WzDbTable* pTable)
{
    const auto* p = static_cast<const WzDbTableImpl*>(WzDbObject::requireReadOpen(pTable));
    // An older table without content has one array entry per row.
    return p->content ? p->content->numRows() : static_cast<std::int32_t>(p->legacyCells.length());
}

std::int32_t tableColumns(const WzDbTable* pTable)
{
    const auto* p = static_cast<const WzDbTableImpl*>(WzDbObject::requireReadOpen(pTable));
    if (p->content) return p->content->numColumns();
    // Row 0 stands for the whole older table; the test for no rows keeps it from being indexed
    // when it does not exist.
    return p->legacyCells.isEmpty() ? 0 : static_cast<std::int32_t>(p->legacyCells[0].length());
}

// The stored value of a cell: the first content with a value (the cached
// values, so two cells naming each other cannot recurse).
WzFieldValue storedCellValue(const WzDbTable* pTable, std::int32_t row, std::int32_t column)
{
    const auto* p = static_cast<const WzDbTableImpl*>(WzDbObject::requireReadOpen(pTable));
    // An address outside the grid gives an empty value and no error. The test also comes before
    // the casts to unsigned below, where a negative index would turn into a huge one.
    if (row < 0 || column < 0 || row >= tableRows(pTable) || column >= tableColumns(pTable)) return WzFieldValue();
    if (p->content)
    {
        const std::int32_t n = p->content->numContents(row, column);
        for (std::int32_t i = 0; i < n; ++i)
        {
            WzFieldValue v(p->content->value(row, column, i));
            if (hasValue(v)) return v;
        }
        return WzFieldValue();
    }
    const WzTableLegacyCell& cell = p->legacyCells[std::uint32_t(row)][std::uint32_t(column)];
    const WzTableLegacyValue& lv = cell.value;
    WzFieldValue v;
    switch (lv.dataType)
    {
    case WzValue::kDataLong: v.setLong(lv.longValue); break;
    case WzValue::kDataDouble: v.setDouble(lv.doubleValue); break;
    case WzValue::kDataString:
        // An empty text sets nothing, so the cell counts as having no value instead of holding an
        // empty string.
        if (!lv.text.isEmpty()) v.setString(lv.text);
        break;
    default:
        // An older cell keeps only its text.
        if (!lv.text.isEmpty()) v.setString(lv.text);
        break;
    }
    if (hasValue(v)) v.setUnitType(lv.unitType);
    return v;
}

// Succeeds when the whole text, apart from blanks and tabs at its ends, is one decimal integer
// that fits 32 bits. " 12 " gives 12, while "12.0" and "3000000000" are refused. out may have been
// written even when the result is false, as with "12.0", where 12 is read before the rest is
// noticed.
bool parseWholeInteger(const std::u16string& text, std::int32_t& out)
{
    std::size_t a = 0, b = text.size();
    while (a < b && (text[a] == u' ' || text[a] == u'\t')) ++a;
    while (b > a && (text[b - 1] == u' ' || text[b - 1] == u'\t')) --b;
    std::string narrow;
    for (std::size_t i = a; i < b; ++i)
    {
        if (text[i] > 0x7F) return false;
        narrow += static_cast<char>(text[i]);
    }
    if (narrow.empty()) return false;
    const char* first = narrow.data();
    // from_chars reads a minus but no plus, so a leading plus is stepped over; a lone "+" leaves
    // nothing and is refused.
    if (*first == '+') ++first;
    if (first == narrow.data() + narrow.size()) return false;
    auto [ptr, ec] = std::from_chars(first, narrow.data() + narrow.size(), out);
    return ec == std::errc() && ptr == narrow.data() + narrow.size();
}

// Gives the form in which a cell takes part in a formula. Numbers, dates and points stay as they
// are, the text "7" becomes the long 7, "1/2" the double 0.5, and "abc" no value. The unit is
// carried over when there is a value to carry it.
WzFieldValue convertCellValue(const WzFieldValue& v)
{
    WzFieldValue out;
    switch (v.dataType())
    {
    case WzValue::kDataLong:
    case WzValue::kDataDouble:
    case WzValue::kDataDate:
    case WzValue::kDataPoint3d: out = v; break;
    case WzValue::kDataString:
    {
        const WzString s = v.stringValue();
        const std::u16string text(s.chars(), std::size_t(s.getLength()));
        std::int32_t n = 0;
        double d = 0.0;
        // The integer test has to come first: parseFormulaDistance would also accept "12", but as
        // a double, and integer sums would be lost.
        if (parseWholeInteger(text, n)) out.setLong(n);
        else if (parseFormulaDistance(s, d)) out.setDouble(d);
        break;
    }
    default: break;
    }
    if (hasValue(out)) out.setUnitType(v.unitType());
    return out;
}

// The converted value of a cell; failing when the reference is no cell
// address, there is no table or the cell has no value.
Value cellValue(WzFormulaContext& c, const WzDbTable* pTable, Value reference)
{
    if (!pTable || !reference || reference->dataType() != WzValue::kDataString) return c.fail();
    std::int32_t row = 0, column = 0;
    if (!parseFormulaCellAddress(reference->stringValue(), row, column)) return c.fail();
    try
    {
        const WzFieldValue stored = storedCellValue(pTable, row, column);
        // An empty cell fails a direct reference, whereas resolveElement passes over it, so a
        // range may have gaps.
        if (!hasValue(stored)) return c.fail();
        // Text that is no number is pushed as an empty value without failing here. Arithmetic on
        // it fails, and the evaluator refuses it as a final result.
        return c.push(convertCellValue(stored));
    }
    catch (const WzError&)
    {
        return c.fail();
    }
}

// A string element of an aggregate read as a cell of the table; false when
// the lookup raised an error. Elements that are not cells give no value.
bool resolveElement(const WzDbTable* pTable, const WzFieldValue& element, WzFieldValue& out)
{
    if (element.dataType() != WzValue::kDataString)
    {
        out = element;
        return true;
    }
    out = WzFieldValue();
    std::int32_t row = 0, column = 0;
    // Without a table a string element gives no value, yet the call succeeds; a count over such
    // elements then gives 0.
    if (!pTable || !parseFormulaCellAddress(element.stringValue(), row, column)) return true;
    try
    {
        const WzFieldValue stored = storedCellValue(pTable, row, column);
        if (hasValue(stored)) out = convertCellValue(stored);
        return true;
    }
    catch (const WzError&)
    {
        return false;
    }
}

// Counts further sequence elements of the formula; false past the bound.
bool holdMoreCells(WzFormulaContext& c, std::size_t more) noexcept
{
    // Subtracting avoids the overflow that adding more to the count could cause. It relies on
    // sequenceCells staying within the bound, which holds here because the addition follows the
    // test.
    if (more > kMaxFormulaCells - c.sequenceCells) return false;
    c.sequenceCells += more;
    return true;
}

// Reads digits into a 64-bit value; false past `limit`.
bool readDigits(const char16_t*& s, const char16_t* end, std::uint64_t limit, std::uint64_t& out)
{
    out = 0;
    const char16_t* start = s;
    while (s < end && *s >= u'0' && *s <= u'9')
    {
        out = out * 10 + std::uint64_t(*s - u'0');
        // Testing after each digit keeps the 64-bit value from overflowing on a long run of
        // digits.
        if (out > limit) return false;
        ++s;
    }
    return s > start;
}
} // namespace formula_calculator_detail

WzFormulaContext::WzFormulaContext(WzDbField* pField) : field(pField)
{
    // Without a field there is no database either: pushObjectHandle then fails, and currentTable
    // finds a table through the stack alone. The angle unit is read once, from the drawing's
    // AUNITS.
    database = pField ? pField->database() : nullptr;
    if (database) angleUnits = database->getAUNITS();
}

const WzFieldValue* WzFormulaContext::push(const WzFieldValue& value)
{
    // Infinite and NaN results are stopped here, which is why the operations do no domain checks
    // of their own: sqrt(-1), log(0) and 1e200 * 1e200 all fail at this point. A point fails if
    // one of its coordinates is not finite.
    if (value.dataType() == WzValue::kDataDouble && !std::isfinite(value.doubleValue())) return fail();
    if (value.dataType() == WzValue::kDataPoint3d)
    {
        double x = 0.0, y = 0.0, z = 0.0;
        value.getPoint3d(x, y, z);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return fail();
    }
    // The address returned is used as an operand after further values have been pushed, so the
    // container must not move its elements when it grows.
    values.push_back(value);
    return &values.back();
}

// A code is kFormulaSin plus the position in the list, so "cos" gives kFormulaSin + 1. The order
// must match the constants callFunction switches on; a name inserted in the middle would shift all
// later codes. The comparison is exact and expects lower case, and 0 means that the name is
// unknown.
int formulaFunctionCode(const char* name) noexcept
{
    static const char* const kNames[] = {"sin",  "cos",  "tan", "asin", "acos", "atan",  "log",   "ln",  "exp",
                                         "sqr",  "sqrt", "r2d", "d2r",  "abs",  "round", "trunc", "sum", "average"};
    for (int i = 0; i < int(sizeof(kNames) / sizeof(kNames[0])); ++i)
        if (std::strcmp(name, kNames[i]) == 0) return kFormulaSin + i;
    return 0;
}

// Reads column letters as a base-26 number with digits 1 to 26, then a row counted from 1, and
// returns both counted from 0. "b3" gives row 2 and column 1; "aa10" gives 1 * 26 + 1 = 27, thus
// column 26, and row 9. Upper-case letters fail, so the text must be in lower case already. row
// and column are written on success alone.
bool parseFormulaCellAddress(const WzString& text, std::int32_t& row, std::int32_t& column)
{
    const char16_t* s = text.chars();
    const char16_t* end = s + text.getLength();
    std::uint64_t col = 0;
    const char16_t* start = s;
    while (s < end && *s >= u'a' && *s <= u'z')
    {
        col = col * 26 + std::uint64_t(*s - u'a' + 1);
        if (col > 0x7FFFFFFFull) return false;
        ++s;
    }
    if (s == start) return false;
    std::uint64_t r = 0;
    if (!formula_calculator_detail::readDigits(s, end, 0x7FFFFFFFull, r)) return false;
    // Rows start at 1, so "a0" is no address and r - 1 stays at 0 or above.
    if (r < 1) return false;
    row = static_cast<std::int32_t>(r - 1);
    column = static_cast<std::int32_t>(col - 1);
    return true;
}

// The inverse of parseFormulaCellAddress, building the letters from the last to the first. For row
// 2 and column 27, n is 28: 27 % 26 = 1 gives "b", then n = 27 / 26 = 1 gives "a" before it, and
// the name is "ab3". The 64-bit steps keep the added 1 from overflowing.
WzString formulaCellName(std::int32_t row, std::int32_t column)
{
    std::u16string letters;
    for (std::int64_t n = std::int64_t(column) + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char16_t(u'a' + (n - 1) % 26));
    WzString name(letters.c_str());
    name += WzString(std::to_string(std::int64_t(row) + 1).c_str(), kCodePageUtf8);
    return name;
}

// Reads a number, a fraction, a mixed number, or feet and inches, where a foot mark turns the
// result into inches. 2'-6 1/2" gives 2 * 12 + 6.5 = 30.5, and 3/4 gives 0.75. Text left over at
// the end makes it fail, and value is written on success alone.
bool parseFormulaDistance(const WzString& text, double& value)
{
    std::string s;
    for (int i = 0; i < text.getLength(); ++i)
    {
        const char16_t ch = text.charAt(i);
        if (ch > 0x7F) return false;
        s += static_cast<char>(ch);
    }
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    };
    auto number = [&](double& out) {
        const char* first = s.data() + i;
        const char* last = s.data() + s.size();
        // No sign, no exponent letters beyond what from_chars reads.
        if (first == last || !(std::isdigit(static_cast<unsigned char>(*first)) || *first == '.')) return false;
        // The fixed format stops before an "e": "1e5" is read as 1, and the rest then fails the
        // test at the end.
        auto [ptr, ec] = std::from_chars(first, last, out, std::chars_format::fixed);
        if (ec != std::errc()) return false;
        i = std::size_t(ptr - s.data());
        return true;
    };
    // A number, or a whole number and a fraction, or a fraction alone.
    auto magnitude = [&](double& out) {
        double a = 0.0;
        if (!number(a)) return false;
        if (i < s.size() && s[i] == '/')
        {
            ++i;
            double b = 0.0;
            // A zero denominator fails before the division, so "1/0" is no distance.
            if (!number(b) || b == 0.0) return false;
            out = a / b;
            return true;
        }
        const std::size_t save = i;
        skipBlanks();
        // After blanks a digit must begin a fraction: "1 1/2" gives 1.5, while "1 2" fails.
        if (i > save && i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        {
            double n = 0.0, d = 0.0;
            if (number(n) && i < s.size() && s[i] == '/')
            {
                ++i;
                if (!number(d) || d == 0.0) return false;
                out = a + n / d;
                return true;
            }
            return false;
        }
        // Goes back to before the blanks, so a foot or inch mark has to follow its number
        // directly.
        i = save;
        out = a;
        return true;
    };
    skipBlanks();
    bool negative = false;
    // The sign is kept aside and applied to the total: -1'6 gives -(12 + 6) = -18, not -12 + 6 =
    // -6.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    double first = 0.0;
    if (!magnitude(first)) return false;
    double result = first;
    if (i < s.size() && s[i] == '\'')
    {
        ++i;
        result = first * 12.0;
        // A hyphen after the foot mark separates and does not negate: 1'-6 gives 18.
        if (i < s.size() && s[i] == '-') ++i;
        skipBlanks();
        if (i < s.size())
        {
            double inches = 0.0;
            if (!magnitude(inches)) return false;
            result += inches;
            if (i < s.size() && s[i] == '"') ++i;
        }
    }
    else if (i < s.size() && s[i] == '"')
        ++i;
    skipBlanks();
    if (i != s.size() || !std::isfinite(result)) return false;
    value = negative ? -result : result;
    return true;
}

namespace wzformula
{
using namespace formula_calculator_detail;

// Codes 0, 1 and 4 take the value as degrees, code 2 as grads, and other codes as radians. 90 with
// code 0 and 100 with code 2 both give pi / 2.
double angleFromDrawingUnits(double value, std::int16_t angleUnits) noexcept
{
    switch (angleUnits)
    {
    case 0:
    case 1:
    case 4: return value * kPi / 180.0;
    case 2: return value * kPi / 200.0;
    default: return value;
    }
}

// The inverse of angleFromDrawingUnits, with the factors 180 / pi and 200 / pi. Both switches must
// group the codes alike, or asin(sin(x)) would come back in another unit.
double angleToDrawingUnits(double radians, std::int16_t angleUnits) noexcept
{
    switch (angleUnits)
    {
    case 0:
    case 1:
    case 4: return radians * 57.29577951308232;
    case 2: return radians * 63.66197723675813;
    default: return radians;
    }
}

Value pushNumber(WzFormulaContext& c, double value, std::int32_t unitType) { return pushDouble(c, value, unitType); }
Value pushInteger(WzFormulaContext& c, std::int32_t value) { return pushLong(c, value, 0); }
Value pushString(WzFormulaContext& c, const WzString& text) { return c.push(WzFieldValue(text)); }

Value pushObjectHandle(WzFormulaContext& c, std::uint64_t handle)
{
    if (!c.database || handle == 0) return c.fail();
    const WzDbObjectId id = c.database->getObjectId(false, WzDbHandle(handle));
    // An unresolved handle fails here and not later, when the id would be opened as a table.
    if (id.isNull()) return c.fail();
    return c.push(WzFieldValue(id));
}

Value negate(WzFormulaContext& c, Value a)
{
    // Subtracting as unsigned avoids signed overflow: -2147483648 has no positive counterpart in
    // 32 bits and comes back unchanged.
    if (isLong(a)) return pushLong(c, wrap(0u - std::uint32_t(a->longValue())), a->unitType());
    if (isDouble(a)) return pushDouble(c, -a->doubleValue(), a->unitType());
    if (isPoint(a)) return pushPoint(c, -vectorOf(a), a->unitType());
    return c.fail();
}

// Two longs stay a long and wrap at 32 bits, so 2147483647 + 1 gives -2147483648, while 2147483647
// + 1.0 gives the double 2147483648. A point can be added to a point but not to a number, and the
// sum has unit 0.
Value add(WzFormulaContext& c, Value a, Value b)
{
    if (!a || !b) return c.fail();
    if (isPoint(a)) return isPoint(b) ? pushPoint(c, vectorOf(a) + vectorOf(b), 0) : c.fail();
    if (!isNumeric(a) || !isNumeric(b)) return c.fail();
    if (isLong(a) && isLong(b))
        return pushLong(c, wrap(std::uint32_t(a->longValue()) + std::uint32_t(b->longValue())), sameUnit(a, b));
    return pushDouble(c, numberOf(a) + numberOf(b), sameKindAndUnit(a, b));
}

// Differs from add in its units: a difference of points keeps the first point's unit, and a long
// and a double keep a unit they share.
Value subtract(WzFormulaContext& c, Value a, Value b)
{
    if (!a || !b) return c.fail();
    if (isPoint(a)) return isPoint(b) ? pushPoint(c, vectorOf(a) - vectorOf(b), a->unitType()) : c.fail();
    if (!isNumeric(a) || !isNumeric(b)) return c.fail();
    if (isLong(a) && isLong(b))
        return pushLong(c, wrap(std::uint32_t(a->longValue()) - std::uint32_t(b->longValue())), sameUnit(a, b));
    return pushDouble(c, numberOf(a) - numberOf(b), sameUnit(a, b));
}

// Two points give their dot product as a number: (1, 2, 3) * (4, 5, 6) gives 4 + 10 + 18 = 32. A
// point and a number, in either order, give the scaled point with the point's unit.
Value multiply(WzFormulaContext& c, Value a, Value b)
{
    if (!a || !b) return c.fail();
    if (isLong(a) && isLong(b))
        return pushLong(c, wrap(std::uint32_t(a->longValue()) * std::uint32_t(b->longValue())), sameUnit(a, b));
    if (isPoint(a) && isPoint(b)) return pushDouble(c, vectorOf(a).dotProduct(vectorOf(b)), 0);
    if (isNumeric(a) && isNumeric(b)) return pushDouble(c, numberOf(a) * numberOf(b), sameKindAndUnit(a, b));
    if (isPoint(a) && isNumeric(b)) return pushPoint(c, vectorOf(a) * numberOf(b), a->unitType());
    if (isNumeric(a) && isPoint(b)) return pushPoint(c, vectorOf(b) * numberOf(a), b->unitType());
    return c.fail();
}

// The quotient of numbers is a double even for two longs, so 7 / 2 gives 3.5. The unit comes from
// the dividend if that is a double or a point; a long dividend gives unit 0.
Value divide(WzFormulaContext& c, Value a, Value b)
{
    if (!isNumeric(b)) return c.fail();
    const double divisor = numberOf(b);
    // The negated comparison lets a NaN divisor fail too, since a comparison with NaN is false.
    if (!(std::fabs(divisor) > kDivisionThreshold)) return c.fail();
    if (isPoint(a)) return pushPoint(c, vectorOf(a) * (1.0 / divisor), a->unitType());
    if (!isNumeric(a)) return c.fail();
    return pushDouble(c, numberOf(a) / divisor, isDouble(a) ? a->unitType() : 0);
}

// The result is a double, so 2 ^ 3 gives 8.0. A negative base with a fractional exponent gives
// NaN, which push refuses.
Value power(WzFormulaContext& c, Value a, Value b)
{
    if (!isNumeric(a) || !isNumeric(b)) return c.fail();
    return pushDouble(c, std::pow(numberOf(a), numberOf(b)), isDouble(a) ? a->unitType() : 0);
}

Value callFunction(WzFormulaContext& c, int code, Value a)
{
    if (!a) return c.fail();
    // The sum of one value is a copy of it with type and unit, so this case precedes the test for
    // a number. The functions below give doubles: abs of the long -3 is 3.0.
    if (code == kFormulaSum) return c.push(*a);
    if (!isNumeric(a)) return c.fail();
    const double x = numberOf(a);
    const std::int16_t units = c.angleUnits;
    switch (code)
    {
    case kFormulaSin: return pushDouble(c, std::sin(angleFromDrawingUnits(x, units)), 0);
    case kFormulaCos: return pushDouble(c, std::cos(angleFromDrawingUnits(x, units)), 0);
    case kFormulaTan: return pushDouble(c, std::tan(angleFromDrawingUnits(x, units)), 0);
    // The inverse functions answer in the drawing's angle unit and mark the value with unit type
    // 2; with degrees asin(1) gives 90.
    case kFormulaAsin: return pushDouble(c, angleToDrawingUnits(std::asin(x), units), 2);
    case kFormulaAcos: return pushDouble(c, angleToDrawingUnits(std::acos(x), units), 2);
    case kFormulaAtan: return pushDouble(c, angleToDrawingUnits(std::atan(x), units), 2);
    case kFormulaLog: return pushDouble(c, std::log10(x), 0);
    case kFormulaLn: return pushDouble(c, std::log(x), 0);
    case kFormulaExp: return pushDouble(c, std::exp(x), 0);
    case kFormulaSqr: return pushDouble(c, x * x, 0);
    case kFormulaSqrt: return pushDouble(c, std::sqrt(x), 0);
    case kFormulaR2d: return pushDouble(c, x / kPi * 180.0, 0);
    case kFormulaD2r: return pushDouble(c, x * kPi / 180.0, 0);
    case kFormulaAbs: return pushDouble(c, std::fabs(x), 0);
    case kFormulaRound:
    {
        const double f = std::floor(x);
        // Halves go up: 2.5 gives 3, and -2.5 with floor -3 and remainder 0.5 gives -2.
        return pushDouble(c, x - f >= 0.5 ? f + 1.0 : f, 0);
    }
    case kFormulaTrunc: return pushDouble(c, std::floor(x), 0);
    case kFormulaAverage: return pushDouble(c, x, 0);
    default: return c.fail();
    }
}

Value distance(WzFormulaContext& c, Value a, Value b)
{
    if (!isPoint(a) || !isPoint(b)) return c.fail();
    return pushDouble(c, (vectorOf(a) - vectorOf(b)).length(), a->unitType());
}

// Takes both points as vectors from the origin and gives the angle between them in radians,
// whatever the drawing's angle unit. (1, 0, 0) and (0, 2, 0) give pi / 2. A vector of almost no
// length has no direction, and the angle is then 0 instead of a failure.
Value angle(WzFormulaContext& c, Value a, Value b)
{
    if (!isPoint(a) || !isPoint(b)) return c.fail();
    const WzGeVector3d u = vectorOf(a), v = vectorOf(b);
    const double lu = u.length(), lv = v.length();
    if (lu <= 1e-10 || lv <= 1e-10) return pushDouble(c, 0.0, 0);
    // Unit vectors first: the dot product of large ones would overflow.
    const double cosine = std::max(-1.0, std::min(1.0, (u / lu).dotProduct(v / lv)));
    // Rounding can put the cosine of parallel vectors slightly above 1, where acos gives NaN; the
    // clamp above prevents that failure.
    return pushDouble(c, std::acos(cosine), 0);
}

// Runs from the first point to the second: (1, 1, 0) and (4, 5, 0) give (3, 4, 0).
Value vector(WzFormulaContext& c, Value a, Value b) { return pushPoint(c, vectorOf(b) - vectorOf(a), 0); }

Value unitVector(WzFormulaContext& c, Value a, Value b)
{
    WzGeVector3d v = vectorOf(b) - vectorOf(a);
    // Coinciding points have no direction, so the formula fails before a division by their zero
    // distance.
    if (v.isZeroLength()) return c.fail();
    WzGeStatus status = kGeOk;
    v.normalize(WzGeSettings::defaultTolerance, status);
    if (status != kGeOk) return c.fail();
    return pushPoint(c, v, 0);
}

// Gives a unit vector at right angles to the line from a to b; which of the possible ones is up to
// perpVector. An error raised by the geometry code becomes an ordinary failure.
Value normal(WzFormulaContext& c, Value a, Value b)
{
    const WzGeVector3d v = vectorOf(b) - vectorOf(a);
    if (v.isZeroLength()) return c.fail();
    try
    {
        WzGeVector3d n = v.perpVector();
        WzGeStatus status = kGeOk;
        n.normalize(WzGeSettings::defaultTolerance, status);
        if (status != kGeOk) return c.fail();
        return pushPoint(c, n, 0);
    }
    catch (const WzError&)
    {
        return c.fail();
    }
}

// Treats both pairs as endless lines, so the point may lie outside the segments. For
// (0,0,0)-(2,0,0) and (1,-1,0)-(1,1,0), n is (0,0,4) and nn is 16; w is (1,-1,0), its cross
// product with d2 is (0,0,2), so t = 8 / 16 = 0.5 and the point is (1,0,0).
Value intersection(WzFormulaContext& c, Value p1, Value p2, Value p3, Value p4)
{
    const WzGeVector3d a = vectorOf(p1), d1 = vectorOf(p2) - a;
    const WzGeVector3d b = vectorOf(p3), d2 = vectorOf(p4) - b;
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    const WzGeVector3d n = d1.crossProduct(d2);
    const double nn = n.lengthSqrd();
    // The length of n shrinks to zero as the lines become parallel, and nn is a divisor below. The
    // limit grows with the lengths of the two directions but does not fall below the tolerance
    // itself.
    if (d1.isZeroLength() || d2.isZeroLength() || std::sqrt(nn) <= tol * std::max(1.0, d1.length() * d2.length()))
        return c.fail();
    const WzGeVector3d w = b - a;
    // The part of w along n is the distance between the lines; lines that pass each other in space
    // fail here.
    if (std::fabs(w.dotProduct(n)) / std::sqrt(nn) > tol) return c.fail();
    const double t = w.crossProduct(d2).dotProduct(n) / nn;
    return pushPoint(c, a + d1 * t, 0);
}

Value pointXYZ(WzFormulaContext& c, Value x, Value y, Value z)
{
    if (!isNumeric(x) || !isNumeric(y) || !isNumeric(z)) return c.fail();
    return pushPoint(c, WzGeVector3d(numberOf(x), numberOf(y), numberOf(z)), 0);
}

// The angle is in degrees whatever the drawing's angle unit, unlike for sin and cos. Radius 2,
// angle 90 and z 5 give about (0, 2, 5).
Value pointPolar(WzFormulaContext& c, Value r, Value a, Value z)
{
    if (!isNumeric(r) || !isNumeric(a) || !isNumeric(z)) return c.fail();
    const double rad = numberOf(a) * kPi / 180.0;
    return pushPoint(c, WzGeVector3d(numberOf(r) * std::cos(rad), numberOf(r) * std::sin(rad), numberOf(z)), 0);
}

// Both angles are in degrees, a around the z axis and b away from it. With b = 0 the point lies on
// the z axis at height r; r = 2, a = 0 and b = 90 give about (2, 0, 0).
Value pointSpherical(WzFormulaContext& c, Value r, Value a, Value b)
{
    if (!isNumeric(r) || !isNumeric(a) || !isNumeric(b)) return c.fail();
    const double ra = numberOf(a) * kPi / 180.0, rb = numberOf(b) * kPi / 180.0, len = numberOf(r);
    return pushPoint(c,
                     WzGeVector3d(len * std::sin(rb) * std::cos(ra), len * std::sin(rb) * std::sin(ra),
                                  len * std::cos(rb)),
                     0);
}

Value cellOfCurrentTable(WzFormulaContext& c, Value reference)
{
    const WzSmartPtr<WzDbTable> pTable = currentTable(c);
    return cellValue(c, pTable.get(), reference);
}

// Reads from the table given by id and leaves the table stack alone. An id of something else opens
// as a null table, which cellValue fails.
Value cellOfTable(WzFormulaContext& c, Value id, Value reference)
{
    if (!id || id->dataType() != WzValue::kDataObjectId) return c.fail();
    const WzSmartPtr<WzDbTable> pTable = openTable(id->objectIdValue());
    return cellValue(c, pTable.get(), reference);
}

// Pushes an entry on failure too, a null id, so that one popTable matches each pushTable and the
// outer table comes back afterwards. Whether the object really is a table shows later, when
// currentTable opens it.
bool pushTable(WzFormulaContext& c, Value id)
{
    if (!id || id->dataType() != WzValue::kDataObjectId)
    {
        c.tables.push_back(WzDbObjectId());
        c.fail();
        return false;
    }
    c.tables.push_back(id->objectIdValue());
    return true;
}

void popTable(WzFormulaContext& c)
{
    if (!c.tables.empty()) c.tables.pop_back();
}

// Lists the names of the cells between two corners given in either order, row by row: b2 to a1
// gives a1, b1, a2, b2. The values are looked up later, by aggregate.
WzFormulaSequence* cellRange(WzFormulaContext& c, Value from, Value to)
{
    std::int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!from || !to || from->dataType() != WzValue::kDataString || to->dataType() != WzValue::kDataString ||
        !parseFormulaCellAddress(from->stringValue(), r1, c1) || !parseFormulaCellAddress(to->stringValue(), r2, c2))
        return c.fail();
    // A range names at most the cells of the table's grid.
    const WzSmartPtr<WzDbTable> pTable = currentTable(c);
    if (!pTable) return c.fail();
    const std::int32_t rows = tableRows(pTable.get()), columns = tableColumns(pTable.get());
    const std::int32_t rowFirst = std::min(r1, r2), rowLast = std::min(std::max(r1, r2), rows - 1);
    const std::int32_t colFirst = std::min(c1, c2), colLast = std::min(std::max(c1, c2), columns - 1);
    // A range beyond the grid has no cells: with rowFirst 5 and 3 rows, rowLast becomes 2 and the
    // height max(0, -2) = 0. The result is then an empty sequence, not a failure.
    const std::int64_t cells = std::int64_t(std::max(0, rowLast - rowFirst + 1)) * std::max(0, colLast - colFirst + 1);
    if (!holdMoreCells(c, std::size_t(cells))) return c.fail();
    // The context owns the sequence, and the pointer returned stays in use while others are added,
    // as append shows with its two arguments.
    c.sequences.emplace_back();
    WzFormulaSequence& s = c.sequences.back();
    for (std::int32_t r = rowFirst; r <= rowLast; ++r)
        for (std::int32_t k = colFirst; k <= colLast; ++k) s.push_back(WzFieldValue(formulaCellName(r, k)));
    return &s;
}

// Wraps one value so that single arguments and ranges reach aggregate in the same form.
WzFormulaSequence* singleton(WzFormulaContext& c, Value a)
{
    if (!a || !holdMoreCells(c, 1)) return c.fail();
    c.sequences.emplace_back();
    c.sequences.back().push_back(*a);
    return &c.sequences.back();
}

// Copies t to the end of s. The copies count against the bound again, since t stays in the
// context: joining 2 and 3 elements brings the count from 5 to 8. s and t must be different
// sequences, because t is read while s grows.
WzFormulaSequence* append(WzFormulaContext& c, WzFormulaSequence* s, WzFormulaSequence* t)
{
    if (!s || !t || !holdMoreCells(c, t->size())) return c.fail();
    s->insert(s->end(), t->begin(), t->end());
    return s;
}

// Works on the elements that have a value and passes over the rest. Cells with 2, 3.5, "abc" and
// nothing give the sum 5.5, the average 2.75 and the count 2. count also takes values that are no
// numbers, such as points and dates.
Value aggregate(WzFormulaContext& c, Value name, WzFormulaSequence* sequence)
{
    if (!name || !sequence || name->dataType() != WzValue::kDataString) return c.fail();
    const WzSmartPtr<WzDbTable> pTable = currentTable(c);
    const WzString which = name->stringValue();
    const bool isSum = which == u"sum", isAverage = which == u"average", isCount = which == u"count";
    if (!isSum && !isAverage && !isCount) return c.fail();
    std::int32_t counted = 0, numeric = 0, unitType = 0;
    bool longSum = true;
    std::uint32_t longTotal = 0;
    double total = 0.0;
    for (const WzFieldValue& element : *sequence)
    {
        WzFieldValue v;
        if (!resolveElement(pTable.get(), element, v)) return c.fail();
        if (!hasValue(v)) continue;
        const bool number = isNumeric(&v);
        if (isSum)
        {
            // The first value sets the unit and a number with another unit resets it to 0, where
            // it then stays.
            if (counted == 0) unitType = number ? v.unitType() : 0;
            else if (number && v.unitType() != unitType) unitType = 0;
            ++counted;
            if (!number) continue;
            if (longSum && isLong(&v)) longTotal += std::uint32_t(v.longValue());
            else
            {
                // The integer total moves over at the first number that is not a long: 2, 3 and
                // 0.5 give 5.0 and then 5.5. Later longs are added as doubles.
                if (longSum) total = static_cast<double>(wrap(longTotal));
                longSum = false;
                total += numberOf(&v);
            }
        }
        else if (isAverage)
        {
            if (!number) continue;
            ++numeric;
            total += numberOf(&v);
        }
        else
            ++counted;
    }
    if (isSum)
    {
        // A sum without a single value fails, while a count of nothing gives 0.
        if (counted == 0) return c.fail();
        return longSum ? pushLong(c, wrap(longTotal), unitType) : pushDouble(c, total, unitType);
    }
    if (isAverage) return numeric == 0 ? c.fail() : pushDouble(c, total / numeric, 0);
    return pushLong(c, counted, 0);
}

Value objectMember(WzFormulaContext& c, Value, Value) { return c.fail(); }

Value finish(WzFormulaContext& c, Value a)
{
    // A null leaves the result as it was; the evaluator takes a missing result as a failure.
    if (!a) return nullptr;
    c.result = c.push(*a);
    return c.result;
}
} // namespace wzformula
