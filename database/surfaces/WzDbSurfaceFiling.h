#pragma once
// What the surface kinds' field tables file beyond single values: the
// creation entities (profile, path, sections, guides), which the tables'
// steps file through these helpers. Their matrices are rows (M44).

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFiler.h"
#include "geometry/base/WzGeMatrix3d.h"

class WzDbObjectImpl;
class WzDbSurface;
class WzStreamBuf;

namespace wzsurfaces
{
// A creation entity in the surface's record. Model data (a polyline's wire,
// a region's, solid's or body's model) may be empty for every filer but a
// file's, and for a file where the host allows empty models; otherwise the
// write throws the empty-model error naming the surface.
void writeCreationEntity(WzDbDwgFiler* pFiler, const WzDbEntity* pEntity, const WzDbObjectImpl& surface);
WzResult readCreationEntity(WzDbDwgFiler* pFiler, WzSmartPtr<WzDbEntity>& pEntity);
void writeCreationEntityDxf(WzDbDxfFiler* pFiler, int code, const WzDbEntity* pEntity,
                            const WzDbObjectImpl& surface);
// Right after the type group was met (its value not read yet).
WzResult readCreationEntityDxf(WzDbDxfFiler* pFiler, WzSmartPtr<WzDbEntity>& pEntity);

// The surface's model from a SAT (or SAB) stream, read from its position to
// its end; 5 for no stream or an empty one. The surface is open for write.
WzResult setBodyFromSat(WzDbSurface* pSurface, WzStreamBuf* pSat);

// A vector through the 3 x 3 part of the matrix.
WzGeVector3d linearPart(const WzGeMatrix3d& xform, const WzGeVector3d& v);

// The extruded and swept surfaces written for releases R13 to 2004 carry
// "AcDbSavedByObjectVersion" in their "ACAD" extended data; loading such a
// release takes it out again.
void markSavedByObjectVersion(WzDbObject* pObject, int version);
void unmarkSavedByObjectVersion(WzDbObject* pObject, int version);

// Transforms a creation entity when there is one.
void transformCreationEntity(WzDbEntity* pEntity, const WzGeMatrix3d& xform);

// A surface kind's record as its table visits it: the record, and the first
// failure of a creation entity's DXF read, which ends the read.
template <class Impl> struct KindFiling
{
    Impl& impl;
    WzResult result = eOk;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
    static KindFiling filed(const Impl* p) { return KindFiling{const_cast<Impl&>(*p)}; }
};

// The step of a creation entity filed at a DXF code.
template <class Impl, WzSmartPtr<WzDbEntity> Impl::*Member, int Code> struct EntityStep
{
    using Filing = KindFiling<Impl>;
    static WzResult readDwg(WzDbDwgFiler* pFiler, Filing& r) { return readCreationEntity(pFiler, r.impl.*Member); }
    static void writeDwg(WzDbDwgFiler* pFiler, const Filing& r)
    {
        writeCreationEntity(pFiler, (r.impl.*Member).get(), r.impl);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, Filing& r)
    {
        if (code != Code) return false;
        const WzResult result = readCreationEntityDxf(pFiler, r.impl.*Member);
        if (r.result == eOk) r.result = result;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const Filing& r)
    {
        writeCreationEntityDxf(pFiler, Code, (r.impl.*Member).get(), r.impl);
    }
    static WzResult endDxf(WzDbDxfFiler*, Filing& r) { return r.result; }
};
} // namespace wzsurfaces
