#pragma once
// One traits object for every kind of render settings object: a view's render
// settings holder does not know which kind it meets, so it hands over this
// object, which answers the plain, the mental-ray and the RapidRT interfaces
// over one record and notes which of them the object asked for. The record is
// then copied and compared as a whole.

#include <cstdint>

#include "graphics/gs/properties/WzGiRenderTraitsImpl.h"

// Both kinds of settings over one common part, and the interfaces asked for.
struct WzGiCombinedRenderSettingsTraitsData : WzGiMentalRayRenderSettingsTraitsData,
                                              WzGiRapidRTRenderSettingsTraitsData
{
    // Bits of m_askedInterfaces; 0: the common interface was asked last.
    enum : std::uint32_t
    {
        kMentalRayAsked = 1,
        kRapidRTAsked = 2,
    };

    virtual ~WzGiCombinedRenderSettingsTraitsData() = default;

    WzGiMentalRayRenderSettingsTraitsData& mentalRay() noexcept { return *this; }
    const WzGiMentalRayRenderSettingsTraitsData& mentalRay() const noexcept { return *this; }
    WzGiRapidRTRenderSettingsTraitsData& rapidRT() noexcept { return *this; }
    const WzGiRapidRTRenderSettingsTraitsData& rapidRT() const noexcept { return *this; }

    // Unchanged: integers, flags, floats and the RapidRT part exactly, doubles
    // within 1e-10, the file name by ordinal comparison, the same interfaces
    // asked for.
    bool operator==(const WzGiCombinedRenderSettingsTraitsData& other) const;

    std::uint32_t m_askedInterfaces = 0;
};

// Keeps the record first, so that the interfaces can be pointed at it.
class WzGiCombinedRenderSettingsTraitsDataImplBase
{
protected:
    WzGiCombinedRenderSettingsTraitsData m_record;
};

// The record each interface of the combined object fills.
template <class I>
struct WzGiCombinedRenderSettingsRecordOf;
template <>
struct WzGiCombinedRenderSettingsRecordOf<WzGiMentalRayRenderSettingsTraits>
{
    using type = WzGiMentalRayRenderSettingsTraitsData;
};
template <>
struct WzGiCombinedRenderSettingsRecordOf<WzGiRapidRTRenderSettingsTraits>
{
    using type = WzGiRapidRTRenderSettingsTraitsData;
};

// One interface of the combined object over its part of the shared record.
template <class I>
class WzGiCombinedRenderSettingsPart : public I
{
public:
    using Record = typename WzGiCombinedRenderSettingsRecordOf<I>::type;
    explicit WzGiCombinedRenderSettingsPart(Record& record) noexcept : m_data(record) {}

protected:
    Record& m_data;
};

using WzGiCombinedMentalRayInterface = WzGiMentalRayRenderSettingsTraitsImplBase<
    WzGiRenderSettingsTraitsImplBase<WzGiCombinedRenderSettingsPart<WzGiMentalRayRenderSettingsTraits>>>;
using WzGiCombinedRapidRTInterface = WzGiRapidRTRenderSettingsTraitsImplBase<
    WzGiRenderSettingsTraitsImplBase<WzGiCombinedRenderSettingsPart<WzGiRapidRTRenderSettingsTraits>>>;

// Not a registered class (its class query answers the root class) and not
// counted: it lives on its user's stack as
// WzStaticRxObject<WzGiCombinedRenderSettingsTraitsImpl>.
class WzGiCombinedRenderSettingsTraitsImpl : private WzGiCombinedRenderSettingsTraitsDataImplBase,
                                             public WzGiCombinedMentalRayInterface,
                                             public WzGiCombinedRapidRTInterface
{
public:
    WzGiCombinedRenderSettingsTraitsImpl() noexcept;
    WzGiCombinedRenderSettingsTraitsImpl(const WzGiCombinedRenderSettingsTraitsImpl&) = delete;
    WzGiCombinedRenderSettingsTraitsImpl& operator=(const WzGiCombinedRenderSettingsTraitsImpl&) = delete;

    // Asked for the common interface, the record of interfaces asked for
    // starts again at 0; every class the mental-ray interface answers (the
    // common ones and the root included) adds 1, the RapidRT interface 2.
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;
    WzRxClass* dynamicClass() const override;
    void addReference() override = 0;
    void releaseReference() override = 0;

    const WzGiCombinedRenderSettingsTraitsData& record() const noexcept { return *m_pRecord; }
    WzGiMentalRayRenderSettingsTraits& mentalRayInterface() noexcept { return *this; }
    WzGiRapidRTRenderSettingsTraits& rapidRTInterface() noexcept { return *this; }

private:
    WzGiCombinedRenderSettingsTraitsData* m_pRecord;
};
