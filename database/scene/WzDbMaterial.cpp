/*
 * Keeps a material's name, colours, scalar values and texture maps in an implementation record and
 * hands them to a renderer's traits object on request. Getters reach the record after a read-open
 * check, setters after a write-open check. The channel maps exist twice, stored and working:
 * setters write both, while getters and rendering read the working ones. Some setters also raise a
 * shared flag saying that the material has advanced data. The name is special, since the key in an
 * owning dictionary takes precedence over the name in the record.
 */
#include "database/scene/WzDbMaterial.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbMaterial, WzDbObject, AcDbMaterial)
WZ_DB_DEFINE_CREATOR(AcDbMaterial, &WzDbMaterial::pseudoConstructor)

namespace
{
// Does no open-state check and relies on the record having been created as a WzDbMaterialImpl, as
// createObject() does. Methods go through matReadImpl or matWriteImpl instead, so that the check
// is not missed.
WzDbMaterialImpl* matMaterialImpl(const WzDbMaterial* p)
{
    return static_cast<WzDbMaterialImpl*>(WzDbObjectImpl::getImpl(p));
}

const WzDbMaterialImpl* matReadImpl(const WzDbMaterial* p)
{
    p->requireReadOpen();
    return matMaterialImpl(p);
}

// Takes a const material but returns a record that can be changed, so the open check here, not the
// compiler, is what guards writes. Setters call it before their first store.
WzDbMaterialImpl* matWriteImpl(const WzDbMaterial* p)
{
    p->requireWriteOpen(true, true);
    return matMaterialImpl(p);
}

// A setter's map goes to the working map, then to the stored one.
void matSetMap(WzDbMaterialImpl* pImpl, int channel, const WzGiMaterialMapRecord& map)
{
    // The channel is not range checked, so callers pass one of the channel constants. Writing both
    // copies matters: with the stored one alone, the getters would go on returning the old map,
    // and with the working one alone, a later copyStoredToWorking() would undo the change.
    pImpl->m_working[channel] = map;
    pImpl->m_stored[channel] = pImpl->m_working[channel];
}
} // namespace

// --- implementation ------------------------------------------------------------------

const char16_t* WzDbMaterialImpl::channelName(int channel) noexcept
{
    // Indexed by channel number, so the order of the names must follow the channel constants.
    // Raising kChannelCount without adding a name here would leave a null pointer at the end of
    // the table.
    static const char16_t* const kNames[kChannelCount] = {u"DIFFUSE", u"SPECULAR", u"REFLECTION",
                                                          u"OPACITY", u"BUMP",     u"REFRACTION"};
    // A channel outside the range, such as -1 or kChannelCount, gives an empty string and not
    // null, so the result can be read without a null test.
    return channel >= 0 && channel < kChannelCount ? kNames[channel] : u"";
}

WzDbMaterialImpl::WzDbMaterialImpl()
{
    // Refraction carries no map unless one is set.
    m_stored[kRefraction].m_source = WzGiMaterialMapRecord::kScene;
    // Set in the working map as well, because refraction() and rendering read that one; the two
    // copies thus agree from the start.
    m_working[kRefraction].m_source = WzGiMaterialMapRecord::kScene;
}

// Overwrites the working map of every channel, so a working map that differed from its stored one
// is lost. The normal map has a single copy outside these arrays and is not affected.
void WzDbMaterialImpl::copyStoredToWorking()
{
    for (int i = 0; i < kChannelCount; ++i) m_working[i] = m_stored[i];
}

// The reverse direction: afterwards the stored maps equal those that the getters return.
void WzDbMaterialImpl::copyWorkingToStored()
{
    for (int i = 0; i < kChannelCount; ++i) m_stored[i] = m_working[i];
}

// --- object --------------------------------------------------------------------------

WzDbMaterial::WzDbMaterial(WzDbMaterialImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbMaterial> WzDbMaterial::createObject()
{
    return wzCreateObjectWithImpl<WzDbMaterial, WzDbMaterialImpl>();
}

WzRxObjectPtr WzDbMaterial::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzSmartPtr<WzDbMaterial> WzDbMaterial::createInstance()
{
    // The leading :: is needed: inside this member, the plain name would find the member itself
    // and not the global template.
    return ::createInstance<WzDbMaterial>();
}

// Changes the name in the record and, when the owner is a dictionary, its key there too. For a
// material kept under "A", setName("B") stores "B" in the record and then renames the entry "A" to
// "B". eInvalidKey means that the dictionary refused the rename.
WzResult WzDbMaterial::setName(const WzString& name)
{
    WzDbMaterialImpl* pImpl = matWriteImpl(this);
    // Taken before m_name is replaced, because name() can fall back to that field and would then
    // answer the new name as the old key.
    const WzString oldKey = this->name();
    pImpl->m_name = name;
    const WzDbObjectId owner = ownerId();
    if (owner.isNull()) return eOk;
    WzDbObjectPtr pOwner;
    // An owner that cannot be opened for write, or is no dictionary, leaves no key to change. The
    // result is eOk all the same, so eOk alone does not tell that a dictionary entry was renamed.
    if (owner.openObject(pOwner, WzDb::kForWrite) != eOk) return eOk;
    auto* pDict = dynamic_cast<WzDbDictionary*>(pOwner.get());
    if (!pDict) return eOk;
    // An unchanged key counts as success without asking the dictionary to rename an entry to
    // itself.
    if (oldKey == name) return eOk;
    return pDict->rename(oldKey, name) ? WzResult(eOk) : WzResult(eInvalidKey);
}

// The dictionary is asked for the key under which it holds this object's id, so a rename made
// directly in the dictionary shows here at once. The record's own name answers only without an
// owner, or when the owner cannot be opened or is no dictionary.
WzString WzDbMaterial::name() const
{
    const WzDbMaterialImpl* pImpl = matReadImpl(this);
    const WzDbObjectId owner = ownerId();
    if (!owner.isNull())
    {
        WzDbObjectPtr pOwner;
        // Already open for write by the caller (a rename) is fine: read again.
        if (owner.openObject(pOwner, WzDb::kForRead) == eOk)
            if (auto* pDict = dynamic_cast<WzDbDictionary*>(pOwner.get())) return pDict->nameAt(objectId());
    }
    return pImpl->m_name;
}

// Values are stored as given, here and in the setters below: none of them clamps or checks a
// range.
void WzDbMaterial::setDescription(const WzString& description) { matWriteImpl(this)->m_description = description; }
WzString WzDbMaterial::description() const { return matReadImpl(this)->m_description; }
void WzDbMaterial::setAmbient(const WzGiMaterialColorRecord& color) { matWriteImpl(this)->m_ambient = color; }
WzGiMaterialColorRecord WzDbMaterial::ambient() const { return matReadImpl(this)->m_ambient; }

void WzDbMaterial::setDiffuse(const WzGiMaterialColorRecord& color, const WzGiMaterialMapRecord& map)
{
    WzDbMaterialImpl* pImpl = matWriteImpl(this);
    pImpl->m_diffuse = color;
    matSetMap(pImpl, WzDbMaterialImpl::kDiffuse, map);
}

void WzDbMaterial::diffuse(WzGiMaterialColorRecord& color, WzGiMaterialMapRecord& map) const
{
    const WzDbMaterialImpl* pImpl = matReadImpl(this);
    color = pImpl->m_diffuse;
    map = pImpl->m_working[WzDbMaterialImpl::kDiffuse];
}

// The gloss shares its field with setSpecularGloss(), so whichever of the two is called last
// decides the value.
void WzDbMaterial::setSpecular(const WzGiMaterialColorRecord& color, const WzGiMaterialMapRecord& map, double gloss)
{
    WzDbMaterialImpl* pImpl = matWriteImpl(this);
    pImpl->m_specular = color;
    matSetMap(pImpl, WzDbMaterialImpl::kSpecular, map);
    pImpl->m_specularGloss = gloss;
}

void WzDbMaterial::specular(WzGiMaterialColorRecord& color, WzGiMaterialMapRecord& map, double& gloss) const
{
    const WzDbMaterialImpl* pImpl = matReadImpl(this);
    color = pImpl->m_specular;
    map = pImpl->m_working[WzDbMaterialImpl::kSpecular];
    gloss = pImpl->m_specularGloss;
}

// Sets the map alone; the reflectivity value is a separate field with its own setter.
void WzDbMaterial::setReflection(const WzGiMaterialMapRecord& map)
{
    matSetMap(matWriteImpl(this), WzDbMaterialImpl::kReflection, map);
}

void WzDbMaterial::reflection(WzGiMaterialMapRecord& map) const
{
    map = matReadImpl(this)->m_working[WzDbMaterialImpl::kReflection];
}

void WzDbMaterial::setOpacity(double percentage, const WzGiMaterialMapRecord& map)
{
    WzDbMaterialImpl* pImpl = matWriteImpl(this);
    pImpl->m_opacity = percentage;
    matSetMap(pImpl, WzDbMaterialImpl::kOpacity, map);
}

void WzDbMaterial::opacity(double& percentage, WzGiMaterialMapRecord& map) const
{
    const WzDbMaterialImpl* pImpl = matReadImpl(this);
    percentage = pImpl->m_opacity;
    map = pImpl->m_working[WzDbMaterialImpl::kOpacity];
}

void WzDbMaterial::setBump(const WzGiMaterialMapRecord& map) { matSetMap(matWriteImpl(this), WzDbMaterialImpl::kBump, map); }
void WzDbMaterial::bump(WzGiMaterialMapRecord& map) const { map = matReadImpl(this)->m_working[WzDbMaterialImpl::kBump]; }

// Replaces the whole map record, including the kScene source given by the constructor. To change
// only the index, read the map with refraction() first and pass it back.
void WzDbMaterial::setRefraction(double index, const WzGiMaterialMapRecord& map)
{
    WzDbMaterialImpl* pImpl = matWriteImpl(this);
    pImpl->m_refractionIndex = index;
    matSetMap(pImpl, WzDbMaterialImpl::kRefraction, map);
}

void WzDbMaterial::refraction(double& index, WzGiMaterialMapRecord& map) const
{
    const WzDbMaterialImpl* pImpl = matReadImpl(this);
    index = pImpl->m_refractionIndex;
    map = pImpl->m_working[WzDbMaterialImpl::kRefraction];
}

// Writing the values from here to the illumination model leaves the advanced-data flag as it was,
// unlike the setters that go through matSetAdvanced.
double WzDbMaterial::translucence() const { return matReadImpl(this)->m_translucence; }
void WzDbMaterial::setTranslucence(double value) { matWriteImpl(this)->m_translucence = value; }
double WzDbMaterial::selfIllumination() const { return matReadImpl(this)->m_selfIllumination; }
void WzDbMaterial::setSelfIllumination(double value) { matWriteImpl(this)->m_selfIllumination = value; }
double WzDbMaterial::reflectivity() const { return matReadImpl(this)->m_reflectivity; }
void WzDbMaterial::setReflectivity(double value) { matWriteImpl(this)->m_reflectivity = value; }
std::int32_t WzDbMaterial::mode() const { return matReadImpl(this)->m_mode; }
void WzDbMaterial::setMode(std::int32_t mode) { matWriteImpl(this)->m_mode = mode; }
std::int32_t WzDbMaterial::channelFlags() const { return matReadImpl(this)->m_channelFlags; }
void WzDbMaterial::setChannelFlags(std::int32_t flags) { matWriteImpl(this)->m_channelFlags = flags; }
std::int32_t WzDbMaterial::illuminationModel() const { return matReadImpl(this)->m_illuminationModel; }
void WzDbMaterial::setIlluminationModel(std::int32_t model) { matWriteImpl(this)->m_illuminationModel = model; }

namespace
{
// An advanced value is stored and the flag set, even when it did not change.
template <class T>
void matSetAdvanced(const WzDbMaterial* p, T WzDbMaterialImpl::*member, T value)
{
    // The member pointer selects the field, so one body serves all the advanced setters:
    // setLuminance(0.5) puts 0.5 into m_luminance and raises the flag. T is deduced from both the
    // field and the value, so their types must match exactly or the call does not compile.
    WzDbMaterialImpl* pImpl = matWriteImpl(p);
    pImpl->*member = value;
    pImpl->m_hasAdvancedData = true;
}
} // namespace

double WzDbMaterial::colorBleedScale() const { return matReadImpl(this)->m_colorBleedScale; }
void WzDbMaterial::setColorBleedScale(double value) { matSetAdvanced(this, &WzDbMaterialImpl::m_colorBleedScale, value); }
double WzDbMaterial::indirectBumpScale() const { return matReadImpl(this)->m_indirectBumpScale; }
void WzDbMaterial::setIndirectBumpScale(double value)
{
    matSetAdvanced(this, &WzDbMaterialImpl::m_indirectBumpScale, value);
}
double WzDbMaterial::reflectanceScale() const { return matReadImpl(this)->m_reflectanceScale; }
void WzDbMaterial::setReflectanceScale(double value) { matSetAdvanced(this, &WzDbMaterialImpl::m_reflectanceScale, value); }
double WzDbMaterial::transmittanceScale() const { return matReadImpl(this)->m_transmittanceScale; }
void WzDbMaterial::setTransmittanceScale(double value)
{
    matSetAdvanced(this, &WzDbMaterialImpl::m_transmittanceScale, value);
}
bool WzDbMaterial::twoSided() const { return matReadImpl(this)->m_twoSided; }
void WzDbMaterial::setTwoSided(bool value) { matSetAdvanced(this, &WzDbMaterialImpl::m_twoSided, value); }
std::int32_t WzDbMaterial::luminanceMode() const { return matReadImpl(this)->m_luminanceMode; }
void WzDbMaterial::setLuminanceMode(std::int32_t mode) { matSetAdvanced(this, &WzDbMaterialImpl::m_luminanceMode, mode); }
double WzDbMaterial::luminance() const { return matReadImpl(this)->m_luminance; }
void WzDbMaterial::setLuminance(double value) { matSetAdvanced(this, &WzDbMaterialImpl::m_luminance, value); }
double WzDbMaterial::specularGloss() const { return matReadImpl(this)->m_specularGloss; }
// Changes the gloss without touching the specular colour or map, and does not raise the
// advanced-data flag.
void WzDbMaterial::setSpecularGloss(double value) { matWriteImpl(this)->m_specularGloss = value; }

void WzDbMaterial::normalMap(WzGiMaterialMapRecord& map, std::int32_t& method, double& strength) const
{
    const WzDbMaterialImpl* pImpl = matReadImpl(this);
    map = pImpl->m_normalMap;
    method = pImpl->m_normalMapMethod;
    strength = pImpl->m_normalMapStrength;
}

// The normal map is not one of the channels: it has one copy, which is written and read directly,
// and channelName() has no name for it. Setting it leaves the advanced-data flag alone.
void WzDbMaterial::setNormalMap(const WzGiMaterialMapRecord& map, std::int32_t method, double strength)
{
    WzDbMaterialImpl* pImpl = matWriteImpl(this);
    pImpl->m_normalMap = map;
    pImpl->m_normalMapMethod = method;
    pImpl->m_normalMapStrength = strength;
}

bool WzDbMaterial::isAnonymous() const { return matReadImpl(this)->m_anonymous; }
// Counts as an advanced value, so even setAnonymous(false) on a new material makes
// hasAdvancedData() true.
void WzDbMaterial::setAnonymous(bool value) { matSetAdvanced(this, &WzDbMaterialImpl::m_anonymous, value); }
std::int32_t WzDbMaterial::globalIllumination() const { return matReadImpl(this)->m_globalIllumination; }
void WzDbMaterial::setGlobalIllumination(std::int32_t mode)
{
    matSetAdvanced(this, &WzDbMaterialImpl::m_globalIllumination, mode);
}
std::int32_t WzDbMaterial::finalGather() const { return matReadImpl(this)->m_finalGather; }
void WzDbMaterial::setFinalGather(std::int32_t mode) { matSetAdvanced(this, &WzDbMaterialImpl::m_finalGather, mode); }
bool WzDbMaterial::hasAdvancedData() const { return matReadImpl(this)->m_hasAdvancedData; }

WzResult WzDbMaterial::subErase(bool erasing)
{
    // The database's current material must stay, so erasing it is refused before the base class is
    // called and nothing has changed by then. Unerasing skips the test, as does a material outside
    // a database.
    if (erasing)
        if (WzDbDatabase* pDb = database(); pDb && pDb->getCMATERIAL() == objectId()) return eObjectCantBeErased;
    return WzDbObject::subErase(erasing);
}

std::uint32_t WzDbMaterial::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const WzDbMaterialImpl* pImpl = matReadImpl(this);
    // The base class goes first because its flags are the starting value for the two bits adjusted
    // below.
    std::uint32_t flags = WzDbObject::subSetAttributes(pTraits);
    if (WzDbDatabase* pDb = database())
    {
        const WzDbObjectId id = objectId();
        // Both bits are set or cleared explicitly, so a value from the base class does not
        // survive. For the by-layer material, base flags of 0x8001 become 0x1 here and 0x10001 on
        // the next line. Without a database the bits stay as the base class gave them.
        flags = id == pDb->byBlockMaterialId() ? (flags | 0x8000u) : (flags & ~0x8000u);
        flags = id == pDb->byLayerMaterialId() ? (flags | 0x10000u) : (flags & ~0x10000u);
    }
    const WzSmartPtr<WzGiMaterialTraits> pMaterial = tryCast<WzGiMaterialTraits>(pTraits);
    // Traits of another kind cannot take material values; the caller still gets the flags.
    if (!pMaterial) return flags;
    using C = WzDbMaterialImpl;
    // The values go out whether or not the advanced-data flag is set, so unset ones reach the
    // renderer with what the record holds. A new field that affects rendering needs a call in this
    // list.
    pMaterial->setAmbient(pImpl->m_ambient);
    pMaterial->setDiffuse(pImpl->m_diffuse, pImpl->m_working[C::kDiffuse]);
    pMaterial->setSpecular(pImpl->m_specular, pImpl->m_working[C::kSpecular], pImpl->m_specularGloss);
    pMaterial->setReflection(pImpl->m_working[C::kReflection]);
    pMaterial->setOpacity(pImpl->m_opacity, pImpl->m_working[C::kOpacity]);
    pMaterial->setBump(pImpl->m_working[C::kBump]);
    pMaterial->setRefraction(pImpl->m_refractionIndex, pImpl->m_working[C::kRefraction]);
    pMaterial->setTranslucence(pImpl->m_translucence);
    pMaterial->setSelfIllumination(pImpl->m_selfIllumination);
    pMaterial->setReflectivity(pImpl->m_reflectivity);
    pMaterial->setIlluminationModel(pImpl->m_illuminationModel);
    pMaterial->setChannelFlags(pImpl->m_channelFlags);
    pMaterial->setMode(pImpl->m_mode);
    pMaterial->setColorBleedScale(pImpl->m_colorBleedScale);
    pMaterial->setIndirectBumpScale(pImpl->m_indirectBumpScale);
    pMaterial->setReflectanceScale(pImpl->m_reflectanceScale);
    pMaterial->setTransmittanceScale(pImpl->m_transmittanceScale);
    pMaterial->setTwoSided(pImpl->m_twoSided);
    pMaterial->setLuminanceMode(pImpl->m_luminanceMode);
    pMaterial->setLuminance(pImpl->m_luminance);
    pMaterial->setNormalMap(pImpl->m_normalMap, pImpl->m_normalMapMethod, pImpl->m_normalMapStrength);
    pMaterial->setGlobalIllumination(pImpl->m_globalIllumination);
    pMaterial->setFinalGather(pImpl->m_finalGather);
    return flags;
}

const WzRxClass* WzDbMaterial::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}
