#pragma once
// The per-scale data of annotative multileaders: a whole annotation context
// record (leader roots and lines, landing, content) for one scale.

#include "database/annotation/WzDbObjectContextData.h"
#include "database/multileader/WzDbMLeaderAnnotContextImpl.h"

class WzDbMLeaderObjectContextDataImpl : public WzDbMLeaderAnnotContextImpl
{
};

class WzDbMLeaderObjectContextData : public WzDbAnnotScaleObjectContextData
{
    WZ_RX_DECLARE_MEMBERS(WzDbMLeaderObjectContextData)

    static WzSmartPtr<WzDbMLeaderObjectContextData> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // Through the class descriptor: 255 "Not initialized yet" while the
    // class is not registered.
    static WzSmartPtr<WzDbMLeaderObjectContextData> createInstance();

    // The data's record (61 unless open).
    const WzDbMLeaderAnnotContextImpl* record() const;

    // Same class: every field. A multileader: its own annotation context
    // record. Any other object changes nothing.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // After the base: the annotation context record.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // After the base sections: the groups of the multileader's context block
    // without its opening 300 and closing 301.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbMLeaderObjectContextData(WzDbMLeaderObjectContextDataImpl* pImpl) noexcept;
};

using WzDbMLeaderObjectContextDataPtr = WzSmartPtr<WzDbMLeaderObjectContextData>;
