/*
 * Records pushes and pops of transforms and clips as a sequence of codes, with matrices and clip
 * records kept in separate lists. A push code carries no index: the n-th push of a kind owns the
 * n-th entry of its list, so codes and lists must change together. Replay walks the codes forward
 * with one cursor per list, while unwinding needs the codes alone and walks them backward.
 */
#include "graphics/gs/vectorizer/WzGsTransformClipLog.h"

#include "gi/WzGiGeometry.h"
#include "runtime/errors/WzError.h"

namespace
{
// The record as logged: every field of the pushed record (this record has no
// flag that a copy must drop).
std::unique_ptr<WzGsLoggedClip> copyLoggedClip(const WzGiClipBoundary& boundary,
                                               const WzGiAbstractClipBoundary* pAbstract)
{
    auto p = std::make_unique<WzGsLoggedClip>();
    p->boundary = boundary;
    if (pAbstract) p->abstractBoundary = pAbstract->clone();
    return p;
}

// Removes the last code equal to `code`, searching back from before `end`.
void dropNearestEarlier(std::vector<std::uint32_t>& codes, std::uint32_t code)
{
    for (std::size_t i = codes.size(); i-- > 0;)
        if (codes[i] == code)
        {
            codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}
}  // namespace

WzGsTransformClipLog::WzGsTransformClipLog(const WzGsTransformClipLog& source)
    : m_codes(source.m_codes), m_matrices(source.m_matrices)
{
    std::lock_guard<std::mutex> guard(source.m_clipLock);
    m_clips.reserve(source.m_clips.size());
    // With no abstract boundary in the copied record, the copy replays its clips through the
    // one-argument pushClipBoundary.
    for (const auto& p : source.m_clips) m_clips.push_back(copyLoggedClip(p->boundary, nullptr));
}

void WzGsTransformClipLog::pushTransform(const WzGeMatrix3d& xfm)
{
    m_codes.push_back(kPushTransform);
    m_matrices.push_back(xfm);
}

void WzGsTransformClipLog::popTransform()
{
    // Only a push that is the very last code can cancel out. After codes 0, 2 a transform pop is
    // logged instead, giving 0, 2, 1, and the matrix stays because replay still has to push it.
    if (!m_codes.empty() && m_codes.back() == kPushTransform && !m_matrices.empty())
    {
        m_codes.pop_back();
        m_matrices.pop_back();
        return;
    }
    m_codes.push_back(kPopTransform);
}

void WzGsTransformClipLog::pushClip(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract)
{
    // The record is built before the lock is taken, so the lock covers just the two appends.
    auto p = copyLoggedClip(boundary, pAbstract);
    std::lock_guard<std::mutex> guard(m_clipLock);
    m_codes.push_back(kPushClip);
    m_clips.push_back(std::move(p));
}

void WzGsTransformClipLog::popClip()
{
    std::lock_guard<std::mutex> guard(m_clipLock);
    if (!m_codes.empty() && m_codes.back() == kPushClip && !m_clips.empty())
    {
        m_codes.pop_back();
        m_clips.pop_back();
        return;
    }
    m_codes.push_back(kPopClip);
}

void WzGsTransformClipLog::replay(WzGiWorldGeometry& target) const
{
    std::size_t matrix = 0;
    std::size_t clip = 0;
    for (const std::uint32_t code : m_codes)
    {
        switch (code)
        {
        case kPushTransform:
            if (matrix >= m_matrices.size()) throw WzError_InvalidIndex();
            target.pushModelTransform(m_matrices[matrix++]);
            break;
        case kPopTransform:
            target.popModelTransform();
            break;
        case kPushClip:
        {
            WzGsLoggedClip* p = nullptr;
            {
                // The lock covers the lookup and is released before the target is called.
                std::lock_guard<std::mutex> guard(m_clipLock);
                if (clip >= m_clips.size()) throw WzError_InvalidIndex();
                p = m_clips[clip++].get();
            }
            if (p->abstractBoundary)
                target.pushClipBoundary(&p->boundary, p->abstractBoundary.get());
            else
                target.pushClipBoundary(&p->boundary);
            break;
        }
        case kPopClip:
            target.popClipBoundary();
            break;
        default:
            break;
        }
    }
}

void WzGsTransformClipLog::unwind(WzGiWorldGeometry& target) const
{
    std::vector<std::uint32_t> codes;
    {
        // Works on a copy, because matched pushes are struck out along the way and the log itself
        // must stay replayable.
        std::lock_guard<std::mutex> guard(m_clipLock);
        codes = m_codes;
    }
    while (!codes.empty())
    {
        const std::uint32_t code = codes.back();
        codes.pop_back();
        switch (code)
        {
        case kPushTransform:
            target.popModelTransform();
            break;
        case kPushClip:
            target.popClipBoundary();
            break;
        case kPopTransform:
            // The target has already seen this pop, so the matching push must not be popped again.
            // Codes 0, 2, 1 lose the 0 here and leave 2, which ends in a single popClipBoundary
            // call.
            dropNearestEarlier(codes, kPushTransform);
            break;
        case kPopClip:
            dropNearestEarlier(codes, kPushClip);
            break;
        default:
            break;
        }
    }
}
