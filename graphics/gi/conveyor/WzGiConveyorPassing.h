/*
 * Relays primitives to a geometry that is looked up anew for every call. The owner decides in
 * passGeometry() where a primitive goes, so it can switch the receiver between two primitives
 * without re-pointing the sources that feed this object. Operations that have a fallback in the
 * base class, such as text with a box or lines given by direction, are forwarded in their own
 * form, so the receiver decides how to treat them.
 */
#pragma once
// A geometry that issues every primitive, unchanged, on the geometry its
// owner names at the time of the call (TOwner::passGeometry()). The five
// operations that are no primitives (placeholder, extents, query, glyph
// query, boundary info) keep the base behaviour.

#include "graphics/gi/conveyor/WzGiConveyorGeometry.h"

// TOwner needs no common base class, only a passGeometry() that this template can call and whose
// result binds to WzGiConveyorGeometry&. This is checked when the template is instantiated.
template <class TOwner>
class WzGiConveyorPassingImpl : public WzGiConveyorGeometry
{
public:
    // Keeps a reference and does not call the owner, so an owner can build this object as its own
    // member while it is still under construction. The owner has to outlive it.
    explicit WzGiConveyorPassingImpl(TOwner& owner) : m_owner(owner) {}

    void plineProc(const WzGiPolyline& a, const WzGeMatrix3d* b, std::uint32_t c, std::uint32_t d) override
    {
        g().plineProc(a, b, c, d);
    }
    // Pointers are handed on without a copy or a test: a null normal or extrusion arrives as null,
    // and a marker of -1 as -1.
    void polylineProc(std::uint32_t a, const WzGePoint3d* b, const WzGeVector3d* c, const WzGeVector3d* d,
                      std::int64_t e) override
    {
        g().polylineProc(a, b, c, d, e);
    }
    void polygonProc(std::uint32_t a, const WzGePoint3d* b, const WzGeVector3d* c, const WzGeVector3d* d) override
    {
        g().polygonProc(a, b, c, d);
    }
    void xlineProc(const WzGePoint3d& a, const WzGePoint3d& b) override { g().xlineProc(a, b); }
    void rayProc(const WzGePoint3d& a, const WzGePoint3d& b) override { g().rayProc(a, b); }
    void meshProc(std::uint32_t a, std::uint32_t b, const WzGePoint3d* c, const WzGiEdgeData* d, const WzGiFaceData* e,
                  const WzGiVertexData* f) override
    {
        g().meshProc(a, b, c, d, e, f);
    }
    // The parameter letters jump from f to h. One named g would hide the accessor g(), and the
    // call in the body would no longer compile.
    void shellProc(std::uint32_t a, const WzGePoint3d* b, std::int32_t c, const std::int32_t* d, const WzGiEdgeData* e,
                   const WzGiFaceData* f, const WzGiVertexData* h) override
    {
        g().shellProc(a, b, c, d, e, f, h);
    }
    void circle3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c,
                       const WzGeVector3d* d) override
    {
        g().circle3ptProc(a, b, c, d);
    }
    void circleProc(const WzGePoint3d& a, double b, const WzGeVector3d& c, const WzGeVector3d* d) override
    {
        g().circleProc(a, b, c, d);
    }
    void circArc3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t d,
                        const WzGeVector3d* e) override
    {
        g().circArc3ptProc(a, b, c, d, e);
    }
    void circArcProc(const WzGePoint3d& a, double b, const WzGeVector3d& c, const WzGeVector3d& d, double e,
                     std::int32_t f, const WzGeVector3d* h) override
    {
        g().circArcProc(a, b, c, d, e, f, h);
    }
    void ellipArcProc(const WzGeEllipArc3d& a, const WzGePoint3d* b, std::uint32_t c, const WzGeVector3d* d) override
    {
        g().ellipArcProc(a, b, c, d);
    }
    void nurbsProc(const WzGeNurbCurve3d& a) override { g().nurbsProc(a); }
    void textProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, const char16_t* d,
                  std::int32_t e, bool f, const WzGiTextStyle* h, const WzGeVector3d* i) override
    {
        g().textProc(a, b, c, d, e, f, h, i);
    }
    // Forwarded as textProc2 on purpose of the last argument: the inherited version would call
    // textProc and drop the text box j.
    void textProc2(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, const char16_t* d,
                   std::int32_t e, bool f, const WzGiTextStyle* h, const WzGeVector3d* i,
                   const WzGePoint3d* j) override
    {
        g().textProc2(a, b, c, d, e, f, h, i, j);
    }
    void shapeProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, std::int32_t d,
                   const WzGiTextStyle* e, const WzGeVector3d* f) override
    {
        g().shapeProc(a, b, c, d, e, f);
    }
    // A call through WzGiConveyorGeometry has its defaults filled in before it gets here (no
    // transparency, brightness 50, contrast 50, fade 0), so all ten values are passed on
    // explicitly.
    void rasterProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, const WzGiRasterImage* d,
                    const WzGePoint2d* e, std::uint32_t f, bool h, double i, double j, double k) override
    {
        g().rasterProc(a, b, c, d, e, f, h, i, j, k);
    }
    void metafileProc(const WzGePoint3d& a, const WzGeVector3d& b, const WzGeVector3d& c, const WzGiMetafile* d,
                      bool e, bool f) override
    {
        g().metafileProc(a, b, c, d, e, f);
    }
    // Keeps the direction form. The inherited version would turn base (1, 2, 3) with direction (0,
    // 0, 5) into the two points (1, 2, 3) and (1, 2, 8) and issue an xlineProc.
    void xlineDirProc(const WzGePoint3d& a, const WzGeVector3d& b) override { g().xlineDirProc(a, b); }
    void rayDirProc(const WzGePoint3d& a, const WzGeVector3d& b) override { g().rayDirProc(a, b); }
    // The inherited version would issue a shell, lose the point types in e and drop a list whose
    // size exceeds 0x7FFFFFFF. Here these decisions are left to the receiver.
    void ttfPolyDrawProc(std::uint32_t a, const WzGePoint3d* b, std::uint32_t c, const std::int32_t* d,
                         const std::uint8_t* e, const WzGiFaceData* f) override
    {
        g().ttfPolyDrawProc(a, b, c, d, e, f);
    }
    void polypointProc(std::uint32_t a, const WzGePoint3d* b, const WzCmEntityColor* c, const std::uint32_t* d,
                       const WzGeVector3d* e, const WzGeVector3d* f, const std::int64_t* h, std::int32_t i) override
    {
        g().polypointProc(a, b, c, d, e, f, h, i);
    }
    void rowOfDotsProc(std::uint32_t a, const WzGePoint3d& b, const WzGeVector3d& c) override
    {
        g().rowOfDotsProc(a, b, c);
    }
    void edgeProc(const WzArray<WzGeCurve2d*>& a, const WzGeMatrix3d* b) override { g().edgeProc(a, b); }

private:
    // Asked once per primitive and not cached. The owner must never name this very object, or the
    // call would come back here without end.
    WzGiConveyorGeometry& g() { return m_owner.passGeometry(); }
    TOwner& m_owner;
};
