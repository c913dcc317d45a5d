// Plot style table files: our writer's files read back, bodies compressed
// here (no table file from another program), and hostile length fields.

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "render/plotstyles/WzPsPlotStyleServicesImpl.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
using TablePtr = WzSmartPtr<WzPsPlotStyleTableImpl>;

// Overwrites four bytes at the offset, low byte first, and never grows the vector, so at + 4 must
// not pass its end. fileOf resizes to 60 before it calls this.
void put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) f[at + k] = std::uint8_t(v >> (8 * k));
}

// A file of the body, compressed here; the header text as given.
std::vector<std::uint8_t> fileOf(const std::string& body, const char* kind = "CTBVER1")
{
    // compressBound gives the most room the packed bytes can need. n goes in as that room and
    // comes back as the length used, so only n bytes are copied into the file.
    std::vector<std::uint8_t> packed(compressBound(uLong(body.size())));
    uLongf n = uLongf(packed.size());
    EXPECT_EQ(compress(packed.data(), &n, reinterpret_cast<const Bytef*>(body.data()), uLong(body.size())), Z_OK);
    // The text takes 19 + 7 + 9 + 2 + 11 = 48 bytes with a kind of 7 characters. The resize to 60
    // then leaves room for three 32-bit fields: checksum at 48, text length at 52 and packed
    // length at 56. A longer kind would run into them.
    std::string head = std::string("PIAFILEVERSION_2.0,") + kind + ",compress\r\npmzlibcodec";
    std::vector<std::uint8_t> f(head.begin(), head.end());
    f.resize(60, 0);
    // The checksum covers the packed bytes, not the text, and starts from the value adler32 gives
    // for a null buffer.
    put32(f, 48, std::uint32_t(adler32(adler32(0, nullptr, 0), packed.data(), uInt(n))));
    put32(f, 52, std::uint32_t(body.size()));
    put32(f, 56, std::uint32_t(n));
    f.insert(f.end(), packed.begin(), packed.begin() + std::ptrdiff_t(n));
    return f;
}

// Gives an empty pointer for a file the reader refuses, while a file too short to hold its header
// fields throws WzError.
TablePtr load(std::vector<std::uint8_t>& file)
{
    WzFlatMemStreamPtr pStream = newFlatMemStream(file.data(), file.size());
    return wzReadPlotStyleTable(*pStream);
}

// Writing leaves the position at the end, so the stream is rewound before it is read back.
std::vector<std::uint8_t> save(const WzPsPlotStyleTableImpl& table)
{
    WzMemoryStreamPtr pStream = newMemoryStream();
    wzWritePlotStyleTable(*pStream, table);
    std::vector<std::uint8_t> bytes(std::size_t(pStream->size()));
    pStream->rewind();
    pStream->readBytes(bytes.data(), std::uint32_t(bytes.size()));
    return bytes;
}

// The body of a file, inflated independently.
std::string bodyOf(const std::vector<std::uint8_t>& f)
{
    // The top byte is made unsigned before the shift, because as an int it could reach the sign
    // bit.
    const std::uint32_t textLength = f[52] | f[53] << 8 | f[54] << 16 | std::uint32_t(f[55]) << 24;
    std::string text(textLength, '\0');
    uLongf n = textLength;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &n, f.data() + 60, uLong(f.size() - 60)), Z_OK);
    return text;
}

// A string value opens with a quote and is closed by the end of the line, not by a second quote.
// The extra text must bring its own indentation and line ends.
std::string style(int i, const std::string& name, const std::string& extra = "")
{
    return " " + std::to_string(i) + "{\n  name=\"" + name + "\n  localized_name=\"" + name + "\n" + extra + " }\n";
}

TEST(PlotStyleTable, ANewTableWritesTheNamedFormWithTheDefaultLineweights)
{
    WzRxStaticModule<WzPsPlotStyleServicesImpl> services(WzPsPlotStyleServicesImpl::kModuleName);
    const TablePtr pTable = services.createPlotStyleTable();
    std::vector<std::uint8_t> f = save(*pTable);
    ASSERT_GT(f.size(), 60u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 48), "PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec");
    EXPECT_EQ(std::uint32_t(f[48] | f[49] << 8 | f[50] << 16 | std::uint32_t(f[51]) << 24),
              std::uint32_t(adler32(adler32(0, nullptr, 0), f.data() + 60, uInt(f.size() - 60))));
    const std::string body = bodyOf(f);
    EXPECT_EQ(body.find("aci_table{"), std::string::npos);
    EXPECT_NE(body.find("scale_factor=0.0\n"), std::string::npos);
    EXPECT_NE(body.find("plot_style{\n}\ncustom_lineweight_table{\n  0=0.0\n  1=0.05\n"), std::string::npos);
    EXPECT_NE(body.find("  20=1.0\n"), std::string::npos);
    EXPECT_NE(body.find("  26=2.11\n}\n"), std::string::npos);
    const TablePtr pBack = load(f);
    ASSERT_TRUE(pBack);
    EXPECT_EQ(pBack->lineweightCount(), 27u);
    // Positions run from 0 to 26, so 26 is the last default and 27 must throw.
    EXPECT_DOUBLE_EQ(pBack->lineweightAt(26), 2.11);
    EXPECT_THROW(pBack->lineweightAt(27), WzError);
    EXPECT_EQ(pBack->plotStyleCount(), 0u);
}

TEST(PlotStyleTable, AColourTableOf255StylesKeepsEveryPositionAndRecord)
{
    WzRxStaticModule<WzPsPlotStyleServicesImpl> services(WzPsPlotStyleServicesImpl::kModuleName);
    const TablePtr pTable = services.createPlotStyleTable();
    // This setting is what changes the header from STBVER1, which a new table gets, to CTBVER1.
    pTable->setAciTableAvailable(true);
    pTable->setScaleFactor(2.5);
    pTable->setDescription(u"pens");
    for (int i = 1; i <= 255; ++i)
    {
        const std::string name = "Color_" + std::to_string(i);
        auto pStyle = pTable->addNewPlotStyle(WzString(std::u16string(name.begin(), name.end()).c_str()));
        WzPsPlotStyleData d = pStyle->data();
        // The two remainders mark a style: 101 and 28 share no factor, so the pair first repeats
        // after 2828 styles and differs for all 255. A record read back at the wrong position
        // would show.
        d.screen = std::int16_t(i % 101);
        d.lineweight = double(i % 28);
        // The mask matters for the last style only: 255 * 0x010203 is 0x010100FD, cut to 0x0100FD.
        // Unmasked, the carry would turn the top byte 0xC2, the colour method, into 0xC3.
        d.color = WzCmEntityColor(0xC2000000u | (std::uint32_t(i * 0x010203) & 0xFFFFFFu));
        d.color_policy = WzPsPlotStyleData::kPolicyColored;
        pStyle->setData(d);
    }
    pTable->setLineweightAt(0.17, 5);
    std::vector<std::uint8_t> f = save(*pTable);
    EXPECT_EQ(std::string(f.begin() + 19, f.begin() + 26), "CTBVER1");
    const TablePtr pBack = load(f);
    ASSERT_TRUE(pBack);
    EXPECT_TRUE(pBack->aciTableAvailable());
    EXPECT_EQ(pBack->scaleFactor(), 2.5);
    EXPECT_TRUE(pBack->description() == WzString(u"pens"));
    ASSERT_EQ(pBack->plotStyleCount(), 255u);
    EXPECT_DOUBLE_EQ(pBack->lineweightAt(5), 0.17);
    for (int i = 1; i <= 255; ++i)
    {
        const WzPsPlotStylePtr pStyle = pBack->plotStyleAt(i - 1);
        ASSERT_TRUE(pStyle) << i;
        WzPsPlotStyleData d;
        ASSERT_TRUE(pStyle->fillData(d));
        EXPECT_EQ(d.screen, i % 101) << i;
        EXPECT_EQ(d.lineweight, double(i % 28)) << i;
        // The colour reads back as the same red, green and blue (an exact
        // palette colour becomes its index).
        const std::uint32_t rgb = std::uint32_t(i * 0x010203) & 0xFFFFFF;
        const std::uint32_t got = d.color.colorMethod() == WzCmEntityColor::kByACI
                                      ? WzCmEntityColor::indexToRgb(std::uint8_t(d.color.colorIndex()))
                                      : d.color.color() & 0xFFFFFF;
        EXPECT_EQ(got, rgb) << i;
    }
    // Positions end at 254. Outside them plotStyleAt gives an empty pointer, where lineweightAt
    // throws.
    EXPECT_FALSE(pBack->plotStyleAt(255));
    EXPECT_FALSE(pBack->plotStyleAt(-1));
}

TEST(PlotStyleTable, NormalInAnyCaseMeansFileOrderEvenInAColourFile)
{
    // The aci_table asks for B and then A, and the header and flag both name a colour table. The
    // style "nORMal" overrides them all, so A stays at 0 and B at 2. The scale 1e999 is too large
    // for a double.
    const std::string body = "description=\"x\naci_table_available=TRUE\nscale_factor=1e999\n"
                             "aci_table{\n 0=\"B\n 1=\"A\n}\nplot_style{\n" +
                             style(0, "A") + style(1, "nORMal") + style(2, "B") + "}\n";
    std::vector<std::uint8_t> f = fileOf(body);
    const TablePtr pTable = load(f);
    ASSERT_TRUE(pTable);
    EXPECT_FALSE(pTable->aciTableAvailable());
    EXPECT_EQ(pTable->scaleFactor(), 0.0) << "a non-finite decimal keeps the value before it";
    ASSERT_EQ(pTable->plotStyleCount(), 3u);
    EXPECT_TRUE(pTable->aciStyles()[0]->name() == WzString(u"A"));
    EXPECT_TRUE(pTable->aciStyles()[2]->name() == WzString(u"B"));
    EXPECT_TRUE(pTable->plotStyleNamed(u"NORMAL"));
    EXPECT_TRUE(pTable->plotStyleNamed(u"b"));
    EXPECT_FALSE(pTable->plotStyleNamed(u"C"));
}

TEST(PlotStyleTable, AciNamesSelectStylesUnlessOneIsMissing)
{
    // All 255 names given (the last position must be filled): the order follows them.
    std::string names, styles;
    for (int i = 0; i < 255; ++i)
    {
        // Position i names style 254 - i, the reverse of the file order, so S254 at position 0 can
        // only come from the names.
        const std::string n = "S" + std::to_string(254 - i);
        names += " " + std::to_string(i) + "=\"" + n + "\n";
        styles += style(i, "S" + std::to_string(i));
    }
    const std::string head = "aci_table_available=TRUE\naci_table{\n";
    std::vector<std::uint8_t> f = fileOf(head + names + "}\nplot_style{\n" + styles + "}\n");
    TablePtr pTable = load(f);
    ASSERT_TRUE(pTable);
    ASSERT_EQ(pTable->plotStyleCount(), 255u);
    EXPECT_TRUE(pTable->aciStyles()[0]->name() == WzString(u"S254"));
    EXPECT_TRUE(pTable->aciStyles()[254]->name() == WzString(u"S0"));
    // One name that matches no style: the file order.
    const std::string missing = names.substr(0, names.find('\n') + 1);
    std::string names2 = names;
    // The whole first line is replaced, its line end included, so the other 254 names stay valid
    // and one bad name alone causes the fallback.
    names2.replace(0, missing.size(), " 0=\"nobody\n");
    std::vector<std::uint8_t> g = fileOf(head + names2 + "}\nplot_style{\n" + styles + "}\n");
    pTable = load(g);
    ASSERT_TRUE(pTable);
    EXPECT_TRUE(pTable->aciStyles()[0]->name() == WzString(u"S0"));
}

TEST(PlotStyleTable, ColoursPoliciesAndLineweightLines)
{
    // Asks the palette itself whether it holds pure black, so the expectation for the second style
    // follows the palette.
    const std::uint32_t exactBlack = WzCmEntityColor::indexToRgb(
                                         std::uint8_t(WzCmEntityColor::nearestColorIndex(0, 0, 0))) == 0;
    // Colours are written as signed decimals: -1006632961 is 0xC3FFFFFF. In the lineweight table,
    // 30 and -1 lie outside positions 0 to 26 and must be left out without changing the count.
    const std::string body = "plot_style{\n" +
                             style(0, "white", "  color_policy=5\n  color=-1006632961\n") +
                             style(1, "black", "  color_policy=1\n  color=" + std::to_string(std::int32_t(0xC3000000u)) +
                                                   "\n  mode_color=-1\n") +
                             style(2, "red", "  color_policy=1\n  color=" + std::to_string(std::int32_t(0xC3FF0000u)) + "\n") +
                             style(3, "odd", "  color=" + std::to_string(std::int32_t(0xC3010203u)) +
                                                 "\n  color_policy=6\n") +
                             style(4, "plain", "  color=" + std::to_string(std::int32_t(0xC3010203u)) +
                                                   "\n  color_policy=0\n  color_policy=0\n  lineweight=7x\n") +
                             "}\ncustom_lineweight_table{\n  5=0.17\n  30=9.0\n  -1=3.0\n}\n";
    std::vector<std::uint8_t> f = fileOf(body, "STBVER1");
    const TablePtr pTable = load(f);
    ASSERT_TRUE(pTable);
    ASSERT_EQ(pTable->plotStyleCount(), 5u);
    const auto data = [&](int i) { return pTable->aciStyles()[std::size_t(i)]->data(); };
    // White: true colour, the coloured bit cleared.
    EXPECT_EQ(data(0).color.color(), 0xC2FFFFFFu);
    // The file gave 5, which is 4 + 1; white loses the 4.
    EXPECT_EQ(data(0).color_policy & 4, 0);
    // Black: an index only when the palette holds black exactly; coloured.
    EXPECT_EQ(data(1).color.colorMethod(), exactBlack ? WzCmEntityColor::kByACI : WzCmEntityColor::kByColor);
    EXPECT_EQ(data(1).color_policy & 4, 4);
    // Red is colour index 1.
    EXPECT_EQ(data(2).color.color(), 0xC3000001u);
    // Grey and coloured both: white and the palette policy alone.
    EXPECT_EQ(data(3).color.color(), 0xC2FFFFFFu);
    // The file gave 6, the bits 4 and 2 together; both are gone and 1 takes their place.
    EXPECT_EQ(data(3).color_policy, 1);
    // Neither bit (set after the colour): white; "%d" of "7x" reads 7.
    EXPECT_EQ(data(4).color.color(), 0xC2FFFFFFu);
    EXPECT_EQ(data(4).lineweight, 7.0);
    EXPECT_DOUBLE_EQ(pTable->lineweightAt(5), 0.17);
    EXPECT_EQ(pTable->lineweightCount(), 27u);
    EXPECT_DOUBLE_EQ(pTable->lineweightAt(26), 2.11);
}

TEST(PlotStyleTable, SameNamesButForCaseShareOneMapEntry)
{
    WzRxStaticModule<WzPsPlotStyleServicesImpl> services(WzPsPlotStyleServicesImpl::kModuleName);
    const TablePtr pTable = services.createPlotStyleTable();
    const auto a = pTable->addNewPlotStyle(u"Pen");
    const auto b = pTable->addNewPlotStyle(u"PEN");
    const auto c = pTable->addNewPlotStyle(WzString());
    EXPECT_EQ(pTable->allStyles().size(), 3u);
    // Both "Pen" and "PEN" are kept as styles, yet a lookup in any case must find the first one
    // added.
    EXPECT_EQ(pTable->plotStyleCount(), 3u);
    EXPECT_EQ(pTable->findPlotStyle(u"pen").get(), a.get());
    // An empty name is replaced by one made from the position: the third style stands at position
    // 2.
    EXPECT_TRUE(c->name() == WzString(u"Style 2"));
    (void)b;
}

TEST(PlotStyleTableHostile, LengthFieldsOutsideTheFileOrTheCapsGiveNull)
{
    const std::string body = "description=\"x\nplot_style{\n" + style(0, "A") + "}\n";
    struct Case
    {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"text length 0", 52, 0},
        {"packed length 0", 56, 0},
        {"text length 2^32-1", 52, 0xFFFFFFFFu},
        {"packed length 2^32-1", 56, 0xFFFFFFFFu},
        {"packed length one past the file", 56, 0},  // set below
        {"text length past deflate's ratio", 52, 0},  // set below
        {"text length past 16 MiB", 52, (16u << 20) + 1},
    };
    for (const Case& c : cases)
    {
        // A new file for each case, so exactly one field is wrong at a time.
        std::vector<std::uint8_t> f = fileOf(body);
        const std::uint32_t packed = std::uint32_t(f.size() - 60);
        std::uint32_t value = c.value;
        // These two values depend on the packed size, known only once the file is built, so the
        // table holds 0 for them and they are set here by name.
        if (std::string(c.name) == "packed length one past the file") value = packed + 1;
        // Deflate can't expand data by more than about 1032 to 1, so one byte beyond that can be
        // refused before anything is inflated.
        if (std::string(c.name) == "text length past deflate's ratio") value = packed * 1032 + 1;
        put32(f, c.at, value);
        EXPECT_FALSE(load(f)) << c.name;
    }
    // A damaged stream, and a file shorter than its fields.
    std::vector<std::uint8_t> f = fileOf(body);
    // Bytes 60 and 61 are the zlib header and stay whole. The damage lies in the packed data
    // behind it, which then no longer fits the stored checksum either.
    f[62] ^= 0xFF;
    f[63] ^= 0x55;
    EXPECT_FALSE(load(f));
    std::vector<std::uint8_t> shortFile(50, 0);
    // 50 bytes end inside the checksum field at 48, so the fields can't be read at all.
    EXPECT_THROW(load(shortFile), WzError);
    // A text length shorter than the body reads the part it allows.
    std::vector<std::uint8_t> g = fileOf(body);
    // 14 bytes cover description="x and nothing more, so the description is read and the style is
    // lost.
    put32(g, 52, 14);
    const TablePtr pCut = load(g);
    ASSERT_TRUE(pCut);
    EXPECT_TRUE(pCut->description() == WzString(u"x"));
    EXPECT_EQ(pCut->plotStyleCount(), 0u);
}

TEST(PlotStyleTableHostile, ABodyOfEmptyStylesPastTheStyleCapGivesNull)
{
    // Every two bytes of blank lines would read as one more style: a small
    // file whose body makes more styles than any table holds is refused,
    // one just within the cap reads them all.
    for (const std::size_t styles : {kPlotStyleMaxStyles, kPlotStyleMaxStyles + 1})
    {
        std::vector<std::uint8_t> f = fileOf("plot_style{\n\n" + std::string(2 * styles, '\n') + "}\n");
        const TablePtr pTable = load(f);
        // Past the cap the result must be null, not a table cut off at the cap.
        if (styles > kPlotStyleMaxStyles)
        {
            EXPECT_FALSE(pTable);
        }
        else
        {
            ASSERT_TRUE(pTable);
            EXPECT_EQ(pTable->allStyles().size(), styles);
        }
    }
}
} // namespace
