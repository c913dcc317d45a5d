#pragma once
// What the images of one perspective preprocessor share: the thread count
// their resampling may use, settled on first demand.

#include <cstdint>

#include "runtime/objects/WzRxObject.h"

class WzGiPerspectivePreprocessorContext : public WzRxObject
{
public:
    // No thread-pool service is registered in this system, so the count
    // settles at 1 and every image is computed in one pass.
    void lookUpThreadPool() noexcept
    {
        if (m_threadCount == 0) m_threadCount = 1;
    }
    // 0 until looked up.
    std::uint32_t threadCount() const noexcept { return m_threadCount; }

private:
    std::uint32_t m_threadCount = 0;
};

using WzGiPerspectivePreprocessorContextPtr = WzSmartPtr<WzGiPerspectivePreprocessorContext>;
