#pragma once
// The record of a raster image (and of a wipeout, which keeps the same
// fields): placement, clip boundary in pixel coordinates, display settings.

#include <cstdint>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

class WzDbRasterImageImpl : public WzDbEntityImpl
{
public:
    // Display options (DXF 70).
    enum : std::uint8_t
    {
        kShow = 1,
        kShowUnaligned = 2,
        kClip = 4,
        kTransparent = 8,
    };

    std::int32_t m_classVersion = 0;
    double m_imageSize[2] = {0.0, 0.0};
    WzGePoint3d m_origin;
    WzGeVector3d m_u{1.0, 0.0, 0.0};
    WzGeVector3d m_v{0.0, 1.0, 0.0};
    WzDbObjectId m_imageDefId;
    WzDbObjectId m_reactorId;
    WzArray<WzGePoint2d> m_clipBoundary;
    // The keyhole polygon of an inverted clip: derived, never filed.
    WzArray<WzGePoint2d> m_invertedClip;
    std::uint8_t m_displayOptions = 0;
    bool m_clipped = false;
    std::uint8_t m_brightness = 50;
    std::uint8_t m_contrast = 50;
    std::uint8_t m_fade = 0;
    bool m_clipInverted = false;

    // 1 rectangle (2 points), 2 polygon (3 or more), 0 none.
    int boundaryType() const noexcept
    {
        const int n = int(m_clipBoundary.length());
        return n == 2 ? 1 : (n > 2 ? 2 : 0);
    }
    // The rectangle of the whole image: (-0.5, -0.5), (w - 0.5, h - 0.5).
    void resetClipBoundary();
    // Pixel (x, y) in model space.
    WzGePoint3d pixelToModel(double x, double y) const;
    // The frame or clip boundary in model space, closed (appended).
    void modelBoundary(WzArray<WzGePoint3d>& points) const;
    // The keyhole polygon of an inverted clip around the whole image.
    void buildInvertedClipPolygon(WzArray<WzGePoint2d>& output) const;

    // Images have no form in R12 files: saved for one they are erased. Saved
    // for R13 to 2007 (SAVEROUNDTRIP on) an inverted clip keeps its boundary
    // in the round-trip record and is written as its keyhole, which older
    // readers clip to; loading takes it back.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;

protected:
    // The step every image kind shares: erased for R12 and older (false),
    // else the entity's own conversion (true).
    bool decomposeImageForSave(WzDbObject* pObject, int format, int version);
};

class WzDbWipeoutImpl : public WzDbRasterImageImpl
{
public:
    WzDbWipeoutImpl()
    {
        m_imageSize[0] = 1.0;
        m_imageSize[1] = 1.0;
    }
    // Erased for R12 and older; otherwise only the entity's conversion: a
    // wipeout files its boundary as it stands, with no round-trip record.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;
};
