#pragma once
// A named set of rendering parameters (a render preset): the parameters
// every renderer has. The mental ray and rapid RT kinds add their own.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/text/WzString.h"

class WzDbRenderSettingsImpl;

class WzDbRenderSettings : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbRenderSettings)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbRenderSettings> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Whether the common parts are equal (the class version and the
    // trailing flag left out).
    virtual bool equalsBase(const WzDbRenderSettings* pOther) const;

    // A DXF record without the subclass marker reads nothing and succeeds;
    // a group out of its place ends the read with 69 "Bad Dxf sequence",
    // keeping what was read before it.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

    // Fills the common render settings traits, the model scale factor being
    // metres per drawing unit (INSUNITS; 1.0 for unitless, a code outside
    // the units table or an object outside a database), and answers 0.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

protected:
    explicit WzDbRenderSettings(WzDbRenderSettingsImpl* pImpl) noexcept;
};

using WzDbRenderSettingsPtr = WzSmartPtr<WzDbRenderSettings>;

class WzDbRenderSettingsImpl : public WzDbObjectImpl
{
public:
    // Numbers that are not finite are given their defaults after a read
    // (reported), not refused by the readers.
    static constexpr bool kChecksItsNumbers = true;

    WzString m_name;
    WzString m_description;
    std::int32_t m_classVersion = 2;
    std::int32_t m_displayIndex = 0;
    bool m_materialsEnabled = true;
    bool m_textureSampling = true;
    bool m_backFacesEnabled = true;
    bool m_shadowsEnabled = true;
    WzString m_previewImageFileName;
    // Never filed; passed to the traits.
    bool m_diagnosticBackground = false;
    bool m_trailingFlag = false;
    // The class version the last read found (3: the trailing flag follows
    // the common part); not state of the object.
    std::int32_t m_versionRead = 2;

    // Whether the rapid RT kind's layout rules apply.
    virtual bool isRapidRTKind() const { return false; }
};
