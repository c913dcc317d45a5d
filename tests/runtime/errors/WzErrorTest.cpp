/*
 * Checks the message table, the formatting of messages and the error classes built on them. An id
 * selects a text in the table, formatting fills in its arguments, and an error holds a
 * reference-counted context that supplies its code and description. Contexts can be linked to
 * earlier errors, and copies of an error share one context, so several tests follow the chain or
 * the reference count.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"

namespace wzerrortest {

// Takes the length from the string and not from a terminator, so a zero inside the text would show
// up in a comparison.
std::u16string str(const WzString& s)
{
    return std::u16string(s.chars(), static_cast<std::size_t>(s.getLength()));
}

struct MessageCase
{
    std::uint32_t id;
    const char16_t* text;
};

TEST(WzMessageTable, TextsMatchToTheLetter)
{
    // Misspellings, trailing blanks and line breaks are part of the expected texts and must not be
    // tidied up.
    const MessageCase cases[] = {
        {0, u"No error"},
        {4, u"Not applicable"},
        {9, u"Out of memory"},
        {28, u"Invalid index"},
        {45, u"End of oject"},
        {63, u"Not that kind of class"},
        {311, u"Paging is stoped"},
        {313, u"Extended error"},
        {345, u"DirectoryFull              "},
        {365, u"HttpPreconditionFailure    "},
        {366, u"HttpProxyAuthorizationRequired "},
        {386, u"OK                             "},
        {392, u"UserCancelledTransfer          "},
        {393, u"Valid URL"},
        {449, u""},
        {463, u"%d objects audited"},
        {627, u"\"%ls\" record name \"%ls\""},
        {810, u"Error unloading module \"%ls\"\nWzError: %ls"},
        {811, u"Object of class %ls can't be cast to %ls."},
        {845, u"  (font path: \"%ls\")"},
        {853, u"Entity provider of AssocArrayItem locator(\"%d\", \"%d\", \"%d\")"},
        {855, u"Invalid Definition ID"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.id);
        // ASSERT ends the test here, because building a string from a null pointer on the next
        // line would be undefined.
        ASSERT_NE(messageText(c.id), nullptr);
        EXPECT_EQ(std::u16string(messageText(c.id)), c.text);
        // Without arguments the text comes back as it stands, with placeholders such as %d left
        // in.
        EXPECT_EQ(str(formatMessage(c.id)), c.text);
    }
    // Ids start at 0, so with 856 texts the last valid id is 855 and 856 is the first without a
    // text.
    EXPECT_EQ(messageText(856), nullptr);
}

// Guards the whole table against an accidental edit: length and hash of all
// 856 texts (each with its terminator).
TEST(WzMessageTable, WholeTableIsUnchanged)
{
    // The hash is FNV-1a, fed with whole 16-bit units instead of bytes.
    std::uint64_t h = 0xcbf29ce484222325ull;
    std::size_t total = 0;
    for (std::uint32_t id = 0; id < kWzMessageCount; ++id) {
        const char16_t* p = messageText(id);
        ASSERT_NE(p, nullptr);
        for (;; ++p) {
            // The terminator is hashed before the loop ends but isn't counted in total. This way a
            // character moved from the end of one text to the start of the next changes the hash,
            // although the total length stays the same.
            h = (h ^ *p) * 0x100000001b3ull;
            if (!*p) break;
            ++total;
        }
    }
    EXPECT_EQ(total, 20217u);
    EXPECT_EQ(h, 0x0aeda5c4b09323f1ull);
}

TEST(WzMessageTable, PaddedTextsHaveTheirFixedWidth)
{
    // Ids 345 to 365 are padded to 27 characters and 366 to 392 to 31. Text 366 fills its width
    // with a single blank at the end.
    for (std::uint32_t id = 345; id <= 392; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(std::u16string(messageText(id)).size(), id <= 365 ? 27u : 31u);
    }
}

TEST(WzFormatMessage, FillsArgumentsOnlyWhenGiven)
{
    EXPECT_EQ(str(formatMessageArgs(eObjectsAudited, 12)), u"12 objects audited");
    EXPECT_EQ(str(formatMessage(eObjectsAudited)), u"%d objects audited");
    EXPECT_EQ(str(formatMessageArgs(eObjectOfClassCantBeCastTo, u"X", u"Y")), u"Object of class X can't be cast to Y.");
    // The number is written as eight uppercase hexadecimal digits, padded with zeros on the left.
    EXPECT_EQ(str(formatMessageArgs(eSectionAddress, u"Obj", 0xABCDu)), u"Obj address 0000ABCD");
}

TEST(WzFormatMessage, IdsBeyondTheTable)
{
    EXPECT_EQ(str(formatMessage(856)), u"Unknown message (code: 856)");
    // The unknown id is printed as a signed number, so the largest unsigned value reads -1.
    EXPECT_EQ(str(formatMessage(0xFFFFFFFFu)), u"Unknown message (code: -1)");
    // The argument list is not used beyond the table.
    EXPECT_EQ(str(formatMessageArgs(1000, u"ignored")), u"Unknown message (code: 1000)");
}

TEST(WzResultCodes, NamesMatchTheirTexts)
{
    EXPECT_EQ(eOk, 0);
    EXPECT_EQ(std::u16string(messageText(eNotApplicable)), u"Not applicable");
    EXPECT_EQ(std::u16string(messageText(eInvalidInput)), u"Invalid input");
    EXPECT_EQ(std::u16string(messageText(eOutOfMemory)), u"Out of memory");
    EXPECT_EQ(std::u16string(messageText(eKeyNotFound)), u"Key not found");
    EXPECT_EQ(std::u16string(messageText(eInvalidIndex)), u"Invalid index");
    EXPECT_EQ(std::u16string(messageText(eNotThatKindOfClass)), u"Not that kind of class");
    EXPECT_EQ(std::u16string(messageText(eNotInitializedYet)), u"Not initialized yet");
    EXPECT_EQ(std::u16string(messageText(eCodepageNotFound)), u"Codepage not found");
    EXPECT_EQ(std::u16string(messageText(eExtendedError)), u"Extended error");
}

// The numbers that leave the engine: result codes a caller tests, ids a host
// translates through its own message services, names of new layouts. The
// names must keep them.
TEST(WzMessageIds, NamesKeepTheNumbersCallersSee)
{
    // Both conditions are checked at compile time. The first ties the start of the messages, 345,
    // to the last result code; the second makes the last name, 855, match the table size, so a row
    // added without a name stops the build.
    static_assert(eDirectoryFull == eCreateInternetSessionFailed + 1, "the messages follow the result codes");
    static_assert(std::uint32_t(eInvalidDefinitionID) + 1 == kWzMessageCount, "every row has a name");
    // Number and text are both needed: 514 and 517 share the text "Set to %d", so the text alone
    // wouldn't reveal that two names had been swapped.
    const struct
    {
        std::int32_t name;
        std::uint32_t number;
        const char16_t* text;
    } cases[] = {
        {eDirectoryFull, 345, u"DirectoryFull              "},
        {eOk2, 386, u"OK                             "},
        {eNullPtr, 417, u"Null Ptr"},
        {eHiddenLayerNotAllowed, 448, u"Hidden Layer not allowed"},
        {eEmptyText, 449, u""},
        {eLayoutName, 459, u"Layout%d"},
        {eObjectsAudited, 463, u"%d objects audited"},
        {eTotalErrorsFoundDuringAuditFixed, 464, u"Total errors found during audit %d, fixed %d"},
        {eInvalid, 508, u"Invalid"},
        {eSetToInteger, 514, u"Set to %d"},
        {eSetToInteger2, 517, u"Set to %d"},
        {eSetToByLayer3, 562, u"Set to ByLayer"},
        {eObjectOfClassCantBeCastTo, 811, u"Object of class %ls can't be cast to %ls."},
        {eAuditing, 825, u"Auditing..."},
        {eLoadingDxfFile, 835, u"Loading .dxf file..."},
        {eDxfHeaderError, 841, u"Error in drawing header on line/offset %d."},
        {eDxfSyntaxError, 842, u"Syntax error or premature end of file on line/offset %d."},
        {eInvalidDefinitionID, 855, u"Invalid Definition ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(std::uint32_t(c.name), c.number);
        ASSERT_NE(messageText(c.number), nullptr);
        EXPECT_EQ(std::u16string(messageText(c.number)), c.text);
    }
}

TEST(WzError, CodesAndDescriptionsOfTheErrorClasses)
{
    // An error made from the bare number and one made from its class must not differ in code or
    // description.
    const WzError byCode(28);
    const WzError_InvalidIndex invalidIndex;
    EXPECT_EQ(byCode.code(), 28);
    EXPECT_EQ(invalidIndex.code(), 28);
    EXPECT_EQ(str(byCode.description()), u"Invalid index");
    EXPECT_EQ(str(invalidIndex.description()), str(byCode.description()));

    EXPECT_EQ(WzError_InvalidKey().code(), 38);
    EXPECT_EQ(str(WzError_InvalidKey().description()), u"Invalid key");

    // An error made from a text gets the extended error code, and the text takes the place of the
    // table's "Extended error".
    const WzError user(WzString(u"abc"));
    EXPECT_EQ(user.code(), 313);
    EXPECT_EQ(str(user.description()), u"abc");

    const WzError_FileNotFound notFound(WzString(u"a.dwg"));
    EXPECT_EQ(notFound.code(), 57);
    // The file name is set in quotes after the table text, followed by a period and a blank. The
    // blank stays even when no further text follows, as it does here.
    EXPECT_EQ(str(notFound.description()), u"File not found: \"a.dwg\". ");

    const WzError_FileException fileError(eCantOpenFile, WzString(u"b.dwg"), WzString(u"more"));
    EXPECT_EQ(fileError.code(), 48);
    EXPECT_EQ(str(fileError.description()), u"Can't open file: \"b.dwg\". more");
}

TEST(WzError, SpecificClassesAreCaughtAsWzError)
{
    try {
        throw WzError_FileNotFound(WzString(u"x"));
    } catch (const WzError& e) {
        EXPECT_EQ(e.code(), eFileNotFound);
    }
    try {
        // The same exception is caught through the class in between, so a handler for file errors
        // in general also receives this one.
        throw WzError_FileNotFound(WzString(u"x"));
    } catch (const WzError_FileException& e) {
        EXPECT_EQ(e.code(), eFileNotFound);
    }
}

TEST(WzError, NotThatKindOfClassNamesBothClasses)
{
    // The error only puts the two class names into its text. It doesn't test the cast, so the same
    // class may stand on both sides.
    const WzError_NotThatKindOfClass e(WzRxObject::desc(), WzRxObject::desc());
    EXPECT_EQ(e.code(), 63);
    EXPECT_EQ(str(e.description()), u"Object of class WzRxObject can't be cast to WzRxObject.");
    // A missing descriptor is named rather than followed.
    const WzError_NotThatKindOfClass missing(WzRxObject::desc(), nullptr);
    EXPECT_EQ(str(missing.description()), u"Object of class WzRxObject can't be cast to (null).");
}

TEST(WzError, PreviousErrorsAreListedInOrder)
{
    WzError a(WzString(u"A"));
    WzError b(WzString(u"B"));
    const WzError c(WzString(u"C"));
    // The description of a follows the links from a to b and on to c, so the newest error comes
    // first and the oldest last.
    b.setPreviousError(c);
    a.setPreviousError(b);
    EXPECT_EQ(str(a.description()), u"A\n Previous error: B\n Previous error: C");

    // A second link replaces the first.
    WzError d(5);
    d.setPreviousError(b);
    d.setPreviousError(c);
    // B is gone although it was linked first: a link is replaced, not appended to the chain.
    EXPECT_EQ(str(d.description()), u"Invalid input\n Previous error: C");
}

TEST(WzError, LinkThatClosesACycleIsRefused)
{
    WzError a(WzString(u"A"));
    WzError b(WzString(u"B"));
    // With b leading to a, a link from a to b would close a ring. The description would then never
    // reach an end, and the contexts would hold each other's reference counts above zero.
    b.setPreviousError(a);
    try {
        a.setPreviousError(b);
        FAIL() << "cycle accepted";
    } catch (const WzError& e) {
        EXPECT_EQ(e.code(), eInvalidInput);
    }
    // An error linked to itself is the shortest ring and is refused as well.
    EXPECT_THROW(a.setPreviousError(a), WzError);
    // The refused links left the existing chain as it was.
    EXPECT_EQ(str(b.description()), u"B\n Previous error: A");
}

TEST(WzError, CopiesShareTheContextUntilTheLastOneGoes)
{
    // A plain pointer that doesn't count as a reference. It may only be used inside the block,
    // while one of the errors still holds the context.
    WzErrorContext* pContext = nullptr;
    {
        WzError original(7);
        pContext = original.context();
        EXPECT_EQ(pContext->referenceCount(), 1u);
        WzError copy(original);
        EXPECT_EQ(copy.context(), pContext);
        EXPECT_EQ(pContext->referenceCount(), 2u);
        WzError later(8);
        later.setPreviousError(original);
        // The three holders are original, copy and the link from later. A link counts just like a
        // copy.
        EXPECT_EQ(pContext->referenceCount(), 3u);
        const WzError& alias = copy;
        copy = alias;  // self-assignment keeps the context
        EXPECT_EQ(pContext->referenceCount(), 3u);
        copy = later;
        // The copy has moved on to the context of later, which leaves original and the link.
        EXPECT_EQ(pContext->referenceCount(), 2u);
        try {
            // Throwing copies the error, and caught copies it again; code and text must survive
            // both.
            throw original;
        } catch (const WzError& thrown) {
            const WzError caught(thrown);
            EXPECT_EQ(caught.code(), 7);
            EXPECT_EQ(str(caught.description()), u"Ambiguous input");
        }
    }
    // Leak checking under the sanitizer build covers the final release.
}

TEST(WzError, ContextMadeByTheCaller)
{
    WzSmartPtr<WzErrorContext> pContext =
        WzRxObjectImpl<WzUserErrorContext, WzErrorContext>::createObject(WzString(u"mine"));
    const WzError e(pContext.get());
    EXPECT_EQ(e.code(), eExtendedError);
    EXPECT_EQ(str(e.description()), u"mine");
    // One reference belongs to the caller and one to the error. The error adds its own instead of
    // taking over the caller's.
    EXPECT_EQ(pContext->referenceCount(), 2u);
}

} // namespace wzerrortest
