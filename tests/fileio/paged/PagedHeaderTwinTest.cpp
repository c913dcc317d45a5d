// The header variables of every 2004-2018 drawing of the test set that has a
// DXF twin, read from its "AcDb:Header" section, against the twin's HEADER.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileSectionsInfo.h"
#include "database/filing/WzDwgFileStream.h"
#include "fileio/paged/WzDwgR18FileController.h"
#include "fileio/paged/WzDwgR21FileController.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "support/WzTestSupport.h"

namespace pagedtwin_test
{
using Bytes = std::vector<std::uint8_t>;

// Adds nothing to its base. It gives readHeader a type of its own to create, and the object
// carries the database and version to the stream that decodes the record.
class TwinLoader : public WzDbFilerController
{
};

// A path that cannot be opened gives an empty array and raises no error.
Bytes fileOf(const std::string& path)
{
    // Binary mode keeps the bytes as stored; text mode would translate line ends on some platforms
    // and shift every offset after them.
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// HEADER of an ASCII DXF: variable -> its values in order.
std::map<std::string, std::vector<std::string>> dxfHeaderOf(const std::string& path)
{
    // Read as binary, so lines with CR LF ends keep their CR on every platform; trim takes it off.
    std::ifstream in(path, std::ios::binary);
    std::map<std::string, std::vector<std::string>> out;
    std::string code, value, current;
    bool inHeader = false;
    // Strips CR and blanks from the end, then blanks from the start, so "  9\r" becomes "9".
    auto trim = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        const auto b = s.find_first_not_of(' ');
        // The npos test is needed for an empty or all-blank line: substr(npos) would throw
        // std::out_of_range.
        return b == std::string::npos ? std::string() : s.substr(b);
    };
    // A DXF file is a run of line pairs, group code then value, so both lines are taken in one
    // step. A last code without its value ends the loop.
    while (std::getline(in, code) && std::getline(in, value))
    {
        const int c = std::atoi(trim(code).c_str());
        value = trim(value);
        if (!inHeader)
        {
            // Everything up to the pair 2/HEADER is skipped, and that pair itself is not stored.
            inHeader = c == 2 && value == "HEADER";
            continue;
        }
        if (c == 0 && value == "ENDSEC") break;
        // Group 9 names a variable and the pairs after it are its values. The pairs 9/$LIMMIN,
        // 10/0.0, 20/0.0 give "$LIMMIN" two strings; the codes 10 and 20 are dropped, so only the
        // order tells x from y. An entry is made on its first value, so no stored list is empty.
        if (c == 9)
            current = value;
        else if (!current.empty())
            out[current].push_back(value);
    }
    return out;
}

// Maps the six-character signature to the version number the filers work with. The file must hold
// at least six bytes. 0 stands for any other signature, and the test passes over such drawings.
int versionCode(const Bytes& file)
{
    const std::string sig(file.begin(), file.begin() + 6);
    if (sig == "AC1018") return 25;
    if (sig == "AC1021") return 27;
    if (sig == "AC1024") return 29;
    if (sig == "AC1027") return 31;
    if (sig == "AC1032") return 33;
    return 0;
}

// The bytes of the file's "AcDb:Header" section.
Bytes headerSection(Bytes& file, int version)
{
    WzFlatMemStreamPtr pFile = newFlatMemStream(file.data(), file.size());
    WzStreamBufPtr pSection;
    // Both controllers are declared outside the branches, so the one that was opened still exists
    // when the section is read further down.
    WzDwgR18FileController c18;
    WzDwgR21FileController c21;
    // Only 2007 has a layout of its own; 2004 and 2010 to 2018 share the other controller.
    if (version == 27)
    {
        c21.open(pFile.get());
        pSection = c21.section(u"AcDb:Header").get();
    }
    else
    {
        c18.open(pFile.get());
        pSection = c18.section(u"AcDb:Header").get();
    }
    Bytes b(pSection->size());
    pSection->readBytes(b.data(), std::uint32_t(b.size()));
    return b;
}

// Reads the header record from the section: sentinel, size (and from 2010 a
// second size word: every 2010-2018 drawing of the set has it, whatever its
// maintenance byte), data, CRC.
WzDbDatabasePtr readHeader(const Bytes& section, int version, int maintenance)
{
    // The data starts at 16 + 4 = 20 up to 2007 and at 16 + 8 = 24 from 2010 on.
    const std::size_t sizeWords = version >= 29 ? 2 : 1;
    const std::size_t start = 16 + 4 * sizeWords;
    // The 2 is room for the CRC. EXPECT is used because gtest's ASSERT macros only compile in
    // functions that return void.
    EXPECT_GE(section.size(), start + 2);
    // The first word counts the data bytes alone, without the sentinel, size words or CRC. The
    // second word, where there is one, is used only in the CRC.
    const std::uint32_t size = wzLe32(section.data() + 16);
    EXPECT_LE(start + size + 2, section.size());
    // The section's CRC (seed 0xC0C1) covers the size words and the data.
    const std::uint16_t crc = wzDwgCrc16(0xC0C1, section.data() + 16, 4 * sizeWords + size);
    EXPECT_EQ(crc, std::uint16_t(section[start + size] | (section[start + size + 1] << 8)));
    WzUInt8Array data;
    data.resize(size);
    std::memcpy(data.asArrayPtr(), section.data() + start, size);

    WzDbDatabasePtr db = WzDbDatabase::createObject();
    WzSmartPtr<TwinLoader> pLoader = WzRxObjectImpl<TwinLoader>::createObject();
    pLoader->setDatabase(db.get());
    // Database and version are set before the loader is handed to a stream.
    pLoader->setVersion(version, maintenance);
    // The same readDwgHeaderVariables serves both branches and returns 0 on success; only the kind
    // of stream differs.
    if (version <= 25)
    {
        WzDwgFileStream stream;
        stream.openRead(data, pLoader.get());
        EXPECT_EQ(db->readDwgHeaderVariables(&stream), 0);
    }
    else
    {
        // From 2007 on the record opens with its size in bits; strings and
        // references lie in parts of their own.
        WzDwgR21FileSplitStream stream;
        stream.openRead(data, pLoader.get());
        stream.partition();
        EXPECT_EQ(db->readDwgHeaderVariables(&stream), 0);
    }
    return db;
}

class PagedHeaderTwinTest : public ::testing::Test
{
protected:
    // gtest runs this once before the first test of the suite. The classes are taken down in the
    // reverse order afterwards.
    static void SetUpTestSuite()
    {
        WzDbObject::rxInit();
        WzDbDatabase::rxInit();
        WzDbFilerController::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbFilerController::rxUninit();
        WzDbDatabase::rxUninit();
        WzDbObject::rxUninit();
    }
};

TEST_F(PagedHeaderTwinTest, HeaderValuesMatchTheDxfTwins)
{
    using Values = std::vector<double>;
    // Points are flattened in the order x, y, z, the order in which the DXF lists their values.
    auto p3 = [](const WzGePoint3d& p) { return Values{p.x, p.y, p.z}; };
    auto p2 = [](const WzGePoint2d& p) { return Values{p.x, p.y}; };
    // Every getter returns a list of doubles, so points, reals, flags and integers go through one
    // comparison loop. For $CECOLOR only the color index is compared.
    const std::pair<const char*, std::function<Values(WzDbDatabase*)>> numbers[] = {
        {"$INSBASE", [&](WzDbDatabase* d) { return p3(d->getINSBASE()); }},
        {"$LIMMIN", [&](WzDbDatabase* d) { return p2(d->getLIMMIN()); }},
        {"$LIMMAX", [&](WzDbDatabase* d) { return p2(d->getLIMMAX()); }},
        {"$PLIMMAX", [&](WzDbDatabase* d) { return p2(d->getPLIMMAX()); }},
        {"$LTSCALE", [](WzDbDatabase* d) { return Values{d->getLTSCALE()}; }},
        {"$TEXTSIZE", [](WzDbDatabase* d) { return Values{d->getTEXTSIZE()}; }},
        {"$FILLETRAD", [](WzDbDatabase* d) { return Values{d->getFILLETRAD()}; }},
        {"$PDSIZE", [](WzDbDatabase* d) { return Values{d->getPDSIZE()}; }},
        {"$CELTSCALE", [](WzDbDatabase* d) { return Values{d->getCELTSCALE()}; }},
        {"$FACETRES", [](WzDbDatabase* d) { return Values{d->getFACETRES()}; }},
        {"$PSVPSCALE", [](WzDbDatabase* d) { return Values{d->getPSVPSCALE()}; }},
        {"$ORTHOMODE", [](WzDbDatabase* d) { return Values{double(d->getORTHOMODE())}; }},
        {"$TILEMODE", [](WzDbDatabase* d) { return Values{double(d->getTILEMODE())}; }},
        {"$LUNITS", [](WzDbDatabase* d) { return Values{double(d->getLUNITS())}; }},
        {"$LUPREC", [](WzDbDatabase* d) { return Values{double(d->getLUPREC())}; }},
        {"$AUNITS", [](WzDbDatabase* d) { return Values{double(d->getAUNITS())}; }},
        {"$PDMODE", [](WzDbDatabase* d) { return Values{double(d->getPDMODE())}; }},
        {"$MAXACTVP", [](WzDbDatabase* d) { return Values{double(d->getMAXACTVP())}; }},
        {"$ISOLINES", [](WzDbDatabase* d) { return Values{double(d->getISOLINES())}; }},
        {"$CECOLOR", [](WzDbDatabase* d) { return Values{double(d->getCECOLOR().colorIndex())}; }},
        {"$DIMSCALE", [](WzDbDatabase* d) { return Values{d->dimscale()}; }},
        {"$DIMASZ", [](WzDbDatabase* d) { return Values{d->dimasz()}; }},
        {"$DIMTXT", [](WzDbDatabase* d) { return Values{d->dimtxt()}; }},
        {"$DIMGAP", [](WzDbDatabase* d) { return Values{d->dimgap()}; }},
        {"$DIMDEC", [](WzDbDatabase* d) { return Values{double(d->dimdec())}; }},
        {"$DIMLUNIT", [](WzDbDatabase* d) { return Values{double(d->dimlunit())}; }},
        {"$DIMLWD", [](WzDbDatabase* d) { return Values{double(d->dimlwd())}; }},
        {"$INSUNITS", [](WzDbDatabase* d) { return Values{double(d->getINSUNITS())}; }},
        {"$CELWEIGHT", [](WzDbDatabase* d) { return Values{double(d->getCELWEIGHT())}; }},
        {"$LWDISPLAY", [](WzDbDatabase* d) { return Values{double(d->getLWDISPLAY())}; }},
        {"$TSTACKSIZE", [](WzDbDatabase* d) { return Values{double(d->getTSTACKSIZE())}; }},
        {"$SORTENTS", [](WzDbDatabase* d) { return Values{double(d->getSORTENTS())}; }},
        {"$HALOGAP", [](WzDbDatabase* d) { return Values{double(d->getHALOGAP())}; }},
    };
    const std::pair<const char*, std::function<WzString(WzDbDatabase*)>> texts[] = {
        {"$MENU", [](WzDbDatabase* d) { return d->getMENUNAME(); }},
        {"$DIMPOST", [](WzDbDatabase* d) { return d->dimpost(); }},
        {"$FINGERPRINTGUID", [](WzDbDatabase* d) { return d->getFINGERPRINTGUID(); }},
        {"$VERSIONGUID", [](WzDbDatabase* d) { return d->getVERSIONGUID(); }},
        {"$PROJECTNAME", [](WzDbDatabase* d) { return d->getPROJECTNAME(); }},
    };

    const std::string root = std::string(WZ_TESTDATA) + "/drawings/";
    std::vector<std::string> twins;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    {
        if (e.path().extension() != ".dwg") continue;
        std::filesystem::path dxf = e.path();
        dxf.replace_extension(".dxf");
        if (std::filesystem::exists(dxf)) twins.push_back(e.path().string());
    }
    // Directory iteration has no fixed order; sorting makes runs comparable.
    std::sort(twins.begin(), twins.end());
    int drawings = 0;
    for (const std::string& path : twins)
    {
        Bytes file = fileOf(path);
        const int version = versionCode(file);
        if (version == 0) continue;
        SCOPED_TRACE(path);
        ++drawings;
        const Bytes section = headerSection(file, version);
        WzDbDatabasePtr db = readHeader(section, version, file[0x0B]);
        std::string dxfPath = path;
        // The extension test above guarantees that the path ends in the four characters ".dwg".
        dxfPath.replace(dxfPath.size() - 4, 4, ".dxf");
        const auto dxf = dxfHeaderOf(dxfPath);
        ASSERT_FALSE(dxf.empty());
        int compared = 0;
        for (const auto& [name, get] : numbers)
        {
            const auto it = dxf.find(name);
            // A variable the twin does not list is skipped; the count after the loops keeps this
            // from hiding an empty comparison.
            if (it == dxf.end()) continue;
            const Values got = get(db.get());
            // Must stop the test on a mismatch, since the loop below indexes the DXF values by
            // got.size().
            ASSERT_EQ(got.size(), it->second.size()) << name;
            for (std::size_t i = 0; i < got.size(); ++i)
            {
                const double want = std::strtod(it->second[i].c_str(), nullptr);
                // The tolerance is absolute up to 1 and relative above: 1e-9 for 0.18, but 5e-6
                // for 5000.
                EXPECT_NEAR(got[i], want, 1e-9 * std::max(1.0, std::fabs(want))) << name << " [" << i << "]";
            }
            ++compared;
        }
        for (const auto& [name, get] : texts)
        {
            const auto it = dxf.find(name);
            if (it == dxf.end()) continue;
            // Index 0 exists because dxfHeaderOf creates an entry only together with a value.
            EXPECT_EQ(wztest::narrow(get(db.get())), it->second[0]) << name;
            ++compared;
        }
        // The two tables hold 38 variables, so at most seven may be absent from a twin.
        EXPECT_GT(compared, 30);
    }
    EXPECT_GE(drawings, 33);
}
} // namespace pagedtwin_test
