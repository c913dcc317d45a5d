// The spatial index: read and written as filed, and gone from the drawing
// once a file has been read, since nothing here keeps it current.

#include "database/blockref/WzDbSpatialIndex.h"

#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbSpatialIndex, WzDbIndex, AcDbSpatialIndex)
WZ_DB_DEFINE_CREATOR(AcDbSpatialIndex, &WzDbSpatialIndex::pseudoConstructor)

namespace
{
// writeDxf ends the byte chunks with this text as group 1, and readDxfFields stops its chunk loop
// on the same text, so both must keep using this constant.
constexpr char16_t kSpatialIndexDataEnd[] = u"END ACDBSPATIALINDEX BINARY DATA";

// Takes the index out of its owning dictionary and erases it. An owner not
// in memory yet is not read from inside this read: its entry then names an
// erased object, which look-ups pass over.
void leaveDrawing(WzDbSpatialIndex* pIndex)
{
    const WzDbObjectId ownerId = pIndex->ownerId();
    const WzDbStub* pOwnerStub = ownerId.stub();
    // Only an owner whose object is already in memory is opened. Testing the stub first means that
    // the open below cannot pull the dictionary in from the file.
    if (pOwnerStub && pOwnerStub->realObject())
    {
        WzDbObjectPtr pOwner;
        // An owner that does not open, or is no dictionary, is passed over without an error. The
        // index is still erased below, so it goes in every case.
        if (ownerId.openObject(pOwner, WzDb::kForWrite) == eOk)
            if (auto* pDict = dynamic_cast<WzDbDictionary*>(pOwner.get()))
                pDict->removeById(pIndex->objectId());
    }
    pIndex->erase(true);
}

// The values as filed: the index changes only once the DWG read has taken
// every field.
struct SpatialIndexFiling
{
    // The object itself is carried beside its impl because leaveDrawing needs its owner id, its
    // object id and erase.
    WzDbSpatialIndex* pSelf;
    WzDbSpatialIndexImpl* pObject;
    // A holding place for reading: it starts at zero and readDwg copies it into the impl after the
    // last count check. For writing, spatialIndexWriting fills it from the impl instead.
    double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    // The values are kept as they come, as they always were.
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return pObject; }
};

// Files the parts of variable length, the byte block and the object ids, each led by its count.
// The DWG and DXF forms put them in opposite order: bytes first in DWG, ids first in DXF.
struct SpatialIndexData
{
    // Everything is read into locals first and the impl is assigned only afterwards, so a bad
    // count throws with the index unchanged. A file read ends with the index erased; a read by
    // another kind of filer, such as one copying the object, keeps it and answers eOk.
    static WzResult readDwg(WzDbDwgFiler* pFiler, SpatialIndexFiling& r)
    {
        WzDbSpatialIndexImpl* p = r.pObject;
        const std::int32_t bytes = pFiler->readInt32();
        // The count is checked against what the filer still holds before the array is sized, so a
        // damaged count cannot ask for a huge allocation. With 100 bits left, 12 bytes pass and 13
        // throw.
        if (bytes < 0 || std::uint64_t(bytes) > pFiler->bitsLeft() / 8) throw WzError(eObjectImproperlyRead);
        WzArray<std::uint8_t> data;
        data.setLogicalLength(std::uint32_t(bytes));
        if (bytes) pFiler->readBytes(data.beginWritable(), std::uint32_t(bytes));
        const bool file = pFiler->kind() == WzDbFiler::FileFiler;
        const std::int32_t ids = pFiler->readInt32();
        // A reference takes a byte at least.
        if (ids < 0 || std::uint64_t(ids) > pFiler->referenceBitsLeft() / 8) throw WzError(eObjectImproperlyRead);
        WzDbObjectIdArray objectIds;
        for (std::int32_t i = 0; i < ids; ++i)
        {
            const WzDbObjectId id = pFiler->readSoftPointerId();
            // Null references are dropped only when they come from a file. Other filers get the
            // list back entry for entry, as writeDwg gave it to them.
            if (!file || !id.isNull()) objectIds.append(id);
        }
        for (int k = 0; k < 6; ++k) p->m_spatialValues[k] = r.values[k];
        p->m_binaryData = data;
        p->m_objectIds = objectIds;
        if (!file) return eOk;
        WzBitBuffer strings;
        WzArray<WzDbProxyReference> references;
        p->m_trailingBits.clear();
        // Takes what remains of the record, which must happen before the index leaves the drawing.
        // Only the trailing bits go into the impl; the strings and references end with this scope.
        pFiler->readRecordRest(p->m_trailingBits, strings, references);
        leaveDrawing(r.pSelf);
        // This is the normal answer of a file read, not a failure: it tells the caller that the
        // object just read is gone.
        return eObjectWasErased;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SpatialIndexFiling& r)
    {
        const WzDbSpatialIndexImpl* p = r.pObject;
        pFiler->writeInt32(std::int32_t(p->m_binaryData.length()));
        if (!p->m_binaryData.isEmpty()) pFiler->writeBytes(p->m_binaryData.asArrayPtr(), p->m_binaryData.length());
        const bool file = pFiler->kind() == WzDbFiler::FileFiler;
        WzDbObjectIdArray written;
        // The ids are filtered into a list of their own because the count goes out ahead of them.
        // In a file, five ids of which one is null and one erased are written as a count of 3 and
        // three ids.
        for (const WzDbObjectId& id : p->m_objectIds)
            if (!file || (!id.isNull() && !id.isErased())) written.append(id);
        pFiler->writeInt32(std::int32_t(written.length()));
        for (const WzDbObjectId& id : written) pFiler->writeSoftPointerId(id);
        // Trailing bits belong to a file record alone. readDwg takes them only from a file filer,
        // so writing them to another filer would leave data that nobody reads.
        if (file && p->m_trailingBits.bitCount()) pFiler->writeBits(p->m_trailingBits);
    }
    // Group 90 appears twice, first for the ids and then for the bytes, so only the order tells
    // the two counts apart. readDxfFields relies on this same order.
    static void writeDxf(WzDbDxfFiler* pFiler, const SpatialIndexFiling& r)
    {
        const WzDbSpatialIndexImpl* p = r.pObject;
        pFiler->writeInt32(90, std::int32_t(p->m_objectIds.length()));
        for (const WzDbObjectId& id : p->m_objectIds) pFiler->writeObjectId(330, id);
        pFiler->writeInt32(90, std::int32_t(p->m_binaryData.length()));
        pFiler->writeBinaryChunk(310, p->m_binaryData.asArrayPtr(), p->m_binaryData.length());
        pFiler->writeString(1, WzString(kSpatialIndexDataEnd));
    }
};

// The included rows take their type name and table from these two macros. The resulting
// SpatialIndexFieldRows serves both the DWG filing and writeDxfFields.
#define WZ_ROWS SpatialIndexFieldRows
#define WZ_ROWS_TABLE "database/blockref/WzDbSpatialIndex.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// Builds the record for writing. The const_casts are there because reading and writing share one
// record type with non-const pointers; the writers take the record as const and change nothing
// through it.
SpatialIndexFiling spatialIndexWriting(const WzDbSpatialIndex* pIndex)
{
    auto* p = const_cast<WzDbSpatialIndexImpl*>(wzcurves::readable<WzDbSpatialIndexImpl>(pIndex));
    SpatialIndexFiling r{const_cast<WzDbSpatialIndex*>(pIndex), p};
    for (int k = 0; k < 6; ++k) r.values[k] = p->m_spatialValues[k];
    return r;
}
} // namespace

WzDbSpatialIndex::WzDbSpatialIndex(WzDbSpatialIndexImpl* pImpl) noexcept : WzDbIndex(pImpl) {}
WzSmartPtr<WzDbSpatialIndex> WzDbSpatialIndex::createObject()
{
    return wzCreateObjectWithImpl<WzDbSpatialIndex, WzDbSpatialIndexImpl>();
}
WzRxObjectPtr WzDbSpatialIndex::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzArray<std::uint8_t> WzDbSpatialIndex::binaryData() const
{
    return wzcurves::readable<WzDbSpatialIndexImpl>(this)->m_binaryData;
}
WzDbObjectIdArray WzDbSpatialIndex::objectIds() const
{
    return wzcurves::readable<WzDbSpatialIndexImpl>(this)->m_objectIds;
}
// Points straight at the six values in the impl, without a copy, so the pointer must not be used
// after the index is gone.
const double* WzDbSpatialIndex::spatialValues() const
{
    return wzcurves::readable<WzDbSpatialIndexImpl>(this)->m_spatialValues;
}

// The answer is a null pointer rather than an empty iterator, so a caller has to test it before
// walking.
WzRxObjectPtr WzDbSpatialIndex::newIterator(const WzDbFilter*) const { return WzRxObjectPtr(); }
void WzDbSpatialIndex::rebuildFull() {}
void WzDbSpatialIndex::rebuildModified() {}

namespace
{
// The spatial index's DWG filing (WzDbFiledClass.h): the rows visit its
// filing record.
struct SpatialIndexFiledClass
{
    using Impl = WzDbSpatialIndexImpl;
    using Rows = SpatialIndexFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    // For reading, the record starts with zeros; the const overload below, for writing, starts
    // with the values the index holds.
    static SpatialIndexFiling filed(WzDbSpatialIndexImpl* p, WzDbSpatialIndex* pSelf) { return SpatialIndexFiling{pSelf, p}; }
    static SpatialIndexFiling filed(const WzDbSpatialIndexImpl*, const WzDbSpatialIndex* pSelf)
    {
        return spatialIndexWriting(pSelf);
    }
};
} // namespace

WZ_FILED_OBJECT_DWG(WzDbSpatialIndex, WzDbIndex, SpatialIndexFiledClass)

WzResult WzDbSpatialIndex::readDxfFields(WzDbDxfFiler* pFiler)
{
    WzDbSpatialIndexImpl* p = wzcurves::writable<WzDbSpatialIndexImpl>(this);
    const WzResult result = WzDbIndex::readDxfFields(pFiler);
    if (result != eOk) return result;
    // Without its own marker the index has no data here: it answers eOk, keeps its bytes and stays
    // in the drawing.
    if (!pFiler->atSubclassData(WzString(u"AcDbSpatialIndex"))) return eOk;
    // The chunks below are appended one after another, so bytes held from before have to go first.
    p->m_binaryData.clear();
    // A marker with nothing behind it is accepted. Both data blocks are then skipped and the index
    // still leaves the drawing.
    if (!pFiler->atEndOfSubclass())
    {
        for (double& value : p->m_spatialValues)
        {
            pFiler->nextGroupCode();
            const double read = pFiler->readDouble();
            // NaN and infinities are refused here, before the value reaches the impl.
            if (!std::isfinite(read)) throw WzError(eInvalidInput);
            value = read;
        }
        pFiler->nextGroupCode();
        const std::int32_t ids = pFiler->readInt32();
        // The count only announces: the ids are taken while groups come.
        for (std::int32_t i = 0; i < ids && !pFiler->atEndOfSubclass(); ++i)
        {
            pFiler->nextGroupCode();
            p->m_objectIds.append(pFiler->readObjectId());
        }
    }
    if (!pFiler->atEndOfSubclass())
    {
        // The byte count only announces as well; the chunks are the data.
        pFiler->nextGroupCode();
        (void)pFiler->readInt32();
        while (!pFiler->atEndOfSubclass())
        {
            // Group 310 adds bytes and group 1 with the end text closes the data. Any other group,
            // including a group 1 with different text, is a sequence error that returns before
            // leaveDrawing, so the index then stays. Data that simply ends without the closing
            // text is accepted.
            const int code = pFiler->nextGroupCode();
            if (code == 310)
            {
                const WzArray<std::uint8_t> chunk = pFiler->readBinaryChunk();
                for (std::uint8_t byte : chunk) p->m_binaryData.append(byte);
            }
            else if (code == 1 && pFiler->valueIsText(kSpatialIndexDataEnd))
                break;
            else
                return eBadDxfSequence;
        }
    }
    // Unlike the DWG file read, this path answers eOk although the index has just been erased.
    leaveDrawing(this);
    return eOk;
}

void WzDbSpatialIndex::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    // The base class writes first and the marker follows, matching readDxfFields, which looks for
    // the marker after the base has read.
    WzDbIndex::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbSpatialIndex"));
    wzfields::writeDxfTable(pFiler, spatialIndexWriting(this), SpatialIndexFieldRows{});
}

const WzRxClass* WzDbSpatialIndex::filedStateClass() const
{
    return filedThrough(WzDbIndex::filedStateClass(), WzDbIndex::desc(), desc());
}
