#pragma once
// The objects of the LISP-based application "VL": a block of 8-bit text and a
// list of reals and object references, kept through reading and writing so
// that such objects need not become proxies. Nothing reads their content.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

// One value: a real (data type 2) or an object id (data type 64); other
// types file as the real 0.
struct WzVLValue
{
    static constexpr int kReal = 2;
    static constexpr int kObjectId = 64;
    int dataType = kReal;
    double real = 0.0;
    WzDbObjectId id;
};

class WzVLObjectImpl : public WzDbObjectImpl
{
public:
    WzAnsiString m_text;
    WzArray<WzVLValue> m_values;
};

class WzVLObject : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzVLObject)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzVLObject> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Without text only the marker and a zero length are filed: the values
    // are not kept. A DWG value of an unknown kind answers 1 "Make me proxy".
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // 69 "Bad Dxf sequence" without the subclass marker.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzVLObject(WzVLObjectImpl* pImpl) noexcept;
};
