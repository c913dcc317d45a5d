/*
 * Compares two combined render settings records and answers the interface queries a settings
 * object makes on the combined traits object. The comparison is expanded from the traits tables,
 * so a row added to a table is compared with no change here. Queries leave their mark in the
 * record's m_askedInterfaces, which the comparison then reads first.
 */
#include "graphics/gs/properties/WzGiCombinedRenderSettingsTraits.h"

namespace
{
bool settingsValueSame(double left, double right) noexcept
{
    return wzGiTraitsRealsEqual(left, right);
}
bool settingsValueSame(const WzString& left, const WzString& right)
{
    return left.compare(right) == 0;
}
// Floats land here and compare exactly: for them this template is a better match than the
// promotion to double.
template <class T>
bool settingsValueSame(const T& left, const T& right)
{
    return left == right;
}
}  // namespace

bool WzGiCombinedRenderSettingsTraitsData::operator==(const WzGiCombinedRenderSettingsTraitsData& other) const
{
    const WzGiMentalRayRenderSettingsTraitsData& a = mentalRay();
    const WzGiMentalRayRenderSettingsTraitsData& b = other.mentalRay();
    bool same = m_askedInterfaces == other.m_askedInterfaces;
#define WZ_SAME(T, get, set, def) same = same && settingsValueSame(a.m_##get, b.m_##get);
#define WZ_SAME2(get, set, Ta, x, dx, Tb, y, dy) \
    same = same && settingsValueSame(a.m_##x, b.m_##x) && settingsValueSame(a.m_##y, b.m_##y);
#define WZ_SAME3(get, set, Ta, x, dx, Tb, y, dy, Tc, z, dz) \
    WZ_SAME2(get, set, Ta, x, dx, Tb, y, dy) same = same && settingsValueSame(a.m_##z, b.m_##z);
#define WZ_SAME4(get, set, Ta, x, dx, Tb, y, dy, Tc, z, dz, Td, w, dw) \
    WZ_SAME3(get, set, Ta, x, dx, Tb, y, dy, Tc, z, dz) same = same && settingsValueSame(a.m_##w, b.m_##w);
    WZ_GI_RENDER_SETTINGS_TRAITS(WZ_SAME)
    WZ_GI_MENTAL_RAY_TRAITS(WZ_SAME, WZ_SAME2, WZ_SAME3, WZ_SAME4)
#undef WZ_SAME
#undef WZ_SAME2
#undef WZ_SAME3
#undef WZ_SAME4
    // The RapidRT values hold no doubles: they compare exactly.
    const WzGiRapidRTRenderSettingsTraitsData& c = rapidRT();
    const WzGiRapidRTRenderSettingsTraitsData& d = other.rapidRT();
#define WZ_SAME_EXACT(T, get, set, def) same = same && c.m_##get == d.m_##get;
    WZ_GI_RAPID_RT_TRAITS(WZ_SAME_EXACT)
#undef WZ_SAME_EXACT
    return same;
}

// The record sits in the first base, so it is constructed before the two interfaces bind
// references to its parts. m_pRecord lets the const query below still change the record.
WzGiCombinedRenderSettingsTraitsImpl::WzGiCombinedRenderSettingsTraitsImpl() noexcept
    : WzGiCombinedMentalRayInterface(m_record.mentalRay()),
      WzGiCombinedRapidRTInterface(m_record.rapidRT()),
      m_pRecord(&m_record)
{
}

WzRxObject* WzGiCombinedRenderSettingsTraitsImpl::queryProtocol(const WzRxClass* pClass) const
{
    // The qualified calls below bypass virtual dispatch; a plain call would come back to this
    // override and recurse without end.
    const WzGiMentalRayRenderSettingsTraits& primary = *this;
    const WzGiRapidRTRenderSettingsTraits& second = *this;
    if (pClass && pClass == WzGiRenderSettingsTraits::desc())
    {
        // Asking for RapidRT, then the common class, then mental ray gives 2, 0, 1; without the
        // middle query the marks add up to 3.
        m_pRecord->m_askedInterfaces = 0;
        return primary.WzGiMentalRayRenderSettingsTraits::queryProtocol(pClass);
    }
    if (WzRxObject* p = primary.WzGiMentalRayRenderSettingsTraits::queryProtocol(pClass))
    {
        m_pRecord->m_askedInterfaces |= WzGiCombinedRenderSettingsTraitsData::kMentalRayAsked;
        return p;
    }
    // Reached only for classes the mental-ray interface does not answer, so a class both know is
    // never marked as RapidRT.
    if (WzRxObject* p = second.WzGiRapidRTRenderSettingsTraits::queryProtocol(pClass))
    {
        m_pRecord->m_askedInterfaces |= WzGiCombinedRenderSettingsTraitsData::kRapidRTAsked;
        return p;
    }
    return nullptr;
}

WzRxClass* WzGiCombinedRenderSettingsTraitsImpl::dynamicClass() const
{
    return WzRxObject::desc();
}
