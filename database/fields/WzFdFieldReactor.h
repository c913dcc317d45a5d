#pragma once
// Told before and after the field engine evaluates a set of fields.

#include <cstdint>

#include "runtime/objects/WzRxClass.h"

class WzDbDatabase;

class WzFdFieldReactor : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzFdFieldReactor)

    virtual void beginEvaluateFields(std::int32_t context, WzDbDatabase* pDb) = 0;
    virtual void endEvaluateFields(std::int32_t context, WzDbDatabase* pDb) = 0;
};
