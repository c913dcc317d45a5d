/*
 * Answers the abstract view protocol for graphics views: each request names a runtime object,
 * gsViewOf resolves it to a WzGsViewImpl, and the view's own property is read or set. One static
 * object serves all views, attached to the WzGsView class by the register function and detached by
 * the unregister one, so what is set lives in the view and not here. Extents, shade plot and
 * visual style requests can go on to the protocol of a second object, such as the viewport the
 * view draws, reached through the view's drawing context. A null or foreign object makes gsViewOf
 * throw, while a missing context or viewport only leads to a plainer answer.
 */
#include "render/views/WzAbstractViewPeForGsView.h"

#include <cmath>

#include "database/objectmodel/WzDbObject.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiVisualStyle.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzAbstractViewPeForGsView, WzAbstractViewPE)

namespace
{
// Casts const away so that one helper serves the reading and the setting methods; a reading method
// should hold the result as a pointer to const. Null is refused first because the second error
// names the class of the object it is given. That error falls back to the WzGsView class when
// WzGsViewImpl has no descriptor.
WzGsViewImpl* gsViewOf(const WzRxObject* obj)
{
    if (!obj) throw WzError(eNotThatKindOfClass);
    auto* pView = dynamic_cast<WzGsViewImpl*>(const_cast<WzRxObject*>(obj));
    if (!pView) rxThrowNotThatKindOfClass(obj, WzGsViewImpl::desc() ? WzGsViewImpl::desc() : WzGsView::desc());
    return pView;
}

// The database object the view shows (its client information's viewport),
// opened through the view's drawing context; null when there is none.
WzGiDrawablePtr viewportObjectOf(const WzGsViewImpl* pView)
{
    WzGiContext* pContext = pView->userGiContext();
    const WzDbObjectId id = pView->storedClientInfo().viewportObject;
    // Both a missing context and a null id give a null pointer, so callers need a single test
    // before they fall back to the view's own answer.
    if (!pContext || id.isNull()) return WzGiDrawablePtr();
    return pContext->openDrawable(id);
}

// A drawable's world box: its bounds, or for a block what its entities cover.
bool drawableExtents(const WzGiDrawable* pDrawable, WzGeExtents3d& box)
{
    if (!pDrawable) return false;
    // Success alone is not enough: a drawable may report bounds that form no valid box, and such a
    // box would spoil the union built in viewExtents.
    if (pDrawable->bounds(box) == eOk && box.isValidExtents()) return true;
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pDrawable);
    // The bounds call above may have written to the box, so the block's entities are measured into
    // a fresh one. A drawable that is no block ends here with false.
    box = WzGeExtents3d();
    return pBlock && pBlock->getGeomExtents(box) == eOk && box.isValidExtents();
}

// The WzGsView class keeps this object's address between registering and unregistering, so it has
// static storage and is not created per view.
WzStaticRxObject<WzAbstractViewPeForGsView> g_gsViewPE;
} // namespace

WzRxObject* wzAbstractViewPeForGsView() noexcept
{
    return &g_gsViewPE;
}

// The protocol is attached only if both the WzGsView and the WzAbstractViewPE classes have
// descriptors by now, so those classes have to be registered earlier. Otherwise the class is
// initialised but graphics views do not get this protocol from here.
void registerAbstractViewPeForGsView()
{
    WzAbstractViewPeForGsView::rxInit();
    if (WzGsView::desc() && WzAbstractViewPE::desc())
        WzGsView::desc()->addProtocolExtension(WzAbstractViewPE::desc(), &g_gsViewPE);
}

// Undoes the registration in reverse order: the object is detached while its class still exists,
// and only then is the class itself dropped.
void unregisterAbstractViewPeForGsView()
{
    if (WzGsView::desc() && WzAbstractViewPE::desc())
        WzGsView::desc()->removeProtocolExtension(WzAbstractViewPE::desc());
    WzAbstractViewPeForGsView::rxUninit();
}

WzGePoint2d WzAbstractViewPeForGsView::lowerLeftCorner(const WzRxObject* obj) const
{
    WzGePoint2d lowerLeft, upperRight;
    gsViewOf(obj)->viewport(lowerLeft, upperRight);
    return lowerLeft;
}

WzGePoint2d WzAbstractViewPeForGsView::upperRightCorner(const WzRxObject* obj) const
{
    WzGePoint2d lowerLeft, upperRight;
    gsViewOf(obj)->viewport(lowerLeft, upperRight);
    return upperRight;
}

void WzAbstractViewPeForGsView::setViewport(WzRxObject* obj, const WzGePoint2d& lowerLeft,
                                            const WzGePoint2d& upperRight) const
{
    gsViewOf(obj)->setViewport(lowerLeft, upperRight);
}

WzGePoint3d WzAbstractViewPeForGsView::target(const WzRxObject* obj) const
{
    return gsViewOf(obj)->target();
}

// Points from the target to the camera and is not normalised: its length is the camera distance,
// which setView relies on when it places a front clip. A target at the origin and a camera at (0,
// 0, 5) give (0, 0, 5).
WzGeVector3d WzAbstractViewPeForGsView::direction(const WzRxObject* obj) const
{
    const WzGsViewImpl* pView = gsViewOf(obj);
    return pView->position() - pView->target();
}

WzGeVector3d WzAbstractViewPeForGsView::upVector(const WzRxObject* obj) const
{
    return gsViewOf(obj)->upVector();
}

double WzAbstractViewPeForGsView::fieldWidth(const WzRxObject* obj) const
{
    return gsViewOf(obj)->fieldWidth();
}

double WzAbstractViewPeForGsView::fieldHeight(const WzRxObject* obj) const
{
    return gsViewOf(obj)->fieldHeight();
}

bool WzAbstractViewPeForGsView::isPerspective(const WzRxObject* obj) const
{
    return gsViewOf(obj)->isPerspective();
}

// Measures the angle between the view's own horizontal axis, w, and the reference axis p that
// perpVector derives from the direction alone. With d = (0, 0, 1) and p = (1, 0, 0), an up vector
// of (0, 1, 0) gives w = (1, 0, 0) and twist 0, and an up vector of (1, 0, 0) gives w = (0, -1, 0)
// and a quarter turn.
double WzAbstractViewPeForGsView::viewTwist(const WzRxObject* obj) const
{
    const WzGsViewImpl* pView = gsViewOf(obj);
    const WzGeVector3d d = pView->position() - pView->target();
    const WzGeVector3d w = pView->upVector().crossProduct(d);
    const WzGeVector3d p = d.perpVector();
    double twist = w.angleTo(p);
    // angleTo cannot tell the two turning senses apart, so the side is read from the cross
    // product: an up vector of (-1, 0, 0) in the case above gives three quarters of a turn. The
    // small tolerance keeps rounding in an untwisted view from turning 0 into a full circle.
    if (w.crossProduct(p).dotProduct(d) < -1e-10) twist = 6.283185307179586 - twist;
    return twist;
}

void WzAbstractViewPeForGsView::setView(WzRxObject* obj, const WzRxObject* source) const
{
    WzAbstractViewPE::setView(obj, source);
    const WzSmartPtr<WzAbstractViewPE> src = checkedAbstractViewOf(source);
    // A graphics view cannot store a clip that follows the eye, so it becomes an ordinary
    // distance, the length from camera to target: a source direction of (0, 0, 10) gives 10. This
    // runs after the generic copy so that it has the last word on the front clip.
    if (src->isFrontClipOn(source) && src->isFrontClipAtEye(source))
        gsViewOf(obj)->setFrontClip(src->direction(source).length());
}

void WzAbstractViewPeForGsView::setView(WzRxObject* obj, const WzGePoint3d& target, const WzGeVector3d& direction,
                                        const WzGeVector3d& upVector, double width, double height,
                                        bool isPerspective, const WzGeVector2d&) const
{
    WzGsViewImpl* pView = gsViewOf(obj);
    const double values[] = {target.x, target.y, target.z, direction.x, direction.y, direction.z,
                             upVector.x, upVector.y, upVector.z, width, height};
    for (double v : values)
        if (!std::isfinite(v)) throw WzError(eInvalidInput);
    double d = direction.length();
    // A direction of almost no length is measured as if it were 1 long, which keeps the divisions
    // by d below from blowing up.
    if (d <= 1e-7) d = 1.0;
    // How far the target lies from the world origin along the direction; negative when it lies the
    // other way.
    const double e = direction.dotProduct(target - WzGePoint3d::kOrigin) / d;
    // A target very far along the direction puts the camera proportionally
    // further away, so that position and target stay apart in doubles.
    WzGePoint3d position = target + direction;
    // For a target at (0, 0, 1e9) and direction (0, 0, 1), d is 1 and e is 1e9, so the camera is
    // put 100 units from the target instead of 1. The test e > 1 comes first, so d / e never
    // divides by zero.
    if (e > 1.0 && std::fabs(d / e) <= 1e-7) position = target + direction * (e / d * 1e-7);
    // Finite values far out can still put the camera past the largest double.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        throw WzError(eInvalidInput);
    pView->setView(position, target, upVector, width, height, isPerspective ? 1 : 0);
}

void WzAbstractViewPeForGsView::setLensLength(WzRxObject* obj, double lensLength) const
{
    gsViewOf(obj)->setLensLength(lensLength);
}

double WzAbstractViewPeForGsView::lensLength(const WzRxObject* obj) const
{
    return gsViewOf(obj)->lensLength();
}

bool WzAbstractViewPeForGsView::isFrontClipOn(const WzRxObject* obj) const
{
    return gsViewOf(obj)->isFrontClipped();
}

void WzAbstractViewPeForGsView::setFrontClipOn(WzRxObject* obj, bool on) const
{
    gsViewOf(obj)->setEnableFrontClip(on);
}

bool WzAbstractViewPeForGsView::isBackClipOn(const WzRxObject* obj) const
{
    return gsViewOf(obj)->isBackClipped();
}

void WzAbstractViewPeForGsView::setBackClipOn(WzRxObject* obj, bool on) const
{
    gsViewOf(obj)->setEnableBackClip(on);
}

double WzAbstractViewPeForGsView::frontClipDistance(const WzRxObject* obj) const
{
    return gsViewOf(obj)->frontClip();
}

void WzAbstractViewPeForGsView::setFrontClipDistance(WzRxObject* obj, double distance) const
{
    gsViewOf(obj)->setFrontClip(distance);
}

// A graphics view keeps no front clip at the eye: never one, and the setter
// changes nothing.
bool WzAbstractViewPeForGsView::isFrontClipAtEye(const WzRxObject*) const { return false; }

void WzAbstractViewPeForGsView::setFrontClipAtEye(WzRxObject*, bool) const {}

double WzAbstractViewPeForGsView::backClipDistance(const WzRxObject* obj) const
{
    return gsViewOf(obj)->backClip();
}

void WzAbstractViewPeForGsView::setBackClipDistance(WzRxObject* obj, double distance) const
{
    gsViewOf(obj)->setBackClip(distance);
}

// Modes 0 to 6; any other value is ignored.
void WzAbstractViewPeForGsView::setRenderMode(WzRxObject* obj, std::int32_t mode) const
{
    WzGsViewImpl* pView = gsViewOf(obj);
    if (mode >= 0 && mode <= 6) pView->setMode(mode);
}

// The view's mode when it is 1 to 6, else 0.
std::int32_t WzAbstractViewPeForGsView::renderMode(const WzRxObject* obj) const
{
    // Folding other values into 0 means that a mode read here is one setRenderMode accepts, so it
    // can be copied from view to view.
    const std::int32_t mode = gsViewOf(obj)->mode();
    return mode >= 1 && mode <= 6 ? mode : 0;
}

void WzAbstractViewPeForGsView::setVisualStyle(WzRxObject* obj, const WzDbObjectId& id) const
{
    gsViewOf(obj)->setVisualStyle(id);
}

WzDbObjectId WzAbstractViewPeForGsView::visualStyle(const WzRxObject* obj) const
{
    return gsViewOf(obj)->visualStyle();
}

void WzAbstractViewPeForGsView::setBackground(WzRxObject* obj, const WzDbObjectId& id) const
{
    gsViewOf(obj)->setBackground(id);
}

WzDbObjectId WzAbstractViewPeForGsView::background(const WzRxObject* obj) const
{
    return gsViewOf(obj)->background();
}

// The views keep no default lighting yet: the answers of a view without one
// (on, type 1), and setters that change nothing.
bool WzAbstractViewPeForGsView::isDefaultLightingOn(const WzRxObject* obj) const
{
    // Called for its check alone: a null or foreign object throws here as in the other methods,
    // although the answer does not depend on the view. The three methods that follow do the same.
    gsViewOf(obj);
    return true;
}

void WzAbstractViewPeForGsView::setDefaultLightingOn(WzRxObject* obj, bool) const
{
    gsViewOf(obj);
}

std::int32_t WzAbstractViewPeForGsView::defaultLightingType(const WzRxObject* obj) const
{
    gsViewOf(obj);
    return 1;
}

void WzAbstractViewPeForGsView::setDefaultLightingType(WzRxObject* obj, std::int32_t) const
{
    gsViewOf(obj);
}

void WzAbstractViewPeForGsView::setFrozenLayers(WzRxObject* obj, const WzDbObjectIdArray& ids) const
{
    WzGsViewImpl* pView = gsViewOf(obj);
    // The list replaces the frozen layers instead of adding to them, so an empty list leaves none
    // frozen.
    pView->clearFrozenLayers();
    for (std::uint32_t i = 0; i < ids.length(); ++i) pView->freezeLayer(ids[i]);
}

bool WzAbstractViewPeForGsView::viewExtents(const WzRxObject* obj, WzGeBoundBlock3d& extents) const
{
    const WzGsViewImpl* pView = gsViewOf(obj);
    // A vectorizing view measures what it draws.
    if (auto* pVectorizing = dynamic_cast<WzGsBaseVectorizeView*>(const_cast<WzGsViewImpl*>(pView)))
    {
        WzGeExtents3d eye;
        // On false the caller's extents stay untouched, here and in the plain case below.
        if (!pVectorizing->viewExtents(eye) || !eye.isValidExtents()) return false;
        extents.set(eye.minPoint(), eye.maxPoint());
        return true;
    }
    // A plain view: the bounds of its drawables.
    const WzGeMatrix3d toEye = pView->viewingMatrix();
    WzGeExtents3d eye;
    bool any = false;
    for (const auto& holder : pView->drawables())
    {
        const WzGiDrawablePtr pDrawable = pView->drawableOf(holder);
        WzGeExtents3d box;
        if (!drawableExtents(pDrawable.get(), box)) continue;
        if (!any) eye = WzGeExtents3d();
        // The corners of the world box are transformed, not the geometry, so in a turned view the
        // result can be larger than what is drawn: a unit square turned by 45 degrees measures
        // about 1.414 across.
        eye.addTransformedCorners(box, toEye);
        any = true;
    }
    if (any) extents.set(eye.minPoint(), eye.maxPoint());
    return any;
}

bool WzAbstractViewPeForGsView::extentsWithViewports(const WzRxObject* obj, WzGeBoundBlock3d& extents,
                                                     bool alreadyHaveViewExtents, bool hasExtents,
                                                     const WzGeMatrix3d*) const
{
    const WzGsViewImpl* pView = gsViewOf(obj);
    // When the caller already has the view extents, hasExtents says whether they hold anything and
    // nothing is measured again; otherwise hasExtents is replaced by what viewExtents finds.
    bool answer = hasExtents;
    if (!alreadyHaveViewExtents) answer = viewExtents(obj, extents);
    const WzGiDrawablePtr pViewport = viewportObjectOf(pView);
    if (!pViewport) return answer;
    const WzSmartPtr<WzAbstractViewPE> pe = abstractViewOf(pViewport.get());
    if (!pe) return answer;
    const WzGeMatrix3d toEye = pView->viewingMatrix();
    // The viewport's protocol is told that the view extents are done and whether they hold
    // anything, and gets this view's matrix so that it can work in the same eye coordinates. The
    // matrix passed in by the caller is not used.
    return pe->extentsWithViewports(pViewport.get(), extents, true, answer, &toEye);
}

WzGeMatrix3d WzAbstractViewPeForGsView::worldToEye(const WzRxObject* obj) const
{
    return gsViewOf(obj)->viewingMatrix();
}

bool WzAbstractViewPeForGsView::isPlotGeneration(const WzRxObject* obj) const
{
    const WzGiContext* pContext = gsViewOf(obj)->userGiContext();
    return pContext && pContext->isPlotGeneration();
}

bool WzAbstractViewPeForGsView::applyShadePlot(WzRxObject* gsView, const WzRxObject* source) const
{
    // A source that is itself a graphics view is refused because its protocol would lead back to
    // this method without end. Wrong objects answer false here instead of throwing.
    if (!dynamic_cast<WzGsViewImpl*>(gsView) || !source || dynamic_cast<const WzGsViewImpl*>(source)) return false;
    const WzSmartPtr<WzAbstractViewPE> pe = abstractViewOf(source);
    return pe ? pe->applyShadePlot(gsView, source) : false;
}

bool WzAbstractViewPeForGsView::setPlotRenderMode(WzRxObject* obj, std::int32_t mode) const
{
    WzGsViewImpl* pView = gsViewOf(obj);
    // The two modes switch on separate options and neither switches the other off; any other mode
    // changes nothing and answers false.
    if (mode == 1)
        pView->setMode1Option(true);
    else if (mode == 2)
        pView->setMode2Option(true);
    else
        return false;
    return true;
}

bool WzAbstractViewPeForGsView::setPlotTransparency(WzRxObject* obj, bool on) const
{
    // The view's plain switch is the one plotting reads for transparency.
    gsViewOf(obj)->setPlainOption(on);
    return true;
}

WzDbObjectId WzAbstractViewPeForGsView::visualStyleInDatabase(const WzRxObject* obj, const WzDbObjectId& id) const
{
    // A null id is answered before the view is looked at, so it does not throw even for a null
    // view.
    if (id.isNull()) return WzDbObjectId();
    const WzGsViewImpl* pView = gsViewOf(obj);
    if (const WzGiDrawablePtr pViewport = viewportObjectOf(pView))
        if (const WzSmartPtr<WzAbstractViewPE> pe = abstractViewOf(pViewport.get()))
            return pe->visualStyleInDatabase(pViewport.get(), id);
    const WzGiContext* pContext = pView->userGiContext();
    // Without a viewport protocol to ask, an id is accepted only if it belongs to the database the
    // view is drawn from; an id of another database becomes null.
    return pContext && id.database() == pContext->database() ? id : WzDbObjectId();
}
