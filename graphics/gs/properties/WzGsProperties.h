#pragma once
// Holders of what a view shows besides its drawables (the viewport's
// background, visual style, render environment and render settings): each is
// refreshed from a drawable for a view and draws its part into the view's
// vectorizer. Only the interface the views use is declared here.

#include <cstdint>

#include "runtime/WzRxObject.h"

class WzGiDrawable;
class WzGsBaseVectorizer;
class WzGsViewImpl;

class WzGsProperties : public WzRxObject
{
public:
    // Kinds of holder, also the bits that select them.
    enum Kind : std::uint32_t
    {
        kViewport = 1,
        kBackground = 2,
        kVisualStyle = 4,
        kRenderEnvironment = 8,
        kRenderSettings = 16,
    };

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
    virtual void display(WzGsBaseVectorizer& vectorizer, WzRxObject* pBackgroundOutput, std::uint32_t flags) = 0;
    // Draws itself into a view's vectorizer when the vectorizer asks (a flag
    // and the kinds of holder to draw); holders that draw nothing there keep
    // this.
    virtual void drawInto(WzGsBaseVectorizer& /*vectorizer*/, bool /*flag*/, std::uint32_t /*kinds*/) {}
};

using WzGsPropertiesPtr = WzSmartPtr<WzGsProperties>;
