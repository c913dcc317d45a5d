#pragma once
// A drawing's embedded VBA project (DXF "VBA_PROJECT"): an opaque byte stream
// read and written unchanged. Files of version code 24 and later keep the
// bytes in a section of their own.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/objects/WzArray.h"

class WzDbVbaProjectImpl : public WzDbObjectImpl
{
public:
    WzArray<std::uint8_t> m_data;
};

class WzDbVbaProject : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbVbaProject)

    static WzSmartPtr<WzDbVbaProject> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open.
    const WzArray<std::uint8_t>& data() const;

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // A file filer of version code 24 or later takes the bytes from the
    // file's "AcDb:VBAProject" section: a length that does not fit the
    // section after its 16 bytes leaves the data empty with a warning.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // Nothing at all below version code 22.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    void writeDxf(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbVbaProject(WzDbVbaProjectImpl* pImpl) noexcept;
};

using WzDbVbaProjectPtr = WzSmartPtr<WzDbVbaProject>;
