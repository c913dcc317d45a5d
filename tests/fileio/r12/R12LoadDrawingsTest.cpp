// DWG drawings of the releases before 13 load through the host services'
// read and match their DXF twins; damaged copies load or fail with an error.

#include "fileio/DwgLoadFixture.h"
#include "R12FileBuilder.h"
#include "fileio/RecoverOutcome.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>

#include "fileio/DwgTwinCounts.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/streams/WzStreamBuf.h"

namespace r12_drawings_test
{
// The drawings of the early releases that have a DXF twin.
const char* const kTwinned[] = {"r2.6/dim.dwg",   "r2.6/entities.dwg",    "r9/entities.dwg",
                                "r10/entities.dwg", "r10/tmp_line.dwg",   "r11/entities-2d.dwg",
                                "r11/entities-3d.dwg"};

std::string drawingPath(const char* name) { return std::string(WZ_TESTDATA) + "/drawings/" + name; }

class R12LoadTest : public DwgLoadFixture
{
protected:
    // Every paper-space viewport sized, bound to its header record, listed by
    // the paper layout.
    static void checkPaperViewports(WzDbDatabase* pDb);
    // The read, its error reported as a failure with its code and text.
    WzDbDatabasePtr readEarly(const std::string& path)
    {
        try
        {
            return read(path);
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << "error " << e.code() << " " << wztest::narrow(e.description());
        }
        return WzDbDatabasePtr();
    }
};

std::set<std::string> upperNames(const WzDbObjectId& tableId)
{
    std::set<std::string> names;
    WzDbObjectPtr pObject = tableId.open(WzDb::kForRead);
    const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pObject.get());
    if (!pTable) return names;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        if (WzSmartPtr<WzDbSymbolTableRecord> pRecord = it->getRecord())
        {
            std::string name = wztest::narrow(pRecord->getName());
            for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
            names.insert(name);
        }
    return names;
}

TEST_F(R12LoadTest, EarlyDrawingsMatchTheEntityCountsOfTheirTwins)
{
    // The polylines as the files hold them, not replaced by lightweight
    // polylines after the load.
    m_services.setPLINETYPE(0);
    for (const char* name : kTwinned)
    {
        SCOPED_TRACE(name);
        const std::string path = drawingPath(name);
        WzDbDatabasePtr pDb = readEarly(path);
        ASSERT_TRUE(pDb);
        const WzDbDrawingSummary summary = summarizeDrawing(pDb.get());
        std::map<std::pair<std::string, std::string>, int> got;
        for (const auto& [key, n] : summary.m_entities)
        {
            std::string block = wztest::normalBlockName(key.first);
            if (block == "$MODEL_SPACE") block = "*MODEL_SPACE";
            if (block == "$PAPER_SPACE") block = "*PAPER_SPACE";
            got[{block, key.second}] += n;
        }
        const wztest::DxfTwin twin = wztest::scanDxfTwin(path.substr(0, path.size() - 4) + ".dxf");
        std::map<std::pair<std::string, std::string>, int> want;
        for (const auto& [key, n] : twin.entities)
        {
            // R12 DXF names the spaces with a dollar sign.
            std::string block = key.first;
            if (block == "$MODEL_SPACE") block = "*MODEL_SPACE";
            if (block == "$PAPER_SPACE") block = "*PAPER_SPACE";
            // A 3D line record becomes a line.
            want[{block, key.second == "3DLINE" ? std::string("LINE") : key.second}] += n;
        }
        EXPECT_EQ(got, want);
    }
}

TEST_F(R12LoadTest, EarlyDrawingsMatchTheTableRecordsOfTheirTwins)
{
    for (const char* name : kTwinned)
    {
        SCOPED_TRACE(name);
        const std::string path = drawingPath(name);
        WzDbDatabasePtr pDb = readEarly(path);
        ASSERT_TRUE(pDb);
        const wztest::DxfTwin twin = wztest::scanDxfTwin(path.substr(0, path.size() - 4) + ".dxf");
        const std::pair<const char*, WzDbObjectId> tables[] = {
            {"LAYER", pDb->layerTableId()}, {"LTYPE", pDb->linetypeTableId()}, {"STYLE", pDb->textStyleTableId()},
            {"VIEW", pDb->viewTableId()},   {"UCS", pDb->ucsTableId()},       {"DIMSTYLE", pDb->dimStyleTableId()},
            {"APPID", pDb->regAppTableId()}};
        for (const auto& [table, id] : tables)
        {
            std::set<std::string> want;
            if (const auto it = twin.records.find(table); it != twin.records.end())
                for (std::string n : it->second)
                {
                    for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
                    want.insert(n);
                }
            // The database keeps ByBlock and ByLayer as records; the read adds
            // the standard dimension style and application when missing.
            std::set<std::string> got = upperNames(id);
            got.erase("BYBLOCK");
            got.erase("BYLAYER");
            if (std::string(table) == "DIMSTYLE" && want.empty()) want.insert("STANDARD");
            if (std::string(table) == "APPID") want.insert("ACAD");
            EXPECT_EQ(got, want) << table;
        }
    }
}

TEST_F(R12LoadTest, EarlyDrawingsMatchTheHeaderValuesOfTheirTwins)
{
    using Values = std::vector<double>;
    auto p3 = [](const WzGePoint3d& p) { return Values{p.x, p.y, p.z}; };
    auto p2 = [](const WzGePoint2d& p) { return Values{p.x, p.y}; };
    const std::pair<const char*, std::function<Values(WzDbDatabase*)>> numbers[] = {
        {"$INSBASE", [&](WzDbDatabase* d) { return p3(d->getINSBASE()); }},
        {"$EXTMIN", [&](WzDbDatabase* d) { return p3(d->getEXTMIN()); }},
        {"$EXTMAX", [&](WzDbDatabase* d) { return p3(d->getEXTMAX()); }},
        {"$LIMMIN", [&](WzDbDatabase* d) { return p2(d->getLIMMIN()); }},
        {"$LIMMAX", [&](WzDbDatabase* d) { return p2(d->getLIMMAX()); }},
        {"$LTSCALE", [](WzDbDatabase* d) { return Values{d->getLTSCALE()}; }},
        {"$TEXTSIZE", [](WzDbDatabase* d) { return Values{d->getTEXTSIZE()}; }},
        {"$TRACEWID", [](WzDbDatabase* d) { return Values{d->getTRACEWID()}; }},
        {"$DIMSCALE", [](WzDbDatabase* d) { return Values{d->dimscale()}; }},
        {"$DIMASZ", [](WzDbDatabase* d) { return Values{d->dimasz()}; }},
        {"$DIMTXT", [](WzDbDatabase* d) { return Values{d->dimtxt()}; }},
        {"$PDSIZE", [](WzDbDatabase* d) { return Values{d->getPDSIZE()}; }},
        {"$PDMODE", [](WzDbDatabase* d) { return Values{double(d->getPDMODE())}; }},
        {"$LUNITS", [](WzDbDatabase* d) { return Values{double(d->getLUNITS())}; }},
        {"$LUPREC", [](WzDbDatabase* d) { return Values{double(d->getLUPREC())}; }},
        {"$AUNITS", [](WzDbDatabase* d) { return Values{double(d->getAUNITS())}; }},
        {"$FILLETRAD", [](WzDbDatabase* d) { return Values{d->getFILLETRAD()}; }},
        {"$ELEVATION", [](WzDbDatabase* d) { return Values{d->getELEVATION()}; }},
        {"$THICKNESS", [](WzDbDatabase* d) { return Values{d->getTHICKNESS()}; }},
        {"$ANGBASE", [](WzDbDatabase* d) { return Values{d->getANGBASE()}; }},
        {"$PLINEWID", [](WzDbDatabase* d) { return Values{d->getPLINEWID()}; }},
        {"$SPLINESEGS", [](WzDbDatabase* d) { return Values{double(d->getSPLINESEGS())}; }},
    };
    int compared = 0;
    for (const char* name : kTwinned)
    {
        SCOPED_TRACE(name);
        const std::string path = drawingPath(name);
        WzDbDatabasePtr pDb = readEarly(path);
        ASSERT_TRUE(pDb);
        const wztest::DxfTwin twin = wztest::scanDxfTwin(path.substr(0, path.size() - 4) + ".dxf");
        for (const auto& [var, get] : numbers)
        {
            const auto it = twin.header.find(var);
            if (it == twin.header.end()) continue;
            const Values got = get(pDb.get());
            // Old twins write some points in 2D.
            ASSERT_GE(got.size(), it->second.size()) << var;
            for (std::size_t i = 0; i < it->second.size(); ++i)
            {
                const std::string& text = it->second[i];
                const double want = std::strtod(text.c_str(), nullptr);
                // The twins print a fixed number of decimals.
                const std::size_t dot = text.find('.');
                const int decimals = dot == std::string::npos ? 0 : int(text.size() - dot - 1);
                const double tolerance = std::max(1e-9 * std::max(1.0, std::fabs(want)), 0.51 * std::pow(10.0, -decimals));
                EXPECT_NEAR(got[i], want, tolerance) << var << " [" << i << "]";
                ++compared;
            }
        }
    }
    EXPECT_GE(compared, 100);
}

TEST_F(R12LoadTest, AnEarlyDrawingWithoutTwinLoads)
{
    WzDbDatabasePtr pDb = readEarly(drawingPath("r11/ACEB10.dwg"));
    ASSERT_TRUE(pDb);
    const WzDbDrawingSummary summary = summarizeDrawing(pDb.get());
    int entities = 0;
    for (const auto& [key, n] : summary.m_entities) entities += n;
    EXPECT_GT(entities, 100);
    EXPECT_EQ(pDb->sourceFileVersion(), 16);
    // Converted to the current version after the read.
    EXPECT_EQ(pDb->version(), 33);
}

// The paper-space viewports of an R11 drawing keep their centre and size,
// each is the viewport of its header record, and the paper layout lists
// them; an audit of the drawing as read finds nothing to repair but the
// handle of a polyline's "R13OBJECT" round-trip block, which names nothing
// in this drawing.
TEST_F(R12LoadTest, PaperViewportsAreBoundToTheirHeaderRecordsAndLayout)
{
    WzDbDatabasePtr pDb = readEarly(drawingPath("r11/ACEB10.dwg"));
    ASSERT_TRUE(pDb);
    checkPaperViewports(pDb.get());
    WzDbAuditInfo report;
    report.setFixErrors(true);
    auditDatabaseWithController(pDb.get(), &report);
    EXPECT_EQ(report.errorCount(), 1);
    for (const WzAuditReportLine& line : report.reportLines())
    {
        if (line.kind != WzAuditReportLine::kError) continue;
        EXPECT_EQ(wztest::narrow(line.value), "XData handle 68004C030007CA18");
    }
}

void R12LoadTest::checkPaperViewports(WzDbDatabase* pDb)
{
    const WzDbObjectPtr pPaperObject = pDb->paperSpaceBlockId().open(WzDb::kForRead);
    auto* pPaper = dynamic_cast<WzDbBlockTableRecord*>(pPaperObject.get());
    ASSERT_TRUE(pPaper);
    int viewports = 0, on = 0;
    for (WzDbObjectIteratorPtr it = pPaper->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pObject = it->objectId().open(WzDb::kForRead);
        auto* pViewport = dynamic_cast<WzDbViewport*>(pObject.get());
        if (!pViewport) continue;
        ++viewports;
        SCOPED_TRACE(viewports);
        EXPECT_TRUE(std::isfinite(pViewport->width()) && pViewport->width() > 0);
        EXPECT_TRUE(std::isfinite(pViewport->height()) && pViewport->height() > 0);
        const WzGePoint3d c = pViewport->centerPoint();
        EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
        if (pViewport->isOn()) ++on;
        const auto* pImpl = static_cast<const WzDbViewportImpl*>(WzDbObjectImpl::getImpl(pViewport));
        const WzDbObjectPtr pRecordObject = pImpl->m_vxRecordId.open(WzDb::kForRead);
        const auto* pRecord = dynamic_cast<const WzDbVXTableRecord*>(pRecordObject.get());
        ASSERT_TRUE(pRecord);
        EXPECT_EQ(pRecord->m_id338, it->objectId());
    }
    // The sheet's own viewport, switched on by its header record (flags 0x41).
    EXPECT_EQ(viewports, 1);
    EXPECT_EQ(on, 1);
    const WzDbObjectPtr pLayoutObject = pPaper->getLayoutId().open(WzDb::kForRead);
    auto* pLayout = dynamic_cast<WzDbLayout*>(pLayoutObject.get());
    ASSERT_TRUE(pLayout);
    EXPECT_EQ(pLayout->blockTableRecordId(), pDb->paperSpaceBlockId());
    EXPECT_FALSE(pLayout->overallViewportId().isNull());
    EXPECT_EQ(int(pLayout->viewportIds().length()), viewports);
}

TEST_F(R12LoadTest, TheEarliestReleasesAreRefused)
{
    for (const char* name : {"r1.4/entities.dwg", "r2.10/entities.dwg", "r2.10/block.dwg"})
    {
        SCOPED_TRACE(name);
        try
        {
            read(drawingPath(name));
            ADD_FAILURE() << "read";
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eUnsupportedEarlyDwgVersion);
            EXPECT_EQ(wztest::narrow(e.description()), "Unsupported early .dwg file version");
        }
    }
}
// Entity records of the shared drawings damaged one at a time: option words
// that announce fields past the record's end, flags bytes, type codes in and
// out of range, lying lengths, numbers that are not finite and random bytes
// (with the record's CRC made right again where the release has one, so that
// the damage reaches the record's readers). The records damaged take every
// kind in turn (a kind the drawing lacks, any record). A read and a recover
// end with a drawing or an error code, never anything else.
TEST_F(R12LoadTest, DamagedRecordsOfTheSharedDrawingsLoadOrFailWithAnError)
{
    using Bytes = std::vector<std::uint8_t>;
    constexpr int kDamagesPerDrawing = 32;
    std::mt19937 random(87);
    int loads = 0, failures = 0;
    for (const char* name : kTwinned)
    {
        SCOPED_TRACE(name);
        const Bytes original = wztest::fileBytes(drawingPath(name));
        ASSERT_GT(original.size(), 1024u);
        const int version = 7 + (original[5] - '0');  // AC1001 is 8, AC1009 is 16
        const bool withCrc = version >= 14;
        auto le16 = [](const Bytes& b, std::size_t at) { return std::size_t(b[at]) | std::size_t(b[at + 1]) << 8; };
        auto le32 = [&](std::size_t at) { return le16(original, at) | le16(original, at + 2) << 16; };
        const std::size_t es = le32(20), ee = std::min<std::size_t>(le32(24), original.size());
        std::vector<std::size_t> starts;
        for (std::size_t at = es; at + 8 <= ee;)
        {
            const std::size_t length = le16(original, at + 2);
            if (length < 8 || length > 0x7FFF) break;
            starts.push_back(at);
            at += length + (withCrc ? 2 : 0);
        }
        ASSERT_FALSE(starts.empty());
        static const int kKinds[] = {1, 2, 3, 4, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24};
        for (int i = 0; i < kDamagesPerDrawing; ++i)
        {
            Bytes b = original;
            std::vector<std::size_t> ofKind;
            for (const std::size_t start : starts)
                if ((b[start] & 0x7F) == kKinds[i % std::size(kKinds)]) ofKind.push_back(start);
            const std::vector<std::size_t>& pick = ofKind.empty() ? starts : ofKind;
            const std::size_t at = pick[random() % pick.size()];
            const std::size_t length = le16(b, at + 2);
            const int kind = int(random() % 6);
            switch (kind)
            {
            case 0:  // every option bit, or random ones
                b[at + 6] = i % 2 ? 0xFF : std::uint8_t(random());
                b[at + 7] = i % 2 ? 0xFF : std::uint8_t(random());
                break;
            case 1: b[at + 1] = std::uint8_t(random()); break;
            case 2: b[at] = std::uint8_t(random() % 40); break;
            case 3:  // a length that lies, shorter or longer
            {
                const std::size_t lie = random() % (length + 24);
                b[at + 2] = std::uint8_t(lie & 0xFF);
                b[at + 3] = std::uint8_t(lie >> 8);
                break;
            }
            case 4:  // a number that is not finite at a double's place of the body
            {
                const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(), -1e308};
                const std::size_t place = at + 8 + 8 * (random() % std::max<std::size_t>(1, (length - 8) / 8));
                if (place + 8 <= at + length) std::memcpy(b.data() + place, &values[random() % 3], 8);
                break;
            }
            default:
                for (int k = 0; k < 4; ++k) b[at + 4 + random() % (length - 4)] = std::uint8_t(random());
                break;
            }
            const std::size_t newLength = le16(b, at + 2);
            if (withCrc && newLength >= 4 && at + newLength + 2 <= b.size())
            {
                const std::uint16_t crc = wztest::r12Crc(b.data() + at, newLength, 0xC0C1);
                b[at + newLength] = std::uint8_t(crc & 0xFF);
                b[at + newLength + 1] = std::uint8_t(crc >> 8);
            }
            SCOPED_TRACE("record at " + std::to_string(at) + ", damage " + std::to_string(kind));
            const WzResult error = wztest::thrownCode([&] {
                WzFlatMemStreamPtr pStream = newFlatMemStream(b.data(), b.size());
                WzRxObjectPtr pNew = m_services.createDatabase(false);
                WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pNew.get()));
                pDb->readFile(pStream.get(), false, nullptr);
            });
            ++loads;
            if (error != eOk) ++failures;
            if (i % 4 == 0)
            {
                const wztest::RecoverOutcome out = wztest::recoverDrawing(m_services, b);
                if (out.error != eOk) { EXPECT_TRUE(out.hasInfo("Recovery failed.")) << out.dump(); }
            }
        }
    }
    // The damage reaches the readers: some copies still load, some fail.
    EXPECT_GT(failures, 0);
    EXPECT_LT(failures, loads);
}
} // namespace r12_drawings_test
