// The NURBS surface: its own values from 2013 on, and the round trip by
// which it stands in older files as a plain surface with a round-trip
// record and comes back from one.

#include "database/surfaces/WzDbNurbSurface.h"

#include <vector>

#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/filing/WzFlatFiler.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/surfaces/WzDbNurbSurfaceImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/versions/WzDwgVersion.h"

// Files a NURBS surface and trades it with the plain surface that stands for it in older files.
// decomposeForSave goes one way: it gives a plain surface a copy of the model, hangs the
// round-trip record on the extension dictionary and hands over the identity. The load step of
// WzDbSurfaceImpl goes the other way: it parses that record, calls takePlaceOf and, once that
// succeeds, setRoundTripData. The key, marks and group order written here must therefore match
// what readNurbsRoundTrip accepts.
WZ_DB_DEFINE_CREATOR(AcDbNurbSurface, (&wzCreateObjectWithImpl<WzDbNurbSurface, WzDbNurbSurfaceImpl>))
WZ_DB_DEFINE_MEMBERS(WzDbNurbSurface, WzDbSurface, AcDbNurbSurface)

WzDbNurbSurface::WzDbNurbSurface(WzDbNurbSurfaceImpl* pImpl) noexcept : WzDbSurface(pImpl) {}

WzSmartPtr<WzDbNurbSurface> WzDbNurbSurface::createObject()
{
    return wzCreateObjectWithImpl<WzDbNurbSurface, WzDbNurbSurfaceImpl>();
}

namespace
{
// Puts back the values a new record starts with, so reading into a used record keeps nothing
// stale. The round-trip members are left alone.
void clearNurbsValues(WzDbNurbSurfaceImpl& r)
{
    r.m_nurbsFlag = false;
    r.m_nurbsShort = 0;
    r.m_nurbsVector1 = r.m_nurbsVector2 = r.m_nurbsVector3 = r.m_nurbsVector4 = WzGeVector3d();
}

// What the round-trip record held, in the in-memory records.
struct NurbsRoundTripStep
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbNurbSurfaceImpl& r)
    {
        const bool hasType = pFiler->readBool();
        const bool hasChecksum = pFiler->readBool();
        const std::int32_t size = pFiler->readInt32();
        // The count comes from the file and is checked before memory is reserved for it. With 100
        // bits left there are 12 whole bytes, so a size of 12 passes and 13 throws.
        if (size < 0 || std::uint64_t(size) > pFiler->bitsLeft() / 8) throw WzError(eObjectImproperlyRead);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        if (size) pFiler->readBytes(bytes.data(), std::uint32_t(size));
        // The record is first touched here, after the last read has returned, so a read that
        // throws leaves its round-trip members as they were.
        r.m_roundTripChecksum = pFiler->readString();
        r.m_hasDecomposedType = hasType;
        r.m_hasChecksum = hasChecksum;
        // The bytes are appended one by one, so those of an earlier read must go first.
        r.m_roundTripData.setLogicalLength(0);
        for (const std::uint8_t b : bytes) r.m_roundTripData.append(b);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbNurbSurfaceImpl& r)
    {
        // Same order as readDwg: two flags, the byte count, the bytes, the string.
        pFiler->writeBool(r.m_hasDecomposedType);
        pFiler->writeBool(r.m_hasChecksum);
        pFiler->writeInt32(std::int32_t(r.m_roundTripData.length()));
        // Without data the string follows the zero count directly; readDwg skips its byte read in
        // the same case.
        if (!r.m_roundTripData.isEmpty()) pFiler->writeBytes(r.m_roundTripData.asArrayPtr(), r.m_roundTripData.length());
        pFiler->writeString(r.m_roundTripChecksum);
    }
};

#define WZ_ROWS NurbsFieldRows
#define WZ_ROWS_TABLE "database/surfaces/WzDbNurbSurface.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The hooks handed to the two WZ_FILED macros below, which define the read and write members of
// the class.
struct NurbsFiledClass
{
    using Impl = WzDbNurbSurfaceImpl;
    using Rows = NurbsFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbNurbSurface";
    // A record of a release before 2013 holds none of the values.
    static void startDwg(Impl& r) { clearNurbsValues(r); }
    static void startDxf(Impl& r) { clearNurbsValues(r); }
    // The release has none of the values: what the record holds there is
    // passed over.
    static bool readsDxf(const WzDbDxfFiler* pFiler) { return !before(pFiler->fileVersion(), WzDwgVersion::R2013); }
    // Groups of no row are passed over and counted (the record was read
    // short).
    static void otherGroup(WzDbNurbSurface*, Impl&, WzDbDxfFiler* pFiler, int) { pFiler->passOverGroup(); }
};

// A DWG copy filer of a given release, over pages in memory.
class NurbSurfaceCopyFiler : public WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>
{
public:
    NurbSurfaceCopyFiler(int version, WzDbDatabase* pDb)
        : WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>(nullptr, pDb), m_version(version)
    {
    }
    // The record's layout depends on the release, so the write and the read in takePlaceOf must
    // both be told the same one.
    int fileVersion(int* pMaintenance) const override
    {
        if (pMaintenance) *pMaintenance = 4;
        return m_version;
    }

private:
    int m_version;
};

// WzDbSurface.cpp holds the same key in a constant of its own; if the two differ, a saved surface
// stays plain when it is loaded.
const WzString kNurbsRoundTripKey(u"ACAD_XREC_ROUNDTRIP");
} // namespace

WZ_FILED_DWG(WzDbNurbSurface, WzDbSurface, NurbsFiledClass)

WZ_FILED_DXF(WzDbNurbSurface, WzDbSurface, NurbsFiledClass)

void WzDbNurbSurface::setRoundTripData(bool hasDecomposedType, bool hasChecksum, const WzArray<std::uint8_t>& data,
                                       const WzString& checksum)
{
    WzDbNurbSurfaceImpl& r = *wzcurves::writable<WzDbNurbSurfaceImpl>(this);
    r.m_hasDecomposedType = hasDecomposedType;
    r.m_hasChecksum = hasChecksum;
    r.m_roundTripData = data;
    r.m_roundTripChecksum = checksum;
}

bool WzDbNurbSurface::hasDecomposedType() const { return wzcurves::readable<WzDbNurbSurfaceImpl>(this)->m_hasDecomposedType; }
bool WzDbNurbSurface::hasChecksum() const { return wzcurves::readable<WzDbNurbSurfaceImpl>(this)->m_hasChecksum; }
WzArray<std::uint8_t> WzDbNurbSurface::roundTripData() const
{
    return wzcurves::readable<WzDbNurbSurfaceImpl>(this)->m_roundTripData;
}
WzString WzDbNurbSurface::roundTripChecksum() const
{
    return wzcurves::readable<WzDbNurbSurfaceImpl>(this)->m_roundTripChecksum;
}

WzResult WzDbNurbSurface::takePlaceOf(WzDbSurface* pPlain, int version, bool takeIdentity)
{
    if (!pPlain) return eInvalidInput;
    if (takeIdentity && !objectId().isNull()) return eAlreadyInDatabase;
    WzDbDatabase* pDb = pPlain->database();
    if (!pDb) return eOk;
    WzStaticRxObject<NurbSurfaceCopyFiler> copy(version, pDb);
    pPlain->writeDwgFields(&copy);
    // Writing leaves the filer at the end of the record; the read has to begin at its start.
    copy.seek(0, 0);
    // The plain record ends with the surface's part. For a release before 2013 the NURBS values
    // are cleared instead of being read past that end.
    const WzResult result = readDwgFields(&copy);
    if (result != eOk) return result;
    if (takeIdentity) pPlain->transferIdentityTo(this, true, true);
    return eOk;
}

// Runs on the record of pEntity, the NURBS surface being saved. Each early return leaves that
// surface in its place.
void WzDbNurbSurfaceImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    WzDbSurfaceImpl::decomposeForSave(pEntity, format, version);
    // Release 12 took what the surface draws instead (nothing left to keep).
    if (since(version, WzDwgVersion::R2013) || before(version, WzDwgVersion::R13) || m_id.isNull()) return;
    WzStreamBuf* pModel = m_pModelData.get();
    // Without a model the plain surface would have no body to stand for this one.
    if (!pModel || pModel->size() == 0) return;
    const WzSmartPtr<WzDbSurface> pPlain = WzDbSurface::createObject();
    // The plain surface gets a stream of its own, so the two surfaces share neither bytes nor a
    // read position. Both streams are rewound so that the next reader starts at the first byte.
    const WzMemoryStreamPtr pCopy = newMemoryStream(2048);
    pModel->copyRangeTo(pCopy.get(), 0, pModel->size());
    pModel->rewind();
    pCopy->rewind();
    static_cast<WzDbSurfaceImpl*>(WzDbObjectImpl::getImpl(pPlain.get()))->m_pModelData = WzStreamBufPtr(pCopy.get());
    pPlain->copyPropertiesFrom(static_cast<WzDbEntity*>(pEntity));
    // The record goes on this surface's extension dictionary, which moves to the plain surface
    // with the identity at the end.
    const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pEntity, kNurbsRoundTripKey, 1);
    if (!pRecord) return;
    // This mark has to head the chain: the reader rejects a record whose first buffer is anything
    // else.
    WzResBufPtr pChain = WzResBuf::newStringBuffer(102, WzString(u"AcadNurbSurfaceData"));
    WzResBufPtr pLast = pChain;
    // pLast follows the tail while pChain keeps the head, which is what the record is given.
    const auto add = [&](WzResBufPtr p) { pLast = pLast->setNextBuffer(p.get()); };
    // The byte count shares group 90 with the type below. The reader ignores a 90 until it has met
    // the type mark, so for 5 bytes it skips the 5 here and takes the 1 after the mark.
    add(WzResBuf::newInt32Buffer(90, std::int32_t(m_roundTripData.length())));
    WzResBufPtr pData = WzResBuf::newBuffer(310);
    pData->setBinaryChunkValue(m_roundTripData);
    add(pData);
    add(WzResBuf::newStringBuffer(102, WzString(u"AcadModlrDecomposedType")));
    // The load step makes a NURBS surface again only for type 1. The mark and the type are written
    // whatever m_hasDecomposedType says.
    add(WzResBuf::newInt32Buffer(90, 1));
    // On loading, the mark raises the checksum flag and group 1 supplies the text.
    if (!m_roundTripChecksum.isEmpty())
    {
        add(WzResBuf::newStringBuffer(102, WzString(u"AcadModlrDecomposedChecksum")));
        add(WzResBuf::newStringBuffer(1, m_roundTripChecksum));
    }
    pRecord->setDataChain(pChain.get());
    // Comes last, when the plain surface has its model and properties and the record its data.
    pEntity->transferIdentityTo(pPlain.get(), true, true);
}
