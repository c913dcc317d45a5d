// Block table records through DWG and DXF filers of every kind and version,
// the conversions after loading older files, and the record's audit.

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/text/WzDbBlockBegin.h"
#include "database/text/WzDbBlockEnd.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxOverrule.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
using BlockImpl = WzDbBlockTableRecordImpl;

// The whole name must match, so a numbered space such as "*Paper_Space0" answers false here; the
// audit of the anonymous flag compares the first 12 characters instead.
bool isSpaceNameAnyCase(const WzString& name)
{
    return name.compareNoCase(WzString(u"*Model_Space")) == 0 || name.compareNoCase(WzString(u"*Paper_Space")) == 0;
}

// Looks for the ASCII digits alone. The length is tested before the last character is indexed, so
// an empty name answers false.
bool endsWithDigit(const WzString& name)
{
    const int n = name.getLength();
    return n > 0 && name.chars()[n - 1] >= u'0' && name.chars()[n - 1] <= u'9';
}

// Preview bytes: the size is checked against what the stream still holds
// before anything is read; streams that cannot tell are read in pieces.
void readPreviewBytes(WzDbDwgFiler* pFiler, std::int32_t size, WzArray<std::uint8_t>& out)
{
    // Emptied before the checks, so a refused size leaves no preview rather than the one from
    // before the read.
    out.setLogicalLength(0);
    // Must come before the unsigned casts: a size of -1 would turn into a huge count there.
    if (size < 0) throw WzError(eObjectImproperlyRead);
    // The size is in bytes and bitsLeft() in bits. Widening before the multiplication matters:
    // 536870912 bytes times 8 would wrap to 0 in 32 bits and pass.
    if (std::uint64_t(size) * 8 > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
    out = readBytesInSteps(pFiler, std::uint32_t(size));
}

// Whether an item holds a 16-bit integer (damaged data may hold anything).
bool holdsInt16(const WzResBuf* p)
{
    // A null item gets kind 0 and answers false, so callers may pass the end of a chain that is
    // shorter than expected.
    const int kind = p ? dxfValueTypeOfGroupCode(p->typeCode()) : 0;
    return kind == 4 || kind == 5 || kind == 6;
}

// Reports a problem and counts it as found, whether or not errors are being fixed. The caller adds
// errorsFixed(1) itself once its repair is done, so the two counts differ in an audit that only
// reports. The audit pointer must not be null.
void reportBlockProblem(WzAuditInfo* pAudit, const WzDbObject* pRecord, const WzString& value, std::uint32_t validation,
                        std::uint32_t defaultMessage)
{
    pAudit->reportError(pRecord, value, WzString(messageText(validation)), WzString(messageText(defaultMessage)));
    pAudit->errorsFound(1);
}
} // namespace

// --- DWG -------------------------------------------------------------------------------------

WzString WzDbBlockTableRecordImpl::nameForDwg() const { return m_storedName; }

namespace
{
// What the block record's rows file: the record, the flag bits and state
// bits as filed, the origin and path as filed (a read keeps only a finite
// origin and gives the path to the tracked name), and the record object.
struct BlockFiling
{
    // A read starts from here with the flags false and the path empty. The values gather in this
    // struct first, and the after() steps below move them into the record.
    BlockFiling(BlockImpl& record, WzDbObject* pObject) : self(record), pRecord(pObject) {}
    BlockImpl& self;
    WzDbObject* pRecord;
    bool anonymous = false;
    bool attributes = false;
    bool externalReference = false;
    bool overlay = false;
    bool unloaded = false;
    WzGePoint3d origin;
    WzString path;
    // The origin is checked by its step; nothing else refuses a number.
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// Takes a snapshot of the record for a write, the reverse of what the after() steps do on a read.
// The casts drop const because one struct serves both directions; the callers hold a const record,
// so a write step must not change the record through it.
BlockFiling blockForWrite(const BlockImpl* pSelf, const WzDbObject* pRecord)
{
    BlockFiling r{*const_cast<BlockImpl*>(pSelf), const_cast<WzDbObject*>(pRecord)};
    r.anonymous = (pSelf->m_flags & BlockImpl::kAnonymous) != 0;
    r.attributes = (pSelf->m_flags & BlockImpl::kHasAttributeDefinitions) != 0;
    r.externalReference = (pSelf->m_flags & BlockImpl::kExternalReference) != 0;
    r.overlay = (pSelf->m_flags & BlockImpl::kOverlay) != 0;
    // This one comes from the state bits, not from m_flags like the four above, and
    // BlockUnloadedStep puts it back there.
    r.unloaded = pSelf->stateSet(BlockImpl::kUnloaded);
    r.origin = pSelf->m_origin;
    r.path = pSelf->m_xrefPath.fileName();
    return r;
}

// Filers that clone or translate ids carry no name; a file's name is the
// record's common one.
bool filesBlockName(WzDbFiler::Kind kind)
{
    // Asked by both readDwg and writeDwg of BlockNameStep, so the name is read for exactly the
    // kinds it was written for. If the two sides differed, each later field would be read from the
    // wrong place.
    return kind != WzDbFiler::FileFiler && kind != WzDbFiler::IdTranslationFiler && kind != WzDbFiler::DeepCloneFiler &&
           kind != WzDbFiler::WblockCloneFiler;
}

struct BlockNameStep
{
    static void readDwg(WzDbDwgFiler* pFiler, BlockFiling& r)
    {
        BlockImpl& m = r.self;
        if (pFiler->kind() == WzDbFiler::FileFiler)
        {
            // A file brings none of these bits in this step, so what the record held before the
            // read is cleared, and the record starts out unresolved.
            m.setState(BlockImpl::kResolveSuppressed | BlockImpl::kNameNotNumbered, false);
            m.setFlag(BlockImpl::kResolved, false);
        }
        else if (filesBlockName(pFiler->kind()))
        {
            // The string is m_name as the writing record held it, taken whole, so the mark for a
            // pending number is dropped with it.
            m.m_name = pFiler->readString();
            m.m_bNumberPending = false;
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const BlockFiling& r)
    {
        // For the kinds filesBlockName turns down nothing is written, not even an empty string,
        // and the read side expects nothing.
        if (filesBlockName(pFiler->kind())) pFiler->writeString(r.self.m_name);
    }
};
// Makes a step that moves one value of BlockFiling into its bit of m_flags after it is read:
// BlockOverlayStep, for one, sets or clears kOverlay from r.overlay. A false value clears the bit,
// so an earlier setting does not survive the read.
#define WZ_BLOCK_FLAG_STEP(NAME, FLAG, MEMBER)                                                               \
    struct NAME                                                                                             \
    {                                                                                                       \
        static void after(WzDbFiler*, BlockFiling& r) { r.self.setFlag(BlockImpl::FLAG, r.MEMBER); }       \
    };
WZ_BLOCK_FLAG_STEP(BlockAnonymousStep, kAnonymous, anonymous)
WZ_BLOCK_FLAG_STEP(BlockAttributesStep, kHasAttributeDefinitions, attributes)
WZ_BLOCK_FLAG_STEP(BlockExternalReferenceStep, kExternalReference, externalReference)
WZ_BLOCK_FLAG_STEP(BlockOverlayStep, kOverlay, overlay)
#undef WZ_BLOCK_FLAG_STEP
struct BlockUnloadedStep
{
    // Written out by hand because kUnloaded is a state bit set through setState, while the macro
    // above sets bits of m_flags.
    static void after(WzDbFiler*, BlockFiling& r) { r.self.setState(BlockImpl::kUnloaded, r.unloaded); }
};
// The entities of a block, or what an external reference's record files in
// their place by the filer's kind.
struct BlockEntitiesStep
{
    // An ordinary block reads its entity ids. For an external reference the filer's kind decides
    // what is in the stream, and each case has to take just what writeDwg put there for that kind.
    static void readDwg(WzDbDwgFiler* pFiler, BlockFiling& r)
    {
        BlockImpl& m = r.self;
        const WzDbFiler::Kind kind = pFiler->kind();
        if (!m.isXref())
            m.readDwgIds(pFiler);
        else
        {
            // Copies say in the flag byte whether the drawing's address follows.
            const bool addressFollows = (m.m_flags & BlockImpl::kResolved) != 0;
            // addressFollows was taken before this point because both branches may change
            // kResolved. An undo keeps the flag only while a drawing is still attached to the
            // record; without one the flag would promise a drawing that is not there.
            if (kind == WzDbFiler::UndoFiler)
                m.setFlag(BlockImpl::kResolved, (m.m_flags & BlockImpl::kResolved) && m.m_pXrefDatabase);
            else
            {
                m.setFlag(BlockImpl::kResolved, false);
                m.setState(BlockImpl::kResolveSuppressed, false);
            }
            // For a file, an undo or a clone nothing is read from the stream, as writeDwg files
            // nothing for an external reference with those kinds. The record's list is emptied all
            // the same, since such a record has no entities of its own.
            switch (kind)
            {
            case WzDbFiler::FileFiler:
                m.setFlag(BlockImpl::kStatusRead, false);
                m.clearList();
                break;
            case WzDbFiler::UndoFiler:
            case WzDbFiler::IdTranslationFiler:
            case WzDbFiler::DeepCloneFiler:
            case WzDbFiler::WblockCloneFiler:
                m.clearList();
                break;
            case WzDbFiler::CopyFiler:
            case WzDbFiler::PageFiler:
                // The attachment travels only inside the process, as the address
                // of a drawing another record holds; an address no record holds
                // any longer attaches nothing.
                m.m_blockState = std::uint16_t(pFiler->readInt16());
                // The writer adds the address only when kResolved was set, so reading it without
                // that flag would take the bytes of the next field. The flag comes back only if
                // holdHeldAt() took hold of a drawing.
                if (addressFollows)
                    m.setFlag(BlockImpl::kResolved, m.m_pXrefDatabase.holdHeldAt(pFiler->readAddress()));
                break;
            default:
                break;
            }
        }
        // A copy or page replaces m_blockState whole, and its source may have been in the middle
        // of a draw. Left set, kDrawing would make subWorldDraw return at once and the block would
        // show nothing.
        m.setState(BlockImpl::kDrawing, false);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const BlockFiling& r)
    {
        BlockImpl& m = r.self;
        const WzDbFiler::Kind kind = pFiler->kind();
        // Three things must hold together: an ordinary block, a wblock clone and a layout id. A
        // block without a layout falls to the next branch and files its ids whatever the kind of
        // filer.
        if (!m.isXref() && kind == WzDbFiler::WblockCloneFiler && !m.m_layoutId.isNull())
        {
            // A layout's block brings its entities along only when whole objects
            // are cloned by wblock; otherwise the layout clones them itself.
            const auto* pClone = dynamic_cast<const WzDbDeepCloneFiler*>(pFiler);
            // The choice below needs the id mapping, which is reached through WzDbDeepCloneFiler,
            // so another filer that reports the wblock kind is refused with an error instead of
            // guessed at.
            if (!pClone) throw WzError(eNotThatKindOfClass);
            // In the other clone contexts a zero is written in place of the list, so that the
            // stream still has something where the entity ids are expected.
            if (pClone->idMapping().cloneContext() == WzDbIdMapping::kDcWblkObjects)
                m.writeDwgIds(pFiler);
            else
                pFiler->writeInt32(0);
        }
        else if (!m.isXref())
            m.writeDwgIds(pFiler);
        else if (kind == WzDbFiler::CopyFiler || kind == WzDbFiler::PageFiler)
        {
            // The state bits go first and the address second, the order in which readDwg takes
            // them. The address depends on kResolved, which the reader tests before it clears the
            // flag.
            pFiler->writeInt16(std::int16_t(m.m_blockState));
            if (m.m_flags & BlockImpl::kResolved)
                pFiler->writeAddress(reinterpret_cast<std::uintptr_t>(m.m_pXrefDatabase.get()));
        }
        else if ((kind == WzDbFiler::IdFiler || kind == WzDbFiler::PurgeFiler) && m.m_pXrefDatabase)
        {
            // For these two kinds the external reference answers with the entity ids of the
            // attached drawing's model space, so the filer sees what the reference shows rather
            // than an empty list.
            const WzDbObjectPtr pModel = m.m_pXrefDatabase->modelSpaceBlockId().open(WzDb::kForRead, false);
            // The empty branch is deliberate: a model space that does not open files nothing,
            // while an object that opens but is no block record is an error and throws below.
            if (!pModel) {}
            else if (auto* pModelBlock = tryCast<WzDbBlockTableRecord>(pModel.get()).get())
                static_cast<BlockImpl*>(WzDbObjectImpl::getImpl(pModelBlock))->writeDwgIds(pFiler);
            else
                throw WzError_NotThatKindOfClass(pModel->dynamicClass(), WzDbBlockTableRecord::desc());
        }
    }
};
// An origin that is no finite point is not taken.
struct BlockOriginStep
{
    static void after(WzDbFiler*, BlockFiling& r)
    {
        // The three coordinates are taken together or not at all: with (5, NaN, 0) the record
        // keeps its earlier origin whole. The block's extents are shifted by this origin, so one
        // bad coordinate would spoil every box measured from it.
        const WzGePoint3d& o = r.origin;
        if (std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z)) r.self.m_origin = o;
    }
};
struct BlockPathStep
{
    static void after(WzDbFiler* pFiler, BlockFiling& r)
    {
        // The last argument tells the tracked name whether the path came from a file, as against
        // an undo, a copy or a clone.
        r.self.m_xrefPath.setTrackedFileName(r.path, pFiler->database(), pFiler->kind() == WzDbFiler::FileFiler);
    }
};
// The references to the block (tag 1) and the nested external references
// (tag 2), until a tag 0. A file keeps the references only while the drawing
// is partly loaded; undo keeps them all.
struct BlockReferencesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, BlockFiling& r)
    {
        BlockImpl& m = r.self;
        const WzDbFiler::Kind kind = pFiler->kind();
        // Both lists are emptied first, so the read replaces the references instead of adding to
        // those the record already has.
        m.m_blockRefIds.setLogicalLength(0);
        m.m_nestedXrefIds.setLogicalLength(0);
        const WzDbDatabase* pDb = pFiler->database();
        for (std::uint8_t tag = pFiler->readUInt8(); tag != 0; tag = pFiler->readUInt8())
        {
            if (tag != 1 && tag != 2) continue;
            // The id is read before it is decided whether to keep it, so the stream stays in step
            // when it is dropped. With tag 1, id A, tag 2, id B, tag 0 from a fully loaded file, A
            // is read and let go and B joins the nested references.
            const WzDbObjectId id = pFiler->readSoftPointerId();
            if (tag == 2)
                m.m_nestedXrefIds.append(id);
            else if (kind == WzDbFiler::UndoFiler)
                m.m_blockRefIds.append(id);
            else if (kind != WzDbFiler::FileFiler || (pDb && pDb->isPartiallyLoaded()))
            {
                // Outside undo, references that are null or already erased are left out, the same
                // test writeDwg makes.
                if (!id.isNull() && !id.isErased()) m.m_blockRefIds.append(id);
            }
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const BlockFiling& r)
    {
        const BlockImpl& m = r.self;
        // Undo must bring back the list exactly as it was, erased references included, since a
        // later undo step may make them live again.
        const bool undo = pFiler->kind() == WzDbFiler::UndoFiler;
        for (std::uint32_t i = 0; i < m.m_blockRefIds.length(); ++i)
        {
            if (!undo && (m.m_blockRefIds[i].isNull() || m.m_blockRefIds[i].isErased())) continue;
            pFiler->writeUInt8(1);
            pFiler->writeSoftPointerId(m.m_blockRefIds[i]);
        }
        for (std::uint32_t i = 0; i < m.m_nestedXrefIds.length(); ++i)
        {
            // Unlike the references above, the nested ones are left out when null or erased for
            // undo as well.
            if (m.m_nestedXrefIds[i].isNull() || m.m_nestedXrefIds[i].isErased()) continue;
            pFiler->writeUInt8(2);
            pFiler->writeSoftPointerId(m.m_nestedXrefIds[i]);
            // The id is filed as a soft pointer but reported to the filer as a hard pointer
            // reference, so a filer that gathers references counts the nested block as needed.
            pFiler->addReference(m.m_nestedXrefIds[i], WzDb::kHardPointerRef);
        }
        // The closing tag is written even when both lists are empty. Without it the reader would
        // go on taking tags out of the next field.
        pFiler->writeUInt8(0);
    }
};
// The preview: a DWG size and bytes, DXF chunks (310) joined.
struct BlockPreviewStep
{
    static void readDwg(WzDbDwgFiler* pFiler, BlockFiling& r)
    {
        const std::int32_t previewSize = pFiler->readInt32();
        // The size is passed on unchecked; readPreviewBytes refuses a negative one or one larger
        // than the stream holds.
        readPreviewBytes(pFiler, previewSize, r.self.m_previewData);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const BlockFiling& r)
    {
        const WzArray<std::uint8_t>& data = r.self.m_previewData;
        // An empty preview files the size 0 and no bytes, which the reader accepts as an empty
        // array.
        pFiler->writeInt32(std::int32_t(data.length()));
        if (!data.isEmpty()) pFiler->writeBytes(data.asArrayPtr(), data.length());
    }
    // Each 310 group adds its bytes at the end, so chunks of 127 and 10 bytes give a preview of
    // 137. This depends on startDxfKindGroups having emptied the array; otherwise a second read
    // would add to the first. False means the group is not this step's.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, BlockFiling& r)
    {
        if (code != 310) return false;
        const WzArray<std::uint8_t> chunk = pFiler->readBinaryChunk();
        for (std::uint32_t i = 0; i < chunk.length(); ++i) r.self.m_previewData.append(chunk[i]);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const BlockFiling& r)
    {
        const WzArray<std::uint8_t>& data = r.self.m_previewData;
        // The preview goes only to DXF of R2000 or later; for an older version it is left out
        // without a word.
        if (since(pFiler->fileVersion(), WzDwgVersion::R2000) && !data.isEmpty())
            pFiler->writeBinaryChunk(310, data.asArrayPtr(), data.length());
    }
};
// DXF's "{BLKREFS" list: the references (331, rebuilt from the references
// themselves when read, so passed over) and the nested external references
// (332).
struct BlockReferenceListStep
{
    // Nested references add up one group at a time, into the list startDxfKindGroups emptied. A
    // 331 group answers false here and so changes nothing.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, BlockFiling& r)
    {
        if (code != 332) return false;
        r.self.m_nestedXrefIds.append(pFiler->readObjectId());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const BlockFiling& r)
    {
        const BlockImpl& m = r.self;
        // Nothing is written for versions before R2000 or for a block without references, so no
        // empty pair of brackets appears.
        if (before(pFiler->fileVersion(), WzDwgVersion::R2000) || m.m_blockRefIds.isEmpty()) return;
        pFiler->writeString(102, WzString(u"{BLKREFS"));
        for (std::uint32_t i = 0; i < m.m_blockRefIds.length(); ++i) pFiler->writeObjectId(331, m.m_blockRefIds[i]);
        for (std::uint32_t i = 0; i < m.m_nestedXrefIds.length(); ++i) pFiler->writeObjectId(332, m.m_nestedXrefIds[i]);
        pFiler->writeString(102, WzString(u"}"));
    }
};
// Undo and page records carry the entity list, the state bits and the
// references whole: the undo form of the list leaves it out but in
// persistent-undo mode, the state bits went only with an external
// reference's page, and a page would keep only the live entities and
// references.
bool filesHeldBlockState(WzDbFiler::Kind kind)
{
    return carriesHeldState(kind);
}
struct BlockHeldStateStep
{
    // Takes, in the order writeDwg files them, the mark for the entity list, the list, the state
    // bits, and the count with the references. The references read here replace those already in
    // the record.
    static void readDwg(WzDbDwgFiler* pFiler, BlockFiling& r)
    {
        BlockImpl& m = r.self;
        // The stream's own mark decides whether a list follows, not isXref() on the record, so
        // reading does not depend on the flags the record has at this moment.
        if (pFiler->readBool()) m.readUndoList(pFiler);
        constexpr std::uint16_t kTransient = BlockImpl::kDrawing | BlockImpl::kComputingExtents;
        const std::uint16_t state = std::uint16_t(pFiler->readInt16());
        // The bits of a walk under way belong to the record as it is now, not to the filed state.
        // If the filed state has kUnloaded and kDrawing and the record has kComputingExtents, the
        // result is kUnloaded and kComputingExtents. Dropping a live kDrawing would let
        // subWorldDraw enter the same block again, and taking a filed one would stop it from
        // drawing.
        m.m_blockState = std::uint16_t((state & ~kTransient) | (m.m_blockState & kTransient));
        const std::int32_t count = pFiler->readInt32();
        // A negative count is refused before the references are emptied, so the list the record
        // has is still whole when the error is thrown.
        if (count < 0) throw WzError(eObjectImproperlyRead);
        m.m_blockRefIds.setLogicalLength(0);
        // The ids are taken as they come, null and erased ones too, which is what sets this list
        // apart from the one BlockReferencesStep keeps.
        for (std::int32_t i = 0; i < count; ++i) m.m_blockRefIds.append(pFiler->readSoftPointerId());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const BlockFiling& r)
    {
        BlockImpl& m = r.self;
        // An external reference's record files no list of its own.
        pFiler->writeBool(!m.isXref());
        // The list is written under the same test as the mark above it; the two have to change
        // together.
        if (!m.isXref()) m.writeUndoList(pFiler);
        // The state bits but those of a draw or extents walk under way.
        pFiler->writeInt16(std::int16_t(m.m_blockState & ~(BlockImpl::kDrawing | BlockImpl::kComputingExtents)));
        // The count goes before the ids because no closing tag follows them, unlike the tagged
        // form in BlockReferencesStep.
        pFiler->writeInt32(std::int32_t(m.m_blockRefIds.length()));
        for (std::uint32_t i = 0; i < m.m_blockRefIds.length(); ++i) pFiler->writeSoftPointerId(m.m_blockRefIds[i]);
    }
};
// After the fields: an undo marks the entities changed; a file's read names
// the record as the file does and gives a block begin that names another
// owner back to this record.
struct BlockAfterReadStep
{
    // Works on the record as the other steps left it, so it needs the names, flags and block begin
    // id to be in place. Everything after the undo mark is for files alone.
    static void readDwg(WzDbDwgFiler* pFiler, BlockFiling& r)
    {
        BlockImpl& m = r.self;
        const WzDbFiler::Kind kind = pFiler->kind();
        WzDbDatabase* pDb = m.m_pDatabase ? m.m_pDatabase : pFiler->database();
        // Not done while a file is being read, when entities arrive by loading and not by a change
        // the user undoes.
        if (kind == WzDbFiler::UndoFiler && pDb && !pDb->isReadingFile()) m.setState(BlockImpl::kEntitiesChanged, true);
        if (kind != WzDbFiler::FileFiler) return;

        WzDbObject* pRecord = r.pRecord;
        auto* pBlock = static_cast<WzDbBlockTableRecord*>(pRecord);
        // A stored "*Paper_Space" with the full name "*Paper_Space0" goes through setNameFromFile.
        // A stored "*U" has only two characters and is left alone. A full name that is exactly a
        // space name, without a number, falls to the second branch, which takes off the anonymous
        // flag: the audit does not expect it on a space.
        if (m.m_storedName.getLength() > 2 && m.m_storedName.chars()[0] == u'*' && endsWithDigit(m.m_name))
            pBlock->setNameFromFile(m.m_name, pFiler->fileVersion());
        else if ((m.m_flags & BlockImpl::kAnonymous) && isSpaceNameAnyCase(m.m_name))
            m.setFlag(BlockImpl::kAnonymous, false);
        WzDbFilerController* pController = pFiler->controller();
        // The owner check needs a load under way, a block begin to look at and an id of this
        // record to give it, so it ends here if one of them is absent.
        if (!pController || m.m_blockBeginId.isNull() || m.m_id.isNull()) return;
        // Opened even when erased, so the owner of an erased block begin is put right too.
        const WzDbObjectPtr pBegin = m.m_blockBeginId.open(WzDb::kForRead, true);
        const WzDbObjectId beginOwner = pBegin ? pBegin->ownerId() : WzDbObjectId();
        // A block begin with no owner, or one that did not open, is let be; only one that names a
        // different owner is changed.
        if (beginOwner.isNull() || beginOwner == m.m_id) return;
        const WzString value =
            formatMessageArgs(eBlockBeginOwnerIdIsInvalid, WzDbObjectId::handleText(beginOwner).chars());
        // During an audit the problem counts as found and fixed at once, without asking
        // fixErrors(), because the owner is set below in either case. Without an audit the host
        // gets a warning, if there is a database with services to give it to.
        if (WzDbAuditInfo* pAudit = pController->auditInfo())
        {
            pAudit->reportError(pRecord, value, WzString(messageText(eInvalid)), WzString(messageText(eRepaired)));
            pAudit->errorsFound(1);
            pAudit->errorsFixed(1);
        }
        else if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
            pServices->warning(describeObject(pRecord) + WzString(u": ") + value);
        // Set directly on the implementation object, since the block begin is open only for
        // reading here.
        WzDbObjectImpl::getImpl(pBegin.get())->setOwnerIdRaw(m.m_id);
    }
};

// The rows of WzDbBlockTableRecord.fields.def as visits.
#define WZ_ROWS BlockFieldRows
// The include makes BlockFieldRows from this table. The four functions below all take it, so
// reading and writing, in DWG and DXF, follow the same rows, and a change to the table reaches all
// of them.
#define WZ_ROWS_TABLE "database/symboltables/WzDbBlockTableRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// The filing starts blank on each read, so a value the stream does not bring stays at its default
// and is not carried over from the record's earlier state.
void WzDbBlockTableRecordImpl::readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler)
{
    BlockFiling filing{*this, pRecord};
    wzfields::readDwgRows(pFiler, filing, BlockFieldRows{});
}

void WzDbBlockTableRecordImpl::writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const
{
    // The record is copied into the snapshot before the first field goes out, so the flags and
    // path filed belong to one moment.
    wzfields::writeDwgTable(pFiler, blockForWrite(this, pRecord), BlockFieldRows{});
}

// --- DXF -------------------------------------------------------------------------------------

void WzDbBlockTableRecordImpl::startDxfKindGroups(WzDbObject*, WzDbDxfFiler*)
{
    // The DXF steps append to the preview and the nested references, so both must be empty before
    // the first group. The block references are emptied too, though their 331 groups are passed
    // over.
    m_previewData.setLogicalLength(0);
    m_blockRefIds.setLogicalLength(0);
    m_nestedXrefIds.setLogicalLength(0);
}

// Called once for each group with a new BlockFiling, so nothing kept in that struct lasts from one
// group to the next. What a group brings has to reach the record within this call.
void WzDbBlockTableRecordImpl::readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode)
{
    // The "{BLKREFS" brackets and unknown groups are passed over.
    BlockFiling filing{*this, pRecord};
    wzfields::readDxfGroupRows(pFiler, groupCode, filing, BlockFieldRows{});
}

void WzDbBlockTableRecordImpl::writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, blockForWrite(this, pRecord), BlockFieldRows{});
}

// --- after loading ---------------------------------------------------------------------------

void WzDbBlockTableRecordImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    auto* pBlock = static_cast<WzDbBlockTableRecord*>(pObject);
    // A record outside a database, or without an id, has no place to own a block begin and end, so
    // the boundaries are left for later.
    if (m_pDatabase && !m_id.isNull())
    {
        // The objects returned are not used. The calls are made for their effect: opening makes a
        // boundary that is absent, which the audit's remake relies on as well.
        pBlock->openBlockBegin(WzDb::kForRead);
        pBlock->openBlockEnd(WzDb::kForRead);
    }
    if (before(version, WzDwgVersion::R13))
    {
        // Before R13 the two spaces went under names with a dollar sign. They are renamed in any
        // case of letters, since later code looks for the names with the asterisk.
        if (m_name.compareNoCase(WzString(u"$MODEL_SPACE")) == 0)
            assignName(WzString(u"*Model_Space"));
        else if (m_name.compareNoCase(WzString(u"$PAPER_SPACE")) == 0)
            assignName(WzString(u"*Paper_Space"));
        else
        {
            WzString name = m_name, full;
            // A name that normalizeBlockName refuses is given up for "*U", so the block stays in
            // the drawing under an anonymous name.
            if (!normalizeBlockName(name, full, 33)) assignName(WzString(u"*U"));
        }
    }
    // Opened for writing once and shared by the two conversions below. With no extension
    // dictionary pDict is null and both are passed over.
    const WzDbObjectPtr pDictObject =
        m_extDictId.isNull() ? WzDbObjectPtr() : m_extDictId.open(WzDb::kForWrite, false);
    WzDbDictionary* pDict = tryCast<WzDbDictionary>(pDictObject.get()).get();
    if (pDict && before(version, WzDwgVersion::R2000))
    {
        bool removed = false;
        for (const char16_t* key : {u"ACAD_BLKREFS", u"ACAD_UNLOAD"})
        {
            const WzString k(key);
            // The unload mark means something only on an external reference; on another block the
            // entry stays in the dictionary untouched.
            if (k == u"ACAD_UNLOAD" && !(m_flags & kExternalReference)) continue;
            const WzDbObjectId entry = pDict->getAt(k);
            if (entry.isNull()) continue;
            // The presence of the entry is the whole message: its contents are not read before it
            // is erased.
            if (k == u"ACAD_UNLOAD") setState(kUnloaded, true);
            if (const WzDbObjectPtr pEntry = entry.open(WzDb::kForWrite, false)) pEntry->erase(true);
            // The key goes even when the entry could not be opened, so the dictionary is not left
            // pointing at it.
            pDict->removeByKey(k);
            removed = true;
        }
        // Erased here only if this loop emptied it. A dictionary that was empty from the start is
        // left to dropEmptyExtensionDictionary further down.
        if (removed && pDict->numEntries() == 0) pDict->erase(true);
    }
    // pDict may have been erased just above while it is still open here, hence the test before it
    // is used again.
    if (pDict && !pDict->isErased() && before(version, WzDwgVersion::R2007))
    {
        // Scaling and explodability kept by older files in an xrecord.
        const WzDbObjectPtr pDataObject = pDict->getAt(WzString(u"AcDbBlockTableRecordData")).open(WzDb::kForWrite);
        if (WzDbDictionary* pData = tryCast<WzDbDictionary>(pDataObject.get()).get())
        {
            const WzDbObjectPtr pEditObject = pData->getAt(WzString(u"Edit")).open(WzDb::kForWrite);
            if (WzDbXrecord* pEdit = tryCast<WzDbXrecord>(pEditObject.get()).get())
            {
                // The first item of the chain is passed over, the second is the scaling and the
                // third the explodable mark. With the 16-bit values 1, 1, 0 the scaling becomes 1
                // and the block cannot be exploded. An item that is absent or of another type
                // leaves the record's value as it was.
                const WzResBufPtr pChain = pEdit->dataChain();
                const WzResBuf* pSecond = pChain ? pChain->next() : nullptr;
                const WzResBuf* pThird = pSecond ? pSecond->next() : nullptr;
                if (holdsInt16(pSecond)) m_blockScaling = std::uint8_t(pSecond->int16Value());
                if (holdsInt16(pThird)) m_bExplodable = pThird->int16Value() != 0;
                // Removed once read, so the record alone holds these values from now on and an old
                // xrecord cannot contradict them.
                pEdit->erase(true);
                pData->removeByKey(WzString(u"Edit"));
            }
        }
    }
    if (before(version, WzDwgVersion::R2007))
    {
        // These files keep the insertion units in the record's extended
        // data, whether or not it has an extension dictionary.
        m_insertUnits = 0;
        // The units were just set to 0, and that is what remains when the extended data is absent
        // or does not have the expected shape.
        const WzResBufPtr pAcad = pObject->xData(WzString(u"ACAD"));
        for (const WzResBuf* p = pAcad.get(); p; p = p->next())
        {
            // The string must be followed by a 1002 item and two 1070 items, and the second 1070
            // is the units: 1002 "{", 1070 1, 1070 4 gives 4. The search ends at the first such
            // string even if what follows it does not fit.
            if (p->typeCode() != 1000 || p->stringValue() != WzString(u"DesignCenter Data")) continue;
            const WzResBuf* a = p->next();
            const WzResBuf* b = a ? a->next() : nullptr;
            const WzResBuf* c = b ? b->next() : nullptr;
            if (a && b && c && a->typeCode() == 1002 && b->typeCode() == 1070 && c->typeCode() == 1070)
                m_insertUnits = c->int16Value();
            break;
        }
    }
    WzDbSymbolTableRecordImpl::restoreAfterLoad(pObject, format, version);
    // While a loader still holds the drawing the entities convert later, as
    // a whole, and so they do when loading runs on several threads.
    if (m_pDatabase && !m_pDatabase->impl()->m_pFilerController && m_pDatabase->multiThreadedMode() != 2)
        pBlock->composeEntitiesForLoad(format, version);
    // Comes after the conversions because they may have taken the last entries out of the
    // dictionary.
    if (!m_extDictId.isNull()) pObject->dropEmptyExtensionDictionary();
    if (!m_layoutId.isNull())
    {
        // The id is kept only if it opens as a layout; a failed open or another class clears it.
        // Other code takes a non-null m_layoutId as proof of a layout's block: the audit then
        // passes over the attribute flag, and a wblock clone may leave out the entities.
        const WzDbObjectPtr pLayout = m_layoutId.open(WzDb::kForRead, false);
        if (!pLayout || !pLayout->dynamicClass() || !wzDbClassDesc(WzDbClass::AcDbLayout) ||
            !pLayout->dynamicClass()->isDerivedFrom(wzDbClassDesc(WzDbClass::AcDbLayout)))
            m_layoutId = WzDbObjectId();
    }
}

// --- audit -----------------------------------------------------------------------------------

void WzDbBlockTableRecordImpl::audit(WzDbObject* pObject, WzAuditInfo* pAudit)
{
    // Run before the null test, so the common part of the audit gets the call even without an
    // audit object.
    WzDbSymbolTableRecordImpl::audit(pObject, pAudit);
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    auto* pBlock = static_cast<WzDbBlockTableRecord*>(pObject);
    // Called in the fixing branches only, just before a change, so an audit that merely reports
    // leaves the record open as it found it. The upgrade is passed over when the record is already
    // open for writing.
    auto openForFix = [&] {
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        pObject->requireWriteOpen(true, true);
    };
    // Block begin and end: present, of their class, live and owned here.
    for (const bool begin : {true, false})
    {
        // A reference to the member itself, so that remake can put a new id in place for either
        // boundary.
        WzDbObjectId& slot = begin ? m_blockBeginId : m_blockEndId;
        const WzDbClass::Id row = begin ? WzDbClass::AcDbBlockBegin : WzDbClass::AcDbBlockEnd;
        // Erased boundaries are opened too, which lets the code below tell an erased one, which
        // can be brought back, from one that is missing and must be made.
        const WzDbObjectPtr pBoundary = slot.isNull() ? WzDbObjectPtr() : slot.open(WzDb::kForRead, true);
        const WzRxClass* pRow = wzDbClassDesc(row);
        const bool right = pBoundary && pRow && pBoundary->dynamicClass()->isDerivedFrom(pRow);
        // Reports first and repairs only when fixing. An empty value means the text of the message
        // is used; the owner case brings its own text and passes eOk as a filler.
        auto remake = [&](std::uint32_t message, const WzString& value)
        {
            reportBlockProblem(pAudit, pObject, value.isEmpty() ? WzString(messageText(message)) : value, eInvalid,
                               eCreated);
            if (!fix) return;
            openForFix();
            // Cleared first, so that the opening below finds no boundary and makes a new one
            // instead of returning the bad one.
            slot = WzDbObjectId();
            if (begin)
                pBlock->openBlockBegin(WzDb::kForRead);
            else
                pBlock->openBlockEnd(WzDb::kForRead);
            pAudit->errorsFixed(1);
        };
        if (!right)
        {
            // Nothing further can be asked of a boundary that is missing or of the wrong class, so
            // the loop goes on to the other one.
            remake(begin ? eBlockBeginId : eBlockEndId, WzString());
            continue;
        }
        if (slot.isErased())
        {
            reportBlockProblem(pAudit, pObject,
                               WzString(messageText(begin ? eBlockBeginIdIsErased : eBlockEndIdIsErased)), eInvalid,
                               eUnErased);
            if (fix)
            {
                // Passing false to erase() takes the erasure back, which keeps the object and its
                // id where a remake would not.
                slot.openOrThrow(WzDb::kForWrite, true)->erase(false);
                pAudit->errorsFixed(1);
            }
        }
        // Checked after the erasure, so one boundary can count twice: an erased one with a foreign
        // owner is first brought back and then replaced. Loading gives such a block begin to this
        // record instead; here a new one is made, and a boundary with no owner passes.
        const WzDbObjectId owner = pBoundary->ownerId();
        if (!owner.isNull() && owner != m_id)
            remake(eOk, formatMessageArgs(begin ? eBlockBeginOwnerIdIsInvalid : eBlockEndOwnerIdIsInvalid,
                                          WzDbObjectId::handleText(owner).chars()));
    }
    auditIds(pAudit, pObject);
    // The attribute-definition flag follows the entities.
    if (m_layoutId.isNull())
    {
        // The walk stops at the first attribute definition, since one is enough to decide the
        // flag. Only blocks without a layout get here.
        bool hasDefinitions = false;
        // An entity in memory is asked without an open and a close that
        // change nothing (all are opened while an overrule may watch opens).
        const bool mayAskInMemory = !WzRxOverrule::isOverruling();
        // The plentiful simple classes answer by their class alone (nothing
        // registers protocol during an audit): a run of one asks once.
        const WzRxClass* pLastWithout = nullptr;
        const WzDbObjectIteratorPtr pIterator = newIterator(true, true);
        for (; !pIterator->done() && !hasDefinitions; pIterator->step(true, true))
        {
            const WzDbObjectId id = pIterator->objectId();
            const WzDbObject* pInMemory = mayAskInMemory && id.stub() ? id.stub()->ownObjectInMemory() : nullptr;
            // Entities that closeJoinsLayoutLists picks out take the longer way below, because
            // closing them does have an effect.
            if (pInMemory && !closeJoinsLayoutLists(pInMemory))
            {
                const WzRxClass* pClass = pInMemory->dynamicClass();
                // The null test is needed: pLastWithout starts as null, and an object without a
                // class would otherwise match it and be passed over unasked.
                if (pClass && pClass == pLastWithout) continue;
                hasDefinitions = hasProtocol<WzDbAttributeDefinition>(pInMemory);
                // Only these four classes are remembered, and only the latest of them. For line,
                // line, circle, line the protocol is asked at the first, third and fourth entity.
                // For another class the question is put to each object.
                if (!hasDefinitions && (pClass == WzDbLine::desc() || pClass == WzDbCircle::desc() ||
                                        pClass == WzDbArc::desc() || pClass == WzDbPoint::desc()))
                    pLastWithout = pClass;
                continue;
            }
            // An entity that does not open counts as no attribute definition and the walk goes on.
            const WzDbObjectPtr pEntity = pIterator->entity(WzDb::kForRead, false);
            hasDefinitions = pEntity && hasProtocol<WzDbAttributeDefinition>(pEntity.get());
        }
        // Works in both directions: a flag that is missing is set, and one left behind after the
        // last definition went is cleared.
        if (hasDefinitions != ((m_flags & kHasAttributeDefinitions) != 0))
        {
            reportBlockProblem(
                pAudit, pObject,
                WzString(messageText(hasDefinitions ? eAttributeDefinitionsFlagFalse : eAttributeDefinitionsFlagTrue)),
                eDisparity, hasDefinitions ? eSetToTrue : eSetToFalse);
            if (fix)
            {
                openForFix();
                setFlag(kHasAttributeDefinitions, hasDefinitions);
                pAudit->errorsFixed(1);
            }
        }
    }
    // A draw-order entry that is not a draw-order table.
    if (!m_extDictId.isNull() && !m_extDictId.isErased())
    {
        const WzDbObjectPtr pDictObject = m_extDictId.open(WzDb::kForRead, false);
        if (WzDbDictionary* pDict = tryCast<WzDbDictionary>(pDictObject.get()).get())
        {
            const WzDbObjectId entry = pDict->getAt(WzString(u"ACAD_SORTENTS"));
            // Opened even when erased, so an erased draw-order table is still recognised as one
            // and not reported. An entry that does not open at all is reported.
            const WzDbObjectPtr pEntry = entry.isNull() ? WzDbObjectPtr() : entry.open(WzDb::kForRead, true);
            if (!entry.isNull() && !(pEntry && hasProtocol<WzDbSortentsTable>(pEntry.get())))
            {
                reportBlockProblem(pAudit, pObject,
                                   formatMessageArgs(eNotSortentsTableObject, WzDbObjectId::handleText(entry).chars()),
                                   eInvalid, eRemoved);
                if (fix)
                {
                    // The dictionary was opened for reading and is upgraded only for a repair. The
                    // key alone is removed; the object it named is left as it is.
                    pDict->upgradeOpen();
                    pDict->removeByKey(WzString(u"ACAD_SORTENTS"));
                    pAudit->errorsFixed(1);
                }
            }
        }
    }
    // The anonymous flag follows the full name.
    const bool expected = !(m_name.compareNoCase(WzString(u"*Model_Space")) == 0 ||
                            m_name.left(12).compareNoCase(WzString(u"*Paper_Space")) == 0) &&
                          m_name.getLength() >= 2 && m_name.chars()[0] == u'*';
    // "*Paper_Space0" matches on its first 12 characters and should not be anonymous, while "*U7"
    // should. The model space is compared whole, so "*Model_Space1" counts as anonymous. A lone
    // "*" is too short and does not.
    if (expected != ((m_flags & kAnonymous) != 0))
    {
        reportBlockProblem(pAudit, pObject,
                           formatMessageArgs(eRecordName, u"<Invalid Anonymous Flag>", m_name.chars()), eInvalid,
                           expected ? eSetToTrue : eSetToFalse);
        if (fix)
        {
            openForFix();
            setFlag(kAnonymous, expected);
            pAudit->errorsFixed(1);
        }
    }
}

void WzDbBlockTableRecordImpl::auditName(WzDbObject* pObject, WzAuditInfo* pAudit)
{
    WzDbSymbolTableRecordImpl::auditName(pObject, pAudit);
    // The stored name: numbers belong to the full name alone.
    const WzString& name = m_storedName;
    // Only names that start with an asterisk and have at least one character after it are judged
    // here; the common audit above deals with the rest.
    if (!pAudit || name.getLength() < 2 || name.chars()[0] != u'*') return;
    WzString newName;
    const char16_t second = name.chars()[1];
    // The second character picks the rule. A name beginning with "*M" must be the model space in
    // full, otherwise it becomes "*N"; "*P" works the same way for the paper space.
    if (second == u'M' || second == u'm')
    {
        if (name.compareNoCase(WzString(u"*Model_Space")) != 0) newName = WzString(u"*N");
    }
    else if (second == u'P' || second == u'p')
    {
        if (name.compareNoCase(WzString(u"*Paper_Space")) != 0) newName = WzString(u"*N");
    }
    else if (name.getLength() >= 3 && name.chars()[2] != u'|')
        newName = name.left(2);
    // An empty newName is the sign that no rule objected, so a correct name is not reported.
    if (newName.isEmpty()) return;
    pAudit->reportError(pObject, WzString(messageText(eCharactersInRecordName)), WzString(messageText(eInvalid)),
                        newName);
    pAudit->errorsFound(1);
    if (!pAudit->fixErrors()) return;
    // The record is made writable only now, after the report and the fixErrors() test, so an audit
    // without repair changes nothing.
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    pObject->requireWriteOpen(true, true);
    assignName(newName);
    pAudit->errorsFixed(1);
}
