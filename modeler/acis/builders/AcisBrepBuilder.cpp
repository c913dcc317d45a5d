/*
 * Turns the builder's single face into a body by way of a stream. The checks run first, then a
 * temporary model is filled, written out as text and read back by the creator service, whose first
 * body is the result. While the model is filled, a table indexed by edge id lets coedges that use
 * the same edge share one edge record and one intcurve. The first loop with coedges brings the
 * face, shell and lump into being, and later loops are chained behind it.
 */
#include "modeler/acis/builders/AcisBrepBuilder.h"

#include <memory>
#include <vector>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisBrepBuildContext.h"
#include "modeler/acis/builders/AcisBuilderRecords.h"
#include "modeler/acis/builders/CreatorService.h"
#include "modeler/acis/geometry/curves/Intcurve.h"
#include "modeler/acis/geometry/curves/PCurve.h"
#include "modeler/acis/geometry/surfaces/Spline.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Tcoedge.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// What the first coedge to use an edge leaves for the others; a null edge means it is not built
// yet.
struct BuiltEdge
{
    ACIS::Edge* pEdge = nullptr;
    ACIS::Intcurve* pIntcurve = nullptr;
    bool tolerant = false;
};

// The model of the builder's one face.
void buildAcisFace(const WzBrepBuilderBase& builder, const std::map<std::int32_t, double>& tolerances,
                   ACIS::File& file)
{
    // Needs at least one face, which finishBody has checked before the call.
    const BuilderFace& face = builder.faces().front();
    auto* pBody = new ACIS::Body(&file);
    ACIS::BrepBuildContext context(file);
    ACIS::Spline* pSpline = ACIS::makeSplineFromSurface(file, *face.pSurface);
    if (!pSpline) throw WzError(eIllegalEntityType);
    std::vector<BuiltEdge> built(builder.edges().size());
    ACIS::Face* pFace = nullptr;
    ACIS::Loop* pLastLoop = nullptr;
    for (const std::int32_t loopId : face.loopIds)
    {
        std::vector<ACIS::Coedge*> coedges;
        for (const BuilderCoedge& c : builder.loops().at(std::size_t(loopId)).coedges)
        {
            // The bounds-checked access also covers the unchecked one on the next line, because
            // the table has as many entries as the builder has edges.
            BuiltEdge& e = built.at(std::size_t(c.edgeId));
            const WzGeCurve3d* pEdgeCurve = builder.edges()[std::size_t(c.edgeId)].pCurve;
            const auto* pCurve3d =
                pEdgeCurve->type() == kNurbCurve3d ? static_cast<const WzGeNurbCurve3d*>(pEdgeCurve) : nullptr;
            if (!e.pEdge)
            {
                const auto* pCurve2d = c.pParamCurve && c.pParamCurve->type() == kNurbCurve2d
                                           ? static_cast<const WzGeNurbCurve2d*>(c.pParamCurve)
                                           : nullptr;
                // Leaves the entry empty and drops only this coedge; a later coedge on the same
                // edge tries again.
                if (!pCurve3d || !pCurve2d) continue;
                e.pIntcurve = context.makeParIntcurve(*pCurve3d, pCurve2d, pSpline);
                if (!e.pIntcurve) continue;
                const auto tol = tolerances.find(c.edgeId);
                // An edge without an entry passes -1, which makes a plain edge; an entry above
                // zero makes a tolerant one.
                e.pEdge = context.makeSplineFaceEdge(*pCurve3d, e.pIntcurve, pSpline,
                                                     tol == tolerances.end() ? -1.0 : tol->second);
                if (!e.pEdge) continue;
                e.tolerant = tol != tolerances.end();
            }
            ACIS::Coedge* pCoedge = nullptr;
            if (e.tolerant)
            {
                // The range comes from this coedge's own parameter curve, so two coedges on one
                // tolerant edge may carry different ranges.
                WzGeInterval range;
                c.pParamCurve->getInterval(range);
                pCoedge = ACIS::makeTcoedge(e.pEdge, c.reversed, range.lowerBound(), range.upperBound());
            }
            else
                pCoedge = ACIS::makeCoedge(e.pEdge, c.reversed);
            if (!pCoedge) throw WzError(eOutOfMemory);
            auto* pPcurve = new ACIS::PCurve(&file);
            // The pcurve refers to the shared intcurve and takes the coedge's direction, so the 2D
            // curve is stored once per edge.
            pPcurve->setIntcurveReference(e.pIntcurve, c.reversed);
            pCoedge->setPcurve(pPcurve);
            coedges.push_back(pCoedge);
        }
        // A later loop without coedges is passed over and the face keeps its other loops.
        if (coedges.empty())
        {
            // No face can hold the loops that follow an empty first loop.
            if (!pFace) throw WzError(eInvalidInput);
            continue;
        }
        auto* pLoop = new ACIS::Loop(coedges.data(), coedges.size());
        if (!pFace)
        {
            // Made only now because the face is constructed from its first loop, the shell from
            // the face and the lump from the shell.
            pFace = new ACIS::Face(pLoop, pSpline);
            pFace->setReversed(face.reversed);
            pFace->setDoubleSided(false);
            auto* pShell = new ACIS::Shell(pFace);
            auto* pLump = new ACIS::Lump(pShell);
            pBody->setLump(pLump);
        }
        else
        {
            // Appended to the previous loop, not to the first, so the loops keep the builder's
            // order; the new loop must also be told its face.
            pLastLoop->appendLoop(pLoop);
            pLoop->attachFace(pFace);
        }
        pLastLoop = pLoop;
    }
    // Reached with no face when the face lists no loops.
    if (!pFace) throw WzError(eInvalidInput);
}
} // namespace

void AcisBrepBuilder::setClientData(void*, void* pSecond) { m_pClientData = pSecond; }

WzModelerGeometryPtr AcisBrepBuilder::finishBody()
{
    m_validator.validateAcis();
    // Measured before the faces are counted, so an edge too far off its face is reported ahead of
    // a wrong number of faces.
    const std::map<std::int32_t, double> tolerances = m_validator.edgeTolerances();
    if (faces().size() != 1) throw WzError(eNotImplementedYet);

    const WzMemoryStreamPtr pStream = newMemoryStream(2048);
    {
        // The block ends the temporary model before the read-back starts; only the stream carries
        // over.
        ACIS::File model;
        buildAcisFace(*this, tolerances, model);
        model.write(pStream.get(), ACIS::File::kFormatSat | 700, true);
    }
    // Writing leaves the position at the end, and the reader has to start at the beginning.
    pStream->rewind();
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = wz::modeler::creatorObject();
    if (!pCreator) throw WzError(eNotThatKindOfClass);
    std::vector<WzModelerGeometryPtr> bodies;
    const WzResult result = pCreator->readBodiesFromStream(bodies, pStream.get(), true);
    if (result != eOk) throw WzError(result);
    // A read can succeed and still give no body, and front on an empty vector is undefined.
    if (bodies.empty()) throw WzError(eInvalidIndex);
    return bodies.front();
}
