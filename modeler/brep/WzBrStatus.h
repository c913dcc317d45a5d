#pragma once
// The status codes of the B-rep access interface: the message table's result
// codes it reports, and its own three walk and handle errors.

#include <cstdint>

#include "runtime/errors/WzResultCodes.h"

enum WzBrStatus : std::int32_t
{
    kWzBrOk = eOk,
    kWzBrWrongObjectType = eWrongObjectType,
    kWzBrUnrecoverable = eUnrecoverableErrors,
    kWzBrDegenerateGeometry = eDegenerateGeometry,
    kWzBrWrongSubentityType = eWrongSubentityType,
    // A traverser was not set to a first element.
    kWzBrNotSet = 3013,
    // A loop or edge that does not suit the walk, or a walk that never returns.
    kWzBrUnsuitable = 3020,
    // An operation on an empty handle or traverser.
    kWzBrEmptyHandle = 3021,
};
