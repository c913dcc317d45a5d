// The object-id accessors of result buffers live with the database: ids and
// the handle map are database types.

#include "runtime/values/WzResBuf.h"

#include "runtime/values/WzDbObjectId.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzResultCodes.h"

namespace {

bool keepsObjectId(std::int32_t code) noexcept
{
    return code == WzResBuf::kDxfEntityName || code == WzResBuf::kDxfHardEntityName ||
           code == WzResBuf::kRtEntityName;
}

} // namespace

void WzResBuf::setObjectId(const WzDbObjectId& id)
{
    if (keepsObjectId(typeCode()))
        setEntityName(id.stub());
    else
        setHandleValue(id.handleRef().value());
}

WzDbObjectId WzResBuf::objectId(WzDbDatabase* pDb) const
{
    if (keepsObjectId(typeCode()))
        return WzDbObjectId(entityName());
    if (!pDb)
        throw WzError(eNoDatabase);
    return pDb->objectIdForHandle(WzDbHandle(handleValue()), false);
}
