#include "database/scene/WzIesReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "database/scene/WzIesData.h"
#include "platform/WzFileSystem.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzFileSearch.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzStringBuf.h"

namespace
{
bool iesSpace(char16_t c) noexcept
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool iesDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// Whether a number out of the range of a double is out of it below (its
// magnitude under one) rather than above: the power of ten of its first
// significant digit plus its exponent, saturated so that no count of digits
// overflows.
bool iesUnderflows(const std::string& number)
{
    constexpr long long kSaturate = 1'000'000'000LL;
    const std::size_t e = number.find_first_of("eE");
    const std::string mantissa = number.substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos)
    {
        std::size_t k = e + 1;
        const bool negative = k < number.size() && number[k] == '-';
        if (k < number.size() && (number[k] == '-' || number[k] == '+')) ++k;
        for (; k < number.size(); ++k) exponent = std::min(kSaturate, exponent * 10 + (number[k] - '0'));
        if (negative) exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t digit = mantissa.find_first_of("123456789");
    if (digit == std::string::npos) return true;
    // 10^lead is the place of the first significant digit.
    const long long lead = digit < point ? (long long)(point - digit) - 1 : -(long long)(digit - point);
    return lead + exponent < 0;
}

// The lines of one read and where the scan stands in the last one.
class IesScanner
{
public:
    IesScanner(WzStringBuf& text, std::uint64_t byteCount) : m_text(text), m_byteCount(byteCount) {}

    // The next line; false at the end of the text or for a line too long.
    bool nextLine()
    {
        if (m_text.atEnd()) return false;
        m_line = m_text.readLine();
        m_at = 0;
        return !m_text.lastLineWasCut() && std::uint32_t(m_line.getLength()) <= WzIesReader::kMaxLineLength;
    }
    const WzString& line() const noexcept { return m_line; }
    std::uint64_t byteCount() const noexcept { return m_byteCount; }

    // A group of values starts on a new line that holds something.
    bool startGroup()
    {
        if (!nextLine()) return false;
        skipSpace();
        return m_at < length();
    }
    // Passes over white space and commas, going on to the next lines.
    bool toNextValue()
    {
        for (;;)
        {
            while (m_at < length() && (iesSpace(at(m_at)) || at(m_at) == u',')) ++m_at;
            if (m_at < length()) return true;
            if (!nextLine()) return false;
        }
    }
    // A number: sign, digits, fraction, exponent. Exactly the characters it
    // is made of are passed over; no number there, or one that is not
    // finite, fails.
    bool number(double& value)
    {
        std::string ascii;
        int i = m_at;
        const auto take = [&](auto accept) {
            while (i < length() && accept(at(i))) ascii += char(at(i++));
        };
        if (i < length() && (at(i) == u'+' || at(i) == u'-')) ascii += char(at(i++));
        const std::size_t mantissaStart = ascii.size();
        take(iesDigit);
        if (i < length() && at(i) == u'.')
        {
            ascii += '.';
            ++i;
            take(iesDigit);
        }
        const bool digits = ascii.find_first_of("0123456789", mantissaStart) != std::string::npos;
        if (!digits) return false;
        if (i < length() && (at(i) == u'e' || at(i) == u'E'))
        {
            int j = i + 1;
            std::string exponent = "e";
            if (j < length() && (at(j) == u'+' || at(j) == u'-')) exponent += char(at(j++));
            const int digitsAt = j;
            while (j < length() && iesDigit(at(j))) exponent += char(at(j++));
            if (j > digitsAt)
            {
                ascii += exponent;
                i = j;
            }
        }
        const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(first, ascii.data() + ascii.size(), value);
        if (end != ascii.data() + ascii.size()) return false;
        if (error == std::errc::result_out_of_range)
        {
            // Too small for a double reads as zero; too large fails below.
            if (!iesUnderflows(ascii)) return false;
            value = ascii[0] == '-' ? -0.0 : 0.0;
        }
        else if (error != std::errc())
            return false;
        if (!std::isfinite(value)) return false;
        m_at = i;
        return true;
    }
    bool integer(std::int32_t& value)
    {
        double number = 0.0;
        const int start = m_at;
        if (!this->number(number)) return false;
        if (number != std::floor(number) || number < -2147483648.0 || number > 2147483647.0)
        {
            m_at = start;
            return false;
        }
        value = std::int32_t(number);
        return true;
    }
    void skipSpace()
    {
        while (m_at < length() && iesSpace(at(m_at))) ++m_at;
    }

private:
    int length() const noexcept { return m_line.getLength(); }
    char16_t at(int i) const noexcept { return m_line.chars()[i]; }

    WzStringBuf& m_text;
    std::uint64_t m_byteCount;
    WzString m_line;
    int m_at = 0;
};

// A group of values by a format of 'd' (32-bit integer) and 'f' (float32)
// letters, starting on a new line.
bool iesScanValues(IesScanner& scan, const char* format, std::int32_t* const* ints, float* const* floats)
{
    if (!scan.startGroup()) return false;
    int i = 0, f = 0;
    for (const char* p = format; *p; ++p)
    {
        if (p != format && !scan.toNextValue()) return false;
        if (*p == 'd')
        {
            if (!scan.integer(*ints[i++])) return false;
        }
        else
        {
            double value = 0.0;
            if (!scan.number(value) || std::fabs(value) > 3.4e38) return false;
            *floats[f++] = float(value);
        }
    }
    return true;
}

// count numbers as float32, starting on a new line.
bool iesReadFloats(IesScanner& scan, std::vector<float>& out, std::int32_t count)
{
    out.clear();
    if (!scan.startGroup()) return false;
    for (std::int32_t k = 0; k < count; ++k)
    {
        if (k && !scan.toNextValue()) return false;
        double value = 0.0;
        if (!scan.number(value) || std::fabs(value) > 3.4e38) return false;
        out.push_back(float(value));
    }
    return true;
}

bool iesCountValid(std::int32_t count) noexcept { return count > 0 && count <= WzIesReader::kMaxAngles; }

bool iesReadTilt(IesScanner& scan, WzIesData& data)
{
    std::int32_t pairs = 0;
    std::int32_t* geometry[] = {&data.lampToLuminaireGeometry};
    std::int32_t* count[] = {&pairs};
    if (!iesScanValues(scan, "d", geometry, nullptr) || !iesScanValues(scan, "d", count, nullptr)) return false;
    if (!iesCountValid(pairs) || std::uint64_t(pairs) * 2 > scan.byteCount()) return false;
    return iesReadFloats(scan, data.tiltAngles, pairs) && iesReadFloats(scan, data.tiltFactors, pairs);
}

bool iesReadBody(WzStringBuf& text, std::uint64_t byteCount, const WzIesReader::Opener& openTilt, WzIesData& data)
{
    IesScanner scan(text, byteCount);
    if (!scan.nextLine()) return false;
    WzString first = scan.line();
    int end = first.getLength();
    while (end > 0 && iesSpace(first.chars()[end - 1])) --end;
    const WzString trimmed = first.left(end);
    if (trimmed == WzString(u"IESNA:LM-63-1995"))
        data.formatVersion = 2;
    else if (trimmed == WzString(u"IESNA91"))
        data.formatVersion = 1;
    else
    {
        // The 1986 form: the first line is the first keyword line.
        data.formatVersion = 0;
        if (first.left(5) != WzString(u"TILT=")) data.keywordLines.push_back(first);
    }
    WzString tiltLine = data.formatVersion == 0 && first.left(5) == WzString(u"TILT=") ? first : WzString();
    while (tiltLine.isEmpty())
    {
        if (!scan.nextLine()) return false;
        if (scan.line().left(5) == WzString(u"TILT="))
            tiltLine = scan.line();
        else
            data.keywordLines.push_back(scan.line());
        // A file of keyword lines only would otherwise be kept whole.
        if (data.keywordLines.size() > 10000) return false;
    }
    int tiltEnd = 5;
    while (tiltEnd < tiltLine.getLength() && !iesSpace(tiltLine.chars()[tiltEnd])) ++tiltEnd;
    data.tilt = tiltLine.mid(5, tiltEnd - 5);
    if (data.tilt == WzString(u"INCLUDE"))
    {
        if (!iesReadTilt(scan, data)) return false;
    }
    else if (data.tilt != WzString(u"NONE"))
    {
        const WzSmartPtr<WzStringBuf> pTilt = data.tilt.isEmpty() || !openTilt ? nullptr : openTilt(data.tilt);
        if (!pTilt) return false;
        IesScanner tiltScan(*pTilt, WzIesReader::kMaxFileBytes);
        if (!iesReadTilt(tiltScan, data)) return false;
    }

    std::int32_t verticalCount = 0, horizontalCount = 0;
    std::int32_t* const ints[] = {&data.lampCount, &verticalCount, &horizontalCount, &data.photometricType,
                                  &data.unitsType};
    float* const floats[] = {&data.lumensPerLamp, &data.candelaMultiplier, &data.width, &data.length, &data.height};
    if (!iesScanValues(scan, "dffddddfff", ints, floats)) return false;
    float* const ballast[] = {&data.ballastFactor, &data.ballastLampFactor, &data.inputWatts};
    if (!iesScanValues(scan, "fff", nullptr, ballast)) return false;
    // Each value takes at least two bytes of the file (a digit and a
    // separator): counts asking for more cannot be met.
    if (!iesCountValid(verticalCount) || !iesCountValid(horizontalCount) ||
        std::uint64_t(verticalCount) * std::uint64_t(horizontalCount) * 2 > byteCount)
        return false;
    if (!iesReadFloats(scan, data.verticalAngles, verticalCount) ||
        !iesReadFloats(scan, data.horizontalAngles, horizontalCount))
        return false;
    for (std::int32_t row = 0; row < horizontalCount; ++row)
    {
        data.candela.emplace_back();
        if (!iesReadFloats(scan, data.candela.back(), verticalCount)) return false;
    }
    return true;
}
} // namespace

bool WzIesReader::read(WzStringBuf& text, std::uint64_t byteCount, const Opener& openTilt, WzIesData& data)
{
    const WzString name = data.fileName;
    data.clear();
    data.fileName = name;
    if (iesReadBody(text, byteCount, openTilt, data)) return true;
    data.clear();
    return false;
}

WzSmartPtr<WzStringBuf> WzIesReader::openTextFile(const WzString& fileName, WzDbHostAppServices* pServices,
                                                  WzRxObject* pDatabase)
{
    if (fileName.isEmpty() || !pServices) return nullptr;
    const WzString path = pServices->findFile(fileName, pDatabase, kPhotometricWebFile);
    WzRxSystemServices* pSystem = rxSystemServices();
    if (path.isEmpty() || !pSystem) return nullptr;
    // Only regular files are opened: a pipe or a device would block.
    const std::u16string_view wide(path.chars(), std::size_t(path.getLength()));
    if (!wz::platform::isReadableRegularFile(wz::platform::utf16ToUtf8(wide))) return nullptr;
    const std::int64_t size = pSystem->getFileSize(path);
    if (size < 0 || std::uint64_t(size) > kMaxFileBytes) return nullptr;
    try
    {
        WzSmartPtr<WzStreamBuf> pStream = pSystem->createFile(path, kWzFileRead, kWzShareDenyNone, kWzOpenExisting);
        if (!pStream) return nullptr;
        WzSmartPtr<WzStringBuf> pText = WzStringBuf::createObject();
        pText->setStream(pStream.get());
        return pText;
    }
    catch (const WzError&)
    {
        // A file that cannot be opened counts as missing: the light draws
        // the glyph of an unloaded web.
        return nullptr;
    }
}

bool WzIesReader::readFile(const WzString& fileName, WzDbHostAppServices* pServices, WzRxObject* pDatabase,
                           WzIesData& data)
{
    data.clear();
    data.fileName = fileName;
    const WzSmartPtr<WzStringBuf> pText = openTextFile(fileName, pServices, pDatabase);
    if (!pText || !pText->stream())
    {
        data.clear();
        return false;
    }
    const std::uint64_t bytes = std::uint64_t(pText->stream()->size());
    return read(*pText, bytes, [&](const WzString& tiltName) { return openTextFile(tiltName, pServices, pDatabase); },
                data);
}
