#pragma once
// What a B-rep error knows: its status. Its text is "BREP error <status>",
// its result code "Invalid input".

#include <cstdint>

#include "runtime/errors/WzError.h"

class WzBrErrorContext : public WzErrorContext
{
public:
    explicit WzBrErrorContext(std::int32_t status) noexcept : m_status(status) {}
    WzString description() const override;
    WzResult code() const override { return eInvalidInput; }
    std::int32_t status() const noexcept { return m_status; }

private:
    std::int32_t m_status;
};
