// What the expander of the field tables does out of line: the TXN coding's
// number as text, the BITS coding's bit buffer, the M44 coding's matrix, the
// report of numbers put back to their defaults.

#include "database/filing/WzDbFieldTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "database/filing/WzBitBuffer.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/host/WzDbHostAppServices.h"

namespace wzfields
{
void readMatrixDwg(WzDbDwgFiler* pFiler, WzGeMatrix3d& m)
{
    WzGeMatrix3d read;
    for (unsigned row = 0; row < 4; ++row)
        for (unsigned column = 0; column < 4; ++column)
        {
            const double value = pFiler->readDouble();
            if (!std::isfinite(value)) throw WzError(eObjectImproperlyRead);
            read(row, column) = value;
        }
    m = read;
}

void writeMatrixDwg(WzDbDwgFiler* pFiler, const WzGeMatrix3d& m)
{
    for (unsigned row = 0; row < 4; ++row)
        for (unsigned column = 0; column < 4; ++column) pFiler->writeDouble(m(row, column));
}

void readMatrixDxf(WzDbDxfFiler* pFiler, int code, WzGeMatrix3d& m)
{
    for (unsigned i = 0; i < 16; ++i)
    {
        if (i > 0)
        {
            const int next = pFiler->nextGroupCode();
            if (next != code)
            {
                if (next != -1) pFiler->pushBackGroup();
                return;
            }
        }
        const double value = pFiler->readDouble();
        if (std::isfinite(value)) m(i / 4, i % 4) = value;
    }
}

void writeMatrixDxf(WzDbDxfFiler* pFiler, int code, const WzGeMatrix3d& m)
{
    for (unsigned row = 0; row < 4; ++row)
        for (unsigned column = 0; column < 4; ++column) pFiler->writeDouble(code, m(row, column));
}

// A number filed as text: the shortest form with 7 significant digits.
WzString numberText(double value)
{
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    WzString text;
    for (const char* c = buffer; c != end.ptr; ++c) text += char16_t(*c);
    return text;
}
// Reads a number filed as text, whatever the process locale; text that is
// no finite number keeps the value.
void takeNumberText(const WzString& text, double& value)
{
    char buffer[64];
    std::size_t n = 0;
    for (int i = 0; i < text.getLength() && n + 1 < sizeof buffer; ++i)
    {
        const char16_t c = text.chars()[i];
        if (n == 0 && (c == u' ' || c == u'\t')) continue;
        buffer[n++] = c < 0x80 ? char(c) : '?';
    }
    const char* first = buffer;
    if (n > 0 && buffer[0] == '+') ++first;
    double parsed = 0.0;
    const auto result = std::from_chars(first, buffer + n, parsed);
    if (result.ec == std::errc() && result.ptr != first && std::isfinite(parsed)) value = parsed;
}

void writeBitBuffer(WzDbDwgFiler* pFiler, const WzBitBuffer& bits)
{
    pFiler->writeInt32(std::int32_t(bits.bytes().length()));
    pFiler->writeInt32(std::int32_t(bits.bitCount()));
    if (!bits.bytes().isEmpty()) pFiler->writeBytes(bits.bytes().asArrayPtr(), bits.bytes().length());
}

void readBitBuffer(WzDbDwgFiler* pFiler, WzBitBuffer& bits)
{
    const std::uint32_t bytes = std::uint32_t(pFiler->readInt32());
    const std::uint32_t count = std::uint32_t(pFiler->readInt32());
    // Read in pieces: a count past the filer's data ends in its end-of-data
    // error after at most one piece more than the data holds.
    WzUInt8Array buffer;
    std::uint8_t piece[4096];
    for (std::uint32_t done = 0; done < bytes;)
    {
        const std::uint32_t n = std::min<std::uint32_t>(bytes - done, sizeof(piece));
        pFiler->readBytes(piece, n);
        for (std::uint32_t k = 0; k < n; ++k) buffer.append(piece[k]);
        done += n;
    }
    bits.bytes() = buffer;
    bits.setBitCount(std::min<std::uint64_t>(count, std::uint64_t(bytes) * 8));
}

void reportNonFiniteDefaults(const WzDbFiler* pFiler, const char16_t* what, int count)
{
    WzDbDatabase* pDb = pFiler ? pFiler->database() : nullptr;
    WzDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
    if (!pHost) return;
    WzString text(what);
    text += WzString(count == 1 ? u": a number that is not finite was given its default"
                                : u": numbers that are not finite were given their defaults");
    pHost->warning(nullptr, text);
}
} // namespace wzfields
