#pragma once
// A geometry definition embedded in another object (a curve, surface or
// pcurve definition), written as its name followed by its fields; the
// geometry families register their kinds by name (AcisRecordFactory.h).

#include <cstdint>
#include <string>

#include "modeler/acis/records/BASE_OBJECT.h"

namespace ACIS
{
class Definition : public BASE_OBJECT
{
public:
    using BASE_OBJECT::BASE_OBJECT;
    virtual std::string definitionName(std::int32_t version) const = 0;
    // Definitions hold no references of their own.
    virtual void resolveReferences(bool /*collect*/) {}
};
} // namespace ACIS
