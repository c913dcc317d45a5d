/*
 * Checks a fixed translation table for codes 0 to 13 and the answer 0 for codes outside it.
 */
#include "runtime/host/WzDeviceCode.h"

#include <gtest/gtest.h>

namespace device_code_test {

TEST(WzDeviceCode, FixedMapping)
{
    // The index is the code, so code 1 must give 12; codes 3 and 13 inside the table also map to
    // 0.
    const int expected[] = {3, 12, 4, 0, 9, 1, 6, 7, 8, 10, 5, 11, 2, 0};
    for (int code = 0; code <= 13; ++code)
        EXPECT_EQ(mapDeviceCode(code), expected[code]) << code;
    EXPECT_EQ(mapDeviceCode(-1), 0);
    EXPECT_EQ(mapDeviceCode(1 << 30), 0);
}

} // namespace device_code_test
