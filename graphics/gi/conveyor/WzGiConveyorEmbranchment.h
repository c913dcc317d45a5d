/*
 * Duplicates a stream of conveyor primitives onto two outputs, and does so by choosing what the
 * sources feed instead of testing on each call. The implementation is a conveyor node, which holds
 * the main destination, and also a geometry simplifier, so the node can itself be the sink its
 * sources write to. conveyorTarget() makes the choice between the two destinations and the node.
 * Setting the second output stores the new destination and then has the owner update that target,
 * so both outputs have a say in where the sources point.
 */
#pragma once
// A node with two outputs: every primitive goes to the main destination and
// then to the second one. While only one of the two is a real destination the
// node stands aside and its sources feed that one straight.

#include <cstdint>

#include "graphics/gi/conveyor/WzGiConveyorNode.h"
#include "graphics/gi/simplifier/WzGiGeometrySimplifier.h"

// The node as its users see it, held through the smart pointer alias below. Context, deviation and
// destination are set through pure virtuals, so callers need to know neither the simplifier nor
// the node template behind them.
class WzGiConveyorEmbranchment : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiConveyorEmbranchment)

    virtual WzGiConveyorOutput& secondOutput() = 0;
    // A context is attached and its flag word has a bit of the mask.
    virtual bool hasContextFlags(std::uint32_t mask) const = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void setDeviationSource(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviationValues(const WzArray<double>& values) = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiConveyorEmbranchmentPtr = WzSmartPtr<WzGiConveyorEmbranchment>;

class WzGiConveyorEmbranchmentImpl
    : public WzGiConveyorNodeImpl<WzGiConveyorEmbranchmentImpl, WzGiConveyorEmbranchment>,
      public WzGiGeometrySimplifier
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiConveyorEmbranchmentImpl, WzGiConveyorEmbranchment>;

public:
    // Context flags read here: text drawn as geometry, NURBS tessellated.
    enum : std::uint32_t
    {
        // Each flag is a bit of its own, so both fit in one mask: 0x10 | 0x20 is 0x30. With an
        // attached context whose flag word is 0x20, the mask 0x30 matches, while kTextAsGeometry
        // alone does not.
        kTextAsGeometry = 0x10,
        kTessellateNurbs = 0x20,
    };

    // The second output; a new destination re-points the node's sources.
    class WzGiConveyorSecondOutputImpl : public WzGiConveyorOutput
    {
    public:
        // Only the reference is stored here. The owner is still being constructed at this moment,
        // so nothing may be called on it yet.
        explicit WzGiConveyorSecondOutputImpl(WzGiConveyorEmbranchmentImpl& owner) : m_owner(owner) {}
        void setDestination(WzGiConveyorGeometry& destination) override
        {
            // The destination has to be stored before the owner is told: the owner reads it back
            // through destination(), and in the other order it would choose its target from the
            // old one.
            m_pDestination = &destination;
            m_owner.updateConveyorTarget();
        }
        WzGiConveyorGeometry& destination() const override { return *m_pDestination; }

    private:
        // This object is a member of the owner it refers to, so the reference cannot outlast the
        // node.
        WzGiConveyorEmbranchmentImpl& m_owner;
        // Starts at the empty geometry and is only ever set from a reference, which is why
        // destination() can dereference it without a null test.
        WzGiConveyorGeometry* m_pDestination = &WzGiEmptyGeometry::kVoid();
    };

    WzGiConveyorEmbranchmentImpl() : m_secondOutput(*this) {}
    ~WzGiConveyorEmbranchmentImpl() override;

    WzGiConveyorOutput& secondOutput() override { return m_secondOutput; }
    bool hasContextFlags(std::uint32_t mask) const override;
    // The base name must stay: an unqualified call would find this override again and recurse
    // without end.
    void setDrawContext(WzGiConveyorContext* pContext) override { WzGiGeometrySimplifier::setDrawContext(pContext); }
    // This setter and the next both end in the simplifier's setDeviation(); the argument type,
    // pointer or array, selects the overload.
    void setDeviationSource(const WzGiDeviation* pDeviation) override { setDeviation(pDeviation); }
    void setDeviationValues(const WzArray<double>& values) override { setDeviation(values); }
    void replaceDestination(WzGiConveyorGeometry& destination) override { NodeBase::replaceDestination(destination); }
    using WzGiGeometrySimplifier::drawContext;

    // Only a second destination: that one; only a main one: that one; both:
    // the node itself.
    WzGiConveyorGeometry& conveyorTarget();

    // --- conveyor geometry: each primitive to both destinations -------------------
    void plineProc(const WzGiPolyline& a, const WzGeMatrix3d* b, std::uint32_t c, std::uint32_t d) override;
    // The lettered parameters follow the order in WzGiConveyorGeometry, here count, points,
    // normal, extrusion and marker. The overrides repeat no default arguments, so a call made
    // through this class must pass them all.
    void polylineProc(std::uint32_t a, const WzGePoint3d* b, const WzGeVector3d* c, const WzGeVector3d* d,
                      std::int64_t e) override;
    void polygonProc(std::uint32_t a, const WzGePoint3d* b, const WzGeVector3d* c, const WzGeVector3d* d) override;
    void xlineProc(const WzGePoint3d& a, const WzGePoint3d& b) override;
    void rayProc(const WzGePoint3d& a, const WzGePoint3d& b) override;
    void meshProc(std::uint32_t a, std::uint32_t b, const WzGePoint3d* c, const WzGiEdgeData* d, const WzGiFaceData* e,
                  const WzGiVertexData* f) override;
    void shellProc(std::uint32_t a, const WzGePoint3d* b, std::int32_t c, const std::int32_t* d, const WzGiEdgeData* e,
                   const WzGiFaceData* f, const WzGiVertexData* g) override;
    void circle3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c,
                       const WzGeVector3d* d) override;
    void circleProc(const WzGePoint3d& a, double b, const WzGeVector3d& c, const WzGeVector3d* d) override;
    void circArc3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t d,
                        const WzGeVector3d* e) override;
    void circArcProc(const WzGePoint3d& a, double b, const WzGeVector3d& c, const WzGeVector3d& d, double e,
                     std::int32_t f, const WzGeVector3d* g) override;
    void ellipArcProc(const WzGeEllipArc3d& a, const WzGePoint3d* b, std::uint32_t c, const WzGeVector3d* d) override;
    void nurbsProc(const WzGeNurbCurve3d& a) override;
    void textProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, const char16_t* d,
                  std::int32_t e, bool f, const WzGiTextStyle* g, const WzGeVector3d* h) override;
    // The version in WzGiConveyorGeometry falls back to textProc and loses i, the text box.
    void textProc2(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, const char16_t* d,
                   std::int32_t e, bool f, const WzGiTextStyle* g, const WzGeVector3d* h,
                   const WzGePoint3d* i) override;
    void shapeProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, std::int32_t d,
                   const WzGiTextStyle* e, const WzGeVector3d* f) override;
    void rasterProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, const WzGiRasterImage* d,
                    const WzGePoint2d* e, std::uint32_t f, bool g, double h, double i, double j) override;
    void metafileProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, const WzGiMetafile* d,
                      bool e, bool f) override;
    void xlineDirProc(const WzGePoint3d& a, const WzGeVector3d& b) override;
    void rayDirProc(const WzGePoint3d& a, const WzGeVector3d& b) override;
    void extentsProc(const WzGeExtents3d& a, bool b) override;
    void ttfPolyDrawProc(std::uint32_t a, const WzGePoint3d* b, std::uint32_t c, const std::int32_t* d,
                         const std::uint8_t* e, const WzGiFaceData* f) override;
    // b is one flag word shared along the chain and only added to. Assigning to it would wipe the
    // flags that were collected earlier.
    void boundaryInfoProc(const WzGeBoundBlock3d& a, std::uint32_t& b) override;
    void polypointProc(std::uint32_t a, const WzGePoint3d* b, const WzCmEntityColor* c, const std::uint32_t* d,
                       const WzGeVector3d* e, const WzGeVector3d* f, const std::int64_t* g, std::int32_t h) override;
    void rowOfDotsProc(std::uint32_t a, const WzGePoint3d& b, const WzGeVector3d& c) override;
    void edgeProc(const WzArray<WzGeCurve2d*>& a, const WzGeMatrix3d* b) override;

private:
    // Looked up at each use, so a replaced main destination counts from the next call on.
    WzGiConveyorGeometry& first() const noexcept { return NodeBase::destinationGeometry(); }
    WzGiConveyorGeometry& second() const noexcept { return m_secondOutput.destination(); }

    WzGiConveyorSecondOutputImpl m_secondOutput;
};
