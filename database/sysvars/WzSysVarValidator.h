#pragma once
// The checks a variable setter runs before it stores a value: the face of the
// header-variable checks (WzHeaderVarChecks.h) for callers that fill a record
// first. Each throws WzError_InvalidSysvarValue when the value fails; a
// non-finite value fails every range.

#include <cstdint>

class WzDbDatabase;

class WzSysVarValidator
{
public:
    WzSysVarValidator(const char16_t* pName, const WzDbDatabase* pDb, double value) noexcept
        : m_pName(pName), m_pDb(pDb), m_real(value) {}
    WzSysVarValidator(const char16_t* pName, const WzDbDatabase* pDb, std::int32_t value) noexcept
        : m_pName(pName), m_pDb(pDb), m_integer(value) {}

    // lower <= value <= upper; the error carries the two real bounds.
    void validateRange(double lower, double upper) const;
    // Refused only below lower - 1e-10 or above upper + 1e-10; the error
    // carries the bounds as given.
    void validateRangeWithTolerance(double lower, double upper) const;
    // One of the 24 standard lineweights, or -1, -2, -3 unless refuseSpecial;
    // the error carries the name alone.
    void validateLineWeight(bool refuseSpecial) const;

private:
    const char16_t* m_pName;
    const WzDbDatabase* m_pDb;
    double m_real = 0.0;
    std::int32_t m_integer = 0;
};
