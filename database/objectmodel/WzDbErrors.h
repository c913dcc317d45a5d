#pragma once
// Errors that name the object they concern.

#include "database/objectmodel/WzDbObjectId.h"
#include "runtime/WzError.h"

// Context of an error about one object: its text is the code's message, then
// ": <", the name (or "object"), "> (", the handle in upper-case hexadecimal, ")".
class WzErrorContextWithId : public WzErrorContext
{
public:
    WzErrorContextWithId() = default;
    // The handle is copied from the id's stub now.
    void init(const WzDbObjectId& id, WzResult code, const WzString& name);
    WzString description() const override;
    WzResult code() const override { return m_code; }
    const WzDbObjectId& id() const noexcept { return m_id; }

private:
    WzDbObjectId m_id;
    WzString m_name;
    WzDbHandle m_handle;
    WzResult m_code = 0;
};

class WzError_WithId : public WzError
{
public:
    WzError_WithId(WzResult code, const WzDbObjectId& id, const WzString& name);
    // The id the error names.
    WzDbObjectId objectId() const;
};
