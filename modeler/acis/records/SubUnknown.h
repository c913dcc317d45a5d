#pragma once
// A subtype whose name no table holds: only empty braces read as one.

#include <string>

#include "modeler/acis/records/SUBTYPE_OBJECT.h"

namespace ACIS
{
// A subtype whose name no table holds: only empty braces read as one; it
// writes back its name.
class SubUnknown : public SUBTYPE_OBJECT
{
public:
    SubUnknown(File* pFile, std::string name) : SUBTYPE_OBJECT(pFile), m_name(std::move(name)) {}
    std::string subtypeName(std::int32_t) const override { return m_name; }

private:
    std::string m_name;
};
} // namespace ACIS
