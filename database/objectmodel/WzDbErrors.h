#pragma once
// Errors that name the object they concern.

#include "runtime/values/WzDbObjectId.h"
#include "runtime/errors/WzError.h"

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

// Undo or an aborted transaction met a whole-state record of an object whose
// class does not file its whole state (WzDbObject::filesWholeState), or a
// record of an object that refused to open for write: the object keeps its
// changes. Code 3 "Not implemented yet", naming the first
// such object; thrown once the replay has gone back to its mark.
class WzError_StateNotRestored : public WzError_WithId
{
public:
    WzError_StateNotRestored(const WzDbObjectId& id, const WzString& className)
        : WzError_WithId(eNotImplementedYet, id, className)
    {
    }
};

// A notification whose receiver fails must not stop what it reports (an
// object leaving memory, a database going away). The caller catches the
// failure and passes it here: it is counted, and reported as a warning to the
// database's host services when there are some. Call from inside a catch block.
void wzDbReportNotificationFailure(const WzDbDatabase* pDb) noexcept;
// Failures passed to wzDbReportNotificationFailure since the process started.
std::uint64_t wzDbNotificationFailureCount() noexcept;
