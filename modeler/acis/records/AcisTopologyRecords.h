#pragma once
// The topology records in the record registry: body, lump, shell, wire,
// transform, face, loop, coedge, edge, vertex, point and the tolerant forms.

namespace ACIS
{
void registerTopologyRecords();
} // namespace ACIS
