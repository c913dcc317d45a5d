#pragma once
// Several values of the model layout and of the current paper layout are
// also header variables (limits, insertion base, extents, LIMCHECK,
// PSLTSCALE, PUCSNAME); the header is the master. The layout updater is the
// database reactor that copies each new header value into its layout, so a
// layout's field always reads the header's value. One object serves every
// database.

#include "database/registry/WzDbDatabaseReactor.h"

class WzDbLayoutUpdater : public WzDbDatabaseReactor
{
public:
    static WzDbLayoutUpdater* instance();
    // Adds the updater to the database's reactors once.
    static void attachTo(WzDbDatabase* pDb);

    void changed_INSBASE(const WzDbDatabase* pDb) override;
    void changed_EXTMIN(const WzDbDatabase* pDb) override;
    void changed_EXTMAX(const WzDbDatabase* pDb) override;
    void changed_LIMMIN(const WzDbDatabase* pDb) override;
    void changed_LIMMAX(const WzDbDatabase* pDb) override;
    void changed_LIMCHECK(const WzDbDatabase* pDb) override;
    void changed_PINSBASE(const WzDbDatabase* pDb) override;
    void changed_PLIMCHECK(const WzDbDatabase* pDb) override;
    void changed_PEXTMIN(const WzDbDatabase* pDb) override;
    void changed_PEXTMAX(const WzDbDatabase* pDb) override;
    void changed_PLIMMIN(const WzDbDatabase* pDb) override;
    void changed_PLIMMAX(const WzDbDatabase* pDb) override;
    void changed_PUCSNAME(const WzDbDatabase* pDb) override;
    void changed_PSLTSCALE(const WzDbDatabase* pDb) override;
};

// After a drawing is read: the load-time conversions of the plot settings,
// layouts and viewport entities, then the updater joins the database.
void restoreLayoutsAfterLoad(WzDbDatabase* pDb);
