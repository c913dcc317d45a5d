/*
 * Keeps a named variable as text and converts between that text and int, bool, double and point
 * values. The setValue overloads turn their argument into text and end in setValue(const
 * WzString&), while the typed readings parse m_value afresh on each call and cache nothing.
 * Integers have a digit loop of their own; doubles and points go through leadingNumber.
 * openDictionaryVariable finds or makes a variable under kVariableDictionary, and
 * checkStorableDouble looks in the same dictionary to name a variable whose value it refuses.
 */
#include "database/objects/WzDbDictionaryVar.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/header/WzSysVarErrors.h"
#include "runtime/text/WzNumberFormat.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbDictionaryVar, WzDbObject, AcDbDictionaryVar)
WZ_DB_DEFINE_CREATOR(AcDbDictionaryVar, &WzDbDictionaryVar::pseudoConstructor)

namespace
{
// The open check comes before the cast. The cast holds because the constructor takes only a
// WzDbDictionaryVarImpl.
WzDbDictionaryVarImpl* varImpl(const WzDbDictionaryVar* p)
{
    return static_cast<WzDbDictionaryVarImpl*>(WzDbObject::requireReadOpen(p));
}
// The rows of WzDbDictionaryVar.fields.def as one visit.
#define WZ_ROWS DictionaryVarFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbDictionaryVar.fields.def"
#include "database/filing/WzDbFieldRows.inc"
const char16_t* const kVariableDictionary = u"AcDbVariableDictionary";
// Exclusive bound: 1e100 itself is refused. In fixed notation a value below it has at most 100
// digits before the point.
constexpr double kLargestStoredMagnitude = 1e100;

// The ASCII start of the text (parsing stops at the first other character).
std::string asciiPrefix(const WzString& text)
{
    std::string out;
    for (int i = 0; i < text.getLength() && text.chars()[i] < 0x80; ++i) out += char(text.chars()[i]);
    return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The power of ten of the first significant digit of a plain decimal (digits,
// an optional point, an optional exponent), saturated far beyond the range of
// doubles; 0 for a number without significant digit.
long long decimalMagnitude(const char* first, const char* last)
{
    // Cap for both counters. The exponent can pass it by one more digit at most and stays below
    // 1e10, so neither it nor the final sum overflows a long long.
    constexpr long long kFar = 1000000000LL;
    long long lead = 0;
    bool significant = false, afterPoint = false;
    const char* p = first;
    for (; p < last && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.'); ++p)
    {
        if (*p == '.')
        {
            afterPoint = true;
            continue;
        }
        if (!significant)
        {
            // In 0.00123e5 the two zeros and the 1 after the point each lower lead, giving -3; the
            // exponent 5 then makes the result 2, as in 1.23e2. In 123 the two digits after the
            // first raise lead to 2.
            if (afterPoint) --lead;
            if (*p == '0') continue;
            significant = true;
        }
        else if (!afterPoint)
        {
            if (lead < kFar) ++lead;
        }
    }
    if (!significant) return 0;
    long long exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E'))
    {
        ++p;
        bool negative = false;
        if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';
        for (; p < last && std::isdigit(static_cast<unsigned char>(*p)); ++p)
            if (exponent < kFar) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    return lead + exponent;
}

// The leading decimal number of the text from `at` (blanks skipped, one
// sign); false when there is none. `at` moves past it.
bool leadingNumber(const std::string& text, std::size_t& at, double& value, bool& overflow)
{
    overflow = false;
    std::size_t p = at;
    while (p < text.size() && isSpace(text[p])) ++p;
    bool negative = false;
    // The sign is taken here because from_chars accepts no leading plus. A second sign, as in
    // "+-5", fails the digit test that follows.
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    // Only plain decimal forms: no "inf", "nan" or hexadecimal.
    if (p >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[p])) || text[p] == '.')) return false;
    double v = 0.0;
    const auto r = std::from_chars(text.data() + p, text.data() + text.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
    // Out of range is either too large (refused) or too small, which reads
    // as zero like any other number below the smallest double.
    if (r.ec == std::errc::result_out_of_range)
    {
        // from_chars leaves v unchanged when the result is out of range, so the size is judged
        // from the matched characters, which end at r.ptr: 1e-400 gives -400 and reads as zero,
        // 1e400 gives 400 and sets overflow.
        if (decimalMagnitude(text.data() + p, r.ptr) < 0)
            v = 0.0;
        else
            overflow = true;
    }
    if (!std::isfinite(v)) overflow = true;
    // An overflowing number still counts as read: `at` moves on and the result is true, so callers
    // have to test overflow as well.
    value = negative ? -v : v;
    at = std::size_t(r.ptr - text.data());
    return true;
}

// Decimals beyond the sixth are lost in the text, so 0.0000001 reads back as zero.
WzString fixedText(double value)
{
    return formatDoubleString(value, 'f', 6, 0);
}
} // namespace

WzDbDictionaryVar::WzDbDictionaryVar(WzDbDictionaryVarImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbDictionaryVar> WzDbDictionaryVar::createObject()
{
    return wzCreateObjectWithImpl<WzDbDictionaryVar, WzDbDictionaryVarImpl>();
}

// The creator named to the class macro above; createInstance gets here by way of
// desc()->createObject().
WzRxObjectPtr WzDbDictionaryVar::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzSmartPtr<WzDbDictionaryVar> WzDbDictionaryVar::createInstance()
{
    // desc() is null until the class is registered, so this must be tested before the call through
    // pClass.
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbDictionaryVar>(pClass->createObject().get());
}

WzString WzDbDictionaryVar::value() const
{
    return varImpl(this)->m_value;
}

std::uint8_t WzDbDictionaryVar::schema() const
{
    return varImpl(this)->m_schema;
}

void WzDbDictionaryVar::setSchema(std::uint8_t schema)
{
    requireWriteOpen(true, true);
    static_cast<WzDbDictionaryVarImpl*>(m_pImpl)->m_schema = schema;
}

void WzDbDictionaryVar::setValue(const WzString& value)
{
    requireWriteOpen(true, true);
    static_cast<WzDbDictionaryVarImpl*>(m_pImpl)->m_value = value;
}

void WzDbDictionaryVar::setValue(int value)
{
    // The open check is left to the text overload, which makes it before storing.
    setValue(WzString(std::to_string(value).c_str()));
}

void WzDbDictionaryVar::setValue(bool value)
{
    setValue(WzString(value ? u"1" : u"0"));
}

namespace
{
// Refuses a value the text cannot carry, naming the variable.
void checkStorableDouble(const WzDbDictionaryVar* pVar, double value)
{
    // The normal exit. Everything after it only gathers the variable's name for the error.
    if (std::isfinite(value) && std::fabs(value) < kLargestStoredMagnitude) return;
    WzDbDatabase* pDb = pVar->database();
    if (!pDb) throw WzError(eInvalidInput);
    WzString name;
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
    const WzDbObjectId varDictId = pNamed->getAt(WzString(kVariableDictionary));
    // The name stays empty when the variable dictionary is missing or is of another class; the
    // same error is then thrown without a name.
    if (!varDictId.isNull())
    {
        const WzDbObjectPtr pOpened = varDictId.openOrThrow(WzDb::kForRead);
        if (const WzDbDictionaryPtr pVars = tryCast<WzDbDictionary>(pOpened.get()))
            name = pVars->nameAt(pVar->objectId());
    }
    throw WzError_InvalidSysvarValue(name);
}
} // namespace

void WzDbDictionaryVar::setValue(double value)
{
    requireWriteOpen(true, true);
    checkStorableDouble(this, value);
    setValue(fixedText(value));
}

void WzDbDictionaryVar::setValue(double x, double y)
{
    requireWriteOpen(true, true);
    // Both coordinates are checked before the text is built, so a refused y cannot leave a new x
    // stored. The pair 1.5 and 2 becomes "1.500000;2.000000", which valueAsPoint2d reads back.
    checkStorableDouble(this, x);
    checkStorableDouble(this, y);
    setValue(fixedText(x) + WzString(u";") + fixedText(y));
}

// Reads blanks, one sign and then digits up to the first other character: "12.7" gives 12 and
// "1e3" gives 1, although valueAsDouble reads 1000 there. A text without digits gives 0 and true.
// For an empty text the argument is left untouched.
bool WzDbDictionaryVar::valueAsInt(int& value) const
{
    const WzString& text = varImpl(this)->m_value;
    if (text.isEmpty()) return false;
    const std::string ascii = asciiPrefix(text);
    std::size_t p = 0;
    while (p < ascii.size() && isSpace(ascii[p])) ++p;
    bool negative = false;
    if (p < ascii.size() && (ascii[p] == '+' || ascii[p] == '-')) negative = ascii[p++] == '-';
    std::int64_t v = 0;
    for (; p < ascii.size() && std::isdigit(static_cast<unsigned char>(ascii[p])); ++p)
    {
        v = v * 10 + (ascii[p] - '0');
        // Clamping after each digit keeps v from overflowing however long the text is. The cap is
        // one above the largest int so that a negative number can still reach the smallest:
        // "-99999999999" is held at 2147483648 and becomes -2147483648, while "2147483648" ends as
        // 2147483647.
        if (v > std::int64_t(std::numeric_limits<int>::max()) + 1) v = std::int64_t(std::numeric_limits<int>::max()) + 1;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) v = std::numeric_limits<int>::min();
    value = int(v);
    return true;
}

bool WzDbDictionaryVar::valueAsBool(bool& value) const
{
    // The integer reading stops at the point, so "0.5" is false. Unlike valueAsInt, this sets its
    // argument (to false) even when the text is empty.
    int n = 0;
    const bool any = valueAsInt(n);
    value = any && n != 0;
    return any;
}

bool WzDbDictionaryVar::valueAsDouble(double& value) const
{
    const WzString& text = varImpl(this)->m_value;
    if (text.isEmpty()) return false;
    const std::string ascii = asciiPrefix(text);
    std::size_t at = 0;
    double v = 0.0;
    bool overflow = false;
    // Text without a leading number is a successful reading of 0.0; an overflowing number is a
    // failure that leaves the argument untouched.
    if (!leadingNumber(ascii, at, v, overflow))
    {
        value = 0.0;
        return true;
    }
    if (overflow) return false;
    value = v;
    return true;
}

bool WzDbDictionaryVar::valueAsPoint2d(double& x, double& y) const
{
    const std::string ascii = asciiPrefix(varImpl(this)->m_value);
    std::size_t at = 0;
    bool overflow = false;
    double px = 0.0, py = 0.0;
    if (!leadingNumber(ascii, at, px, overflow) || overflow) return false;
    // After "1.5" `at` is 3, and this steps over whatever character follows. With no character
    // left it becomes 4, past the size of 3, and the next test must catch that before the text is
    // indexed again.
    ++at;  // the separator
    if (at > ascii.size() || !leadingNumber(ascii, at, py, overflow) || overflow) return false;
    // The arguments are written only after both numbers were read, so a failure leaves them as
    // they were.
    x = px;
    y = py;
    return true;
}

const WzRxClass* WzDbDictionaryVar::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

namespace
{
// The variable's filing for its entry points (WzDbFiledClass.h).
struct DictionaryVarFiledClass
{
    using Impl = WzDbDictionaryVarImpl;
    using Rows = DictionaryVarFieldRows;
    static constexpr const char16_t* kMarker = u"DictionaryVariables";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
};
} // namespace

// The four DWG and DXF overrides declared in the header come from this macro, driven by the struct
// above.
WZ_FILED_OBJECT(WzDbDictionaryVar, WzDbObject, DictionaryVarFiledClass)

WzDbDictionaryVarPtr openDictionaryVariable(WzDbDatabase* pDb, const WzString& name, int mode)
{
    // No database gives null in either mode, not an error.
    if (!pDb) return nullptr;
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
    WzDbObjectId varDictId = pNamed->getAt(WzString(kVariableDictionary));
    WzDbDictionaryPtr pVars;
    if (!varDictId.isNull())
    {
        // Both dictionaries are opened for reading at first and only the entry in the requested
        // mode, so changing an existing variable needs no write access to either dictionary.
        pVars = checkedCast<WzDbDictionary>(varDictId.openOrThrow(WzDb::kForRead).get());
        if (WzDbObjectPtr pEntry = pVars->openAt(name, mode)) return checkedCast<WzDbDictionaryVar>(pEntry.get());
    }
    if (mode != WzDb::kForWrite) return nullptr;
    // Only the dictionary about to receive an entry is upgraded: pNamed when the variable
    // dictionary has to be made, otherwise pVars. A failed upgrade throws its own result code
    // before anything is added.
    if (!pVars)
    {
        const WzResult upgraded = pNamed->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
        pVars = WzDbDictionary::createObject();
        pNamed->setAt(WzString(kVariableDictionary), pVars.get());
    }
    else
    {
        const WzResult upgraded = pVars->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
    }
    // The new variable has schema 0 and an empty text, so the typed readings return false until a
    // value is set.
    const WzDbDictionaryVarPtr pVar = WzDbDictionaryVar::createInstance();
    pVars->setAt(name, pVar.get());
    return pVar;
}
