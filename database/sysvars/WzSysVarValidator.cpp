/*
 * Passes a variable's value to the header-variable checks: ranges read the real member,
 * lineweights the integer, so the constructor chosen must match the check.
 */
#include "database/sysvars/WzSysVarValidator.h"

#include "database/header/WzHeaderVarChecks.h"

void WzSysVarValidator::validateRange(double lower, double upper) const
{
    WzHvCheck::realRange(m_pName, m_real, lower, upper);
}

void WzSysVarValidator::validateRangeWithTolerance(double lower, double upper) const
{
    WzHvCheck::realRangeTol(m_pName, m_real, lower, upper, 1e-10);
}

void WzSysVarValidator::validateLineWeight(bool refuseSpecial) const
{
    SysVarLineWeightCheck(m_pName, m_pDb, m_integer).check(refuseSpecial);
}
