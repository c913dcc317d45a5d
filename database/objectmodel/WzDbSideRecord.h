#pragma once
// A record of data few objects carry, held through a pointer that stays null
// until something is first set in it.

#include <memory>

namespace wzsiderecord
{
// The record, or a shared empty one when there is none.
template <class T> const T& recordOrEmpty(const std::unique_ptr<T>& pRecord) noexcept
{
    static const T none;
    return pRecord ? *pRecord : none;
}

// The record for a change, made when first needed.
template <class T> T& recordForChange(std::unique_ptr<T>& pRecord)
{
    if (!pRecord) pRecord = std::make_unique<T>();
    return *pRecord;
}
} // namespace wzsiderecord
