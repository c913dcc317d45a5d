#pragma once
// The view parameters that named views, tiled viewports and viewport
// entities share: the UCS saved with the view (WzUCSInfo) and the view
// itself (centre, camera, clipping, view mode, render mode and, from the 2007
// format on, background, visual style, lighting and sun). The owners file the
// UCS part themselves; this block files the view part in DWG, audits it and
// gives older drawings a visual style after loading.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/values/WzCmColor.h"

class WzAuditInfo;
class WzDbDwgFiler;
class WzDbObject;

class WzUCSInfo
{
public:
    WzGePoint3d m_ucsOrigin;
    WzGeVector3d m_ucsXAxis{1.0, 0.0, 0.0};
    WzGeVector3d m_ucsYAxis{0.0, 1.0, 0.0};
    // 0 none; 1 top, 2 bottom, 3 front, 4 back, 5 left, 6 right.
    std::int32_t m_orthographicUcsType = 0;
    double m_elevation = 0.0;
    WzDbObjectId m_baseUcsId;
    WzDbObjectId m_namedUcsId;
};

class WzViInfo : public WzUCSInfo
{
public:
    // View mode bits.
    enum : std::uint8_t
    {
        kPerspective = 0x01,
        kFrontClip = 0x02,
        kBackClip = 0x04,
        kUcsFollow = 0x08,
        kFrontClipAtEye = 0x10,
    };

    WzViInfo();

    // The view part in DWG (the UCS part is the owners'); a version below 22
    // reads render mode 0, below 26 leaves the rendering context as it was.
    // Non-finite numbers read become their defaults (pOwner names the object
    // in the report of a recovering read).
    void readDwgFields(WzDbDwgFiler* pFiler, const WzDbObject* pOwner);
    void writeDwgFields(WzDbDwgFiler* pFiler) const;
    // Height, lens length, direction, view mode, render mode and twist; each
    // finding counts, and is fixed when the audit fixes.
    void audit(WzDbObject* pOwner, WzAuditInfo* pAuditInfo);
    // After a load: a view without visual style takes the one of its render
    // mode (files before version 26) or "2dWireframe" with render mode 0. The
    // visual-style dictionary is never created here.
    void assignVisualStyle(const WzDbObject* pOwner, int version);

    WzGePoint2d m_center;
    WzGeVector3d m_viewDirection{0.0, 0.0, 1.0};
    WzGePoint3d m_target;
    double m_height = 1.0;
    double m_lensLength = 50.0;
    double m_frontClip = 0.0;
    double m_backClip = 0.0;
    double m_twist = 0.0;
    std::uint8_t m_renderMode = 0;
    WzDbObjectId m_backgroundId;
    WzDbObjectId m_visualStyleId;
    bool m_defaultLightingOn = true;
    std::uint8_t m_defaultLightingType = 1;
    double m_brightness = 0.0;
    double m_contrast = 0.0;
    WzCmColor m_ambientLightColor;
    WzDbObjectId m_sunId;
    // The viewport record's grid-major count.
    std::uint16_t m_gridMajor = 5;
    std::uint8_t m_viewMode = kFrontClipAtEye;
};

// The visual style stored under the name in the database's visual-style
// dictionary; null when the database, the dictionary or the entry is missing
// (nothing is created).
WzDbObjectId visualStyleIdByName(const WzDbObject* pObject, const char16_t* name);
