#pragma once
// The implementation record of a layer: the fields it adds to the symbol
// record, their defaulting getters and the layer's filing, conversions and
// audit.

#include <cstdint>

#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/values/WzCmColor.h"
#include "database/filing/DxfLoadResolver.h"
#include "runtime/objects/WzRxObject.h"

// One cached transparency value, shared by reference.
class WzDbLayerTableRecordImplTransparencyContainer : public WzRxObject
{
public:
    explicit WzDbLayerTableRecordImplTransparencyContainer(std::uint32_t value) noexcept : m_value(value) {}
    std::uint32_t m_value;
};

class WzDbLayerTableRecordImpl : public WzDbSymbolTableRecordImpl
{
public:
    // Layer bits of the record flag byte.
    enum : std::uint8_t
    {
        kFrozen = 0x01,
        kFrozenInNewViewports = 0x02,
        kLocked = 0x04,
    };
    // Bits of the override cache.
    enum : std::uint8_t
    {
        kOverridesTested = 0x01,
        kOverridesExist = 0x02,
    };
    static constexpr std::uint8_t kDefaultLineweightIndex = 31;

    WzDbLayerTableRecordImpl();
    ~WzDbLayerTableRecordImpl() override;

    // Layer names may begin with "*".
    int firstInvalidCharacter(const WzString& name, bool anonymousAllowed) const override;
    // Layer "0" keeps its name (5 for any other).
    void rename(WzDbObject* pRecord, const WzString& name) override;

    // Defaulting getters: a null linetype reads (and is stored) as the
    // database's "Continuous", a null material as its "Global" material, a
    // null plot style name as the plot style name dictionary's default entry
    // (stored only when it belongs to this database).
    WzDbObjectId linetypeId();
    // Stores the id; without a database the record takes the id's.
    void setLinetypeId(const WzDbObjectId& id, bool flag);
    WzDbObjectId materialId();
    WzDbObjectId plotStyleNameId();
    bool isPlottable() const;
    // The colour index, negated when signedForOff and the layer is off.
    std::int32_t colorIndex(bool signedForOff) const;
    WzString plotStyleNameForIndex(std::int32_t colorIndex) const;
    // The name of the linetype record of linetypeId (empty when none opens).
    WzString linetypeName();
    // The cached transparency, read from the extended data on first use.
    std::uint32_t transparency(const WzDbObject* pRecord);

    // Filing of the layer's own fields (after the symbol record's).
    void readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler) override;
    void writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const override;
    void readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode) override;
    void writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;
    void writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const override;

    // Conversions for older file versions (format 0 is DWG) and the audit.
    void decomposeForSave(WzDbObject* pRecord, int format, int version) override;
    // The load steps after the names: the round-trip xrecord, then a layer
    // made for one annotation scale is marked erased (the current layer
    // moving to the layer it was copied from, else "0").
    void restoreRoundTripData(WzDbObject* pRecord);
    void restoreAnnotationScaleLayer();
    void restoreAfterLoad(WzDbObject* pRecord, int format, int version) override;
    void audit(WzDbObject* pRecord, WzAuditInfo* pAuditInfo) override;

    WzDbObjectId m_plotStyleNameId;
    WzDbObjectId m_linetypeId;
    WzDbObjectId m_materialId;
    WzCmColor m_color;
    WzSmartPtr<WzDbLayerTableRecordImplTransparencyContainer> m_pTransparency;
    // Carried for files of version code 30 and later, not interpreted.
    WzDbObjectId m_extraReferenceId;
    std::uint8_t m_lineweightIndex = kDefaultLineweightIndex;
    std::uint8_t m_overrideCache = 0;
    bool m_bPlottable = true;
    bool m_bOff = false;
    bool m_bInUse = true;
    // Set while an R12 DXF record is read.
    bool m_bR12Read = false;
};

// The resolver a layer's DXF read queues when its linetype comes later in the file.
DxfLoadResolverPtr newLinetypeDxfLoadResolver(const WzDbObjectId& layerId, const WzString& name);

// Checks a DXF layer colour index: its sign sets off, a magnitude of 1..255
// is kept, anything else becomes 7 with a report. Answers the index to set.
std::int16_t validateDxfLayerColorIndex(std::int32_t value, WzDbDxfFiler* pFiler, WzDbObject* pLayer);
