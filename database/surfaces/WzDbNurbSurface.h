#pragma once
// The NURBS surface entity: its body, drawing and geometry are the
// surface's; it files a few values of its own from 2013 on, and stands in
// older files as a plain surface carrying a round-trip record, from which
// it is made again when such a file is read.

#include <cstdint>

#include "database/surfaces/WzDbSurface.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzDbNurbSurfaceImpl;

class WzDbNurbSurface : public WzDbSurface
{
    WZ_RX_DECLARE_MEMBERS(WzDbNurbSurface)
    WZ_DB_FILES_OWN_STATE(WzDbSurface)

    static WzSmartPtr<WzDbNurbSurface> createObject();

    // Becomes the plain surface: reads a copy of its whole record (as the
    // file's release holds it) and, with takeIdentity, takes its place in
    // the database (its extended data and extension dictionary along). 31
    // "Already in Database" when this surface has an id and is to take the
    // other's; 0 and nothing done for a surface of no database. A copy that
    // fails to read returns its code and the plain surface stays in place.
    WzResult takePlaceOf(WzDbSurface* pPlain, int version, bool takeIdentity);
    // What the round-trip record held (kept as it is and written back when
    // the surface is saved for an older release).
    void setRoundTripData(bool hasDecomposedType, bool hasChecksum, const WzArray<std::uint8_t>& data,
                          const WzString& checksum);
    bool hasDecomposedType() const;
    bool hasChecksum() const;
    WzArray<std::uint8_t> roundTripData() const;
    WzString roundTripChecksum() const;

    // The surface's part, then from 2013 on the values of its own
    // (WzDbNurbSurface.fields.def); an older record reads them as zero.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbNurbSurface(WzDbNurbSurfaceImpl* pImpl) noexcept;
};
using WzDbNurbSurfacePtr = WzSmartPtr<WzDbNurbSurface>;
