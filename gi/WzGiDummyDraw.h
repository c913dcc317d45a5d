/*
 * Lets a drawable run its drawing code against a complete context in which nothing is drawn or
 * remembered. The templates take the interface to implement as their base, so one set of overrides
 * serves both the world and the viewport side. A context holds its geometry by value and refers to
 * traits owned by its creator; a drawable reaches both through the context's accessors. Derived
 * classes replace the answers they care about and inherit the rest, but methods that share state,
 * such as the transform pushes, pop and getters, have to be replaced together.
 */
#pragma once
// Default draw contexts: a common draw context that answers the fixed
// defaults (standard display, no abort, not dragging, deviation 0, four
// isolines, no path), geometry that ignores every primitive and answers the
// identity for both model transforms, traits that keep nothing, and the
// world and viewport contexts made of them. Base of the default contexts,
// the extents calculators and the base vectorizer.

#include "gi/WzGiContext.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"

// TBase: WzGiWorldDraw or WzGiViewportDraw.
template <class TBase>
class WzGiDummyCommonDraw : public TBase
{
public:
    // An extents calculator has to override this: WzGiFastExtCalc::gathersPointsOnly asks for
    // kWzGiForExtents and answers false while this default stands.
    WzGiRegenType regenType() const override { return kWzGiStandardDisplay; }
    bool regenAbort() const override { return false; }
    bool isDragging() const override { return false; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.0; }
    std::uint32_t numberOfIsolines() const override { return 4; }
    // Also the fallback of WzGiFastExtCalc::context when no context was given to it.
    WzGiContext* context() override { return DummyContext::instance(); }
    const WzGiPathNode* currentGiPath() const override { return nullptr; }
    // Asks the context.
    bool displayModelerSilhouettes() const override
    {
        // The query is const but context() is not, hence the cast. The call is virtual, so a
        // derived class that overrides context() has its own context asked here; that override
        // must not answer null, as the result is used without a test. Flags 0x3 answer true, flags
        // 0x1 false.
        return (const_cast<WzGiDummyCommonDraw*>(this)->context()->silhouetteFlags() & 0x2u) != 0;
    }
};

// TBase: WzGiWorldGeometry or WzGiViewportGeometry.
template <class TBase>
class WzGiDummyGeometry : public TBase
{
public:
    WzGeMatrix3d getModelToWorldTransform() const override { return WzGeMatrix3d(); }
    WzGeMatrix3d getWorldToModelTransform() const override { return WzGeMatrix3d(); }
    // Dropping the matrix agrees with the identity answers of the two getters. A class that keeps
    // a transform stack must override both pushes, the pop and both getters, or the pairs fall out
    // of step.
    void pushModelTransform(const WzGeMatrix3d&) override {}
    void pushModelTransform(const WzGeVector3d&) override {}
    void popModelTransform() override {}
    void circle(const WzGePoint3d&, const WzGePoint3d&, const WzGePoint3d&) override {}
    void circle(const WzGePoint3d&, double, const WzGeVector3d&) override {}
    void circularArc(const WzGePoint3d&, const WzGePoint3d&, const WzGePoint3d&, std::int32_t) override {}
    void circularArc(const WzGePoint3d&, double, const WzGeVector3d&, const WzGeVector3d&, double,
                     std::int32_t) override {}
    void polyline(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, std::int64_t) override {}
    using TBase::polygon;
    // The using declaration keeps the base's other polygon overloads callable; without it this
    // override would hide them by name.
    void polygon(std::uint32_t, const WzGePoint3d*) override {}
    void pline(const WzGiPolyline&, std::uint32_t, std::uint32_t) override {}
    void mesh(std::uint32_t, std::uint32_t, const WzGePoint3d*, const WzGiEdgeData*, const WzGiFaceData*,
              const WzGiVertexData*) override {}
    void shell(std::uint32_t, const WzGePoint3d*, std::uint32_t, const std::int32_t*, const WzGiEdgeData*,
               const WzGiFaceData*, const WzGiVertexData*) override {}
    void text(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const char16_t*, std::int32_t, bool,
              const WzGiTextStyle&) override {}
    void text(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, double, double, double,
              const WzString&) override {}
    void xline(const WzGePoint3d&, const WzGePoint3d&) override {}
    void ray(const WzGePoint3d&, const WzGePoint3d&) override {}
    void nurbs(const WzGeNurbCurve3d&) override {}
    void ellipArc(const WzGeEllipArc3d&, const WzGePoint3d*, std::int32_t) override {}
    // Nested drawables are not descended into, so a context that has to see the contents of a
    // container must override this.
    void draw(WzGiDrawable*) override {}
    using TBase::pushClipBoundary;
    void pushClipBoundary(WzGiClipBoundary*) override {}
    void popClipBoundary() override {}
    void worldLine(const WzGePoint3d[2]) override {}
    void image(const WzGiImageBGRA32&, const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&,
               std::int32_t) override {}
    void edge(const WzArray<WzGeCurve2d*>&) override {}
};

// Gives the world side its one extra primitive; declared extents are dropped like drawn ones.
class WzGiDummyWorldGeometry : public WzGiDummyGeometry<WzGiWorldGeometry>
{
public:
    void setExtents(const WzGeExtents3d&) override {}
};

// Eye and device coordinate primitives are dropped too, so what a drawable emits only while
// drawing for a viewport leaves no trace here.
class WzGiDummyViewportGeometry : public WzGiDummyGeometry<WzGiViewportGeometry>
{
public:
    void polylineEye(std::uint32_t, const WzGePoint3d*) override {}
    void polygonEye(std::uint32_t, const WzGePoint3d*) override {}
    void polylineDc(std::uint32_t, const WzGePoint3d*) override {}
    void polygonDc(std::uint32_t, const WzGePoint3d*) override {}
    void rasterImageDc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiRasterImage*,
                       const WzGePoint2d*, std::uint32_t, bool, double, double, double) override {}
    void metafileDc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const WzGiMetafile*, bool,
                    bool) override {}
    void ownerDrawDc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&,
                     const WzGiSelfGdiDrawable*) override {}
};

// Traits that keep nothing: setters have no effect, getters answer the
// by-layer defaults. The template puts them under a traits interface that
// extends the sub-entity traits.
template <class T>
class WzGiDummySubEntityTraitsBase : public T
{
public:
    // A value set here cannot be read back: after setColor(1), color() still answers 256. Code
    // that saves a trait, changes it and restores it works, but sees the default in between.
    void setColor(std::uint16_t) override {}
    void setTrueColor(const WzCmEntityColor&) override {}
    void setLayer(WzDbObjectId) override {}
    void setLineType(WzDbObjectId) override {}
    void setSelectionMarker(std::int64_t) override {}
    void setFillType(std::int32_t) override {}
    void setLineWeight(std::int32_t) override {}
    void setLineTypeScale(double) override {}
    void setThickness(double) override {}
    void setPlotStyleName(std::int32_t, WzDbObjectId) override {}
    void setMaterial(WzDbObjectId) override {}
    void setMapper(const WzGiMapper*) override {}
    std::uint16_t color() const override { return 256; }
    // The by-layer method code goes into the top byte and the lower 24 bits stay zero, which
    // agrees with the by-layer index answered by color().
    WzCmEntityColor trueColor() const override { return WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByLayer) << 24); }
    // A null id, not the id of some default layer, so a caller has to test it before opening the
    // object. The line type, plot style and material getters answer in the same way.
    WzDbObjectId layer() const override { return WzDbObjectId(); }
    WzDbObjectId lineType() const override { return WzDbObjectId(); }
    std::int32_t fillType() const override { return WzGiSubEntityTraits::kFillNever; }
    std::int32_t lineWeight() const override { return -1; }
    double lineTypeScale() const override { return 1.0; }
    double thickness() const override { return 0.0; }
    std::int32_t plotStyleNameType() const override { return 0; }
    WzDbObjectId plotStyleNameId() const override { return WzDbObjectId(); }
    WzDbObjectId material() const override { return WzDbObjectId(); }
    const WzGiMapper* mapper() const override { return nullptr; }
};

// Has no data members of its own, so contexts can share one instance without affecting each other
// through it.
class WzGiDummySubEntityTraits : public WzGiDummySubEntityTraitsBase<WzGiSubEntityTraits>
{
};

// The default world draw context: its own geometry, the traits it is given.
class WzGiDummyWorldDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    // Keeps a reference, not a copy: the traits must outlive this context.
    explicit WzGiDummyWorldDraw(WzGiSubEntityTraits& traits) noexcept : m_traits(traits) {}
    WzGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
    // The same object as geometry() answers, so primitives sent through either accessor reach one
    // place.
    WzGiGeometry* rawGeometry() const override { return &m_geometry; }
    WzGiWorldGeometry& geometry() const override { return m_geometry; }

private:
    WzGiSubEntityTraits& m_traits;
    // Mutable because the const accessors hand it out for non-const use. It lives inside the
    // context, so pointers taken from rawGeometry() end with the context.
    mutable WzStaticRxObject<WzGiDummyWorldGeometry> m_geometry;
};

// The default viewport draw context: pass 0, no valid ids, no viewport object.
class WzGiDummyViewportDraw : public WzGiDummyCommonDraw<WzGiViewportDraw>
{
public:
    explicit WzGiDummyViewportDraw(WzGiSubEntityTraits& traits) noexcept : m_traits(traits) {}
    WzGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
    WzGiGeometry* rawGeometry() const override { return &m_geometry; }
    WzGiViewportGeometry& geometry() const override { return m_geometry; }
    // The instance is dereferenced without a test; the reference is to an object this context does
    // not own.
    WzGiViewport& viewport() const override { return *WzGiDummyViewport::instance(); }
    std::uint32_t sequenceNumber() const override { return 0; }
    bool isValidId(std::uint32_t) const override { return false; }
    WzDbObjectId viewportObjectId() const override { return WzDbObjectId(); }

private:
    WzGiSubEntityTraits& m_traits;
    mutable WzStaticRxObject<WzGiDummyViewportGeometry> m_geometry;
};
