/*
 * Reads and writes the data common to the curves of net, skin and loft surfaces: a list of section
 * entries, then a curve, a list of splines and a tag. readCurve makes fresh entries and has each
 * read itself; writeCurve walks the same list. The layout grows with the version: below 21200
 * there is a single entry holding just its curve, and from 21500 entries carry a surface and a
 * parameter curve of their own. Entry fields that an older stream lacks keep their defaults, so
 * they can be written to a newer one.
 */
#include "modeler/acis/geometry/splines/NetSkinBaseCurve.h"

#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
namespace
{
// Kinds with two counts and a list of values behind them; all other kinds carry six plain numbers
// instead.
bool countedKind(std::int32_t kind)
{
    return kind == 212 || kind == 213;
}

// 2 x (count1 + 2) x count0 values, in 64 bits; negative for counts that
// give none.
std::int64_t entryValueCount(std::int32_t count0, std::int32_t count1)
{
    // Widening comes before the arithmetic: count0 = 4 and count1 = 3 give 2 x 5 x 4 = 40, and the
    // largest counts give 2^63 - 2, which still fits.
    return 2 * (std::int64_t(count1) + 2) * std::int64_t(count0);
}
} // namespace

NetSectionEntry::NetSectionEntry() = default;
NetSectionEntry::~NetSectionEntry() = default;

void NetSectionEntry::read(File* pFile, AUXStreamIn& in)
{
    const std::int32_t v = in.version();
    if (since(v, kAcisV21500)) in.readLong(entryFlag);
    entryCurve = readCurveDef(pFile, in);
    if (since(v, kAcisV21500))
    {
        entrySurface = readSurfaceDef(pFile, in);
        entryPcurve.readFrom(in);
        in.readLogical(entryLogical);
    }
    if (since(v, kAcisV21200))
    {
        in.readLong(kind);
        if (countedKind(kind))
        {
            in.readLong(count0).readLong(count1);
            const std::int64_t n = entryValueCount(count0, count1);
            // A negative product is checked as 0 and the loop then reads nothing. The check
            // precedes the loop so that a huge count is tested before the list grows.
            in.checkCount(n > 0 ? n : 0, 1);
            values.clear();
            for (std::int64_t i = 0; i < n; ++i)
            {
                double x = 0.0;
                in.readDouble(x);
                values.push_back(x);
            }
        }
        else
        {
            in.readDouble(value0).readDouble(value1).readDouble(oldRangeLength).readDouble(oldRangeLower);
            in.readDouble(newRangeLower).readDouble(newRangeUpper);
            const WzGeInterval& range = entryCurve->range();
            // An unbounded curve whose old range is given as length -1 from its own lower bound
            // takes the new range: with new bounds 0 and 5 it becomes 0 to 5. A bounded curve
            // keeps its range.
            if (!range.isBounded() && oldRangeLength == -1.0 && oldRangeLower == range.lowerBound())
                entryCurve->setRange(WzGeInterval(newRangeLower, newRangeUpper, 1e-12));
        }
        if (since(v, kAcisV21500))
        {
            AUXLogicalTF hasVector(false);
            in.readLogical(hasVector);
            // This layout knows only whether a vector follows. That is kept as mode 1 or 0, and
            // the writer for these versions turns any nonzero mode back into true.
            vectorMode = hasVector.value() ? 1 : 0;
            if (hasVector.value()) in.readVector(entryVector);
        }
        else
        {
            in.readLong(vectorMode);
            if (vectorMode == 1 || vectorMode == 3)
            {
                entrySurface = readSurfaceDef(pFile, in);
                entryPcurve.readFrom(in);
            }
            else if (vectorMode == 2) in.readVector(entryVector);
        }
    }
    // Older streams, and modes without a surface, get here with none read; the null surface keeps
    // the pointer filled for write.
    if (!entrySurface) entrySurface = std::make_unique<Null_surfaceDef>(pFile);
}

void NetSectionEntry::write(AUXStreamOut& out)
{
    const std::int32_t v = out.version();
    if (since(v, kAcisV21500)) out.writeLong(entryFlag);
    writeNamedDef(entryCurve.get(), out);
    if (before(v, kAcisV21200)) return;
    if (since(v, kAcisV21500))
    {
        writeNamedDef(entrySurface.get(), out);
        entryPcurve.writeTo(out);
        out.writeLogical(entryLogical);
    }
    // Below 21500 kind 213 goes out as 212. The test below still uses the stored kind, which is
    // counted either way, so the counts and values follow as usual.
    out.writeLong(kind == 213 && before(v, kAcisV21500) ? 212 : kind);
    if (countedKind(kind))
    {
        out.writeLong(count0).writeLong(count1);
        for (double x : values) out.writeDouble(x);
    }
    else
    {
        out.writeDouble(value0).writeDouble(value1).writeDouble(oldRangeLength).writeDouble(oldRangeLower);
        out.writeDouble(newRangeLower).writeDouble(newRangeUpper);
    }
    if (before(v, kAcisV21500))
    {
        out.writeLong(vectorMode);
        if (vectorMode == 1 || vectorMode == 3)
        {
            writeNamedDef(entrySurface.get(), out);
            entryPcurve.writeTo(out);
        }
        if (vectorMode != 2) return;
    }
    else
    {
        out.writeLogical(AUXLogicalTF(vectorMode != 0));
        if (vectorMode == 0) return;
    }
    out.writeVector(entryVector);
}

NetSkinBaseCurve::NetSkinBaseCurve() = default;
NetSkinBaseCurve::~NetSkinBaseCurve() = default;

void NetSkinBaseCurve::readCurve(File* pFile, AUXStreamIn& in)
{
    m_entries.clear();
    m_bsplines.clear();
    m_pCurve.reset();
    m_tag = -1;
    std::int32_t n = 1;
    if (since(in.version(), kAcisV21200))
    {
        in.readLong(n);
        in.checkCount(n, 2);
    }
    for (std::int32_t i = 0; i < n; ++i)
    {
        m_entries.push_back(std::make_unique<NetSectionEntry>());
        m_entries.back()->read(pFile, in);
    }
    if (since(in.version(), kAcisV21200))
    {
        m_pCurve = readCurveDef(pFile, in);
        std::int32_t count = 0;
        in.readLong(count);
        in.checkCount(count, 1);
        for (std::int32_t i = 0; i < count; ++i)
        {
            m_bsplines.push_back(std::make_unique<BS3_Curve>());
            m_bsplines.back()->readFrom(in);
        }
        if (since(in.version(), kAcisV21500)) in.readLong(m_tag);
    }
    if (!m_pCurve) m_pCurve = std::make_unique<Null_curveDef>(pFile);
}

// Below 21200 just the first entry is written and the rest is dropped; with no entries only the
// line break goes out.
void NetSkinBaseCurve::writeCurve(File*, AUXStreamOut& out)
{
    if (since(out.version(), kAcisV21200))
    {
        out.writeLong(static_cast<std::int32_t>(m_entries.size()));
        for (const auto& p : m_entries) p->write(out);
        writeNamedDef(m_pCurve.get(), out);
        out.writeLong(static_cast<std::int32_t>(m_bsplines.size()));
        for (const auto& p : m_bsplines) p->writeTo(out);
        if (since(out.version(), kAcisV21500)) out.writeLong(m_tag);
    }
    else if (!m_entries.empty()) m_entries.front()->write(out);
    out.writeNewLine();
}
} // namespace ACIS
