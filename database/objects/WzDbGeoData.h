#pragma once
// Where a drawing keeps its geographic data: the object stored under
// "ACAD_GEOGRAPHICDATA" in the extension dictionary of the model-space block.
//
// The geographic data class itself is only as far built as its readers need:
// its design point. Drawings still load their geographic data as a
// placeholder of the class, which does not answer casts to it.

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;

class WzDbGeoDataImpl : public WzDbObjectImpl
{
public:
    WzGePoint3d m_designPoint;
};

class WzDbGeoData : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbGeoData)

    // The drawing point that the geographic reference point stands on;
    // requires read-open (61 "Not opened for read").
    WzGePoint3d designPoint() const;

protected:
    explicit WzDbGeoData(WzDbGeoDataImpl* pImpl) noexcept;
};

// The geographic data object's id: 0 and the id when the entry exists; 122
// without database; 26 (null id) when the model-space block has no id, does
// not open or has no extension dictionary, or the entry is missing.
WzResult geoDataObjectId(WzDbDatabase* pDb, WzDbObjectId& id);
