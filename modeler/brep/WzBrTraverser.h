#pragma once
// Base of the B-rep traversers: a walk state shared with the traverser's
// copies (next on one moves all), the path it was set through and the
// validation flag. Set a kind from its owner handle, then repeat get, work,
// next until done.

#include <cstdint>
#include <memory>

#include "modeler/brep/WzBrPath.h"
#include "modeler/brep/WzIBaseTraverser.h"

class WzBrEntity;
class WzIBrEntity;
class WzBrWalkState;
enum class WzBrWalkKind : std::uint8_t;

class WzBrTraverser
{
public:
    WzBrTraverser() = default;
    // Shares the walk state and copies the flag; the path starts empty.
    WzBrTraverser(const WzBrTraverser& source) noexcept
        : m_pState(source.m_pState), m_validationFlag(source.m_validationFlag)
    {
    }
    WzBrTraverser& operator=(const WzBrTraverser& source) noexcept
    {
        m_pState = source.m_pState;
        m_validationFlag = source.m_validationFlag;
        return *this;
    }
    virtual ~WzBrTraverser() = default;

    bool done() const;
    std::int32_t next();
    std::int32_t restart();
    bool isEqualTo(const WzBrTraverser& other) const;

    const WzBrPath& path() const noexcept { return m_path; }
    std::uint8_t validationFlag() const noexcept { return m_validationFlag; }

protected:
    explicit WzBrTraverser(WzBrWalkKind kind);
    // Throws 3021 without a walk state.
    WzBrWalkState& state() const;
    WzBrWalkState* statePtr() const noexcept;
    // The set step shared by the kinds: the owner's item must be of the
    // walk's owner kind (else 121); no first element gives failStatus.
    std::int32_t setFrom(const WzBrEntity& owner, std::int32_t failStatus);
    // Fills a handle with an item and this traverser's path and flag.
    void fill(WzBrEntity& handle, WzIBrEntity* pItem) const;
    void takeOrigin(const WzBrPath& path, std::uint8_t flag)
    {
        m_path = path;
        m_validationFlag = flag;
    }

private:
    std::shared_ptr<WzIBaseTraverser> m_pState;
    WzBrPath m_path;
    std::uint8_t m_validationFlag = 0;
};
