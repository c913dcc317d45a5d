/*
 * Loads and saves plot style tables, kept as a 48-byte header, three 32-bit fields and a text body
 * packed with zlib. Reading checks the lengths, inflates the body and parses it line by line into
 * a table; writing builds the text, packs it and puts the header and fields in front. The parser
 * takes the sections in a fixed order: settings, index names, plot styles, lineweights. psBody
 * therefore has to write them in that same order. Content that is not accepted gives a null table,
 * while a failed compression throws.
 */
#include "render/plotstyles/WzPsPlotStyleServicesImpl.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/text/WzNumberFormat.h"
#include "runtime/text/WzNumberText.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
constexpr char kPsCtbHeader[] = "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec";
constexpr char kPsStbHeader[] = "PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec";
// 49 counts the ending zero. The writer puts out the 48 characters before it and the reader seeks
// to offset 48, so a header of another length would shift everything after it.
static_assert(sizeof(kPsCtbHeader) == 49 && sizeof(kPsStbHeader) == 49);
constexpr std::uint32_t kPsWhite = 0xFFFFFF;

std::uint32_t psU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// "%d": leading blanks, a sign, digits; no digits read 0; past 32 bits the
// value saturates.
std::int32_t psInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t v = 0;
    // The cap at each digit keeps v * 10 well inside 64 bits, yet stays above the 32-bit range:
    // 99999999999 stops at 2^32 and is then clamped to INT32_MAX.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<std::int64_t>(v * 10 + (text[i] - '0'), std::int64_t(1) << 32);
    if (negative) v = -v;
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A decimal read locale-free; a value that is not finite keeps `previous`.
double psDecimal(std::string_view text, double previous)
{
    // textToDouble takes a C string, and a view into the body has no ending zero of its own.
    const std::string s(text);
    const double v = textToDouble(s.c_str());
    return std::isfinite(v) ? v : previous;
}

// The body's texts are in code page 1252; psBytes is the way back.
WzString psText(std::string_view bytes)
{
    return WzString(bytes.data(), int(bytes.size()), kCodePageAnsi1252);
}

// Uses only the low 24 bits, as 0xRRGGBB: -1006632961 is 0xC3FFFFFF and so reads as white. The
// coloured bit of the policy follows the colour, set for anything but white and cleared for white.
void psSetColorFromFile(WzPsPlotStyleData& data, std::int32_t value)
{
    const std::uint32_t rgb = std::uint32_t(value) & 0xFFFFFF;
    data.color = WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByColor) << 24 | rgb);
    if (rgb == kPsWhite)
        data.color_policy &= std::uint16_t(~WzPsPlotStyleData::kPolicyColored);
    else
        data.color_policy |= WzPsPlotStyleData::kPolicyColored;
    // Grayscale wins over coloured, judged by the policy read so far. A color_policy line that
    // comes later replaces these bits as a whole.
    if (data.color_policy & WzPsPlotStyleData::kPolicyGrayscale)
        data.color_policy &= std::uint16_t(~WzPsPlotStyleData::kPolicyColored);
    if (rgb == kPsWhite) return;
    const std::uint8_t r = std::uint8_t(rgb >> 16), g = std::uint8_t(rgb >> 8), b = std::uint8_t(rgb);
    // The index is kept only when its palette entry equals the colour exactly. Otherwise the
    // nearest entry would alter the colour, so the true colour set above stays.
    const std::uint16_t index = WzCmEntityColor::nearestColorIndex(r, g, b);
    // indexToRgb answers 0x00RRGGBB.
    if (WzCmEntityColor::indexToRgb(std::uint8_t(index)) == rgb)
        data.color = WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByACI) << 24 | index);
}

// The body's lines, one at a time, with the key and value of the current one.
class PsLines
{
public:
    // Makes the first line current at once, so callers test before they advance. Lines, keys and
    // values are views into the text, which must outlive them.
    explicit PsLines(std::string_view text) : m_text(text) { next(); }
    bool atEnd() const noexcept { return m_done; }
    std::string_view line() const noexcept { return m_line; }
    bool hasEquals() const noexcept { return !m_done && m_line.find('=') != std::string_view::npos; }
    // Meaningful only while hasEquals() holds; without an equals sign this is the whole line.
    // Leading blanks stay in the key, and the comparisons in psReadStyle count on them.
    std::string_view key() const noexcept { return m_line.substr(0, m_line.find('=')); }
    std::string_view value() const noexcept
    {
        // A text value has an opening quote and no closing one, so the line name="Grey gives Grey.
        std::string_view v = m_line.substr(m_line.find('=') + 1);
        if (!v.empty() && v.front() == '"') v.remove_prefix(1);
        return v;
    }
    bool startsWith(std::string_view s) const noexcept { return !m_done && m_line.substr(0, s.size()) == s; }
    void next()
    {
        // The last line leaves m_pos at size + 1, so only a position past the size means the end.
        // In a\nb, of size 3, line b leaves it at 4, and the next call finishes.
        if (m_pos > m_text.size())
        {
            m_done = true;
            m_line = {};
            return;
        }
        const std::size_t end = m_text.find('\n', m_pos);
        const std::size_t stop = end == std::string_view::npos ? m_text.size() : end;
        m_line = m_text.substr(m_pos, stop - m_pos);
        m_pos = stop + 1;
        // A body ending with LF has no further line.
        if (m_pos == m_text.size() + 1 && m_line.empty()) m_done = true;
    }

private:
    std::string_view m_text;
    std::string_view m_line;
    std::size_t m_pos = 0;
    bool m_done = false;
};

// Reads one style from its opening line through its closing line and adds it to the table. Fields
// that do not occur keep the record's defaults, and unknown keys are passed over.
void psReadStyle(PsLines& lines, WzPsPlotStyleTableImpl& table)
{
    auto pStyle = WzPsPlotStyleImpl::create();
    WzPsPlotStyleData data;
    // The number on this line is not used. The step also makes each call consume at least one
    // line, which the loop in psParse needs in order to end.
    lines.next();  // the opening line
    for (; lines.hasEquals(); lines.next())
    {
        const std::string_view k = lines.key(), v = lines.value();
        if (k == "  name") pStyle->setName(psText(v));
        else if (k == "  localized_name") pStyle->setLocalizedName(psText(v));
        else if (k == "  description") pStyle->setDescription(psText(v));
        else if (k == "  color") psSetColorFromFile(data, psInt(v));
        else if (k == "  mode_color")
        {
            // With -1 the value of the color line stands; anything else replaces it.
            if (const std::int32_t c = psInt(v); c != -1) psSetColorFromFile(data, c);
        }
        else if (k == "  color_policy") data.color_policy = std::uint16_t(psInt(v));
        else if (k == "  physical_pen_number") data.reserved1 = std::int16_t(psInt(v));
        else if (k == "  virtual_pen_number") data.reserved2 = std::int16_t(psInt(v));
        else if (k == "  screen") data.screen = std::int16_t(psInt(v));
        else if (k == "  linetype") data.linetype = std::uint16_t(psInt(v));
        else if (k == "  fill_style") data.fill_style = std::uint16_t(psInt(v));
        else if (k == "  end_style") data.endStyle = std::uint16_t(psInt(v));
        else if (k == "  join_style") data.joinStyle = std::uint16_t(psInt(v));
        else if (k == "  linepattern_size") data.reservedValue = psDecimal(v, data.reservedValue);
        else if (k == "  adaptive_linetype") data.dither = v == "TRUE";
        else if (k == "  lineweight") data.lineweight = double(psInt(v));
    }
    if (!lines.atEnd()) lines.next();  // " }"
    // Settled only after the last field, since color_policy may come after the colours. Grayscale
    // and coloured together become white with the palette policy alone; with neither bit the
    // colour is white and the policy stays.
    const bool gray = data.color_policy & WzPsPlotStyleData::kPolicyGrayscale;
    const bool colored = data.color_policy & WzPsPlotStyleData::kPolicyColored;
    const WzCmEntityColor white(std::uint32_t(WzCmEntityColor::kByColor) << 24 | kPsWhite);
    if (gray && colored)
    {
        data.color = white;
        data.color_policy = WzPsPlotStyleData::kPolicyPalette;
    }
    else if (!gray && !colored)
        data.color = white;
    pStyle->setData(data);
    table.addPlotStyle(pStyle);
}

WzSmartPtr<WzPsPlotStyleTableImpl> psParse(std::string_view text)
{
    // The table starts with its own defaults, and a setting that is absent or not finite leaves
    // them in place.
    auto pTable = WzRxObjectImpl<WzPsPlotStyleTableImpl>::createObject();
    PsLines lines(text);
    for (; lines.hasEquals(); lines.next())
    {
        const std::string_view k = lines.key(), v = lines.value();
        if (k == "description") pTable->setDescription(psText(v));
        else if (k == "aci_table_available") pTable->setAciTableAvailable(v == "TRUE");
        else if (k == "scale_factor") pTable->setScaleFactor(psDecimal(v, pTable->scaleFactor()));
        else if (k == "apply_factor") pTable->setApplyFactor(v == "TRUE");
        else if (k == "custom_lineweight_display_units") pTable->setCustomLineweightDisplayUnits(v == "1");
    }
    std::vector<WzString> names;
    if (lines.line() == "aci_table{" && !lines.atEnd())
    {
        // One slot for each index from 0 to 254; an index that the body does not list keeps an
        // empty name.
        names.assign(255, WzString());
        for (lines.next(); lines.hasEquals(); lines.next())
        {
            // psInt skips the leading blank and stops at the equals sign, so 12="Color_13 gives
            // index 12 and the name Color_13.
            const std::int32_t index = psInt(lines.line());
            if (index >= 0 && index <= 254) names[std::size_t(index)] = psText(lines.value());
        }
        if (lines.startsWith("}")) lines.next();
    }
    if (lines.startsWith("plot_style{"))
    {
        lines.next();
        // One blank line is accepted after the section's opening line.
        if (!lines.atEnd() && lines.line().empty()) lines.next();
        while (!lines.atEnd() && !lines.startsWith("}"))
        {
            // Tested before each style, so a body with more styles than the limit is given up as a
            // whole instead of being cut.
            if (pTable->allStyles().size() >= kPlotStyleMaxStyles) return WzSmartPtr<WzPsPlotStyleTableImpl>();
            psReadStyle(lines, *pTable);
        }
        if (!lines.atEnd()) lines.next();
    }
    // A style called Normal makes this a table of named styles, whatever aci_table_available said,
    // and the index names just read are dropped.
    if (pTable->findPlotStyle(u"Normal"))
    {
        names.clear();
        pTable->setAciTableAvailable(false);
    }
    // Waits until the styles are in and the test for Normal has had its chance to empty the names.
    pTable->setAciTable(names);
    for (; !lines.atEnd() && !lines.line().empty() && !lines.startsWith("}"); lines.next())
    {
        // The section's opening line has no equals sign and is passed over here.
        if (!lines.hasEquals()) continue;
        const std::int32_t index = psInt(lines.line());
        // As an unsigned number a negative index becomes very large, so one comparison rejects
        // both ends.
        if (std::uint32_t(index) < pTable->lineweightCount())
        {
            const std::uint32_t at = std::uint32_t(index);
            pTable->setLineweightAt(psDecimal(lines.value(), pTable->lineweightAt(at)), at);
        }
    }
    return pTable;
}

// --- writing ----------------------------------------------------------------------

std::string psNumber(double value, int precision, char letter = 'f')
{
    char buffer[64];
    formatDouble(buffer, value, letter, precision, 0);
    return buffer;
}

std::string psBytes(const WzString& text)
{
    const WzAnsiString bytes(text, kCodePageAnsi1252);
    return std::string(bytes.chars(), std::size_t(bytes.getLength()));
}

// Puts 0xC3 above the RGB value, which psSetColorFromFile masks off again. A palette index is
// first turned into its RGB value. White comes out as 0xC3FFFFFF, written as -1006632961.
std::int32_t psFileColor(const WzCmEntityColor& color)
{
    std::uint32_t rgb = color.color() & 0xFFFFFF;
    if (color.colorMethod() == WzCmEntityColor::kByACI)
        rgb = WzCmEntityColor::indexToRgb(std::uint8_t(color.color() & 0xFF));
    return std::int32_t(0xC3000000u | rgb);
}

// Builds the whole text in the layout that PsLines and psParse expect, including the two blanks
// before each style key. Only the styles in aciStyles() are written.
std::string psBody(const WzPsPlotStyleTableImpl& table)
{
    std::string out;
    const auto flag = [](bool on) { return on ? "TRUE" : "FALSE"; };
    out += "description=\"" + psBytes(table.description()) + "\n";
    out += std::string("aci_table_available=") + flag(table.aciTableAvailable()) + "\n";
    out += "scale_factor=" + psNumber(table.scaleFactor(), 1) + "\n";
    out += std::string("apply_factor=") + flag(table.applyFactor()) + "\n";
    out += std::string("custom_lineweight_display_units=") + (table.customLineweightDisplayUnits() ? "1" : "0") + "\n";
    const auto& styles = table.aciStyles();
    // Entry i of this list and style block i below come from the same element, so names and blocks
    // agree in order. A table of named styles has no such list.
    if (table.aciTableAvailable())
    {
        out += "aci_table{\n";
        for (std::size_t i = 0; i < styles.size(); ++i)
            out += " " + std::to_string(i) + "=\"" + psBytes(styles[i]->name()) + "\n";
        out += "}\n";
    }
    out += "plot_style{\n";
    for (std::size_t i = 0; i < styles.size(); ++i)
    {
        const WzPsPlotStyleImpl& s = *styles[i];
        const WzPsPlotStyleData& d = s.data();
        // The same number goes to color and mode_color, so reading the second changes nothing.
        const std::string color = std::to_string(psFileColor(d.color));
        out += " " + std::to_string(i) + "{\n  name=\"" + psBytes(s.name()) + "\n";
        out += "  localized_name=\"" + psBytes(s.localizedName()) + "\n";
        out += "  description=\"" + psBytes(s.description()) + "\n";
        out += "  color=" + color + "\n  mode_color=" + color + "\n";
        out += "  color_policy=" + std::to_string(d.color_policy) + "\n";
        out += "  physical_pen_number=" + std::to_string(d.reserved1) + "\n";
        out += "  virtual_pen_number=" + std::to_string(d.reserved2) + "\n";
        out += "  screen=" + std::to_string(d.screen) + "\n";
        out += "  linepattern_size=" + psNumber(d.reservedValue, 1) + "\n";
        out += "  linetype=" + std::to_string(d.linetype) + "\n";
        out += std::string("  adaptive_linetype=") + flag(d.dither != 0) + "\n";
        out += "  lineweight=" + psNumber(d.lineweight, 6, 'g') + "\n";
        out += "  fill_style=" + std::to_string(d.fill_style) + "\n";
        out += "  end_style=" + std::to_string(d.endStyle) + "\n";
        out += "  join_style=" + std::to_string(d.joinStyle) + "\n }\n";
    }
    out += "}\n";
    out += "custom_lineweight_table{\n";
    for (std::uint32_t i = 0; i < table.lineweightCount(); ++i)
    {
        // A whole value gets one decimal, as in 5.0. Others take the g form with precision 6,
        // because a single decimal would turn 0.13 into 0.1.
        const double v = table.lineweightAt(i);
        out += "  " + std::to_string(i) + "=" + (v == std::trunc(v) ? psNumber(v, 1) : psNumber(v, 6, 'g')) + "\n";
    }
    out += "}\n";
    return out;
}
} // namespace

// The fields at offset 48 are the checksum, the text length and the packed length, and the packed
// body starts at 60. Whether the table is indexed or named is decided by the body, not by the
// header text.
WzSmartPtr<WzPsPlotStyleTableImpl> wzReadPlotStyleTable(WzStreamBuf& stream)
{
    using TablePtr = WzSmartPtr<WzPsPlotStyleTableImpl>;
    stream.seek(48, 0);
    std::uint8_t fields[12];
    stream.readBytes(fields, 12);
    const std::uint64_t textLength = psU32(fields + 4), packedLength = psU32(fields + 8);
    if (!textLength || !packedLength) return TablePtr();
    // Both lengths are checked before anything is allocated.
    const std::uint64_t size = stream.size();
    // Testing size < 60 first keeps size - 60 from wrapping. A stream of 1060 bytes allows at most
    // 1000 packed bytes.
    if (size < 60 || packedLength > size - 60) return TablePtr();
    // The text length comes from the file and sizes a buffer, so it is held both to a fixed limit
    // and to a multiple of the packed length.
    if (textLength > kPlotStyleMaxTextBytes || textLength > packedLength * kPlotStyleMaxInflateRatio) return TablePtr();
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(packedLength));
    stream.readBytes(packed.data(), std::uint32_t(packedLength));
    std::string text(std::size_t(textLength), '\0');
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return TablePtr();
    z.next_in = packed.data();
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(text.data());
    z.avail_out = uInt(text.size());
    // The loop ends when the text buffer is full, the input is used up or zlib reports anything
    // but Z_OK.
    int status = Z_OK;
    while (status == Z_OK && z.avail_out > 0 && z.avail_in > 0) status = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = text.size() - z.avail_out;
    // Input that runs out early still counts as read with what it gave, and so does Z_BUF_ERROR
    // when the text buffer is full. Other codes reject the table.
    const bool failed = status != Z_OK && status != Z_STREAM_END && !(status == Z_BUF_ERROR && z.avail_out == 0);
    // inflateEnd stands first in the test so that zlib's state is released even when inflating has
    // failed.
    if (inflateEnd(&z) != Z_OK || failed) return TablePtr();
    // Cuts off the zero fill when less text came out than the field announced.
    text.resize(produced);
    // The body ends at its first zero byte, as a text.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    return psParse(text);
}

// The body is packed before the first write, so a failed compression leaves the stream untouched.
void wzWritePlotStyleTable(WzStreamBuf& stream, const WzPsPlotStyleTableImpl& table)
{
    const std::string body = psBody(table);
    // compressBound gives zlib's worst case, so text that does not shrink still fits.
    std::vector<std::uint8_t> packed(compressBound(uLong(body.size())));
    // Goes in as the buffer's capacity and comes back as the bytes used; from here on
    // packed.size() is no longer the length to write.
    uLongf packedLength = uLongf(packed.size());
    if (compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(body.data()), uLong(body.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw WzError(eOutOfMemory);
    // Taken over the packed bytes, not the text. The inner call with a null buffer gives adler32
    // its starting value.
    const std::uint32_t checksum = std::uint32_t(adler32(adler32(0, nullptr, 0), packed.data(), uInt(packedLength)));
    stream.writeBytes(table.aciTableAvailable() ? kPsCtbHeader : kPsStbHeader, 48);
    std::uint8_t fields[12];
    const std::uint32_t values[3] = {checksum, std::uint32_t(body.size()), std::uint32_t(packedLength)};
    // k / 4 picks the value and k % 4 its byte, lowest first: k = 5 takes values[1] >> 8. The text
    // length lands at offset 4 and the packed length at 8, where the reader takes them.
    for (int k = 0; k < 12; ++k) fields[k] = std::uint8_t(values[k / 4] >> (8 * (k % 4)));
    stream.writeBytes(fields, 12);
    stream.writeBytes(packed.data(), std::uint32_t(packedLength));
}

WzPsPlotStyleTablePtr WzPsPlotStyleServicesImpl::loadPlotStyleTable(WzStreamBuf* pStream)
{
    // No stream gives a null table, the same answer as content that is not accepted.
    if (!pStream) return WzPsPlotStyleTablePtr();
    return WzPsPlotStyleTablePtr(wzReadPlotStyleTable(*pStream).get());
}

WzSmartPtr<WzPsPlotStyleTableImpl> WzPsPlotStyleServicesImpl::createPlotStyleTable()
{
    return WzRxObjectImpl<WzPsPlotStyleTableImpl>::createObject();
}

void WzPsPlotStyleServicesImpl::savePlotStyleTable(WzStreamBuf* pStream, const WzPsPlotStyleTableImpl& table)
{
    // Without a stream nothing is written and no error is raised.
    if (pStream) wzWritePlotStyleTable(*pStream, table);
}

WzRxModule* wzPlotStyleServicesModuleEntry(const WzString& moduleName)
{
    return wzCreateStaticModule<WzPsPlotStyleServicesImpl>(moduleName);
}
