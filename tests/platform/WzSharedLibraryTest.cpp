// Libraries opened at their first use: one the process cannot work without
// ends it as the loader ends a process whose linked library is missing.

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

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

// ICU is called through functions of its own names: a converter told to
// stop at what it cannot convert stops, in both directions, and the stop
// callback it gives back is the one the caller named.
TEST(SharedLibraryTest, IcuConvertersStopWithTheCallbacksTheCallerNamed)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter* const pConv = ucnv_open("US-ASCII", &err);
    ASSERT_TRUE(U_SUCCESS(err)) << int(err);
    ucnv_setToUCallBack(pConv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    ucnv_setFromUCallBack(pConv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    ASSERT_TRUE(U_SUCCESS(err));

    UChar wide[4] = {};
    ucnv_toUChars(pConv, wide, 4, "a\xE9", 2, &err);
    EXPECT_EQ(err, U_ILLEGAL_CHAR_FOUND) << int(err);
    err = U_ZERO_ERROR;
    char narrow[4] = {};
    const UChar accented[] = {u'a', 0xE9};
    ucnv_fromUChars(pConv, narrow, 4, accented, 2, &err);
    EXPECT_EQ(err, U_INVALID_CHAR_FOUND) << int(err);

    err = U_ZERO_ERROR;
    UConverterToUCallback oldTo = nullptr;
    const void* oldContext = nullptr;
    ucnv_setToUCallBack(pConv, UCNV_TO_U_CALLBACK_STOP, nullptr, &oldTo, &oldContext, &err);
    EXPECT_TRUE(oldTo == &UCNV_TO_U_CALLBACK_STOP);
    UConverterFromUCallback oldFrom = nullptr;
    ucnv_setFromUCallBack(pConv, UCNV_FROM_U_CALLBACK_STOP, nullptr, &oldFrom, &oldContext, &err);
    EXPECT_TRUE(oldFrom == &UCNV_FROM_U_CALLBACK_STOP);
    EXPECT_TRUE(U_SUCCESS(err));
    ucnv_close(pConv);
}

} // namespace
