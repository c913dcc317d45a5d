#pragma once
// What effective traits are resolved from: the traits of a drawable's layer,
// collected by letting the layer record draw itself into a layer traits
// taker; the traits of enclosing block references, kept in a by-block save
// state while a block's contents draw; and the material traits cache.

#include <cstdint>
#include <map>

#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiLayerTraits.h"
#include "gi/WzGiMaterialTraits.h"
#include "gi/WzGiSubEntityTraitsData.h"

class WzGiBaseVectorizer;
class WzGiViewport;

// The traits a layer hands over.
struct WzGiLayerTraitsData
{
    // Bits of the flags: the layer record's attribute flags.
    enum Flags : std::uint32_t
    {
        kLayerZero = 0x8000,  // named "0"
        kFrozen = 0x10000,
        kOff = 0x20000,
        kPlottable = 0x40000,
        kLocked = 0x80000,
    };

    std::uint32_t m_flags = kPlottable;
    std::int32_t m_lineweight = -3;
    std::int32_t m_plotStyleNameType = 3;
    WzCmEntityColor m_color{WzGiSubEntityTraitsData::kDefaultColor};
    WzDbObjectId m_linetypeId;
    WzDbObjectId m_plotStyleNameId;
    WzDbObjectId m_materialId;
    std::uint32_t m_transparency = WzGiSubEntityTraitsData::kDefaultTransparency;
};

// A drawable-traits object a layer record draws into: its layer setters and
// the colour, linetype, lineweight, plot style, material and transparency
// setters of its sub-entity traits fill the record; the rest of the traits
// answer the served vectorizer's current traits. Its draw contexts draw
// nothing.
class WzGiLayerTraitsTaker : public WzGiLayerTraits, public WzGiDummySubEntityTraits
{
public:
    WzGiLayerTraitsTaker();
    ~WzGiLayerTraitsTaker() override;
    WzGiLayerTraitsTaker(const WzGiLayerTraitsTaker&) = delete;
    WzGiLayerTraitsTaker& operator=(const WzGiLayerTraitsTaker&) = delete;

    const WzGiLayerTraitsData& data() const noexcept { return m_data; }
    WzGiLayerTraitsData& data() noexcept { return m_data; }
    void reset() noexcept { m_data = WzGiLayerTraitsData(); }
    void setServed(WzGiBaseVectorizer* pVectorizer) noexcept { m_pServed = pVectorizer; }
    WzGiBaseVectorizer* served() const noexcept { return m_pServed; }
    WzGiWorldDraw& worldDraw() noexcept;
    WzGiViewportDraw& viewportDraw() noexcept;

    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    // --- layer traits ---------------------------------------------------------------
    using WzGiDummySubEntityTraits::setColor;
    void setColor(const WzCmEntityColor& color) override { m_data.m_color = color; }
    void setPlotStyleName(std::int32_t type, const WzDbObjectId& id) override;
    void setLineType(const WzDbObjectId& linetypeId) override { m_data.m_linetypeId = linetypeId; }
    void setLineWeight(std::int32_t lineweight) override { m_data.m_lineweight = lineweight; }
    void setMaterial(const WzDbObjectId& materialId) override { m_data.m_materialId = materialId; }
    void setTransparency(std::uint32_t transparency) override { m_data.m_transparency = transparency; }

    // --- sub-entity traits ----------------------------------------------------------
    void setColor(std::uint16_t colorIndex) override;
    void setTrueColor(const WzCmEntityColor& color) override { m_data.m_color = color; }
    void setLineType(WzDbObjectId linetypeId) override { m_data.m_linetypeId = linetypeId; }
    void setPlotStyleName(std::int32_t type, WzDbObjectId id) override;
    void setMaterial(WzDbObjectId materialId) override { m_data.m_materialId = materialId; }
    std::uint16_t color() const override;
    WzCmEntityColor trueColor() const override { return m_data.m_color; }
    WzDbObjectId layer() const override;
    WzDbObjectId lineType() const override { return m_data.m_linetypeId; }
    std::int32_t fillType() const override;
    std::int32_t lineWeight() const override { return m_data.m_lineweight; }
    double lineTypeScale() const override;
    double thickness() const override;
    std::int32_t plotStyleNameType() const override { return m_data.m_plotStyleNameType; }
    WzDbObjectId plotStyleNameId() const override { return m_data.m_plotStyleNameId; }
    WzDbObjectId material() const override;
    const WzGiMapper* mapper() const override;
    WzDbObjectId visualStyle() const override;
    std::uint32_t transparency() const override { return m_data.m_transparency; }
    std::uint32_t drawFlags() const override;

protected:
    // The viewport the viewport draw context answers instead of the served
    // vectorizer's (null: the served vectorizer's).
    WzGiViewport* m_pOwnViewport = nullptr;

private:
    const WzGiSubEntityTraitsData* servedTraits() const noexcept;

    class WorldDraw;
    class ViewportDraw;
    WzGiLayerTraitsData m_data;
    WzGiBaseVectorizer* m_pServed = nullptr;
    WorldDraw* m_pWorldDraw;
    ViewportDraw* m_pViewportDraw;
};

// A layer traits taker bound to one view: its viewport draw context
// answers that view's viewport, so a layer's traits can be taken again as
// the view sees them. The viewport must outlive the taker's use.
class WzGiLayerTraitsTakerView : public WzGiLayerTraitsTaker
{
public:
    explicit WzGiLayerTraitsTakerView(WzGiViewport& viewport) noexcept { m_pOwnViewport = &viewport; }
    WzGiViewport& viewport() const noexcept { return *m_pOwnViewport; }
};

// A cache of traits by id that is used only while enabled (one view).
template <class TData, std::uint32_t kFlags>
class WzGiTraitsCache
{
public:
    bool isEnabled() const noexcept { return m_enabled; }
    void setEnabled(bool enabled) noexcept { m_enabled = enabled; }
    void clear() { m_map.clear(); }
    std::size_t size() const noexcept { return m_map.size(); }
    static constexpr std::uint32_t flags() noexcept { return kFlags; }
    // Null while disabled or when the id is not kept.
    const TData* find(const WzDbObjectId& id) const
    {
        if (!m_enabled) return nullptr;
        const auto it = m_map.find(id.stub());
        return it == m_map.end() ? nullptr : &it->second;
    }
    void put(const WzDbObjectId& id, const TData& data)
    {
        if (m_enabled) m_map[id.stub()] = data;
    }

private:
    std::map<const void*, TData> m_map;
    bool m_enabled = true;
};
