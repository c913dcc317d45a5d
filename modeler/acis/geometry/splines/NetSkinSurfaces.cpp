/*
 * Reads and writes net and skin surfaces, each as counted families of curves with the surface's
 * own data around them and the base's data last. The curve classes put their own fields around the
 * shared curve data, and each writer repeats the order of its reader. Where a version lacks a law,
 * surface or parameter curve, the reader puts a null or default object in its place, so that the
 * data can also be written at a version which has it. Neither surface turns into the exact surface
 * here; they only change their names at 21200.
 */
#include "modeler/acis/geometry/splines/NetSkinSurfaces.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/curves/PCurveDef.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
void NetSplineCurveU::readCurve(File* pFile, AUXStreamIn& in)
{
    in.readDouble(param);
    NetSkinBaseCurve::readCurve(pFile, in);
}

void NetSplineCurveU::writeCurve(File* pFile, AUXStreamOut& out)
{
    out.writeDouble(param);
    out.writeNewLine();
    NetSkinBaseCurve::writeCurve(pFile, out);
}

void NetSplineCurveV::readCurve(File* pFile, AUXStreamIn& in)
{
    in.readDouble(param);
    NetSkinBaseCurve::readCurve(pFile, in);
    m_pSurface.reset();
    // Streams from 20800 up to, but not including, 21200 carry this surface; at all other versions
    // a null one is made and nothing is read.
    if (since(in.version(), kAcisV20800) && before(in.version(), kAcisV21200))
        m_pSurface = readSurfaceDef(pFile, in);
    else m_pSurface = std::make_unique<Null_surfaceDef>(pFile);
}

void NetSplineCurveV::writeCurve(File* pFile, AUXStreamOut& out)
{
    out.writeDouble(param);
    out.writeNewLine();
    NetSkinBaseCurve::writeCurve(pFile, out);
    if (since(out.version(), kAcisV20800) && before(out.version(), kAcisV21200)) writeNamedDef(m_pSurface.get(), out);
}

Net_spl_sur::Net_spl_sur(File* pFile) : Spl_sur(pFile)
{
    // The reader, the writer and law() all dereference these four without a test, so they must
    // exist from the start.
    for (auto& p : m_laws) p = std::make_unique<LawDef>(pFile);
}

Net_spl_sur::~Net_spl_sur() = default;

std::string Net_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "net_spl_sur" : "netsur";
}

AUXStreamIn& Net_spl_sur::readFrom(AUXStreamIn& in)
{
    m_vCurves.clear();
    m_uCurves.clear();
    m_grid.clear();
    m_netValues.clear();
    m_netVectors.clear();
    std::int32_t nV = 0, nU = 0;
    in.readLong(nV);
    in.checkCount(nV, 2);
    for (std::int32_t i = 0; i < nV; ++i)
    {
        m_vCurves.push_back(std::make_unique<NetSplineCurveV>());
        m_vCurves.back()->readCurve(file(), in);
    }
    in.readLong(nU);
    in.checkCount(nU, 2);
    for (std::int32_t i = 0; i < nU; ++i)
    {
        m_uCurves.push_back(std::make_unique<NetSplineCurveU>());
        m_uCurves.back()->readCurve(file(), in);
    }
    // The grid's size in 64 bits, checked against what remains.
    const std::int64_t cells = std::int64_t(nU) * std::int64_t(nV);
    in.checkCount(cells, 2);
    // Memory is taken only after the check above; two counts that each pass can still have a huge
    // product.
    m_grid.resize(std::size_t(cells));
    for (std::int64_t i = 0; i < nU; ++i)
        for (std::int64_t j = 0; j < nV; ++j)
        {
            // There is one row of nV cells per U curve: with nV = 3, i = 2 and j = 1 the cell is
            // number 7. The stream holds the second value of the pair first, and writeTo keeps
            // that order.
            std::pair<double, double>& cell = m_grid[std::size_t(j + i * nV)];
            in.readDouble(cell.second).readDouble(cell.first);
        }
    if (before(in.version(), kAcisV21200))
    {
        // Older streams carry none of these, so they are filled to the sizes that a newer write
        // needs: for nV = 3 and nU = 2, six values of -1 and six zero vectors.
        m_netValues.assign(std::size_t(2 * std::int64_t(nV)), -1.0);
        m_netFlag = 1;
        m_netVectors.assign(std::size_t(cells), WzGeVector3d(0.0, 0.0, 0.0));
    }
    else
    {
        in.checkCount(2 * std::int64_t(nV), 1);
        for (std::int64_t i = 0; i < 2 * std::int64_t(nV); ++i)
        {
            double x = 0.0;
            in.readDouble(x);
            m_netValues.push_back(x);
        }
        in.readLong(m_netFlag);
        in.checkCount(cells, 3);
        for (std::int64_t i = 0; i < cells; ++i)
        {
            WzGeVector3d x;
            in.readVector(x);
            m_netVectors.push_back(x);
        }
    }
    // The law objects outlive a read, so a stream below 700 must reset them, or laws from an
    // earlier read would be written again.
    if (before(in.version(), kAcisV700))
        for (auto& p : m_laws) p->setNullLaw();
    else
        for (auto& p : m_laws) p->readFrom(in);
    return Spl_sur::readFrom(in);
}

AUXStreamOut& Net_spl_sur::writeTo(AUXStreamOut& out)
{
    const std::size_t nV = m_vCurves.size(), nU = m_uCurves.size();
    out.writeLong(static_cast<std::int32_t>(nV));
    out.writeNewLine();
    for (const auto& p : m_vCurves) p->writeCurve(file(), out);
    out.writeNewLine();
    out.writeLong(static_cast<std::int32_t>(nU));
    out.writeNewLine();
    for (const auto& p : m_uCurves) p->writeCurve(file(), out);
    out.writeNewLine();
    // The loop below indexes the grid by the two curve counts, so its size must match them; after
    // a complete read, or in an empty net, it does. The curves are already on the stream when this
    // throws.
    if (m_grid.size() != nU * nV) throw ABException(kAbUnresolved);
    for (std::size_t i = 0; i < nU; ++i)
    {
        for (std::size_t j = 0; j < nV; ++j)
        {
            const std::pair<double, double>& cell = m_grid[j + i * nV];
            out.writeDouble(cell.second).writeDouble(cell.first);
        }
        out.writeNewLine();
    }
    if (since(out.version(), kAcisV21200))
    {
        for (double x : m_netValues) out.writeDouble(x);
        out.writeLong(m_netFlag);
        for (const WzGeVector3d& x : m_netVectors) out.writeVector(x);
    }
    if (since(out.version(), kAcisV700))
    {
        out.writeNewLine();
        for (auto& p : m_laws) p->writeTo(out);
    }
    return Spl_sur::writeTo(out);
}

SkinSurCurve::SkinSurCurve() = default;
SkinSurCurve::~SkinSurCurve() = default;

void SkinSurCurve::readCurve(File* pFile, AUXStreamIn& in)
{
    for (double& x : m_skinValues) in.readDouble(x);
    NetSkinBaseCurve::readCurve(pFile, in);
    in.readVector(m_skinVector);
    m_pSurface.reset();
    // The surface is on the stream below 21200 and absent from there on, where the null one stands
    // in.
    if (since(in.version(), kAcisV21200)) m_pSurface = std::make_unique<Null_surfaceDef>(pFile);
    else m_pSurface = readSurfaceDef(pFile, in);
    in.readDouble(m_skinScalar);
    if (before(in.version(), kAcisV400)) m_pLaw = std::make_unique<LawDef>(pFile);
    else m_pLaw = readLawDef(pFile, in);
    m_pPcurve.reset();
    if (before(in.version(), kAcisV600)) m_pPcurve = std::make_unique<Null_pcurveDef>(pFile);
    else
    {
        // The lookup below takes the dereferenced file, so a null pointer has to be refused first.
        if (!pFile) throw ABException(kAbUnresolved);
        std::unique_ptr<Definition> p = readDefinition(kPCurveDefinition, *pFile, in);
        // The cast rests on the kind asked for above, as static_cast checks nothing at run time;
        // release passes ownership on to the member.
        m_pPcurve.reset(static_cast<PCurveDef*>(p.release()));
    }
}

void SkinSurCurve::writeCurve(File* pFile, AUXStreamOut& out)
{
    for (double x : m_skinValues) out.writeDouble(x);
    NetSkinBaseCurve::writeCurve(pFile, out);
    out.writeVector(m_skinVector);
    if (before(out.version(), kAcisV21200)) writeNamedDef(m_pSurface.get(), out);
    out.writeDouble(m_skinScalar);
    // The constructor leaves the law pointer empty and readCurve fills it, so a read must come
    // before a write at 400 and above.
    if (since(out.version(), kAcisV400)) m_pLaw->writeTo(out);
    if (since(out.version(), kAcisV600)) writeNamedDef(m_pPcurve.get(), out);
    out.writeNewLine();
}

Skin_spl_sur::Skin_spl_sur(File* pFile) : Spl_sur(pFile) {}
Skin_spl_sur::~Skin_spl_sur() = default;

std::string Skin_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "skin_spl_sur" : "skinsur";
}

AUXStreamIn& Skin_spl_sur::readFrom(AUXStreamIn& in)
{
    m_skinCurves.clear();
    m_extraCurves.clear();
    // Below 202 the three flags are not on the stream and keep the values they had, false in a new
    // object.
    if (since(in.version(), kAcisV202)) in.readLogical(m_skin2p1).readLogical(m_arcLength).readLogical(m_perpendicular);
    std::int32_t n = 0;
    in.readLong(n);
    in.checkCount(n, 2);
    for (std::int32_t i = 0; i < n; ++i)
    {
        m_skinCurves.push_back(std::make_unique<SkinSurCurve>());
        m_skinCurves.back()->readCurve(file(), in);
    }
    if (since(in.version(), kAcisV400))
    {
        std::int32_t extra = 0;
        in.readLong(extra);
        // A count of zero or less means no extra curves and is not passed to checkCount.
        if (extra > 0)
        {
            in.checkCount(extra, 1);
            for (std::int32_t i = 0; i < extra; ++i) m_extraCurves.push_back(readCurveDef(file(), in));
        }
    }
    return Spl_sur::readFrom(in);
}

AUXStreamOut& Skin_spl_sur::writeTo(AUXStreamOut& out)
{
    if (since(out.version(), kAcisV202))
        out.writeLogical(m_skin2p1).writeLogical(m_arcLength).writeLogical(m_perpendicular);
    out.writeLong(static_cast<std::int32_t>(m_skinCurves.size()));
    out.writeNewLine();
    for (const auto& p : m_skinCurves) p->writeCurve(file(), out);
    if (since(out.version(), kAcisV400))
    {
        out.writeLong(static_cast<std::int32_t>(m_extraCurves.size()));
        out.writeNewLine();
        for (const auto& p : m_extraCurves)
        {
            writeNamedDef(p.get(), out);
            out.writeNewLine();
        }
    }
    return Spl_sur::writeTo(out);
}
} // namespace ACIS
