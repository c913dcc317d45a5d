// The HEADER section of a DXF file: the pre-scan for version and handle seed,
// then each variable to its setter, stored, held back, or reported and passed
// over; failures name the line through message 841.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "database/ObjectModelFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "fileio/dxf/WzDbDxfLoader.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/streams/WzStreamBuf.h"

namespace dxf_header_test
{
constexpr double kPi = 3.14159265358979323846;

WzStreamBufPtr streamOf(const std::string& bytes)
{
    WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
    if (!bytes.empty()) s->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    s->rewind();
    return s;
}

std::string text(const WzString& s)
{
    std::string out;
    for (const char16_t* p = s.chars(); *p; ++p) out += *p < 128 ? char(*p) : '?';
    return out;
}

class DxfHeaderReaderTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }

    // A loader over an ASCII file of these groups, version 23.
    void open(const std::string& groups)
    {
        m_loader.setStream(streamOf(groups).get());
        m_loader.setDatabase(m_pDb.get());
        m_loader.setVersion(23, 0);
        m_loader.setFiler(&m_filer);
        // The same filer serves several files here: back to their start.
        m_filer.seek(0, 0);
        m_filer.setLineNumber(0);
    }
    // Reads the variables of these groups, which end with 0 ENDSEC.
    void readVariables(const std::string& groups)
    {
        open(groups + "  0\nENDSEC\n");
        m_loader.readHeaderVariables();
    }

    WzStaticRxObject<WzDbDxfLoader> m_loader;
    WzStaticRxObject<WzDbAsciiDxfFilerImpl> m_filer;
};

TEST_F(DxfHeaderReaderTest, PrescanFindsVersionSeedAndWhereTheVariablesBegin)
{
    open("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n2F\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nCLASSES\n");
    const WzDbDxfLoader::HeaderStart s = m_loader.prescanHeader();
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.version, 23);
    EXPECT_EQ(s.handleSeed, 0x2Fu);
    EXPECT_EQ(s.line, 4);
    m_filer.seek(s.position, 0);
    m_filer.setLineNumber(s.line);
    EXPECT_EQ(m_filer.nextGroupCode(), 9);
    EXPECT_EQ(m_filer.lineNumber(), 6);

    // Without $ACADVER the file is of the older form.
    open("  0\nSECTION\n  2\nHEADER\n  9\n$INSBASE\n 10\n0\n 20\n0\n 30\n0\n  0\nENDSEC\n");
    EXPECT_EQ(m_loader.prescanHeader().version, 16);
    open("  0\nSECTION\n  2\nENTITIES\n");
    EXPECT_FALSE(m_loader.prescanHeader().found);
}

TEST_F(DxfHeaderReaderTest, VariablesGoToTheirSettersByName)
{
    readVariables("  9\n$ANGBASE\n 50\n90\n  9\n$LTSCALE   \n 40\n2.5\n  9\n$ltscale\n 40\n3.5\n"
                  "  9\n$INSBASE\n 10\n1\n 20\n2\n 30\n3\n  9\n$ORTHOMODE\n 70\n7\n  9\n$DIMCLRD\n 70\n5\n"
                  "  9\n$DWGCODEPAGE\n  3\nansi_1251\n  9\n$CLAYER\n  8\nWalls\n  9\n$TEXTSIZE\n 40\n0.125\n");
    EXPECT_NEAR(m_pDb->getANGBASE(), kPi / 2, 1e-15);
    EXPECT_EQ(m_pDb->getLTSCALE(), 3.5);  // trailing blanks and lower case find the name
    EXPECT_EQ(m_pDb->getINSBASE().z, 3.0);
    EXPECT_EQ(m_pDb->getORTHOMODE(), 1);
    EXPECT_EQ(m_pDb->dimclrd().colorIndex(), 5);
    EXPECT_EQ(m_pDb->getDWGCODEPAGE(), kCodePageAnsi1251);
    EXPECT_EQ(text(m_loader.heldHeaderValues().clayer), "Walls");
    EXPECT_EQ(m_pDb->getTEXTSIZE(), 0.125);
}

TEST_F(DxfHeaderReaderTest, VariablesWithTheirOwnRules)
{
    const WzCmColor before = m_pDb->getCECOLOR();
    const WzCmColor interference = m_pDb->getINTERFERECOLOR();
    readVariables("  9\n$DIMFIT\n 70\n4\n  9\n$DIMUNIT\n 70\n6\n  9\n$MEASUREMENT\n 70\n2\n"
                  "  9\n$INTERFERECOLOR\n 62\n300\n  9\n$SNAPMODE\n 70\n1\n  9\n$VIEWCTR\n 10\n4\n 20\n5\n");
    EXPECT_EQ(m_pDb->dimatfit(), 3);
    EXPECT_EQ(m_pDb->dimtmove(), 1);
    EXPECT_EQ(m_pDb->dimlunit(), 4);
    EXPECT_EQ(m_pDb->dimfrac(), 2);
    EXPECT_EQ(m_pDb->getMEASUREMENT(), 0);  // 2 is read and not used
    EXPECT_TRUE(m_pDb->getINTERFERECOLOR() == interference);  // 300 passed over
    EXPECT_EQ(m_loader.heldHeaderValues().snapmode, 1);
    EXPECT_EQ(m_loader.heldHeaderValues().viewctr.y, 5.0);
    EXPECT_TRUE(m_pDb->getCECOLOR() == before);
}

TEST_F(DxfHeaderReaderTest, UnknownAndRefusedValuesAreReportedAndPassedOver)
{
    WzDbAuditInfo audit;
    m_loader.setAuditInfo(&audit);
    const WzCmColor before = m_pDb->getCECOLOR();
    const double ltscale = m_pDb->getLTSCALE();
    readVariables("  9\n$NEWERVARIABLE\n 10\n1\n 20\n2\n 30\n3\n  9\n$CECOLOR\n 62\n257\n"
                  "  9\n$LTSCALE\n 40\n-1\n  9\n$X\n 70\n1\n  9\n$FILLETRAD\n 40\n0.75\n");
    EXPECT_EQ(audit.errorCount(), 4);  // the unknown name, $CECOLOR 257, LTSCALE -1, the short name
    EXPECT_EQ(audit.fixCount(), 4);
    EXPECT_TRUE(m_pDb->getCECOLOR() == before);
    EXPECT_EQ(m_pDb->getLTSCALE(), ltscale);
    // The variables after them are read normally.
    EXPECT_EQ(m_pDb->getFILLETRAD(), 0.75);
    bool sawUnknown = false;
    for (const auto& line : audit.reportLines())
        sawUnknown = sawUnknown || text(line.value).find("Unknown System Variable $NEWERVARIABLE") != std::string::npos;
    EXPECT_TRUE(sawUnknown);
}

TEST_F(DxfHeaderReaderTest, AGroupOtherThanNineIsPassedOverAndAValueThatDoesNotParseFails)
{
    // The stray group between two variables is counted; both variables read.
    readVariables("  9\n$LTSCALE\n 40\n2\n 70\n1\n  9\n$TEXTSIZE\n 40\n0.25\n");
    EXPECT_EQ(m_pDb->getLTSCALE(), 2.0);
    EXPECT_EQ(m_pDb->getTEXTSIZE(), 0.25);
    EXPECT_EQ(m_loader.counts().m_skippedGroups, 1u);
    // A number that does not parse ends the reading, naming its line.
    try
    {
        readVariables("  9\n$LTSCALE\n 40\nabc\n");
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_NE(text(e.description()).find("line/offset 4"), std::string::npos) << text(e.description());
    }
}

TEST_F(DxfHeaderReaderTest, HeadersOfRealFilesRead)
{
    const std::filesystem::path root = std::filesystem::path(WZ_TESTDATA) / "drawings";
    int files = 0;
    std::set<std::string> unknown;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        const std::string ext = entry.path().extension().string();
        if (ext != ".dxf" || entry.path().parent_path().filename() == "r1.4") continue;
        const std::string bytes = wztest::readTestFileString(entry.path());
        m_pDb = WzDbDatabase::createObject();
        WzDbAuditInfo audit;
        m_loader.setAuditInfo(&audit);
        open(bytes);
        m_loader.setVersion(16, 0);
        const WzDbDxfLoader::HeaderStart start = m_loader.prescanHeader();
        if (!start.found) continue;
        ++files;
        m_loader.setVersion(start.version, 0);
        m_filer.seek(start.position, 0);
        m_filer.setLineNumber(start.line);
        try
        {
            m_loader.readHeaderVariables();
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << entry.path() << ": " << text(e.description());
        }
        for (const auto& line : audit.reportLines()) unknown.insert(text(line.value) + " " + text(line.validation));
        m_loader.setAuditInfo(nullptr);
    }
    EXPECT_GE(files, 50);
    // Every report is an old name outside the reader's table; no value of a
    // real file is refused.
    const std::set<std::string> expected = {"Unknown System Variable $UCSXORI Invalid",
                                            "Unknown System Variable $UCSYORI Invalid"};
    EXPECT_EQ(unknown, expected);
}

} // namespace dxf_header_test
