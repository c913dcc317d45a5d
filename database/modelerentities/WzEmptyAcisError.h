#pragma once
// A modeler-geometry entity whose model is empty was written where empty
// models are not allowed (a file, unless the host's
// "AllowSavingEmptyAcisObjects" is on): code 207, naming the entity.

#include "runtime/errors/WzError.h"
#include "runtime/values/WzDbObjectId.h"

class WzEmptyAcisError : public WzError
{
public:
    explicit WzEmptyAcisError(const WzDbObjectId& entityId);
    const WzDbObjectId& entityId() const noexcept { return m_entityId; }

private:
    WzDbObjectId m_entityId;
};
