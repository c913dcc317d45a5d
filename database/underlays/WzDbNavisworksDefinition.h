#pragma once
// The definition of a coordination model: the 3D model file a drawing
// attaches, its extents and whether its references show. Nothing reads the
// model file: the load state exists for the "NOLOAD" marker alone.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/text/WzString.h"

class WzDbNavisworksDefinitionImpl : public WzDbObjectImpl
{
public:
    std::int16_t m_flags = 0;
    WzString m_sourceFileName;
    bool m_visible = true;
    WzGePoint3d m_extentsMin;
    WzGePoint3d m_extentsMax;
    bool m_extraFlag = false;
    bool m_loadPending = true;
    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_noLoad = false;
    WzString m_resolvedFileName;

    // Takes the "NOLOAD" marker from the first "ACAD" 1000 string.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
};

class WzDbNavisworksDefinition : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbNavisworksDefinition)

    static WzSmartPtr<WzDbNavisworksDefinition> createObject();
    static WzRxObjectPtr pseudoConstructor();

    void extents(WzGePoint3d& minimum, WzGePoint3d& maximum) const;
    void setExtents(const WzGePoint3d& minimum, const WzGePoint3d& maximum);
    bool isVisible() const;
    void setVisible(bool visible);
    WzString sourceFileName() const;
    bool isLoadSuppressed() const;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // The groups in their fixed order; another group first gives 1 "Make me
    // proxy", the groups before it read.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WZ_DB_FILES_OWN_STATE(WzDbObject)

protected:
    explicit WzDbNavisworksDefinition(WzDbNavisworksDefinitionImpl* pImpl) noexcept;
};

using WzDbNavisworksDefinitionPtr = WzSmartPtr<WzDbNavisworksDefinition>;
