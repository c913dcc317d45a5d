#pragma once
// The database's audit record: names each object that an audit reports by
// its class and handle.

#include "database/audit/WzAuditInfo.h"

class WzDbObject;

class WzDbAuditInfo : public WzAuditInfo
{
public:
    using WzAuditInfo::reportError;
    // The object is named with describeObject.
    void reportError(const WzRxObject* pObject, const WzString& value, const WzString& validation,
                     const WzString& defaultValue) override;
};

// The class name immediately followed by the handle in upper-case hexadecimal
// between parentheses ("AcDbLine(2F)"); "Null" for no database object.
WzString describeObject(const WzRxObject* pObject);

class WzDbStub;
// How a host warning names an id: the description of its object when the id
// opens for read, else its handle text ("(2F)"; "(0)" for the null id).
WzString describeObjectOrHandle(WzDbStub* pId);
