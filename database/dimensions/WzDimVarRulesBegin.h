// Starts a use of the dimension variables' RULE column: the checks of their
// setters (the style record's and the per-object overrides') as statements
// over pName, value and pRuleObject (the object whose database the id rules
// use). WzDimVarRulesEnd.h removes them (no include guard on purpose).
#include "database/dimensions/WzDimVarRules.h"

#define HVR_None
#define HVR_Flag WzHvCheck::flag(pName, value);
#define HVR_Range(lo, hi) WzHvCheck::range(pName, value, lo, hi);
#define HVR_URange(lo, hi) WzHvCheck::urange(pName, value, lo, hi);
#define HVR_U8Range(lo, hi) WzHvCheck::u8range(pName, value, lo, hi);
#define HVR_RealRange(lo, hi) WzHvCheck::realRange(pName, value, lo, hi);
#define HVR_RealRangeTol(lo, hi, tol) WzHvCheck::realRangeTol(pName, value, lo, hi, tol);
#define HVR_Positive WzHvCheck::positive(pName, value);
#define HVR_NotNegative WzHvCheck::notNegative(pName, value);
#define HVR_Lineweight SysVarLineWeightCheck(pName, nullptr, value).check(false);
#define HVR_NullOrInTable(T) checkDimVarRecordId(pRuleObject, pName, value, SysVarIdCheck::k##T##Table);
