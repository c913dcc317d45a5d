#pragma once
// Layer records: the visual properties entities take by layer (colour,
// linetype, lineweight, plot style, material, transparency), the layer states
// (frozen, off, locked, plottable), per-viewport overrides kept in xrecords
// of the extension dictionary, and the layer's part in drawing (it hands its
// traits to the graphics system before the entities on it are drawn).

#include <cstdint>

#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/values/WzCmColor.h"

class WzDbLayerTableRecordImpl;

class WzDbLayerTableRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayerTableRecord)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTableRecord)

    static WzSmartPtr<WzDbLayerTableRecord> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // --- states (flag bits 0x01, 0x02, 0x04 and the off byte) ------------------
    bool isFrozen() const;
    void setIsFrozen(bool frozen);
    bool isOff() const;
    void setIsOff(bool off);
    bool isFrozenInNewViewports() const;
    void setVPDFLT(bool frozen);
    bool isLocked() const;
    void setIsLocked(bool locked);
    // False for a layer named "Defpoints" (case ignored) whatever is stored.
    bool isPlottable() const;
    void setIsPlottable(bool plottable);
    bool isInUse() const;
    // The name begins with "*".
    bool isHidden() const;

    // --- properties ------------------------------------------------------------
    WzCmColor color() const;
    void setColor(const WzCmColor& color);
    // The stored linetype; a null one reads as the database's "Continuous".
    WzDbObjectId linetypeObjectId() const;
    void setLinetypeObjectId(const WzDbObjectId& id);
    // The lineweight of the stored index (hundredths of a millimetre, or -1
    // ByLayer, -2 ByBlock, -3 Default); a value outside the table stores an
    // index that reads back as ByLayer.
    std::int32_t lineWeight() const;
    void setLineWeight(std::int32_t lineweight);
    // The plot style name text (colour-dependent or named plot styles).
    WzString plotStyleName() const;
    // Looks the name up (adding it to the plot style names when missing);
    // answers the lookup's result.
    WzResult setPlotStyleName(const WzString& name);
    // The stored id, or the plot style name dictionary's default entry.
    WzDbObjectId plotStyleNameId() const;
    void setPlotStyleNameId(const WzDbObjectId& id);
    // The stored material, or the database's "Global" material.
    WzDbObjectId materialId() const;
    void setMaterialId(const WzDbObjectId& id);
    // The packed transparency of the "AcCmTransparency" extended data (0 when
    // none), cached on the first read.
    std::uint32_t transparency() const;
    // The second 1000 item of the "AcAecLayerStandard" extended data.
    WzString description() const;
    // 122 without a database.
    void setDescription(const WzString& text);

    // --- viewport overrides -------------------------------------------------------
    // The override of the viewport when one exists (*pIsOverride true), else
    // the layer's own value (*pIsOverride false).
    WzCmColor viewportColor(const WzDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
    WzDbObjectId viewportLinetypeObjectId(const WzDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
    std::int32_t viewportLineWeight(const WzDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
    WzDbObjectId viewportPlotStyleNameId(const WzDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
    WzString viewportPlotStyleName(const WzDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
    std::uint32_t viewportTransparency(const WzDbObjectId& viewportId, bool* pIsOverride = nullptr) const;
    bool hasViewportOverrides(const WzDbObjectId& viewportId) const;
    // Removes the viewport's entry of every kind; an xrecord left empty is
    // erased.
    void removeViewportOverrides(const WzDbObjectId& viewportId);
    // Whether any of the five override xrecords exists.
    bool hasAnyOverrides() const;

    // --- drawing and life cycle --------------------------------------------------------
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    // Layer "0" and the current layer: 116.
    WzResult subErase(bool erasing) override;
    // A cloned layer meets a layer of its name in the destination as that
    // drawing keeps xref layers: kept apart with VISRETAIN on (mode 1),
    // merged into it when off (mode 2). The mapping's own mode is restored.
    void appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping) override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;

protected:
    explicit WzDbLayerTableRecord(WzDbLayerTableRecordImpl* pImpl) noexcept;
};

using WzDbLayerTableRecordPtr = WzSmartPtr<WzDbLayerTableRecord>;

// The lineweight of a layer's lineweight index and the index of a lineweight
// (255 for a value outside the table).
std::int32_t layerLineweightOfIndex(std::uint32_t index) noexcept;
std::uint8_t layerLineweightIndexOf(std::int32_t lineweight) noexcept;
