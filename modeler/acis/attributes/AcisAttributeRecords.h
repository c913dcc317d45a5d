#pragma once
// The attribute records in the record registry.

namespace ACIS
{
void registerAttributeRecords();
} // namespace ACIS
