/*
 * Sets up a display context from the device behind the vectorizer's view and plays a container's
 * children through it. Each child passes through displayChild, which picks the vectorizer's
 * display state for long transactions, then through displayHighlighted, which may lend the node a
 * highlight while it draws. Both put back what they changed, so siblings start from the same
 * state.
 */
#include "graphics/gs/cache/WzGsDisplayContext.h"

#include "graphics/gs/WzGsFlags.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"

namespace
{
// The node of an entity in the work set of a long transaction.
constexpr std::uint32_t kNodeInWorkSet = 0x200;
constexpr std::uint32_t kModelLongTransaction = 0x1;

void displayHighlighted(WzGsDisplayContext& context, WzGsNode& node, bool highlightForDisplay)
{
    // A node already highlighted takes this path too, since the cleanup below would otherwise
    // strip a highlight it owned before. Exceptions from here reach the caller.
    if (!highlightForDisplay || node.isHighlighted())
    {
        node.display(context);
        return;
    }
    node.highlight(true, true);
    try
    {
        node.display(context);
    }
    catch (...)
    {
        // The highlight is only for this display; a failed display leaves
        // the node as it was and the other children are still shown.
        node.highlight(false, true);
        return;
    }
    node.highlight(false, true);
}
}  // namespace

WzGsDisplayContext::WzGsDisplayContext(WzGsCacheVectorizer& vectorizer) : m_vectorizer(vectorizer)
{
    const WzGsViewImpl* pView = vectorizer.cacheView();
    const WzGsBaseVectorizeDevice* pDevice = pView ? pView->device() : nullptr;
    // Without a view or device no flag is added.
    if (!pDevice) return;
    const std::uint32_t dev = pDevice->flags();
    // Both device bits are needed; one alone sets nothing.
    if ((dev & kGsDeviceRedrawsHighlight) && (dev & kGsDeviceRedrawsMarkers)) m_flags |= kDeviceHighlightMarkers;
    if (dev & kGsDeviceDisplayContextFlag2) m_flags |= kDeviceFlag4000;
    if (dev & kGsDeviceDisplayAll) m_flags |= kDeviceDisplayAll;
}

// The result is constant and tells nothing about what the node drew.
bool WzGsDisplayContext::dispatchNested(WzGsNode& node)
{
    node.displayNested(*this);
    return true;
}

void displayChild(WzGsDisplayContext& context, WzGsNode& container, WzGsNode& node)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    const bool highlightForDisplay = (container.flags() & WzGsNode::kHighlightedAll) &&
                                     (vect.gsFlags() & WzGsCacheVectorizer::kHighlightAll);
    const auto* pModel = static_cast<const WzGsBaseModel*>(container.model());
    // During a long transaction, only children outside the work set go on to the changed display
    // state below.
    if (!pModel || !(pModel->modelFlags() & kModelLongTransaction) || (node.flags() & kNodeInWorkSet))
    {
        displayHighlighted(context, node, highlightForDisplay);
        return;
    }
    const std::uint32_t saved = vect.displayState();
    vect.setDisplayState(saved | WzGsCacheVectorizer::kDisplayHighlightDevice);
    try
    {
        displayHighlighted(context, node, highlightForDisplay);
    }
    catch (...)
    {
        vect.setDisplayState(saved);
        throw;
    }
    // Restoring the saved word, not clearing the bit, keeps it set for an enclosing container that
    // had already set it.
    vect.setDisplayState(saved);
}

WzRxObjectPtr wzGsCreateNestedMetafile() { return rxCreateCounted<WzGsNestedMetafile>(); }
