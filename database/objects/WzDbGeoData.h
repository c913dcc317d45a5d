#pragma once
// Where a drawing stands on the earth: the geographic data object, stored
// under "ACAD_GEOGRAPHICDATA" in the extension dictionary of the model-space
// block. It ties a design point of the drawing to a reference point of a
// coordinate system, with units, up and north directions, the system's
// definition text and an optional correction mesh of point pairs.
//
// Files of version codes below 28 hold the version 1 record (with its
// trailing block of estimation values), newer ones version 2 (codes 28 and
// 29) or 3.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;

class WzDbGeoDataImpl : public WzDbObjectImpl
{
public:
    struct Face
    {
        std::int32_t index[3] = {0, 0, 0};
    };

    WzDbGeoDataImpl();

    WzDbObjectId m_hostBlockId;
    std::int16_t m_designCoordinateType = 1;
    WzGePoint3d m_designPoint;
    WzGePoint3d m_referencePoint{-122.394, 37.795, 1.0};
    double m_horizontalUnitScale = 1.0;
    std::int32_t m_horizontalUnits = 6;
    double m_verticalUnitScale = 1.0;
    std::int32_t m_verticalUnits = 6;
    WzGeVector3d m_upDirection{0.0, 0.0, 1.0};
    WzGeVector2d m_northDirection{0.0, 1.0};
    std::int32_t m_scaleEstimationMethod = 3;
    double m_userScaleFactor = 1.0;
    bool m_seaLevelCorrection = false;
    double m_seaLevelElevation = 0.0;
    double m_coordinateProjectionRadius = 0.0;
    WzString m_coordinateSystemDefinition;
    WzString m_geoRssTag;
    WzString m_observationFromTag;
    WzString m_observationToTag;
    WzString m_observationCoverageTag;
    // The mesh: source and destination of each point (equally many), and
    // faces of three point indices.
    WzArray<WzGePoint2d> m_sourcePoints;
    WzArray<WzGePoint2d> m_destinationPoints;
    WzArray<Face> m_faces;
};

class WzDbGeoData : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbGeoData)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbGeoData> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The drawing point that the geographic reference point stands on;
    // requires read-open (61 "Not opened for read").
    WzGePoint3d designPoint() const;

    // 1 "Make me proxy" for an object version other than 1 to 3 (and, in
    // DXF, a missing subclass marker); 67 "Invalid group code" when the DXF
    // data does not start with group 90. A mesh whose point arrays differ in
    // length, or whose faces name a point it does not have, is dropped
    // (reported); a number that is not finite gives the field's default
    // (reported); a DWG count beyond what the record holds is refused (83).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbGeoData(WzDbGeoDataImpl* pImpl) noexcept;
};

// The geographic data object's id: 0 and the id when the entry exists; 122
// without database; 26 (null id) when the model-space block has no id, does
// not open or has no extension dictionary, or the entry is missing.
WzResult geoDataObjectId(WzDbDatabase* pDb, WzDbObjectId& id);
