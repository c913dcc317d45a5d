#pragma once
// A named, non-graphical object that says how surfaces look when shaded or
// rendered: ambient, diffuse and specular colours, texture maps for six
// channels (diffuse, specular, reflection, opacity, bump, refraction), a
// normal map and rendering values. Materials live in the materials
// dictionary ("ACAD_MATERIAL"); entities and layers name them by id.
//
// Every channel has two maps: the working map, which the accessors and
// drawing use, and the stored map, which DWG and DXF filing read and write.
// Setters write the working map and copy it into the stored one; copies
// through memory filers copy the stored maps back; loading and saving
// convert between them (restoreRoundTripData, writeRoundTripData).

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "gi/WzGiMaterialTraits.h"

class WzDbDictionary;

class WzDbMaterialImpl : public WzDbObjectImpl
{
public:
    enum Channel : int
    {
        kDiffuse = 0,
        kSpecular = 1,
        kReflection = 2,
        kOpacity = 3,
        kBump = 4,
        kRefraction = 5,
        kChannelCount = 6,
    };
    // Record keys of the channels ("DIFFUSE" ... "REFRACTION").
    static const char16_t* channelName(int channel) noexcept;

    WzDbMaterialImpl();

    // The working maps of all channels become copies of the stored ones, or
    // the other way round.
    void copyStoredToWorking();
    void copyWorkingToStored();

    // After a file was read: the data kept for older versions is taken back
    // from the extension dictionary's records and the working maps filled.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    void restoreRoundTripData(WzDbObject* pObject, int version);
    // Before a save for a version: the stored maps are made from the working
    // maps, reduced to what the version holds, and what it cannot hold is
    // kept in records of the extension dictionary (the round-trip record
    // only while the host's SAVEROUNDTRIP is on).
    void writeRoundTripData(WzDbObject* pObject, int version);

    WzString m_name;
    WzString m_description;
    WzGiMaterialColorRecord m_ambient;
    WzGiMaterialColorRecord m_diffuse;
    WzGiMaterialColorRecord m_specular;
    double m_specularGloss = 0.5;
    double m_opacity = 1.0;
    double m_refractionIndex = 1.0;
    double m_translucence = 0.0;
    double m_selfIllumination = 0.0;
    double m_reflectivity = 0.0;
    std::int32_t m_mode = 0;
    std::int32_t m_channelFlags = 0x7F;
    std::int32_t m_illuminationModel = 0;
    // The advanced values (the flag says one was set or read).
    double m_colorBleedScale = 100.0;
    double m_indirectBumpScale = 100.0;
    double m_reflectanceScale = 100.0;
    double m_transmittanceScale = 100.0;
    bool m_twoSided = true;
    std::int32_t m_luminanceMode = 0;
    double m_luminance = 0.0;
    WzGiMaterialMapRecord m_normalMap;
    std::int32_t m_normalMapMethod = 0;
    double m_normalMapStrength = 1.0;
    bool m_anonymous = false;
    std::int32_t m_globalIllumination = 3;
    std::int32_t m_finalGather = 3;
    bool m_hasAdvancedData = false;
    // Indexed by channel.
    WzGiMaterialMapRecord m_stored[kChannelCount];
    WzGiMaterialMapRecord m_working[kChannelCount];
};

class WzDbMaterial : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbMaterial)

    static WzSmartPtr<WzDbMaterial> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // A new material through the class descriptor (255 while unregistered).
    static WzSmartPtr<WzDbMaterial> createInstance();

    // Getters: 61 unless open for read. Setters: the write-open step (62).
    // No setter checks ranges.
    // Stores the name; in an owning dictionary the entry is renamed too:
    // 38 "Invalid key" when the dictionary refuses (the stored name keeps
    // the new value).
    virtual WzResult setName(const WzString& name);
    // The owning dictionary's key of the material, else the stored name.
    virtual WzString name() const;
    virtual void setDescription(const WzString& description);
    virtual WzString description() const;
    virtual void setAmbient(const WzGiMaterialColorRecord& color);
    virtual WzGiMaterialColorRecord ambient() const;
    virtual void setDiffuse(const WzGiMaterialColorRecord& color, const WzGiMaterialMapRecord& map);
    virtual void diffuse(WzGiMaterialColorRecord& color, WzGiMaterialMapRecord& map) const;
    virtual void setSpecular(const WzGiMaterialColorRecord& color, const WzGiMaterialMapRecord& map, double gloss);
    virtual void specular(WzGiMaterialColorRecord& color, WzGiMaterialMapRecord& map, double& gloss) const;
    virtual void setReflection(const WzGiMaterialMapRecord& map);
    virtual void reflection(WzGiMaterialMapRecord& map) const;
    virtual void setOpacity(double percentage, const WzGiMaterialMapRecord& map);
    virtual void opacity(double& percentage, WzGiMaterialMapRecord& map) const;
    virtual void setBump(const WzGiMaterialMapRecord& map);
    virtual void bump(WzGiMaterialMapRecord& map) const;
    virtual void setRefraction(double index, const WzGiMaterialMapRecord& map);
    virtual void refraction(double& index, WzGiMaterialMapRecord& map) const;
    virtual double translucence() const;
    virtual void setTranslucence(double value);
    virtual double selfIllumination() const;
    virtual void setSelfIllumination(double value);
    virtual double reflectivity() const;
    virtual void setReflectivity(double value);
    virtual std::int32_t mode() const;
    virtual void setMode(std::int32_t mode);
    virtual std::int32_t channelFlags() const;
    virtual void setChannelFlags(std::int32_t flags);
    virtual std::int32_t illuminationModel() const;
    virtual void setIlluminationModel(std::int32_t model);
    // The advanced values: each setter also sets the advanced-data flag.
    virtual double colorBleedScale() const;
    virtual void setColorBleedScale(double value);
    virtual double indirectBumpScale() const;
    virtual void setIndirectBumpScale(double value);
    virtual double reflectanceScale() const;
    virtual void setReflectanceScale(double value);
    virtual double transmittanceScale() const;
    virtual void setTransmittanceScale(double value);
    virtual bool twoSided() const;
    virtual void setTwoSided(bool value);
    virtual std::int32_t luminanceMode() const;
    virtual void setLuminanceMode(std::int32_t mode);
    virtual double luminance() const;
    virtual void setLuminance(double value);
    virtual double specularGloss() const;
    virtual void setSpecularGloss(double value);
    virtual void normalMap(WzGiMaterialMapRecord& map, std::int32_t& method, double& strength) const;
    // Kept in memory only: no file or copy carries the normal map.
    virtual void setNormalMap(const WzGiMaterialMapRecord& map, std::int32_t method, double strength);
    virtual bool isAnonymous() const;
    virtual void setAnonymous(bool value);
    virtual std::int32_t globalIllumination() const;
    virtual void setGlobalIllumination(std::int32_t mode);
    virtual std::int32_t finalGather() const;
    virtual void setFinalGather(std::int32_t mode);
    // Whether an advanced value was set or read.
    bool hasAdvancedData() const;

    // The current material (CMATERIAL) cannot be erased: 116.
    WzResult subErase(bool erasing) override;
    // 0x8000 for the database's ByBlock material, 0x10000 for its ByLayer
    // material; material traits receive every drawing value.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbMaterial(WzDbMaterialImpl* pImpl) noexcept;
};

using WzDbMaterialPtr = WzSmartPtr<WzDbMaterial>;

// Procedural texture filing shared by the material's DWG and DXF forms and
// its extension records (kept apart for the fuzz harness and tests).
namespace WzMaterialTextureFiling
{
// DWG: the kind, then the texture's data; a generic texture's value tree
// only through a filer other than the file filer.
void writeDwg(WzDbDwgFiler* pFiler, const WzGiProceduralTexture& texture);
// Null for a kind without data in this filer.
WzGiProceduralTexturePtr readDwg(WzDbDwgFiler* pFiler);
void writeVariantDwg(WzDbDwgFiler* pFiler, const WzGiVariant& value);
void readVariantDwg(WzDbDwgFiler* pFiler, WzGiVariant& value);
// DXF: the value tree groups; reading stops at the end of the object's data.
void writeVariantDxf(WzDbDxfFiler* pFiler, const WzGiVariant& value);
void readVariantDxf(WzDbDxfFiler* pFiler, WzGiVariant& value);
// The texture groups after a 277 (or, through a copy filer, the group that
// follows it); the map's texture becomes what was read.
void readDxf(WzDbDxfFiler* pFiler, WzGiMaterialMapRecord& map);
void writeDxf(WzDbDxfFiler* pFiler, const WzGiProceduralTexture& texture, int channel);
} // namespace WzMaterialTextureFiling
