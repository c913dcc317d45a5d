#pragma once
// The surface records and surface definitions of this folder in the
// registry.

namespace ACIS
{
void registerSurfaceRecords();
} // namespace ACIS
