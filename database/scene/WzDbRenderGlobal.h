#pragma once
// The drawing-wide render output choices: what is rendered and where, the
// output file and the image size.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/scene/WzDbRenderSettingsXdicHelper.h"
#include "runtime/text/WzString.h"

class WzDbRenderGlobalImpl;

class WzDbRenderGlobal : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbRenderGlobal)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbRenderGlobal> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // A DXF record without the subclass marker reads nothing and succeeds;
    // a group out of its place ends the read with 69 "Bad Dxf sequence",
    // keeping what was read before it.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbRenderGlobal(WzDbRenderGlobalImpl* pImpl) noexcept;
};

class WzDbRenderGlobalImpl : public WzDbObjectImpl, public WzDbRenderSettingsXdicHelper
{
public:
    // "ADSK_XREC_RENDERGLOBALINFO": (70: 0).
    WzString xrecordKey() const override;
    WzResBufPtr defaultXrecordData() const override;

    std::int32_t m_classVersion = 2;
    std::int32_t m_procedure = 0;
    std::int32_t m_destination = 0;
    bool m_saveEnabled = false;
    WzString m_saveFileName;
    std::int32_t m_imageWidth = 640;
    std::int32_t m_imageHeight = 480;
    bool m_predefinedPresetsFirst = true;
    bool m_highInformationLevel = true;
};
