// The client's summary (--info) reads a drawing as the conversion does, so
// that both give one verdict on a hostile file, and shows what read short by
// class.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
const std::string kInfoDrawings = std::string(WZ_SOURCE_DIR) + "/../shared/testdata/drawings/";

std::string infoReadText(const std::string& path)
{
    return wztest::readTestFileString(path);
}

void infoWriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

struct InfoRun
{
    int status = -1;
    std::string out, err;
};

InfoRun infoRunClient(const ScratchFolder& scratch, const std::string& args)
{
    const std::string out = scratch.file("stdout.txt"), err = scratch.file("stderr.txt");
    const std::string command = std::string("'") + WZ_CONVERT_EXE + "' " + args + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    InfoRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = infoReadText(out);
    run.err = infoReadText(err);
    return run;
}

// The lines of the summary that begin with the text.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& head)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, head.size(), head) == 0) out.push_back(line);
    return out;
}

// A copy of a drawing with text put in after the first occurrence of a line
// (its line end kept as the file has it).
std::string withAfterLine(const std::string& bytes, const std::string& line, const std::string& added)
{
    const std::string nl = bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string text = added;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + nl.size()))
        text.replace(at, 1, nl);
    const std::size_t at = bytes.find(nl + line + nl);
    if (at == std::string::npos) return std::string();
    const std::size_t end = at + nl.size() + line.size() + nl.size();
    return bytes.substr(0, end) + text + bytes.substr(end);
}
} // namespace

TEST(ConverterInfoTest, ShortReadsAreListedByClassMostFirst)
{
    ScratchFolder scratch;
    // A multileader with a break point before any break, and a line with a
    // group of no code the format has: each read short, both kept.
    std::string bytes = infoReadText(kInfoDrawings + "2018/Leader.dxf");
    ASSERT_FALSE(bytes.empty());
    bytes = withAfterLine(bytes, "LEADER_LINE{", " 11\n0.0\n");
    ASSERT_FALSE(bytes.empty());
    const std::string path = scratch.file("leader.dxf");
    infoWriteText(path, bytes);
    const InfoRun run = infoRunClient(scratch, "--info '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(linesStartingWith(run.out, "objects read incompletely"),
              (std::vector<std::string>{"objects read incompletely 1", "objects read incompletely MULTILEADER 1"}));
    EXPECT_TRUE(linesStartingWith(run.out, "recovered").empty()) << run.out;

    // Short records of many classes (three surfaces, each with a group no
    // reader takes): one line per class, the most first, adding up to the
    // total.
    std::string surfaces = infoReadText(kInfoDrawings + "2004/Surface.dxf");
    const std::string nl = surfaces.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    for (const char* marker : {"AcDbExtrudedSurface", "AcDbLoftedSurface", "AcDbRevolvedSurface"})
    {
        // The subclass marker of the record (the class section names the
        // class too).
        const std::string subclass = "100" + nl + marker + nl;
        const std::size_t at = surfaces.find(subclass);
        ASSERT_NE(at, std::string::npos) << marker;
        surfaces.insert(at + subclass.size(), " 95" + nl + "1" + nl);
    }
    const std::string shortPath = scratch.file("surfaces.dxf");
    infoWriteText(shortPath, surfaces);
    const InfoRun dwg = infoRunClient(scratch, "--info '" + shortPath + "'");
    ASSERT_EQ(dwg.status, 0) << dwg.err;
    const std::vector<std::string> lines = linesStartingWith(dwg.out, "objects read incompletely");
    ASSERT_GE(lines.size(), 3u) << dwg.out;
    unsigned long total = 0, sum = 0, previous = ~0ul;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const unsigned long n = std::stoul(lines[i].substr(lines[i].rfind(' ') + 1));
        if (i == 0)
        {
            total = n;
            continue;
        }
        EXPECT_LE(n, previous) << lines[i];
        previous = n;
        sum += n;
    }
    EXPECT_EQ(sum, total) << dwg.out;
}

TEST(ConverterInfoTest, SummaryAndConversionGiveOneVerdictOnHostileFiles)
{
    ScratchFolder scratch;
    const std::string base = infoReadText(kInfoDrawings + "2000/entities-2d.dxf");
    ASSERT_FALSE(base.empty());
    const std::string digits(10000000, '7');
    struct Case
    {
        const char* name;
        std::string entity;  // put in after ENTITIES
    };
    const Case cases[] = {
        {"bulge", "  0\nLWPOLYLINE\n  5\nFFF1\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n2\n 70\n0\n"
                  " 10\n0.0\n 20\n0.0\n 42\n1e308\n 10\n1.0\n 20\n1.0\n 42\n-1e308\n"},
        {"digits", "  0\nLINE\n  5\nFFF2\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n" + digits +
                       "\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n"},
        {"ellipse", "  0\nELLIPSE\n  5\nFFF3\n100\nAcDbEntity\n  8\n0\n100\nAcDbEllipse\n 10\n0.0\n 20\n0.0\n"
                    " 30\n0.0\n 11\n0.0\n 21\n0.0\n 31\n0.0\n 40\n0.0\n 41\n0.0\n 42\n6.283185307179586\n"},
        {"nan", "  0\nLINE\n  5\nFFF4\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\nnan\n 20\nNaN\n 30\n0.0\n"
                " 11\ninf\n 21\n-inf\n 31\n0.0\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bytes = withAfterLine(base, "ENTITIES", c.entity);
        ASSERT_FALSE(bytes.empty());
        const std::string path = scratch.file(std::string(c.name) + ".dxf");
        infoWriteText(path, bytes);
        const InfoRun info = infoRunClient(scratch, "--info '" + path + "'");
        const InfoRun convert =
            infoRunClient(scratch, "'" + path + "' -o '" + scratch.file(std::string("img-") + c.name) + "' --format png");
        // Both read the drawing: the one bad record is passed over.
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(convert.status, 0) << convert.err;
        EXPECT_FALSE(linesStartingWith(info.out, "entities *Model_Space LINE").empty()) << info.out;
    }
}

TEST(ConverterInfoTest, ADrawingOnlyRecoveryReadsConvertsWithAWarning)
{
    ScratchFolder scratch;
    const std::string bytes = infoReadText(kInfoDrawings + "2000/TS1.dxf");
    ASSERT_GT(bytes.size(), 600000u);
    struct Case
    {
        const char* name;
        std::size_t length;
        bool warned;
    };
    // Cut inside the entities, and cut inside the code line of the closing
    // EOF record; the whole file reads without recovery and says nothing.
    const std::size_t whole = bytes.size();
    const std::size_t eof = bytes.rfind("EOF");
    ASSERT_NE(eof, std::string::npos);
    for (const Case& c : {Case{"entities", 500000, true}, Case{"end", eof - 4, true}, Case{"whole", whole, false}})
    {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.file(std::string(c.name) + ".dxf");
        infoWriteText(path, bytes.substr(0, c.length));
        const InfoRun run = infoRunClient(scratch, "'" + path + "' -o '" + scratch.file("out.png") +
                                                       "' --width 64 --height 48");
        EXPECT_EQ(run.status, 0) << run.err;
        const bool warned = run.err.find("was recovered") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << run.err;
        if (c.warned)
        {
            EXPECT_NE(run.err.find("error "), std::string::npos) << run.err;
        }
    }
}
