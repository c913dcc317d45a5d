#pragma once
// The mapping from source ids to their copies that cloning builds. Only what
// the translation of references after cloning asks of it is declared so
// far; the mapping itself comes with cloning.

#include "database/objectmodel/WzDbObjectId.h"

class WzDbDatabase;

// A source id, its copy's id and the pair's flags.
struct WzDbIdPair
{
    WzDbObjectId m_key;
    WzDbObjectId m_value;
    bool m_bCloned = false;
    bool m_bPrimary = false;
    bool m_bOwnerXlated = false;
};

class WzDbIdMapping
{
public:
    virtual ~WzDbIdMapping() = default;
    virtual WzDbDatabase* origDb() const = 0;
    virtual WzDbDatabase* destDb() const = 0;
    // Why the clone is made (1 and 2 map references even within one database).
    virtual int deepCloneContext() const = 0;
    // Fills the pair of pair.m_key; false when the key is not mapped.
    virtual bool compute(WzDbIdPair& pair) const = 0;
    // The block of the external reference being bound or attached; null
    // otherwise.
    virtual WzDbObjectId xrefBlockId() const { return WzDbObjectId(); }
    // How records whose names clash are cloned (2: the clone merges into the
    // existing record).
    virtual int duplicateRecordCloning() const { return 0; }
};
