#pragma once
// The validation rules of the header and dimension variable setters. Each
// check throws WzError_InvalidSysvarValue with the variable's name (and the
// bounds, where the rule has them) when it refuses a value. Real-valued rules
// refuse NaN and infinities: a non-finite value is never a valid setting.

#include <cstdint>
#include <limits>

#include "runtime/values/WzDbObjectId.h"

class WzCmColor;
class WzDbDatabase;
class WzDbObject;
class WzString;

inline constexpr double kWzHvMinNormal = std::numeric_limits<double>::min();
inline constexpr double kWzHvMaxReal = std::numeric_limits<double>::max();

namespace WzHvCheck
{
void flag(const char16_t* pName, std::uint8_t value);
// Signed ranges: 8-bit values are compared as signed bytes.
void range(const char16_t* pName, std::uint8_t value, std::int32_t lo, std::int32_t hi);
void range(const char16_t* pName, std::int16_t value, std::int32_t lo, std::int32_t hi);
void range(const char16_t* pName, std::int32_t value, std::int32_t lo, std::int32_t hi);
// Unsigned ranges of 16-bit and 8-bit values.
void urange(const char16_t* pName, std::int16_t value, std::int32_t lo, std::int32_t hi);
void u8range(const char16_t* pName, std::uint8_t value, std::int32_t lo, std::int32_t hi);
// lo <= value <= hi; the error carries the real bounds.
void realRange(const char16_t* pName, double value, double lo, double hi);
// Refused only below lo - tol or above hi + tol; the error carries lo and hi.
void realRangeTol(const char16_t* pName, double value, double lo, double hi, double tol);
void positive(const char16_t* pName, double value);
void notNegative(const char16_t* pName, double value);
void notZero(const char16_t* pName, std::int16_t value);
// 0-4, 32-36, 64-68, 96-100.
void pointMode(const char16_t* pName, std::int16_t value);
// Refuses the colour method None.
void colour(const char16_t* pName, const WzCmColor& value);
// A transparency whose method byte is 3 is refused.
void transparency(const char16_t* pName, std::uint32_t value);
// Refused whatever the value while the database holds annotative objects;
// then 0 or 1.
void annotativeDwg(const WzDbDatabase* pDb, const char16_t* pName, std::uint8_t value);
// Negative values (and non-finite ones) are refused, and any but 0 while
// the current multileader style is annotative.
void mleaderScale(const WzDbDatabase* pDb, const char16_t* pName, double value);
} // namespace WzHvCheck

// Whether an id names a record of one of the database's symbol tables or an
// entry of one of its named dictionaries.
class SysVarIdCheck
{
public:
    enum Table
    {
        kBlockTable,
        kLayerTable,
        kLinetypeTable,
        kTextStyleTable,
        kDimStyleTable,
        kUCSTable,
    };
    enum Dictionary
    {
        kMLineStyleDict,
        kPlotStyleNameDict,
        kTableStyleDict,
        kMLeaderStyleDict,
        kVisualStyleDict,
        kMaterialDict,
        kDetailViewStyleDict,
        kSectionViewStyleDict,
    };

    SysVarIdCheck(const char16_t* pName, const WzDbDatabase* pDb, const WzDbObjectId& id) noexcept
        : m_pName(pName), m_pDb(pDb), m_id(id) {}

    // The table is opened for read (its open failure propagates); an object
    // that is not a symbol table throws WzError_NotThatKindOfClass; an id the
    // table does not hold (the null id included, unless allowed) is refused.
    // The block table also admits its model-space and paper-space blocks, the
    // linetype table its ByLayer and ByBlock linetypes.
    void inSymbolTable(Table table, bool allowNull) const;
    // The dictionary is looked up without being created: a drawing without it
    // holds no entry the id could name, so the id is refused.
    void inDictionary(Dictionary dictionary, bool allowNull) const;

private:
    [[noreturn]] void refuse() const;

    const char16_t* m_pName;
    const WzDbDatabase* m_pDb;
    WzDbObjectId m_id;
};

class SysVarLineWeightCheck
{
public:
    SysVarLineWeightCheck(const char16_t* pName, const WzDbDatabase* /*pDb*/, std::int32_t value) noexcept
        : m_pName(pName), m_value(value) {}
    // The 24 standard lineweights; -1, -2 and -3 too unless onlyRealWeights.
    void check(bool onlyRealWeights) const;

private:
    const char16_t* m_pName;
    std::int32_t m_value;
};

// Whether a lineweight is one of the standard ones (or -1, -2, -3).
bool wzIsValidLineweight(std::int32_t value, bool onlyRealWeights);

// Refuses an id that is not an entry value of the dictionary (name only).
void validateSysVarDictionaryEntry(const char16_t* pName, const WzDbObjectId& dictionaryId, const WzDbObjectId& id);

// The dictionary classes answer whether an object is a dictionary and whether
// it holds an id as an entry value; they register this at start-up. Without
// it no object counts as a dictionary.
using WzDictionaryHasIdFn = bool (*)(const WzDbObject* pObject, const WzDbObjectId& id, bool& bHasId);
void wzSetDictionaryHasIdHook(WzDictionaryHasIdFn fn) noexcept;
WzDictionaryHasIdFn wzDictionaryHasIdHook() noexcept;
