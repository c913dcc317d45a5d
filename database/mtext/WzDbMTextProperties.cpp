// The properties of a multiline text with their annotation-scale rules.

#include <bit>
#include <cmath>
#include <cstdint>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/mtext/WzMTextLayoutHelpers.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbTextImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"

// Creates multiline texts and gives checked access to their properties. Many getters first look
// for data of the current annotation scale and read them if they are not the default data;
// otherwise they read the text's own field. The matching setters choose the side the same way, and
// some write default data along with the own field. The text height is different: it is stored
// once and converted by the ratio of the scales. Changes to own values that affect the layout also
// clear the cached layout. Columns and background are separate parts that can be dropped when they
// hold nothing but defaults.
WZ_DB_DEFINE_MEMBERS(WzDbMText, WzDbEntity, AcDbMText)
WZ_DB_DEFINE_CREATOR(AcDbMText, &WzDbMText::pseudoConstructor)

WzDbMText::WzDbMText(WzDbMTextImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbMText> WzDbMText::createObject() { return wzCreateObjectWithImpl<WzDbMText, WzDbMTextImpl>(); }
WzRxObjectPtr WzDbMText::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// One shared record, built on the first call and returned by reference. dropDefaultParts takes it
// as the measure of what counts as default.
const WzMTextColumnsData& WzDbMTextImpl::noColumns() noexcept
{
    static const WzMTextColumnsData none;
    return none;
}

const WzMTextBackgroundData& WzDbMTextImpl::noBackground() noexcept
{
    static const WzMTextBackgroundData none;
    return none;
}

namespace
{
// Compares the bit patterns, not the values: 0.0 and -0.0 differ here although == calls them
// equal, and a NaN equals an identical NaN. A part is thus dropped only if restoring the defaults
// gives exactly the same numbers.
bool mtSameBits(double a, double b) noexcept
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
} // namespace

// Frees a part only if its listed values equal the defaults and its lists are empty. A field added
// to either record must join the comparison, or its value would be lost when the rest is default.
void WzDbMTextImpl::dropDefaultParts() noexcept
{
    if (const WzMTextColumnsData* c = m_pColumns.get())
    {
        const WzMTextColumnsData& d = noColumns();
        if (mtSameBits(c->m_columnGutter, d.m_columnGutter) && mtSameBits(c->m_columnWidth, d.m_columnWidth) &&
            mtSameBits(c->m_lastColumnHeight, d.m_lastColumnHeight) && c->m_columnHeights.empty() &&
            c->m_columnWidthsUsed.empty() && c->m_columnHeightsUsed.empty() && c->m_columnTextIds.isEmpty() &&
            c->m_columnContents.empty() && c->m_columnCount == d.m_columnCount && c->m_columnType == d.m_columnType &&
            c->m_columnAutoHeight == d.m_columnAutoHeight && c->m_columnFlowReversed == d.m_columnFlowReversed)
            m_pColumns.reset();
    }
    if (const WzMTextBackgroundData* b = m_pBackground.get())
    {
        const WzMTextBackgroundData& d = noBackground();
        if (mtSameBits(b->m_backgroundScaleFactor, d.m_backgroundScaleFactor) &&
            b->m_backgroundFillColor == d.m_backgroundFillColor &&
            b->m_backgroundTransparency == d.m_backgroundTransparency && b->m_backgroundFlags == d.m_backgroundFlags)
            m_pBackground.reset();
    }
}

// Goes through the registered class description instead of calling createObject directly, so it
// depends on the class table being set up. Before that it throws eNotInitializedYet.
WzSmartPtr<WzDbMText> WzDbMText::createInstance()
{
    const WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbMText);
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbMText>(pClass->createObject().get());
}

WzSmartPtr<WzDbMText> WzDbMText::tryCast(const WzRxObject* pObject)
{
    return ::tryCast<WzDbMText>(pObject);
}

namespace
{
// The shared tolerance: lengths and sizes up to this value count as zero, and so do tiny negative
// angles.
constexpr double kMtMTextZero = 1e-10;

const WzDbMTextImpl* mtReadMText(const WzDbMText* p)
{
    return static_cast<const WzDbMTextImpl*>(WzDbObject::requireReadOpen(p));
}

// Setters with a limited range check their argument before calling this, so a refused value does
// not even open the text for writing.
WzDbMTextImpl* mtWriteMText(const WzDbMText* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p));
}

// The data of the current annotation scale (else the default data); another
// class is refused.
WzDbMTextObjectContextDataPtr mtScaleData(const WzDbMText* pText, const WzDbMTextImpl* p)
{
    // A null result means that there are no scale data at all, and callers then work with the
    // text's own fields.
    const WzDbObjectContextDataPtr pData = p->currentScaleContextData(pText);
    if (!pData) return nullptr;
    return checkedCast<WzDbMTextObjectContextData>(pData.get());
}

// What getters read instead of the own data: the current scale's data when
// it is not the default data.
const WzDbMTextObjectContextDataImpl* mtReadableScaleData(const WzDbMText* pText, const WzDbMTextImpl* p,
                                                        WzDbMTextObjectContextDataPtr& holder)
{
    // The raw pointer returned below points into the object that holder keeps alive. The caller
    // must therefore keep holder in scope for as long as it reads through the pointer.
    holder = mtScaleData(pText, p);
    if (!holder || holder->isDefault()) return nullptr;
    return static_cast<const WzDbMTextObjectContextDataImpl*>(WzDbObject::requireReadOpen(holder.get()));
}

WzDbMTextObjectContextDataImpl* mtWritableScaleData(const WzDbMTextObjectContextData* pData)
{
    WzDbObject::requireWriteOpen(pData, true, true);
    return static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pData));
}

// True without scale data and also for the default data. It matches mtReadableScaleData, which
// sends the getters to the own fields in the same two cases, so a value stored there is read back.
bool mtOwnSide(const WzDbMTextObjectContextData* pData) { return !pData || pData->isDefault(); }

void mtRequireFinite(double v)
{
    if (!std::isfinite(v)) throw WzError(eInvalidInput);
}

void mtRequireFinite(const WzGeVector3d& v)
{
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) throw WzError(eInvalidInput);
}

// A unit vector of v; 5 for a vector of no length or with a component that
// is no number.
WzGeVector3d mtUnitOf(const WzGeVector3d& v)
{
    // Finite components are not enough: the length is tested too, since it can still overflow or
    // be almost zero. A valid vector such as (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
    mtRequireFinite(v);
    const double l = v.length();
    if (!(l > kMtMTextZero) || !std::isfinite(l)) throw WzError(eInvalidInput);
    return WzGeVector3d(v.x / l, v.y / l, v.z / l);
}

// Expects a unit vector, which setDirection and setRotation provide. Without scale data only the
// own field changes, with default data both change, and with data of another scale only those
// change; the cached layout is dropped whenever the own direction changes.
void mtStoreDirection(const WzDbMText* pText, WzDbMTextImpl* p, const WzGeVector3d& d)
{
    const WzDbMTextObjectContextDataPtr pData = mtScaleData(pText, p);
    if (mtOwnSide(pData.get()))
    {
        p->m_direction = d;
        p->clearLayoutCache();
    }
    if (pData) mtWritableScaleData(pData.get())->m_direction = d;
}

// Whether the height is scaled for the current annotation scale: s the
// current scale, d the default data's scale.
bool mtHeightScales(const WzDbMText* pText, const WzDbMTextImpl* p, double& s, double& d)
{
    // False means that the stored height is used as it is, and then s and d must not be relied on.
    // That is the case for a text that is not annotative, for default data and for a scale that is
    // missing or near zero.
    if (!WzDbTextImpl::isAnnotative(p)) return false;
    const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pText);
    const WzSmartPtr<WzDbObjectContextPE> pPE =
        pInterface ? checkedCast<WzDbObjectContextPE>(pInterface.get()) : WzSmartPtr<WzDbObjectContextPE>();
    // A class without the extension keeps its height unscaled.
    if (!pPE) return false;
    const WzString scales(kWzAnnotationScalesCollection);
    WzDbObjectContextDataPtr pData = p->currentScaleContextData(pText);
    if (!pData) pData = pPE->getDefaultContextData(pText, scales);
    if (!pData || pData->isDefault()) return false;
    if (pData->getScale(s) != eOk || !(std::fabs(s) > kMtMTextZero)) return false;
    d = 1.0;
    const WzDbObjectContextDataPtr pDefault = pPE->getDefaultContextData(pText, scales);
    // getScale may have written to d before it failed or may have delivered a value that is not
    // finite, so d is set back to 1 here.
    if (!pDefault || pDefault->getScale(d) != eOk || !std::isfinite(d)) d = 1.0;
    return true;
}

using MTextOwnRec = WzDbMTextImpl;
using MTextScaleRec = WzDbMTextObjectContextDataImpl;

// A context-aware value: the current scale's data when they are not the
// default data, else the own field.
template <class T, class Own, class Scaled>
T mtScaledValue(const WzDbMText* pText, T Own::*own, T Scaled::*scaled)
{
    // Own and Scaled are deduced because a pointer to an inherited member names the base class
    // that declares it, not the class written before the colons. T is shared, so both fields must
    // have the same type.
    const WzDbMTextImpl* p = mtReadMText(pText);
    WzDbMTextObjectContextDataPtr holder;
    const WzDbMTextObjectContextDataImpl* c = mtReadableScaleData(pText, p, holder);
    return c ? c->*scaled : p->*own;
}

// The same for a column setting.
template <class T, class Scaled>
T mtScaledColumnValue(const WzDbMText* pText, T WzMTextColumnsData::*own, T Scaled::*scaled)
{
    const WzDbMTextImpl* p = mtReadMText(pText);
    WzDbMTextObjectContextDataPtr holder;
    const WzDbMTextObjectContextDataImpl* c = mtReadableScaleData(pText, p, holder);
    return c ? c->*scaled : p->columns().*own;
}

// Brings the own columns and a scale's columns into one shape, so that the total is worked out in
// one place. The reference is the plain width that holds when there are no columns.
struct MTextColumnValues
{
    std::int32_t type, count;
    double width, gutter, reference;
};

// The gutters lie only between columns, one fewer than the columns. Three columns of width 10 with
// gutters of 2 give 2 * 2 + 3 * 10 = 34; for type 0 the reference width is returned instead.
double mtTotalWidth(const MTextColumnValues& c)
{
    if (c.type == 0) return c.reference;
    return double(c.count - 1) * c.gutter + double(c.count) * c.width;
}
} // namespace

// --- placement -----------------------------------------------------------------------------------

WzGePoint3d WzDbMText::location() const
{
    return mtScaledValue(this, &MTextOwnRec::m_location, &MTextScaleRec::m_location);
}

void WzDbMText::setLocation(const WzGePoint3d& point)
{
    mtRequireFinite(WzGeVector3d(point.x, point.y, point.z));
    WzDbMTextImpl* p = mtWriteMText(this);
    const WzDbMTextObjectContextDataPtr pData = mtScaleData(this, p);
    if (mtOwnSide(pData.get()))
    {
        p->m_location = point;
        p->clearLayoutCache();
    }
    else
        mtWritableScaleData(pData.get())->m_location = point;
}

// The normal is read from the text itself for every scale, unlike the location and the direction.
WzGeVector3d WzDbMText::normal() const { return mtReadMText(this)->m_normal; }

void WzDbMText::setNormal(const WzGeVector3d& normal)
{
    const WzGeVector3d n = mtUnitOf(normal);
    WzDbMTextImpl* p = mtWriteMText(this);
    p->m_normal = n;
    p->clearLayoutCache();
}

WzGeVector3d WzDbMText::direction() const
{
    return mtScaledValue(this, &MTextOwnRec::m_direction, &MTextScaleRec::m_direction);
}

void WzDbMText::setDirection(const WzGeVector3d& direction)
{
    const WzGeVector3d d = mtUnitOf(direction);
    mtStoreDirection(this, mtWriteMText(this), d);
}

// The direction is laid into the text's plane and measured from that plane's x axis. A direction
// of (0, -1) first gives -π/2 and then 3π/2. Angles within 1e-10 below zero stay as they are;
// otherwise rounding noise would turn a level text into one of nearly 2π.
double WzDbMText::rotation() const
{
    const WzDbMTextImpl* p = mtReadMText(this);
    WzGeVector3d d = direction();
    d.transformBy(WzGeMatrix3d::worldToPlane(p->m_normal));
    double a = std::atan2(d.y, d.x);
    if (a < -kMtMTextZero) a += 2.0 * M_PI;
    return a;
}

void WzDbMText::setRotation(double angle)
{
    mtRequireFinite(angle);
    WzDbMTextImpl* p = mtWriteMText(this);
    // Reduces the angle to between -π and π, so 5π/2 becomes π/2. The vector built from it already
    // has unit length and only has to be turned from the text's plane into world coordinates.
    angle = std::remainder(angle, 2.0 * M_PI);
    WzGeVector3d d(std::cos(angle), std::sin(angle), 0.0);
    d.transformBy(WzGeMatrix3d::planeToWorld(p->m_normal));
    mtStoreDirection(this, p, d);
}

// --- sizes ---------------------------------------------------------------------------------------

double WzDbMText::width() const
{
    const WzDbMTextImpl* p = mtReadMText(this);
    WzDbMTextObjectContextDataPtr holder;
    const WzDbMTextObjectContextDataImpl* c = mtReadableScaleData(this, p, holder);
    const MTextColumnValues v =
        c ? MTextColumnValues{c->m_columnType, c->m_columnCount, c->m_columnWidth, c->m_columnGutter, c->m_definedWidth}
          : MTextColumnValues{p->columns().m_columnType, p->columns().m_columnCount, p->columns().m_columnWidth,
                              p->columns().m_columnGutter, p->m_width};
    return mtTotalWidth(v);
}

void WzDbMText::setWidth(double width)
{
    mtRequireFinite(width);
    // Negative and tiny widths are stored as 0 instead of being refused.
    if (!(width > kMtMTextZero)) width = 0.0;
    WzDbMTextImpl* p = mtWriteMText(this);
    const WzDbMTextObjectContextDataPtr pData = mtScaleData(this, p);
    // While columns are on, the total comes from the columns and the plain width is not in use, so
    // it is left alone without an error. The own side and the scale data are each judged by their
    // own column type.
    if (mtOwnSide(pData.get()) && p->columns().m_columnType == 0)
    {
        p->m_width = width;
        p->clearLayoutCache();
    }
    if (pData)
    {
        WzDbMTextObjectContextDataImpl* c = mtWritableScaleData(pData.get());
        if (c->m_columnType == 0) c->m_definedWidth = width;
    }
}

double WzDbMText::textHeight() const
{
    const WzDbMTextImpl* p = mtReadMText(this);
    double s = 0.0, d = 1.0;
    if (!mtHeightScales(this, p, s, d)) return p->m_textHeight;
    // The inverse of what setTextHeight stores: with a stored height of 2.5, a default scale of 1
    // and a current scale of 0.5 the result is 2.5 * 1 / 0.5 = 5.
    return p->m_textHeight * d / s;
}

void WzDbMText::setTextHeight(double height)
{
    // NaN and infinities are refused with the heights not above 0.
    if (!(height > 0.0) || !std::isfinite(height)) throw WzError(eInvalidInput);
    WzDbMTextImpl* p = mtWriteMText(this);
    double s = 0.0, d = 1.0;
    // The caller's height is meant for the current scale and is converted to the one stored value.
    // A height of 5 at scale 0.5 with a default scale of 1 is stored as 0.5 * 5 / 1 = 2.5.
    const double stored = mtHeightScales(this, p, s, d) ? s * height / d : height;
    // The conversion can leave the range of numbers even for a finite height, so its result is
    // tested before anything is stored.
    if (!std::isfinite(stored)) throw WzError(eInvalidInput);
    p->m_textHeight = stored;
    p->clearLayoutCache();
}

double WzDbMText::definedHeight() const
{
    return mtScaledValue(this, &MTextOwnRec::m_definedHeight, &MTextScaleRec::m_definedHeight);
}

void WzDbMText::setDefinedHeight(double height)
{
    mtRequireFinite(height);
    // Zero stands for every height that is negative or too small to count, as with the width.
    if (!(height > kMtMTextZero)) height = 0.0;
    WzDbMTextImpl* p = mtWriteMText(this);
    const WzDbMTextObjectContextDataPtr pData = mtScaleData(this, p);
    if (mtOwnSide(pData.get()))
    {
        p->m_definedHeight = height;
        p->clearLayoutCache();
    }
    else
        mtWritableScaleData(pData.get())->m_definedHeight = height;
}


// --- attachment and flow -------------------------------------------------------------------------

int WzDbMText::attachment() const
{
    return mtScaledValue(this, &MTextOwnRec::m_attachment, &MTextScaleRec::m_attachment);
}

void WzDbMText::setAttachment(int attachment)
{
    // The range is tested on the int, before the cast to eight bits could turn a value such as 257
    // into a valid 1.
    if (attachment < 1 || attachment > 9) throw WzError(eInvalidInput);
    WzDbMTextImpl* p = mtWriteMText(this);
    const WzDbMTextObjectContextDataPtr pData = mtScaleData(this, p);
    if (mtOwnSide(pData.get()))
    {
        p->m_attachment = std::uint8_t(attachment);
        p->clearLayoutCache();
    }
    if (pData) mtWritableScaleData(pData.get())->m_attachment = std::uint8_t(attachment);
}

int WzDbMText::horizontalMode() const { return mtextHorizontalPart(attachment()); }

int WzDbMText::verticalMode() const { return 3 - mtextRowOf(attachment()); }

void WzDbMText::setHorizontalMode(int mode)
{
    WzDbMTextImpl* p = mtWriteMText(this);
    p->clearLayoutCache();
    p->m_attachment = std::uint8_t(mtextWithHorizontalPart(p->m_attachment, mode));
}

int WzDbMText::flowDirection() const { return mtReadMText(this)->m_flowDirection; }

void WzDbMText::setFlowDirection(int direction)
{
    if (direction != 1 && direction != 3 && direction != 5) throw WzError(eInvalidInput);
    WzDbMTextImpl* p = mtWriteMText(this);
    p->m_flowDirection = std::uint8_t(direction);
    p->clearLayoutCache();
}

int WzDbMText::lineSpacingStyle() const { return mtReadMText(this)->m_lineSpacingStyle; }

void WzDbMText::setLineSpacingStyle(int style)
{
    if (style != 1 && style != 2) throw WzError(eInvalidInput);
    WzDbMTextImpl* p = mtWriteMText(this);
    p->m_lineSpacingStyle = std::int16_t(style);
    p->clearLayoutCache();
}

double WzDbMText::lineSpacingFactor() const { return mtReadMText(this)->m_lineSpacingFactor; }

void WzDbMText::setLineSpacingFactor(double factor)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(factor >= 0.25 && factor <= 4.0)) throw WzError(eInvalidInput);
    WzDbMTextImpl* p = mtWriteMText(this);
    p->m_lineSpacingFactor = factor;
    p->clearLayoutCache();
}

// --- contents and style --------------------------------------------------------------------------

WzString WzDbMText::contents() const { return mtReadMText(this)->m_contents; }

int WzDbMText::setContents(const WzString& text)
{
    WzDbMTextImpl* p = mtWriteMText(this);
    p->clearLayoutCache();
    // The text is cut before escapes are decoded, and decoding runs only when the marker occurs,
    // even right at the start, where find returns 0.
    p->m_contents = contentsToFirstZero(text);
    if (p->m_contents.find(u"\\U+") >= 0) p->m_contents = WzCharMapper::decodeUnicodeEscapes(p->m_contents);
    // A "TEXT" field left in place would put its text back at close.
    if (hasFields() && !getFieldId(WzString(u"TEXT")).isNull()) removeField(WzString(u"TEXT"));
    // The length is that of the stored contents, which can differ from the length passed in once
    // the text has been cut or decoded.
    return p->m_contents.getLength();
}

WzDbObjectId WzDbMText::textStyle() const
{
    const WzDbMTextImpl* p = mtReadMText(this);
    // A getter that writes: an empty style id is filled with the database's first style and kept,
    // so later calls return the same id. Without a database the null id is returned.
    if (p->m_textStyleId.isNull() && p->m_pDatabase)
        const_cast<WzDbMTextImpl*>(p)->m_textStyleId = p->m_pDatabase->firstTextStyleId();
    return p->m_textStyleId;
}

void WzDbMText::setTextStyle(const WzDbObjectId& styleId)
{
    WzDbMTextImpl* p = mtWriteMText(this);
    p->m_textStyleId = styleId;
    // A text that has no database yet takes over that of the style. Operations such as
    // subTransformBy depend on having one.
    if (!p->m_pDatabase && !styleId.isNull()) p->m_pDatabase = styleId.database();
    p->clearLayoutCache();
}

// --- background ----------------------------------------------------------------------------------

bool WzDbMText::backgroundFillOn() const
{
    return (mtReadMText(this)->background().m_backgroundFlags & WzMTextBackgroundData::kFillOn) != 0;
}

void WzDbMText::setBackgroundFill(bool on)
{
    WzDbMTextImpl* p = mtWriteMText(this);
    if (!on)
    {
        // Switching off clears one flag only, so the colour and the other settings are still there
        // when the fill is switched on again.
        p->editBackground().m_backgroundFlags &= std::uint8_t(~WzMTextBackgroundData::kFillOn);
        return;
    }
    p->editBackground().m_backgroundFlags |= WzMTextBackgroundData::kFillOn;
    // With this colour method the fill is tied to the drawing background and the colour is
    // replaced by the grey 200, 200, 200. Other colours are left as they are.
    if (p->background().m_backgroundFillColor.colorMethod() == 0xC8)
    {
        p->editBackground().m_backgroundFlags |= WzMTextBackgroundData::kUseDrawingBackground;
        p->editBackground().m_backgroundFillColor.setRGB(200, 200, 200);
    }
}

WzCmColor WzDbMText::backgroundFillColor() const { return mtReadMText(this)->background().m_backgroundFillColor; }

void WzDbMText::setBackgroundFillColor(const WzCmColor& color)
{
    WzDbMTextImpl* p = mtWriteMText(this);
    p->editBackground().m_backgroundFillColor = color;
    // Choosing a colour turns the fill on in both branches. They differ only in whether the
    // drawing background flag is set or removed.
    if (color.colorMethod() == 0xC8)
        p->editBackground().m_backgroundFlags |=
            WzMTextBackgroundData::kFillOn | WzMTextBackgroundData::kUseDrawingBackground;
    else
    {
        p->editBackground().m_backgroundFlags &= std::uint8_t(~WzMTextBackgroundData::kUseDrawingBackground);
        p->editBackground().m_backgroundFlags |= WzMTextBackgroundData::kFillOn;
    }
}

double WzDbMText::backgroundScaleFactor() const { return mtReadMText(this)->background().m_backgroundScaleFactor; }

void WzDbMText::setBackgroundScaleFactor(double factor)
{
    // The negative values are the box codes of an arc-length dimension's text.
    static constexpr double kCodes[] = {-1.1, -2.2, -1.25, -2.5};
    bool accepted = factor >= 1.0 && factor <= 5.0;
    // The codes are compared with a tolerance, so a value changed slightly by arithmetic still
    // matches. Anything else outside 1 to 5 is refused, including other negative values and NaN.
    for (double c : kCodes) accepted = accepted || std::fabs(factor - c) <= kMtMTextZero;
    if (!accepted) throw WzError(eInvalidInput);
    mtWriteMText(this)->editBackground().m_backgroundScaleFactor = factor;
}

std::uint32_t WzDbMText::backgroundTransparency() const
{
    return mtReadMText(this)->background().m_backgroundTransparency;
}

void WzDbMText::setBackgroundTransparency(std::uint32_t transparency)
{
    mtWriteMText(this)->editBackground().m_backgroundTransparency = transparency;
}

bool WzDbMText::useBackgroundColor() const
{
    return (mtReadMText(this)->background().m_backgroundFlags & WzMTextBackgroundData::kUseDrawingBackground) != 0;
}

// Changes only the choice of the drawing background; whether the fill is on and which colour is
// stored stay untouched.
void WzDbMText::setUseBackgroundColor(bool on)
{
    WzDbMTextImpl* p = mtWriteMText(this);
    if (on)
        p->editBackground().m_backgroundFlags |= WzMTextBackgroundData::kUseDrawingBackground;
    else
        p->editBackground().m_backgroundFlags &= std::uint8_t(~WzMTextBackgroundData::kUseDrawingBackground);
}

std::uint8_t WzDbMText::backgroundFlags() const { return mtReadMText(this)->background().m_backgroundFlags; }

// --- columns -------------------------------------------------------------------------------------

int WzDbMText::columnType() const
{
    return mtScaledColumnValue(this, &WzMTextColumnsData::m_columnType, &MTextScaleRec::m_columnType);
}

int WzDbMText::columnCount() const
{
    return mtScaledColumnValue(this, &WzMTextColumnsData::m_columnCount, &MTextScaleRec::m_columnCount);
}

double WzDbMText::columnWidth() const
{
    return mtScaledColumnValue(this, &WzMTextColumnsData::m_columnWidth, &MTextScaleRec::m_columnWidth);
}

double WzDbMText::columnGutter() const
{
    return mtScaledColumnValue(this, &WzMTextColumnsData::m_columnGutter, &MTextScaleRec::m_columnGutter);
}

bool WzDbMText::columnAutoHeight() const
{
    return mtScaledColumnValue(this, &WzMTextColumnsData::m_columnAutoHeight, &MTextScaleRec::m_columnAutoHeight);
}

bool WzDbMText::columnFlowReversed() const
{
    return mtScaledColumnValue(this, &WzMTextColumnsData::m_columnFlowReversed, &MTextScaleRec::m_columnFlowReversed);
}

void WzDbMText::setColumnType(int type)
{
    if (type < 0 || type > 2) throw WzError(eInvalidInput);
    WzDbMTextImpl* p = mtWriteMText(this);
    // Must be read before the type changes, because width() adds up the columns only while they
    // are on. Two columns of width 10 with a gutter of 2 give 22, and that is what setWidth
    // receives below once the type is 0; before that, setWidth would ignore the value.
    const double total = width();
    const WzDbMTextObjectContextDataPtr pData = mtScaleData(this, p);
    if (mtOwnSide(pData.get()))
    {
        p->editColumns().m_columnType = type;
        p->clearLayoutCache();
    }
    if (pData) mtWritableScaleData(pData.get())->m_columnType = type;
    // Switched off, the text stays as wide as its columns were.
    if (type == 0) setWidth(total);
}

namespace
{
void mtStoreOwnColumnCount(WzDbMTextImpl* p, int count)
{
    if (p->columns().m_columnType == 0) throw WzError(eNotApplicable);
    // The old count is remembered because the list may be longer than it. Going from 2 to 4
    // columns sets entries 2 and 3 to zero even if old heights were still lying there; when the
    // count shrinks, the loop has nothing to do.
    const std::size_t from = p->columns().m_columnCount > 0 ? std::size_t(p->columns().m_columnCount) : 0;
    WzMTextColumnsData& own = p->editColumns();
    own.m_columnHeights.resize(std::size_t(count), 0.0);
    for (std::size_t i = from; i < own.m_columnHeights.size(); ++i) own.m_columnHeights[i] = 0.0;
    own.m_columnCount = count;
    p->clearLayoutCache();
}
} // namespace

void WzDbMText::setColumnCount(int count)
{
    if (count < 1 || count > 100) throw WzError(eInvalidInput);
    WzDbMTextImpl* p = mtWriteMText(this);
    const WzDbMTextObjectContextDataPtr pData = mtScaleData(this, p);
    // The own columns get their count and their height list together in the helper, which also
    // refuses a text without columns.
    if (mtOwnSide(pData.get())) mtStoreOwnColumnCount(p, count);
    if (pData)
    {
        if (mtWritableScaleData(pData.get())->m_columnType == 0) throw WzError(eNotApplicable);
        pData->setColumnCount(count);
    }
}

void WzDbMText::setColumnFlowReversed(bool reversed)
{
    WzDbMTextImpl* p = mtWriteMText(this);
    const WzDbMTextObjectContextDataPtr pData = mtScaleData(this, p);
    if (mtOwnSide(pData.get()))
    {
        // The flow can only be reversed where columns exist, so type 0 is refused here and,
        // separately, for the scale data below.
        if (p->columns().m_columnType == 0) throw WzError(eNotApplicable);
        p->editColumns().m_columnFlowReversed = reversed;
        p->clearLayoutCache();
    }
    if (pData)
    {
        WzDbMTextObjectContextDataImpl* c = mtWritableScaleData(pData.get());
        if (c->m_columnType == 0) throw WzError(eNotApplicable);
        c->m_columnFlowReversed = reversed;
    }
}

void WzDbMText::setDynamicColumns(double columnWidth, double gutter, bool autoHeight)
{
    mtRequireFinite(columnWidth);
    mtRequireFinite(gutter);
    WzDbMTextImpl* p = mtWriteMText(this);
    const WzDbMTextObjectContextDataPtr pData = mtScaleData(this, p);
    if (mtOwnSide(pData.get()))
    {
        // The column count and any stored heights are not touched; only the four settings below
        // change.
        WzMTextColumnsData& own = p->editColumns();
        own.m_columnType = 2;
        own.m_columnGutter = gutter;
        own.m_columnWidth = columnWidth;
        own.m_columnAutoHeight = autoHeight;
        p->clearLayoutCache();
    }
    if (pData)
    {
        WzDbMTextObjectContextDataImpl* c = mtWritableScaleData(pData.get());
        c->m_columnType = 2;
        c->m_columnGutter = gutter;
        c->m_columnWidth = columnWidth;
        c->m_columnAutoHeight = autoHeight;
    }
}

void WzDbMText::setStaticColumns(double columnWidth, double gutter, std::int16_t count)
{
    mtRequireFinite(columnWidth);
    mtRequireFinite(gutter);
    // Checked before anything is stored.
    if (count < 1 || count > 100) throw WzError(eInvalidInput);
    WzDbMTextImpl* p = mtWriteMText(this);
    const WzDbMTextObjectContextDataPtr pData = mtScaleData(this, p);
    if (mtOwnSide(pData.get()))
    {
        WzMTextColumnsData& own = p->editColumns();
        // The type has to be set before the count, since mtStoreOwnColumnCount throws for type 0.
        // That helper also clears the cached layout, so it needs no call of its own here.
        own.m_columnType = 1;
        own.m_columnGutter = gutter;
        own.m_columnWidth = columnWidth;
        mtStoreOwnColumnCount(p, count);
    }
    if (pData)
    {
        WzDbMTextObjectContextDataImpl* c = mtWritableScaleData(pData.get());
        // The same order as for the own columns: type and sizes first, then the count through the
        // data object's own setter.
        c->m_columnType = 1;
        c->m_columnGutter = gutter;
        c->m_columnWidth = columnWidth;
        pData->setColumnCount(count);
    }
}
