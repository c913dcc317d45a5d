#pragma once
// Implementation records of the region, 3D solid and body: the model as read
// and what the record holds beside it; a solid adds its history link.

#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbModelerGeometryImpl : public WzDbEntityImpl
{
public:
    WzDbModelerGeometryImpl() = default;
    // A holder still in the slot is let go of the slot.
    ~WzDbModelerGeometryImpl() override;
    WzDbModelerGeometryImpl(const WzDbModelerGeometryImpl&) = delete;
    WzDbModelerGeometryImpl& operator=(const WzDbModelerGeometryImpl&) = delete;

    // The model as read (SAT or SAB bytes), kept until the modeler makes a
    // body of it; files of 2013 and later keep it in their data storage.
    WzStreamBufPtr m_pModelData;
    // What the record holds beside the model.
    WzDbModelerRecord m_record;

    // An entity without model data is reported (848) and, when fixing,
    // erased; a model the modeler cannot write in its own form and in the
    // other (SAT, SAB) is reported and kept as read.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // Before 2013 the change GUID travels as the xdata of
    // "ACAD_OBJECT_CHANGE_GUID"; from 2013 the model goes to the drawing's
    // data storage (an empty model there is refused with 207).
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // The material entries come from the body's faces when the entity goes
    // to a record other than a file's (once after each read); before a
    // file of 2004 or older they go back into the faces.
    void collectMaterialEntries();
    void applyMaterialEntries();
    bool m_materialEntriesCollected = true;

    // Drops the cached wires, silhouettes, point and edge model.
    void dropCachedGraphics() noexcept { m_record.dropCachedGraphics(); }

    // The body of the model: null without model data; first a holder of the
    // model's bytes (parsed when an operation needs the real body, which
    // then takes the holder's place here). The body stands for the bytes it
    // was made from: once the model data is replaced (a read, undo, a
    // boolean) the next request makes a new holder.
    WzModelerGeometryPtr modelerBody();
    // The body becomes the entity's model: its model is written in the form
    // of the model held (SAT when none), the body takes the slot and the
    // cached graphics go. Null empties the model. A body that cannot write
    // its model changes nothing and its result is answered.
    WzResult setModelerBody(WzModelerGeometry* pBody);
    // What the slot holds now (a holder, the real body or null), without
    // making anything.
    WzModelerGeometry* heldBody() const noexcept { return m_pBody.get(); }

private:
    // Empties the slot; a holder in it is let go of it first.
    void releaseBody() noexcept;

    WzModelerGeometryPtr m_pBody;
    // The model data the body was made from.
    WzStreamBufPtr m_pBodyModel;
};

class WzDbRegionImpl : public WzDbModelerGeometryImpl {};
class WzDbBodyImpl : public WzDbModelerGeometryImpl {};

// A solid holds what every modeler-geometry entity holds and the id of its
// history object, which it owns (null when it has none).
class WzDb3dSolidImpl : public WzDbModelerGeometryImpl
{
public:
    WzDbObjectId m_historyId;
};
