// The dimension's properties that annotative dimensions keep per annotation
// scale: text placement and rotation, arrow flips and the five fit variables.

#include <cmath>

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionContext.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/header/WzSysVarErrors.h"
#include "runtime/errors/WzError.h"

namespace
{
// Reads and writes the values an annotative dimension can hold twice: in its own fields and in the
// context data of the current annotation scale. Getters use the context only when it is not the
// default one. Setters go through setPerScale, which writes any current context and also the field
// when that context is the default or absent, so a set leaves field and default context equal. The
// five fit variables follow the same split through contextFitValue and setContextFitValue, keyed
// by group code, whose bool results tell the caller whether the scale's value applies or the
// dimension's own is still concerned.
const WzDbDimensionImpl* dimensionReadOpen(const WzDbDimension* p)
{
    return static_cast<const WzDbDimensionImpl*>(WzDbObject::requireReadOpen(p));
}

// Runs even when only the scale's data will change, so such a change passes through the
// dimension's write-open step as well.
WzDbDimensionImpl* dimensionWriteOpen(WzDbDimension* p)
{
    WzDbObject::requireWriteOpen(p);
    return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p));
}

// The context data of the current annotation scale, or null.
WzDbDimensionObjectContextDataPtr currentDimensionContext(const WzDbDimension* pDim, const WzDbDimensionImpl* pImpl)
{
    const WzSmartPtr<WzDbObjectContextData> pData = pImpl->currentScaleContextData(pDim);
    if (!pData) return WzDbDimensionObjectContextDataPtr();
    return checkedCast<WzDbDimensionObjectContextData>(pData.get());
}

// The current context when it is not the default one.
WzDbDimensionObjectContextDataPtr scaleOwnContext(const WzDbDimension* pDim, const WzDbDimensionImpl* pImpl)
{
    WzDbDimensionObjectContextDataPtr p = currentDimensionContext(pDim, pImpl);
    // A default context is treated as absent because setPerScale writes the field along with it,
    // so the field can answer for both.
    return p && !p->isDefault() ? p : WzDbDimensionObjectContextDataPtr();
}

// The context's copy of a value changes where the dimension keeps context
// data: its fields then stay as they are unless the context is the default.
template <class Field, class Context>
void setPerScale(WzDbDimension* pDim, Field&& field, Context&& context)
{
    WzDbDimensionImpl* p = dimensionWriteOpen(pDim);
    const WzDbDimensionObjectContextDataPtr pData = currentDimensionContext(pDim, p);
    // Three cases: without context data only the field changes, with the default context both do,
    // with a scale-own one only the context. Setting a text rotation of 0.5 under a scale-own
    // context thus leaves m_textRotation at its former value.
    if (!pData || pData->isDefault()) field(*p);
    if (pData) context(*pData);
}
} // namespace

WzGePoint3d WzDbDimension::textPosition() const
{
    const WzDbDimensionImpl* p = dimensionReadOpen(this);
    WzGePoint2d at = p->m_textPosition;
    if (const WzDbDimensionObjectContextDataPtr pData = scaleOwnContext(this, p)) at = pData->textLocation();
    // Only x and y vary by scale; normal and elevation belong to the dimension. With normal
    // (0,0,1), a stored (3,4) and elevation 2 the result is (3,4,2).
    return wzcurves::ecsToWorld(p->m_normal, WzGePoint3d(at.x, at.y, p->m_elevation));
}

void WzDbDimension::setTextPosition(const WzGePoint3d& world)
{
    WzDbDimensionImpl* p = dimensionWriteOpen(this);
    const WzGePoint3d inPlane = wzcurves::worldToEcs(p->m_normal, world);
    const WzGePoint2d at(inPlane.x, inPlane.y);
    // Written to the dimension whichever context is current, since the context data take only the
    // 2D point. A text position set for one scale therefore sets the elevation that textPosition
    // uses for all of them.
    p->m_elevation = inPlane.z;
    setPerScale(
        this, [&](WzDbDimensionImpl& d) { d.m_textPosition = at; },
        [&](WzDbDimensionObjectContextData& c) { c.setTextLocation(at); });
}

double WzDbDimension::textRotation() const
{
    const WzDbDimensionImpl* p = dimensionReadOpen(this);
    if (const WzDbDimensionObjectContextDataPtr pData = scaleOwnContext(this, p)) return pData->textRotation();
    return p->m_textRotation;
}

void WzDbDimension::setTextRotation(double angle)
{
    setPerScale(
        this, [&](WzDbDimensionImpl& d) { d.m_textRotation = angle; },
        [&](WzDbDimensionObjectContextData& c) { c.setTextRotation(angle); });
}

bool WzDbDimension::isUsingDefaultTextPosition() const
{
    const WzDbDimensionImpl* p = dimensionReadOpen(this);
    if (const WzDbDimensionObjectContextDataPtr pData = scaleOwnContext(this, p))
        return pData->useDefaultTextLocation();
    // The field records user placement while the context records default placement, hence the
    // negation on this side only.
    return !p->m_userDefinedTextPosition;
}

// Changes only the flag. setTextPosition does not touch it, so a caller who wants a given point to
// count as user-placed needs both calls.
void WzDbDimension::useSetTextPosition()
{
    setPerScale(
        this, [](WzDbDimensionImpl& d) { d.m_userDefinedTextPosition = true; },
        [](WzDbDimensionObjectContextData& c) { c.setUseDefaultTextLocation(false); });
}

// The stored text point is left as it is here; only the flag says that it is not user-placed.
void WzDbDimension::useDefaultTextPosition()
{
    setPerScale(
        this, [](WzDbDimensionImpl& d) { d.m_userDefinedTextPosition = false; },
        [](WzDbDimensionObjectContextData& c) { c.setUseDefaultTextLocation(true); });
}

bool WzDbDimension::isFirstArrowFlipped() const
{
    const WzDbDimensionImpl* p = dimensionReadOpen(this);
    if (const WzDbDimensionObjectContextDataPtr pData = scaleOwnContext(this, p)) return pData->arrowFirstFlipped();
    return p->m_flipArrow1;
}

bool WzDbDimension::isSecondArrowFlipped() const
{
    const WzDbDimensionImpl* p = dimensionReadOpen(this);
    if (const WzDbDimensionObjectContextDataPtr pData = scaleOwnContext(this, p)) return pData->arrowSecondFlipped();
    return p->m_flipArrow2;
}

void WzDbDimension::setFirstArrowFlipped(bool on)
{
    setPerScale(
        this, [&](WzDbDimensionImpl& d) { d.m_flipArrow1 = on; },
        [&](WzDbDimensionObjectContextData& c) { c.setArrowFirstFlipped(on); });
}

void WzDbDimension::setSecondArrowFlipped(bool on)
{
    setPerScale(
        this, [&](WzDbDimensionImpl& d) { d.m_flipArrow2 = on; },
        [&](WzDbDimensionObjectContextData& c) { c.setArrowSecondFlipped(on); });
}

// --- the five fit variables -----------------------------------------------------------------

namespace
{
// Maps a variable's group code to its bit in the context's override mask. Zero means that the
// variable is not kept per scale, and both the reading and the writing side then leave it to the
// dimension.
std::uint8_t fitMaskOf(int groupCode)
{
    using Data = WzDbDimensionObjectContextDataImpl;
    switch (groupCode)
    {
    case 172: return Data::kDimtofl;
    case 175: return Data::kDimsoxd;
    case 289: return Data::kDimatfit;
    case 174: return Data::kDimtix;
    case 279: return Data::kDimtmove;
    default: return 0;
    }
}

bool contextFitRaw(const WzDbDimension* pDim, int groupCode, std::int16_t& value)
{
    const std::uint8_t mask = fitMaskOf(groupCode);
    if (mask == 0) return false;
    const WzDbDimensionObjectContextDataPtr pData = scaleOwnContext(pDim, dimensionReadOpen(pDim));
    // Without the override bit the scale has no value of its own: the answer is false and value
    // stays untouched, so the caller's fallback is not disturbed.
    if (!pData || !pData->hasOverride(mask)) return false;
    switch (groupCode)
    {
    case 172: value = pData->dimtofl() ? 1 : 0; break;
    case 175: value = pData->dimsoxd() ? 1 : 0; break;
    case 174: value = pData->dimtix() ? 1 : 0; break;
    case 289: value = pData->dimatfit(); break;
    // Only 279 arrives here, because the mask test above has turned away codes outside the five.
    default: value = pData->dimtmove(); break;
    }
    return true;
}
} // namespace

bool contextFitValue(const WzDbDimension* pDim, int groupCode, std::int16_t& value)
{
    return contextFitRaw(pDim, groupCode, value);
}

bool contextFitValue(const WzDbDimension* pDim, int groupCode, std::uint8_t& value)
{
    std::int16_t raw = 0;
    if (!contextFitRaw(pDim, groupCode, raw)) return false;
    // Reduces the value to 0 or 1, which suits the on/off variables. A Dimatfit of 3 would come
    // out as 1, so 289 and 279 need the 16-bit overload to keep their range.
    value = raw != 0 ? 1 : 0;
    return true;
}

namespace
{
// Stores a fit variable in the current context and answers whether the dimension's own value is
// concerned too: true without context data, with the default context or for a code not kept per
// scale, false for a scale-own context. This is the same condition under which setPerScale writes
// the field.
bool setContextFitRaw(WzDbDimension* pDim, int groupCode, std::int32_t value)
{
    const std::uint8_t mask = fitMaskOf(groupCode);
    if (mask == 0) return true;
    WzDbDimensionImpl* p = dimensionWriteOpen(pDim);
    const WzDbDimensionObjectContextDataPtr pData = currentDimensionContext(pDim, p);
    if (!pData) return true;
    // Undo replays values as they were recorded, so the ranges are checked only for fresh ones.
    // The check precedes the first write: a Dimatfit of 4 throws and leaves the context unchanged.
    if (!pDim->isUndoing())
    {
        if (groupCode == 289 && (value < 0 || value > 3)) throw WzError_InvalidSysvarValue(WzString(u"Dimatfit"), 0, 3);
        if (groupCode == 279 && (value < 0 || value > 2)) throw WzError_InvalidSysvarValue(WzString(u"Dimtmove"), 0, 2);
    }
    switch (groupCode)
    {
    case 172: pData->setDimtofl(value != 0); break;
    case 175: pData->setDimsoxd(value != 0); break;
    case 174: pData->setDimtix(value != 0); break;
    // The narrowing loses nothing, as both callers pass values of at most 16 bits.
    case 289: pData->setDimatfit(std::int16_t(value)); break;
    default: pData->setDimtmove(std::int16_t(value)); break;
    }
    // Without this bit contextFitRaw and applyContextData would pass over the value just stored.
    // For example, 279 with 2 under a scale-own context stores 2, sets the Dimtmove bit and
    // returns false.
    pData->setOverride(mask, true);
    return pData->isDefault();
}
} // namespace

bool setContextFitValue(WzDbDimension* pDim, int groupCode, std::int16_t value)
{
    return setContextFitRaw(pDim, groupCode, value);
}

bool setContextFitValue(WzDbDimension* pDim, int groupCode, std::uint8_t value)
{
    return setContextFitRaw(pDim, groupCode, value);
}
