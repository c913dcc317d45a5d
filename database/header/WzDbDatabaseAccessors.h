#pragma once
// Access to database members for the file loaders' table of symbol tables.

class WzDbDatabaseImpl;
class WzDbObjectId;

// The member that holds the VX table's id; null for no database.
WzDbObjectId* vxTableIdMember(WzDbDatabaseImpl* pImpl);
