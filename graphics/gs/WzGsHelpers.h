#pragma once
// Small operations shared by the device, the view and the model: saturating
// conversions to device integers, the standard lineweight index and the slot
// manager that numbers views.

#include <cstdint>
#include <vector>

class WzGeMatrix3d;

// Nearest integer, halves away from zero, saturating at the 32-bit limits;
// NaN gives 0.
std::int32_t gsRoundToInt(double value) noexcept;
// Floor and ceiling, saturating the same way.
std::int32_t gsFloorToInt(double value) noexcept;
std::int32_t gsCeilToInt(double value) noexcept;

// The inverse of a full 4x4 matrix, its perspective row included (the
// matrix class inverts only the affine part); false when it is singular.
bool gsInverse4(const WzGeMatrix3d& m, WzGeMatrix3d& inverse) noexcept;
// The matrix divides by w: its bottom row is not exactly (0, 0, 0, 1).
bool gsHasPerspectiveRow(const WzGeMatrix3d& m) noexcept;

// Index of a lineweight (hundredths of a millimetre) in the 24 standard
// lineweights; 0 for any other value.
std::int32_t lineweightIndex(std::int32_t lineweight) noexcept;
// The standard lineweights, index 0 to 23.
extern const std::int32_t kGsStandardLineweights[24];

// Hands out small ids: the most recently freed id first, else the next
// unused one (from 0).
class WzSlotManager
{
public:
    std::uint32_t allocate()
    {
        if (m_free.empty()) return m_next++;
        const std::uint32_t id = m_free.back();
        m_free.pop_back();
        return id;
    }
    // Only the topmost id lowers the counter; freed ids below it wait in the list.
    void release(std::uint32_t id)
    {
        if (id + 1 == m_next)
            --m_next;
        else
            m_free.push_back(id);
    }
    bool isValid(std::uint32_t id) const
    {
        if (id >= m_next) return false;
        for (std::uint32_t f : m_free)
            if (f == id) return false;
        return true;
    }
    std::uint32_t next() const noexcept { return m_next; }
    const std::vector<std::uint32_t>& freeList() const noexcept { return m_free; }

private:
    std::vector<std::uint32_t> m_free;
    std::uint32_t m_next = 0;
};
