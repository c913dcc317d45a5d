/*
 * Compares viewport trait records and moves exposure settings in and out of them. The settings sit
 * behind a shared pointer, so copying a record shares them, and the setter gives its record a
 * separate object before writing to a shared one. Both setter and getter pick the assignment by
 * the photographic flag, because the pointer's static type is the plain one.
 */
#include "graphics/gs/properties/WzGiViewportTraitsImpl.h"

#include "gi/WzGiToneOperatorParameters.h"

namespace
{
bool sameToneOperator(const WzGiToneOperatorParameters* a, const WzGiToneOperatorParameters* b)
{
    // Two nulls are equal; a null and an object are not.
    if (!a || !b) return a == b;
    if (a->isPhotographic() != b->isPhotographic()) return false;
    if (a->isPhotographic())
        return static_cast<const WzGiPhotographicExposureParameters&>(*a) ==
               static_cast<const WzGiPhotographicExposureParameters&>(*b);
    return *a == *b;
}
}  // namespace

WzGiViewportTraitsData::WzGiViewportTraitsData() : m_toneOperator(new WzGiToneOperatorParameters) {}

bool WzGiViewportTraitsData::operator==(const WzGiViewportTraitsData& o) const
{
    // Exposure settings compare by value, so records holding separate but equal objects still
    // match.
    return m_background == o.m_background && m_defaultLightingOn == o.m_defaultLightingOn &&
           m_defaultLightingType == o.m_defaultLightingType &&
           m_defaultLightDirection.isEqualTo(o.m_defaultLightDirection) &&
           m_ambientLightColor == o.m_ambientLightColor && wzGiTraitsRealsEqual(m_brightness, o.m_brightness) &&
           wzGiTraitsRealsEqual(m_contrast, o.m_contrast) && m_renderEnvironment == o.m_renderEnvironment &&
           m_renderSettings == o.m_renderSettings && m_visualStyle == o.m_visualStyle &&
           sameToneOperator(m_toneOperator.get(), o.m_toneOperator.get());
}

void WzGiViewportTraitsImpl::setToneOperatorParameters(const WzGiToneOperatorParameters& params)
{
    const bool photographic = params.isPhotographic();
    // A held object another record still shares is left to that record.
    if (!m_data.m_toneOperator || m_data.m_toneOperator->isPhotographic() != photographic ||
        m_data.m_toneOperator.useCount() > 1)
    {
        // With two records sharing one object the count is 2, so this record gets a new one and
        // the other keeps its values.
        m_data.m_toneOperator = WzSharedPtr<WzGiToneOperatorParameters>(
            photographic ? new WzGiPhotographicExposureParameters : new WzGiToneOperatorParameters);
    }
    // The held object now has the kind of params, which makes the downcast valid.
    if (photographic)
        static_cast<WzGiPhotographicExposureParameters&>(*m_data.m_toneOperator) =
            static_cast<const WzGiPhotographicExposureParameters&>(params);
    else
        static_cast<WzGiToneOperatorParameters&>(*m_data.m_toneOperator) = params;
}

WzGiToneOperatorParameters& WzGiViewportTraitsImpl::toneOperatorParameters(WzGiToneOperatorParameters& out) const
{
    const WzGiToneOperatorParameters* pHeld = m_data.m_toneOperator.get();
    if (!pHeld) return out;
    // When the kinds differ, assignment goes through the plain type.
    if (pHeld->isPhotographic() && out.isPhotographic())
        static_cast<WzGiPhotographicExposureParameters&>(out) =
            static_cast<const WzGiPhotographicExposureParameters&>(*pHeld);
    else
        out = *pHeld;
    return out;
}
