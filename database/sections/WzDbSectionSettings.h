#pragma once
// The properties a section gives the geometry it produces, per section type
// (1 live section, 2 2D section, 4 3D section) and geometry kind (1 boundary,
// 2 fill, 4 background, 8 foreground, 16 curve tangency lines). The object
// keeps what a file or a setter gave in its own table and reads everything
// else from the built-in defaults; only its own table is filed.

#include <cstdint>
#include <map>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzDbObjectId.h"

// One geometry kind of one section type.
struct WzSectionGeometrySettings
{
    enum Flags : std::int32_t
    {
        kVisible = 1,
        kFillVisible = 2,
        kFlag4 = 4,
        kFlag8 = 8
    };
    WzSectionGeometrySettings();

    bool flag(std::int32_t bit) const noexcept { return (m_flags & bit) != 0; }
    void setFlag(std::int32_t bit, bool on) noexcept { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }

    // The section type of the entry that holds the record: filed with it,
    // taken from the entry when the record is stored.
    std::int32_t m_sectionType = 2;
    std::int32_t m_kind = 1;
    std::int32_t m_flags = kFlag8;
    WzCmColor m_color;
    WzString m_layer;
    WzString m_linetype;
    double m_linetypeScale = 1.0;
    WzString m_plotStyleName;
    std::int32_t m_lineWeight = -1;
    std::int32_t m_faceTransparency = 0;
    std::int32_t m_edgeTransparency = 0;
    std::int32_t m_hatchPatternType = 0;
    WzString m_hatchPatternName;
    double m_hatchAngle = 0.0;
    double m_hatchSpacing = 1.0;
    double m_hatchScale = 1.0;
};

// One section type.
struct WzSectionTypeSettings
{
    std::int32_t m_sectionType = 2;
    std::int32_t m_generationOptions = 17;
    WzDbObjectIdArray m_sourceIds;
    WzDbObjectId m_destinationBlock;
    WzString m_destinationFile;
    std::map<std::int32_t, WzSectionGeometrySettings> m_geometry;
};

using WzSectionSettingsTable = std::map<std::int32_t, WzSectionTypeSettings>;

class WzDbSectionSettingsImpl;

class WzDbSectionSettings : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbSectionSettings)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    enum SectionType : std::int32_t
    {
        kLiveSection = 1,
        k2dSection = 2,
        k3dSection = 4
    };
    enum Geometry : std::int32_t
    {
        kIntersectionBoundary = 1,
        kIntersectionFill = 2,
        kBackgroundGeometry = 4,
        kForegroundGeometry = 8,
        kCurveTangencyLines = 16
    };

    static WzSmartPtr<WzDbSectionSettings> createObject();
    static WzRxObjectPtr pseudoConstructor();

    std::int32_t currentSectionType() const;

    // Getters: one kind, read-open.
    bool visibility(std::int32_t type, std::int32_t kind) const;
    WzCmColor color(std::int32_t type, std::int32_t kind) const;
    double linetypeScale(std::int32_t type, std::int32_t kind) const;
    WzString plotStyleName(std::int32_t type, std::int32_t kind) const;
    WzString layer(std::int32_t type, std::int32_t kind) const;
    WzString linetype(std::int32_t type, std::int32_t kind) const;
    std::int32_t lineWeight(std::int32_t type, std::int32_t kind) const;
    std::int32_t faceTransparency(std::int32_t type, std::int32_t kind) const;
    std::int32_t edgeTransparency(std::int32_t type, std::int32_t kind) const;
    bool fillVisibility(std::int32_t type, std::int32_t kind) const;
    double hatchAngle(std::int32_t type, std::int32_t kind) const;
    double hatchSpacing(std::int32_t type, std::int32_t kind) const;
    double hatchScale(std::int32_t type, std::int32_t kind) const;
    // The pattern of the lowest kind bit of the mask, from the table the mask
    // selects; a mask without any kind bit leaves both outputs as they were.
    void getHatchPattern(std::int32_t type, std::int32_t mask, std::int32_t& patternType, WzString& name) const;

    // Setters: every kind of the mask, write-open, into the own table.
    void setVisibility(std::int32_t type, std::int32_t mask, bool on);
    void setFaceTransparency(std::int32_t type, std::int32_t mask, std::int32_t value);
    void setEdgeTransparency(std::int32_t type, std::int32_t mask, std::int32_t value);
    void setFillVisibility(std::int32_t type, std::int32_t mask, bool on);

    // DWG: counts are refused (eObjectImproperlyRead) before anything grows
    // past what the record holds. DXF: an entry block not opened by group 1,
    // or a geometry block not opened by group 2, ends the read with 69.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbSectionSettings(WzDbSectionSettingsImpl* pImpl) noexcept;
};

class WzDbSectionSettingsImpl : public WzDbObjectImpl
{
public:
    WzDbSectionSettingsImpl();

    // The built-in defaults, one table for the program.
    static const WzSectionSettingsTable& defaultTable();

    // The record a getter reads: the own table's when it has the type and
    // the kind, else the default's; a kind neither holds reads as a new
    // record.
    const WzSectionGeometrySettings& recordFor(std::int32_t type, std::int32_t kind) const;
    // The own records of every kind bit of the mask, made ready for a setter
    // as the tables select them (defaults copied over where the own table
    // lacks the mask as a kind); set(record) runs for each.
    template <class Set> void setEach(std::int32_t type, std::int32_t mask, Set set);

    std::int32_t m_currentSectionType = 2;
    WzSectionSettingsTable m_own;

private:
    WzSectionTypeSettings& ownEntryForSetter(std::int32_t type, std::int32_t mask);
};

template <class Set> void WzDbSectionSettingsImpl::setEach(std::int32_t type, std::int32_t mask, Set set)
{
    WzSectionTypeSettings& entry = ownEntryForSetter(type, mask);
    for (std::int32_t bit = 1; bit <= 16; bit <<= 1)
    {
        if (!(mask & bit)) continue;
        auto [it, made] = entry.m_geometry.try_emplace(bit);
        if (made)
        {
            it->second.m_kind = bit;
            it->second.m_sectionType = type;
        }
        set(it->second);
    }
}
