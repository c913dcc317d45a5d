/*
 * Stores the placement of a text for one annotation scale: alignment point, position, rotation and
 * horizontal mode. copyContentsFrom fills it either from a text object or from another object of
 * this class. The accessors go through two helpers that check how the object is opened before they
 * reach its data, and the filing macros at the end use the generated field rows to read and write
 * it.
 */
#include "database/annotation/WzDbTextObjectContextData.h"

#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbTextObjectContextData, WzDbAnnotScaleObjectContextData, AcDbTextObjectContextData)
WZ_DB_DEFINE_CREATOR(AcDbTextObjectContextData, &WzDbTextObjectContextData::pseudoConstructor)

namespace
{
// Every getter passes through here, so an object that is not open for reading is refused before a
// field is read.
WzDbTextObjectContextDataImpl* textDataRead(const WzDbTextObjectContextData* p)
{
    return static_cast<WzDbTextObjectContextDataImpl*>(WzDbObject::requireReadOpen(p));
}

// The write-open step must come before the data is handed out, since callers assign through the
// returned pointer at once.
WzDbTextObjectContextDataImpl* textDataWrite(const WzDbTextObjectContextData* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<WzDbTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p));
}

// The rows of WzDbTextObjectContextData.fields.def as one visit.
#define WZ_ROWS TextDataFieldRows
// The included rows become the type TextDataFieldRows, which TextDataFiledClass names below as its
// Rows.
#define WZ_ROWS_TABLE "database/annotation/WzDbTextObjectContextData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzDbTextObjectContextData::WzDbTextObjectContextData(WzDbTextObjectContextDataImpl* pImpl) noexcept
    : WzDbAnnotScaleObjectContextData(pImpl)
{
}

WzSmartPtr<WzDbTextObjectContextData> WzDbTextObjectContextData::createObject()
{
    return wzCreateObjectWithImpl<WzDbTextObjectContextData, WzDbTextObjectContextDataImpl>();
}

WzRxObjectPtr WzDbTextObjectContextData::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

// Unlike createObject, this goes through the registered class and its creator, so the class must
// be registered first; without a descriptor it throws.
WzSmartPtr<WzDbTextObjectContextData> WzDbTextObjectContextData::createInstance()
{
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbTextObjectContextData>(pClass->createObject().get());
}

WzGePoint2d WzDbTextObjectContextData::alignmentPoint() const { return textDataRead(this)->m_alignmentPoint; }
std::int16_t WzDbTextObjectContextData::horizontalMode() const { return textDataRead(this)->m_horizontalMode; }
WzGePoint2d WzDbTextObjectContextData::position() const { return textDataRead(this)->m_position; }
double WzDbTextObjectContextData::rotation() const { return textDataRead(this)->m_rotation; }
void WzDbTextObjectContextData::setAlignmentPoint(const WzGePoint2d& point) { textDataWrite(this)->m_alignmentPoint = point; }
void WzDbTextObjectContextData::setHorizontalMode(std::int16_t mode) { textDataWrite(this)->m_horizontalMode = mode; }
void WzDbTextObjectContextData::setPosition(const WzGePoint2d& point) { textDataWrite(this)->m_position = point; }
void WzDbTextObjectContextData::setRotation(double angle) { textDataWrite(this)->m_rotation = angle; }

// Takes two kinds of source. A null pointer or an object of any other class fails both casts and
// leaves this object unchanged.
void WzDbTextObjectContextData::copyContentsFrom(const WzRxObject* pSource)
{
    if (const auto* pText = dynamic_cast<const WzDbText*>(pSource))
    {
        // The source's read check comes before this object's write step, so a text that is not
        // open is refused before anything here is touched.
        const auto* s = static_cast<const WzDbTextImpl*>(WzDbObject::requireReadOpen(pText));
        WzDbTextObjectContextDataImpl* p = textDataWrite(this);
        p->m_horizontalMode = s->m_horizontalMode;
        p->m_rotation = s->m_rotation;
        p->m_alignmentPoint = s->m_alignmentPoint;
        p->m_position = s->m_position;
        // The base copy is not run for a text, which is not context data; only the four placement
        // fields are taken from it.
        return;
    }
    const auto* pData = dynamic_cast<const WzDbTextObjectContextData*>(pSource);
    if (!pData) return;
    // The base part is copied first, then the four fields of this class, so the result carries
    // both parts of the source.
    WzDbAnnotScaleObjectContextData::copyContentsFrom(pSource);
    const WzDbTextObjectContextDataImpl* s = textDataRead(pData);
    auto* p = static_cast<WzDbTextObjectContextDataImpl*>(m_pImpl);
    p->m_horizontalMode = s->m_horizontalMode;
    p->m_rotation = s->m_rotation;
    p->m_alignmentPoint = s->m_alignmentPoint;
    p->m_position = s->m_position;
}

namespace
{
// The text's context data's DWG filing (WzDbFiledClass.h).
struct TextDataFiledClass
{
    using Impl = WzDbTextObjectContextDataImpl;
    using Rows = TextDataFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    // No marker of its own: its groups follow the base's up to the
    // embedded object of a multiline attribute's data.
    static constexpr bool kDxfReadsToObjectEnd = true;
    static constexpr bool kDxfStopsAtEmbedded = true;
};
} // namespace

// DWG and DXF filing are set up by separate macros, but both draw on the same settings and field
// rows.
WZ_FILED_OBJECT_DWG(WzDbTextObjectContextData, WzDbAnnotScaleObjectContextData, TextDataFiledClass)

WZ_FILED_OBJECT_DXF(WzDbTextObjectContextData, WzDbAnnotScaleObjectContextData, TextDataFiledClass)

const WzRxClass* WzDbTextObjectContextData::filedStateClass() const
{
    return filedThrough(WzDbAnnotScaleObjectContextData::filedStateClass(), WzDbAnnotScaleObjectContextData::desc(),
                        desc());
}
