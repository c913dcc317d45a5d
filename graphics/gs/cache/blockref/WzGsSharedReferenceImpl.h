#pragma once
// A block reference drawing a shared definition under its own placement
// (origin and unit axes; the scale is the definition's key).

#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gs/cache/blockref/WzGsReferencePlacement.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"

class WzGsSharedReferenceImpl : public WzGsBlockReferenceNodeImpl
{
public:
    WzGsSharedReferenceImpl(WzSmartPtr<WzGsSharedRefDefinition> definition, const WzGsReferencePlacement& placement);

    // With a view the reference stays usable unless the definition's word
    // for the view is set and depends on the mask; without a view, or when
    // it depends, the definition is let go and the holder replaces this.
    bool invalidate(WzGsContainerNode* pContainer, WzGsViewImpl* pView, std::uint32_t mask) override;
    bool destroySubitems() override;
    bool destroyNodes() override { return destroySubitems(); }
    WzGsEntityNode* firstEntity() const override { return m_definition ? m_definition->firstEntity() : nullptr; }
    void display(WzGsDisplayContext& context, bool highlighted) override;
    bool select(WzGsCacheVectorizer& vectorizer, bool testExtents) override;
    bool isSharedReference() const override { return true; }
    void keepMetafilesForReuse() override;
    void releaseReuseMetafiles() override;

    WzGsSharedRefDefinition* definition() const noexcept { return m_definition.get(); }
    const WzGsReferencePlacement& placement() const noexcept { return m_placement; }
    WzGeMatrix3d placementMatrix() const { return m_placement.matrix(); }
    // The definition's extents under this placement: moved when the axes
    // are the plain ones, else the box of the eight transformed corners.
    // False when the definition has none.
    bool placedExtents(WzGeExtents3d& extents) const;
    bool aborted() const noexcept { return m_aborted; }
    void setAborted(bool aborted) noexcept { m_aborted = aborted; }

private:
    ~WzGsSharedReferenceImpl() override = default;

    WzSmartPtr<WzGsSharedRefDefinition> m_definition;
    WzGsReferencePlacement m_placement;
    bool m_aborted = false;
};
