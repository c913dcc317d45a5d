// The main of every test executable: GoogleTest's, with the guard of the
// shared test drawings.
#include "tests/support/WzTestdataGuard.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!wztest::guardMissingTestdata()) return 1;
    return RUN_ALL_TESTS();
}
