// B-rep builders fed from bytes. The first byte picks the builder: a sub-D
// control mesh (vertex positions, then the face list and edge pairs as
// 16-bit values, counts and indexes unchecked), a planar region from a loop
// of segments, a builder description (faces, loops, coedges and edges with
// ids from the bytes, on a fixed NURBS patch, validated and built into a
// body), or a primitive solid with dimensions from the bytes. Whatever
// builds is written as SAT and read back; a failure is a result code or a
// WzError, never a crash.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "database/modelerapi/WzModelerServices.h"
#include "database/registry/WzDwgModule.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisBrepBuilder.h"
#include "modeler/acis/builders/AcisPlanarRegion.h"
#include "modeler/acis/builders/AcisPrimitives.h"
#include "modeler/acis/builders/CSubDMeshConverter.h"
#include "modeler/service/ModelerModule.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
struct Bytes
{
    const std::uint8_t* p;
    std::size_t n;
    std::size_t at = 0;
    bool more() const { return at < n; }
    std::uint8_t byte() { return at < n ? p[at++] : 0; }
    std::int16_t int16()
    {
        const std::uint16_t lo = byte(), hi = byte();
        return static_cast<std::int16_t>(lo | (hi << 8));
    }
    // A coordinate from -8 to 8 in steps of 1/16, a huge or a tiny one, or
    // one that is not finite.
    double coordinate()
    {
        const std::uint8_t b = byte();
        if (b == 255) return std::nan("");
        if (b == 254) return 1e300;
        if (b == 253) return 1e-300;
        return (static_cast<double>(b) - 128.0) / 16.0;
    }
};

void writeAndReadBack(ACIS::File& file)
{
    WzMemoryStreamPtr pStream = newMemoryStream(2048);
    if (!file.writeModel(pStream.get(), ACIS::File::kFormatSat | 700)) return;
    pStream->rewind();
    ACIS::File again;
    std::uint32_t format = 0;
    if (!again.read(pStream.get(), &format, true, false)) std::abort();
}

void fuzzMesh(Bytes& in)
{
    ACIS::SubDMeshData mesh;
    const int nv = in.byte() % 64;
    for (int i = 0; i < nv; ++i) mesh.positions.push_back({in.coordinate(), in.coordinate(), in.coordinate()});
    const int nf = in.byte();
    for (int i = 0; i < nf && in.more(); ++i) mesh.faces.push_back(in.int16());
    const int ne = in.byte() % 32;
    for (int i = 0; i < ne && in.more(); ++i) mesh.edgePairs.push_back(in.int16());
    ACIS::FaceAppearance look;
    mesh.appearances.assign(8, &look);
    mesh.coloredFaces = {0, 2};
    mesh.materialFaces = {1};
    const bool open = (in.byte() & 1) != 0;
    ACIS::File file;
    if (ACIS::convertSubDMesh(file, mesh, open) == 0) writeAndReadBack(file);
    else if (file.recordCount() != 0) std::abort();
}

void fuzzRegion(Bytes& in)
{
    const int n = 1 + in.byte() % 12;
    std::vector<WzGePoint3d> corners;
    for (int i = 0; i < n; ++i) corners.push_back({in.coordinate(), in.coordinate(), in.coordinate()});
    std::vector<std::unique_ptr<WzGeLineSeg3d>> lines;
    std::vector<const WzGeCurve3d*> loop;
    for (int i = 0; i < n; ++i)
    {
        const WzGePoint3d& a = corners[std::size_t(i)];
        const WzGePoint3d& b = corners[std::size_t((i + 1) % n)];
        if (!std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z) || a.isEqualTo(b)) return;
        lines.push_back(std::make_unique<WzGeLineSeg3d>(a, b));
        loop.push_back(lines.back().get());
    }
    ACIS::File file;
    if (ACIS::makePlanarRegionBody(file, loop.data(), n)) writeAndReadBack(file);
    else if (file.recordCount() != 0) std::abort();
}

void fuzzBuilder(Bytes& in)
{
    WzArray<WzGePoint3d> net;
    for (const double x : {0.0, 4.0})
        for (const double y : {0.0, 4.0}) net.append(WzGePoint3d(x, y, 0.0));
    const double k[] = {0, 0, 1, 1};
    const WzGeNurbSurface patch(1, 1, 0, 0, 2, 2, net, WzArray<double>(), WzGeKnotVector(4, k), WzGeKnotVector(4, k));
    std::vector<std::unique_ptr<WzGeNurbCurve3d>> curves;
    std::vector<std::unique_ptr<WzGeNurbCurve2d>> params;
    WzRxObjectImpl<AcisBrepBuilder>* pBuilder = new WzRxObjectImpl<AcisBrepBuilder>(0);
    const WzSmartPtr<WzIBrepBuilder> holder(pBuilder, kWzAttach);
    try
    {
        while (in.more())
        {
            const std::uint8_t op = in.byte() % 4;
            if (op == 0) pBuilder->appendFace(&patch, (in.byte() & 1) != 0);
            else if (op == 1)
            {
                const std::int32_t face = in.int16();
                pBuilder->appendLoop(face);
            }
            else if (op == 2)
            {
                const WzGePoint2d a(in.byte() / 255.0, in.byte() / 255.0), b(in.byte() / 255.0, in.byte() / 255.0);
                if (a.isEqualTo(b)) continue;
                curves.push_back(std::make_unique<WzGeNurbCurve3d>(
                    WzGeLineSeg3d(patch.evalPoint(a), patch.evalPoint(b))));
                WzGeInterval r;
                curves.back()->getInterval(r);
                const double kk[] = {r.lowerBound(), r.lowerBound(), r.upperBound(), r.upperBound()};
                WzArray<WzGePoint2d> pts;
                pts.append(a);
                pts.append(b);
                params.push_back(std::make_unique<WzGeNurbCurve2d>(1, WzGeKnotVector(4, kk), pts));
                pBuilder->appendEdge(curves.back().get());
            }
            else
            {
                const std::int32_t loop = in.int16(), edge = in.int16();
                const bool withParam = (in.byte() & 1) != 0;
                const WzGeCurve2d* pParam =
                    withParam && edge >= 0 && static_cast<std::size_t>(edge) < params.size() ? params[std::size_t(edge)].get()
                                                                                           : nullptr;
                pBuilder->appendCoedge(loop, edge, (in.byte() & 1) != 0, pParam);
            }
        }
    }
    catch (const WzError&)
    {
        // A refused id: the records stay as they were; validate them below.
    }
    try
    {
        AcisBBValidator validator(pBuilder);
        validator.validateAcis();
        (void)validator.edgeTolerances();
        // What passes is built, written and read back into a body.
        (void)pBuilder->finishBody();
    }
    catch (const WzError&)
    {
        // A description the checks or the build refuse.
    }
}

void fuzzPrimitive(Bytes& in)
{
    const std::uint8_t kind = in.byte() % 5;
    const double a = in.coordinate(), b = in.coordinate(), c = in.coordinate(), d = in.coordinate();
    ACIS::File file;
    bool made = false;
    try
    {
        switch (kind)
        {
        case 0: made = ACIS::makeBox(file, a, b, c); break;
        case 1: made = ACIS::makeFrustum(file, a, b, c, d); break;
        case 2: made = ACIS::makeSphere(file, a); break;
        case 3: made = ACIS::makeTorus(file, a, b); break;
        default: made = ACIS::makeWedge(file, a, b, c); break;
        }
    }
    catch (const WzError&)
    {
        // The geometry's own refusal, which the modeler body turns into a
        // result code.
        return;
    }
    if (made) writeAndReadBack(file);
}

// The engine with the modeler module on demand: the builder reads what it
// built back through the module's creator.
const WzStaticModuleEntry kBuilderModules[] = {
    {ModelerModule::kModuleName, &wzModelerModuleEntry},
    {nullptr, nullptr},
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    setStaticModuleMap(kBuilderModules);
    engineInitialize(new WzStaticRxObject<RxSystemServicesImpl>());
    // Loaded now and unloaded at exit, before the loader's own record of it
    // goes (made at the first load, so destroyed after this handler runs).
    if (!modelerCreator()) std::abort();
    std::atexit([] {
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->unloadModule(WzString(ModelerModule::kModuleName));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    Bytes in{data + 1, size - 1};
    switch (data[0] % 4)
    {
    case 0: fuzzMesh(in); break;
    case 1: fuzzRegion(in); break;
    case 2: fuzzBuilder(in); break;
    default: fuzzPrimitive(in); break;
    }
    return 0;
}
