#include "graphics/gs/cache/WzGsSelection.h"

#include <algorithm>
#include <cmath>

#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "gi/WzGiDrawableDesc.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/gsinterface/WzGsSelectionReactor.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsViewSelectionConveyor.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"

WzGsSelectionConveyor::~WzGsSelectionConveyor() = default;

namespace
{
// What a view start marks for a device that redraws selection markers: the
// same traits are resolved again for a selection that reports paths.
constexpr std::uint32_t kSelectionTraitsChanged = kWzGiThicknessChanged | kWzGiMaterialChanged;
}  // namespace

namespace
{
// A node made through its registered class; WzError 255 when the class
// makes nothing of that kind.
template <class T>
WzSmartPtr<T> selectionNode(const char16_t* name)
{
    WzRxDictionary* pClasses = rxClassDictionaryPointer();
    const WzRxObjectPtr pEntry = pClasses ? pClasses->getAt(WzString(name)) : WzRxObjectPtr();
    auto* pClass = dynamic_cast<WzRxClass*>(pEntry.get());
    const WzRxObjectPtr pObject = pClass ? pClass->createObject() : WzRxObjectPtr();
    WzSmartPtr<T> p(dynamic_cast<T*>(pObject.get()));
    if (!p) throw WzError(eNotInitializedYet);
    return p;
}
}  // namespace

WzGsViewSelectionConveyor::WzGsViewSelectionConveyor(const WzGsViewImpl& view)
    : m_pSelect(selectionNode<WzGiSelectProc>(u"WzGiSelectProc"))
{
    bool frontOn = view.isFrontClipped();
    double front = view.frontClip();
    if (view.isPerspective())
    {
        // Nothing at or behind the eye (the focal length in front of the
        // target) may reach the projection: the front plane is always on.
        const double limit = 0.95 * view.focalLength();
        front = frontOn && front < limit ? front : limit;
        frontOn = true;
        m_pPerspective = selectionNode<WzGiPerspectivePreprocessor>(u"WzGiPerspectivePreprocessor");
        m_pXform = selectionNode<WzGiXform>(u"WzGiXform");
        m_pPerspective->enable(true);
        m_pXform->setTransform(view.perspectiveMatrix());
    }
    else if (!frontOn && !view.isBackClipped())
        return;
    m_pClipper = selectionNode<WzGiOrthoClipper>(u"WzGiOrthoClipper");
    m_pClipper->setBoundary(WzArray<WzGePoint2d>(), view.isBackClipped(), view.backClip(), frontOn, front);
    if (m_pXform)
    {
        m_pPerspective->input().addSource(m_pClipper->output());
        m_pXform->input().addSource(m_pPerspective->output());
        m_pSelect->input().addSource(m_pXform->output());
    }
    else
        m_pSelect->input().addSource(m_pClipper->output());
}

WzGsViewSelectionConveyor::~WzGsViewSelectionConveyor()
{
    if (m_pXform)
    {
        m_pSelect->input().removeSource(m_pXform->output());
        m_pXform->input().removeSource(m_pPerspective->output());
        m_pPerspective->input().removeSource(m_pClipper->output());
        m_pPerspective->setDrawContext(nullptr);
        m_pXform->setDrawContext(nullptr);
    }
    else if (m_pClipper)
        m_pSelect->input().removeSource(m_pClipper->output());
}

WzGiConveyorInput& WzGsViewSelectionConveyor::input()
{
    return m_pClipper ? m_pClipper->input() : m_pSelect->input();
}

void WzGsViewSelectionConveyor::setDrawContext(WzGiConveyorContext* pContext)
{
    m_pSelect->setDrawContext(pContext);
    if (m_pPerspective) m_pPerspective->setDrawContext(pContext);
    if (m_pXform) m_pXform->setDrawContext(pContext);
    if (m_pClipper) m_pClipper->setDrawContext(pContext);
}

void WzGsViewSelectionConveyor::setDeviation(const WzGiDeviation* pDeviation)
{
    m_pSelect->setDeviationSource(pDeviation);
    if (m_pPerspective) m_pPerspective->setDeviationSource(pDeviation);
    if (m_pClipper) m_pClipper->setDeviationSource(pDeviation);
}

void WzSiSelectVisitor::query(const WzGsViewImpl& view, const WzGeExtents3d& indexExtents,
                              const std::int32_t screenRect[4], WzSiSpatialIndex& index)
{
    WzGsContainerNode::QueryShapeStorage storage;
    const WzSiShape* pShape = WzGsContainerNode::buildQueryShape(view, indexExtents, screenRect, storage);
    struct ShapeBack
    {
        WzSiSelectVisitor& v;
        const WzSiShape* pShape;
        ~ShapeBack() { v.setShape(pShape); }
    } back{*this, m_pShape};
    m_pShape = pShape;
    index.query(*pShape, *this);
}

void WzSiSelectVisitor::visit(WzSiEntity* pEntity, bool)
{
    // The query cannot be cut short: what is left once the selection is done
    // is passed over.
    if (!pEntity || m_vect.passAborted()) return;
    ++m_visits;
    auto* pNode = static_cast<WzGsEntityNode*>(pEntity);
    if (pNode->isReference() && static_cast<WzGsBlockReferenceNode*>(pNode)->select(m_vect, *this, m_mode)) return;
    pNode->select(m_vect);
}

namespace
{
// Everything the pass changes on the vectorizer, put back on every way out.
struct SelectionPassScope
{
    WzGsBaseVectorizer& v;
    WzGsViewSelectionConveyor& conveyor;
    WzGeMatrix3d eyeToOutput;
    // The outputs' destinations before they fed the conveyor.
    WzGiConveyorGeometry& mainDestination;
    WzGiConveyorGeometry& deviceDestination;
    bool begun = false;
    bool connected = false;
    // The pass's own bits of the flags word as they were before it.
    std::uint32_t savedFlags = 0;
    static constexpr std::uint32_t kPassFlags = WzGsCacheVectorizer::kSelectionPass |
                                                WzGsCacheVectorizer::kSpatialQuery |
                                                WzGsCacheVectorizer::kQueryChildren;
    ~SelectionPassScope()
    {
        v.setGsFlags(kPassFlags & ~savedFlags, false);
        v.setGsFlags(kPassFlags & savedFlags, true);
        if (connected) v.connectSelectionSink(false);
        v.output().setDestination(mainDestination);
        v.deviceOutput().setDestination(deviceDestination);
        v.setSelectionSink(nullptr);
        v.setEyeToOutputTransform(eyeToOutput);
        if (!begun) return;
        try
        {
            v.endViewPass();
        }
        catch (...)
        {
            // The pass's own exception (or none) is what leaves.
        }
    }
};
}  // namespace

void wzGsSelectThroughVectorizer(WzGsCacheVectorizer& vectorizer, const WzGePoint2d* pPoints, std::int32_t count,
                                 WzRxObject* pReactorObject, std::int32_t mode)
{
    if (count < 0 || (count > 0 && !pPoints)) throw WzError(eInvalidInput);
    auto* pV = dynamic_cast<WzGsBaseVectorizer*>(&vectorizer);
    WzGsViewImpl* pView = pV ? pV->boundView() : nullptr;
    if (!pView)
    {
        // Still made, so a missing class says so whatever the view.
        selectionNode<WzGiSelectProc>(u"WzGiSelectProc");
        return;
    }
    // The selection runs in eye coordinates: the screen points are taken
    // back to the eye plane and the geometry leaves the vectorizer there (a
    // perspective view's conveyor projects it as the screen shows it).
    WzGsViewSelectionConveyor conveyor(*pView);
    auto* pReactor = dynamic_cast<WzGsSelectionReactor*>(pReactorObject);
    if (!pReactor || count == 0) return;

    // Screen points: one picks the pixel from (x, y) to (x + 1, y + 1).
    std::vector<WzGePoint2d> screen(pPoints, pPoints + count);
    if (count == 1) screen.push_back(WzGePoint2d(pPoints[0].x + 1, pPoints[0].y + 1));
    std::vector<WzGePoint2d> points = screen;
    {
        // The inverse of what the vectorizer applies where its primitives
        // leave for the device; a perspective view's points are taken at the
        // depth its projection gives the target plane.
        const WzGeMatrix3d toScreen = pView->worldToDeviceMatrix() * pView->eyeToWorld();
        const double det = toScreen.det();
        // No way back from the screen: nothing can be selected.
        if (!std::isfinite(det) || !(std::fabs(det) > 1e-300)) throw WzError(eNotApplicable);
        const WzGeMatrix3d fromScreen = toScreen.inverse();
        const double z = pView->isPerspective() ? pView->projectionMatrix()(2, 3) : 0.0;
        for (WzGePoint2d& p : points)
        {
            const WzGePoint3d e = fromScreen.multiplyPoint(WzGePoint3d(p.x, p.y, z));
            if (!std::isfinite(e.x) || !std::isfinite(e.y)) throw WzError(eNotApplicable);
            p = WzGePoint2d(e.x, e.y);
        }
    }
    // The screen rectangle the spatial index is queried through.
    double lo[2] = {screen[0].x, screen[0].y}, hi[2] = {screen[0].x, screen[0].y};
    for (const WzGePoint2d& p : screen)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw WzError(eInvalidInput);
        lo[0] = std::min(lo[0], p.x);
        lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x);
        hi[1] = std::max(hi[1], p.y);
    }
    const auto clampInt = [](double v) { return std::int32_t(std::clamp(v, -2.0e9, 2.0e9)); };
    const std::int32_t rect[4] = {clampInt(std::floor(lo[0])), clampInt(std::floor(lo[1])),
                                  clampInt(std::ceil(hi[0])), clampInt(std::ceil(hi[1]))};

    SelectionPassScope scope{*pV, conveyor, pV->eyeToOutputTransform(), pV->output().destination(),
                             pV->deviceOutput().destination()};
    scope.savedFlags = pV->gsFlags();
    pV->beginViewPass();
    scope.begun = true;
    // Asked once whether it takes part, with an empty path.
    bool takesPart = true;
    try
    {
        takesPart = pReactor->selected(WzGiDrawableDesc(), &pV->viewport()) != WzGsSelectionReactor::kNotImplemented;
    }
    catch (...)
    {
        // A failing reactor still takes part; it fails again on a hit.
    }
    if (takesPart) pV->setTraitsChanged(kSelectionTraitsChanged, true);
    pV->setGsFlags(WzGsCacheVectorizer::kSelectionPass, false);
    pV->setEyeToOutputTransform(WzGeMatrix3d());
    conveyor.setDrawContext(pV);
    conveyor.selectProc().setSelection(points.data(), std::uint32_t(points.size()), mode, pReactor);
    conveyor.setDeviation(&pV->eyeDeviation());
    pV->setSelectionSink(&conveyor);
    pV->connectSelectionSink(true);
    scope.connected = true;
    pV->selectDrawables(rect, mode);
    conveyor.selectProc().onDrawableEvent(WzGiSelectProc::kPassEnd);
}
