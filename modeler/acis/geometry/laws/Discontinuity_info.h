#pragma once
// The parameter values at which an approximation is discontinuous, as three
// lists; kept to be written back, read by nothing else.

#include <vector>

#include "modeler/acis/records/BASE_OBJECT.h"

namespace ACIS
{
class Discontinuity_info : public BASE_OBJECT
{
public:
    explicit Discontinuity_info(File* pFile = nullptr) noexcept : BASE_OBJECT(pFile) {}
    Discontinuity_info(const Discontinuity_info& source) : BASE_OBJECT(source.file()) { *this = source; }
    Discontinuity_info& operator=(const Discontinuity_info& source);

    // Each list: its count (ABException 2 when negative), then the values.
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

    const std::vector<double>& values(int list) const noexcept { return m_values[list]; }
    std::vector<double>& values(int list) noexcept { return m_values[list]; }

private:
    std::vector<double> m_values[3];
};
} // namespace ACIS
