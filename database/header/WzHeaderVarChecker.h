#pragma once
// The check of one header or dimension variable during an audit. A checker
// copies the stored value when it is made; each check tests that copy against
// one rule and turns a failure into exactly one report through the audit info
// (where, what, what is wrong, what was or would be done) and, when the audit
// fixes, one direct store of the fix value: no setter runs, so a fix records
// no undo and sends no notification.
//
// Unlike the setters' rules these checks also refuse values that are not
// numbers or are infinite: such a value is fixed like any other bad one.

#include <cstdint>

#include "database/header/WzDbHeaderVarTypes.h"

class WzAuditInfo;
class WzDbDatabase;
class WzDbObject;

class WzHeaderVarCheckerBase
{
public:
    WzHeaderVarCheckerBase(const WzHeaderVarCheckerBase&) = delete;
    WzHeaderVarCheckerBase& operator=(const WzHeaderVarCheckerBase&) = delete;

    const char16_t* name() const noexcept { return m_pName; }
    WzDbDatabase* database() const noexcept { return m_pDb; }
    WzAuditInfo* auditInfo() const noexcept { return m_pAuditInfo; }
    bool fixing() const;
    // Where and what a report names (built only when asked: most values pass).
    WzString nameText() const;
    WzString valueText() const;
    // A message of the table as the database's host services word it.
    WzString message(std::uint32_t code) const;

protected:
    // No object: "Database header" and System Variable "<name>"; with an
    // object (a dimension style record): its description and the bare name.
    WzHeaderVarCheckerBase(WzDbDatabase* pDb, const char16_t* pName, WzAuditInfo* pAuditInfo,
                           const WzDbObject* pObject);
    ~WzHeaderVarCheckerBase() = default;
    // Counts and reports one finding; true when the value is to be fixed
    // (the fix is then counted too).
    bool report(const WzString& validation, const WzString& defaultText);

private:
    const char16_t* m_pName;
    WzDbDatabase* m_pDb;
    WzAuditInfo* m_pAuditInfo;
    const WzDbObject* m_pObject;
};

template <class T>
class HeaderVarChecker : public WzHeaderVarCheckerBase
{
public:
    // The name is not copied: it must outlive the checker.
    HeaderVarChecker(WzDbDatabase* pDb, const char16_t* pName, T* pTarget, const T& fixValue,
                     WzAuditInfo* pAuditInfo, const WzDbObject* pObject = nullptr)
        : WzHeaderVarCheckerBase(pDb, pName, pAuditInfo, pObject), m_value(*pTarget), m_pTarget(pTarget),
          m_fixValue(fixValue)
    {
    }

    const T& value() const noexcept { return m_value; }
    const T& fixValue() const noexcept { return m_fixValue; }
    void setFixValue(const T& value) { m_fixValue = value; }
    // One finding; when fixing, the fix value is stored (the copy in value()
    // stays as it was).
    void reportAndFix(const WzString& validation, const WzString& defaultText)
    {
        if (report(validation, defaultText)) *m_pTarget = m_fixValue;
    }
    // Stores the fix value without a report of its own (for a finding that
    // another audit reported and counted).
    void storeFixValue() { *m_pTarget = m_fixValue; }

private:
    T m_value;
    T* m_pTarget;
    T m_fixValue;
};

// The checks. Integer bounds are inclusive; the unsigned range compares the
// 16 bits as unsigned and prints bounds and fix value unsigned.
namespace WzHvAudit
{
void checkBoolean(HeaderVarChecker<std::uint8_t>& c);
void checkRangeInt8(HeaderVarChecker<std::uint8_t>& c, std::int32_t lower, std::int32_t upper);
void checkRangeUInt8(HeaderVarChecker<std::uint8_t>& c, std::int32_t lower, std::int32_t upper);
void checkRangeInt16(HeaderVarChecker<std::int16_t>& c, std::int32_t lower, std::int32_t upper);
void checkRangeUInt16(HeaderVarChecker<std::int16_t>& c, std::int32_t lower, std::int32_t upper);
void checkRangeInt32(HeaderVarChecker<std::int32_t>& c, std::int32_t lower, std::int32_t upper);
void checkRangeDouble(HeaderVarChecker<double>& c, double lower, double upper);
// Passes within 1e-10 outside the bounds; the report prints the bounds.
void checkRangeDoubleTolerant(HeaderVarChecker<double>& c, double lower, double upper);
void checkPositive(HeaderVarChecker<double>& c);
void checkGreaterThan(HeaderVarChecker<double>& c, double limit);
void checkNotLess(HeaderVarChecker<double>& c, double limit);
void checkNonZero(HeaderVarChecker<std::int16_t>& c);
// 0-4, optionally with 32 and/or 64 added.
void checkPointDisplayMode(HeaderVarChecker<std::int16_t>& c);
// The colour method None is refused.
void checkColor(HeaderVarChecker<WzCmColor>& c);
void checkLineweight(HeaderVarChecker<std::int32_t>& c, bool onlyRealWeights);
// A transparency whose method byte is 3 is refused.
void checkTransparency(HeaderVarChecker<std::uint32_t>& c);
// Variables without a rule of their own that views and zooms still trust
// (the drawing extents): a coordinate that is not a finite number is refused.
void checkFinite(HeaderVarChecker<WzGePoint3d>& c);
// The setters' validation of MLEADERSCALE: what it refuses (or any error it
// raises) is reported with the error's text and fixed.
void checkMLeaderScale(HeaderVarChecker<double>& c);

// Id checks: every WzError raised while testing is one finding. Records of a
// symbol table must be members of it and open as their class; null is
// refused where the flag does not allow it. The fix values are looked up
// only when fixing.
void checkTextStyleId(HeaderVarChecker<WzDbObjectId>& c, bool allowNull);
void checkLayerId(HeaderVarChecker<WzDbObjectId>& c, bool allowNull);
void checkLinetypeId(HeaderVarChecker<WzDbObjectId>& c, bool allowNull);
void checkDimStyleId(HeaderVarChecker<WzDbObjectId>& c);
// Null passes; a block record that is not one of the table's is set to null.
void checkBlockId(HeaderVarChecker<WzDbObjectId>& c);
// Refuses null; the fix is the "Standard" style, made when missing.
void checkMlineStyleId(HeaderVarChecker<WzDbObjectId>& c);
// These accept null and are fixed to null.
void checkUcsId(HeaderVarChecker<WzDbObjectId>& c);
void checkMaterialId(HeaderVarChecker<WzDbObjectId>& c);
void checkTableStyleId(HeaderVarChecker<WzDbObjectId>& c);
void checkMLeaderStyleId(HeaderVarChecker<WzDbObjectId>& c);
void checkDetailViewStyleId(HeaderVarChecker<WzDbObjectId>& c);
void checkSectionViewStyleId(HeaderVarChecker<WzDbObjectId>& c);
void checkVisualStyleId(HeaderVarChecker<WzDbObjectId>& c);
} // namespace WzHvAudit
