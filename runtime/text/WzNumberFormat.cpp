/*
 * Turns a double into text in e, f or g notation by laying out digits that doubleToDigits has
 * already rounded. formatText does the work for both public functions: it settles the precision,
 * asks for the digits and a decimal exponent, then places the point and the zeros by comparing
 * that exponent with the precision. The value is read as 0.d1d2... * 10^E, so E is one more than
 * the exponent printf would show. Digits arrive without trailing zeros, so the padding is added
 * here.
 */
#include "runtime/text/WzNumberFormat.h"

#include "runtime/errors/WzError.h"
#include "runtime/text/WzNumberText.h"
#include "runtime/text/WzString.h"

#include <cstring>
#include <string>

namespace
{
constexpr int kMaxPrecision = 4096;

void appendZeros(std::string& out, long long n)
{
    // Callers pass plain differences such as P - n, so zero or a negative count appends nothing.
    if (n > 0)
        out.append(static_cast<std::size_t>(n), '0');
}

void appendExponent(std::string& out, char letter, int decimalExponent)
{
    // decimalExponent counts from 0.d1d2..., printf from d1.d2..., hence one less: 1500 is 0.15 *
    // 10^4 and gets e+003. A double's exponent stays within three digits.
    int e = decimalExponent - 1;
    out.push_back(letter);
    out.push_back(e < 0 ? '-' : '+');
    if (e < 0)
        e = -e;
    char digits[3] = {char('0' + (e / 100) % 10), char('0' + (e / 10) % 10), char('0' + e % 10)};
    out.append(digits, 3);
}

// Builds the whole text; the three notations follow printf's rules with the
// exponent written in three digits.
std::string formatText(double value, char letter, int precision, int type)
{
    bool exponentNotation = letter == 'e' || letter == 'E';
    bool fixedNotation = letter == 'f' || letter == 'F';
    bool generalNotation = letter == 'g' || letter == 'G';
    if (!exponentNotation && !fixedNotation && !generalNotation)
        throw WzError(eInvalidInput);
    if (precision < 0)
        precision = 6;
    if (precision > kMaxPrecision)
        precision = kMaxPrecision;
    if (generalNotation && precision == 0)
        precision = 1;

    // Fixed notation asks for digits after the point, the others for significant digits; exponent
    // notation needs one more than the precision for the digit before the point.
    WzDigitBuffer buffer;
    int decimalExponent = 0, sign = 0;
    const char* end = nullptr;
    const char* digits;
    if (fixedNotation)
        digits = doubleToDigits(buffer, value, 5, precision, &decimalExponent, &sign, &end);
    else if (exponentNotation)
        digits = doubleToDigits(buffer, value, 2, precision + 1, &decimalExponent, &sign, &end);
    else
        digits = doubleToDigits(buffer, value, 2, precision, &decimalExponent, &sign, &end);

    std::string out;
    if (sign)
        out.push_back('-');
    if (decimalExponent == 9999)
    {
        out.append(digits, end);
        return out;
    }
    std::string d(digits, end);
    const long long n = static_cast<long long>(d.size());
    const long long E = decimalExponent;
    const long long P = precision;

    if (exponentNotation)
    {
        out.push_back(d.empty() ? '0' : d[0]);
        if (P != 0)
        {
            out.push_back('.');
            if (n > 1)
                out.append(d, 1, static_cast<std::size_t>(n - 1 < P ? n - 1 : P));
            appendZeros(out, P - (n > 1 ? (n - 1 < P ? n - 1 : P) : 0));
        }
        appendExponent(out, letter, decimalExponent);
        return out;
    }

    if (fixedNotation)
    {
        // 0.00123 has digits 123 and E = -2: with P = 6 it gives the point, two zeros, 123 and one
        // padding zero, 0.001230.
        if (E <= 0)
        {
            out.push_back('0');
            if (P != 0)
            {
                out.push_back('.');
                long long zeros = -E < P ? -E : P;
                appendZeros(out, zeros);
                long long written = zeros;
                for (long long i = 0; i < n && written < P; ++i, ++written)
                    out.push_back(d[static_cast<std::size_t>(i)]);
                appendZeros(out, P - written);
            }
        }
        else
        {
            // 1500 has digits 15 and E = 4: both go before the point, then two zeros fill the
            // places up to it.
            long long lead = n < E ? n : E;
            out.append(d, 0, static_cast<std::size_t>(lead));
            appendZeros(out, E - lead);
            if (P != 0)
            {
                out.push_back('.');
                long long rest = n - lead;
                out.append(d, static_cast<std::size_t>(lead), static_cast<std::size_t>(rest));
                appendZeros(out, P - rest);
            }
        }
        return out;
    }

    // General notation.
    const char exponentLetter = letter == 'G' ? 'E' : 'e';
    // Zero arrives as the single digit 0, which this strips to nothing; the layout below then
    // fills it in again from E = 1.
    if (type != 1)
    {
        while (!d.empty() && d.back() == '0')
            d.pop_back();
    }
    const long long m = static_cast<long long>(d.size());
    // printf's test is exponent < -4 or >= P; with E one higher it becomes this one. 0.0001 has E
    // = -3 and stays 0.0001, while 0.00001 becomes 1e-005.
    if (E < -3 || E > P)
    {
        out.push_back(m ? d[0] : '0');
        if (m > 1)
        {
            out.push_back('.');
            long long more = m - 1 < P - 1 ? m - 1 : P - 1;
            out.append(d, 1, static_cast<std::size_t>(more));
            if (type == 1)
                appendZeros(out, P - 1 - more);
        }
        else if (type == 2)
        {
            out += ".0";
        }
        else if (type == 1)
        {
            out.push_back('.');
            appendZeros(out, P - 1);
        }
        appendExponent(out, exponentLetter, decimalExponent);
        return out;
    }
    if (E <= 0)
    {
        out += "0.";
        appendZeros(out, -E);
        long long count = m < P ? m : P;
        out.append(d, 0, static_cast<std::size_t>(count));
        if (type == 1)
            appendZeros(out, P - count);
        return out;
    }
    long long lead = m < E ? m : E;
    out.append(d, 0, static_cast<std::size_t>(lead));
    appendZeros(out, E - lead);
    if (m > lead)
    {
        out.push_back('.');
        long long rest = m - lead < P - E ? m - lead : P - E;
        out.append(d, static_cast<std::size_t>(lead), static_cast<std::size_t>(rest));
        if (type == 1)
            appendZeros(out, P - E - rest);
    }
    else if (type == 2)
    {
        out += ".0";
    }
    else if (type == 1)
    {
        out.push_back('.');
        appendZeros(out, P - E);
    }
    return out;
}
} // namespace

int formatDouble(char* buffer, double value, char letter, int precision, int type)
{
    // The text is complete before the buffer is touched, so a thrown error leaves the buffer as it
    // was.
    std::string text = formatText(value, letter, precision, type);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return static_cast<int>(text.size());
}

WzString formatDoubleString(double value, char letter, int precision, int type)
{
    std::string text = formatText(value, letter, precision, type);
    // The text is plain ASCII, so widening it character by character is a correct conversion.
    std::u16string wide(text.begin(), text.end());
    return WzString(wide.data(), static_cast<int>(wide.size()));
}
