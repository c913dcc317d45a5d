/*
 * Declares the filter's interface and the one object that implements it as conveyor input,
 * simplifier and router at once. Sources are attached through the input and the region is given by
 * set(). Each routed primitive is first measured with the extents accumulator, its box is then
 * classified against the region, and the resulting placement selects one of three destination
 * pointers. The three outputs are thin handles that write those pointers, so linking an output
 * changes the routing directly.
 */
#pragma once
// The spatial filter: measures each primitive and sends it, unchanged, to
// one of three outputs by where its box lies against a region (an
// axis-aligned rectangle with optional Z limits): inside, crossing or
// outside. The cheap first stage of clipping.

#include <cstdint>

#include "graphics/gi/conveyor/WzGiConveyorNode.h"
#include "graphics/gi/conveyor/WzGiExtAccum.h"
#include "graphics/gi/simplifier/WzGiGeometrySimplifier.h"

// The interface through which a clipper uses the filter: link the input and the three outputs,
// then set the region.
class WzGiSpatialFilter : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiSpatialFilter)

    virtual WzGiConveyorInput& input() = 0;
    // The three outputs are linked separately. A clipper with a rectangular boundary can point
    // this one straight at the final destination, the crossing one at its intersector and the
    // outside one at the empty geometry.
    virtual WzGiConveyorOutput& insideOutput() = 0;
    virtual WzGiConveyorOutput& crossingOutput() = 0;
    virtual WzGiConveyorOutput& outsideOutput() = 0;
    // The two Z limits are switched on separately; with both flags false the region is a rectangle
    // without limit in Z.
    virtual void set(double minX, double minY, double maxX, double maxY, bool clipLower, double lowerZ, bool clipUpper,
                     double upperZ) = 0;
    // Gives back the region through references, in the order in which set() takes it.
    virtual void get(double& minX, double& minY, double& maxX, double& maxY, bool& clipLower, double& lowerZ,
                     bool& clipUpper, double& upperZ) const = 0;
    // True when the conveyor context's flags share a bit with the mask.
    virtual bool hasContextFlags(std::uint32_t mask) const = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    // Curves are measured and simplified with a deviation, given either by an object here or by an
    // array of values in the next method.
    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
};

using WzGiSpatialFilterPtr = WzSmartPtr<WzGiSpatialFilter>;

// Returns the general object pointer, to be converted to WzGiSpatialFilterPtr by the caller.
WzRxObjectPtr wzGiCreateSpatialFilter();

// The simplifier base makes the filter a geometry that can be drawn into, the input base lets
// sources be attached, and the first base is what clients hold.
class WzGiSpatialFilterImpl : public WzGiSpatialFilter, public WzGiConveyorInput, public WzGiGeometrySimplifier
{
public:
    // Crossing means neither wholly inside nor wholly outside. Against a region from 0 to 10 in X
    // and Y, a box from 2 to 4 in both is inside, one from 8 to 12 is crossing and one from 11 to
    // 12 is outside.
    enum Placement : int
    {
        kInside = 0,
        kCrossing = 1,
        kOutside = 2,
    };

    // An output that writes into one of the filter's destination members.
    class ConveyorOutputImpl : public WzGiConveyorOutput
    {
    public:
        // Takes a reference to the pointer, not its value, so that a later setDestination changes
        // the filter's own member.
        explicit ConveyorOutputImpl(WzGiConveyorGeometry*& slot) noexcept : m_slot(slot) {}
        // Only the address is kept; the destination has to live for as long as it is linked.
        void setDestination(WzGiConveyorGeometry& destination) override { m_slot = &destination; }
        // Dereferences the slot without a test, so a slot must never be null; an output with
        // nothing behind it needs the empty geometry instead.
        WzGiConveyorGeometry& destination() const override { return *m_slot; }

    private:
        // Refers to a member of the filter that also owns this output, so both have the same
        // lifetime.
        WzGiConveyorGeometry*& m_slot;
    };

    WzGiSpatialFilterImpl();
    ~WzGiSpatialFilterImpl() override;

    // The filter is its own input, so no separate object has to be kept in step with it.
    WzGiConveyorInput& input() override { return *this; }
    WzGiConveyorOutput& insideOutput() override { return m_insideOutput; }
    WzGiConveyorOutput& crossingOutput() override { return m_crossingOutput; }
    WzGiConveyorOutput& outsideOutput() override { return m_outsideOutput; }
    void set(double minX, double minY, double maxX, double maxY, bool clipLower, double lowerZ, bool clipUpper,
             double upperZ) override;
    void get(double& minX, double& minY, double& maxX, double& maxY, bool& clipLower, double& lowerZ, bool& clipUpper,
             double& upperZ) const override;
    bool hasContextFlags(std::uint32_t mask) const override;
    void setDrawContext(WzGiConveyorContext* pContext) override;
    // This and the next method choose between two overloads of setDeviation: a pointer to an
    // object, or an array of values.
    void setDeviationSource(const WzGiDeviation* pDeviation) override { setDeviation(pDeviation); }
    void setDeviationValues(const WzArray<double>& values) override { setDeviation(values); }

    void addSource(WzGiConveyorOutput& source) override;
    // The removed source is reset to the empty geometry.
    void removeSource(WzGiConveyorOutput& source) override;

    bool enabled() const noexcept;
    // Where a box lies against the region.
    Placement classify(const WzGeExtents3d& box) const noexcept;

    // --- conveyor geometry --------------------------------------------------------------
    void plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                   std::uint32_t endIndex) override;
    // Like the other primitives here, this replaces the simplifier's handling, so a polyline
    // reaches the chosen destination as a polyline and not broken into simpler pieces.
    void polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                      const WzGeVector3d* pExtrusion, std::int64_t baseSubEntMarker) override;
    void polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                     const WzGeVector3d* pExtrusion) override;
    void xlineProc(const WzGePoint3d& first, const WzGePoint3d& second) override;
    void rayProc(const WzGePoint3d& base, const WzGePoint3d& through) override;
    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                  const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                  const WzGiVertexData* pVertexData) override;
    void shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                   const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                   const WzGiVertexData* pVertexData) override;
    void circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                       const WzGeVector3d* pExtrusion) override;
    void circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                    const WzGeVector3d* pExtrusion) override;
    void circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                        std::int32_t arcType, const WzGeVector3d* pExtrusion) override;
    void circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                     const WzGeVector3d* pExtrusion) override;
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::uint32_t arcType,
                      const WzGeVector3d* pExtrusion) override;
    void nurbsProc(const WzGeNurbCurve3d& curve) override;
    void textProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                  const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                  const WzGeVector3d* pExtrusion) override;
    void textProc2(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                   const WzGeVector3d* pExtrusion, const WzGePoint3d* pExtentsBox) override;
    void shapeProc(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                   std::int32_t shapeNumber, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion) override;
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                    bool transparency, double brightness, double contrast, double fade) override;
    void metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                      const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping) override;
    void xlineDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    void rayDirProc(const WzGePoint3d& base, const WzGeVector3d& direction) override;
    void extentsProc(const WzGeExtents3d& extents, bool transform) override;
    // Queries have no extent to measure; every one is answered with 0 and no output is asked.
    std::int32_t queryProc(std::int32_t, void*) override { return 0; }
    // Answers false without measuring the character or passing it to an output.
    bool ttfCharProc(char16_t, const WzGePoint3d&, const WzGeBoundBlock3d*) override { return false; }
    void ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                         const std::int32_t* pFaceList, const std::uint8_t* pPointTypes,
                         const WzGiFaceData* pFaceData) override;
    void boundaryInfoProc(const WzGeBoundBlock3d& block, std::uint32_t& flags) override;
    void polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                       const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                       const WzGeVector3d* pExtrusions, const std::int64_t* pSubEntMarkers,
                       std::int32_t pointSize) override;
    void rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step) override;
    void edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform) override;

private:
    // Measures the primitive drawn by `draw` and returns the destination for
    // it (null: the empty geometry, nothing to send).
    template <class Draw>
    WzGiConveyorGeometry* route(Draw&& draw);
    // Turns a placement into the matching destination pointer. Being const, it changes no routing
    // state.
    WzGiConveyorGeometry* pick(Placement placement) const noexcept;
    WzGiConveyorGeometry& inputTarget() noexcept;

    WzGiConveyorSources m_sources;
    // These three pointers do not own their destinations. They have no initial value here, so the
    // constructor has to fill them before an output or pick() reads them.
    WzGiConveyorGeometry* m_pInsideDestination;
    WzGiConveyorGeometry* m_pCrossingDestination;
    WzGiConveyorGeometry* m_pOutsideDestination;
    // An output has no default constructor, so the constructor must bind each of the three to its
    // slot by name. Binding two to the same slot would leave one destination that cannot be set.
    ConveyorOutputImpl m_insideOutput;
    ConveyorOutputImpl m_crossingOutput;
    ConveyorOutputImpl m_outsideOutput;
    // The rectangle starts inverted, with each minimum above its maximum, so it contains no point:
    // even x = 0 fails, being less than 1e20. A real region exists only after set().
    double m_minX = 1e20, m_minY = 1e20, m_maxX = -1e20, m_maxY = -1e20;
    // With a flag false, the Z value of that side is no limit, so the 0 defaults below do not cut
    // anything at Z = 0.
    bool m_clipLower = false;
    bool m_clipUpper = false;
    double m_lowerZ = 0;
    double m_upperZ = 0;
    // Collects the extents of the primitive being measured, from which the box to classify is
    // taken.
    WzGiExtAccumPtr m_pAccumulator;
    // Declared after the accumulator and so destroyed before it; keep this order, since the
    // connector is part of the measuring path.
    WzGiConveyorConnector m_measureConnector;
};
