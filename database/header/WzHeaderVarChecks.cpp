/*
 * Tests proposed values of header and dimension variables: an accepted value returns silently, a
 * refused one throws an error carrying the variable's name. Numeric rules are plain comparisons,
 * while id rules find the owning table or dictionary through the database, open it for read and
 * ask it for membership. Dictionary membership is answered by a function pointer held in shared
 * state, which must be registered before a non-null id can pass a dictionary check.
 */
#include "database/header/WzHeaderVarChecks.h"

#include <atomic>
#include <cmath>

#include "database/filing/WzDbFiler.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzCmEntityColor.h"

namespace
{
[[noreturn]] void refuseName(const char16_t* pName)
{
    throw WzError_InvalidSysvarValue(WzString(pName));
}

// The 64-bit parameter holds signed and unsigned 8, 16 and 32-bit values unchanged, so the
// caller's cast alone decides how the bits are read.
void checkIntRange(const char16_t* pName, std::int64_t value, std::int32_t lo, std::int32_t hi)
{
    if (value < lo || value > hi) throw WzError_InvalidSysvarValue(WzString(pName), lo, hi);
}

std::atomic<WzDictionaryHasIdFn> g_dictionaryHasId{nullptr};
} // namespace

namespace WzHvCheck
{
void flag(const char16_t* pName, std::uint8_t value)
{
    checkIntRange(pName, value, 0, 1);
}

void range(const char16_t* pName, std::uint8_t value, std::int32_t lo, std::int32_t hi)
{
    // The byte 0xFF is compared as -1 here and would pass a range of -1 to 1; u8range sees the
    // same byte as 255.
    checkIntRange(pName, static_cast<std::int8_t>(value), lo, hi);
}

void range(const char16_t* pName, std::int16_t value, std::int32_t lo, std::int32_t hi)
{
    checkIntRange(pName, value, lo, hi);
}

void range(const char16_t* pName, std::int32_t value, std::int32_t lo, std::int32_t hi)
{
    checkIntRange(pName, value, lo, hi);
}

void urange(const char16_t* pName, std::int16_t value, std::int32_t lo, std::int32_t hi)
{
    // A stored -1 is compared as 65535, so bounds above 32767 can be met.
    checkIntRange(pName, static_cast<std::uint16_t>(value), lo, hi);
}

void u8range(const char16_t* pName, std::uint8_t value, std::int32_t lo, std::int32_t hi)
{
    checkIntRange(pName, value, lo, hi);
}

void realRange(const char16_t* pName, double value, double lo, double hi)
{
    // The finite test is needed because NaN compares false with both bounds and would otherwise
    // pass.
    if (!std::isfinite(value) || value < lo || value > hi) throw WzError_InvalidSysvarValue(WzString(pName), lo, hi);
}

void realRangeTol(const char16_t* pName, double value, double lo, double hi, double tol)
{
    // With bounds 0 and 1 and a tolerance of 0.01, 1.005 passes and 1.02 is refused.
    if (!std::isfinite(value) || value < lo - tol || value > hi + tol)
        throw WzError_InvalidSysvarValue(WzString(pName), lo, hi);
}

void positive(const char16_t* pName, double value)
{
    if (!std::isfinite(value) || !(value > 0.0)) refuseName(pName);
}

void notNegative(const char16_t* pName, double value)
{
    // Negative zero passes, since it does not compare less than 0.0.
    if (!std::isfinite(value) || value < 0.0) refuseName(pName);
}

void notZero(const char16_t* pName, std::int16_t value)
{
    if (value == 0) refuseName(pName);
}

void pointMode(const char16_t* pName, std::int16_t value)
{
    // Clearing the two flag bits leaves the base figure: 98 gives 2 and passes, 37 gives 5 and is
    // refused. Any other high bit stays in the base, so 16 is refused, and a negative value stays
    // negative.
    const std::int32_t base = std::int32_t(value) & ~std::int32_t(32 | 64);
    if (base < 0 || base > 4) refuseName(pName);
}

void colour(const char16_t* pName, const WzCmColor& value)
{
    if (value.colorMethod() == WzCmEntityColor::kNone) refuseName(pName);
}

void transparency(const char16_t* pName, std::uint32_t value)
{
    // Only the top byte counts: 0x03000000 and 0x030000FF are both refused.
    if ((value >> 24) == 3) refuseName(pName);
}

void annotativeDwg(const WzDbDatabase* pDb, const char16_t* pName, std::uint8_t value)
{
    // Without a database only the range test below applies.
    if (pDb && pDb->impl()->m_annotationCounter > 0) refuseName(pName);
    range(pName, value, 0, 1);
}

void mleaderScale(const WzDbDatabase* pDb, const char16_t* pName, double value)
{
    if (!std::isfinite(value) || value < 0.0) refuseName(pName);
    // An annotative current style scales by the annotation scale: only 0.
    if (!pDb || value == 0.0) return;
    // The style is consulted only for a non-zero scale. If the cast gives null, because the object
    // is of another class or the pointer is null, the value is accepted.
    const WzDbObjectPtr pObject = pDb->getCMLEADERSTYLE().open(WzDb::kForRead);
    if (const auto* pStyle = dynamic_cast<const WzDbMLeaderStyle*>(pObject.get()))
        if (pStyle->annotative()) refuseName(pName);
}
} // namespace WzHvCheck

// ------------------------------------------------------------------ SysVarIdCheck

void SysVarIdCheck::refuse() const
{
    refuseName(m_pName);
}

void SysVarIdCheck::inSymbolTable(Table table, bool allowNull) const
{
    if (m_id.isNull())
    {
        if (allowNull) return;
        refuse();
    }
    // From here on the database must not be null; a null id has already returned or thrown without
    // touching it.
    const WzDbDatabaseImpl* pDbImpl = m_pDb->impl();
    WzDbObjectId tableId;
    switch (table)
    {
    case kBlockTable: tableId = pDbImpl->m_blockTableId; break;
    case kLayerTable: tableId = pDbImpl->m_layerTableId; break;
    case kLinetypeTable: tableId = pDbImpl->m_linetypeTableId; break;
    case kTextStyleTable: tableId = pDbImpl->m_textStyleTableId; break;
    case kDimStyleTable: tableId = pDbImpl->m_dimStyleTableId; break;
    case kUCSTable: tableId = pDbImpl->m_ucsTableId; break;
    }
    // A drawing without the table has no record the id could name.
    if (tableId.isNull()) refuse();
    const WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForRead);
    // Membership settles the usual case; the ids below are compared only after the table has
    // denied holding the record.
    if (checkedCast<WzDbSymbolTable>(pTable.get())->has(m_id)) return;
    // The database's own model-space block and default linetypes count too.
    if (table == kBlockTable && (m_id == pDbImpl->m_modelSpaceId || m_id == pDbImpl->m_filedPaperSpaceBlockId)) return;
    if (table == kLinetypeTable && (m_id == pDbImpl->m_linetypeByLayerId || m_id == pDbImpl->m_linetypeByBlockId))
        return;
    refuse();
}

void SysVarIdCheck::inDictionary(Dictionary dictionary, bool allowNull) const
{
    if (m_id.isNull())
    {
        if (allowNull) return;
        refuse();
    }
    const WzDbDatabaseImpl* pDbImpl = m_pDb->impl();
    WzDbObjectId dictId;
    switch (dictionary)
    {
    case kMLineStyleDict: dictId = pDbImpl->m_mlineStyleDictId; break;
    case kPlotStyleNameDict: dictId = pDbImpl->m_plotStyleNameDictId; break;
    case kTableStyleDict: dictId = pDbImpl->m_tableStyleDictId; break;
    case kMLeaderStyleDict: dictId = pDbImpl->m_mleaderStyleDictId; break;
    case kVisualStyleDict: dictId = pDbImpl->m_visualStyleDictId; break;
    case kMaterialDict: dictId = pDbImpl->m_materialDictId; break;
    case kDetailViewStyleDict: dictId = pDbImpl->m_detailViewStyleDictId; break;
    case kSectionViewStyleDict: dictId = pDbImpl->m_sectionViewStyleDictId; break;
    }
    if (dictId.isNull()) refuse();
    // The helper receives the dictionary's id, so its open failure reaches the caller as it is,
    // not as a refusal of the value.
    validateSysVarDictionaryEntry(m_pName, dictId, m_id);
}

void validateSysVarDictionaryEntry(const char16_t* pName, const WzDbObjectId& dictionaryId, const WzDbObjectId& id)
{
    // Callers may reach this function without SysVarIdCheck, so it refuses the null id itself.
    if (id.isNull()) refuseName(pName);
    const WzDbObjectPtr pDict = dictionaryId.openOrThrow(WzDb::kForRead);
    bool bHasId = false;
    // The pointer is loaded once, so the null test and the call use the same function even if
    // another thread replaces the hook meanwhile.
    const WzDictionaryHasIdFn fn = g_dictionaryHasId.load();
    // A missing hook and a hook that answers false end in the same class error; an id that is
    // merely absent gets the variable's name instead.
    if (!fn || !fn(pDict.get(), id, bHasId)) throw WzError_NotThatKindOfClass(pDict->dynamicClass(), nullptr);
    if (!bHasId) refuseName(pName);
}

void wzSetDictionaryHasIdHook(WzDictionaryHasIdFn fn) noexcept
{
    g_dictionaryHasId.store(fn);
}

WzDictionaryHasIdFn wzDictionaryHasIdHook() noexcept
{
    return g_dictionaryHasId.load();
}

// ----------------------------------------------------------- lineweights

bool wzIsValidLineweight(std::int32_t value, bool onlyRealWeights)
{
    // The lineweights are those the DWG index table holds: the standard
    // weights and, unless only those are asked for, -1, -2 and -3.
    if (indexFromLineweight(value) == 255) return false;
    // The only negative values left at this point are -1, -2 and -3, so the sign alone separates
    // them from real weights: -3 passes with onlyRealWeights false and fails with it true.
    return value >= 0 || !onlyRealWeights;
}

void SysVarLineWeightCheck::check(bool onlyRealWeights) const
{
    if (!wzIsValidLineweight(m_value, onlyRealWeights)) refuseName(m_pName);
}
