#pragma once
// Extents by drawing measure text and shapes with the fonts of the entity's
// database: the library that owns the fonts lends a drawing context bound to
// a database for one measurement. While none is lent the calculator's own
// default context measures, and text then has no extent.

class WzDbDatabase;
class WzGiContext;

class WzDbExtentsContextLender
{
public:
    using Use = void (*)(WzGiContext& context, void* pUser);
    virtual ~WzDbExtentsContextLender() = default;
    // Calls use with a drawing context bound to the database (null: none)
    // that lives for this call only.
    virtual void lend(WzDbDatabase* pDb, Use use, void* pUser) const = 0;
};

// The lender in use, or null.
const WzDbExtentsContextLender* extentsContextLender() noexcept;
// Registers a lender (null: none); the previous one is returned.
const WzDbExtentsContextLender* setExtentsContextLender(const WzDbExtentsContextLender* pLender) noexcept;
