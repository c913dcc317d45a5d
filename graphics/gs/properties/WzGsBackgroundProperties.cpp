/*
 * Turns a background drawable into a cached traits record plus the implementation object that
 * paints it. An update comes first: once beginRefresh asks for a build, the record is collected,
 * its variant index picks the implementation, and an image-based-lighting record may also get a
 * nested holder. isChanged collects a second record and compares it with the cached one, which is
 * how a later update learns that it must rebuild. display and drawNested read the cache without
 * refreshing it, so they paint what the last update left.
 */
#include "graphics/gs/properties/WzGsBackgroundProperties.h"

#include <cmath>
#include <iterator>
#include <string>
#include <type_traits>

#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeVector2d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiVariant.h"
#include "gi/WzGiVisualStyle.h"
#include "graphics/gs/properties/WzGiRenderTraitsImpl.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxSystemServices.h"

namespace
{
// What the object fills into a fresh traits object of the class.
template <class T>
typename T::Record collectBackground(WzGiDrawable& drawable)
{
    // The traits object lives only for this call. The record is returned by value, so the caller's
    // copy does not depend on it.
    const WzSmartPtr<T> pTraits = createInstance<T>();
    if (!pTraits) rxThrowNotInitialized();
    drawable.setAttributes(pTraits.get());
    return pTraits->data();
}

// The record a background object of the drawable type fills; false for a
// type no background has.
bool collectBackgroundRecord(std::int32_t type, WzGiDrawable& drawable, WzGsBackgroundData& out)
{
    // Assigning the record also selects the variant alternative, and update later reads that index
    // as the implementation kind. For a type not listed, out stays as it was.
    switch (type)
    {
    case 5: out = collectBackground<WzGiSolidBackgroundTraitsImpl>(drawable); return true;
    case 6: out = collectBackground<WzGiGradientBackgroundTraitsImpl>(drawable); return true;
    case 7: out = collectBackground<WzGiImageBackgroundTraitsImpl>(drawable); return true;
    case 8: out = collectBackground<WzGiGroundPlaneBackgroundTraitsImpl>(drawable); return true;
    case 11: out = collectBackground<WzGiSkyBackgroundTraitsImpl>(drawable); return true;
    case 12: out = collectBackground<WzGiIBLBackgroundTraitsImpl>(drawable); return true;
    default: return false;
    }
}

// Has to list the same types as the switch in collectBackgroundRecord. A type added only here
// would make a holder marked unknown look changed at each update, so it would be freed, rebuilt
// and reported again; a type added only there would go unnoticed when an unknown object turns into
// it.
bool isKnownBackgroundType(std::int32_t type)
{
    return type == 5 || type == 6 || type == 7 || type == 8 || type == 11 || type == 12;
}

std::int32_t backgroundRecordKind(const WzGsBackgroundData& data)
{
    // The generic visitor needs an m_drawableType in each record type the variant can hold.
    return std::visit([](const auto& r) { return r.m_drawableType; }, data);
}

// Offsets or scales: the same stored values (a NaN in the same place
// included), or equal within the geometry tolerance. A value turned NaN
// differs (the tolerance test would take it for equal to anything).
bool sameBackgroundPair(double ax, double ay, double bx, double by)
{
    // NaN never equals itself, so a plain == would report an untouched NaN offset as a change on
    // each comparison and force endless rebuilds.
    const auto same = [](double l, double r) { return l == r || (std::isnan(l) && std::isnan(r)); };
    if (same(ax, bx) && same(ay, by)) return true;
    // Reached when at least one coordinate differs. (NaN, 2) against (NaN, 2) has already matched
    // above, while (NaN, 2) against (1, 2) is a change here.
    if (std::isnan(ax) || std::isnan(ay) || std::isnan(bx) || std::isnan(by)) return false;
    return WzGeVector2d(ax, ay).isEqualTo(WzGeVector2d(bx, by));
}

bool sameBackgroundRecord(const WzGiSolidBackgroundTraitsData& a, const WzGiSolidBackgroundTraitsData& b)
{
    return a.m_drawableType == b.m_drawableType && a.m_colorSolid == b.m_colorSolid;
}
bool sameBackgroundRecord(const WzGiGradientBackgroundTraitsData& a, const WzGiGradientBackgroundTraitsData& b)
{
    return a == b;
}
bool sameBackgroundRecord(const WzGiImageBackgroundTraitsData& a, const WzGiImageBackgroundTraitsData& b)
{
    // The offsets are compared as one pair and the scales as another, so the tolerance applies to
    // each pair as a 2D vector.
    return a.m_drawableType == b.m_drawableType && a.m_imageFilename.compare(b.m_imageFilename) == 0 &&
           a.m_fitToScreen == b.m_fitToScreen && a.m_maintainAspectRatio == b.m_maintainAspectRatio &&
           a.m_useTiling == b.m_useTiling && sameBackgroundPair(a.m_xOffset, a.m_yOffset, b.m_xOffset, b.m_yOffset) &&
           sameBackgroundPair(a.m_xScale, a.m_yScale, b.m_xScale, b.m_yScale);
}
bool sameBackgroundRecord(const WzGiGroundPlaneBackgroundTraitsData& a, const WzGiGroundPlaneBackgroundTraitsData& b)
{
    return !(a != b);
}
bool sameBackgroundRecord(const WzGiSkyBackgroundTraitsData& a, const WzGiSkyBackgroundTraitsData& b)
{
    return a == b;
}
bool sameBackgroundRecord(const WzGiIBLBackgroundTraitsData& a, const WzGiIBLBackgroundTraitsData& b)
{
    // The secondary background is compared by its id here; edits inside that object are found by
    // the nested holder's own isChanged.
    return a.m_drawableType == b.m_drawableType && a.m_enable == b.m_enable &&
           a.m_IBLImageName.compare(b.m_IBLImageName) == 0 && a.m_displayImage == b.m_displayImage &&
           a.m_secondaryBackground == b.m_secondaryBackground && wzGiTraitsRealsEqual(a.m_rotation, b.m_rotation);
}

// Through the host services of the view's drawing, else of the runtime.
void reportUnknownBackground(const WzGsViewImpl* pView, std::int32_t type)
{
    std::u16string text = u"A background object of unknown kind (drawable type ";
    // std::to_string gives only digits and a possible minus sign, so widening char by char is
    // enough: type 9 reads "(drawable type 9)".
    for (char ch : std::to_string(type)) text += char16_t(ch);
    text += u") is not shown";
    const WzString message(text.c_str());
    WzGiContext* pContext = pView ? pView->userGiContext() : nullptr;
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    // Each step tolerates a missing link: no view, context, database or host services leads to the
    // runtime's services, and without those the warning is dropped.
    if (WzDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
        pHost->warning(message);
    else if (WzRxSystemServices* pSystem = rxSystemServices())
        pSystem->warning(message);
}
}  // namespace

WzGsBackgroundProperties::WzGsBackgroundProperties() = default;

WzGsBackgroundProperties::~WzGsBackgroundProperties()
{
    clearBackground();
}

WzGsPropertiesPtr WzGsBackgroundProperties::propertiesForType(std::uint32_t kind) const
{
    // The const_cast is needed because the method is const while the returned pointer gives write
    // access to this same holder.
    return kind == kBackground ? WzGsPropertiesPtr(const_cast<WzGsBackgroundProperties*>(this)) : WzGsPropertiesPtr();
}

// Leaves m_unknownKind alone; freeCopy is the one that resets it too.
void WzGsBackgroundProperties::clearBackground() noexcept
{
    m_pData.reset();
    m_pBackground = nullptr;
    m_pSecondary = nullptr;
}

WzGsBackgroundPtr WzGsBackgroundProperties::createBackgroundImpl(std::int32_t kind)
{
    // In the order of WzGsBackground::Kind.
    static WzRxClass* (*const kImpl[])() = {&WzGsSolidBackgroundImpl::desc,       &WzGsGradientBackgroundImpl::desc,
                                            &WzGsImageBackgroundImpl::desc,       &WzGsGroundPlaneBackgroundImpl::desc,
                                            &WzGsSkyBackgroundImpl::desc,         &WzGsIBLBackgroundImpl::desc};
    // The range is tested before the table is indexed. Kind 4 yields the sky class, while -1 and 6
    // yield null.
    if (kind < 0 || kind >= std::int32_t(std::size(kImpl))) return WzGsBackgroundPtr();
    WzRxClass* pClass = kImpl[kind]();
    // A null descriptor means the class is not registered, which is an error, unlike a kind out of
    // range.
    if (!pClass) rxThrowNotInitialized();
    return checkedCast<WzGsBackground>(rxCreateObjectOf(pClass).get());
}

void WzGsBackgroundProperties::update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags)
{
    // Past this line pDrawable is not null, the holder is bound to it and no earlier copy is left.
    if (!beginRefresh(pDrawable, pView, flags)) return;
    WzGiContext* pContext = pView ? pView->userGiContext() : nullptr;
    // For a persistent drawable the base class keeps only the id and a plain pointer, so this
    // reference holds the object while its attributes are collected.
    const WzGiDrawablePtr pHeld(pDrawable);
    const std::int32_t type = pDrawable->drawableType();
    // The record is built in a local and stored only once the implementation exists. If either
    // step throws, the holder still has no copy and the next update tries again.
    auto pData = std::make_unique<WzGsBackgroundData>();
    if (!collectBackgroundRecord(type, *pDrawable, *pData))
    {
        // Nothing draws it: the view shows no background, and the frames
        // that follow do not report it again.
        m_unknownKind = true;
        // The flag set just before makes hasCopy true, so beginRefresh stops later updates until
        // isChanged sees a drawable that is gone or of a known type.
        reportUnknownBackground(pView, type);
        return;
    }
    // The variant's alternatives are in the order of the kinds.
    WzGsBackgroundPtr pBackground = createBackgroundImpl(static_cast<std::int32_t>(pData->index()));
    // Ownership moves to the member without moving the record in memory. drawNested relies on this
    // address to recognise its own record.
    m_pData = std::move(pData);
    m_pBackground = pBackground;
    if (const auto* pLighting = std::get_if<WzGiIBLBackgroundTraitsData>(m_pData.get()))
    {
        // Gives the implementation the way back into drawNested, through which the secondary
        // background is drawn.
        m_pBackground->setNestedBackground(this);
        m_pSecondary = nullptr;
        // With no secondary, m_pSecondary stays null and drawNested paints nothing for this
        // record.
        if (pLighting->m_secondaryBackground.isNull()) return;
        const WzGiDrawablePtr pSecondary = openThrough(pContext, pLighting->m_secondaryBackground);
        // A secondary that is itself image-based lighting is not shown.
        if (!pSecondary || pSecondary->drawableType() == WzGiDrawable::kImageBasedLightingBackground) return;
        WzSmartPtr<WzGsBackgroundProperties> pHolder =
            checkedCast<WzGsBackgroundProperties>(wzGsCreateProperties(u"WzGsBackgroundProperties").get());
        // It opens its object again the way this one does.
        pHolder->setOpenCallback(openCallback());
        // The flags still contain kBackground, or beginRefresh would have refused above, so the
        // nested holder builds too. If the secondary is of an unknown kind, that holder reports it
        // and stays without an implementation.
        pHolder->update(pSecondary.get(), pView, flags);
        m_pSecondary = pHolder;
    }
}

void WzGsBackgroundProperties::freeCopy()
{
    clearBackground();
    // Without this reset hasCopy would stay true and beginRefresh would never bind the holder
    // again.
    m_unknownKind = false;
}

// Tests run from cheap to costly: the unknown-kind state, then the binding, the type, a freshly
// collected record and last the secondary. When in doubt it answers true, which costs only a
// rebuild.
bool WzGsBackgroundProperties::isChanged() const
{
    if (m_unknownKind)
    {
        // Still of a kind nothing draws: nothing to rebuild or report.
        const WzGiDrawablePtr pDrawable = underlyingDrawable();
        return !pDrawable || isKnownBackgroundType(pDrawable->drawableType());
    }
    if (!m_pData || !isUnderlyingDrawableValid()) return true;
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    const std::int32_t kind = backgroundRecordKind(*m_pData);
    // An object that no longer opens, or now reports another type, cannot match, so nothing is
    // collected from it.
    if (!pDrawable || pDrawable->drawableType() != kind) return true;
    WzGsBackgroundData fresh;
    if (!collectBackgroundRecord(kind, *pDrawable, fresh)) return true;
    const bool same = std::visit(
        [&fresh](const auto& cached) {
            using Record = std::decay_t<decltype(cached)>;
            // get_if gives null when the fresh variant holds another record type, so a mismatch
            // counts as a change.
            const Record* pFresh = std::get_if<Record>(&fresh);
            return pFresh && sameBackgroundRecord(cached, *pFresh);
        },
        *m_pData);
    if (!same) return true;
    // A change in the secondary alone makes the whole holder rebuild, nested holder included.
    return m_pSecondary && m_pSecondary->isChanged();
}

void WzGsBackgroundProperties::display(WzGsBaseVectorizer& vectorizer, WzGsBackgroundOutput* pOutput,
                                       std::uint32_t flags)
{
    if (!(flags & kBackground)) return;
    const WzGsViewImpl* pView = vectorizer.boundView();
    // The wireframe and hidden modes of the view show no background.
    if (!pView || pView->mode1Option() || pView->mode2Option()) return;
    WzStaticRxObject<WzGiVisualStyleDataContainer> style;
    // When the view supplies no style data, neither style test applies and the background is
    // drawn.
    if (pView->visualStyleData(style))
    {
        // The style's display settings can switch backgrounds off; so does a
        // plain style (no lighting, no edges) while the drawing context is in
        // its alternative mode.
        if (!style.propertyFlag(25, 1)) return;
        const WzGiContext* pContext = pView->userGiContext();
        if (pContext && pContext->firstFlag() && style.value(2).asInt() == 0 && style.value(7).asInt() == 1) return;
    }
    // Holds for an empty holder and for one bound to an unknown kind.
    if (!m_pBackground || !m_pData) return;
    // The drawable may be null when it no longer opens; the cached record is passed as well.
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    m_pBackground->draw(vectorizer, pDrawable.get(), m_pData.get(), pOutput);
}

void WzGsBackgroundProperties::drawNested(WzGsBaseVectorizer& vectorizer, WzGiDrawable*,
                                          const WzGsBackgroundData* pData, WzGsBackgroundOutput* pOutput)
{
    // Addresses are compared, not contents. Suppose the lighting holder owns record A and its
    // nested holder owns B: called with A, the first matches and forwards A; in the nested holder
    // A is not B, so it goes on and draws B.
    if (pData && pData == m_pData.get())
    {
        if (m_pSecondary) m_pSecondary->drawNested(vectorizer, nullptr, pData, pOutput);
        return;
    }
    if (!m_pBackground || !m_pData) return;
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    m_pBackground->drawNested(vectorizer, pDrawable.get(), m_pData.get(), pOutput);
}
