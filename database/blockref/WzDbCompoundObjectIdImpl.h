#pragma once
// What a compound object id delegates to: an object named together with the
// block references it is reached through. The block-reference path is the
// only kind.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;
class WzDbDwgFiler;
class WzDbDxfFiler;
class WzDbIdMapping;

class WzDbCompoundObjectIdImpl : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbCompoundObjectIdImpl)

    virtual bool isEqualTo(const WzDbCompoundObjectIdImpl* pOther) const = 0;
    // Null for an empty path.
    virtual WzDbObjectId topId() const = 0;
    // 28 "Invalid index" for an empty path.
    virtual WzDbObjectId leafId() const = 0;
    virtual bool isSimple() const = 0;
    virtual void dwgInFields(WzDbDwgFiler* pFiler) = 0;
    virtual void dwgOutFields(WzDbDwgFiler* pFiler) const = 0;
    virtual WzResult dxfInFields(WzDbDxfFiler* pFiler) = 0;
    virtual void dxfOutFields(WzDbDxfFiler* pFiler) const = 0;
    virtual void copyFrom(const WzDbCompoundObjectIdImpl* pOther, WzDbDatabase* pDb) = 0;
    virtual void setId(const WzDbObjectId& id) = 0;
    // Containers in the order given, then the leaf; a null database is the
    // leaf's.
    virtual void setPath(const WzDbObjectId& leaf, const WzDbObjectIdArray& containers, WzDbDatabase* pDb) = 0;
    virtual void getFullPath(WzDbObjectIdArray& ids) const = 0;
    virtual void getPath(WzDbObjectIdArray& ids) const = 0;
    // A null database is the first id's; answers the number of entries.
    virtual std::uint32_t setFullPath(const WzDbObjectIdArray& ids, WzDbDatabase* pDb) = 0;
    // True when an entry took a mapped id.
    virtual bool remapIds(const WzDbIdMapping& mapping) = 0;
    // The block transforms of the containers, the last one's leftmost.
    virtual void getTransform(WzGeMatrix3d& m) const = 0;
};
