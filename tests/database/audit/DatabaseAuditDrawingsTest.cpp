// Every DWG of releases 13 to 2018 of the test data audited with fixing on,
// as the converter does before it converts: no object of a class this system
// builds is lost, every block's attribute-definition flag tells what it
// holds, and a second audit finds nothing left to fix.

#include "fileio/BlockAttributeFlags.h"
#include "fileio/DwgLoadFixture.h"
#include "fileio/RecoverOutcome.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/registry/WzDbPlaceholders.h"

namespace database_audit_drawings_test
{
// The live objects of built classes (no placeholder, no proxy) by stub.
std::map<WzDbStub*, std::string> builtObjects(WzDbDatabase* pDb)
{
    std::map<WzDbStub*, std::string> out;
    WzStubBTree::Iterator it;
    for (it.start(*pDb->impl()->m_pHandleTree); !it.done(); it.step())
    {
        WzDbStub* pStub = it.current();
        if (pStub->isSet(WzDbStub::kErasedMask)) continue;
        const WzDbObjectPtr pObject = WzDbObjectId(pStub).open(WzDb::kForRead);
        if (!pObject || pObject->isProxy()) continue;
        if (dynamic_cast<WzDbPlaceholderObject*>(pObject.get()) ||
            dynamic_cast<WzDbPlaceholderEntity*>(pObject.get()))
            continue;
        out.emplace(pStub, wztest::narrow(pObject->dynamicClass()->className()));
    }
    return out;
}

// Whether the audit reported the object as a shape without style or number.
bool reportedAsShapeWithoutNumberOrStyle(const WzDbAuditInfo& report, const WzDbStub* pStub)
{
    const std::string handle = "(" + wztest::narrow(pStub->handle().toHexString()) + ")";
    for (const WzAuditReportLine& line : report.reportLines())
    {
        if (line.kind != WzAuditReportLine::kError) continue;
        const std::string value = wztest::narrow(line.value);
        if (wztest::narrow(line.name) == "AcDbShape" + handle &&
            (value == "Shape number is not set" || value == "Shape Style (font file) is not set"))
            return true;
    }
    return false;
}

// Audits the drawing with fixing on: the audit ends without an exception,
// no object of a built class is erased (but shapes whose shape file is not
// in the test data: their names resolve to no number, and a shape without
// style or number is removed), and a second audit finds nothing left to fix.
// True when the first audit found something. afterFirstAudit, when given,
// runs its own checks on the drawing as the first audit left it.
bool auditKeepsEveryObject(WzDbDatabase* pDb, const std::string& path,
                           const std::function<void()>& afterFirstAudit = {})
{
    const auto before = builtObjects(pDb);
    WzDbAuditInfo report;
    report.setFixErrors(true);
    try
    {
        auditDatabaseWithController(pDb, &report);
    }
    catch (const WzError& e)
    {
        ADD_FAILURE() << "audit left with " << e.code();
        return false;
    }
    // Every object opened plus the header is counted; the summary lines close the report.
    EXPECT_GE(report.auditedObjectCount(), 10);
    EXPECT_GE(report.reportLines().size(), 2u);
    if (report.reportLines().empty()) return false;
    EXPECT_EQ(report.reportLines().back().kind, WzAuditReportLine::kInfo);
    std::size_t lost = 0;
    for (const auto& [pStub, className] : before)
    {
        if (!pStub->isSet(WzDbStub::kErasedMask)) continue;
        if (className == "AcDbShape" && reportedAsShapeWithoutNumberOrStyle(report, pStub)) continue;
        if (++lost <= 5) ADD_FAILURE() << "erased: " << className << " " << wztest::narrow(pStub->handle().toHexString());
    }
    EXPECT_EQ(lost, 0u);
    if (afterFirstAudit) afterFirstAudit();
    if (pDb->impl()->m_loadCounts.m_mapEntries > 0)
    {
        EXPECT_EQ(pDb->impl()->m_loadCounts.m_auditErrors, report.errorCount());
    }
    if (report.errorCount() > 0)
    {
        // The list of findings per drawing, for the record.
        std::printf("[audit] %s: %d found, %d fixed\n", path.c_str(), report.errorCount(), report.fixCount());
        std::size_t shown = 0;
        for (const WzAuditReportLine& line : report.reportLines())
        {
            if (line.kind != WzAuditReportLine::kError || ++shown > 8) continue;
            std::printf("[audit]   %s | %s | %s | %s\n", wztest::narrow(line.name).c_str(),
                        wztest::narrow(line.value).c_str(), wztest::narrow(line.validation).c_str(),
                        wztest::narrow(line.defaultValue).c_str());
        }
    }
    // What was fixed stays fixed: a second audit finds no value, owner or
    // cycle left to repair. (Objects the first one added, such as the
    // default scales, leave the header's handle seed behind them.)
    WzDbAuditInfo second;
    second.setFixErrors(true);
    auditDatabaseWithController(pDb, &second);
    for (const WzAuditReportLine& line : second.reportLines())
        if (line.kind == WzAuditReportLine::kError &&
            !(line.name == WzString(u"Database header") && line.value.find(u"handseed") >= 0))
            ADD_FAILURE() << wztest::narrow(line.name) << " | " << wztest::narrow(line.value) << " | "
                          << wztest::narrow(line.validation) << " | " << wztest::narrow(line.defaultValue);
    return report.errorCount() > 0;
}

TEST_F(DwgLoadFixture, AuditWithFixingKeepsEveryObjectOfABuiltClass)
{
    const auto drawings = allDrawings();
    ASSERT_GE(drawings.size(), 100u);
    std::size_t withErrors = 0;
    int flagged = 0;
    for (const std::string& path : drawings)
    {
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb = read(path);
        ASSERT_TRUE(pDb);
        // The audit also sets the flag "has attribute definitions" of each
        // block by what the block holds (its own suite shows the stale
        // flags of a plain read): checked here, where every drawing is
        // audited once anyway.
        if (auditKeepsEveryObject(pDb.get(), path, [&] {
                flagged += block_attribute_flags::expectAttributeDefinitionFlagsAsHeld(pDb.get());
            }))
            ++withErrors;
    }
    EXPECT_GT(flagged, 0);
    std::printf("[audit] %zu of %zu drawings with findings\n", withErrors, drawings.size());
}

// DXF input (text and binary) and the DWG files of the releases before 13
// are audited the same way.
TEST_F(DwgLoadFixture, DxfAndEarlyDrawingsAuditLikeTheOthers)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testdata()) / "drawings";
    std::vector<std::string> drawings;
    for (const auto& e : fs::recursive_directory_iterator(root))
    {
        const std::string ext = e.path().extension().string();
        const std::string dir = e.path().parent_path().filename().string();
        const bool early = ext == ".dwg" && (dir == "r1.4" || dir == "r2.6" || dir == "r2.10" || dir == "r9" ||
                                             dir == "r10" || dir == "r11" || dir == "r12");
        if (ext == ".dxf" || ext == ".dxfb" || early) drawings.push_back(e.path().string());
    }
    std::sort(drawings.begin(), drawings.end());
    ASSERT_GE(drawings.size(), 50u);
    std::size_t read = 0, withErrors = 0;
    for (const std::string& path : drawings)
    {
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb;
        try
        {
            pDb = DwgLoadFixture::read(path);
        }
        catch (const WzError&)
        {
            // What cannot be read is the readers' business; the audit only
            // sees what was read.
            continue;
        }
        if (!pDb) continue;
        ++read;
        if (auditKeepsEveryObject(pDb.get(), path)) ++withErrors;
    }
    EXPECT_GE(read, drawings.size() * 9 / 10);
    std::printf("[audit] %zu of %zu read drawings with findings\n", withErrors, read);
}
// Damaged copies recovered and then audited with fixing: whatever the
// recovery kept, the audit ends with consistent counts and a second audit
// runs on what the first left.
TEST_F(DwgLoadFixture, AuditOfRecoveredDamagedCopiesEndsCleanly)
{
    const char* names[] = {"example_r14.dwg", "example_2000.dwg", "example_2018.dwg"};
    std::size_t audited = 0;
    for (const char* name : names)
    {
        const std::vector<std::uint8_t> original = wztest::fileBytes(testdata() + "/drawings/" + name);
        if (original.size() < 4096) continue;
        for (int damage = 0; damage < 3; ++damage)
        {
            SCOPED_TRACE(std::string(name) + " damage " + std::to_string(damage));
            std::vector<std::uint8_t> bytes = original;
            // A run of scrambled bytes at a different place each time, past the file header.
            const std::size_t at = 256 + (bytes.size() - 512) * std::size_t(2 * damage + 1) / 7;
            for (std::size_t i = 0; i < 97 && at + i < bytes.size(); ++i) bytes[at + i] ^= std::uint8_t(0x5A + 13 * i);
            wztest::RecoverOutcome outcome = wztest::recoverDrawing(m_services, bytes);
            if (!outcome.db) continue;
            WzDbAuditInfo report;
            report.setFixErrors(true);
            const int code = wztest::thrownCode([&] { auditDatabaseWithController(outcome.db.get(), &report); });
            // Only errors outside the per-object step may leave; they carry a code.
            if (code != 0) continue;
            ++audited;
            EXPECT_GE(report.errorCount(), report.fixCount());
            EXPECT_GT(report.auditedObjectCount(), 0);
            WzDbAuditInfo again;
            again.setFixErrors(true);
            wztest::thrownCode([&] { auditDatabaseWithController(outcome.db.get(), &again); });
        }
    }
    EXPECT_GT(audited, 0u);
}
} // namespace database_audit_drawings_test
