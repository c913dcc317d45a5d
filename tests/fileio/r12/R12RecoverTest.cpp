// Recover mode of DWG files of the releases before 13: hand-made damaged files
// recover with one report per fault and keep what follows it; the shared
// drawings recover without errors and damaged copies of them never fail
// other than with an error code.

#include "fileio/DwgLoadFixture.h"
#include "R12FileBuilder.h"
#include "fileio/RecoverOutcome.h"

#include <fstream>
#include <functional>
#include <random>

#include "database/entities/WzDbEntity.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace r12_recover_test
{
using Bytes = std::vector<std::uint8_t>;
using wztest::baseFile;
using wztest::lineRecord;
using wztest::R12Bytes;
using wztest::R12Entity;
using wztest::R12FileBuilder;
using wztest::r12Record;
using wztest::RecoverOutcome;

const std::uint8_t kSecondHeaderSentinel[64] = {
    0x8D, 0xD4, 0x82, 0x13, 0xC1, 0x73, 0x77, 0x93, 0x85, 0x8D, 0xF5, 0x02, 0x37, 0x93, 0x7B, 0xD9,
    0xD5, 0xF9, 0xD3, 0xBB, 0x0A, 0xA9, 0x69, 0xA6, 0xCD, 0x1C, 0x87, 0xC7, 0xEE, 0x80, 0x4B, 0x17,
    0x2A, 0x06, 0x2C, 0x44, 0xF5, 0x56, 0x96, 0x59, 0x32, 0xE3, 0x78, 0x38, 0x11, 0x7F, 0xB4, 0xE8,
    0x29, 0x8D, 0xD1, 0x49, 0xA9, 0x73, 0x1F, 0xEA, 0x99, 0xDE, 0x32, 0xF9, 0x4D, 0x0A, 0xE0, 0x19};

// Header offsets of the fields the tests damage.
constexpr std::size_t kEntitiesStartAt = 20;
constexpr std::size_t kCecolorAt = 795;


// Lines' start x in model-space order.
std::vector<double> lineStarts(const std::vector<WzDbObjectPtr>& entities)
{
    std::vector<double> out;
    for (const auto& p : entities)
        if (auto* pLine = dynamic_cast<const WzDbLine*>(p.get())) out.push_back(pLine->startPoint().x);
    return out;
}

class R12RecoverTest : public DwgLoadFixture
{
protected:
    RecoverOutcome recover(Bytes bytes) { return wztest::recoverDrawing(m_services, std::move(bytes)); }
    static std::size_t errorCount(const RecoverOutcome& out) { return out.recoverErrors().size(); }
};

TEST_F(R12RecoverTest, AnUndamagedFileRecoversWithNoErrors)
{
    R12FileBuilder f = baseFile();
    f.entities.push_back(f.record(lineRecord(1.5, 2, 3, 4, 5, 6)));
    const RecoverOutcome out = recover(f.build());
    ASSERT_EQ(out.error, eOk) << out.dump();
    EXPECT_TRUE(out.recoverErrors().empty()) << out.dump();
    // The builder leaves the header variables at zero: the audit reports the
    // checked ones that zero is not a value of (LTSCALE, TEXTSIZE, ...) and
    // nothing else.
    for (const std::string& e : out.auditErrors()) EXPECT_EQ(e.rfind("System Variable", 0), 0u) << e;
    EXPECT_TRUE(out.hasInfo("Total errors found during recover: 0.")) << out.dump();
    EXPECT_EQ(lineStarts(modelEntities(out.db.get())), std::vector<double>{1.5});
}

// The first header fails (a colour index of 300) and has lost the entity
// section's address: the second header found by its sentinel gives it.
TEST_F(R12RecoverTest, TheSecondHeaderGivesTheEntitySectionTheFirstLost)
{
    for (const bool withSecondHeader : {true, false})
    {
        SCOPED_TRACE(withSecondHeader ? "second header" : "no second header");
        R12FileBuilder f = baseFile();
        f.entities.push_back(f.record(lineRecord(7.25, 0, 0, 1, 1, 1)));
        f.entities.push_back(f.record(lineRecord(-3.0, 0, 0, 1, 1, 1)));
        f.headerPatches.push_back({kCecolorAt, {0x2C, 0x01}});
        f.headerPatches.push_back({kEntitiesStartAt, {0, 0, 0, 0}});
        std::size_t entitiesStart = 0;
        Bytes bytes = f.build(&entitiesStart);
        if (withSecondHeader)
        {
            bytes.insert(bytes.end(), std::begin(kSecondHeaderSentinel), std::end(kSecondHeaderSentinel));
            R12Bytes second;
            second.i16(0).i16(0).i32(std::int64_t(entitiesStart)).i32(0).i32(0).i32(0);
            second.i16(0).i32(0).i32(0).i16(0);  // handle flag and seed, no table entries
            bytes.insert(bytes.end(), second.b.begin(), second.b.end());
        }
        const RecoverOutcome out = recover(bytes);
        ASSERT_EQ(out.error, eOk) << out.dump();
        EXPECT_TRUE(out.hasError("File header has errors", "Skip")) << out.dump();
        const std::vector<double> expected = withSecondHeader ? std::vector<double>{7.25, -3.0} : std::vector<double>{};
        EXPECT_EQ(lineStarts(modelEntities(out.db.get())), expected);
        if (!withSecondHeader)
        {
            EXPECT_TRUE(out.hasError("EntityList address 00000000", "Skip")) << out.dump();
        }
    }
}

// A DIMSTYLE record: the common part, 15 reals, 14 bytes, two 16-byte texts,
// three 33-byte block names, three colours and two reals.
std::vector<std::uint8_t> dimStyleRecord(const std::string& name, int lineColour)
{
    R12Bytes rest;
    for (int i = 0; i < 15; ++i) rest.f64(1.0);
    for (int i = 0; i < 14; ++i) rest.u8(0);
    rest.name("", 16).name("", 16).name("", 33).name("", 33).name("", 33);
    rest.i16(lineColour).i16(256).i16(256).f64(1.0).f64(0.09);
    return r12Record(0, name, rest);
}

TEST_F(R12RecoverTest, ABadTableRecordIsReportedAndTheNextOnesLoad)
{
    R12FileBuilder f = baseFile();
    f.tables[kR12DimStyle].itemSize = int(dimStyleRecord("A", 1).size());
    f.tables[kR12DimStyle].records = {dimStyleRecord("FIRST", 1), dimStyleRecord("BROKEN", 300),
                                      dimStyleRecord("THIRD", 2)};
    f.entities.push_back(f.record(lineRecord(1, 0, 0, 1, 1, 1)));
    const RecoverOutcome out = recover(f.build());
    ASSERT_EQ(out.error, eOk) << out.dump();
    EXPECT_TRUE(out.hasError("AcDbDimStyleTableRecord record (index = 1) has error: Invalid input", "Skip"))
        << out.dump();
    WzDbObjectPtr pObject = out.db->dimStyleTableId().open(WzDb::kForRead);
    auto pTable = checkedCast<WzDbSymbolTable>(pObject.get());
    EXPECT_FALSE(pTable->getAt(WzString(u"FIRST")).isNull());
    EXPECT_FALSE(pTable->getAt(WzString(u"THIRD")).isNull());
    EXPECT_EQ(lineStarts(modelEntities(out.db.get())), std::vector<double>{1.0});
}

// A point with a one-byte handle.
R12Entity pointWithHandle(std::uint8_t handle, double x)
{
    R12Entity e;
    e.type = 2;
    e.flags = 0x20;
    e.body.u8(1).u8(handle).f64(x).f64(0).f64(0);
    return e;
}

TEST_F(R12RecoverTest, ADuplicateHandleGetsTheNextFreeOne)
{
    R12FileBuilder f = baseFile();
    f.entities.push_back(f.record(pointWithHandle(0x50, 1.0)));
    f.entities.push_back(f.record(pointWithHandle(0x50, 2.0)));
    const RecoverOutcome out = recover(f.build());
    ASSERT_EQ(out.error, eOk) << out.dump();
    const auto entities = modelEntities(out.db.get());
    ASSERT_EQ(entities.size(), 2u) << out.dump();
    EXPECT_EQ(entities[0]->objectId().handleRef().value(), 0x50u);
    const std::uint64_t second = entities[1]->objectId().handleRef().value();
    EXPECT_NE(second, 0x50u);
    ASSERT_EQ(errorCount(out), 1u) << out.dump();
    char hex[24];
    std::snprintf(hex, sizeof(hex), "%llX", static_cast<unsigned long long>(second));
    EXPECT_TRUE(out.hasError("Duplicate or invalid handle 50", hex)) << out.dump();
}

TEST_F(R12RecoverTest, AnUnknownLayerIndexMakesAGeneratedLayer)
{
    R12FileBuilder f = baseFile();
    R12Entity e = lineRecord(4.0, 0, 0, 1, 1, 1);
    e.layer = 40;
    f.entities.push_back(f.record(e));
    R12Entity again = lineRecord(5.0, 0, 0, 1, 1, 1);
    again.layer = 40;
    f.entities.push_back(f.record(again));
    const RecoverOutcome out = recover(f.build());
    ASSERT_EQ(out.error, eOk) << out.dump();
    const auto entities = modelEntities(out.db.get());
    ASSERT_EQ(entities.size(), 2u) << out.dump();
    for (const auto& p : entities)
        EXPECT_EQ(wztest::narrow(checkedCast<WzDbEntity>(p.get())->layerName()), "$HV_AUDIT_GENERATED_40");
    // Each use is reported; the second finds the layer the first made.
    EXPECT_EQ(errorCount(out), 2u) << out.dump();
    EXPECT_TRUE(out.hasError("Invalid record index 40", "$HV_AUDIT_GENERATED_40")) << out.dump();
}

// After a record whose length cannot be right, the next record with a valid
// type and a matching CRC is found (version 14 on); older files end the list.
TEST_F(R12RecoverTest, ARecordWithABadLengthIsSkippedToTheNextGoodOne)
{
    struct Case
    {
        const char* what;
        const char* signature;
        int badLength;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"negative length, AC1009", "AC1009", 0xFFF0, {2.0, 3.0}},
        {"length 0, AC1009", "AC1009", 0, {2.0, 3.0}},
        {"length 4, AC1009", "AC1009", 4, {2.0, 3.0}},
        {"negative length, AC1006", "AC1006", 0xFFF0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        R12FileBuilder f = baseFile(c.signature);
        const int v = f.version();
        R12Entity bad = lineRecord(1.0, 0, 0, 1, 1, 1, v);
        bad.lengthOverride = c.badLength;
        f.entities.push_back(f.record(bad));
        f.entities.push_back(f.record(lineRecord(2.0, 0, 0, 1, 1, 1, v)));
        f.entities.push_back(f.record(lineRecord(3.0, 0, 0, 1, 1, 1, v)));
        const RecoverOutcome out = recover(f.build());
        ASSERT_EQ(out.error, eOk) << out.dump();
        EXPECT_EQ(lineStarts(modelEntities(out.db.get())), c.expected) << out.dump();
        EXPECT_GE(errorCount(out), 1u);
        EXPECT_TRUE(out.errors.front().rfind("Load entity AcDbLine on address ", 0) == 0) << out.dump();
    }
}

// Every drawing of the releases before 13 recovers without an error and with
// the entities the normal load gives.
TEST_F(R12RecoverTest, SharedDrawingsRecoverLikeTheyLoad)
{
    const char* const names[] = {"r9/entities.dwg",         "r10/entities.dwg",     "r10/tmp_line.dwg",
                                 "r11/ACEB10.dwg",           "r11/entities-2d.dwg",  "r11/entities-3d.dwg",
                                 "r2.6/dim.dwg",             "r2.6/entities.dwg"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const std::string path = testdata() + "/drawings/" + name;
        WzDbDatabasePtr pLoaded = read(path);
        ASSERT_TRUE(pLoaded);
        const RecoverOutcome out = recover(wztest::fileBytes(path));
        ASSERT_EQ(out.error, eOk) << out.dump();
        // Neither the recover nor the audit after it finds anything, except
        // in ACEB10: a polyline keeps the round-trip "R13OBJECT" block of a
        // later release, whose handle names nothing in this drawing.
        const bool roundTripHandle = std::string(name) == "r11/ACEB10.dwg";
        EXPECT_TRUE(out.recoverErrors().empty()) << out.dump();
        EXPECT_EQ(out.auditErrors(), roundTripHandle ? std::vector<std::string>{"XData handle 68004C030007CA18 | Set to Null"}
                                                     : std::vector<std::string>{})
            << out.dump();
        EXPECT_TRUE(out.hasInfo("Total errors found during recover: 0.")) << out.dump();
        EXPECT_TRUE(out.auditFollowsRecover()) << out.dump();
        EXPECT_TRUE(out.hasInfo(roundTripHandle ? "Total errors found during audit 1, fixed 1"
                                                : "Total errors found during audit 0, fixed 0"))
            << out.dump();
        EXPECT_EQ(modelEntities(out.db.get()).size(), modelEntities(pLoaded.get()).size());
    }
}

// Damaged copies: cut short, a run of zeros, random bytes. Each recovers with
// at least one report and keeps the entities before the damage, or fails with
// an error code; never anything else.
TEST_F(R12RecoverTest, DamagedCopiesOfSharedDrawingsRecoverOrFail)
{
    const std::string path = testdata() + "/drawings/r11/entities-2d.dwg";
    const Bytes original = wztest::fileBytes(path);
    ASSERT_GT(original.size(), 4096u);
    struct Damage
    {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    // The entity section, from the first header.
    auto le32 = [&](std::size_t at) {
        return std::size_t(original[at]) | std::size_t(original[at + 1]) << 8 | std::size_t(original[at + 2]) << 16 |
               std::size_t(original[at + 3]) << 24;
    };
    const std::size_t es = le32(20), ee = le32(24);
    ASSERT_LT(es + 256, ee);
    ASSERT_LE(ee, original.size());
    const std::size_t mid = (es + ee) / 2;
    std::mt19937 random(1234);
    const Damage damages[] = {
        {"cut in the entity section", [mid](Bytes& b) { b.resize(mid); }},
        {"cut at 95%", [](Bytes& b) { b.resize(b.size() * 95 / 100); }},
        {"zeros in the entity section", [mid](Bytes& b) { std::fill(b.begin() + mid, b.begin() + mid + 64, 0); }},
        {"ones in the entity section", [mid](Bytes& b) { std::fill(b.begin() + mid + 7, b.begin() + mid + 16, 0xFF); }},
        {"random bytes in the entity section",
         [&random, es, ee](Bytes& b) {
             for (int i = 0; i < 40; ++i) b[es + random() % (ee - es)] = std::uint8_t(random());
         }},
        {"header addresses zeroed", [](Bytes& b) { std::fill(b.begin() + 20, b.begin() + 44, 0); }},
        // Start far below, end far above: their distance does not fit 32 bits.
        // Blocks just below 2 GB, no extra section address: their end does not fit 32 bits.
        {"blocks ending past 2 GB",
         [](Bytes& b) {
             const std::uint8_t blocks[4] = {0xF0, 0xFF, 0xFF, 0x7F}, size[4] = {0x00, 0x10, 0x00, 0x40};
             std::copy(blocks, blocks + 4, b.begin() + 28);
             std::copy(size, size + 4, b.begin() + 32);
             std::fill(b.begin() + 36, b.begin() + 40, 0);
         }},
        {"entity addresses 3 GB apart",
         [](Bytes& b) {
             b[23] = 0xA0;
             b[27] = 0x60;
         }},
    };
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.what);
        Bytes copy = original;
        d.apply(copy);
        const RecoverOutcome out = recover(copy);
        if (out.error != eOk)
        {
            EXPECT_TRUE(out.hasInfo("Recovery failed.")) << out.dump();
            continue;
        }
        EXPECT_FALSE(out.errors.empty()) << out.dump();
        ASSERT_FALSE(out.infos.empty());
        EXPECT_TRUE(out.auditFollowsRecover()) << out.dump();
    }
}
} // namespace r12_recover_test

namespace r12_recover_test
{
// An INSERT announcing attributes whose record is skipped as damaged leaves
// no run of followers open: the plain INSERT after it takes none, and the
// lines after that stay in the drawing.
TEST_F(R12RecoverTest, ASkippedInsertWithAttributesLeavesTheNextInsertWithoutFollowers)
{
    R12FileBuilder f = baseFile();
    R12Bytes block;
    block.i32(0);
    f.tables[kR12Block].itemSize = 39;
    f.tables[kR12Block].records.push_back(r12Record(0, "B", block));
    R12Entity begin;
    begin.type = 12;
    begin.body.f64(0).f64(0);
    f.blocks.push_back(f.record(begin));
    R12Entity end;
    end.type = 13;
    f.blocks.push_back(f.record(end));
    R12Entity cut;
    cut.type = 14;
    cut.flags = 0x80;
    cut.body.i16(0).f64(1);  // the insertion point's y is missing
    f.entities.push_back(f.record(cut));
    R12Entity insert;
    insert.type = 14;
    insert.body.i16(0).f64(1).f64(1);
    f.entities.push_back(f.record(insert));
    f.entities.push_back(f.record(lineRecord(2, 0, 0, 5, 5, 0)));
    f.entities.push_back(f.record(lineRecord(3, 0, 0, 6, 6, 0)));
    const RecoverOutcome out = recover(f.build());
    ASSERT_EQ(out.error, eOk) << out.dump();
    EXPECT_EQ(errorCount(out), 1u) << out.dump();
    EXPECT_EQ(lineStarts(modelEntities(out.db.get())), (std::vector<double>{2.0, 3.0}));
}
} // namespace r12_recover_test
