// ICU's functions as calls into its libraries, opened on the first call: the
// common library (with its data) and the collation one are the largest the
// client links, about a millisecond of every start to map and relocate, which
// a process that never handles text (help, a wrong command line) should not
// pay. The names are ICU's versioned ones, as its headers rename them, so the
// libraries opened are those of the headers built against.

#include <unicode/ubidi.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include "platform/WzSharedLibrary.h"
#include "platform/WzSharedLibraryForwarders.h"

// Every ICU function the engine calls, by library, with its parameter count.
#define WZ_ICU_COMMON_FUNCTIONS(X) \
    X(UCNV_FROM_U_CALLBACK_STOP, 7) \
    X(UCNV_TO_U_CALLBACK_STOP, 6) \
    X(u_foldCase, 2) \
    X(u_isUWhiteSpace, 1) \
    X(u_isalnum, 1) \
    X(u_shapeArabic, 6) \
    X(u_strCaseCompare, 6) \
    X(u_strFoldCase, 6) \
    X(u_tolower, 1) \
    X(u_toupper, 1) \
    X(ubidi_close, 1) \
    X(ubidi_openSized, 3) \
    X(ubidi_setPara, 6) \
    X(ubidi_writeReordered, 5) \
    X(ucnv_close, 1) \
    X(ucnv_fromUChars, 6) \
    X(ucnv_getStarters, 3) \
    X(ucnv_getType, 1) \
    X(ucnv_open, 2) \
    X(ucnv_resetFromUnicode, 1) \
    X(ucnv_resetToUnicode, 1) \
    X(ucnv_setFallback, 2) \
    X(ucnv_toUChars, 6)

// Defined by hand below: the stop callbacks they are given become ICU's own.
#define WZ_ICU_CALLBACK_SETTERS(X) \
    X(ucnv_setFromUCallBack, 6) \
    X(ucnv_setToUCallBack, 6)

#define WZ_ICU_COLLATION_FUNCTIONS(X) \
    X(ucol_close, 1) \
    X(ucol_getSortKey, 5) \
    X(ucol_open, 2) \
    X(ucol_setStrength, 2) \
    X(ucol_strcoll, 5)

namespace {

struct IcuCommonFunctions
{
    void* pLibrary = wz::platform::openRequiredSharedLibrary("libicuuc.so." U_ICU_VERSION_SHORT);
    WZ_ICU_COMMON_FUNCTIONS(WZ_FORWARDED_MEMBER)
    WZ_ICU_CALLBACK_SETTERS(WZ_FORWARDED_MEMBER)
};

struct IcuCollationFunctions
{
    void* pLibrary = wz::platform::openRequiredSharedLibrary("libicui18n.so." U_ICU_VERSION_SHORT);
    WZ_ICU_COLLATION_FUNCTIONS(WZ_FORWARDED_MEMBER)
};

} // namespace

#define WZ_ICU_COMMON_FORWARD(name, arity) WZ_FORWARD_FUNCTION(IcuCommonFunctions, name, arity)
#define WZ_ICU_COLLATION_FORWARD(name, arity) WZ_FORWARD_FUNCTION(IcuCollationFunctions, name, arity)
WZ_ICU_COMMON_FUNCTIONS(WZ_ICU_COMMON_FORWARD)
WZ_ICU_COLLATION_FUNCTIONS(WZ_ICU_COLLATION_FORWARD)
#undef WZ_ICU_COMMON_FORWARD
#undef WZ_ICU_COLLATION_FORWARD

// A converter may tell its callbacks by their address, so it is given ICU's
// own stop callbacks in place of the ones defined here (which stay for a
// caller that calls them itself), and the callback it gives back as the one
// it had is the caller's own again.
extern "C" {

void ucnv_setFromUCallBack(WZ_FORWARDED_PARAMETERS_6(ucnv_setFromUCallBack))
{
    const IcuCommonFunctions& f = wz::platform::forwarding::functionsOf<IcuCommonFunctions>();
    if (a1 == &UCNV_FROM_U_CALLBACK_STOP) a1 = f.UCNV_FROM_U_CALLBACK_STOP;
    f.ucnv_setFromUCallBack(WZ_FORWARDED_ARGUMENTS_6);
    if (a3 && *a3 == f.UCNV_FROM_U_CALLBACK_STOP) *a3 = &UCNV_FROM_U_CALLBACK_STOP;
}

void ucnv_setToUCallBack(WZ_FORWARDED_PARAMETERS_6(ucnv_setToUCallBack))
{
    const IcuCommonFunctions& f = wz::platform::forwarding::functionsOf<IcuCommonFunctions>();
    if (a1 == &UCNV_TO_U_CALLBACK_STOP) a1 = f.UCNV_TO_U_CALLBACK_STOP;
    f.ucnv_setToUCallBack(WZ_FORWARDED_ARGUMENTS_6);
    if (a3 && *a3 == f.UCNV_TO_U_CALLBACK_STOP) *a3 = &UCNV_TO_U_CALLBACK_STOP;
}

} // extern "C"
