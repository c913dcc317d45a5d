#pragma once
// A record of a type nothing here knows: its whole name and every field after
// the ENTITY fields are kept by its unknown part.

#include "modeler/acis/records/ENTITY.h"

namespace ACIS
{
class UnknownEntity : public ENTITY
{
public:
    using ENTITY::ENTITY;
    std::string recordName(std::int32_t) const override { return std::string(); }
    bool isUnknownRecord() const override { return true; }
};
} // namespace ACIS
