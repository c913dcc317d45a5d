#pragma once
// What a field evaluator reports its result through, and the result one
// request fills.

#include <cstdint>

#include "database/tablevalues/WzValue.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzFdFieldResult : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzFdFieldResult)

    // Copies the value; null marks the value unknown.
    virtual void setFieldValue(const WzValue* pValue) = 0;
    virtual void setEvaluationStatus(std::int32_t status, std::int32_t errorCode, const WzString& errorMessage) = 0;
};

// The result one initialisation or evaluation request fills; lives on its
// requester's stack.
class WzFdFieldResultImpl : public WzFdFieldResult
{
public:
    void addReference() override {}
    void releaseReference() override {}
    void setFieldValue(const WzValue* pValue) override;
    void setEvaluationStatus(std::int32_t status, std::int32_t errorCode, const WzString& errorMessage) override;

    WzFieldValue m_value;
    std::int32_t m_status = 1;
    std::int32_t m_errorCode = 0;
    WzString m_errorMessage;
};
