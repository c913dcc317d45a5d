// The model file: knowing SAT from SAB, the accepted versions, the header
// and its counts, record numbers, the end markers (and the reader stopping
// right after them), the "asmheader" record by version, and the header date
// from the clock.

#include <gtest/gtest.h>

#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/records/Attrib_Unknown_AsmHeader.h"
#include "modeler/acis/records/UnknownPart.h"
#include "runtime/host/WzClockHook.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDateTime.h"

namespace acis_file_test
{
using namespace acistest;

// Puts a SAT text together from the header, the records and the end marker the caller passes. With
// count 0 only the marker ends the records, so end must hold one; with a count the tests pass an
// empty end.
Bytes satModel(std::int32_t version, std::int32_t count, const std::string& records, const char* end)
{
    std::string text = std::to_string(version) + " " + std::to_string(count) + " 1 0 \n";
    // From version 200 a product line and a line of units and tolerances follow the count line.
    // Strings carry their length, so "@8 ACIS 7.0" has to change with its text.
    if (version >= 200) text += "@4 test @8 ACIS 7.0 @4 date \n1 9.9999999999999995e-007 1e-010 \n";
    return text + records + end;
}

const char* const kBody = "body $-1 -1 $-1 $-1 $-1 $-1 #\n";

TEST(AcisFileTest, VersionsAndTheFormatWord)
{
    struct Case
    {
        std::int32_t version;
        bool accepted;
    };
    // The versions sit at the edges of the accepted ranges: 1100 passes and 1200 fails, 20799
    // fails and 20800 passes. 21400 lies between accepted neighbours and is still refused.
    const Case kCases[] = {{104, false}, {105, true}, {700, true}, {1100, true}, {1200, false}, {20799, false},
                           {20800, true}, {21200, true}, {21400, false}, {21800, true}, {22300, true}, {22400, false}};
    for (const Case& c : kCases)
    {
        ACIS::File file;
        std::uint32_t format = 0;
        const char* end = c.version >= 21800 ? "End-of-ASM-data \n" : "End-of-ACIS-data \n";
        // A body has an id number and a pattern from version 700.
        const char* body = c.version >= 700 ? kBody : "body $-1 $-1 $-1 $-1 #\n";
        EXPECT_EQ(readModel(file, satModel(c.version, 0, body, end), &format), c.accepted) << c.version;
        if (c.accepted)
        {
            EXPECT_EQ(format, ACIS::File::kFormatSat | std::uint32_t(c.version)) << c.version;
        }
    }
    ACIS::File file;
    std::uint32_t format = 0;
    ASSERT_TRUE(readModel(file, satModel(700, 0, kBody, "End-of-ACIS-data \n"), &format));
    // 700 is 0x2BC, so what remains, 0x1000000, is the SAT flag.
    EXPECT_EQ(format, 0x10002BCu);
    // Fifteen bytes or fewer are an empty model.
    EXPECT_TRUE(readModel(file, "700 0 1 0 \n", &format));
    // The file still held the body of the read before, so 0 shows that a new read drops the old
    // records. An empty model gets no "asmheader" record either.
    EXPECT_EQ(file.recordCount(), 0u);
}

TEST(AcisFileTest, TheEndMarkerFollowsTheVersionAndTheAsmHeaderIsWrittenFrom20800)
{
    ACIS::File file;
    ASSERT_TRUE(readModel(file, satModel(21800, 0, kBody, "End-of-ASM-data \n")));
    // Format 0 writes in the form and at the version the model was read with, here SAT at 21800.
    const Bytes at21800 = writeModel(file, 0);
    // The count is 2 because the "asmheader" record is written and counted before the body. At 700
    // below it is left out and the count is 1.
    EXPECT_EQ(at21800.substr(0, 15), "21800 2 1 12 \r\n");
    EXPECT_NE(at21800.find("\nasmheader $-1 -1 @12 208.0.4.7009 #\r\nbody "), std::string::npos);
    EXPECT_EQ(at21800.substr(at21800.size() - 18), "End-of-ASM-data \r\n");
    const Bytes at700 = writeModel(file, ACIS::File::kFormatSat | 700);
    EXPECT_EQ(at700.substr(0, 11), "700 1 1 0 \r");
    EXPECT_EQ(at700.find("asmheader"), std::string::npos);
    EXPECT_EQ(at700.substr(at700.size() - 19), "End-of-ACIS-data \r\n");
    // SAB at 22300: its own signature, no record count.
    const Bytes sab = writeModel(file, ACIS::File::kFormatSab | 22300);
    EXPECT_EQ(sab.substr(0, 15), "ASM BinaryFile4");
    // The version follows the 15 bytes of signature as a little-endian number: 0x571C is 22300.
    // The next four bytes are the record count, 0 here, so the marker has to end the records.
    EXPECT_EQ(sab.substr(15, 8), Bytes("\x1c\x57\x00\x00\x00\x00\x00\x00", 8));
    // 21800 already has the ASM end marker but keeps the older signature, so the two do not change
    // at the same version.
    EXPECT_EQ(writeModel(file, ACIS::File::kFormatSab | 21800).substr(0, 15), "ACIS BinaryFile");
}

TEST(AcisFileTest, RecordNumbersMapToRecordsWithoutGaps)
{
    ACIS::File file;
    // The numbers come out of order and leave out 2. Records are placed by number, not by their
    // order in the text, and the gap is closed.
    ASSERT_TRUE(readModel(file, satModel(700, 0,
                                         "-3 three $-1 -1 $0 #\n-0 zero $-1 -1 $3 #\n-1 one $-1 -1 $1 #\n",
                                         "End-of-ACIS-data \n")));
    ASSERT_EQ(file.recordCount(), 4u); // the "asmheader" record first
    std::vector<std::string> names;
    for (std::size_t i = 1; i < 4; ++i) names.push_back(file.recordAt(std::int32_t(i))->unknownPart()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"zero", "one", "three"}));
    // Each reference names the record read under that number.
    const auto target = [&](std::size_t i) {
        const ACIS::UnknownPart* p = file.recordAt(std::int32_t(i))->unknownPart();
        return p->referencedRecord(p->tokens().at(0));
    };
    // "zero" was written with $3, the number of "three", which now stands at index 3; "three"
    // refers back to "zero" at index 1, and "one" to itself.
    EXPECT_EQ(target(1), file.recordAt(3));
    EXPECT_EQ(target(2), file.recordAt(2));
    EXPECT_EQ(target(3), file.recordAt(1));
    // Written with numbers, the records count from 0 again.
    const Bytes numbered = writeModel(file, ACIS::File::kFormatSat | ACIS::File::kNumberRecords | 700);
    // At 700 no "asmheader" is written, so "zero" gets number 0 and "three" moves from 3 to 2. The
    // references move along: $3 becomes $2.
    EXPECT_NE(numbered.find("\n-0 zero $-1 -1 $2 #\r\n-1 one $-1 -1 $1 #\r\n-2 three $-1 -1 $0 #\r\n"),
              std::string::npos);
    // A number read twice fails the read.
    ACIS::File twice;
    EXPECT_FALSE(readModel(twice, satModel(700, 0, "-1 a $-1 -1 #\n-1 b $-1 -1 #\n", "End-of-ACIS-data \n")));
    EXPECT_EQ(twice.recordCount(), 0u);
}

TEST(AcisFileTest, TheRecordCountAndTheHistoryMarkerEndTheRecords)
{
    ACIS::File counted;
    // The header counts two records, so "three" is not read although it is well formed, and no end
    // marker is needed.
    ASSERT_TRUE(readModel(counted, satModel(700, 2, "one $-1 -1 #\ntwo $-1 -1 #\nthree $-1 -1 #\n", "")));
    EXPECT_EQ(counted.recordCount(), 3u); // "asmheader", one, two
    ACIS::File history;
    // With count 0 the history marker ends the records as an end marker does, and the text after
    // it is not parsed.
    ASSERT_TRUE(readModel(history, satModel(700, 0, "one $-1 -1 #\n", "Begin-of-ACIS-History-Data garbage")));
    EXPECT_EQ(history.recordCount(), 2u);
}

TEST(AcisFileTest, TheReaderStopsRightAfterTheModel)
{
    ACIS::File file;
    ASSERT_TRUE(readModel(file, satModel(21800, 0, kBody, "End-of-ASM-data \n")));
    for (const std::uint32_t format : {ACIS::File::kFormatSab | 21800u, ACIS::File::kFormatSat | 21800u})
    {
        const Bytes model = writeModel(file, format);
        // What follows the model in its record is not read.
        WzMemoryStreamPtr p = streamOf(model + "\x11\x12 trailing bytes");
        ACIS::File again;
        ASSERT_TRUE(again.read(p.get(), nullptr));
        // SAB counts no records and ends at its marker; SAT reads the records
        // its header counts.
        const bool binary = (format & ACIS::File::kFormatSab) != 0;
        // The last token of the SAB marker is 0x0d, the length 4 and "data", six bytes in all. The
        // SAT reader stops behind the last '#', before the line break and the end marker.
        const std::size_t marker = binary ? model.rfind("\x0d\x04" "data") + 6 : model.rfind('#') + 1;
        EXPECT_EQ(p->position(), marker) << format;
    }
}

TEST(AcisFileTest, AModelFromText)
{
    ACIS::File file;
    EXPECT_TRUE(file.readFromText(satModel(700, 2, "one $-1 -1 #\ntwo $-1 -1 $0 #\n", "")));
    EXPECT_EQ(file.recordCount(), 3u);
    // Version 1200 is refused, and the failed read also clears the three records read before.
    EXPECT_FALSE(file.readFromText("1200 0 1 0 \nwhatever follows"));
    EXPECT_EQ(file.recordCount(), 0u);
}

TEST(AcisFileTest, ACountedSabModelEndsAfterItsMarkerToo)
{
    // At version 105 SAB counts its records.
    ACIS::File file;
    ASSERT_TRUE(readModel(file, satModel(105, 0, "body $-1 $-1 $-1 $-1 #\n", "End-of-ACIS-data \n")));
    const Bytes model = writeModel(file, ACIS::File::kFormatSab | 105);
    // Offset 19 is behind 15 bytes of signature and 4 of version. The count is 1, the body alone.
    EXPECT_EQ(model.substr(19, 4), Bytes("\x01\x00\x00\x00", 4));
    // Once with more bytes behind the model and once with the stream ending at the marker. The
    // length 7 is given because the text starts with control bytes.
    for (const Bytes& after : {Bytes("\x11\x12 more", 7), Bytes()})
    {
        WzMemoryStreamPtr p = streamOf(model + after);
        ACIS::File again;
        ASSERT_TRUE(again.read(p.get(), nullptr));
        EXPECT_EQ(p->position(), model.size());
    }
    // Without the marker the reader stays after the records.
    const Bytes cut = model.substr(0, model.rfind("\x0e\x03" "End"));
    WzMemoryStreamPtr p = streamOf(cut + "\x04xyz");
    ACIS::File again;
    ASSERT_TRUE(again.read(p.get(), nullptr));
    // The reader has to look ahead for the marker; when other bytes stand there it must leave the
    // position where the records ended.
    EXPECT_EQ(p->position(), cut.size());
}

void fixedClock(WzDateTime& now)
{
    now.setFromUnixSeconds(951782400); // 29 February 2000
}

TEST(AcisFileTest, TheHeaderNamesTheProductTheVersionAndTheClocksDate)
{
    const WzClockFunction saved = setClockFunction(fixedClock);
    ACIS::File file;
    ASSERT_TRUE(readModel(file, satModel(700, 0, kBody, "End-of-ACIS-data \n")));
    const Bytes text = writeModel(file, 0);
    // The date is taken when the model is written, so the clock goes back only after writeModel.
    setClockFunction(saved);
    WzDateTime expected;
    fixedClock(expected);
    WzString date;
    expected.toCTimeText(date);
    const std::string dateText(date.ansiChars());
    // The cut is at the units line, the first line that starts with "1 ", so the product line is
    // compared whole, with the lengths in front of its strings.
    EXPECT_EQ(text.substr(0, text.find("\r\n1 ")), "700 1 1 0 \r\n@15 Wz ACIS Builder @12 ACIS 7.00 NT @" +
                                                       std::to_string(dateText.size()) + " " + dateText + " ");
    // Writing also replaces the date that was read, "date", in the file's own header.
    EXPECT_EQ(file.headerInfo().date, dateText);
    EXPECT_NE(dateText.find("2000"), std::string::npos);
}
} // namespace acis_file_test
