#pragma once
// The visual style object: a description (also its key in "ACAD_VISUALSTYLE"),
// an internal-use flag and the style data. The graphics system reads the
// style through the object's attribute step; every database ends with the
// 24 preset styles.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "gi/WzGiVariant.h"

class WzCmColor;
class WzDbVisualStyleImpl;
class WzGiFaceStyle;
class WzGiEdgeStyle;
class WzGiDisplayStyle;

class WzDbVisualStyle : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbVisualStyle)

    static WzSmartPtr<WzDbVisualStyle> createObject();
    static WzRxObjectPtr pseudoConstructor();

    void setDescription(const WzString& description);
    WzString description() const;
    // Configures every property for the type and stores it.
    bool setType(std::int32_t type);
    std::int32_t type() const;
    void setFaceStyle(const WzGiFaceStyle& face);
    const WzGiFaceStyle& faceStyle() const;
    void setEdgeStyle(const WzGiEdgeStyle& edge);
    const WzGiEdgeStyle& edgeStyle() const;
    void setDisplayStyle(const WzGiDisplayStyle& display);
    const WzGiDisplayStyle& displayStyle() const;
    void setInternalUseOnly(bool internalUse);
    bool isInternalUseOnly() const;
    // WzError 5 for a number outside 0..57, a value of another kind or a
    // null colour; the object stays as it was.
    void setPropertyValue(std::int32_t property, std::int32_t value, std::int32_t operation);
    void setPropertyValue(std::int32_t property, double value, std::int32_t operation);
    void setPropertyValue(std::int32_t property, const WzCmColor* pColor, std::int32_t operation);
    WzGiVariantPtr propertyValue(std::int32_t property, std::int32_t* pOperation = nullptr) const;
    // WzError 5 for a property without flag bits.
    void setPropertyFlag(std::int32_t property, std::uint32_t mask, bool on);
    // The key under which the owner dictionary keeps the style: 187 without
    // owner, the checked-cast error for an owner that is no dictionary.
    WzString name() const;

    // Hands the style's data (through a wrapper kept by the object) to
    // visual-style traits; other traits are left alone.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbVisualStyle(WzDbVisualStyleImpl* pImpl) noexcept;
};

using WzDbVisualStylePtr = WzSmartPtr<WzDbVisualStyle>;

// Makes sure "ACAD_VISUALSTYLE" exists and holds the 24 preset styles: an
// empty dictionary receives all of them, otherwise the missing ones are added
// (a key names a preset when it equals a preset name in any letter case).
// An entry "ACAD_VISUALSTYLE" that is no dictionary is reported to the host
// and left alone.
void wzCreatePresetVisualStyles(WzDbDatabase* pDb);
