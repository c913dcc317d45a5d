#pragma once
// The byte stream the reading library reads from: what is left, a read of at
// most that much, and a seek from the start, the current position or the end.

#include <cstddef>
#include <cstdint>

namespace DwfKit {

class DwfKitInputStream
{
public:
    virtual ~DwfKitInputStream() = default;

    virtual std::uint64_t available() = 0;
    // Reads at most nBytes; returns the count read.
    virtual std::size_t read(void* pBuffer, std::size_t nBytes) = 0;
    // Origins 0 start, 1 current position, 2 end; returns the stream's answer.
    virtual std::uint64_t seek(std::int32_t origin, std::int32_t offset) = 0;
};

} // namespace DwfKit
