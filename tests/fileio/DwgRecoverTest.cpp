// Recover mode of DWG 13 to 2000 drawings: damaged copies of the example
// drawings (made here in memory and in a temporary folder) recover with the
// reports their damage calls for, or end with "Recovery failed".

#include "DwgLoadFixture.h"
#include "RecoverOutcome.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/leaders/WzDbMline.h"
#include "database/text/WzDbText.h"
#include "fileio/WzDbRecover.h"
#include "fileio/WzDwgRecover.h"
#include "database/filing/WzStreamWithCrc.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/streams/WzStreamBuf.h"

namespace dwg_recover_test
{
using Bytes = std::vector<std::uint8_t>;


using Outcome = wztest::RecoverOutcome;

class DwgRecoverTest : public DwgLoadFixture
{
protected:
    Outcome recover(Bytes bytes) { return wztest::recoverDrawing(m_services, std::move(bytes)); }
    Bytes example(const char* name) { return wztest::fileBytes(testdata() + "/drawings/" + name); }
};

// Where the sections and records of a 13-2000 file lie, read the simple way.
struct Layout
{
    std::uint32_t locatorAddress[6] = {};
    std::uint32_t locatorSize[6] = {};
    std::size_t secondHeader = 0;
    struct Record
    {
        std::uint64_t handle;
        std::uint64_t offset;
    };
    std::vector<Record> records;
    // Byte offsets (in the file) of each map entry's handle delta.
    std::vector<std::size_t> handleDeltaAt;

    const Record* byHandle(std::uint64_t h) const
    {
        for (const Record& r : records)
            if (r.handle == h) return &r;
        return nullptr;
    }
};

std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}

Layout layoutOf(const Bytes& b)
{
    Layout l;
    const std::uint32_t count = le32(b, 0x15);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::size_t at = 0x19 + 9 * i;
        if (b[at] < 6)
        {
            l.locatorAddress[b[at]] = le32(b, at + 1);
            l.locatorSize[b[at]] = le32(b, at + 5);
        }
    }
    static const std::uint8_t second[16] = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                            0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};
    l.secondHeader = std::size_t(std::search(b.begin(), b.end(), second, second + 16) - b.begin());
    std::size_t pos = l.locatorAddress[2];
    const std::size_t end = pos + l.locatorSize[2];
    while (pos + 2 <= end)
    {
        const std::size_t size = (std::size_t(b[pos]) << 8) | b[pos + 1];
        std::size_t p = pos + 2;
        std::uint64_t handle = 0;
        std::int64_t offset = 0;
        while (p < pos + size)
        {
            l.handleDeltaAt.push_back(p);
            std::uint64_t v = 0;
            for (int shift = 0;; shift += 7)
            {
                const std::uint8_t c = b[p++];
                v |= std::uint64_t(c & 0x7F) << shift;
                if (!(c & 0x80)) break;
            }
            handle += v;
            std::int64_t d = 0;
            for (int shift = 0;; shift += 7)
            {
                const std::uint8_t c = b[p++];
                if (!(c & 0x80))
                {
                    d |= std::int64_t(c & 0x3F) << shift;
                    if (c & 0x40) d = -d;
                    break;
                }
                d |= std::int64_t(c & 0x7F) << shift;
            }
            offset += d;
            l.records.push_back({handle, std::uint64_t(offset)});
        }
        if (size <= 2) break;
        pos += size + 2;
    }
    return l;
}

std::string hex8(std::uint64_t v)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", unsigned(v));
    return text;
}

// The total-objects line of the summary.
int totalObjects(const Outcome& out)
{
    for (const std::string& line : out.infos)
        if (line.rfind("Total objects in the handle table found ", 0) == 0) return std::atoi(line.c_str() + 40);
    return -1;
}

// Each damage of the table gives its reports on every example drawing, and
// the drawing recovers; what the undamaged drawing reports (records our
// classes read short) comes on top and is left out of the comparison.
TEST_F(DwgRecoverTest, DamagedCopiesRecoverWithTheirReports)
{
    struct Case
    {
        const char* what;
        // Damages the copy and lists the reports it must give: "value | default".
        std::vector<std::string> (*damage)(Bytes& b, const Layout& l);
        bool rebuilt;  // the map is rebuilt from the records
    };
    const Case cases[] = {
        {"zeroed map locator: the second header gives the map",
         [](Bytes& b, const Layout&) -> std::vector<std::string> {
             std::memset(&b[0x19 + 9 * 2 + 1], 0, 4);
             return {"ObjectMap section-locator | Skip", "CRC does not match in Sections | "};
         },
         false},
        {"zeroed map locator and second header: the map is rebuilt",
         [](Bytes& b, const Layout& l) -> std::vector<std::string> {
             std::memset(&b[0x19 + 9 * 2 + 1], 0, 4);
             std::memset(&b[l.secondHeader], 0, 24);
             return {"ObjectMap section-locator | Skip", "Unable to recover address of section ObjectMap | Failed",
                     "ObjectMap has errors | Reconstruct"};
         },
         true},
        {"duplicate handle in the map",
         [](Bytes& b, const Layout& l) -> std::vector<std::string> {
             // The second entry repeats the first handle (a delta of 0).
             b[l.handleDeltaAt[1]] = 0;
             return {"ObjectMap has errors | Reconstruct"};
         },
         true},
        {"bad record CRC",
         [](Bytes& b, const Layout& l) -> std::vector<std::string> {
             const Layout::Record* r = l.byHandle(1);
             const std::size_t size = std::size_t(b[r->offset]) | (std::size_t(b[r->offset + 1]) << 8);
             b[r->offset + 2 + size] ^= 0x5A;
             return {"CRC does not match in Object (1) | "};
         },
         false},
        {"record size past the map",
         [](Bytes& b, const Layout& l) -> std::vector<std::string> {
             // The last record before the map claims 32767 bytes.
             std::uint64_t last = 0, handle = 0;
             for (const Layout::Record& r : l.records)
                 if (r.offset > last) last = r.offset, handle = r.handle;
             b[last] = 0xFF;
             b[last + 1] = 0x7F;
             char text[64];
             std::snprintf(text, sizeof(text), "Object (%llX) has invalid size 32767 | Resize",
                           static_cast<unsigned long long>(handle));
             return {text};
         },
         false},
        {"unreadable layer table",
         [](Bytes& b, const Layout& l) -> std::vector<std::string> {
             // The type becomes 256, which names no class.
             b[l.byHandle(2)->offset + 2] = 0xFF;
             return {"Object (2) | Skip", "Root object AcDbLayerTable | Created"};
         },
         false},
        {"damaged second header: a negative length is never read",
         [](Bytes& b, const Layout& l) -> std::vector<std::string> {
             std::memset(&b[l.secondHeader + 16], 0xFF, 4);
             return {"Start sentinel of SecondHeader not found | Skip"};
         },
         false},
    };
    for (const char* name : {"example_r13.dwg", "example_r14.dwg", "example_2000.dwg"})
    {
        const Bytes original = example(name);
        const Layout layout = layoutOf(original);
        ASSERT_GT(layout.records.size(), 100u) << name;
        ASSERT_LT(layout.secondHeader, original.size()) << name;
        const Outcome baseline = recover(original);
        ASSERT_EQ(baseline.error, 0) << name << baseline.dump();
        EXPECT_FALSE(baseline.hasInfo("Handle table (ObjectMap) was reconstructed from objects."));
        EXPECT_EQ(totalObjects(baseline), int(layout.records.size())) << name;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            Bytes copy = original;
            const std::vector<std::string> expected = c.damage(copy, layout);
            const Outcome out = recover(copy);
            ASSERT_EQ(out.error, 0) << out.dump();
            for (const std::string& line : expected)
                EXPECT_NE(std::find(out.errors.begin(), out.errors.end(), line), out.errors.end())
                    << line << "\n" << out.dump();
            EXPECT_EQ(out.hasInfo("Handle table (ObjectMap) was reconstructed from objects."), c.rebuilt);
            // The summary closes every recover.
            EXPECT_EQ(out.infos.front(), "Recover .dwg file.");
            // The read's audit comes after it.
            EXPECT_TRUE(out.auditFollowsRecover()) << out.dump();
            // Every record is found again, also by the rebuild (which may meet
            // a few more that the map left out).
            EXPECT_GE(totalObjects(out), int(layout.records.size())) << out.dump();
            // The layer table and its layer 0 are there in every recovered drawing.
            WzDbObjectPtr pLayers = out.db->layerTableId().open(WzDb::kForRead);
            auto* pTable = dynamic_cast<WzDbSymbolTable*>(pLayers.get());
            ASSERT_TRUE(pTable);
            EXPECT_FALSE(pTable->getAt(WzString(u"0")).isNull());
        }
    }
}
} // namespace dwg_recover_test

namespace dwg_recover_test
{
// Truncated copies (written to a temporary folder and read back, as a host
// would) recover with a rebuilt map or end with 170 "Recovery failed".
TEST_F(DwgRecoverTest, TruncatedCopiesRecoverOrFailWith170)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("wz-dwg-recover-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int recovered = 0, failed = 0;
    for (const char* name : {"example_r13.dwg", "example_r14.dwg", "example_2000.dwg"})
    {
        const Bytes original = example(name);
        for (double cut : {0.0, 0.1, 0.5, 0.9, 0.999})
        {
            // 0 stands for 30 bytes: the file header's locators are cut.
            const std::size_t n = cut == 0.0 ? 30 : std::size_t(double(original.size()) * cut);
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(n));
            const fs::path path = folder / "cut.dwg";
            {
                std::ofstream out(path, std::ios::binary);
                out.write(reinterpret_cast<const char*>(original.data()), std::streamsize(n));
            }
            const Outcome out = recover(wztest::fileBytes(path.string()));
            if (out.error == 0)
            {
                ++recovered;
                EXPECT_TRUE(out.hasInfo("Handle table (ObjectMap) was reconstructed from objects.")) << out.dump();
                EXPECT_GT(totalObjects(out), 0) << out.dump();
            }
            else
            {
                ++failed;
                EXPECT_EQ(out.error, eRecoveryFailed) << out.dump();
                EXPECT_TRUE(out.hasInfo("Recovery failed.")) << out.dump();
            }
            if (cut == 0.0)
            {
                EXPECT_EQ(out.error, eRecoveryFailed);
            }
        }
    }
    fs::remove_all(folder);
    EXPECT_GE(recovered, 9);
    EXPECT_GE(failed, 3);
}

// The rebuild scan meets a record that claims bytes the file does not have,
// with fewer than 3 bytes left: the record ends with its report instead of a
// read of "bytes left - 2" (negative) bytes, and the records before it stay.
TEST_F(DwgRecoverTest, ScanNeverReadsANegativeSize)
{
    for (const char* name : {"example_r14.dwg", "example_2000.dwg"})
    {
        SCOPED_TRACE(name);
        const Bytes original = example(name);
        const Layout layout = layoutOf(original);
        // The map, the second header and what follows are cut; two bytes
        // claiming a 16-byte record end the file.
        Bytes copy(original.begin(), original.begin() + layout.locatorAddress[2]);
        copy.push_back(0x10);
        copy.push_back(0x00);
        const Outcome out = recover(copy);
        ASSERT_EQ(out.error, 0) << out.dump();
        EXPECT_TRUE(out.hasError("Object at address " + hex8(layout.locatorAddress[2]) + " has invalid size 16", "Resize"))
            << out.dump();
        EXPECT_TRUE(out.hasInfo("Handle table (ObjectMap) was reconstructed from objects."));
        EXPECT_GE(totalObjects(out), int(layout.records.size())) << out.dump();
    }
}
} // namespace dwg_recover_test

namespace dwg_recover_test
{
// The shared recover steps: a seek to address 0 or past the end is reported
// and puts the stream back; a sentinel is found once the file image exists,
// also at the last place it fits; an empty file ends with "File too short".
TEST(DbRecoverSteps, SeekSentinelAndEmptyFile)
{
    struct Probe : WzDbRecover
    {
    };
    Probe probe;
    WzDbAuditInfo report;
    probe.setRecoverAuditInfo(&report);
    Bytes bytes(64, 0xAA);
    const std::uint8_t pattern[4] = {1, 2, 3, 4};
    std::memcpy(&bytes[60], pattern, 4);
    WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
    pStream->seek(10, kSeekFromStart);
    EXPECT_FALSE(probe.seekSection(pStream.get(), 0, WzString(u"Header")));
    EXPECT_EQ(pStream->position(), 10u);
    EXPECT_FALSE(probe.seekSection(pStream.get(), 64, WzString(u"Classes")));
    EXPECT_TRUE(probe.seekSection(pStream.get(), 63, WzString(u"Classes")));
    EXPECT_EQ(pStream->position(), 63u);
    EXPECT_EQ(probe.findSentinel(pStream.get(), pattern, 4), 60u);
    EXPECT_EQ(pStream->position(), 63u);
    const std::uint8_t absent[4] = {4, 3, 2, 1};
    EXPECT_EQ(probe.findSentinel(pStream.get(), absent, 4), 0u);
    EXPECT_EQ(probe.recoverErrorCount(), 2);
    ASSERT_EQ(report.reportLines().size(), 2u);
    EXPECT_EQ(wztest::narrow(report.reportLines()[0].value), "Header address 00000000");
    EXPECT_EQ(wztest::narrow(report.reportLines()[1].value), "Classes address 00000040");
    EXPECT_EQ(wztest::narrow(report.reportLines()[1].defaultValue), "Skip");
    // The audit info's own counters are not recover's.
    EXPECT_EQ(report.errorCount(), 0);

    Probe empty;
    empty.setRecoverAuditInfo(&report);
    Bytes none(1, 0);
    WzFlatMemStreamPtr pEmpty = newFlatMemStream(none.data(), 0);
    EXPECT_EQ(wztest::thrownCode([&] { empty.findSentinel(pEmpty.get(), pattern, 4); }), eRecoveryFailed);
    EXPECT_EQ(wztest::narrow(report.reportLines().back().value), "File too short");
    EXPECT_EQ(wztest::narrow(report.reportLines().back().defaultValue), "Failed");
}
} // namespace dwg_recover_test

namespace dwg_recover_test
{
// Records that fail keep their place by their kind (a region would become
// an erased text named after its class, a proxy object is dropped and its id
// erased for good; the summary counts both). A multiline and a region read
// their records whole and stay what they are.
TEST_F(DwgRecoverTest, FailedRecordsAreReplacedOrDroppedByKind)
{
    const Outcome out = recover(example("example_r14.dwg"));
    ASSERT_EQ(out.error, 0) << out.dump();
    {
        EXPECT_EQ(std::find(out.errors.begin(), out.errors.end(),
                            std::string("Object AcDbRegion(176) has invalid data | Removed")),
                  out.errors.end());
        const WzDbObjectId id = out.db->objectIdForHandle(WzDbHandle(0x176), false);
        ASSERT_FALSE(id.isNull());
        EXPECT_FALSE(id.isErased());
        WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        ASSERT_TRUE(pObject);
        EXPECT_EQ(wztest::narrow(pObject->dynamicClass()->className()), "AcDbRegion");
    }
    {
        EXPECT_EQ(std::find(out.errors.begin(), out.errors.end(),
                            std::string("Object AcDbMline(75C) has invalid data | Removed")),
                  out.errors.end());
        const WzDbObjectId id = out.db->objectIdForHandle(WzDbHandle(0x75C), false);
        ASSERT_FALSE(id.isNull());
        EXPECT_FALSE(id.isErased());
        WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        const auto* pMline = dynamic_cast<const WzDbMline*>(pObject.get());
        ASSERT_TRUE(pMline);
        EXPECT_GE(pMline->numVertices(), 2);
    }
    // The stored proxy object reads its own data to the record's end: it is
    // kept (it was reported invalid and dropped while proxies read nothing
    // of their data).
    {
        EXPECT_EQ(std::find(out.errors.begin(), out.errors.end(),
                            std::string("Object AcDbProxyObject(2DF) has invalid data | Removed")),
                  out.errors.end());
        const WzDbObjectId id = out.db->objectIdForHandle(WzDbHandle(0x2DF), false);
        ASSERT_FALSE(id.isNull());
        EXPECT_FALSE(id.isErased());
        WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        ASSERT_TRUE(pObject);
        EXPECT_EQ(wztest::narrow(pObject->dynamicClass()->className()), "AcDbProxyObject");
    }
    // Invalid objects: exactly the replaced and the dropped ones (each
    // reported "Removed"); nothing else failed in a sound drawing.
    const std::vector<std::string> recoverErrors = out.recoverErrors();
    const long removed = std::count_if(recoverErrors.begin(), recoverErrors.end(), [](const std::string& e) {
        return e.size() > 10 && e.compare(e.size() - 10, 10, " | Removed") == 0;
    });
    const auto summaryAt = std::find_if(out.infos.begin(), out.infos.end(),
                                        [](const std::string& line) { return line.rfind("Loaded objects ", 0) == 0; });
    ASSERT_NE(summaryAt, out.infos.end()) << out.dump();
    const std::string summary = *summaryAt;
    EXPECT_NE(summary.find("Invalid objects " + std::to_string(removed) + "."), std::string::npos) << summary;
}
} // namespace dwg_recover_test

namespace dwg_recover_test
{
// The layouts of a drawing: name, block and the block's own link back.
struct LayoutEntry
{
    std::string name;
    WzDbObjectId id;
    WzDbObjectId block;
    WzDbObjectId blockLink;
};

std::vector<LayoutEntry> layoutEntries(WzDbDatabase* pDb)
{
    std::vector<LayoutEntry> out;
    const WzDbObjectPtr pObject = pDb->layoutDictionaryId(false).open(WzDb::kForRead);
    auto* pDict = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (!pDict) return out;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
    {
        LayoutEntry e{wztest::narrow(it->name()), it->objectId(), {}, {}};
        const WzDbObjectPtr pEntry = it->objectId().open(WzDb::kForRead);
        if (const auto* pLayout = dynamic_cast<const WzDbLayout*>(pEntry.get()))
        {
            e.block = pLayout->blockTableRecordId();
            const WzDbObjectPtr pBlockObject = e.block.open(WzDb::kForRead);
            if (const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get()))
                e.blockLink = pBlock->getLayoutId();
        }
        out.push_back(e);
    }
    return out;
}

// A paper layout whose record cannot be read: the recover drops its entry
// and gives its block a new layout, named after the layouts left; every
// layout is bound to a block that links back.
TEST_F(DwgRecoverTest, APaperBlockWhoseLayoutIsLostGetsANewOne)
{
    const Bytes original = example("example_2000.dwg");
    const Layout layout = layoutOf(original);
    const WzDbDatabasePtr pLoaded = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pLoaded);
    const std::vector<LayoutEntry> before = layoutEntries(pLoaded.get());
    // The paper layout not bound to "*Paper_Space".
    const auto lost = std::find_if(before.begin(), before.end(), [&](const LayoutEntry& e) {
        return e.block != pLoaded->modelSpaceBlockId() && e.block != pLoaded->paperSpaceBlockId();
    });
    ASSERT_NE(lost, before.end()) << "example_2000.dwg has a second paper layout";
    const std::uint64_t handle = lost->id.handleRef().value();
    const std::uint64_t blockHandle = lost->block.handleRef().value();
    const Layout::Record* record = layout.byHandle(handle);
    ASSERT_TRUE(record);
    Bytes copy = original;
    copy[record->offset + 2] = 0xFF;  // type 256: no class
    // The layer table is unreadable too: the recover has found errors by the
    // time the layouts are looked at.
    copy[layout.byHandle(2)->offset + 2] = 0xFF;
    const Outcome out = recover(copy);
    ASSERT_EQ(out.error, 0) << out.dump();
    char text[32];
    std::snprintf(text, sizeof(text), "Object (%llX)", static_cast<unsigned long long>(handle));
    EXPECT_TRUE(out.hasError(text, "Skip")) << out.dump();

    const std::vector<LayoutEntry> after = layoutEntries(out.db.get());
    EXPECT_EQ(after.size(), before.size());
    const WzDbObjectId block = out.db->objectIdForHandle(WzDbHandle(blockHandle), false);
    // The first "Layout<n>" no other layout has, n counting from the layouts left.
    std::size_t n = before.size() - 1;
    auto taken = [&](const std::string& name) {
        return std::any_of(before.begin(), before.end(),
                           [&](const LayoutEntry& e) { return e.id != lost->id && e.name == name; });
    };
    while (taken("Layout" + std::to_string(n))) ++n;
    int onBlock = 0;
    for (const LayoutEntry& e : after)
    {
        SCOPED_TRACE(e.name);
        EXPECT_NE(e.id.handleRef().value(), handle);
        EXPECT_EQ(e.blockLink, e.id);
        if (e.block != block) continue;
        ++onBlock;
        EXPECT_EQ(e.name, "Layout" + std::to_string(n));
    }
    EXPECT_EQ(onBlock, 1);
}
} // namespace dwg_recover_test

namespace dwg_recover_test
{
// Loaders without a recover controller of their own (2004 and later, DXF)
// read with the report they are given, and the read ends with the audit:
// "Audit recovered Database." and its two summary lines, nothing found in a
// sound drawing, the same model space as a read without a report.
TEST_F(DwgRecoverTest, ReadsWithAReportOfEveryKindEndWithTheAudit)
{
    for (const char* name : {"example_2004.dwg", "example_2018.dwg", "example_2000.dxf", "example_r12.dxf"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pLoaded = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pLoaded);
        const Outcome out = recover(example(name));
        ASSERT_EQ(out.error, 0) << out.dump();
        const auto audit = std::find(out.infos.begin(), out.infos.end(), "Audit recovered Database.");
        ASSERT_NE(audit, out.infos.end()) << out.dump();
        ASSERT_EQ(out.infos.end() - audit, 3) << out.dump();
        EXPECT_EQ(audit[1], std::to_string(std::atoi(audit[1].c_str())) + " objects audited");
        EXPECT_GT(std::atoi(audit[1].c_str()), 20);
        EXPECT_EQ(audit[2].rfind("Total errors found during audit ", 0), 0u);
        EXPECT_EQ(modelEntities(out.db.get()).size(), modelEntities(pLoaded.get()).size());
    }
}
} // namespace dwg_recover_test
