/*
 * Defines the questions a drawable may ask of its view and two ready implementations. The default
 * viewport answers with constants and leaves some output arguments unwritten; the wrapper passes
 * calls on to a target that can be exchanged at any time. The two are linked: a wrapper without a
 * target uses the shared default instance, so its methods need no null test of their own. The
 * wrapper holds its target by plain pointer, and whoever sets it must keep the target alive.
 */
#pragma once
// What a view-dependent drawable learns about the view it is drawn into, in
// slot order; the fixed answers of the default viewport, and a viewport that
// forwards to another one.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzRxClass.h"

class WzGiContextualColors;
class WzGiLightGlyphColors;

// The order of the virtual functions fixes their slots, so a new one belongs at the end. The last
// two have bodies that return null, which lets an implementation leave them out; the others must
// be defined.
class WzGiViewport : public WzRxObject
{
    // The functions below are called from other classes through a WzGiViewport reference, so the
    // macro has to leave the access public.
    WZ_RX_DECLARE_MEMBERS(WzGiViewport)

    virtual WzGeMatrix3d modelToEyeTransform() const = 0;
    virtual WzGeMatrix3d eyeToModelTransform() const = 0;
    virtual WzGeMatrix3d worldToEyeTransform() const = 0;
    virtual WzGeMatrix3d eyeToWorldTransform() const = 0;
    virtual bool isPerspectiveView() const = 0;
    // False, with the point unchanged, when there is no perspective or the
    // mapping is undefined for the point.
    virtual bool applyPerspective(WzGePoint3d& point) const = 0;
    virtual bool removePerspective(WzGePoint3d& point) const = 0;
    // The default argument belongs to this declaration alone. The overrides below do not repeat
    // it, so a call through a WzGiDummyViewport or WzGiWrapperViewport needs all three arguments.
    virtual void pixelsPerUnit(const WzGePoint3d& worldPoint, WzGePoint2d& pixels,
                               bool includePerspective = true) const = 0;
    virtual WzGePoint3d cameraPosition() const = 0;
    virtual WzGePoint3d cameraTarget() const = 0;
    virtual WzGeVector3d cameraUpVector() const = 0;
    virtual WzGeVector3d viewDirection() const = 0;
    virtual std::int32_t viewportNumber() const = 0;
    virtual std::uint16_t clientViewNumber() const = 0;
    virtual void viewCorners(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const = 0;
    // The distances need not be written when a plane is off, as in the default viewport, so test
    // the flags before reading them.
    virtual bool clippingPlanes(bool& frontOn, bool& backOn, double& front, double& back) const = 0;
    virtual double linetypeScaleFactor() const = 0;
    virtual double linetypeGenerationLength() const = 0;
    // False when the layer is frozen in this view.
    virtual bool isLayerShown(WzDbObjectId layerId) const = 0;
    // No reference added; null when the view supplies none.
    virtual const WzGiContextualColors* viewContextualColors() const { return nullptr; }
    // The colours of light glyph parts; null when the view supplies none.
    virtual const WzGiLightGlyphColors* lightGlyphColors() const { return nullptr; }
};

// Its answers depend on no state, so one instance can serve all callers. Position (0, 0, 0),
// target (0, 0, 1) and direction (0, 0, 1) agree with each other: the direction runs from the
// camera to the target.
class WzGiDummyViewport : public WzGiViewport
{
public:
    // The one static default viewport (never freed).
    static WzGiViewport* instance() noexcept;

    WzGeMatrix3d modelToEyeTransform() const override { return WzGeMatrix3d(); }
    WzGeMatrix3d eyeToModelTransform() const override { return WzGeMatrix3d(); }
    WzGeMatrix3d worldToEyeTransform() const override { return WzGeMatrix3d(); }
    WzGeMatrix3d eyeToWorldTransform() const override { return WzGeMatrix3d(); }
    bool isPerspectiveView() const override { return false; }
    // The point stays as it was, as the interface asks of a false answer; the same holds for
    // removePerspective.
    bool applyPerspective(WzGePoint3d&) const override { return false; }
    bool removePerspective(WzGePoint3d&) const override { return false; }
    // The output is not written: a caller sees whatever it put into the point before the call, so
    // it should set a start value.
    void pixelsPerUnit(const WzGePoint3d&, WzGePoint2d&, bool) const override {}
    WzGePoint3d cameraPosition() const override { return WzGePoint3d(0.0, 0.0, 0.0); }
    WzGePoint3d cameraTarget() const override { return WzGePoint3d(0.0, 0.0, 1.0); }
    WzGeVector3d cameraUpVector() const override { return WzGeVector3d(0.0, 1.0, 0.0); }
    WzGeVector3d viewDirection() const override { return WzGeVector3d(0.0, 0.0, 1.0); }
    std::int32_t viewportNumber() const override { return -1; }
    std::uint16_t clientViewNumber() const override { return 0xFFFF; }
    void viewCorners(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const override
    {
        lowerLeft = WzGePoint2d(0.0, 0.0);
        upperRight = WzGePoint2d(100.0, 100.0);
    }
    bool clippingPlanes(bool& frontOn, bool& backOn, double&, double&) const override
    {
        // Only the flags are written; both distances keep the caller's values.
        frontOn = backOn = false;
        return false;
    }
    double linetypeScaleFactor() const override { return 1.0; }
    double linetypeGenerationLength() const override { return 1.0; }
    bool isLayerShown(WzDbObjectId) const override { return true; }
};

// Forwards the first nineteen operations to the viewport it points at; its
// contextual colours are always null.
class WzGiWrapperViewport : public WzGiViewport
{
public:
    // The target is borrowed: no reference is added and nothing is released. Null is allowed and
    // selects the default viewport.
    explicit WzGiWrapperViewport(const WzGiViewport* pTarget = nullptr) noexcept : m_pTarget(pTarget) {}
    // Takes effect with the next call, since the target is looked up each time and no answer is
    // cached.
    void setTarget(const WzGiViewport* pTarget) noexcept { m_pTarget = pTarget; }
    const WzGiViewport* target() const noexcept { return m_pTarget; }

    WzGeMatrix3d modelToEyeTransform() const override { return t().modelToEyeTransform(); }
    WzGeMatrix3d eyeToModelTransform() const override { return t().eyeToModelTransform(); }
    WzGeMatrix3d worldToEyeTransform() const override { return t().worldToEyeTransform(); }
    WzGeMatrix3d eyeToWorldTransform() const override { return t().eyeToWorldTransform(); }
    bool isPerspectiveView() const override { return t().isPerspectiveView(); }
    bool applyPerspective(WzGePoint3d& p) const override { return t().applyPerspective(p); }
    bool removePerspective(WzGePoint3d& p) const override { return t().removePerspective(p); }
    void pixelsPerUnit(const WzGePoint3d& p, WzGePoint2d& out, bool persp) const override
    {
        // The flag has to be passed on by name. Leaving it out would compile, but would take the
        // default true of the base declaration and lose a caller's false.
        t().pixelsPerUnit(p, out, persp);
    }
    WzGePoint3d cameraPosition() const override { return t().cameraPosition(); }
    WzGePoint3d cameraTarget() const override { return t().cameraTarget(); }
    WzGeVector3d cameraUpVector() const override { return t().cameraUpVector(); }
    WzGeVector3d viewDirection() const override { return t().viewDirection(); }
    std::int32_t viewportNumber() const override { return t().viewportNumber(); }
    std::uint16_t clientViewNumber() const override { return t().clientViewNumber(); }
    void viewCorners(WzGePoint2d& ll, WzGePoint2d& ur) const override { t().viewCorners(ll, ur); }
    bool clippingPlanes(bool& f, bool& b, double& fd, double& bd) const override
    {
        return t().clippingPlanes(f, b, fd, bd);
    }
    double linetypeScaleFactor() const override { return t().linetypeScaleFactor(); }
    double linetypeGenerationLength() const override { return t().linetypeGenerationLength(); }
    bool isLayerShown(WzDbObjectId id) const override { return t().isLayerShown(id); }
    // Answers null even when the target has contextual colours, while the glyph colours on the
    // next line do come from the target.
    const WzGiContextualColors* viewContextualColors() const override { return nullptr; }
    const WzGiLightGlyphColors* lightGlyphColors() const override { return t().lightGlyphColors(); }

private:
    // Without a target it answers as the default viewport.
    const WzGiViewport& t() const noexcept { return m_pTarget ? *m_pTarget : *WzGiDummyViewport::instance(); }
    // Must not lead back to this wrapper, directly or through other wrappers, or each forwarded
    // call would recurse without end.
    const WzGiViewport* m_pTarget;
};
