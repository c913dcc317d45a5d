#include "database/objectmodel/WzSafeDivide.h"

#include <cmath>

double safeDivide(double dividend, double divisor) noexcept
{
    if (dividend == 0.0) return 0.0;
    if (divisor != 0.0)
    {
        int eDividend = 0, eDivisor = 0;
        std::frexp(dividend, &eDividend);
        std::frexp(divisor, &eDivisor);
        // Infinite and NaN operands report exponent 0 here and take the
        // ordinary quotient unless the other operand decides otherwise.
        if (eDividend - eDivisor < 997) return dividend / divisor;
    }
    return ((dividend < 0.0) == (divisor < 0.0)) ? 1e300 : -1e300;
}
