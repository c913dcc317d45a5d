// Damaged copies of small 2000 drawings recovered with fixing, as the
// converter recovers: random bytes, bits flipped all over, a section zeroed.
// Each copy recovers, with the audit run to its end after the recover, or
// fails with "Recovery failed." and a code of recover's own; a recovered
// drawing has its block table, spaces and root dictionary.

#include "DwgLoadFixture.h"
#include "RecoverOutcome.h"

#include <functional>
#include <random>

#include "database/audit/WzDbAuditInfo.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/streams/WzStreamBuf.h"

namespace recover_damage_hostile_test
{
using Bytes = std::vector<std::uint8_t>;

class RecoverDamageHostileTest : public DwgLoadFixture
{
};

std::uint32_t damageLe32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}

// Zeros over the section of the locator (0 header variables, 1 classes).
void zeroSection(Bytes& b, int locator)
{
    const std::uint32_t count = damageLe32(b, 0x15);
    for (std::uint32_t i = 0; i < count && 0x19 + 9 * i + 9 <= b.size(); ++i)
    {
        const std::size_t at = 0x19 + 9 * i;
        if (b[at] != locator) continue;
        const std::size_t from = std::min<std::size_t>(damageLe32(b, at + 1), b.size());
        const std::size_t to = std::min<std::size_t>(from + damageLe32(b, at + 5), b.size());
        std::fill(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(to), 0);
    }
}

TEST_F(RecoverDamageHostileTest, DamagedCopiesRecoverWholeOrFailCleanly)
{
    struct Damage
    {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    std::vector<Damage> damages;
    for (int seed = 1; seed <= 4; ++seed)
        damages.push_back({"random bytes", [seed](Bytes& b) {
                               std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
                               for (int i = 0; i < 60; ++i)
                               {
                                   const std::uint8_t value = std::uint8_t(random());
                                   b[64 + random() % (b.size() - 64)] = value;
                               }
                           }});
    damages.push_back({"a bit flipped every 97 bytes", [](Bytes& b) {
                           for (std::size_t i = 128; i < b.size(); i += 97) b[i] ^= 0x10;
                       }});
    damages.push_back({"header variables zeroed", [](Bytes& b) { zeroSection(b, 0); }});
    damages.push_back({"classes zeroed", [](Bytes& b) { zeroSection(b, 1); }});

    for (const char* name : {"Arc.dwg", "Cone.dwg", "Ellipse.dwg", "PolyLine2D.dwg", "Leader.dwg"})
    {
        const Bytes original = wztest::fileBytes(testdata() + "/drawings/2000/" + name);
        ASSERT_GT(original.size(), 4096u) << name;
        for (const Damage& d : damages)
        {
            SCOPED_TRACE(std::string(name) + ": " + d.what);
            Bytes copy = original;
            d.apply(copy);
            WzDbAuditInfo report;
            report.setFixErrors(true);
            WzFlatMemStreamPtr pStream = newFlatMemStream(copy.data(), copy.size());
            WzRxObjectPtr pNew = m_services.createDatabase(false);
            WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pNew.get()));
            const WzResult error = wztest::thrownCode([&] { pDb->readFile(pStream.get(), false, &report); });
            std::vector<std::string> lines;
            for (const WzAuditReportLine& line : report.reportLines())
                lines.push_back(wztest::narrow(line.name) + " | " + wztest::narrow(line.value));
            auto has = [&](const std::string& text) {
                return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
                           return line.find(text) != std::string::npos;
                       }) != lines.end();
            };
            if (error != eOk)
            {
                // The rebuild found no record at all, or nothing was left.
                EXPECT_TRUE(error == eRecoveryFailed || error == eInvalidInput) << error;
                EXPECT_TRUE(has("Recovery failed.")) << error;
                continue;
            }
            EXPECT_TRUE(has("Audit recovered Database."));
            EXPECT_FALSE(has("Audit Failed"));
            const WzDbObjectPtr pTable = pDb->blockTableId().open(WzDb::kForRead);
            ASSERT_TRUE(pTable && hasProtocol<WzDbSymbolTable>(pTable.get()));
            for (const WzDbObjectId& space : {pDb->modelSpaceBlockId(), pDb->paperSpaceBlockId()})
            {
                const WzDbObjectPtr pSpace = space.open(WzDb::kForRead);
                EXPECT_TRUE(pSpace && hasProtocol<WzDbBlockTableRecord>(pSpace.get()));
            }
            const WzDbObjectPtr pNamed = pDb->namedObjectsDictionaryId().open(WzDb::kForRead);
            ASSERT_TRUE(pNamed && hasProtocol<WzDbDictionary>(pNamed.get()));
        }
    }
}
} // namespace recover_damage_hostile_test
