#pragma once
// The weight (entities to draw) from which a block or an array smaller than
// a pixel is drawn as specks instead of whole, and a scope that puts another
// weight in force on the current thread, so that a light block can show what
// a heavy one does.

#include <cstdint>

// The weight in force on this thread.
std::uint64_t wzDbSpeckWeight() noexcept;

class WzDbSpeckWeightScope
{
public:
    static constexpr std::uint64_t kDefaultWeight = 4096;

    // A weight below 1 counts as 1.
    explicit WzDbSpeckWeightScope(std::uint64_t weight) noexcept;
    ~WzDbSpeckWeightScope();
    WzDbSpeckWeightScope(const WzDbSpeckWeightScope&) = delete;
    WzDbSpeckWeightScope& operator=(const WzDbSpeckWeightScope&) = delete;

private:
    std::uint64_t m_previous;
};
