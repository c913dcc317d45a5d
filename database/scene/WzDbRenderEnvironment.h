#pragma once
// Fog and the environment image of renderings.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/text/WzString.h"

class WzDbRenderEnvironmentImpl;

class WzDbRenderEnvironment : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbRenderEnvironment)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbRenderEnvironment> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // A DXF record without the subclass marker reads nothing and succeeds;
    // a group out of its place ends the read with 69 "Bad Dxf sequence",
    // keeping what was read before it.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

    // Fills render environment traits (other traits are left alone) and
    // answers 0: the distances before the densities, then the environment
    // image as a file texture, or null when the image is off.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

protected:
    explicit WzDbRenderEnvironment(WzDbRenderEnvironmentImpl* pImpl) noexcept;
};

class WzDbRenderEnvironmentImpl : public WzDbObjectImpl
{
public:
    // Numbers that are not finite are given their defaults after a read
    // (reported), not refused by the readers.
    static constexpr bool kChecksItsNumbers = true;

    std::int32_t m_classVersion = 1;
    bool m_fogEnabled = false;
    bool m_fogBackgroundEnabled = false;
    // The fog colour's red, green and blue (a colour given by them).
    std::uint8_t m_fogRed = 128;
    std::uint8_t m_fogGreen = 128;
    std::uint8_t m_fogBlue = 128;
    double m_fogDensityNear = 0.0;
    double m_fogDensityFar = 100.0;
    double m_nearDistance = 0.0;
    double m_farDistance = 100.0;
    bool m_environmentImageEnabled = false;
    WzString m_environmentImageFileName;
};
