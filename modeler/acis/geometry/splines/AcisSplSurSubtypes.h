#pragma once
// The spline-surface subtypes of this folder in the registry, every name
// each is read under.

namespace ACIS
{
void registerSplSurSubtypes();
} // namespace ACIS
