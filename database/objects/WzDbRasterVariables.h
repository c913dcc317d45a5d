#pragma once
// Drawing-wide raster image settings (DXF "RASTERVARIABLES", kept under
// "ACAD_IMAGE_VARS" in the named-objects dictionary): image frame and quality
// display settings and the units images are measured in.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbDatabase;

class WzDbRasterVariablesImpl : public WzDbObjectImpl
{
public:
    std::int32_t m_classVersion = 0;
    std::int16_t m_imageFrame = 1;
    std::int16_t m_imageQuality = 1;
    // Units codes of image definitions (0 none, 1 millimetre ... 20 parsec);
    // a value outside them is kept as read.
    std::int16_t m_imageUnits = 0;
};

class WzDbRasterVariables : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbRasterVariables)

    static WzSmartPtr<WzDbRasterVariables> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Getters: 61 unless open. Setters: the write-open step first (62).
    virtual int imageFrame() const;
    // -1 is refused with 5 "Invalid input".
    virtual void setImageFrame(int value);
    virtual int imageQuality() const;
    virtual void setImageQuality(int value);
    virtual int imageUnits() const;
    virtual void setImageUnits(int value);

    // The object under "ACAD_IMAGE_VARS" opened in the mode, made (for either
    // mode) with image units from INSUNITS when missing; null for no database
    // or an object that does not open. An entry of another class throws
    // WzError_NotThatKindOfClass; 255 while the class is not registered.
    static WzSmartPtr<WzDbRasterVariables> openRasterVariables(WzDbDatabase* pDb, int mode);
    // Image units of an INSUNITS value.
    static int imageUnitsOfInsUnits(int insUnits) noexcept;

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbRasterVariables(WzDbRasterVariablesImpl* pImpl) noexcept;
};

using WzDbRasterVariablesPtr = WzSmartPtr<WzDbRasterVariables>;
