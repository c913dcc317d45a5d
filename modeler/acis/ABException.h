#pragma once
// The exception of the ACIS token streams and records: one code, thrown by
// value. The model file turns it into a failed read.

#include <cstdint>

namespace ACIS
{
enum ABCode : std::int32_t
{
    kAbCannotCreate = 1, // an object could not be made
    kAbBadToken = 2,     // an unexpected or malformed token, a length or depth beyond its bound
    kAbUnsupported = 3,  // an operation the stream does not do
    kAbWrongLink = 4,    // an attribute linked where it must not be
    kAbNoGeometry = 5,   // a geometry operation not available
    kAbUnresolved = 6,   // a reference that does not resolve, or to a record of the wrong class
    kAbNoPiece = 7,      // a split that leaves no piece while an approximation is computed
    kAbRadiusVersion = 10, // a radius function the stream's version cannot hold
};

class ABException
{
public:
    explicit ABException(std::int32_t code) noexcept : m_code(code) {}
    std::int32_t code() const noexcept { return m_code; }

private:
    std::int32_t m_code;
};
} // namespace ACIS
