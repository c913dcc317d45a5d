#pragma once
// The texture sources a material map can carry: an image file, a raster
// image in memory, or one of three procedural textures (wood, marble, and a
// generic one whose whole definition is a tree of variants). They hold
// values only; generating images from them is done elsewhere. New ones come
// through their class descriptors (createInstance).

#include <cstdint>

#include "gi/WzGiRasterImage.h"
#include "gi/WzGiVariant.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

// One colour channel of a material or a procedural texture: how the colour
// is taken (method), its weight and the colour itself (true colour black
// unless set).
struct WzGiMaterialColorRecord
{
    std::int32_t m_method = 0;
    double m_factor = 1.0;
    WzCmEntityColor m_color{std::uint32_t(WzCmEntityColor::kByColor) << 24};

    bool operator==(const WzGiMaterialColorRecord& o) const noexcept
    {
        return m_method == o.m_method && m_factor == o.m_factor && m_color == o.m_color;
    }
};
using WzGiTextureColor = WzGiMaterialColorRecord;

class WzGiMaterialTexture : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiMaterialTexture)

    // False unless the other texture is of the same class and holds equal
    // values (doubles compared exactly, so a NaN never equals).
    virtual bool isEqualTo(const WzGiMaterialTexture* pOther) const;

protected:
    WzGiMaterialTexture() = default;
    // The source viewed as this object's own class; 4 "Not applicable" for
    // null or another class.
    const WzGiMaterialTexture* sameClassSource(const WzRxObject* pSource) const;
};
using WzGiMaterialTexturePtr = WzSmartPtr<WzGiMaterialTexture>;

class WzGiImageTexture : public WzGiMaterialTexture
{
    WZ_RX_DECLARE_MEMBERS(WzGiImageTexture)

protected:
    WzGiImageTexture() = default;
};

class WzGiImageFileTexture : public WzGiImageTexture
{
    WZ_RX_DECLARE_MEMBERS(WzGiImageFileTexture)

    virtual void setSourceFileName(const WzString& fileName) { m_fileName = fileName; }
    virtual WzString sourceFileName() const { return m_fileName; }
    bool isEqualTo(const WzGiMaterialTexture* pOther) const override;
    void copyContentsFrom(const WzRxObject* pSource) override;

protected:
    WzGiImageFileTexture() = default;

private:
    WzString m_fileName;
};

class WzGiRasterImageTexture : public WzGiImageTexture
{
    WZ_RX_DECLARE_MEMBERS(WzGiRasterImageTexture)

    // Holds one reference to the image (none for null).
    virtual void setRasterImage(const WzGiRasterImage* pImage);
    // The held image, without an added reference.
    virtual const WzGiRasterImage* rasterImage() const { return m_pImage.get(); }
    // Equal when both hold the same image object.
    bool isEqualTo(const WzGiMaterialTexture* pOther) const override;
    // Shares the source's image.
    void copyContentsFrom(const WzRxObject* pSource) override;

protected:
    WzGiRasterImageTexture() = default;

private:
    WzGiRasterImagePtr m_pImage;
};

class WzGiProceduralTexture : public WzGiMaterialTexture
{
    WZ_RX_DECLARE_MEMBERS(WzGiProceduralTexture)

    enum Type : std::int32_t
    {
        kWood = 0,
        kMarble = 1,
        kGeneric = 2,
    };
    virtual Type proceduralType() const = 0;

protected:
    WzGiProceduralTexture() = default;
};
using WzGiProceduralTexturePtr = WzSmartPtr<WzGiProceduralTexture>;

class WzGiWoodTexture : public WzGiProceduralTexture
{
    WZ_RX_DECLARE_MEMBERS(WzGiWoodTexture)

    Type proceduralType() const override { return kWood; }
    virtual void setColor1(const WzGiTextureColor& color) { m_color1 = color; }
    virtual const WzGiTextureColor& color1() const { return m_color1; }
    virtual void setColor2(const WzGiTextureColor& color) { m_color2 = color; }
    virtual const WzGiTextureColor& color2() const { return m_color2; }
    virtual void setWoodParam1(double value) { m_params[0] = value; }
    virtual double woodParam1() const { return m_params[0]; }
    virtual void setWoodParam2(double value) { m_params[1] = value; }
    virtual double woodParam2() const { return m_params[1]; }
    virtual void setWoodParam3(double value) { m_params[2] = value; }
    virtual double woodParam3() const { return m_params[2]; }
    bool isEqualTo(const WzGiMaterialTexture* pOther) const override;
    void copyContentsFrom(const WzRxObject* pSource) override;

protected:
    WzGiWoodTexture() = default;

private:
    WzGiTextureColor m_color1, m_color2;
    double m_params[3] = {0.0, 0.0, 0.0};
};
using WzGiWoodTexturePtr = WzSmartPtr<WzGiWoodTexture>;

class WzGiMarbleTexture : public WzGiProceduralTexture
{
    WZ_RX_DECLARE_MEMBERS(WzGiMarbleTexture)

    Type proceduralType() const override { return kMarble; }
    virtual void setColor1(const WzGiTextureColor& color) { m_color1 = color; }
    virtual const WzGiTextureColor& color1() const { return m_color1; }
    virtual void setColor2(const WzGiTextureColor& color) { m_color2 = color; }
    virtual const WzGiTextureColor& color2() const { return m_color2; }
    virtual void setMarbleParam1(double value) { m_params[0] = value; }
    virtual double marbleParam1() const { return m_params[0]; }
    virtual void setMarbleParam2(double value) { m_params[1] = value; }
    virtual double marbleParam2() const { return m_params[1]; }
    bool isEqualTo(const WzGiMaterialTexture* pOther) const override;
    void copyContentsFrom(const WzRxObject* pSource) override;

protected:
    WzGiMarbleTexture() = default;

private:
    WzGiTextureColor m_color1, m_color2;
    double m_params[2] = {0.0, 0.0};
};
using WzGiMarbleTexturePtr = WzSmartPtr<WzGiMarbleTexture>;

class WzGiGenericTexture : public WzGiProceduralTexture
{
    WZ_RX_DECLARE_MEMBERS(WzGiGenericTexture)

    Type proceduralType() const override { return kGeneric; }
    // Keeps a deep copy of the definition.
    virtual void setDefinition(const WzGiVariant& definition);
    // A new copy of the definition (an empty variant when there is none).
    virtual void definition(WzGiVariantPtr& pOut) const;
    // The held definition with a reference added, or null.
    virtual WzGiVariantPtr definitionRef() const { return m_pDefinition; }
    bool isEqualTo(const WzGiMaterialTexture* pOther) const override;
    void copyContentsFrom(const WzRxObject* pSource) override;

protected:
    WzGiGenericTexture() = default;

private:
    WzGiVariantPtr m_pDefinition;
};
using WzGiGenericTexturePtr = WzSmartPtr<WzGiGenericTexture>;
