#pragma once
// The definition of one external image file that raster images refer to:
// the name the drawing stores, the path where the file was last found, the
// size in pixels and of one pixel, the resolution units, the load state and,
// once loaded, the image. Definitions live in the "ACAD_IMAGE_DICT"
// dictionary. The image loads on the first request while drawing, through
// the confined file search; a definition whose file does not load tries
// again only after unload or a new file name.

#include <cstdint>

#include "database/filing/WzDbTrackedFileName.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGeVector2d.h"
#include "gi/WzGiRasterImage.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;

class WzDbRasterImageDefImpl : public WzDbObjectImpl
{
public:
    double m_imageSize[2] = {1.0, 1.0};
    double m_pixelSize[2] = {1.0, 1.0};
    std::uint8_t m_resolutionUnits = 0;
    bool m_loaded = true;
    WzGiRasterImagePtr m_image;
    bool m_loadFailed = false;
    std::int32_t m_classVersion = 0;
    // Kept in the drawing's file dependency list under "Acad:Image".
    WzDbTrackedFileName m_sourceFile{WzString(WzDbTrackedFileName::kImageFeature)};
    WzString m_activeFileName;

    WzResult loadImage(WzDbDatabase* pDb);
    void attachImage(WzGiRasterImage* pImage);
};

class WzDbRasterImageDef : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbRasterImageDef)

    static WzSmartPtr<WzDbRasterImageDef> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Looks the file up (its last found path first, else the stored name)
    // and loads it: 0 with an image, 5 "Invalid input" when nothing loads,
    // or the code of an error the loading raised. Tries again every time.
    virtual WzResult load(bool modifyDatabase = true);
    virtual void unload(bool modifyDatabase = true);
    // The persistent load state, not whether an image is held.
    virtual bool isLoaded() const;
    virtual WzGeVector2d size() const;
    virtual WzGeVector2d pixelSize() const;
    virtual void setPixelSize(const WzGeVector2d& size);
    virtual std::uint8_t resolutionUnits() const;
    virtual void setResolutionUnits(std::uint8_t units);
    // The held image; with `load`, a definition meant to be loaded whose last
    // attempt did not fail loads it first.
    virtual WzGiRasterImagePtr image(bool load = true);
    virtual void setImage(WzGiRasterImage* pImage, bool modifyDatabase = true);

    WzString sourceFileName() const;
    // Stores the name (clearing a failed load when it changes) and answers
    // whether the file was found: 0, or 53 "File access error".
    WzResult setSourceFileName(const WzString& name);
    WzString activeFileName() const;
    bool loadFailed() const;

    // The id under "ACAD_IMAGE_DICT" (null when missing); 122 without a
    // database.
    static WzDbObjectId imageDictionary(WzDbDatabase* pDb);
    static WzDbObjectId createImageDictionary(WzDbDatabase* pDb);

    // The file name joins the drawing's file dependency list when first
    // closed, leaves it when erased or when another object takes this one's
    // place.
    void subClose() override;
    WzResult subErase(bool erasing) override;
    void subHandOverTo(WzDbObject* pNew) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbRasterImageDef(WzDbRasterImageDefImpl* pImpl) noexcept;
};

using WzDbRasterImageDefPtr = WzSmartPtr<WzDbRasterImageDef>;
