// Photometric web files: the three forms of the format, encodings, tilt data
// in the file and beside it, the ways values are spread over lines, and
// hostile files (counts, sizes, lines, numbers, and names that lead out of
// the drawing's folder or to a pipe), which fail with the record cleared.

#include "DwgLoadFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "database/scene/WzDbLight.h"
#include "database/scene/WzIesData.h"
#include "database/scene/WzIesReader.h"
#include "database/scene/WzPhotometricWeb.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzStringBuf.h"

namespace ies_web_file_test
{
// Puts the bytes through a memory stream, so the reader meets raw bytes with any byte-order mark
// still in place, as it would from a file on disk.
WzSmartPtr<WzStringBuf> textOf(const std::string& bytes)
{
    WzMemoryStreamPtr pStream = newMemoryStream();
    // An empty text leaves the stream with no bytes at all, which is what the "empty" case further
    // down needs.
    if (!bytes.empty()) pStream->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    // Writing leaves the position behind the last byte; without the rewind the text would be read
    // from its end.
    pStream->rewind();
    WzSmartPtr<WzStringBuf> pText = WzStringBuf::createObject();
    pText->setStream(pStream.get());
    return pText;
}

// UTF-16 little endian with its byte-order mark.
std::string utf16(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    // The braces make a string of two characters, so 'A' becomes 41 00. With parentheses the same
    // arguments would mean a count and a fill character. Only ASCII input gives correct UTF-16
    // this way.
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// Tilt files by name, as the confined search would give them.
bool readText(const std::string& text, WzIesData& data, const std::map<std::string, std::string>& tiltFiles = {})
{
    const WzSmartPtr<WzStringBuf> pText = textOf(text);
    // The size handed over is in bytes, not characters: for the UTF-16 case it is twice the
    // characters plus two for the mark.
    return WzIesReader::read(*pText, text.size(),
                             [&](const WzString& name) -> WzSmartPtr<WzStringBuf> {
                                 // A name that is not in the map gives null, which stands for a
                                 // tilt file that was not found, so a test with an empty map has
                                 // no tilt files at all.
                                 const auto it = tiltFiles.find(wztest::narrow(name));
                                 return it == tiltFiles.end() ? nullptr : textOf(it->second);
                             },
                             data);
}

// The valid rest of a file after its TILT line. The 3 and the 2 in the first line are the counts
// of vertical and horizontal angles, so three angles, two angles and two rows of three candela
// values follow. Changing a count means changing those lines too.
const std::string kBody = "1 1000 1.0 3 2 1 2 0.5 0.6 0.0\n"
                          "1.0 1.0 30\n"
                          "0 45 90\n"
                          "0 90\n"
                          "100 50 10\n"
                          "120 60 0\n";

TEST(IesWebFileTest, FormsEncodingsAndLayoutsReadAlike)
{
    // Each text carries the same photometric values; only the form, the encoding or the spreading
    // over lines differs, so one set of checks serves them all.
    const struct
    {
        const char* what;
        std::string text;
        // 2 for the 1995 version line, 1 for IESNA91 and 0 when the first line is neither, which
        // includes IESNA91 with a blank before it.
        int version;
        // Counts the lines before TILT without a recognised version line. For version 0 the first
        // line is itself a keyword line, so "a lamp" alone gives 1.
        std::size_t keywordLines;
    } files[] = {
        {"1995 form", "IESNA:LM-63-1995\n[TEST] a\n[MANUFAC] b\nTILT=NONE\n" + kBody, 2, 2},
        {"1995 form with blanks after it", "IESNA:LM-63-1995  \t\r\n[TEST] a\r\nTILT=NONE\r\n" + kBody, 2, 1},
        // The line reader takes LF LF as one line end; CR LF CR LF keeps the
        // blank keyword line.
        {"1991 form", "IESNA91\r\n[TEST] a\r\n\r\nTILT=NONE\r\n" + kBody, 1, 2},
        {"1986 form keeps its first line", "a lamp\nTILT=NONE\n" + kBody, 0, 1},
        {"a blank before the version line", " IESNA91\nTILT=NONE\n" + kBody, 0, 1},
        {"UTF-16 with its mark", utf16("IESNA:LM-63-1995\n[TEST] a\n[MANUFAC] b\nTILT=NONE\n" + kBody), 2, 2},
        {"commas, tabs and lines", "IESNA91\nTILT=NONE\n1,1000,1.0,3\t2 1\n 2 0.5\n0.6 0.0\n1.0 1.0 30\n0,\n45\n90\n"
                                   "0 90\n100 50 10 999\n120,60,0\n",
         1, 0},
    };
    for (const auto& f : files)
    {
        SCOPED_TRACE(f.what);
        WzIesData data;
        // A failed read ends the whole test here, as the checks below would only compare a cleared
        // record.
        ASSERT_TRUE(readText(f.text, data));
        EXPECT_EQ(data.formatVersion, f.version);
        EXPECT_EQ(data.keywordLines.size(), f.keywordLines);
        EXPECT_EQ(data.tilt, WzString(u"NONE"));
        EXPECT_EQ(data.lampCount, 1);
        EXPECT_EQ(data.lumensPerLamp, 1000.0f);
        EXPECT_EQ(data.photometricType, 1);
        EXPECT_EQ(data.unitsType, 2);
        EXPECT_EQ(data.width, 0.5f);
        EXPECT_EQ(data.inputWatts, 30.0f);
        // The extra parentheses keep the commas of the braced list from being taken as separate
        // macro arguments.
        ASSERT_EQ(data.verticalAngles, (std::vector<float>{0, 45, 90}));
        ASSERT_EQ(data.horizontalAngles, (std::vector<float>{0, 90}));
        // Must stop the test on a mismatch, because the next checks index rows 0 and 1.
        ASSERT_EQ(data.candela.size(), 2u);
        // Extra numbers on a row's last line are passed over.
        EXPECT_EQ(data.candela[0], (std::vector<float>{100, 50, 10}));
        EXPECT_EQ(data.candela[1], (std::vector<float>{120, 60, 0}));
    }
    WzIesData data;
    ASSERT_TRUE(readText("a lamp\nTILT=NONE\n" + kBody, data));
    EXPECT_EQ(data.keywordLines[0], WzString(u"a lamp"));
}

TEST(IesWebFileTest, TiltDataInTheFileAndBesideIt)
{
    // The geometry, the number of pairs, then three angles and their three factors. The same text
    // serves inside the file and as a file of its own.
    const std::string tilt = "1\n3\n0, 45, 90\n1.0 0.95 0.8\n";
    WzIesData included;
    ASSERT_TRUE(readText("IESNA91\nTILT=INCLUDE\n" + tilt + kBody, included));
    EXPECT_EQ(included.lampToLuminaireGeometry, 1);
    EXPECT_EQ(included.tiltAngles, (std::vector<float>{0, 45, 90}));
    EXPECT_EQ(included.tiltFactors, (std::vector<float>{1.0f, 0.95f, 0.8f}));
    WzIesData beside;
    // Here the tilt lines are absent from the web file, so the body follows the TILT line directly
    // and must still be read from its right place.
    ASSERT_TRUE(readText("IESNA91\nTILT=lamp.tlt\n" + kBody, beside, {{"lamp.tlt", tilt}}));
    EXPECT_EQ(beside.tilt, WzString(u"lamp.tlt"));
    EXPECT_EQ(beside.tiltFactors, included.tiltFactors);
    EXPECT_EQ(beside.candela, included.candela);
    // A blank after '=' names no tilt: the empty name is no file.
    WzIesData blank;
    EXPECT_FALSE(readText("IESNA91\nTILT= NONE\n" + kBody, blank));
    EXPECT_FALSE(readText("IESNA91\nTILT=missing.tlt\n" + kBody, blank));
}

TEST(IesWebFileTest, DamagedAndHostileFilesFailWithTheRecordCleared)
{
    const std::string head = "IESNA91\nTILT=NONE\n";
    // Most cases change one thing in a file that would otherwise read. The cut drops 8 of the 9
    // characters of "120 60 0" and its line end, leaving "1", so the second row has one value of
    // three. 4294967299 is 2^32 + 3 and would pass as 3 if it were cut to 32 bits. The 400 nines
    // with e-5 are still near 1e395, past the largest double.
    const struct
    {
        const char* what;
        std::string text;
    } files[] = {
        {"no TILT line", "IESNA91\n[TEST] a\n"},
        {"empty", ""},
        {"cut inside the candela table", head + kBody.substr(0, kBody.size() - 8)},
        {"a blank first line of a group", head + "1 1000 1.0 3 2 1 2 0.5 0.6 0.0\n\n0 45 90\n0 90\n100 50 10\n120 60 0\n"},
        {"negative counts", head + "1 1000 1.0 -3 2 1 2 0.5 0.6 0.0\n1 1 30\n0 45 90\n0 90\n1 2 3\n4 5 6\n"},
        {"zero counts", head + "1 1000 1.0 0 2 1 2 0.5 0.6 0.0\n1 1 30\n\n0 90\n"},
        {"huge counts", head + "1 1000 1.0 9000 9000 1 2 0.5 0.6 0.0\n1 1 30\n0\n"},
        {"counts above the cap", head + "1 1000 1.0 10001 1 1 2 0.5 0.6 0.0\n1 1 30\n0\n"},
        {"a count past the 32 bits", head + "1 1000 1.0 4294967299 1 1 2 0.5 0.6 0.0\n1 1 30\n0\n0\n0\n"},
        {"a non-finite number", head + "1 1000 1.0 3 2 1 2 0.5 0.6 0.0\n1.0 1.0 30\n0 45 1e999\n0 90\n1 2 3\n4 5 6\n"},
        {"too large for all its negative exponent",
         head + "1 1000 1.0 3 2 1 2 0.5 0.6 0.0\n1.0 1.0 30\n0 45 " + std::string(400, '9') + "e-5\n0 90\n1 2 3\n4 5 6\n"},
        {"a word for a number", head + "1 1000 1.0 3 2 1 2 0.5 0.6 0.0\n1.0 1.0 30\n0 45 nan\n0 90\n1 2 3\n4 5 6\n"},
        {"a tilt count of zero", "IESNA91\nTILT=INCLUDE\n1\n0\n\n\n" + kBody},
        {"a huge tilt count", "IESNA91\nTILT=INCLUDE\n1\n100000000\n0\n0\n" + kBody},
        {"a line of a MiB", head + std::string(1 << 20, '1') + "\n" + kBody},
    };
    for (const auto& f : files)
    {
        SCOPED_TRACE(f.what);
        WzIesData data;
        // Filled beforehand so that the check below proves a failed read clears what the record
        // already held, not just what this read added.
        data.fileName = WzString(u"web.ies");
        EXPECT_FALSE(readText(f.text, data));
        // In several cases keyword lines or angles come before the damage, so a record left half
        // filled would show up here.
        EXPECT_TRUE(data.candela.empty() && data.verticalAngles.empty() && data.keywordLines.empty());
        EXPECT_TRUE(data.fileName.isEmpty());
    }
    // An exponent and a '+' are part of their number: nothing is read twice.
    WzIesData signs;
    // If 1.0E+03 were split at its sign, it would count as two values and each later number would
    // move one place. 4.5e1 must come out as the angle 45.
    ASSERT_TRUE(readText(head + "1 1.0E+03 +1.0 3 2 1 2 0.5 0.6 0.0\n1.0 1.0 30\n0 4.5e1 90\n0 90\n1 2 3\n4 5 6\n", signs));
    EXPECT_EQ(signs.lumensPerLamp, 1000.0f);
    EXPECT_EQ(signs.candelaMultiplier, 1.0f);
    EXPECT_EQ(signs.verticalAngles, (std::vector<float>{0, 45, 90}));
    // A number too small for a double is zero, keeping its sign, however long
    // its exponent or its digits.
    WzIesData tiny;
    // 1000e-330 is 1e-327 and 0.0005e-321 is 5e-325, both below half the smallest double, so they
    // round to zero. The last value, 1e-100 behind 300 zeros, does fit a double and becomes zero
    // only when stored as a float.
    ASSERT_TRUE(readText(head + "1 1000 1.0 3 2 1 2 0.5 0.6 0.0\n1.0 1.0 30\n0 45 90\n0 90\n"
                                "1e-999 -1e-999 1000e-330\n0.0005e-321 1e-99999999999999999999 " +
                                std::string(300, '0') + "1e-100\n",
                         tiny));
    EXPECT_EQ(tiny.candela[0], (std::vector<float>{0, 0, 0}));
    // Negative zero compares equal to zero, so the vector comparison above cannot see the sign.
    EXPECT_TRUE(std::signbit(tiny.candela[0][1]));
    EXPECT_EQ(tiny.candela[1], (std::vector<float>{0, 0, 0}));
}

// Through the confined search: a web file beside the drawing reads; a tilt
// file given as an absolute path outside, a device or a pipe is never
// opened.
class IesConfinedFileTest : public DwgLoadFixture
{
protected:
    void TearDown() override
    {
        // The error code form does not throw when the folder is missing, so the base class is
        // still torn down.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        DwgLoadFixture::TearDown();
    }
    // The folder must exist already, as the stream does not create it. The stream closes on
    // return, so the file is complete before anything reads it.
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream out(m_folder / name, std::ios::binary);
        out << text;
    }
    // The process id keeps test runs side by side apart. Tests within one process share the name,
    // so each must leave the folder removed.
    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("wz-ies-" + std::to_string(::getpid()));
};

TEST_F(IesConfinedFileTest, FilesAreFoundOnlyBesideTheDrawing)
{
    std::filesystem::create_directories(m_folder);
    write("d.dxf", wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 ENTITIES|0 LINE|8 0|"
                                     "10 0|20 0|30 0|11 1|21 1|0 ENDSEC|0 EOF"));
    const std::string tilt = "1\n1\n0\n1\n";
    write("lamp.ies", "IESNA91\nTILT=NONE\n" + kBody);
    write("tilted.ies", "IESNA91\nTILT=lamp.tlt\n" + kBody);
    write("lamp.tlt", tilt);
    // Lies next to the drawing's folder, not in it, and holds valid tilt data, so absolute.ies can
    // only fail for where its tilt file is. TearDown does not reach this file; the test removes it
    // itself.
    const std::filesystem::path outside = std::filesystem::temp_directory_path() / ("wz-ies-out-" + std::to_string(::getpid()) + ".tlt");
    { std::ofstream(outside) << tilt; }
    write("absolute.ies", "IESNA91\nTILT=" + outside.string() + "\n" + kBody);
    // Reading this device never comes to an end, so opening it would show as a hang or a failed
    // read.
    write("device.ies", "IESNA91\nTILT=/dev/zero\n" + kBody);
    // With no writer on the pipe, a plain open for reading would block, so the test would hang
    // rather than fail.
    ASSERT_EQ(::mkfifo((m_folder / "pipe.tlt").c_str(), 0600), 0);
    write("pipe.ies", "IESNA91\nTILT=pipe.tlt\n" + kBody);

    WzDbDatabasePtr pDb = read((m_folder / "d.dxf").string());
    ASSERT_TRUE(pDb);
    // The test puts no lamp.ies in the parent folder, so "../lamp.ies" is expected to read through
    // the copy beside the drawing, with its folder part not followed.
    const struct
    {
        const char16_t* name;
        bool reads;
    } cases[] = {{u"lamp.ies", true}, {u"tilted.ies", true}, {u"absolute.ies", false}, {u"device.ies", false},
                 {u"pipe.ies", false}, {u"missing.ies", false}, {u"../lamp.ies", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.name)));
        WzIesData data;
        EXPECT_EQ(WzIesReader::readFile(WzString(c.name), pDb->appServices(), pDb.get(), data), c.reads);
        EXPECT_EQ(data.candela.size(), c.reads ? 2u : 0u);
    }
    std::error_code ignored;
    std::filesystem::remove(outside, ignored);

    // A web light resolves its file once: a web that loaded stays, a file
    // that failed is not looked for again.
    const WzDbLightPtr pLoaded = WzDbLight::createObject();
    const auto* pL = static_cast<const WzDbLightImpl*>(WzDbObjectImpl::getImpl(pLoaded.get()));
    const_cast<WzDbLightImpl*>(pL)->m_lightType = 10;
    const_cast<WzDbLightImpl*>(pL)->m_webFile = WzString(u"lamp.ies");
    // Without a database there is no place to search. The state stays at -1, not yet resolved, so
    // the next call with a database still tries.
    EXPECT_FALSE(pL->resolveWebFile(nullptr));
    EXPECT_EQ(pL->m_webState, -1);
    EXPECT_TRUE(pL->resolveWebFile(pDb.get()));
    // 120 is the largest candela value in kBody.
    EXPECT_EQ(pL->m_webData.maximumIntensity(), 120.0);
    // With the file gone, the next call can succeed only from the data already held.
    std::filesystem::remove(m_folder / "lamp.ies", ignored);
    EXPECT_TRUE(pL->resolveWebFile(pDb.get()));
    const WzDbLightPtr pMissing = WzDbLight::createObject();
    const auto* pM = static_cast<const WzDbLightImpl*>(WzDbObjectImpl::getImpl(pMissing.get()));
    const_cast<WzDbLightImpl*>(pM)->m_webFile = WzString(u"later.ies");
    EXPECT_FALSE(pM->resolveWebFile(pDb.get()));
    // The file is now there and valid, so a second refusal shows that the failed state, 0, is kept
    // and no new search is made.
    write("later.ies", "IESNA91\nTILT=NONE\n" + kBody);
    EXPECT_FALSE(pM->resolveWebFile(pDb.get()));
    EXPECT_EQ(pM->m_webState, 0);
}
// A quadrant web of 91 by 1441 values (a file well under the size cap) would
// take four times its rows made whole: past the bound it is refused with a
// warning naming the file, and the light draws without its web.
class WarningServices : public HvHostAppServices
{
public:
    using HvHostAppServices::warning;
    // Collects the texts for the test to check. The using declaration above keeps other overloads
    // of the base visible, which this override would otherwise hide.
    void warning(const void*, const WzString& text) override { m_texts.push_back(wztest::narrow(text)); }
    std::vector<std::string> m_texts;
};

TEST_F(IesConfinedFileTest, WebsPastTheBoundAreRefusedWithAWarning)
{
    std::filesystem::create_directories(m_folder);
    write("d.dxf", wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 ENTITIES|0 LINE|8 0|"
                                     "10 0|20 0|30 0|11 1|21 1|0 ENDSEC|0 EOF"));
    const std::size_t nh = 91, nv = 1441;
    // The file holds 91 * 1441 = 131131 values, and 524524 once made whole. These two checks make
    // sure the bound lies between them; if it is moved, the counts here must follow.
    ASSERT_GT(4 * nh * nv, WzPhotometricWeb::kMaxWebValues);
    ASSERT_LE(nh * nv, WzPhotometricWeb::kMaxWebValues);
    std::string text = "IESNA91\nTILT=NONE\n1 1000 1.0 " + std::to_string(nv) + " " + std::to_string(nh) +
                       " 1 2 0.5 0.6 0.0\n1.0 1.0 30\n";
    for (std::size_t i = 0; i < nv; ++i) text += i + 1 < nv ? "0 " : "0\n";
    // Horizontal angles run from 0 to 90 in steps of one, which makes the web a quadrant. The
    // vertical angles above are all 0, since only their number matters here.
    for (std::size_t i = 0; i < nh; ++i) text += std::to_string(i) + (i + 1 < nh ? " " : "\n");
    std::string row;
    for (std::size_t i = 0; i < nv; ++i) row += i + 1 < nv ? "7 " : "7\n";
    // Each row takes 2882 bytes, so the 91 rows come to 262262 bytes.
    for (std::size_t i = 0; i < nh; ++i) text += row;
    // Rules out the file size as the reason for the refusal below.
    ASSERT_LT(text.size(), WzIesReader::kMaxFileBytes);
    write("huge.ies", text);

    WzDbDatabasePtr pDb = read((m_folder / "d.dxf").string());
    ASSERT_TRUE(pDb);
    WzStaticRxObject<WarningServices> services;
    WzPhotometricWeb web;
    // Read, the file is whole; made whole, the web is not.
    WzIesData data;
    // Uses the same services as the load below, so a warning from this read would also be counted
    // at the end.
    ASSERT_TRUE(WzIesReader::readFile(WzString(u"huge.ies"), &services, pDb.get(), data));
    EXPECT_EQ(data.candela.size(), nh);
    EXPECT_FALSE(web.load(WzString(u"huge.ies"), &services, pDb.get()));
    EXPECT_FALSE(web.isLoaded());
    EXPECT_TRUE(web.rows().empty());
    // Exactly one text: the refusal is neither silent nor reported twice, and the plain read
    // before it gave no warning.
    ASSERT_EQ(services.m_texts.size(), 1u);
    EXPECT_NE(services.m_texts[0].find("huge.ies"), std::string::npos);
}
} // namespace ies_web_file_test
