// The kind of a DWF input from its first twelve bytes.

#include <gtest/gtest.h>

#include <string>

#include "dwfimport/toolkit/DwfKitPackageType.h"

namespace {

using DwfKit::DwfInputKind;

TEST(DwfKitPackageTypeTest, HeaderKindsAndVersions)
{
    struct Case
    {
        std::string bytes;
        DwfInputKind kind;
        int version;
    };
    const Case cases[] = {
        {"(DWF V06.00)PK\x03\x04", DwfInputKind::kPackage, 600},
        {"(DWF V07.02)", DwfInputKind::kPackage, 702},
        {"(DWF V05.99)", DwfInputKind::kOldDwfStream, 599},
        {"(DWF V00.55)(W2D V00.55)", DwfInputKind::kOldDwfStream, 55},
        {"(W2D V06.00)", DwfInputKind::kW2dStream, 600},
        {"(W2D V06.01)", DwfInputKind::kW2dStream, 601},
        // An old W2D stream is refused, not read.
        {"(W2D V05.00)", DwfInputKind::kUnknown, 500},
        {std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00\x00\x00", 12), DwfInputKind::kZipPackage, -1},
        // Punctuation and digits must match the pattern.
        {"(DWF V06,00)", DwfInputKind::kUnknown, -1},
        {"(DWF V6.00) ", DwfInputKind::kUnknown, -1},
        {"(DWF V06.00]", DwfInputKind::kUnknown, -1},
        {"(DWF V0a.00)", DwfInputKind::kUnknown, -1},
        {"(dwf V06.00)", DwfInputKind::kUnknown, -1},
        {"(W2D v06.00)", DwfInputKind::kUnknown, -1},
        {"AC1015 drawing", DwfInputKind::kUnknown, -1},
        // Too short for a header, even when what is there matches.
        {"(DWF V06.00", DwfInputKind::kUnknown, -1},
        {"PK\x03\x04", DwfInputKind::kUnknown, -1},
        {"", DwfInputKind::kUnknown, -1},
        {std::string(12, '\0'), DwfInputKind::kUnknown, -1},
    };
    for (const Case& k : cases)
    {
        std::int32_t version = 12345;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(k.bytes.data());
        EXPECT_EQ(DwfKit::dwfInputKind(bytes, k.bytes.size(), &version), k.kind) << k.bytes;
        EXPECT_EQ(version, k.version) << k.bytes;
    }
    EXPECT_EQ(DwfKit::dwfInputKind(nullptr, 12), DwfInputKind::kUnknown);
}

TEST(DwfKitPackageTypeTest, OnlyTheFirstTwelveBytesDecide)
{
    // Whatever follows the header (even a second header) leaves the kind.
    const std::string w2d = "(W2D V06.00)(DWF V05.00)garbage";
    EXPECT_EQ(DwfKit::dwfInputKind(reinterpret_cast<const std::uint8_t*>(w2d.data()), w2d.size()),
              DwfInputKind::kW2dStream);
    const std::string dwf = "(DWF V06.00)";
    EXPECT_EQ(DwfKit::dwfInputKind(reinterpret_cast<const std::uint8_t*>(dwf.data()), 11), DwfInputKind::kUnknown);
}

} // namespace
