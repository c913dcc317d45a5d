// One curve or surface definition from SAT text: the first byte picks the
// kind, the second the version, the rest is the definition's fields. A
// definition that reads is evaluated, converted to NURBS and written; every
// answer is a finite value, false, null or an ABException, and what was read
// writes back and reads again.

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
const char* const kFuzzKinds[] = {"straight", "ellipse", "degenerate_curve", "null_curve", "plane",
                                  "cone",     "sphere",  "torus",            "null_surface"};
const std::int32_t kFuzzVersions[] = {102, 103, 105, 106, 200, 400, 700, 20800, 21800};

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

std::string writeText(ACIS::Definition& d, std::int32_t version)
{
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
        c.paramOf(WzGePoint3d(1, 2, 3));
    }
    catch (const ACIS::ABException&)
    {
        // Evaluation of a kind or data without geometry.
    }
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
        pSurface->evalPoint(WzGePoint2d(0.25, 0.5), 1, derivatives, normal);
    }
    WzGePoint3d onSurface;
    s.projectPoint(WzGePoint3d(3, -1, 2), onSurface);
    WzGeNurbSurface nurbs;
    if (s.toNurbSurface(nurbs, WzGeInterval(-0.5, 0.75), WzGeInterval(-1, 1)))
        if (!finite(nurbs.evalPoint(WzGePoint2d(0.0, 0.0)))) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::size_t kind = data[0] % std::size(kFuzzKinds);
    const std::int32_t version = kFuzzVersions[data[1] % std::size(kFuzzVersions)];
    const ACIS::DefinitionKind family = kind < 4 ? ACIS::kCurveDefinition : ACIS::kSurfaceDefinition;
    const std::string text = std::string(kFuzzKinds[kind]) + " " +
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
    if (auto* pCurve = dynamic_cast<ACIS::CurveDef*>(p.get())) exercise(*pCurve);
    else if (auto* pSurface = dynamic_cast<ACIS::SurfaceDef*>(p.get())) exercise(*pSurface);
    const std::string written = writeText(*p, version);
    ACIS::File again;
    const std::unique_ptr<ACIS::Definition> pAgain = readText(family, again, written, version);
    if (writeText(*pAgain, version) != written) std::abort();
    return 0;
}
