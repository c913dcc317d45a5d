#pragma once
// The length of one drawing unit (the INSUNITS codes) in millimetres.

// Millimetres in one unit of a units code (1 millimetre ... 20 parsec; above
// 20 or below 0: 1); code 0 (unitless) throws 5 "Invalid input".
double millimetresPerUnit(int unitsCode);
