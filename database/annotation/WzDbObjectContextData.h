#pragma once
// The per-scale data objects of annotative entities: their common base
// (version, default flag) and the annotation-scale base (the scale they
// belong to, a cached context). The per-class data derive from the latter.

#include <cstdint>

#include "database/annotation/WzDbObjectContext.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbObjectContextDataImpl : public WzDbObjectImpl
{
public:
    // After loading: the cached context follows the scale of scaleId.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Before a save for a release without per-scale data (version 21 or
    // lower): erased unless the host keeps round-trip data; kept for DWG
    // (format 0); for DXF a proxy takes over the data's identity and is
    // answered. Null in every other case.
    WzDbObjectPtr decomposeForSave(WzDbObject* pObject, int format, int version);

    // The field tables of the per-class data take numbers as they come: no
    // context data ever refused one.
    static constexpr bool kChecksItsNumbers = true;

    std::int16_t m_version = 3;
    bool m_isDefault = false;
    // Annotation-scale part (kept here: every creatable class has it).
    mutable WzDbObjectContextPtr m_pContext;
    WzDbObjectId m_scaleId;
};

using WzDbAnnotScaleObjectContextDataImpl = WzDbObjectContextDataImpl;

class WzDbObjectContextData : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextData)

    // The context of the data: cached, else looked up on first use in the
    // scale collection under the name of the scale object of scaleId (null
    // when that does not open or names no registered scale). 61 unless open.
    virtual WzDbObjectContextPtr context() const;
    // Whether the context is set and has the same id as ctx's.
    virtual bool matchesContext(const WzDbObjectContext* pContext) const;
    // Caches the context; scaleId becomes its id.
    virtual void setContext(WzDbObjectContext* pContext);
    virtual void releaseContext();
    // The ratio of the scale object: 20 when it does not open; another class
    // throws WzError_NotThatKindOfClass.
    virtual WzResult getScale(double& scale) const;

    bool isDefault() const;
    void setIsDefault(bool isDefault);
    std::int16_t version() const;
    WzDbObjectId scaleId() const;

    // Same class: every field (context included). The per-class data take
    // entities too; here another class throws 39, null 20.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // Object base, then version (BS), default (B); the annotation-scale
    // classes add the scale (hard pointer).
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // 100 "AcDbObjectContextData", 70 version (4 above version code 27, else
    // at most 3, stored back), 290 default; the annotation-scale classes add
    // 100 "AcDbAnnotScaleObjectContextData", 340 scale. A marker of the scale
    // section not followed by 340: 69 "Bad Dxf sequence".
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbObjectContextData(WzDbObjectContextDataImpl* pImpl) noexcept;
    // Whether this class files the annotation-scale part.
    virtual bool hasScalePart() const { return false; }
};

using WzDbObjectContextDataPtr = WzSmartPtr<WzDbObjectContextData>;

class WzDbAnnotScaleObjectContextData : public WzDbObjectContextData
{
    WZ_RX_DECLARE_MEMBERS(WzDbAnnotScaleObjectContextData)

    static WzSmartPtr<WzDbAnnotScaleObjectContextData> createObject();
    static WzRxObjectPtr pseudoConstructor();
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbAnnotScaleObjectContextData(WzDbObjectContextDataImpl* pImpl) noexcept;
    bool hasScalePart() const override { return true; }
};

using WzDbAnnotScaleObjectContextDataPtr = WzSmartPtr<WzDbAnnotScaleObjectContextData>;
