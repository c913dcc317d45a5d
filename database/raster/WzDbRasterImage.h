#pragma once
// A raster image placed in the drawing: an origin and two vectors that span
// one pixel along a row and along a column, a reference to the image
// definition that names the file, an optional clip boundary in pixel
// coordinates (pixel centres on whole numbers, rows counted downward), and
// brightness, contrast and fade. It draws its frame, the image through the
// viewport geometry, and the file's name where the image cannot be loaded.

#include <cstdint>

#include "database/raster/WzDbImage.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "runtime/objects/WzArray.h"

class WzDbDatabase;
class WzDbRasterImageImpl;
class WzGiContext;
class WzGiGeometry;
class WzGiSubEntityTraits;

class WzDbRasterImage : public WzDbImage
{
    WZ_RX_DECLARE_MEMBERS(WzDbRasterImage)

public:
    enum ClipBoundaryType
    {
        kInvalid = 0,
        kRect = 1,
        kPoly = 2,
    };
    enum ImageDisplayOpt
    {
        kShow = 1,
        kShowUnAligned = 2,
        kClip = 4,
        kTransparent = 8,
    };

    static WzSmartPtr<WzDbRasterImage> createObject();
    static WzRxObjectPtr pseudoConstructor();

    void setImageDefId(const WzDbObjectId& id);
    WzDbObjectId imageDefId() const;
    void setReactorId(const WzDbObjectId& id);
    WzDbObjectId reactorId() const;

    // 5 "Invalid input" for fewer than 2 points; stored as given, and the
    // clipping state is on from then on.
    void setClipBoundary(const WzArray<WzGePoint2d>& points);
    WzArray<WzGePoint2d> clipBoundary() const;
    ClipBoundaryType clipBoundaryType() const;
    bool isClipped() const;
    // The rectangle of the whole image; the clipping state stays.
    void resetClipBoundary();
    void setClipInverted(bool inverted);
    bool isClipInverted() const;

    // Values above 100 answer 5 "Invalid input" and store nothing.
    WzResult setBrightness(std::uint8_t value);
    WzResult setContrast(std::uint8_t value);
    WzResult setFade(std::uint8_t value);
    std::uint8_t brightness() const;
    std::uint8_t contrast() const;
    std::uint8_t fade() const;
    void setDisplayOption(int options, bool on);
    bool isDisplayOptionSet(int options) const;

    // The size in pixels; not cached: taken from the definition first.
    WzGeVector2d imageSize(bool cached = false) const;
    // False (nothing stored) while the size is below one pixel either way.
    bool setOrientation(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v);
    void getOrientation(WzGePoint3d& origin, WzGeVector3d& u, WzGeVector3d& v) const;
    // The image's lengths along U and V, in the units of the drawing's raster
    // variables when they give one and the definition opens; unscaled where
    // a divisor is zero.
    WzGeVector2d scale() const;

    // Pixel (x, y, 0) to model space.
    WzGeMatrix3d pixelToModelTransform() const;
    // The frame or clip boundary in model space, closed (appended); none when
    // a corner lies past the largest double.
    void worldBoundary(WzArray<WzGePoint3d>& points) const;

    // The entity's audit, then a clip boundary of fewer than 2 points (reset
    // to the whole image when fixing) and a reactor that does not open as
    // one (set to null when fixing).
    void audit(WzAuditInfo* pAuditInfo) override;
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    void copyContentsFrom(const WzRxObject* pSource) override;
    // The first close of a new image outside file reading hangs its reactor
    // on the definition (made when missing) and gives an image without clip
    // boundary the whole image; closing a changed inverted clip drops its
    // keyhole.
    void subClose() override;
    // The clone's definition takes the clone's reactor as well.
    WzDbObjectPtr subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbRasterImage(WzDbRasterImageImpl* pImpl) noexcept;
    // The fields after the entity's, with the subclass marker of the class.
    WzResult readImageDxf(WzDbDxfFiler* pFiler, const char16_t* pSubclass);
    void writeImageDxf(WzDbDxfFiler* pFiler, const char16_t* pSubclass) const;
};

using WzDbRasterImagePtr = WzSmartPtr<WzDbRasterImage>;

// Whether image frames show (the drawing's raster variables; none: setting
// 1): settings 1 and 2 show, 3 shows except while plotting, others hide. The
// setting is handed out when asked for.
bool imageFrameVisible(WzDbDatabase* pDb, const WzGiContext* pContext, int* pSetting = nullptr);

// The frame polyline of images, wipeouts and OLE frames. A hidden frame is
// still drawn fully transparent for picking, except while exploding or
// recording proxy graphics.
void drawImageFrame(const WzDbEntity* pEntity, WzGiGeometry& geometry, WzGiSubEntityTraits& traits,
                    int regenType, const WzGePoint3d* pPoints, std::uint32_t count, bool visible,
                    std::int64_t firstMarker);
