/*
 * Keeps an ordered list of ids, files it to DWG and DXF, and hands out walks that can remove ids
 * as they go. Removal is lazy: a walk only widens a gap held in the shared impl, and the ids
 * behind the gap move down later in closeGap. The impl has room for one gap, so its owner pointer
 * decides whether a walk's position is the gap's end or its own index. Code that needs the plain
 * list has to close the gap first, which also gives the owning walk its new index.
 */
#include "database/objects/WzDbIdBuffer.h"

#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbIdBuffer, WzDbObject, AcDbIdBuffer)
WZ_DB_DEFINE_CREATOR(AcDbIdBuffer, &WzDbIdBuffer::pseudoConstructor)

namespace
{
// Gives a mutable impl even for a const buffer, which is what lets const methods such as ids()
// close a gap. The cast is unchecked, so the argument has to be a WzDbIdBuffer.
WzDbIdBufferImpl* idBufferImplOf(const WzDbObject* pBuffer)
{
    return static_cast<WzDbIdBufferImpl*>(WzDbObjectImpl::getImpl(pBuffer));
}

struct IdBufferIds
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbIdBufferImpl& r)
    {
        const std::int32_t count = pFiler->readInt32();
        if (count < 0) throw WzError(eObjectImproperlyRead);
        r.m_ids.setLogicalLength(0);
        const bool file = pFiler->kind() == WzDbFiler::FileFiler;
        // Grows as ids are read: a count beyond the data is a read error.
        for (std::int32_t i = 0; i < count; ++i)
        {
            const WzDbObjectId id = pFiler->readSoftPointerId();
            // A null id read from a file is dropped, so the list may end up shorter than the
            // count; other filers keep nulls so that positions match.
            if (!file || !id.isNull()) r.m_ids.append(id);
        }
    }
    // A file leaves out the erased ids.
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbIdBufferImpl& r)
    {
        // The ids are gathered first because the count goes out ahead of them and has to match:
        // five ids with two erased go to a file as 3 and then three ids.
        WzDbObjectIdArray written;
        const bool file = pFiler->kind() == WzDbFiler::FileFiler;
        for (std::uint32_t i = 0; i < r.m_ids.length(); ++i)
            if (!file || !r.m_ids[i].isErased()) written.append(r.m_ids[i]);
        pFiler->writeInt32(std::int32_t(written.length()));
        for (std::uint32_t i = 0; i < written.length(); ++i) pFiler->writeSoftPointerId(written[i]);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbIdBufferImpl& r)
    {
        // Another code is refused before its value is read.
        if (code != 330) return false;
        r.m_ids.append(pFiler->readObjectId());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbIdBufferImpl& r)
    {
        for (std::uint32_t i = 0; i < r.m_ids.length(); ++i) pFiler->writeObjectId(330, r.m_ids[i]);
    }
};

// The rows of WzDbIdBuffer.fields.def as one visit.
#define WZ_ROWS IdBufferFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbIdBuffer.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzDbIdBuffer::WzDbIdBuffer(WzDbIdBufferImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbIdBuffer> WzDbIdBuffer::createObject()
{
    return wzCreateObjectWithImpl<WzDbIdBuffer, WzDbIdBufferImpl>();
}

WzRxObjectPtr WzDbIdBuffer::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDbObjectIdArray WzDbIdBuffer::ids() const
{
    requireReadOpen();
    return idBufferImplOf(this)->ids();
}

void WzDbIdBuffer::appendId(const WzDbObjectId& id)
{
    requireWriteOpen(true, true);
    // Closing the gap first gives its walk a plain index again before the list grows.
    idBufferImplOf(this)->closeGap();
    idBufferImplOf(this)->m_ids.append(id);
}

namespace
{
// A walk over the ids. Its removals leave a gap just before its position,
// which moves along with it: an id stepped over is moved down across the gap.
class IdBufferIteratorImpl : public WzDbIdBufferIterator
{
public:
    // The const is cast away because removeCurrent changes the buffer; that method asks for write
    // access itself.
    explicit IdBufferIteratorImpl(const WzDbIdBuffer* pBuffer) : m_pBuffer(const_cast<WzDbIdBuffer*>(pBuffer)) {}
    ~IdBufferIteratorImpl() override
    {
        // Without this the impl would keep a pointer to a destroyed walk, and the next closeGap
        // would call through it.
        if (ownsGap()) impl()->closeGap();
    }
    void restart() override
    {
        // The gap has to close before the index is reset, since closeGap writes m_index through
        // gapClosedAt.
        if (ownsGap()) impl()->closeGap();
        m_index = 0;
    }
    bool done() const override { return position() >= list().length(); }
    void advance() override
    {
        WzDbIdBufferImpl* p = impl();
        if (!ownsGap())
        {
            // The index stops at the length, so advancing a finished walk changes nothing.
            if (m_index < list().length()) ++m_index;
            return;
        }
        if (p->m_gapEnd >= p->m_ids.length()) return;
        // The id stepped over fills the first free slot and the gap shifts by one, its width
        // unchanged. With A B C D and B removed, the gap is [1, 2) and C is current; advancing
        // puts C in slot 1, makes the gap [2, 3) and leaves D current.
        const WzDbObjectId id = p->m_ids[p->m_gapEnd++];
        p->m_ids.setAt(p->m_gapBegin++, id);
    }
    WzDbObjectId currentId() const override
    {
        const std::uint32_t at = position();
        if (at >= list().length()) throw WzError_InvalidIndex();
        return list()[at];
    }
    bool seekId(const WzDbObjectId& id) override
    {
        // ids() closes any gap, this walk's included, so from here on m_index alone is the
        // position.
        const WzDbObjectIdArray& ids = impl()->ids();
        for (m_index = 0; m_index < ids.length() && !(ids[m_index] == id); ++m_index) {}
        return done();
    }
    void removeCurrent() override
    {
        m_pBuffer->requireWriteOpen(true, true);
        WzDbIdBufferImpl* p = impl();
        if (!ownsGap())
        {
            // Another walk's gap closes first; this walk's begins here.
            p->closeGap();
            // Checked after the other gap has closed, because closing shortens the list and may
            // change m_index.
            if (m_index >= p->m_ids.length()) throw WzError_InvalidIndex();
            p->m_pGapOwner = this;
            // The gap starts empty at the current id and is widened below. No id moves here, so a
            // run of removals only raises m_gapEnd.
            p->m_gapBegin = p->m_gapEnd = m_index;
        }
        if (p->m_gapEnd >= p->m_ids.length()) throw WzError_InvalidIndex();
        ++p->m_gapEnd;
    }
    // The gap closed by someone else: the walk goes on where it closed.
    void gapClosedAt(std::uint32_t index) noexcept { m_index = index; }

private:
    WzDbIdBufferImpl* impl() const { return idBufferImplOf(m_pBuffer.get()); }
    bool ownsGap() const { return impl()->m_pGapOwner == this; }
    // The list as this walk sees it: another walk's gap is closed first.
    const WzDbObjectIdArray& list() const
    {
        WzDbIdBufferImpl* p = impl();
        if (p->m_pGapOwner && !ownsGap()) p->closeGap();
        return p->m_ids;
    }
    // With its own gap open, a walk stands on the first id behind it. list() runs first so that
    // another walk's gap is closed before m_index is used.
    std::uint32_t position() const
    {
        (void)list();
        return ownsGap() ? impl()->m_gapEnd : m_index;
    }

    WzDbIdBufferPtr m_pBuffer;
    // Out of date while this walk owns the gap; closeGap sets it again.
    std::uint32_t m_index = 0;
};
} // namespace

const WzDbObjectIdArray& WzDbIdBufferImpl::ids()
{
    closeGap();
    return m_ids;
}

// Continuing A C _ D with the gap [2, 3): removed is 1, D moves from slot 3 to slot 2, the length
// falls from 4 to 3, and the walk gets index 2, where D now lies.
void WzDbIdBufferImpl::closeGap()
{
    if (!m_pGapOwner) return;
    const std::uint32_t removed = m_gapEnd - m_gapBegin;
    if (removed != 0)
    {
        const std::uint32_t n = m_ids.length();
        // Going upwards, each id is read before its slot can be overwritten, as the target lies
        // below the source.
        for (std::uint32_t from = m_gapEnd; from < n; ++from)
        {
            const WzDbObjectId id = m_ids[from];
            m_ids.setAt(from - removed, id);
        }
        m_ids.setLogicalLength(n - removed);
    }
    // The owner is stored as a void pointer, so this cast holds only while removeCurrent, which
    // stores an IdBufferIteratorImpl, is what sets it. The call needs m_gapBegin before it is
    // zeroed.
    static_cast<IdBufferIteratorImpl*>(m_pGapOwner)->gapClosedAt(m_gapBegin);
    m_pGapOwner = nullptr;
    m_gapBegin = m_gapEnd = 0;
}

WzDbIdBufferIteratorPtr WzDbIdBuffer::newIdIterator() const
{
    requireReadOpen();
    // Making a walk leaves another walk's gap open; it closes once the new walk looks at the list.
    return WzRxObjectImpl<IdBufferIteratorImpl, WzDbIdBufferIterator>::createObject(this);
}

namespace
{
// The row steps use m_ids directly, so an open gap would file the leftover ids still lying in its
// slots.
struct IdBufferFiledClass
{
    using Impl = WzDbIdBufferImpl;
    using Rows = IdBufferFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbIdBuffer";
    static constexpr bool kLeavesFailedRead = true;
    // The ids are read and written whole: a walk's gap is closed first.
    static void startDwg(Impl& r) { r.closeGap(); }
    static void startDxf(Impl& r) { r.closeGap(); }
    static void beforeRowsWritten(const WzDbIdBuffer* pSelf) { idBufferImplOf(pSelf)->closeGap(); }
    static constexpr bool kDxfReadsToEnd = true;
    static constexpr bool kDxfStopsAtEndOfFile = true;
};
} // namespace

WZ_FILED_OBJECT(WzDbIdBuffer, WzDbObject, IdBufferFiledClass)

