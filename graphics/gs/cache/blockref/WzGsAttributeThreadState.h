#pragma once
// The update state of a block reference's attribute section while a
// multithreaded regeneration runs: the attributes are updated under a child
// of the state the reference records under, holding the traits in force at
// the section's start and the transform and clip pushes made before it, so
// that a worker taking up one of them finds the level as it stood. Without a
// multithreaded run nothing is made and nothing changes.

#include "graphics/gs/cache/WzGsUpdateState.h"

class WzGsAttributeThreadState
{
public:
    explicit WzGsAttributeThreadState(WzGsUpdateContext& context) noexcept : m_context(context) {}
    // Every way out of the reference's recording drops the state.
    ~WzGsAttributeThreadState();
    WzGsAttributeThreadState(const WzGsAttributeThreadState&) = delete;
    WzGsAttributeThreadState& operator=(const WzGsAttributeThreadState&) = delete;

    // At the attribute section's start: a new child state of the current
    // one becomes current (one made before is dropped first).
    void begin();
    // The parent is current again, with what the attributes gathered, and
    // the vectorizer logs transform and clip pushes again (when it logged
    // them at the section's start).
    void drop();
    WzGsUpdateState* state() const noexcept { return m_state.get(); }

private:
    WzGsUpdateContext& m_context;
    WzGsUpdateStatePtr m_state;
    bool m_wasLogging = false;
};
