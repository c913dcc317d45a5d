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
#include "geometry/base/WzGePoint2d.h"
#include "runtime/WzArray.h"
#include "runtime/WzRxClass.h"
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

// Hatch boundaries and fill kinds. Operations on a null hatch answer 0 or
// false (or do nothing); another class throws 63.
class WzDbBaseHatchPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseHatchPE)

    virtual std::int32_t numLoops(const WzRxObject* pHatch) const = 0;
    // The loop's type flags (2: polyline); 28 for an index past the loops.
    virtual std::int32_t loopTypeAt(const WzRxObject* pHatch, std::int32_t index) const = 0;
    // 28 for a bad index, 4 for a loop of edges.
    virtual void polylineLoopAt(const WzRxObject* pHatch, std::int32_t index, WzArray<WzGePoint2d>& vertices,
                                WzArray<double>& bulges) const = 0;
    // 0 normal, 1 outer, 2 ignore.
    virtual std::int32_t hatchStyle(const WzRxObject* pHatch) const = 0;
    virtual bool isGradient(const WzRxObject* pHatch) const = 0;
    virtual bool isSolidFill(const WzRxObject* pHatch) const = 0;
    // True for a hatch, false for null; another class throws 63.
    virtual bool isHatch(const WzRxObject* pObject) const = 0;
};

// The database's implementation (its class is the interface's).
WzRxObject* wzHatchBasePE();
