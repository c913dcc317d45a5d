#pragma once
// The camera's record: its view, a private view record while it has none in
// a table, and the view's camera parameters copied from it.

#include <cstdint>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbCamera;

class WzDbCameraImpl : public WzDbEntityImpl
{
public:
    static constexpr std::uint16_t kWblockCloned = 0x1;
    static constexpr std::uint16_t kHighlighted = 0x2;

    void setViewId(WzDbCamera* pCamera, const WzDbObjectId& viewId);
    void updateFromView(const WzDbCamera* pCamera);
    // Copies the camera parameters of an open view record.
    void copyFromView(const WzDbViewTableRecord* pView);
    // The camera's view record (see WzDbCamera::openViewRecord); pCamera may be null.
    WzSmartPtr<WzDbViewTableRecord> openViewRecord(const WzDbCamera* pCamera, int openMode);
    // Cameras are erased when saved, except wblock copies saved to DWG.
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;

    WzDbObjectId m_viewId;
    WzSmartPtr<WzDbViewTableRecord> m_pendingView;
    std::uint16_t m_cameraFlags = 0;
    WzGePoint3d m_position;
    WzGePoint3d m_targetLocation;
    double m_lensLength = 50.0;
    double m_horizontalFieldOfView = 40.0;
    double m_verticalFieldOfView = 30.0;
    double m_twistAngle = 0.0;
    bool m_cameraPlottable = true;
    bool m_frontClipOn = false;
    double m_frontClipDistance = 0.0;
    bool m_backClipOn = false;
    double m_backClipDistance = 0.0;
};
