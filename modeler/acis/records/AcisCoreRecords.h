#pragma once
// The records of this folder's family in the record registry.

namespace ACIS
{
void registerCoreRecords();
} // namespace ACIS
