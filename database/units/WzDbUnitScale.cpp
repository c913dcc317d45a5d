/*
 * Turns a units code into a length in millimetres by indexing a fixed table.
 */
#include "database/units/WzDbUnitScale.h"

#include "runtime/errors/WzError.h"

namespace
{
// Indexed by the code itself, 0 to 20. Entry 0 only keeps the positions aligned, since code 0
// throws before the lookup.
constexpr double kMillimetresPerUnit[] = {
    0.0, 1.0, 10.0, 1000.0, 1000000.0, 25.4, 304.79999999999995, 914.3999999999999, 1609343.9999999998,
    2.5399999999999997e-05, 0.0254, 1.0000000000000001e-07, 1e-06, 0.001, 100.0, 10000.0, 100000.0, 1e12,
    1.495978707e14, 9.4607304725808e18, 3.08567758146719e19,
};
} // namespace

double millimetresPerUnit(int unitsCode)
{
    if (unitsCode == 0) throw WzError(eInvalidInput);
    if (unitsCode < 0 || unitsCode > 20) return 1.0;
    return kMillimetresPerUnit[unitsCode];
}
