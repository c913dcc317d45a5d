#pragma once
// Holders of what a view shows besides its drawables (the viewport's
// background, visual style, render environment and render settings): each is
// refreshed from a drawable for a view and draws its part into the view's
// vectorizer. A holder remembers the drawable it was made from, by id when the
// drawable lives in a database, so that it can open it again and compare.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "gi/WzGiDrawable.h"
#include "runtime/objects/WzRxClass.h"

class WzGiContext;
class WzGsBackgroundOutput;
class WzGsBaseVectorizer;
class WzGsViewImpl;

class WzGsProperties : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGsProperties)

    // Kinds of holder, also the bits that select them.
    enum Kind : std::uint32_t
    {
        kViewport = 1,
        kBackground = 2,
        kVisualStyle = 4,
        kRenderEnvironment = 8,
        kRenderSettings = 16,
    };

    // Opens an id into a drawable in place of the drawing context.
    using OpenCallback = WzGiDrawablePtr (*)(WzDbObjectId id);

    virtual std::uint32_t propertyType() const = 0;
    // The holder of one kind inside this one (null when none).
    virtual WzSmartPtr<WzGsProperties> propertiesForType(std::uint32_t /*kind*/) const
    {
        return WzSmartPtr<WzGsProperties>();
    }
    // Refreshes from a drawable (a database viewport or the view's transient
    // drawable) for the view, for the kinds selected.
    virtual void update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags) = 0;
    // Draws its part into the vectorizer; the background output may be null.
    virtual void display(WzGsBaseVectorizer& vectorizer, WzGsBackgroundOutput* pOutput, std::uint32_t flags) = 0;
    // Draws itself into a view's vectorizer when the vectorizer asks (a flag
    // and the kinds of holder to draw); holders that draw nothing there keep
    // this.
    virtual void drawInto(WzGsBaseVectorizer& /*vectorizer*/, bool /*flag*/, std::uint32_t /*kinds*/) {}

    // Binds the holder to a drawable: by id when it is persistent, else by
    // pointer (held). Null forgets the drawable and the context.
    void setUnderlyingDrawable(WzGiDrawable* pDrawable, WzGiContext* pContext);
    // Whether the holder was last set from another drawable.
    bool isUnderlyingDrawableChanged(const WzGiDrawable* pDrawable) const noexcept
    {
        return pDrawable != m_pSourceDrawable;
    }
    bool isUnderlyingDrawableValid() const noexcept
    {
        return m_pSourceDrawable && (m_underlyingIsId ? !m_underlyingId.isNull() : static_cast<bool>(m_pUnderlying));
    }
    WzDbObjectId underlyingDrawableId() const noexcept { return m_underlyingIsId ? m_underlyingId : WzDbObjectId(); }
    // The drawable the holder was set from, opened again when it is held by
    // id; null when it no longer opens or nothing can open it.
    WzGiDrawablePtr underlyingDrawable() const;
    // The drawable type the drawable reported when it was bound (-1 before).
    std::int32_t underlyingDrawableType() const noexcept { return m_drawableType; }
    WzGiContext* drawingContext() const noexcept { return m_pContext; }
    // Ids are opened through the callback instead of the drawing context
    // (null: through the context again).
    void setOpenCallback(OpenCallback callback) noexcept { m_openCallback = callback; }
    OpenCallback openCallback() const noexcept { return m_openCallback; }

protected:
    WzGsProperties() = default;
    // The refresh the holders of one object share, for the holder's own kind:
    // a copy made from another drawable, or one that no longer matches its
    // drawable, is dropped; without a copy the holder is bound to the drawable
    // (with the view's drawing context), and true tells the caller to build
    // the copy from it.
    bool beginRefresh(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags);
    // What beginRefresh asks of a holder that keeps a copy.
    virtual bool hasCopy() const { return false; }
    virtual bool isChanged() const { return true; }
    virtual void freeCopy() {}
    // An id through the open callback when one is set, else through the
    // context; null when neither opens it.
    WzGiDrawablePtr openThrough(WzGiContext* pContext, WzDbObjectId id) const;

private:
    WzGiDrawablePtr m_pUnderlying;
    WzDbObjectId m_underlyingId;
    const WzGiDrawable* m_pSourceDrawable = nullptr;
    WzGiContext* m_pContext = nullptr;
    OpenCallback m_openCallback = nullptr;
    bool m_underlyingIsId = false;
    std::int32_t m_drawableType = -1;
};

using WzGsPropertiesPtr = WzSmartPtr<WzGsProperties>;

// A new holder of the class registered under the name: WzError 255 when no
// class of that name is registered or it makes nothing, the not-that-kind-of-
// class error when it makes something that is not a holder.
WzGsPropertiesPtr wzGsCreateProperties(const char16_t* className);

// The traits the drawable fills into a fresh object of T's registered class:
// WzError 255 when T is not registered or makes nothing.
template <class T>
WzSmartPtr<T> wzGsCollectTraits(WzGiDrawable& drawable)
{
    WzSmartPtr<T> pTraits = createInstance<T>();
    if (!pTraits) rxThrowNotInitialized();
    drawable.setAttributes(pTraits.get());
    return pTraits;
}
