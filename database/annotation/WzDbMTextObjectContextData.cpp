#include "database/annotation/WzDbMTextObjectContextData.h"

#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbMTextObjectContextData, WzDbAnnotScaleObjectContextData, AcDbMTextObjectContextData)
WZ_DB_DEFINE_CREATOR(AcDbMTextObjectContextData, &WzDbMTextObjectContextData::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbMTextAttributeObjectContextData, WzDbTextObjectContextData,
                     AcDbMTextAttributeObjectContextData)
WZ_DB_DEFINE_CREATOR(AcDbMTextAttributeObjectContextData, &WzDbMTextAttributeObjectContextData::pseudoConstructor)

namespace
{
WzDbMTextObjectContextDataImpl* mtextDataRead(const WzDbMTextObjectContextData* p)
{
    return static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObject::requireReadOpen(p));
}

WzDbMTextObjectContextDataImpl* mtextDataWrite(const WzDbMTextObjectContextData* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p));
}

WzDbMTextAttributeObjectContextDataImpl* mattDataRead(const WzDbMTextAttributeObjectContextData* p)
{
    return static_cast<WzDbMTextAttributeObjectContextDataImpl*>(WzDbObject::requireReadOpen(p));
}

// The most columns a text may have.
constexpr std::uint32_t kMTextDataMaxColumns = 100;

// A stored column count as a number of heights (a negative count holds none).
std::size_t heightCountOf(std::int32_t count)
{
    return count > 0 ? std::size_t(count) : 0;
}

using MTextDataRecord = WzDbMTextObjectContextDataImpl;

// Only the low 16 bits of a DWG column count count, so a file holds at most
// 32767 columns.
struct MTextDataColumnCount
{
    static void after(WzDbDwgFiler*, MTextDataRecord& r)
    {
        r.m_columnCount = std::int16_t(std::uint16_t(std::uint32_t(r.m_columnCount) & 0xFFFFu));
    }
    static void after(WzDbDxfFiler*, MTextDataRecord&) {}
};

// The column heights: the column count of them in DWG; in DXF one 46 each,
// all of them, emptied before a read and fitted to the count after it.
struct MTextDataColumnHeights
{
    static void readDwg(WzDbDwgFiler* pFiler, MTextDataRecord& r)
    {
        const std::size_t count = heightCountOf(r.m_columnCount);
        r.m_columnHeights.clear();
        // Grown while reading: the count is the file's (a read past the record
        // throws).
        for (std::size_t i = 0; i < count; ++i) r.m_columnHeights.push_back(pFiler->readDouble());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MTextDataRecord& r)
    {
        const std::size_t count = heightCountOf(r.m_columnCount);
        if (r.m_columnHeights.size() < count) throw WzError(eInvalidIndex);
        for (std::size_t i = 0; i < count; ++i) pFiler->writeDouble(r.m_columnHeights[i]);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MTextDataRecord& r)
    {
        if (code != 46) return false;
        // One group per height, so the file's own length bounds them; past
        // the most a count can say they are dropped.
        if (r.m_columnHeights.size() < 0x8000) r.m_columnHeights.push_back(pFiler->readDouble());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MTextDataRecord& r)
    {
        if (r.m_columnType == 0 || r.m_columnAutoHeight) return;
        for (double h : r.m_columnHeights) pFiler->writeDouble(46, h);
    }
    static void clearBeforeDxf(MTextDataRecord& r) { r.m_columnHeights.clear(); }
    static void fitAfterDxf(MTextDataRecord& r)
    {
        const std::size_t count = heightCountOf(r.m_columnCount);
        if (r.m_columnType != 0 && !r.m_columnAutoHeight && r.m_columnHeights.size() != count)
            r.m_columnHeights.resize(count, r.m_definedHeight);
    }
};

// The rows of WzDbMTextObjectContextData.fields.def as one visit.
#define WZ_ROWS MTextDataFieldRows
#define WZ_ROWS_TABLE "database/annotation/WzDbMTextObjectContextData.fields.def"
#include "database/filing/WzDbFieldRows.inc"

void copyMTextFields(WzDbMTextObjectContextDataImpl& to, const WzDbMTextObjectContextDataImpl& from)
{
    to.m_location = from.m_location;
    to.m_direction = from.m_direction;
    to.m_definedWidth = from.m_definedWidth;
    to.m_definedHeight = from.m_definedHeight;
    to.m_actualWidth = from.m_actualWidth;
    to.m_actualHeight = from.m_actualHeight;
    to.m_attachment = from.m_attachment;
    to.m_columnType = from.m_columnType;
    to.m_columnCount = from.m_columnCount;
    to.m_columnWidth = from.m_columnWidth;
    to.m_columnGutter = from.m_columnGutter;
    to.m_columnAutoHeight = from.m_columnAutoHeight;
    to.m_columnFlowReversed = from.m_columnFlowReversed;
    to.m_columnHeights = from.m_columnHeights;
}

using MAttDataRecord = WzDbMTextAttributeObjectContextDataImpl;

// Whether the embedded multiline text data follows: DWG files it only with
// a context, DXF whenever there is one.
struct MAttDataHasEmbedded : wzfields::StoredAsRead
{
    static bool written(WzDbDwgFiler*, const MAttDataRecord& r)
    {
        return r.m_pMTextData && r.m_pMTextData->context();
    }
    static bool written(WzDbDxfFiler*, const MAttDataRecord& r) { return r.m_pMTextData != nullptr; }
};

// The embedded multiline text data: the data's own fields (DWG) or an
// embedded object (DXF). A read starts without one; the embedded data takes
// the attribute data's scale when it names none, and in DWG its context too.
struct MAttDataEmbedded
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, MAttDataRecord& r)
    {
        r.m_pMTextData = nullptr;
        if (!r.m_bFiledEmbedded) return eOk;
        const WzDbMTextObjectContextDataPtr pData = WzDbMTextObjectContextData::createInstance();
        const WzResult inner = pData->readDwgFields(pFiler);
        if (inner != eOk) return inner;
        auto* q = static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pData.get()));
        if (q->m_scaleId.isNull()) q->m_scaleId = r.m_scaleId;
        q->m_pContext = r.m_pContext;
        r.m_pMTextData = pData;
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MAttDataRecord& r)
    {
        if (MAttDataHasEmbedded::written(pFiler, r)) r.m_pMTextData->writeDwgFields(pFiler);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MAttDataRecord& r)
    {
        if (!r.m_pMTextData) return;
        pFiler->writeEmbeddedObjectStart();
        r.m_pMTextData->writeDxfFields(pFiler);
    }
    static WzResult readEmbeddedDxf(WzDbDxfFiler* pFiler, MAttDataRecord& r)
    {
        r.m_pMTextData = nullptr;
        if (!pFiler->atEmbeddedObjectStart()) return eOk;
        const WzDbMTextObjectContextDataPtr pData = WzDbMTextObjectContextData::createInstance();
        const WzResult inner = pData->readDxfFields(pFiler);
        if (inner != eOk) return inner;
        auto* q = static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pData.get()));
        if (q->m_scaleId.isNull()) q->m_scaleId = r.m_scaleId;
        r.m_pMTextData = pData;
        return eOk;
    }
};

// The rows of WzDbMTextAttributeObjectContextData.fields.def as one visit.
#define WZ_ROWS MAttDataFieldRows
#define WZ_ROWS_TABLE "database/annotation/WzDbMTextAttributeObjectContextData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// --- multiline text data ------------------------------------------------------------------

void WzDbMTextObjectContextDataImpl::takeFrom(const WzDbMTextImpl& text)
{
    m_location = text.m_location;
    m_direction = text.m_direction;
    m_definedWidth = text.m_width;
    m_definedHeight = text.m_definedHeight;
    m_actualWidth = text.m_actualWidth;
    m_actualHeight = text.m_actualHeight;
    m_attachment = text.m_attachment;
    const WzMTextColumnsData& columns = text.columns();
    m_columnType = columns.m_columnType;
    m_columnCount = columns.m_columnCount;
    m_columnWidth = columns.m_columnWidth;
    m_columnGutter = columns.m_columnGutter;
    m_columnAutoHeight = columns.m_columnAutoHeight;
    m_columnFlowReversed = columns.m_columnFlowReversed;
    m_columnHeights = columns.m_columnHeights;
}

void WzDbMTextObjectContextDataImpl::giveTo(WzDbMTextImpl& text) const
{
    text.m_location = m_location;
    text.m_direction = m_direction;
    text.m_width = m_definedWidth;
    text.m_definedHeight = m_definedHeight;
    text.m_actualWidth = m_actualWidth;
    text.m_actualHeight = m_actualHeight;
    text.m_attachment = m_attachment;
    WzMTextColumnsData& columns = text.editColumns();
    columns.m_columnType = m_columnType;
    columns.m_columnCount = m_columnCount;
    columns.m_columnWidth = m_columnWidth;
    columns.m_columnGutter = m_columnGutter;
    columns.m_columnAutoHeight = m_columnAutoHeight;
    columns.m_columnFlowReversed = m_columnFlowReversed;
    columns.m_columnHeights = m_columnHeights;
    // Data without columns leave a text without columns without a column part.
    text.dropDefaultParts();
}

void WzDbMTextObjectContextDataImpl::rescaleBox(double r)
{
    m_actualHeight *= r;
    m_actualWidth *= r;
    m_definedHeight *= r;
    m_definedWidth *= r;
}

WzDbMTextObjectContextData::WzDbMTextObjectContextData(WzDbMTextObjectContextDataImpl* pImpl) noexcept
    : WzDbAnnotScaleObjectContextData(pImpl)
{
}

WzSmartPtr<WzDbMTextObjectContextData> WzDbMTextObjectContextData::createObject()
{
    return wzCreateObjectWithImpl<WzDbMTextObjectContextData, WzDbMTextObjectContextDataImpl>();
}

WzRxObjectPtr WzDbMTextObjectContextData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzSmartPtr<WzDbMTextObjectContextData> WzDbMTextObjectContextData::createInstance()
{
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbMTextObjectContextData>(pClass->createObject().get());
}

WzGePoint3d WzDbMTextObjectContextData::location() const { return mtextDataRead(this)->m_location; }
void WzDbMTextObjectContextData::setLocation(const WzGePoint3d& point) { mtextDataWrite(this)->m_location = point; }
std::uint8_t WzDbMTextObjectContextData::attachment() const { return mtextDataRead(this)->m_attachment; }
void WzDbMTextObjectContextData::setAttachment(std::uint8_t a) { mtextDataWrite(this)->m_attachment = a; }
double WzDbMTextObjectContextData::definedWidth() const { return mtextDataRead(this)->m_definedWidth; }
void WzDbMTextObjectContextData::setDefinedWidth(double w) { mtextDataWrite(this)->m_definedWidth = w; }
double WzDbMTextObjectContextData::definedHeight() const { return mtextDataRead(this)->m_definedHeight; }
void WzDbMTextObjectContextData::setDefinedHeight(double h) { mtextDataWrite(this)->m_definedHeight = h; }
double WzDbMTextObjectContextData::actualWidth() const { return mtextDataRead(this)->m_actualWidth; }
void WzDbMTextObjectContextData::setActualWidth(double w) { mtextDataWrite(this)->m_actualWidth = w; }
double WzDbMTextObjectContextData::actualHeight() const { return mtextDataRead(this)->m_actualHeight; }
void WzDbMTextObjectContextData::setActualHeight(double h) { mtextDataWrite(this)->m_actualHeight = h; }
std::int32_t WzDbMTextObjectContextData::columnType() const { return mtextDataRead(this)->m_columnType; }
void WzDbMTextObjectContextData::setColumnType(std::int32_t t) { mtextDataWrite(this)->m_columnType = t; }
std::int32_t WzDbMTextObjectContextData::columnCount() const { return mtextDataRead(this)->m_columnCount; }
bool WzDbMTextObjectContextData::columnAutoHeight() const { return mtextDataRead(this)->m_columnAutoHeight; }
void WzDbMTextObjectContextData::setColumnAutoHeight(bool on) { mtextDataWrite(this)->m_columnAutoHeight = on; }
bool WzDbMTextObjectContextData::columnFlowReversed() const { return mtextDataRead(this)->m_columnFlowReversed; }
void WzDbMTextObjectContextData::setColumnFlowReversed(bool on) { mtextDataWrite(this)->m_columnFlowReversed = on; }
WzGeVector3d WzDbMTextObjectContextData::direction() const { return mtextDataRead(this)->m_direction; }
double WzDbMTextObjectContextData::columnWidth() const { return mtextDataRead(this)->m_columnWidth; }

void WzDbMTextObjectContextData::setColumnCount(std::int32_t count)
{
    WzDbMTextObjectContextDataImpl* p = mtextDataWrite(this);
    if (std::uint32_t(count) > kMTextDataMaxColumns) throw WzError(eInvalidInput);
    const std::size_t from = heightCountOf(p->m_columnCount);
    p->m_columnHeights.resize(std::size_t(count), 0.0);
    for (std::size_t i = from; i < p->m_columnHeights.size(); ++i) p->m_columnHeights[i] = 0.0;
    p->m_columnCount = count;
}

double WzDbMTextObjectContextData::columnHeight(std::int32_t index) const
{
    const WzDbMTextObjectContextDataImpl* p = mtextDataRead(this);
    if (index < 0 || std::size_t(index) >= p->m_columnHeights.size()) throw WzError(eInvalidIndex);
    return p->m_columnHeights[std::size_t(index)];
}

void WzDbMTextObjectContextData::setColumnHeight(std::int32_t index, double height)
{
    WzDbMTextObjectContextDataImpl* p = mtextDataWrite(this);
    if (index < 0 || std::size_t(index) >= p->m_columnHeights.size()) throw WzError(eInvalidIndex);
    p->m_columnHeights[std::size_t(index)] = height;
}

void WzDbMTextObjectContextData::copyContentsFrom(const WzRxObject* pSource)
{
    if (const auto* pText = dynamic_cast<const WzDbMText*>(pSource))
    {
        const auto* s = static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(pText));
        mtextDataWrite(this)->takeFrom(*s);
        return;
    }
    const auto* pData = dynamic_cast<const WzDbMTextObjectContextData*>(pSource);
    if (!pData) return;
    WzDbAnnotScaleObjectContextData::copyContentsFrom(pSource);
    copyMTextFields(*static_cast<WzDbMTextObjectContextDataImpl*>(m_pImpl), *mtextDataRead(pData));
}

namespace
{
// The multiline text's context data's DWG filing (WzDbFiledClass.h).
struct MTextDataFiledClass
{
    using Impl = WzDbMTextObjectContextDataImpl;
    using Rows = MTextDataFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    // No marker of its own: its groups follow the base's to the end of the
    // object.
    static constexpr bool kDxfReadsToObjectEnd = true;
    static void startDxf(Impl& r) { MTextDataColumnHeights::clearBeforeDxf(r); }
    static void finishDxf(Impl& r) { MTextDataColumnHeights::fitAfterDxf(r); }
};
} // namespace

WZ_FILED_OBJECT_DWG(WzDbMTextObjectContextData, WzDbAnnotScaleObjectContextData, MTextDataFiledClass)

WZ_FILED_OBJECT_DXF(WzDbMTextObjectContextData, WzDbAnnotScaleObjectContextData, MTextDataFiledClass)

const WzRxClass* WzDbMTextObjectContextData::filedStateClass() const
{
    return filedThrough(WzDbAnnotScaleObjectContextData::filedStateClass(), WzDbAnnotScaleObjectContextData::desc(),
                        desc());
}

// --- multiline attribute data ---------------------------------------------------------------

void WzDbMTextAttributeObjectContextDataImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbTextObjectContextDataImpl::restoreAfterLoad(pObject, format, version);
    if (!m_pContext || !m_pMTextData) return;
    m_pMTextData->setContext(m_pContext.get());
    const WzGePoint3d location = m_pMTextData->location();
    m_alignmentPoint = WzGePoint2d(location.x, location.y);
}

WzDbMTextAttributeObjectContextData::WzDbMTextAttributeObjectContextData(
    WzDbMTextAttributeObjectContextDataImpl* pImpl) noexcept
    : WzDbTextObjectContextData(pImpl)
{
}

WzSmartPtr<WzDbMTextAttributeObjectContextData> WzDbMTextAttributeObjectContextData::createObject()
{
    return wzCreateObjectWithImpl<WzDbMTextAttributeObjectContextData, WzDbMTextAttributeObjectContextDataImpl>();
}

WzRxObjectPtr WzDbMTextAttributeObjectContextData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzSmartPtr<WzDbMTextAttributeObjectContextData> WzDbMTextAttributeObjectContextData::createInstance()
{
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbMTextAttributeObjectContextData>(pClass->createObject().get());
}

WzDbMTextObjectContextDataPtr WzDbMTextAttributeObjectContextData::mtextContextData() const
{
    return mattDataRead(this)->m_pMTextData;
}

void WzDbMTextAttributeObjectContextData::setMTextContextData(WzDbMTextObjectContextData* pData)
{
    requireWriteOpen(true, true);
    auto* p = static_cast<WzDbMTextAttributeObjectContextDataImpl*>(m_pImpl);
    if (p->m_pMTextData.get() != pData) p->m_pMTextData = WzDbMTextObjectContextDataPtr(pData);
}

void WzDbMTextAttributeObjectContextData::setContext(WzDbObjectContext* pContext)
{
    WzDbTextObjectContextData::setContext(pContext);
    auto* p = static_cast<WzDbMTextAttributeObjectContextDataImpl*>(m_pImpl);
    if (p->m_pMTextData) p->m_pMTextData->setContext(pContext);
}

void WzDbMTextAttributeObjectContextData::copyContentsFrom(const WzRxObject* pSource)
{
    if (const auto* pText = dynamic_cast<const WzDbText*>(pSource))
    {
        WzDbTextObjectContextData::copyContentsFrom(pSource);
        if (!dynamic_cast<const WzDbAttribute*>(pText) && !dynamic_cast<const WzDbAttributeDefinition*>(pText))
            return;
        const auto* s = static_cast<const WzDbAttributeImpl*>(WzDbObject::requireReadOpen(pText));
        const auto* pMText = dynamic_cast<const WzDbMText*>(s->m_pMText.get());
        if (!pMText) return;
        auto* p = static_cast<WzDbMTextAttributeObjectContextDataImpl*>(m_pImpl);
        if (!p->m_pMTextData) p->m_pMTextData = WzDbMTextObjectContextData::createInstance();
        p->m_pMTextData->copyContentsFrom(pMText);
        return;
    }
    const auto* pData = dynamic_cast<const WzDbMTextAttributeObjectContextData*>(pSource);
    if (!pData) return;
    WzDbTextObjectContextData::copyContentsFrom(pSource);
    const WzDbMTextAttributeObjectContextDataImpl* s = mattDataRead(pData);
    auto* p = static_cast<WzDbMTextAttributeObjectContextDataImpl*>(m_pImpl);
    if (!s->m_pMTextData)
    {
        p->m_pMTextData = nullptr;
        return;
    }
    // Each data owns its embedded data: a copy of its own.
    const WzDbMTextObjectContextDataPtr pCopy = WzDbMTextObjectContextData::createInstance();
    pCopy->copyContentsFrom(s->m_pMTextData.get());
    p->m_pMTextData = pCopy;
}

namespace
{
// The multiline attribute's context data's filing (WzDbFiledClass.h): in
// DXF its 290 is one of the text data's groups (read by the text data up to
// the embedded object), and its own read is the embedded object.
struct MAttDataFiledClass
{
    using Impl = WzDbMTextAttributeObjectContextDataImpl;
    using Rows = MAttDataFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    static WzResult readDxfRecord(WzDbDxfFiler* pFiler, Impl& r) { return MAttDataEmbedded::readEmbeddedDxf(pFiler, r); }
};
} // namespace

WZ_FILED_OBJECT(WzDbMTextAttributeObjectContextData, WzDbTextObjectContextData, MAttDataFiledClass)

const WzRxClass* WzDbMTextAttributeObjectContextData::filedStateClass() const
{
    return filedThrough(WzDbTextObjectContextData::filedStateClass(), WzDbTextObjectContextData::desc(), desc());
}
