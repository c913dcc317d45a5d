#pragma once
// Hyperlinks of database objects: the link record and the class descriptors
// of the collection and of the protocol extension through which objects keep
// their hyperlinks (their operations belong to the symbol-table code).

#include <cstdint>

#include "runtime/WzRxClass.h"
#include "runtime/WzString.h"

class WzDbHyperlink
{
public:
    WzDbHyperlink() = default;
    WzDbHyperlink(const WzString& name, const WzString& description, const WzString& subLocation)
        : m_name(name), m_description(description), m_subLocation(subLocation) {}
    virtual ~WzDbHyperlink() = default;

    // The link target.
    const WzString& name() const noexcept { return m_name; }
    void setName(const WzString& name) { m_name = name; }
    const WzString& description() const noexcept { return m_description; }
    void setDescription(const WzString& description) { m_description = description; }
    // A place inside the target.
    const WzString& subLocation() const noexcept { return m_subLocation; }
    void setSubLocation(const WzString& subLocation) { m_subLocation = subLocation; }
    std::int32_t flags() const noexcept { return m_flags; }
    void setFlags(std::int32_t flags) noexcept { m_flags = flags; }

    // The description when there is one; else the name, followed by " - " and
    // the sub-location when there is one.
    WzString displayString() const;

private:
    WzString m_name;
    WzString m_description;
    WzString m_subLocation;
    std::int32_t m_flags = 0;
};

// The list of hyperlinks handed to callers (no creation function).
class WzDbHyperlinkCollection : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbHyperlinkCollection)
};

// The protocol extension through which objects read and store hyperlinks (no
// creation function; one static implementation object).
class WzDbEntityHyperlinkPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbEntityHyperlinkPE)
};
