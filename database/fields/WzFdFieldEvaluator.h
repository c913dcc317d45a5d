/*
 * Declares the abstract interface that loaders hand out and that prepares, compiles, evaluates and
 * formats a field.
 */
#pragma once
// An evaluator of field codes; the evaluator component implements it.

#include <cstdint>

#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbField;
class WzFdFieldResult;

class WzFdFieldEvaluator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzFdFieldEvaluator)

    virtual void initialize(WzDbField* pField) = 0;
    virtual WzResult compile(WzDbField* pField, WzDbDatabase* pDb, WzFdFieldResult* pResult) = 0;
    virtual WzResult evaluate(WzDbField* pField, std::int32_t context, WzDbDatabase* pDb, WzFdFieldResult* pResult) = 0;
    // The text comes back through the reference; the return value carries only the result code.
    virtual WzResult format(WzDbField* pField, WzString& text) = 0;
};
