#pragma once
// The log of the model transforms and clip boundaries a vectorizer pushed and
// popped while drawing one level of nesting. Replaying it on a vectorizer's
// world geometry brings that vectorizer into the level; unwinding it brings it
// back out. A push directly followed by its pop cancels out in the log.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiClipBoundary.h"

class WzGiWorldGeometry;

// A clip boundary pushed while recording, with the copy of its abstract form
// when one was given.
struct WzGsLoggedClip
{
    WzGiClipBoundary boundary;
    std::unique_ptr<WzGiAbstractClipBoundary> abstractBoundary;
};

class WzGsTransformClipLog
{
public:
    enum Code : std::uint32_t
    {
        kPushTransform = 0,
        kPopTransform = 1,
        kPushClip = 2,
        kPopClip = 3,
    };

    WzGsTransformClipLog() = default;
    // Copies codes and matrices, and each clip record without its abstract
    // boundary.
    WzGsTransformClipLog(const WzGsTransformClipLog& source);
    WzGsTransformClipLog& operator=(const WzGsTransformClipLog&) = delete;

    void pushTransform(const WzGeMatrix3d& xfm);
    void popTransform();
    void pushClip(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract);
    void popClip();

    // Pushes and pops everything logged, in order, on the target.
    // WzError_InvalidIndex when a code has no matrix or clip record left.
    void replay(WzGiWorldGeometry& target) const;
    // Undoes on the target what is still pushed, last first.
    void unwind(WzGiWorldGeometry& target) const;

    bool isEmpty() const noexcept { return m_codes.empty(); }
    const std::vector<std::uint32_t>& codes() const noexcept { return m_codes; }
    const std::vector<WzGeMatrix3d>& matrices() const noexcept { return m_matrices; }
    std::size_t clipCount() const noexcept { return m_clips.size(); }
    const WzGsLoggedClip& clip(std::size_t i) const { return *m_clips.at(i); }

private:
    std::vector<std::uint32_t> m_codes;
    std::vector<WzGeMatrix3d> m_matrices;
    std::vector<std::unique_ptr<WzGsLoggedClip>> m_clips;
    mutable std::mutex m_clipLock;
};

using WzGsTransformClipLogPtr = std::unique_ptr<WzGsTransformClipLog>;
