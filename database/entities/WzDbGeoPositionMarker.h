#pragma once
// The geographic position marker: a circle with a cross at a position,
// optionally with notes (a multiline text kept inside the marker, joined to
// the circle by a leader line and optionally framed), and a small pin in 3D
// views.

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbGeoPositionMarkerImpl;
class WzDbMText;

class WzDbGeoPositionMarker : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbGeoPositionMarker)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbGeoPositionMarker> createObject();
    static WzRxObjectPtr pseudoConstructor();

    double circleRadius() const;
    WzGePoint3d position() const;
    double landingGap() const;
    WzString notes() const;
    bool enableFrameText() const;
    // The notes text moves with the marker.
    WzResult moveTo(const WzGePoint3d& position);
    // The notes text's normal while the marker is oriented by it, otherwise
    // the world z axis.
    WzGeVector3d markerNormal() const;
    // A visible copy of the notes text, or null.
    WzSmartPtr<WzDbMText> copyOfNotesText() const;
    // Null removes the notes text; otherwise a copy of the text becomes it.
    WzResult replaceNotesText(const WzDbMText* pText);

    // Circle, cross and, with notes, the text, its leader and its frame;
    // false (drawn per viewport too) unless the regeneration type is 2.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // The pin, scaled to the viewport, in the marker's own drawing only.
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    // The position moves; radius and landing gap take the matrix's largest
    // column scale; the notes text transforms itself.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    // GEOMARKPOSITIONSIZE: the radius when above 0, twice the landing gap.
    // 122 "No Database" without any database.
    void subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents) override;
    // A new marker closed outside a file load stops following the text's
    // normal; its notes text takes the marker's common properties.
    void subClose() override;

    // A number that is not finite makes the record damaged.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // The groups come in one order; another group ends the read with 1
    // ("Make me proxy").
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbGeoPositionMarker(WzDbGeoPositionMarkerImpl* pImpl) noexcept;
};

using WzDbGeoPositionMarkerPtr = WzSmartPtr<WzDbGeoPositionMarker>;
