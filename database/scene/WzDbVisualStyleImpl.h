#pragma once
// Implementation record of the visual style object, and the wrapper through
// which the graphics system reads its data.

#include "database/misc/WzGiVisualStyleImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/text/WzString.h"

class WzDbProxyObject;
class WzDbVisualStyleImpl;

// Forwards to the data of the record that made it, except that its writable
// parts are the read-only ones and the silhouette colour reads as none. The
// record detaches it when destroyed; detached, it answers the values of new
// style data and refuses changes.
class WzDbVisualStyleMorpher : public WzGiVisualStyle
{
public:
    explicit WzDbVisualStyleMorpher(WzGiVisualStyleImpl* pData) noexcept : m_pData(pData) {}
    void detach() noexcept { m_pData = nullptr; }

    WzGiFaceStyle& faceStyle() override;
    const WzGiFaceStyle& faceStyle() const override;
    WzGiEdgeStyle& edgeStyle() override;
    const WzGiEdgeStyle& edgeStyle() const override;
    WzGiDisplayStyle& displayStyle() override;
    const WzGiDisplayStyle& displayStyle() const override;
    void setFaceStyle(const WzGiFaceStyle& other) override;
    void setEdgeStyle(const WzGiEdgeStyle& other) override;
    void setDisplayStyle(const WzGiDisplayStyle& other) override;
    bool setType(std::int32_t type) override;
    std::int32_t type() const override;
    using WzGiVisualStyle::setPropertyValue;
    bool setPropertyValue(std::int32_t property, const WzCmColor& value, std::int32_t operation) override;
    bool setPropertyValue(std::int32_t property, const WzGiVariant* pValue, std::int32_t operation) override;
    bool setPropertyOperation(std::int32_t property, std::int32_t operation) override;
    WzGiVariantPtr propertyValue(std::int32_t property, std::int32_t* pOperation = nullptr) const override;
    std::int32_t propertyOperation(std::int32_t property) const override;

private:
    const WzGiVisualStyleImpl& data() const { return m_pData ? *m_pData : static_cast<const WzGiVisualStyleImpl&>(m_defaults); }

    WzGiVisualStyleImpl* m_pData;
    // What a detached wrapper answers; never changed.
    WzStaticRxObject<WzGiVisualStyleImpl> m_defaults;
};

class WzDbVisualStyleImpl : public WzDbObjectImpl
{
public:
    WzDbVisualStyleImpl() = default;
    ~WzDbVisualStyleImpl() override;

    void audit(WzDbObject*, WzAuditInfo*) override {}
    // The "AcDbSavedByObjectVersion" marker out of the "ACAD" extended data,
    // the 2D wireframe switches of type 4, then the "RTVS" entries of the
    // round-trip xrecord (erased once all are taken).
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Before a save to an older version: an unused per-viewport style of
    // type 10 ("*" name) erases itself; up to 25 the "AcDbSavedByObjectVersion"
    // marker goes into the "ACAD" extended data; up to 21 the style erases
    // itself with SAVEROUNDTRIP off, and with it on (save format not 0)
    // answers a proxy object for the version, to take its identity (the save
    // driver hands it over); from 22 to 29, with SAVEROUNDTRIP on, what the
    // version cannot hold goes to the round-trip xrecord as "RTVS" entries.
    WzSmartPtr<WzDbProxyObject> decomposeForSave(WzDbObject* pObject, int format, int version);

    WzStaticRxObject<WzGiVisualStyleImpl> m_data;
    WzSmartPtr<WzDbVisualStyleMorpher> m_pMorpher;
    WzString m_description;
    bool m_internalUseOnly = false;
    double m_extraDouble = 0.0;  // filed only, by version 27 files
};
