// Bytes to the ACIS model reader, as SAT or SAB by their first bytes. A model
// that reads is written back in its own form and at its version and must
// read again to as many records ("asmheader" records aside: before version
// 20800 they are not written, and the reader makes one); it is also written in the other form, which
// must not fail (reading that back is not required: a SAB word may hold
// blanks that SAT cannot keep in one token). Every failure of a read is its
// false result; a write of what was read never throws. What reads is also
// walked through every B-rep access interface of its records, each walk
// within a step budget of the model's size, and drawn as a modeler body in
// its wire modes, isoline counts at the bounds among them: every point it
// draws is finite, and explode gives entities or false.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "gi/WzGiDummyDraw.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisModelExtraction.h"
#include "modeler/acis/records/Attrib_Unknown_AsmHeader.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/brep/WzIBrBrep.h"
#include "modeler/brep/WzIBrCoedge.h"
#include "modeler/brep/WzIBrComplex.h"
#include "modeler/brep/WzIBrEdge.h"
#include "modeler/brep/WzIBrFace.h"
#include "modeler/brep/WzIBrLoop.h"
#include "modeler/brep/WzIBrShell.h"
#include "modeler/brep/WzIBrVertex.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzCmColor.h"

namespace
{
std::size_t recordsBesidesAsmHeaders(const ACIS::File& file)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
        if (!dynamic_cast<const ACIS::Attrib_Unknown_AsmHeader*>(file.recordAt(std::int32_t(i)))) ++n;
    return n;
}

std::uint64_t writtenSize(ACIS::File& file, std::uint32_t format, WzMemoryStreamPtr& pOut)
{
    pOut = newMemoryStream(4096);
    if (!file.writeModel(pOut.get(), format)) std::abort();
    pOut->rewind();
    return pOut->size();
}
// Each child of the owner once round, as a traverser walks it: from the
// first until it comes back, never more steps than the budget.
template <class T, class Next, class Visit>
void walkChildren(std::int64_t budget, Next next, Visit visit)
{
    T* pFirst = next(nullptr, nullptr);
    for (T* p = pFirst; p && budget-- > 0;)
    {
        visit(p);
        p = next(pFirst, p);
        if (p == pFirst) break;
    }
}

void walkLoop(WzIBrLoop* pLoop, std::int64_t budget)
{
    pLoop->face();
    walkChildren<WzIBrCoedge>(
        budget, [&](WzIBrCoedge* f, WzIBrCoedge* c) { return pLoop->nextCoedge(f, c); },
        [&](WzIBrCoedge* pCoedge) {
            pCoedge->nextPartner();
            pCoedge->loop();
            pLoop->coedgeSense(pCoedge);
            std::unique_ptr<WzGeCurve3d> pCurve(pLoop->newCoedgeCurve(pCoedge));
            if (WzIBrEdge* pEdge = pCoedge->edge()) pLoop->coedgeOf(pEdge);
        });
    walkChildren<WzIBrVertex>(
        budget, [&](WzIBrVertex* f, WzIBrVertex* c) { return pLoop->nextVertex(f, c); }, [](WzIBrVertex*) {});
}

void walkModel(ACIS::File& file)
{
    WzIBrFile& model = file.brepFile();
    const std::int64_t budget = model.recordCount() + 1;
    walkChildren<WzIBrBrep>(
        budget, [&](WzIBrBrep* f, WzIBrBrep* c) { return model.nextBrep(f, c); },
        [](WzIBrBrep* pBody) {
            WzGeMatrix3d xfm;
            pBody->getTransformation(xfm);
        });
    walkChildren<WzIBrComplex>(
        budget, [&](WzIBrComplex* f, WzIBrComplex* c) { return model.nextComplex(f, c); },
        [&](WzIBrComplex* pComplex) {
            walkChildren<WzIBrShell>(
                budget, [&](WzIBrShell* f, WzIBrShell* c) { return pComplex->nextShell(f, c); },
                [&](WzIBrShell* pShell) {
                    pShell->complex();
                    walkChildren<WzIBrFace>(
                        budget, [&](WzIBrFace* f, WzIBrFace* c) { return pShell->nextFace(f, c); },
                        [&](WzIBrFace* pFace) {
                            WzGeEntityKind kind;
                            pFace->surfaceKind(kind);
                            pFace->orientToSurface();
                            std::unique_ptr<WzGeSurface> pSurface(pFace->surface());
                            walkChildren<WzIBrLoop>(
                                budget, [&](WzIBrLoop* f, WzIBrLoop* c) { return pFace->nextLoop(f, c); },
                                [&](WzIBrLoop* pLoop) { walkLoop(pLoop, budget); });
                        });
                });
        });
    walkChildren<WzIBrEdge>(
        budget, [&](WzIBrEdge* f, WzIBrEdge* c) { return model.nextEdge(f, c); },
        [](WzIBrEdge* pEdge) {
            pEdge->curveKind();
            std::unique_ptr<WzGeCurve3d> pCurve(pEdge->curve());
            pEdge->startVertex();
            pEdge->endVertex();
            pEdge->firstCoedge();
        });
    walkChildren<WzIBrVertex>(
        budget, [&](WzIBrVertex* f, WzIBrVertex* c) { return model.nextVertex(f, c); },
        [&](WzIBrVertex* pVertex) {
            pVertex->point();
            walkChildren<WzIBrEdge>(
                budget, [&](WzIBrEdge* f, WzIBrEdge* c) { return pVertex->nextEdge(f, c); }, [](WzIBrEdge*) {});
            walkChildren<WzIBrLoop>(
                budget, [&](WzIBrLoop* f, WzIBrLoop* c) { return pVertex->nextLoop(f, c); }, [](WzIBrLoop*) {});
        });
}
// Geometry that checks what the body draws.
class FiniteCheckGeometry : public WzGiDummyWorldGeometry
{
public:
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d*, std::int64_t) override
    {
        for (std::uint32_t i = 0; pPoints && i < count; ++i) check(pPoints[i]);
    }
    void circle(const WzGePoint3d& center, double radius, const WzGeVector3d&) override
    {
        check(center);
        if (!std::isfinite(radius)) std::abort();
    }
    void circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                     std::int32_t) override
    {
        check(start);
        check(point);
        check(end);
    }

private:
    static void check(const WzGePoint3d& p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    }
};

class FuzzBodyDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &checked; }
    WzGiWorldGeometry& geometry() const override { return checked; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.01; }
    std::uint32_t numberOfIsolines() const override { return isolines; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    std::uint32_t isolines = 4;
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    mutable WzStaticRxObject<FiniteCheckGeometry> checked;
};

void drawBody(WzModelerGeometryImpl& body)
{
    FuzzBodyDraw draw;
    for (const std::uint32_t mode : {2u, 8u}) body.draw(&draw, mode, nullptr);
    for (const std::uint32_t isolines : {0u, 4u, 0xFFFFFFFFu})
    {
        draw.isolines = isolines;
        body.draw(&draw, 1, nullptr);
    }
    const std::int32_t counts[2] = {-1, 3};
    body.draw(&draw, 0x10, counts);
    WzArray<WzSharedPtr<WzGeCurve3d>> curves;
    body.getEdgeCurves(curves);
}

// The model as a body: its faces' markers and the faces of each edge marker,
// colours, history stamps, and the models made from its parts. Every
// answer stays within the model's own lists.
void walkBody(std::unique_ptr<ACIS::File> pModel)
{
    WzSmartPtr<WzModelerGeometryImpl> pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    pBody->setModel(std::move(pModel));
    ACIS::File& model = *pBody->model();
    const std::size_t faces = model.faceList().size(), edges = model.edgeList().size();
    if (faces > model.recordCount() || edges > model.recordCount() || model.vertexList().size() > model.recordCount())
        std::abort();
    if (faces <= 64) drawBody(*pBody);
    pBody->bodyKind();
    pBody->hasTrueColorAttributes();
    pBody->hasMaterials();
    WzDbObjectIdArray ids;
    ids.append(WzDbObjectId());
    const std::int64_t kCap = 64;
    for (std::int64_t face = 1; face <= std::int64_t(faces) && face <= kCap; ++face)
    {
        WzArray<std::int64_t> markers;
        if (pBody->getGsMarkersAtSubentPath(WzDbSubentityPath(WzDbObjectId(), WzDbSubentityId(1, face)), markers) !=
            eOk)
            continue;
        if (markers.isEmpty() || markers[0] != 4 * face + 1) std::abort();
        for (std::uint32_t i = 1; i < markers.length() && i < std::uint32_t(kCap); ++i)
        {
            if (markers[i] % 4 != 2 || markers[i] / 4 > std::int64_t(edges)) std::abort();
            WzDbSubentityPathArray paths;
            pBody->getSubentPathsAtGsMarker(1, markers[i], paths, ids);
            for (std::uint32_t j = 0; j < paths.length(); ++j)
                if (paths[j].subentId().index() < 1 || paths[j].subentId().index() > std::int64_t(faces)) std::abort();
        }
        WzCmColor color;
        pBody->getSubentColor(WzDbSubentityId(1, face), color);
    }
    WzCmColor red;
    red.setRGB(255, 0, 0);
    if (faces > 0) pBody->setSubentColor(WzDbSubentityId(1, 1), red);
    if (edges > 0) pBody->setSubentColor(WzDbSubentityId(2, std::int64_t(edges)), red);
    try
    {
        std::vector<std::unique_ptr<ACIS::File>> files;
        ACIS::splitBodies(model, files);
        std::vector<std::unique_ptr<WzGeCurve3d>> curves;
        std::vector<WzGePoint3d> points;
        if (faces <= std::size_t(kCap)) ACIS::explode(model, files, curves, points);
    }
    catch (const ACIS::ABException&)
    {
        // What the parts' models could not read or write is reported so.
    }
    catch (const WzError&)
    {
        // As above, from the streams.
    }
    pBody->addHistoryAttributes(3);
    pBody->removeColorAttributes();
    WzMemoryStreamPtr pOut = newMemoryStream(4096);
    if (pBody->writeModel(pOut.get(), ACIS::File::kFormatSab, true) != eOk) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    WzFlatMemStreamPtr pIn = newFlatMemStream(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    ACIS::File file;
    std::uint32_t format = 0;
    if (!file.read(pIn.get(), &format) || file.recordCount() == 0) return 0;
    const std::size_t records = recordsBesidesAsmHeaders(file);
    try
    {
        walkModel(file);
    }
    catch (const ACIS::ABException&)
    {
        // A vertex without point or a coedge without edge: reported, as the
        // access interfaces do.
    }

    WzMemoryStreamPtr pSame;
    writtenSize(file, format, pSame);
    ACIS::File again;
    if (!again.read(pSame.get(), nullptr) || recordsBesidesAsmHeaders(again) != records) std::abort();

    const std::uint32_t other = (format & ACIS::File::kFormatSab) ? ACIS::File::kFormatSat : ACIS::File::kFormatSab;
    WzMemoryStreamPtr pOther;
    writtenSize(file, other | (format & ACIS::File::kVersionMask), pOther);
    ACIS::File crossed;
    crossed.read(pOther.get(), nullptr);

    pSame->rewind();
    auto pForBody = std::make_unique<ACIS::File>();
    if (pForBody->read(pSame.get(), nullptr)) walkBody(std::move(pForBody));
    return 0;
}
