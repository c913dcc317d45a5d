// One curve, surface or parameter-curve definition from SAT text: the first
// byte picks the kind (or a spline surface's subtype), the second the version, the rest is the definition's
// fields (for intcurves, splines and parameter curves their subtypes with
// B-spline data, laws and nested definitions). A definition that reads is
// evaluated, converted to NURBS and written; every answer is a finite value,
// false, null or an ABException, and what was read and written reads again
// and writes the same.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamBufWZOut.h"
#include "modeler/acis/stream/AUXStreamInTextWZ.h"
#include "modeler/acis/stream/AUXStreamOutTextWZ.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
void exerciseNurbs(ACIS::CurveDef& c);

// New kinds and versions go at the end, so that the corpus keeps its meaning.
struct FuzzKind
{
    const char* name;
    ACIS::DefinitionKind family;
};
const FuzzKind kFuzzKinds[] = {
    {"straight", ACIS::kCurveDefinition},     {"ellipse", ACIS::kCurveDefinition},
    {"degenerate_curve", ACIS::kCurveDefinition}, {"null_curve", ACIS::kCurveDefinition},
    {"plane", ACIS::kSurfaceDefinition},      {"cone", ACIS::kSurfaceDefinition},
    {"sphere", ACIS::kSurfaceDefinition},     {"torus", ACIS::kSurfaceDefinition},
    {"null_surface", ACIS::kSurfaceDefinition}, {"intcurve", ACIS::kCurveDefinition},
    {"spline", ACIS::kSurfaceDefinition},     {"pcurve", ACIS::kPCurveDefinition},
    {"null_pcurve", ACIS::kPCurveDefinition},
    // Spline surfaces of the counted and constructed subtypes: nets, lofts,
    // helices (their v ranges), pipes (their spines), tapers, rotations,
    // sweeps and surface blends.
    {"spline forward { net_spl_sur 20900", ACIS::kSurfaceDefinition},
    {"spline forward { loft_spl_sur 21201", ACIS::kSurfaceDefinition},
    {"spline forward { helix_spl_line 21201", ACIS::kSurfaceDefinition},
    {"spline forward { pipesur", ACIS::kSurfaceDefinition},
    {"spline forward { tapersur", ACIS::kSurfaceDefinition},
    {"spline forward { rotsur", ACIS::kSurfaceDefinition},
    {"spline forward { sweep_sur 21201", ACIS::kSurfaceDefinition},
    {"spline forward { srfsrfblndsur", ACIS::kSurfaceDefinition},
};
const std::int32_t kFuzzVersions[] = {102, 103, 105, 106, 200, 400, 700, 20800, 21800, 199, 300, 500, 21200, 21500};

bool finite(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

std::unique_ptr<ACIS::Definition> readText(ACIS::DefinitionKind kind, ACIS::File& file, const std::string& text,
                                           std::int32_t version)
{
    WzMemoryStreamPtr source = newMemoryStream(1024);
    if (!text.empty()) source->writeBytes(text.data(), std::uint32_t(text.size()));
    source->rewind();
    ACIS::AUXStreamBufWZIn buffer(source.get());
    buffer.setMode(ACIS::AUXStreamBufWZIn::kText);
    ACIS::AUXStreamInTextWZ in(&buffer, version);
    return ACIS::readDefinition(kind, file, in);
}

std::string writeText(ACIS::File& file, ACIS::Definition& d, std::int32_t version)
{
    // A write pass numbers its subtypes anew.
    file.resetSubtypeNumbering();
    WzMemoryStreamPtr sink = newMemoryStream(1024);
    {
        ACIS::AUXStreamBufWZOut buffer(sink.get());
        ACIS::AUXStreamOutTextWZ out(&buffer, version, 1e-7);
        ACIS::writeDefinition(d, out);
    }
    sink->rewind();
    std::string bytes(std::size_t(sink->size()), '\0');
    if (!bytes.empty()) sink->readBytes(bytes.data(), std::uint32_t(bytes.size()));
    return bytes;
}

void exercise(ACIS::CurveDef& c)
{
    try
    {
        const WzGePoint3d p = c.evalPoint(0.5);
        if (c.hasGeometry() && !finite(p)) std::abort();
    }
    catch (const ACIS::ABException&)
    {
        // Evaluation of a kind or data without geometry; an intcurve is
        // evaluated only through its NURBS curve.
    }
    try
    {
        c.paramOf(WzGePoint3d(1, 2, 3));
        c.startParam();
        c.isClosed();
    }
    catch (const ACIS::ABException&)
    {
        // No geometry, or an intcurve without approximation.
    }
    catch (const WzError&)
    {
        // The geometry library's refusal of a degenerate curve.
    }
    try
    {
        exerciseNurbs(c);
    }
    catch (const ACIS::ABException&)
    {
        // An intcurve whose subtype is of no known kind.
    }
}

void exerciseNurbs(ACIS::CurveDef& c)
{
    WzGeNurbCurve3d nurbs;
    c.getNurbCurve(nurbs, c.range());
    c.getNurbCurve(nurbs, WzGeInterval(0.25, 1.5));
    try
    {
        c.nurbCurve();
    }
    catch (const ACIS::ABException&)
    {
        // A straight holds no NURBS curve.
    }
    std::unique_ptr<WzGeCurve3d> pCurve(c.makeGeCurve(c.range()));
}

void exercise(ACIS::SurfaceDef& s)
{
    std::unique_ptr<WzGeSurface> pSurface(s.makeGeSurface());
    if (pSurface && s.geKind() != kPlane)
    {
        WzArray<WzGeVector3d> derivatives;
        WzGeVector3d normal;
        try
        {
            pSurface->evalPoint(WzGePoint2d(0.25, 0.5), 1, derivatives, normal);
        }
        catch (const WzError&)
        {
            // A spline net the library took but that has no normal there
            // (the analytic kinds keep such data away from the library).
            if (s.geKind() != kNurbSurface) throw;
        }
    }
    WzGePoint3d onSurface;
    s.projectPoint(WzGePoint3d(3, -1, 2), onSurface);
    WzGeNurbSurface nurbs;
    if (s.toNurbSurface(nurbs, WzGeInterval(-0.5, 0.75), WzGeInterval(-1, 1)))
    {
        // A spline's patch is its whole approximation, over its own knots.
        WzGePoint2d at(0.0, 0.0);
        if (s.geKind() == kNurbSurface)
        {
            WzGeInterval u, v;
            nurbs.getEnvelope(u, v);
            at = WzGePoint2d(u.lowerBound(), v.lowerBound());
        }
        if (!finite(nurbs.evalPoint(at))) std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::size_t kind = data[0] % std::size(kFuzzKinds);
    const std::int32_t version = kFuzzVersions[data[1] % std::size(kFuzzVersions)];
    const ACIS::DefinitionKind family = kFuzzKinds[kind].family;
    const std::string text = std::string(kFuzzKinds[kind].name) + " " +
                             std::string(reinterpret_cast<const char*>(data + 2), size - 2) + " ";
    ACIS::File file;
    std::unique_ptr<ACIS::Definition> p;
    try
    {
        p = readText(family, file, text, version);
    }
    catch (const ACIS::ABException&)
    {
        return 0; // malformed fields: a failed read
    }
    catch (const WzError&)
    {
        return 0; // the stream ended inside the fields
    }
    try
    {
        if (auto* pCurve = dynamic_cast<ACIS::CurveDef*>(p.get())) exercise(*pCurve);
        else if (auto* pSurface = dynamic_cast<ACIS::SurfaceDef*>(p.get())) exercise(*pSurface);
    }
    catch (const ACIS::ABException&)
    {
        // A split that leaves no piece while an approximation is computed.
    }
    std::string written;
    try
    {
        written = writeText(file, *p, version);
    }
    catch (const ACIS::ABException&)
    {
        return 0; // data the version cannot hold (a helix without approximation ...)
    }
    ACIS::File again;
    const std::unique_ptr<ACIS::Definition> pAgain = readText(family, again, written, version);
    if (writeText(again, *pAgain, version) != written) std::abort();
    return 0;
}
