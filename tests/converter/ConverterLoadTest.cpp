// Loading a drawing through InputFile: the views listed (reverse key order,
// one size for all), version and units, and the failures: missing files,
// folders, pipes, unreadable bytes and DWF input this build cannot read.

#include <chrono>
#include <future>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "converter/CConverter.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
std::vector<std::u16string> viewNames(IConverter& c)
{
    std::vector<std::u16string> names;
    for (std::int32_t i = 1; i <= viewCount(c); ++i)
    {
        std::optional<std::u16string> name;
        c.get_ViewName(i, &name);
        names.push_back(name.value_or(u"<null>"));
    }
    return names;
}

TEST(ConverterLoadTest, ADrawingListsItsLayoutsInReverseKeyOrderAllOfOneSize)
{
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/example_2000.dwg"))), ConvResult::kOk) << u8(prompt(*c));
    EXPECT_TRUE(prompt(*c).empty());
    const std::vector<std::u16string> expected = {u"Model", u"Layout2", u"Layout1"};
    EXPECT_EQ(viewNames(*c), expected);
    std::u16string version, units;
    c->get_Version(&version);
    c->get_Units(&units);
    EXPECT_EQ(version, u"R15");
    EXPECT_EQ(units, u"Millimeters");
    double w1 = 0, h1 = 0;
    const ConvView first = std::int32_t(1);
    ASSERT_EQ(c->get_ViewWidth(&first, &w1), ConvResult::kOk);
    ASSERT_EQ(c->get_ViewHeight(&first, &h1), ConvResult::kOk);
    EXPECT_GT(w1, 1.0);
    EXPECT_GT(h1, 1.0);
    for (std::int32_t i = 2; i <= 3; ++i)
    {
        double w = 0, h = 0;
        const ConvView v = i;
        c->get_ViewWidth(&v, &w);
        c->get_ViewHeight(&v, &h);
        EXPECT_EQ(w, w1);
        EXPECT_EQ(h, h1);
    }
}

TEST(ConverterLoadTest, ViewsAreFoundByIndexOrByNameInAnyCase)
{
    IConverterPtr c = createConverter();
    const ConvView byIndex = std::int32_t(1);
    double w = -1;
    // Before any drawing every view answers false.
    EXPECT_EQ(c->get_ViewWidth(&byIndex, &w), ConvResult::kFalse);
    EXPECT_EQ(w, -1);
    ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/sample_2000.dwg"))), ConvResult::kOk) << u8(prompt(*c));
    struct Case
    {
        ConvView view;
        ConvResult result;
    };
    const Case cases[] = {
        {std::u16string(u"lAyOuT1"), ConvResult::kOk},
        {std::string("MODEL"), ConvResult::kOk},
        // A name no view has answers for view 1.
        {std::u16string(u"NoSuchLayout"), ConvResult::kOk},
        {std::int32_t(3), ConvResult::kOk},
        {std::int32_t(0), ConvResult::kFalse},
        {std::int32_t(4), ConvResult::kFalse},
        {std::int32_t(-1), ConvResult::kFalse},
        {2.0, ConvResult::kFalse},
        {std::monostate(), ConvResult::kFalse},
    };
    for (const Case& k : cases)
    {
        double width = -1, height = -1;
        EXPECT_EQ(c->get_ViewWidth(&k.view, &width), k.result) << k.view.index();
        EXPECT_EQ(c->get_ViewHeight(&k.view, &height), k.result) << k.view.index();
        if (k.result == ConvResult::kOk)
        {
            EXPECT_EQ(width, 270.0);
            EXPECT_EQ(height, 280.0);
        }
        else
        {
            EXPECT_EQ(width, -1);
        }
    }
    EXPECT_EQ(c->get_ViewWidth(nullptr, &w), ConvResult::kFalse);
    std::optional<std::u16string> name = u"x";
    EXPECT_EQ(c->get_ViewName(0, &name), ConvResult::kOk);
    EXPECT_FALSE(name.has_value());
    EXPECT_EQ(c->get_ViewName(4, &name), ConvResult::kOk);
    EXPECT_FALSE(name.has_value());
}

TEST(ConverterLoadTest, FailedLoadsReportWhyAndEmptyTheViews)
{
    ScratchFolder scratch;
    {
        std::ofstream(scratch.file("noise.dwg"), std::ios::binary) << "AC1015 this is not a drawing at all";
        std::ofstream(scratch.file("empty.dxf"), std::ios::binary);
        // A DWF file: this build has no reader of DWF packages.
        std::ofstream(scratch.file("plan.DWF "), std::ios::binary) << "(DWF V06.00)PK";
    }
    ASSERT_EQ(::mkfifo(scratch.file("pipe.dwg").c_str(), 0600), 0);
    const std::string missing = scratch.file("missing.dwg");
    struct Case
    {
        std::string path;
        std::u16string prompt;
    };
    const Case cases[] = {
        {missing, u"The file " + u16(missing) + u" is not existence!"},
        {"", u"The file  is not existence!"},
        {scratch.path().string(), u"Load file " + u16(scratch.path().string()) + u" failure!"},
        {scratch.file("pipe.dwg"), u"Load file " + u16(scratch.file("pipe.dwg")) + u" failure!"},
        {scratch.file("noise.dwg"), u"Load file " + u16(scratch.file("noise.dwg")) + u" failure!"},
        {scratch.file("empty.dxf"), u"Load file " + u16(scratch.file("empty.dxf")) + u" failure!"},
        {scratch.file("plan.DWF "), u"Load file " + u16(scratch.file("plan.DWF ")) + u" failure!"},
    };
    for (const Case& k : cases)
    {
        IConverterPtr c = createConverter();
        ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/example_2000.dwg"))), ConvResult::kOk);
        ASSERT_EQ(viewCount(*c), 3);
        EXPECT_EQ(c->put_InputFile(u16(k.path)), ConvResult::kException) << k.path;
        EXPECT_EQ(prompt(*c), k.prompt) << k.path;
        EXPECT_EQ(viewCount(*c), 0) << k.path;
        EXPECT_FALSE(static_cast<CConverter&>(*c).loaded()) << k.path;
        const ConvView view = std::int32_t(1);
        double w = 0;
        EXPECT_EQ(c->get_ViewWidth(&view, &w), ConvResult::kFalse) << k.path;
        EXPECT_EQ(c->Convert(u16(scratch.file("out")), nullptr), ConvResult::kException) << k.path;
        EXPECT_FALSE(std::filesystem::exists(scratch.file("out.gif"))) << k.path;
    }
}

// Every shared drawing loads or fails with a reason in a converter of its own
// (EveryDrawingConvertTest). One converter loading drawing after drawing
// keeps nothing of the last: each DWG file of a release the reader refuses,
// loaded after one that loads, fails with a reason and lists no view.
TEST(ConverterLoadTest, AFailedLoadAfterAGoodOneKeepsNothingOfIt)
{
    IConverterPtr c = createConverter();
    int refused = 0;
    for (const std::string& path : sharedDrawings())
    {
        const bool refusedRelease = path.find("/r1.4/") != std::string::npos || path.find("/r2.10/") != std::string::npos;
        if (!refusedRelease || path.substr(path.size() - 4) != ".dwg") continue;
        SCOPED_TRACE(path);
        ASSERT_EQ(c->put_InputFile(u16(testdata("drawings/example_2000.dwg"))), ConvResult::kOk) << u8(prompt(*c));
        ASSERT_GT(viewCount(*c), 0);
        EXPECT_EQ(c->put_InputFile(u16(path)), ConvResult::kException);
        ++refused;
        EXPECT_FALSE(static_cast<CConverter&>(*c).loaded());
        EXPECT_FALSE(prompt(*c).empty());
        EXPECT_EQ(viewCount(*c), 0);
    }
    EXPECT_GT(refused, 0);
}

// Convert reads the file again: a pipe put in the drawing's place after the
// load is refused like one given as input, without waiting for a writer.
TEST(ConverterLoadTest, AnInputSwappedForAPipeAfterTheLoadFailsTheConversion)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("plan.dwg");
    std::filesystem::copy_file(testdata("drawings/2000/Line.dwg"), path);
    IConverterPtr c = createConverter();
    ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk);
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto pending = std::async(std::launch::async, [&] { return c->Convert(u16(scratch.file("out")), nullptr); });
    if (pending.wait_for(std::chrono::seconds(30)) == std::future_status::timeout)
    {
        ADD_FAILURE() << "the conversion waits on the pipe";
        std::ofstream(path) << "";  // a writer lets the reader go
    }
    EXPECT_EQ(pending.get(), ConvResult::kException);
    EXPECT_EQ(prompt(*c), u"Load file " + u16(path) + u" failure!");
    EXPECT_FALSE(std::filesystem::exists(scratch.file("out.gif")));
}
} // namespace

namespace
{
// Cut copies of a real drawing go through the reader, its recovery and the
// conversion: each either loads and converts, or fails with a reason.
TEST(ConverterLoadTest, CutCopiesOfADrawingLoadOrFailCleanly)
{
    ScratchFolder scratch;
    const std::string bytes = wztest::readTestFileString(testdata("drawings/example_2000.dwg"));
    ASSERT_GT(bytes.size(), 10000u);
    int converted = 0;
    for (std::size_t length : {std::size_t(6), std::size_t(100), std::size_t(1000), bytes.size() / 4, bytes.size() / 2,
                               bytes.size() - 1000, bytes.size() - 1})
    {
        const std::string path = scratch.file("cut" + std::to_string(length) + ".dwg");
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(length));
        IConverterPtr c = createConverter();
        if (c->put_InputFile(u16(path)) != ConvResult::kOk)
        {
            EXPECT_EQ(prompt(*c), u"Load file " + u16(path) + u" failure!") << length;
            continue;
        }
        const std::string out = scratch.file("img" + std::to_string(length));
        const ConvResult r = c->Convert(u16(out), nullptr);
        if (r == ConvResult::kException)
        {
            EXPECT_FALSE(prompt(*c).empty()) << length;
            continue;
        }
        ASSERT_TRUE(r == ConvResult::kOk || r == ConvResult::kPartial) << length;
        EXPECT_TRUE(decodeImage(out + ".gif", false).ok()) << length;
        ++converted;
    }
    // Recovery gets something out of at least the copies that lose only their end.
    EXPECT_GE(converted, 1);
}
} // namespace

namespace
{
// A DXF cut after its first kilobyte, or holding no more than its header,
// has no block table: it converts (to an empty image) instead of failing on
// the model space it lacks.
TEST(ConverterLoadTest, DxfFilesWithoutTheirBlocksConvert)
{
    ScratchFolder scratch;
    const std::string bytes = wztest::readTestFileString(testdata("drawings/example_2018.dxf"));
    const std::size_t headerEnd = bytes.find('\n', bytes.find("ENDSEC"));
    ASSERT_NE(headerEnd, std::string::npos);
    struct Case
    {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"first1024.dxf", bytes.substr(0, 1024)},
        {"headeronly.dxf", bytes.substr(0, headerEnd + 1) + "  0\r\nEOF\r\n"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const std::string path = scratch.file(k.name);
        std::ofstream(path, std::ios::binary).write(k.file.data(), std::streamsize(k.file.size()));
        IConverterPtr c = createConverter();
        ASSERT_EQ(c->put_InputFile(u16(path)), ConvResult::kOk) << u8(prompt(*c));
        const std::string out = scratch.file(std::string("image") + std::to_string(&k - cases));
        ASSERT_EQ(c->Convert(u16(out), nullptr), ConvResult::kOk) << u8(prompt(*c));
        const DecodedImage image = decodeImage(out + ".gif", false);
        EXPECT_EQ(image.width, 800u);
        EXPECT_EQ(image.height, 600u);
        // Each layout, the model's too, is drawn.
        for (std::int32_t view = 1; view <= viewCount(*c); ++view)
        {
            const ConvView v = view;
            EXPECT_EQ(c->Convert(u16(out + std::to_string(view)), &v), ConvResult::kOk) << view << u8(prompt(*c));
        }
        EXPECT_GE(viewCount(*c), 1);
    }
}
} // namespace

namespace
{
// The converter reads drawings through the host services, whose hooks reach
// the readers: counted here on the way through.
struct HostReadCounts
{
    WzHostAppHooks real;
    int reads = 0;
    int recovers = 0;
    bool readOnlyWhole = true;  // every read: no partial load, no code-page conversion
};
HostReadCounts g_hostReads;

WzRxObjectPtr countedHostRead(WzDbHostAppServices* pServices, WzStreamBuf* pStream, int flags, bool convert,
                              const WzString& password)
{
    ++g_hostReads.reads;
    g_hostReads.readOnlyWhole = g_hostReads.readOnlyWhole && flags == 0 && !convert;
    return g_hostReads.real.readFileFromStream(pServices, pStream, flags, convert, password);
}

WzRxObjectPtr countedHostRecover(WzDbHostAppServices* pServices, WzStreamBuf* pStream, WzRxObject* pReport,
                                 const WzString& password)
{
    ++g_hostReads.recovers;
    return g_hostReads.real.recoverFile(pServices, pStream, pReport, password);
}

class CountedHostReads
{
public:
    CountedHostReads()
    {
        g_hostReads = HostReadCounts();
        g_hostReads.real = hostAppHooks();
        WzHostAppHooks counted = g_hostReads.real;
        counted.readFileFromStream = &countedHostRead;
        counted.recoverFile = &countedHostRecover;
        setHostAppHooks(counted);
    }
    ~CountedHostReads() { setHostAppHooks(g_hostReads.real); }
    CountedHostReads(const CountedHostReads&) = delete;
    CountedHostReads& operator=(const CountedHostReads&) = delete;
};

TEST(ConverterLoadTest, DrawingsAreReadAndRecoveredThroughTheHostServices)
{
    ScratchFolder scratch;
    const std::string bytes = wztest::readTestFileString(testdata("drawings/example_2000.dwg"));
    ASSERT_GT(bytes.size(), 10000u);
    const std::string cut = scratch.file("cut.dwg");
    std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
    // Made first: the converter's start-up sets the hooks counted over.
    IConverterPtr c = createConverter();
    const CountedHostReads counting;
    ASSERT_TRUE(g_hostReads.real.readFileFromStream && g_hostReads.real.recoverFile);
    struct Case
    {
        const char* name;
        std::string path;
        int recovers;
    };
    for (const Case& k : {Case{"whole", testdata("drawings/example_2000.dwg"), 0}, Case{"cut", cut, 1}})
    {
        SCOPED_TRACE(k.name);
        g_hostReads.reads = g_hostReads.recovers = 0;
        c->put_InputFile(u16(k.path));
        EXPECT_EQ(g_hostReads.reads, 1);
        EXPECT_EQ(g_hostReads.recovers, k.recovers);
    }
    EXPECT_TRUE(g_hostReads.readOnlyWhole);
}
} // namespace
