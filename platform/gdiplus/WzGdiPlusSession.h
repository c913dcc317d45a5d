#pragma once
// GDI+ is started while at least one session lives and shut down with the
// last one, so each user of the library holds a session for as long as it
// draws. Kept in the header so that only the code that draws links the
// library.

#include <mutex>

#include "platform/gdiplus/WzGdiPlus.h"

namespace wz::gdiplus {

struct SessionState
{
    std::mutex mutex;
    int users = 0;
    std::uintptr_t token = 0;
};

inline SessionState& sessionState()
{
    static SessionState state;
    return state;
}

class Session
{
public:
    Session()
    {
        SessionState& state = sessionState();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.users == 0)
        {
            GdiplusStartupInput input{1, nullptr, 0, 0};
            GdiplusStartupOutput output{};
            m_status = GdiplusStartup(&state.token, &input, &output);
            if (m_status != WzGdipOk)
                return;
        }
        m_status = WzGdipOk;
        ++state.users;
    }
    ~Session()
    {
        if (m_status != WzGdipOk)
            return;
        SessionState& state = sessionState();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (--state.users == 0)
            GdiplusShutdown(state.token);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The status of the start-up (0 when GDI+ is running).
    GpStatus status() const noexcept { return m_status; }
    bool ok() const noexcept { return m_status == WzGdipOk; }

private:
    GpStatus m_status = WzGdipGenericError;
};

// Sessions alive in the process (for checks that nothing is left running).
inline int liveSessions()
{
    SessionState& state = sessionState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.users;
}

} // namespace wz::gdiplus
