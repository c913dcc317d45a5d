/*
 * Tests stored header and dimension variables during an audit and reports those that fail. A check
 * in WzHvAudit gets a checker holding the value, its fix value and the database; it returns
 * silently when the value passes, otherwise it hands a validation text and a default text to
 * reportAndFix. The base class words the finding, counts it and tells whether the audit fixes. Id
 * checks take a longer path: their tests throw WzError, which becomes the finding, and a fixing
 * audit then looks up a replacement. The fix value must be settled before the report.
 */
#include "database/header/WzHeaderVarChecker.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/header/WzHeaderVarChecks.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"

namespace
{
// The fix is passed apart from the checker because it is only text here: the caller widens it with
// the same signedness as its range test, so a byte 0xFF is shown as -1 by the signed check and as
// 255 by the unsigned one.
template <class T>
void reportIntRange(HeaderVarChecker<T>& c, std::int32_t lower, std::int32_t upper, std::int32_t fixShown)
{
    c.reportAndFix(auditMessageArgs(c.database(), eNotIntegerRange, int(lower), int(upper)),
                   auditMessageArgs(c.database(), eSetToInteger, int(fixShown)));
}

// Reads the fix value when called, so a check that changes it must call setFixValue first or the
// report shows the old number.
void reportReal(HeaderVarChecker<double>& c, const WzString& validation)
{
    c.reportAndFix(validation, auditMessageArgs(c.database(), eSetToReal, c.fixValue()));
}

// An object of the class (or derived) named by the id; anything else throws.
void requireClass(const WzDbObjectId& id, const char16_t* className)
{
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    if (!isOfClassNamed(pObject.get(), className)) throw WzError(eWrongObjectType);
}

// Runs the tests of an id check; any WzError is one finding, reported with
// "Invalid" and the default text. The fix value is looked up only when the
// audit fixes.
template <class Tests, class Lookup>
void checkIdWith(HeaderVarChecker<WzDbObjectId>& c, const WzString& defaultText, Tests&& tests, Lookup&& lookup)
{
    try
    {
        // Only WzError counts as a finding; an exception of another type leaves the check
        // unreported.
        tests();
        return;
    }
    catch (const WzError&)
    {
    }
    // The look-up may write to the database (standardMlineStyle can add a style), so an audit that
    // only reports must not run it.
    if (c.fixing())
    {
        // A look-up that fails (a damaged style dictionary) leaves the
        // row's own fix value.
        try
        {
            c.setFixValue(lookup());
        }
        catch (const WzError&)
        {
        }
    }
    c.reportAndFix(c.message(eInvalid), defaultText);
}

// Tests membership in the table first and the record's class second. A null id is judged by
// inSymbolTable alone, through allowNull, since there is no record whose class could be tested.
// The lambdas capture by reference, which holds because checkIdWith runs them before it returns.
void checkTableRecord(HeaderVarChecker<WzDbObjectId>& c, SysVarIdCheck::Table table, bool allowNull,
                      const char16_t* recordClass, const WzString& defaultText, WzDbObjectId (*lookup)(WzDbDatabase*))
{
    checkIdWith(
        c, defaultText,
        [&]
        {
            SysVarIdCheck(c.name(), c.database(), c.value()).inSymbolTable(table, allowNull);
            if (!c.value().isNull()) requireClass(c.value(), recordClass);
        },
        [&] { return lookup(c.database()); });
}

// A style kept in a dictionary of the named objects: null is accepted; the
// dictionary is made when missing before a value is looked up in it.
void checkDictionaryEntry(HeaderVarChecker<WzDbObjectId>& c, SysVarIdCheck::Dictionary dictionary,
                          WzDbObjectId (WzDbDatabase::*dictionaryId)(bool), const char16_t* entryClass)
{
    // Leaving here also keeps a null value from creating an empty dictionary.
    if (c.value().isNull()) return;
    checkIdWith(
        c, c.message(eSetToNull),
        [&]
        {
            (c.database()->*dictionaryId)(true);
            // Null is refused here because an accepted null has already returned above.
            SysVarIdCheck(c.name(), c.database(), c.value()).inDictionary(dictionary, false);
            requireClass(c.value(), entryClass);
        },
        [&] { return c.fixValue(); });
}

// Returns the id of the "Standard" multiline style, creating the style when the dictionary has no
// such entry. A dictionary that cannot be opened gives a null id, while a refused upgrade throws,
// which makes checkIdWith keep the row's own fix value.
WzDbObjectId standardMlineStyle(WzDbDatabase* pDb)
{
    const WzDbObjectId dictionaryId = pDb->mlineStyleDictionaryId(true);
    const WzDbObjectPtr pObject = dictionaryId.isNull() ? WzDbObjectPtr() : dictionaryId.open(WzDb::kForRead);
    if (!pObject) return WzDbObjectId();
    const WzSmartPtr<WzDbDictionary> pStyles = checkedCast<WzDbDictionary>(pObject.get());
    const WzString standard(u"Standard");
    WzDbObjectId id = pStyles->getAt(standard);
    if (!id.isNull()) return id;
    // The dictionary was opened for reading, which is enough for the usual case of an existing
    // entry; write access is asked for only before adding one.
    const WzResult upgraded = pStyles->upgradeOpen();
    if (upgraded != eOk) throw WzError(upgraded);
    const WzSmartPtr<WzDbMlineStyle> pStyle = WzDbMlineStyle::createStandard(pDb->byLayerLinetypeId());
    return pStyles->setAt(standard, pStyle.get());
}
} // namespace

// ------------------------------------------------------------------ base

WzHeaderVarCheckerBase::WzHeaderVarCheckerBase(WzDbDatabase* pDb, const char16_t* pName, WzAuditInfo* pAuditInfo,
                                               const WzDbObject* pObject)
    : m_pName(pName), m_pDb(pDb), m_pAuditInfo(pAuditInfo), m_pObject(pObject)
{
}

// A checker given an object reports under that object's description; without one the finding
// belongs to the database header.
WzString WzHeaderVarCheckerBase::nameText() const
{
    return m_pObject ? describeObject(m_pObject) : message(eDatabaseHeader);
}

WzString WzHeaderVarCheckerBase::valueText() const
{
    WzString text;
    // The message itself is the format pattern and the variable's name fills it, so both messages
    // need a place for one string.
    text.format(message(m_pObject ? eStringValue2 : eSystemVariable).chars(), m_pName);
    return text;
}

// False without an audit as well. It changes no counter, so checks can ask it before they report.
bool WzHeaderVarCheckerBase::fixing() const
{
    return m_pAuditInfo && m_pAuditInfo->fixErrors();
}

WzString WzHeaderVarCheckerBase::message(std::uint32_t code) const
{
    return auditMessage(m_pDb, code);
}

// Returns true only when the caller is to store the fix value. An audit that does not fix raises
// the found count by 1, logs the error, leaves the fixed count alone and returns false; without an
// audit nothing is counted or logged.
bool WzHeaderVarCheckerBase::report(const WzString& validation, const WzString& defaultText)
{
    if (!m_pAuditInfo) return false;
    m_pAuditInfo->errorsFound(1);
    m_pAuditInfo->reportError(nameText(), valueText(), validation, defaultText);
    if (!m_pAuditInfo->fixErrors()) return false;
    // Counted before anything is stored, so a caller that gets true must really apply the fix or
    // the totals are wrong.
    m_pAuditInfo->errorsFixed(1);
    return true;
}

// ------------------------------------------------------------------ checks

namespace WzHvAudit
{
void checkBoolean(HeaderVarChecker<std::uint8_t>& c)
{
    // The variable is a whole byte, so 2 to 255 can occur and are findings.
    if (c.value() == 0 || c.value() == 1) return;
    c.reportAndFix(c.message(eInvalid), c.message(c.fixValue() == 0 ? eSetToFalse : eSetToTrue));
}

void checkRangeInt8(HeaderVarChecker<std::uint8_t>& c, std::int32_t lower, std::int32_t upper)
{
    // The byte is read as signed: 255 becomes -1 and passes a range of -1 to 10.
    const std::int32_t value = static_cast<std::int8_t>(c.value());
    if (value >= lower && value <= upper) return;
    reportIntRange(c, lower, upper, static_cast<std::int8_t>(c.fixValue()));
}

void checkRangeUInt8(HeaderVarChecker<std::uint8_t>& c, std::int32_t lower, std::int32_t upper)
{
    // Here the byte stays unsigned, so 255 remains 255 and fails an upper bound of 100.
    const std::int32_t value = c.value();
    if (value >= lower && value <= upper) return;
    reportIntRange(c, lower, upper, c.fixValue());
}

void checkRangeInt16(HeaderVarChecker<std::int16_t>& c, std::int32_t lower, std::int32_t upper)
{
    if (c.value() >= lower && c.value() <= upper) return;
    reportIntRange(c, lower, upper, c.fixValue());
}

void checkRangeUInt16(HeaderVarChecker<std::int16_t>& c, std::int32_t lower, std::int32_t upper)
{
    // The field is a signed 16-bit type but the range is unsigned: a stored -1 is tested as 65535.
    // Without the cast, values from 32768 up would look negative.
    const std::int32_t value = static_cast<std::uint16_t>(c.value());
    if (value >= lower && value <= upper) return;
    reportIntRange(c, lower, upper, static_cast<std::uint16_t>(c.fixValue()));
}

void checkRangeInt32(HeaderVarChecker<std::int32_t>& c, std::int32_t lower, std::int32_t upper)
{
    if (c.value() >= lower && c.value() <= upper) return;
    reportIntRange(c, lower, upper, c.fixValue());
}

void checkRangeDouble(HeaderVarChecker<double>& c, double lower, double upper)
{
    const double v = c.value();
    // Comparisons alone already reject NaN; isfinite also rejects infinity when a bound is itself
    // infinite.
    if (std::isfinite(v) && v >= lower && v <= upper) return;
    reportReal(c, auditMessageArgs(c.database(), eNotRealRange, lower, upper));
}

void checkRangeDoubleTolerant(HeaderVarChecker<double>& c, double lower, double upper)
{
    // The slack is absolute and applies at both ends: for a range of 0 to 1, an excess of 5e-11
    // passes and one of 1e-9 is reported. The message still quotes the exact bounds.
    constexpr double kTolerance = 1e-10;
    const double v = c.value();
    if (std::isfinite(v) && v >= lower - kTolerance && v <= upper + kTolerance) return;
    reportReal(c, auditMessageArgs(c.database(), eNotRealRange, lower, upper));
}

void checkPositive(HeaderVarChecker<double>& c)
{
    checkGreaterThan(c, 0.0);
}

// The limit itself is refused. With the 0.0 passed by checkPositive, 0.0 is reported and any
// finite value above it passes.
void checkGreaterThan(HeaderVarChecker<double>& c, double limit)
{
    const double v = c.value();
    if (std::isfinite(v) && v > limit) return;
    reportReal(c, c.message(eNotPositive));
}

// Unlike checkGreaterThan, the limit itself is accepted.
void checkNotLess(HeaderVarChecker<double>& c, double limit)
{
    const double v = c.value();
    if (std::isfinite(v) && v >= limit) return;
    reportReal(c, c.message(eNotNonNegative));
}

void checkNonZero(HeaderVarChecker<std::int16_t>& c)
{
    if (c.value() != 0) return;
    c.reportAndFix(c.message(eEqualToZero), auditMessageArgs(c.database(), eSetToInteger, int(c.fixValue())));
}

void checkPointDisplayMode(HeaderVarChecker<std::int16_t>& c)
{
    // Bits 0x20 and 0x40 may be combined freely with a base of 0 to 4, so they are masked off
    // first: 35 (0x23) leaves 3 and passes, 37 (0x25) leaves 5 and is reported. The unsigned cast
    // turns negative values into huge ones, so a single comparison refuses them too.
    const std::uint32_t base = static_cast<std::uint32_t>(std::int32_t(c.value()) & ~std::int32_t(0x20 | 0x40));
    if (base <= 4) return;
    c.reportAndFix(c.message(eInvalid), auditMessageArgs(c.database(), eSetToInteger, int(c.fixValue())));
}

void checkColor(HeaderVarChecker<WzCmColor>& c)
{
    // Only the kNone method is refused; the colour's number or name is not examined.
    if (c.value().colorMethod() != WzCmEntityColor::kNone) return;
    c.reportAndFix(c.message(eInvalid),
                   auditMessageArgs(c.database(), eSetToString, formatColorText(c.fixValue()).chars()));
}

void checkLineweight(HeaderVarChecker<std::int32_t>& c, bool onlyRealWeights)
{
    if (wzIsValidLineweight(c.value(), onlyRealWeights)) return;
    c.reportAndFix(c.message(eInvalid), auditMessageArgs(c.database(), eSetToInteger, int(c.fixValue())));
}

void checkTransparency(HeaderVarChecker<std::uint32_t>& c)
{
    // Looks at the top byte alone: 0x03000000 is reported, while 0x02000080 passes whatever its
    // lower bytes hold.
    if ((c.value() >> 24) != 3) return;
    c.reportAndFix(c.message(eInvalid), c.message(eSetToByLayer));
}

void checkFinite(HeaderVarChecker<WzGePoint3d>& c)
{
    const WzGePoint3d& p = c.value();
    // One infinite or NaN coordinate makes the whole point a finding.
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) return;
    WzString fix;
    fix.format(u"(%g,%g,%g)", c.fixValue().x, c.fixValue().y, c.fixValue().z);
    c.reportAndFix(c.message(eInvalid), auditMessageArgs(c.database(), eSetToString, fix.chars()));
}

void checkMLeaderScale(HeaderVarChecker<double>& c)
{
    WzString validation;
    try
    {
        // Shares the test used for setting the variable and takes the exception's description as
        // the validation text. A refused 2.5 gets 0 as its fix, while -1 or NaN is wrong in itself
        // and keeps the row's fix value.
        WzHvCheck::mleaderScale(c.database(), c.name(), c.value());
        return;
    }
    catch (const WzError& e)
    {
        validation = e.description();
    }
    // A scale refused beside an annotative current style is fixed to 0, the
    // one value that goes with it (the default would be refused again).
    if (std::isfinite(c.value()) && c.value() >= 0.0) c.setFixValue(0.0);
    reportReal(c, validation);
}

// Does not use checkIdWith because the report names the cause: an id that won't open, a shape file
// or a style outside the table. An empty validation text means the style passed.
void checkTextStyleId(HeaderVarChecker<WzDbObjectId>& c, bool allowNull)
{
    if (allowNull && c.value().isNull()) return;
    WzString validation;
    try
    {
        const WzDbObjectPtr pObject = c.value().openOrThrow(WzDb::kForRead);
        const WzSmartPtr<WzDbTextStyleTableRecord> pStyle = checkedCast<WzDbTextStyleTableRecord>(pObject.get());
        if (pStyle->isShapeFile()) validation = c.message(eIsShapeFile);
        try
        {
            SysVarIdCheck(c.name(), c.database(), c.value()).inSymbolTable(SysVarIdCheck::kTextStyleTable, allowNull);
        }
        catch (const WzError_InvalidSysvarValue&)
        {
            // Runs after the shape file test and replaces its text, so a shape file outside the
            // table is reported as not in the table.
            validation = c.message(eIsNotInTable);
        }
    }
    catch (const WzError& e)
    {
        validation = e.description();
    }
    if (validation.isEmpty()) return;
    if (c.fixing()) c.setFixValue(c.database()->standardTextStyleId());
    c.reportAndFix(validation, WzString(u"Standard"));
}

void checkLayerId(HeaderVarChecker<WzDbObjectId>& c, bool allowNull)
{
    // The lambda captures nothing, as it has to convert to the plain function pointer that
    // checkTableRecord takes.
    checkTableRecord(c, SysVarIdCheck::kLayerTable, allowNull, u"AcDbLayerTableRecord", WzString(u"0"),
                     [](WzDbDatabase* pDb) { return pDb->layerZeroId(); });
}

void checkLinetypeId(HeaderVarChecker<WzDbObjectId>& c, bool allowNull)
{
    checkTableRecord(c, SysVarIdCheck::kLinetypeTable, allowNull, u"AcDbLinetypeTableRecord", WzString(u"ByLayer"),
                     [](WzDbDatabase* pDb) { return pDb->byLayerLinetypeId(); });
}

void checkDimStyleId(HeaderVarChecker<WzDbObjectId>& c)
{
    // MEASUREMENT chooses only the name shown in the report; the id used as the fix comes from
    // standardDimStyleId. The two must agree for the report to be true.
    const WzString defaultText(c.database()->getMEASUREMENT() == 0 ? u"Standard" : u"ISO-25");
    checkTableRecord(c, SysVarIdCheck::kDimStyleTable, false, u"AcDbDimStyleTableRecord", defaultText,
                     [](WzDbDatabase* pDb) { return pDb->standardDimStyleId(); });
}

// A null block is valid and is also the replacement, so the look-up simply returns a null id.
void checkBlockId(HeaderVarChecker<WzDbObjectId>& c)
{
    if (c.value().isNull()) return;
    checkTableRecord(c, SysVarIdCheck::kBlockTable, true, u"AcDbBlockTableRecord", c.message(eSetToNull),
                     [](WzDbDatabase*) { return WzDbObjectId(); });
}

// Null gets no early return here, unlike in checkDictionaryEntry, and the fix is a real style
// rather than the row's own value.
void checkMlineStyleId(HeaderVarChecker<WzDbObjectId>& c)
{
    checkIdWith(
        c, WzString(u"Standard"),
        [&]
        {
            // Called for its effect: the dictionary must exist before membership in it is tested,
            // even when the audit only reports.
            c.database()->mlineStyleDictionaryId(true);
            SysVarIdCheck(c.name(), c.database(), c.value()).inDictionary(SysVarIdCheck::kMLineStyleDict, false);
            requireClass(c.value(), u"AcDbMlineStyle");
        },
        [&] { return standardMlineStyle(c.database()); });
}

void checkUcsId(HeaderVarChecker<WzDbObjectId>& c)
{
    if (c.value().isNull()) return;
    checkIdWith(
        c, c.message(eSetToNull),
        [&]
        {
            SysVarIdCheck(c.name(), c.database(), c.value()).inSymbolTable(SysVarIdCheck::kUCSTable, true);
            // Reached only with a non-null id, so the class test needs no guard of its own.
            requireClass(c.value(), u"AcDbUCSTableRecord");
        },
        [&] { return c.fixValue(); });
}

void checkMaterialId(HeaderVarChecker<WzDbObjectId>& c)
{
    // The enumerator drives the membership test and the member pointer creates the dictionary, so
    // both must name the same one.
    checkDictionaryEntry(c, SysVarIdCheck::kMaterialDict, &WzDbDatabase::materialDictionaryId, u"AcDbMaterial");
}

void checkTableStyleId(HeaderVarChecker<WzDbObjectId>& c)
{
    checkDictionaryEntry(c, SysVarIdCheck::kTableStyleDict, &WzDbDatabase::tableStyleDictionaryId, u"AcDbTableStyle");
}

void checkMLeaderStyleId(HeaderVarChecker<WzDbObjectId>& c)
{
    checkDictionaryEntry(c, SysVarIdCheck::kMLeaderStyleDict, &WzDbDatabase::mleaderStyleDictionaryId,
                         u"AcDbMLeaderStyle");
}

void checkDetailViewStyleId(HeaderVarChecker<WzDbObjectId>& c)
{
    checkDictionaryEntry(c, SysVarIdCheck::kDetailViewStyleDict, &WzDbDatabase::detailViewStyleDictionaryId,
                         u"AcDbDetailViewStyle");
}

void checkSectionViewStyleId(HeaderVarChecker<WzDbObjectId>& c)
{
    checkDictionaryEntry(c, SysVarIdCheck::kSectionViewStyleDict, &WzDbDatabase::sectionViewStyleDictionaryId,
                         u"AcDbSectionViewStyle");
}

// A null visual style passes, as with the other dictionary styles; a non-null one must be an entry
// of its dictionary and of the named class or one derived from it.
void checkVisualStyleId(HeaderVarChecker<WzDbObjectId>& c)
{
    checkDictionaryEntry(c, SysVarIdCheck::kVisualStyleDict, &WzDbDatabase::visualStyleDictionaryId,
                         u"AcDbVisualStyle");
}
} // namespace WzHvAudit
