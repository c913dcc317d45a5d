#pragma once
// The base of faces and edges, whose colours live in attributes of their
// chain. No fields of its own.

#include "modeler/acis/records/ENTITYPatTemplate.h"

namespace ACIS
{
class ColoredEntity : public ENTITYPatTemplate
{
public:
    using ENTITYPatTemplate::ENTITYPatTemplate;
};
} // namespace ACIS
