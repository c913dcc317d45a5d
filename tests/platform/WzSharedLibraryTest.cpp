// Libraries opened at their first use: one the process cannot work without
// ends it as the loader ends a process whose linked library is missing.

#include <gtest/gtest.h>

#include "platform/WzSharedLibrary.h"

namespace {

TEST(SharedLibraryTest, AMissingRequiredLibraryOrFunctionEndsTheProcessAsTheLoaderDoes)
{
    EXPECT_EXIT(wz::platform::openRequiredSharedLibrary("libwz-absent-library.so.0"), ::testing::ExitedWithCode(127),
                ": error while loading shared libraries: libwz-absent-library.so.0: cannot open shared object file");
    void* const pLibrary = wz::platform::openRequiredSharedLibrary("libc.so.6");
    ASSERT_NE(pLibrary, nullptr);
    EXPECT_NE(wz::platform::requiredSharedLibrarySymbol(pLibrary, "getpid"), nullptr);
    EXPECT_EXIT(wz::platform::requiredSharedLibrarySymbol(pLibrary, "wz_absent_function"),
                ::testing::ExitedWithCode(127), ": error while loading shared libraries: .*undefined symbol: wz_absent_function");
    // A library that may be absent only answers null.
    EXPECT_EQ(wz::platform::openSharedLibrary({"libwz-absent-library.so.0"}), nullptr);
}

} // namespace
