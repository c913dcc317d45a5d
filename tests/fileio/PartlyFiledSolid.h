// A test-only entity that keeps a value no filer writes: it files its
// parent's state alone, so undo, abort and paging must refuse it (naming the
// object) whatever the real classes file.
#pragma once

#include <vector>

#include "database/meshes/WzDbSolid.h"

class WzDbDatabase;

class PartlyFiledSolid : public WzDbSolid
{
    WZ_RX_DECLARE_MEMBERS(PartlyFiledSolid)

    PartlyFiledSolid();
    static WzRxObjectPtr pseudoConstructor();

    // Kept in memory only: no filer writes it.
    int m_heldOnly = 0;
};

// Registers the class with the running engine and appends two partly filed
// solids with distinct corners to the drawing's model space; the class goes
// again when this goes (before the engine stops, its parent class still
// there). One per test and drawing.
class PartlyFiledSolids
{
public:
    explicit PartlyFiledSolids(WzDbDatabase* pDb);
    ~PartlyFiledSolids();
    PartlyFiledSolids(const PartlyFiledSolids&) = delete;
    PartlyFiledSolids& operator=(const PartlyFiledSolids&) = delete;
};
