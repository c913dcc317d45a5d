// The file-header readers of the R13-to-2000 and the paged layouts take only
// the release texts of their own layout (six bytes compared, whatever follows)
// and answer 0 for any other.

#include <gtest/gtest.h>

#include <cstring>

#include "database/filing/WzDwgFileSectionsInfo.h"
#include "fileio/paged/WzDwgPagedPlainHeader.h"

TEST(DwgSignatureCodes, EachLayoutTakesItsOwnTexts)
{
    struct Case
    {
        const char* signature;
        int r13Code;
        int pagedCode;
    };
    const Case cases[] = {
        {"AC1009", 0, 0},   {"AC1010", 17, 0},  {"AC1011", 18, 0},  {"AC1012", 19, 0}, {"AC1013", 20, 0},
        {"AC1014", 21, 0},  {"AC1500", 22, 0},  {"AC1015", 23, 0},  {"AC402b", 0, 24}, {"AC1018", 0, 25},
        {"AC701a", 0, 26},  {"AC1021", 0, 27},  {"AC1024", 0, 29},  {"AC1027", 0, 31}, {"AC1032", 0, 33},
        {"AC1016", 0, 0},   {"AC1.50", 0, 0},   {"ac1015", 0, 0},   {"AC1033", 0, 0},
    };
    for (const Case& c : cases)
    {
        // Eight bytes as in a file: the signature and what follows it.
        char head[8];
        std::memcpy(head, c.signature, 6);
        head[6] = 'x';
        head[7] = 0;
        EXPECT_EQ(dwgR13VersionCode(head), c.r13Code) << c.signature;
        EXPECT_EQ(dwgPagedVersionCode(head), c.pagedCode) << c.signature;
    }
}
