#pragma once
// The dashes the stroke caches of one database hold together. One hatch is
// bounded by MAXHATCHDENSITY; a drawing of many small hatches could still
// keep a million dashes for each, so their sum is bounded too.

#include <cstdint>
#include <memory>

class WzDbDatabase;

struct WzDbHatchDashBudget
{
    static constexpr std::uint64_t kDashes = 10000000;
    std::uint64_t held = 0;
    // Whether a hatch filled for want of budget was told (once per drawing).
    bool told = false;
    std::uint64_t remaining() const { return held >= kDashes ? 0 : kDashes - held; }
};

// The budget of the database's stroke caches, made on first need; null
// without a database.
std::shared_ptr<WzDbHatchDashBudget> wzHatchDashBudget(WzDbDatabase* pDb);

// The dashes one stroke cache holds of a budget, given back when the cache
// is emptied or goes. A copy holds nothing: the dashes stay charged once.
class WzDbHatchDashCharge
{
public:
    WzDbHatchDashCharge() = default;
    WzDbHatchDashCharge(const WzDbHatchDashCharge&) noexcept {}
    WzDbHatchDashCharge& operator=(const WzDbHatchDashCharge& other) noexcept
    {
        if (this != &other) release();
        return *this;
    }
    ~WzDbHatchDashCharge() { release(); }
    void charge(const std::shared_ptr<WzDbHatchDashBudget>& pBudget, std::uint64_t dashes) noexcept
    {
        release();
        if (!pBudget) return;
        m_pBudget = pBudget;
        m_dashes = dashes;
        pBudget->held += dashes;
    }
    void release() noexcept
    {
        if (m_pBudget) m_pBudget->held -= m_dashes < m_pBudget->held ? m_dashes : m_pBudget->held;
        m_pBudget.reset();
        m_dashes = 0;
    }
    std::uint64_t dashes() const { return m_dashes; }

private:
    std::shared_ptr<WzDbHatchDashBudget> m_pBudget;
    std::uint64_t m_dashes = 0;
};
