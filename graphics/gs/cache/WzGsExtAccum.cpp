/*
 * Measures drawn primitives by forwarding them to a plain accumulator, which holds the running
 * box. Lines, faces, curves and text are wrapped in a closure and run by widened(), which settles
 * how the lineweight counts; inner() picks the destination, and backProjection() decides whether a
 * transform node must first return the primitive to the world. Where a margin is needed, the
 * running box is saved, the accumulator emptied, the primitive measured alone and the results
 * merged. Context, view and output source are read as each primitive arrives, so they must be set
 * before it.
 */
#include "graphics/gs/cache/WzGsExtAccum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gi/WzGiExtentsBox.h"
#include "gi/WzGiRasterImage.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/conveyor/WzGiModelToViewProc.h"
#include "gi/conveyor/WzGiXform.h"
#include "graphics/gs/WzGsHelpers.h"
#include "graphics/gs/view/WzGsViewBase.h"

namespace
{
class WzGsExtAccumImpl : public WzGiConveyorNodeImpl<WzGsExtAccumImpl, WzGsExtAccum>, public WzGiConveyorGeometry
{
    using NodeBase = WzGiConveyorNodeImpl<WzGsExtAccumImpl, WzGsExtAccum>;

public:
    WzGsExtAccumImpl() : m_pInner(wzGiCreateByClass<WzGiExtAccum>()) {}
    ~WzGsExtAccumImpl() override
    {
        // The entry is declared after the node's pointer and so is destroyed before it. Unhooking
        // it here keeps the node's input from referring to an entry that is gone.
        if (m_pBack) m_pBack->input().removeSource(m_backEntry);
    }

    // --- accumulator --------------------------------------------------------------------
    void setDrawContext(WzGiConveyorContext* pContext) override
    {
        m_pInner->setDrawContext(pContext);
        if (m_pBack) m_pBack->setDrawContext(pContext);
        // Kept for two later uses: widened() reads the lineweight from it, and a transform node
        // made on demand in backProjection() is given it then.
        m_pContext = pContext;
        NodeBase::setDrawContext(pContext);
    }
    void setDeviationSource(const WzGiDeviation* pDeviation) override { m_pInner->setDeviationSource(pDeviation); }
    void setDeviationValues(const WzArray<double>& values) override { m_pInner->setDeviationValues(values); }
    WzGiConveyorGeometry& geometry() override { return *this; }
    bool getExtents(WzGeExtents3d& extents) const override { return m_pInner->getExtents(extents); }
    void resetExtents(const WzGeExtents3d& extents) override
    {
        m_pInner->resetExtents(extents);
        // Only a reset from outside clears the lineweight. The temporary resets in widened() and
        // polypointProc() go to the inner accumulator directly, so the maximum survives them.
        m_maxLineweight = 0;
    }
    // The box is added as it stands, without back-projection, unlike one that arrives through
    // extentsProc().
    void addExtents(const WzGeExtents3d& extents) override { m_pInner->addExtents(extents); }
    bool hasPolylineArcs() const override { return m_pInner->hasPolylineArcs(); }
    void replaceDestination(WzGiConveyorGeometry& destination) override { NodeBase::replaceDestination(destination); }
    void setView(const WzGsViewImpl* pView) override { m_pView = pView; }
    void raiseMaxLineweight(std::int32_t lineweight) override { m_maxLineweight = std::max(m_maxLineweight, lineweight); }
    std::int32_t maxLineweight() const override { return m_maxLineweight; }
    // The pointer is not owned, so it must be replaced before the processor goes away. The cached
    // inverse needs no clearing here, because it is matched by the contents of the matrices and
    // not by the processor.
    void setOutputSource(WzGiModelToViewProc* pProc) override { m_pSource = pProc; }

    // --- geometry -----------------------------------------------------------------------
    void plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                   std::uint32_t numSegs) override
    {
        // The closure holds its arguments by reference and widened() runs it exactly once before
        // returning, so the caller's arrays need only live through this call. The other methods
        // that use widened() rely on the same rule.
        widened([&](WzGiConveyorGeometry& g) { g.plineProc(polyline, pXfm, fromIndex, numSegs); });
    }
    void polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                      const WzGeVector3d* pExtrusion, std::int64_t baseSubEntMarker) override
    {
        widened([&](WzGiConveyorGeometry& g) { g.polylineProc(numPoints, pPoints, pNormal, pExtrusion, baseSubEntMarker); });
    }
    void polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                     const WzGeVector3d* pExtrusion) override
    {
        widened([&](WzGiConveyorGeometry& g) { g.polygonProc(numPoints, pPoints, pNormal, pExtrusion); });
    }
    // Construction lines and rays bypass widened(): they get no margin, and their lineweight does
    // not enter the maximum.
    void xlineProc(const WzGePoint3d& first, const WzGePoint3d& second) override { inner().xlineProc(first, second); }
    void rayProc(const WzGePoint3d& base, const WzGePoint3d& through) override { inner().rayProc(base, through); }
    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                  const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                  const WzGiVertexData* pVertexData) override
    {
        widened([&](WzGiConveyorGeometry& g) { g.meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData); });
    }
    void shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                   const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                   const WzGiVertexData* pVertexData) override
    {
        widened([&](WzGiConveyorGeometry& g) {
            g.shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData);
        });
    }
    void circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                       const WzGeVector3d* pExtrusion) override
    {
        widened([&](WzGiConveyorGeometry& g) { g.circle3ptProc(first, second, third, pExtrusion); });
    }
    void circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                    const WzGeVector3d* pExtrusion) override
    {
        widened([&](WzGiConveyorGeometry& g) { g.circleProc(center, radius, normal, pExtrusion); });
    }
    void circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                        std::int32_t arcType, const WzGeVector3d* pExtrusion) override
    {
        widened([&](WzGiConveyorGeometry& g) { g.circArc3ptProc(start, point, end, arcType, pExtrusion); });
    }
    void circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                     const WzGeVector3d* pExtrusion) override
    {
        widened([&](WzGiConveyorGeometry& g) {
            g.circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
        });
    }
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::uint32_t arcType,
                      const WzGeVector3d* pExtrusion) override
    {
        widened([&](WzGiConveyorGeometry& g) { g.ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion); });
    }
    void nurbsProc(const WzGeNurbCurve3d& curve) override
    {
        widened([&](WzGiConveyorGeometry& g) { g.nurbsProc(curve); });
    }
    void textProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                  const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                  const WzGeVector3d* pExtrusion) override
    {
        widened([&](WzGiConveyorGeometry& g) {
            g.textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
        });
    }
    void textProc2(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                   const WzGeVector3d* pExtrusion, const WzGePoint3d* pExtentsBox) override
    {
        widened([&](WzGiConveyorGeometry& g) {
            g.textProc2(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion, pExtentsBox);
        });
    }
    void shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   std::int32_t shapeNumber, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion) override
    {
        widened([&](WzGiConveyorGeometry& g) {
            g.shapeProc(position, direction, upVector, shapeNumber, pStyle, pExtrusion);
        });
    }
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                    bool transparency, double brightness, double contrast, double fade) override
    {
        if (const WzGeMatrix3d* pBack = backProjection())
        {
            backProjectedImage(*pBack, origin, u, v, pImage, pBoundary, numBoundaryPoints);
            return;
        }
        inner().rasterProc(origin, u, v, pImage, pBoundary, numBoundaryPoints, transparency, brightness, contrast,
                           fade);
    }
    void metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                      const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping) override
    {
        inner().metafileProc(origin, u, v, pMetafile, dcAligned, allowClipping);
    }
    void extentsProc(const WzGeExtents3d& extents, bool bTransform) override { inner().extentsProc(extents, bTransform); }
    void polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                       const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                       const WzGeVector3d* pExtrusions, const std::int64_t* pSubEntMarkers,
                       std::int32_t pointSize) override;
    void rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step) override
    {
        widened([&](WzGiConveyorGeometry& g) { g.rowOfDotsProc(numDots, start, step); });
    }
    void edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform) override
    {
        widened([&](WzGiConveyorGeometry& g) { g.edgeProc(edges, pXform); });
    }

private:
    // Where primitives are measured: straight in the accumulator, or through
    // the node that takes projected points back to the world.
    WzGiConveyorGeometry& inner()
    {
        // The call also brings the transform node up to date before its entry is used. It is
        // repeated for each primitive because the source's transform may change between two of
        // them.
        if (backProjection()) return m_backEntry.destination();
        return m_pInner->geometry();
    }

    // From the source's output back to the world while its eye-to-output
    // transform projects, kept while that transform and the eye's stay the
    // same bit for bit (null: measured as is, also when the transform cannot
    // be inverted).
    const WzGeMatrix3d* backProjection()
    {
        if (!m_pSource) return nullptr;
        const WzGeMatrix3d& m = m_pSource->eyeToOutputTransform();
        if (!gsHasPerspectiveRow(m)) return nullptr;
        const WzGeMatrix3d& eyeToWorld = m_pSource->eyeToWorldTransform();
        // Comparing bytes is stricter than comparing numbers: 0.0 and -0.0 differ, which costs no
        // more than another inversion. A failed inversion is remembered too, and is not tried
        // again until one of the matrices changes.
        if (m_backValid && std::memcmp(m.entry, m_backOf.entry, sizeof m.entry) == 0 &&
            std::memcmp(eyeToWorld.entry, m_backEye.entry, sizeof eyeToWorld.entry) == 0)
            return m_backUsable ? &m_back : nullptr;
        m_backOf = m;
        m_backEye = eyeToWorld;
        m_backValid = true;
        WzGeMatrix3d outputToEye;
        m_backUsable = gsInverse4(m, outputToEye);
        // An output point goes to the eye first and then to the world. The product can overflow
        // even when the inverse exists, so it is checked for finite entries before use.
        if (m_backUsable) m_back = eyeToWorld * outputToEye;
        m_backUsable = m_backUsable && m_back.isFinite();
        if (!m_backUsable) return nullptr;
        // Made at the first usable inverse and then kept, so the entry, the transform node and the
        // inner accumulator are linked just once. Later changes only replace the matrix.
        if (!m_pBack)
        {
            m_pBack = wzGiCreateByClass<WzGiXform>();
            m_pBack->setDrawContext(m_pContext);
            m_pBack->input().addSource(m_backEntry);
            m_pBack->output().setDestination(m_pInner->geometry());
        }
        m_pBack->setTransform(m_back);
        return &m_back;
    }

    // An image counts with the corners of its boundary, each taken back on
    // its own: resampling the picture only to measure it would be waste.
    void backProjectedImage(const WzGeMatrix3d& back, const WzGePoint3d& origin, const WzGeVector3d& u,
                            const WzGeVector3d& v, const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                            std::uint32_t numBoundaryPoints)
    {
        if (!pImage) return;
        // Placed as the accumulator places them.
        WzGeExtents3d box;
        wzGiForEachImageBoundaryPoint(origin, u, v, pImage->pixelWidth(), pImage->pixelHeight(), pBoundary,
                                      numBoundaryPoints,
                                      [&](const WzGePoint3d& p) { wzGiAddPoint(box, back.multiplyPoint(p)); });
        // The corners are already in world coordinates, so their box goes straight to the
        // accumulator and not through inner(), which would take them back a second time.
        if (box.isValidExtents()) m_pInner->addExtents(box);
    }

    // A margin on every side; one that cannot be represented (or whose sum
    // with the box cannot) leaves the box as it is.
    static void widenBy(WzGeExtents3d& box, double t)
    {
        if (!std::isfinite(t)) return;
        // Worked on a copy, because a finite margin can still overflow when added to a very large
        // coordinate.
        WzGeExtents3d wide = box;
        // The opposite sweeps extend the upper and the lower corner in turn. With t = 0.5, a range
        // of 0 to 10 becomes 0 to 10.5 and then -0.5 to 10.5.
        wide.addSweep(WzGeVector3d(t, t, t));
        wide.addSweep(WzGeVector3d(-t, -t, -t));
        const WzGePoint3d &lo = wide.minPoint(), &hi = wide.maxPoint();
        if (std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(lo.z) && std::isfinite(hi.x) &&
            std::isfinite(hi.y) && std::isfinite(hi.z))
            box = wide;
    }

    // Lines drawn under a scaled lineweight override reach half their width
    // beyond their geometry; otherwise the largest lineweight is kept.
    template <class Pass>
    void widened(Pass&& pass)
    {
        // Without a view or a context the primitive is only measured: no margin is added and no
        // lineweight is recorded.
        if (!m_pView || !m_pContext)
        {
            pass(inner());
            return;
        }
        const WzGiLineweightOverrideEntry* pOverride = m_pContext->lineweightOverride();
        if (pOverride && (pOverride->flags & 1u))
        {
            // Widening the running box would add the margin to earlier geometry as well, once more
            // for each primitive, so this one is measured from an empty box.
            WzGeExtents3d saved;
            m_pInner->getExtents(saved);
            m_pInner->resetExtents(WzGeExtents3d());
            pass(inner());
            WzGeExtents3d own;
            if (m_pInner->getExtents(own))
            {
                // Lineweight times scale is the full width, and half of it lies on each side. A
                // lineweight of 50 with a scale of 0.02 gives 50 * 0.02 * 0.5 = 0.5.
                const double t = double(m_pContext->effectiveTraits().lineWeight()) * pOverride->scale * 0.5;
                widenBy(own, t);
                saved.addExtents(own);
            }
            // Needed even when the primitive had no extents, or everything measured before it
            // would be lost.
            m_pInner->resetExtents(saved);
            return;
        }
        pass(inner());
        // The scaled branch above leaves the maximum alone, so a lineweight counts either as a
        // margin or in the maximum, not as both.
        raiseMaxLineweight(m_pContext->effectiveTraits().lineWeight());
    }

    WzGiExtAccumPtr m_pInner;
    WzGiModelToViewProc* m_pSource = nullptr;
    WzGiXformPtr m_pBack;
    WzGiConveyorEntryPoint m_backEntry;
    // m_back leads from output to world; m_backOf and m_backEye are the eye-to-output and
    // eye-to-world matrices it was computed from.
    WzGeMatrix3d m_back, m_backOf, m_backEye;
    // Valid means the two keys describe a past attempt, usable that the attempt gave a matrix.
    // Valid but not usable is a remembered failure.
    bool m_backValid = false, m_backUsable = false;
    const WzGsViewImpl* m_pView = nullptr;
    std::int32_t m_maxLineweight = 0;
    WzGiConveyorContext* m_pContext = nullptr;
};

// With a view, sizes above 1 get a margin from the view's pixel density. With a view and a
// context, size 0 is handled like line work by widened(). Anything else, such as size 1 or a
// missing view, is measured as it is.
void WzGsExtAccumImpl::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                     const WzCmEntityColor* pColors, const std::uint32_t* pTransparency,
                                     const WzGeVector3d* pNormals, const WzGeVector3d* pExtrusions,
                                     const std::int64_t* pSubEntMarkers, std::int32_t pointSize)
{
    auto pass = [&](WzGiConveyorGeometry& g) {
        g.polypointProc(numPoints, pPoints, pColors, pTransparency, pNormals, pExtrusions, pSubEntMarkers, pointSize);
    };
    if (pointSize > 1 && m_pView)
    {
        // Points larger than a pixel reach about a pixel beyond their centres,
        // whatever their size.
        WzGeExtents3d saved;
        m_pInner->getExtents(saved);
        m_pInner->resetExtents(WzGeExtents3d());
        pass(inner());
        WzGeExtents3d own;
        const bool has = m_pInner->getExtents(own);
        m_pInner->resetExtents(saved);
        // The earlier box is already back in place, so a set without extents changes nothing.
        if (!has) return;
        const WzGePoint3d centre((own.minPoint().x + own.maxPoint().x) * 0.5,
                                 (own.minPoint().y + own.maxPoint().y) * 0.5,
                                 (own.minPoint().z + own.maxPoint().z) * 0.5);
        double density[2] = {0.0, 0.0};
        // Under perspective the density varies with depth; the value at the middle of the set's
        // box stands for the whole set.
        m_pView->pixelsPerUnit(centre, density, true);
        const double larger = std::max(density[0], density[1]);
        // The larger density decides. If it is zero or not finite no margin can be derived from
        // it, and the box is added unwidened.
        if (larger > 0.0 && std::isfinite(larger)) widenBy(own, 1.0 / (0.5 * larger));
        m_pInner->addExtents(own);
        return;
    }
    if (pointSize == 0 && m_pView && m_pContext)
    {
        widened(pass);
        return;
    }
    pass(inner());
}
}  // namespace

// The class is local to this source, so callers work with it through the interface alone.
WzRxObjectPtr wzGsCreateExtAccum() { return rxCreateCounted<WzGsExtAccumImpl>(); }
