#pragma once
// The protocol extensions through which the graphics system asks database
// objects about their database, layout and block references without
// depending on the database classes. The database registers implementations
// on its classes under the names "WzDbBaseDatabasePE", "WzDbBaseLayoutPE" and
// "WzDbBaseBlockRefPE"; the graphics system finds them by those names. The
// abstract view protocol ("WzAbstractViewPE") has its own header.

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/objectmodel/WzDbObjectId.h"
#include "runtime/WzRxObject.h"

class WzDbDatabase;


class WzDbBaseLayoutPE : public WzRxObject
{
public:
    // The block table record the layout presents.
    virtual WzDbObjectId blockTableRecordId(const WzRxObject* pLayout) const = 0;
};

class WzDbBaseBlockRefPE : public WzRxObject
{
public:
    // True for every object the extension is registered for.
    virtual bool isBlockReference(const WzRxObject* pObject) const = 0;
    // The object's class is exactly the multiple block reference class.
    virtual bool isMInsert(const WzRxObject* pObject) const = 0;
};


class WzDbBaseAnnotationScalePE : public WzRxObject
{
public:
    // The scale of an annotation scale object; false when it gives none.
    virtual bool scale(const WzRxObject* pScale, double& scale) const = 0;
};
