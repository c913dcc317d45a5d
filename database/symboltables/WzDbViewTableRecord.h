#pragma once
// Named views: a view of model or paper space with its own view parameters,
// optionally a saved UCS, a camera entity that shows it and whether that
// camera is plotted.

#include "database/symboltables/WzDbAbstractViewTableRecord.h"

class WzDbR12DwgRecord;
class WzDbViewTableRecordImpl;

class WzDbViewTableRecord : public WzDbAbstractViewTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbViewTableRecord)
    WZ_DB_FILES_OWN_STATE(WzDbAbstractViewTableRecord)

    bool isPaperspaceView() const;
    void setIsPaperspaceView(bool on);
    bool isUcsAssociatedToView() const;
    // The UCS values stay stored.
    void disassociateUcsFromView();
    bool isCameraPlottable() const;
    void setIsCameraPlottable(bool on);
    WzDbObjectId liveSection() const;
    void setLiveSection(const WzDbObjectId& id);
    WzDbObjectId cameraId() const;
    void setCameraId(const WzDbObjectId& id);
    // The record's own fields of an R12 DWG table record, through its R12 DWG
    // table (WzDbViewTableRecord.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);

    // An erased view takes its camera entity with it (not while undoing).
    void subClose() override;

protected:
    // Two views trading identities keep their cameras: the camera ids trade too.
    void subSwapIdWith(const WzDbObjectId& otherId, bool swapXData, bool swapExtensionDictionary) override;
    explicit WzDbViewTableRecord(WzDbViewTableRecordImpl* pImpl) noexcept;
};
using WzDbViewTableRecordPtr = WzSmartPtr<WzDbViewTableRecord>;
