/*
 * Builds a one-face body by a round trip: the loops are checked and cast to their NURBS types, an
 * ACIS model is made from them and written to a memory stream, and the creator service reads that
 * stream back as a modeler body. Each stage returns early with its own result code, and exceptions
 * are turned into codes at the end.
 */
#include "modeler/service/TrimmedFaceBody.h"

#include <memory>
#include <new>

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisTrimmedSurface.h"
#include "modeler/acis/builders/CreatorService.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/streams/WzStreamBuf.h"

namespace wz::modeler
{
WzResult createTrimmedFaceBody(const WzGeSurface& surface, const CurveLoops3d& edgeLoops, const CurveLoops2d& paramLoops,
                               const std::vector<WzGePoint3d>& poles, WzModelerGeometryPtr& body, bool validate)
{
    if (edgeLoops.empty()) return eInvalidInput;
    try
    {
        // Runs ahead of the plain checks so that its more exact codes win: differing loop counts
        // give eCurveCountMismatchesParameterCurves here, but eInvalidInput without validation.
        if (validate)
        {
            const WzResult checked = checkTrimmingLoops(surface, edgeLoops, paramLoops);
            if (checked != eOk) return checked;
        }
        // The face builder takes NURBS geometry only.
        if (surface.type() != kNurbSurface || edgeLoops.size() != paramLoops.size()) return eInvalidInput;
        ACIS::TrimLoops3d loops3d;
        ACIS::TrimLoops2d loops2d;
        for (std::size_t i = 0; i < edgeLoops.size(); ++i)
        {
            if (edgeLoops[i].size() != paramLoops[i].size()) return eInvalidInput;
            // An empty loop still gets its entry, which keeps loop i at index i in both lists.
            loops3d.emplace_back();
            loops2d.emplace_back();
            for (std::size_t j = 0; j < edgeLoops[i].size(); ++j)
            {
                const WzGeCurve3d* p3 = edgeLoops[i][j];
                const WzGeCurve2d* p2 = paramLoops[i][j];
                // Nulls are tested again because validation may be off, and the type tests are
                // what make the static casts below valid.
                if (!p3 || !p2 || p3->type() != kNurbCurve3d || p2->type() != kNurbCurve2d) return eInvalidInput;
                loops3d.back().push_back(static_cast<const WzGeNurbCurve3d*>(p3));
                loops2d.back().push_back(static_cast<const WzGeNurbCurve2d*>(p2));
            }
        }
        const WzMemoryStreamPtr pStream = newMemoryStream(2048);
        {
            ACIS::File model;
            const WzResult built = ACIS::makeTrimmedSurfaceBody(model, static_cast<const WzGeNurbSurface&>(surface),
                                                                loops3d, loops2d, poles);
            if (built != eOk) return built;
            model.write(pStream.get(), 0, true);
        }
        // The creator reads from the stream's current position, which the write has moved.
        pStream->rewind();
        const WzSmartPtr<WzModelerGeometryCreator> pCreator = creatorObject();
        if (!pCreator) return eNotThatKindOfClass;
        std::vector<WzModelerGeometryPtr> bodies;
        pCreator->readBodiesFromStream(bodies, pStream.get(), true);
        // The reader can answer eOk without having taken a body, so the list itself is tested.
        if (bodies.empty()) return eOutOfMemory;
        // Assigned only on success; every failure leaves the caller's body as it was.
        body = bodies.front();
        return eOk;
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}
} // namespace wz::modeler
