#pragma once
// What the display pass of a view hands down the node tree: the vectorizer,
// the query shape of the container being displayed and three flags taken from
// the device; nested block references are dispatched to their own display.
// Also the marker object that recorded display lists use for nested content.

#include <cstdint>

#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGsNode;
class WzSiShape;

class WzGsBaseContext
{
public:
    virtual ~WzGsBaseContext() = default;
    virtual bool dispatchNested(WzGsNode& node) = 0;
    virtual bool hasFlag2() const = 0;
};

class WzGsDisplayContext : public WzGsBaseContext
{
public:
    enum Flags : std::uint32_t
    {
        kDeviceHighlightMarkers = 0x1,  // device flags 8 and 0x10
        kDeviceFlag4000 = 0x2,
        kDeviceDisplayAll = 0x4,
    };

    explicit WzGsDisplayContext(WzGsCacheVectorizer& vectorizer);

    bool dispatchNested(WzGsNode& node) override;
    bool hasFlag2() const override { return (m_flags & kDeviceFlag4000) != 0; }

    WzGsCacheVectorizer& vectorizer() const noexcept { return m_vectorizer; }
    std::uint32_t flags() const noexcept { return m_flags; }
    const WzSiShape* shape() const noexcept { return m_pShape; }
    void setShape(const WzSiShape* pShape) noexcept { m_pShape = pShape; }

private:
    const WzSiShape* m_pShape = nullptr;
    WzGsCacheVectorizer& m_vectorizer;
    std::uint32_t m_flags = 0;
};

// Displays one node of a container: with the vectorizer's display state bit 4
// for a model that marks long transactions, and highlighted with its branch
// for the time of the display when the container is highlighted as a whole.
void displayChild(WzGsDisplayContext& context, WzGsNode& container, WzGsNode& node);

// The marker of nested content in a recorded display list.
class WzGsNestedMetafile : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGsNestedMetafile)
};

WzRxObjectPtr wzGsCreateNestedMetafile();
