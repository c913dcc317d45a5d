#pragma once
// A block reference drawing a shared definition under its own placement
// (origin and unit axes; the scale is the definition's key).

#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gs/cache/blockref/WzGsReferencePlacement.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"

class WzGiDrawable;
class WzGsCullingVolume;
class WzGsBaseModel;
class WzGsUpdateContext;
class WzGsUpdateState;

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
    // Under the reference's whole transform (placement and scaling), which
    // the caller has not pushed.
    bool select(WzGsCacheVectorizer& vectorizer, WzGsSelectContext& context, bool testExtents,
                std::int32_t mode) override;
    // The shape is taken into the definition's space (the placement undone)
    // for the definition to answer.
    void spatialQuery(const WzSiShape& shape, const WzGeTolerance& tol, WzSiVisitor& visitor) override;
    bool isSharedReference() const override { return true; }
    void keepMetafilesForReuse() override;
    void releaseReuseMetafiles() override;

    // Brings the shared content up to date for the context's view and
    // answers what this reference covers with it (the world extents of the
    // content under the placement, its lineweight index and view
    // dependencies). A definition valid for the view is taken as it is;
    // else the block is recorded once more into it, in the definition's own
    // space: the vectorizer's transform without the placement.
    void update(WzGsUpdateContext& context, WzGsBaseModel& model, WzGiDrawable* pBlock, WzGeExtents3d& extents,
                std::int32_t& lineweight, std::uint32_t& aware);
    // The definition's recordings played under the placement, pushed as
    // the model transform and announced to the placement hook as a display's.
    void playAll(WzGsCacheVectorizer& vectorizer, std::int32_t displayType) override;

    // The content asked the vectorizer for its transform, or holds
    // unbounded lines, while it was recorded for the view: played under
    // another placement it would not be what the reference draws.
    bool placementSensitive(std::uint32_t viewIndex) const;
    // The last update found the content placement sensitive (as above,
    // answered while the definition was held).
    bool lastPlacementSensitive() const noexcept { return m_lastSensitive; }
    // The last update found the content nested too deep for where the
    // reference stands (drawn here it would be cut off at the vectorizer's
    // nesting limit), or cut off where it was recorded: it is not what the
    // reference draws, and the reference draws its contents itself.
    bool lastNestedTooDeep() const noexcept { return m_lastTooDeep; }
    // The last update met the definition built by a worker that waits,
    // through others, on this one (blocks inserting each other): nothing was
    // recorded or answered, and the reference draws its contents itself.
    bool lastUpdateYielded() const noexcept { return m_yielded; }
    // The last update recorded the definition and its build runs on without
    // the call (its list's nodes went to other workers): nothing was
    // answered, and what the reference covers reaches the state it was
    // drawn in only when those workers let go of the recording's states,
    // perhaps before the caller's drawing of the reference has ended.
    bool lastBuildOutlivedCall() const noexcept { return m_outlived; }

    WzGsSharedRefDefinition* definition() const noexcept { return m_definition.get(); }
    const WzGsReferencePlacement& placement() const noexcept { return m_placement; }
    // What the definition's content is played under. A mirrored placement
    // keeps its mirror in the content instead (recorded mirrored, as the
    // block's entities draw themselves mirrored), and places it turned.
    WzGeMatrix3d placementMatrix() const;
    // The scaling the content is recorded under: the key's, mirrored in x
    // for a mirrored placement.
    WzGeMatrix3d recordingScaling() const;
    // The reference's whole transform (placement and scaling) is this one,
    // within the sharing key's tolerance.
    bool placedBy(const WzGeMatrix3d& transform) const;
    // The placement's axes are left-handed.
    static bool isMirrored(const WzGsReferencePlacement& placement);
    // The definition's extents under this placement: moved when the axes
    // are the plain ones, else the box of the eight transformed corners.
    // False when the definition has none.
    bool placedExtents(WzGeExtents3d& extents) const;
    // The same for extents in the definition's space.
    bool placeExtents(const WzGeExtents3d& own, WzGeExtents3d& extents) const;
    // The same, except that contents turned off every coordinate axis are
    // measured by drawing them under the placement when the vectorizer
    // measures so (with its measuring flag set for the time when asked,
    // as the culling test asks). A measure the extents display's filter
    // left a recording out of gives way to the placed box.
    bool placeExtents(WzGsCacheVectorizer& vectorizer, const WzGeExtents3d& own, WzGeExtents3d& extents,
                      bool measuringFlag);
    // Who claims a definition (its owner): the culling test, for content
    // recorded wholly visible; a claimant for content wholly culled.
    enum Owner : std::uint32_t
    {
        kOwnedVisible = 1,
        kOwnedCulled = 2,
    };
    // A new reference under a vectorizer that culls: while no other thread
    // builds the definition, a definition valid for the view is claimed as
    // recorded wholly visible (one not valid yet is recorded through this
    // reference and admitted as it is); then only a reference that the
    // culling object finds on the claimed side (wholly inside for content
    // recorded visible, wholly outside for content culled) may play it: one
    // across the boundary draws its own. False without extents too.
    // (pVectorizer, when given, measures the reference's extents.)
    bool admittedByCulling(const WzGsCullingVolume* pCullingObject, const WzGsBaseModel* pModel,
                           std::uint32_t viewIndex, WzGsCacheVectorizer* pVectorizer = nullptr);
    bool aborted() const noexcept { return m_aborted; }
    void setAborted(bool aborted) noexcept { m_aborted = aborted; }

    // What the definition is recorded under, relative to the vectorizer's
    // transform (current): the key's scaling, unless the drawing needed the
    // view and the transform no longer places it where this reference
    // stands (then the placement taken off the transform); the identity when
    // the transform has no placement.
    WzGeMatrix3d definitionMatrix(const WzGeMatrix3d& current, bool viewDependent) const;
    // The release callback of the state a recording of the definition runs
    // under (argument: the reference). Shareable: the definition's results
    // for the view, placed, go to the context that owns the state. Not: the
    // parent state is not shareable either; a chain given up at this
    // reference (its node the root, marked) aborts the sharing (aborted()).
    static void sharedReferenceFinaliser(void* pReference, WzGsUpdateState& state);

private:
    ~WzGsSharedReferenceImpl() override = default;
    // The block recorded once more into the definition, in its own space,
    // under an update state of its own on a new node of the shared-reference
    // chain.
    void recordDefinition(WzGsUpdateContext& context, WzGsBaseModel& model, WzGiDrawable* pBlock);

    WzSmartPtr<WzGsSharedRefDefinition> m_definition;
    WzGsReferencePlacement m_placement;
    bool m_aborted = false;
    // The view index of the model the last recording was made for.
    std::uint32_t m_recordViewIndex = 0;
    bool m_lastSensitive = false;
    bool m_lastTooDeep = false;
    bool m_yielded = false;
    bool m_outlived = false;
};
