#include "graphics/gs/cache/blockref/WzGsAttributeThreadState.h"

#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"

WzGsAttributeThreadState::~WzGsAttributeThreadState()
{
    try
    {
        drop();
    }
    catch (...)
    {
        // Only the merge of the results can fail (no memory); the parent is
        // current again before it runs.
    }
}

void WzGsAttributeThreadState::begin()
{
    if (!m_context.root().mtContext()) return;
    drop();
    auto state = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(m_context));
    m_context.takeStateTraits(*state);
    m_wasLogging = m_context.vectorizer().isRecording();
    // The transfer hands the vectorizer's log to the new state.
    m_context.setCurrentState(state.get(), true);
    m_context.vectorizer().setRecording(false);
    m_state = std::move(state);
}

void WzGsAttributeThreadState::drop()
{
    if (!m_state) return;
    const WzGsUpdateStatePtr state = std::move(m_state);
    WzGsUpdateState* pParent = state->parent();
    WzGsCacheVectorizer& vect = m_context.vectorizer();
    // The transfer gives the log back to the vectorizer.
    m_context.setCurrentState(pParent, true);
    // A log started here would hold pops of pushes it never saw.
    vect.setGsFlags(WzGsCacheVectorizer::kRecordTransformClip, m_wasLogging);
    // What the attributes produced counts for the reference's level, as it
    // does when they are updated under that level itself.
    if (pParent) pParent->mergeResults(state->extents(), state->maxLineweightIndex(), state->awareFlags());
    if (!state->isShareable() && pParent) pParent->setShareable(false);
}
