// What older files keep of a viewport elsewhere, taken back after a load:
// the R12 view data in the "MVIEW" group of the "ACAD" extended data, and
// the sections of the round-trip xrecord. Every item is checked for its
// group code before it is used; a damaged group or section is dropped and
// what follows it kept, so one bad section never stops the load.

#include <vector>

#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/WzError.h"
#include "runtime/WzResBuf.h"

namespace
{
using Items = std::vector<WzResBufPtr>;

Items itemsOf(const WzResBufPtr& head)
{
    Items out;
    // Chains come from xrecords and extended data of bounded size.
    for (WzResBufPtr p = head; p; p = p->next()) out.push_back(p);
    return out;
}

WzResBufPtr chainOf(const Items& items)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setNextBuffer(i + 1 < items.size() ? items[i + 1].get() : nullptr);
    return items.empty() ? WzResBufPtr() : items.front();
}

bool isMarker(const WzResBufPtr& p, const char16_t* text)
{
    return p && (p->typeCode() == 102 || p->typeCode() == 1002 || p->typeCode() == 1000) &&
           p->stringValue() == WzString(text);
}

// Reads items in order, each of a given code.
class ItemCursor
{
public:
    ItemCursor(const Items& items, std::size_t at) : m_items(items), m_at(at) {}
    const WzResBufPtr& take(int code)
    {
        if (m_at >= m_items.size() || m_items[m_at]->typeCode() != code) throw WzError(eInvalidResBuf);
        return m_items[m_at++];
    }
    bool peek(int code) const { return m_at < m_items.size() && m_items[m_at]->typeCode() == code; }
    std::size_t at() const { return m_at; }
    void skip() { ++m_at; }
    bool done() const { return m_at >= m_items.size(); }
    const WzResBufPtr& current() const { return m_items[m_at]; }

private:
    const Items& m_items;
    std::size_t m_at;
};

void setBit(std::uint32_t& status, std::uint32_t bit, bool on)
{
    status = on ? (status | bit) : (status & ~bit);
}
} // namespace

WzResBufPtr WzDbViewportImpl::takeMviewData(WzDbObject* pObject, const WzResBufPtr& chain)
{
    Items items = itemsOf(chain);
    std::size_t start = 0;
    while (start < items.size() && !(items[start]->typeCode() == 1000 && isMarker(items[start], u"MVIEW"))) ++start;
    if (start == items.size()) return chain;
    ItemCursor c(items, start + 1);
    try
    {
        c.take(1002);
        c.take(1070);
        m_target = c.take(1010)->point3dValue<WzGePoint3d>();
        m_viewDirection = c.take(1010)->point3dValue<WzGeVector3d>();
        m_twist = c.take(1040)->doubleValue();
        const double height = c.take(1040)->doubleValue();
        if (height > 1e-10) m_height = height;
        m_center.x = c.take(1040)->doubleValue();
        m_center.y = c.take(1040)->doubleValue();
        m_lensLength = c.take(1040)->doubleValue();
        m_frontClip = c.take(1040)->doubleValue();
        m_backClip = c.take(1040)->doubleValue();
        const std::uint32_t viewMode = std::uint16_t(c.take(1070)->int16Value()) & 0x1Fu;
        m_status = (m_status & ~0x1Fu) | viewMode;
        m_circleZoom = std::uint16_t(c.take(1070)->int16Value());
        setBit(m_status, kFastZoom, c.take(1070)->int16Value() != 0);
        const std::int16_t icon = c.take(1070)->int16Value();
        setBit(m_status, kUcsIconVisible, (icon & 1) != 0);
        setBit(m_status, kUcsIconAtOrigin, (icon & 2) != 0);
        setBit(m_status, kSnapOn, c.take(1070)->int16Value() != 0);
        setBit(m_status, kGridOn, c.take(1070)->int16Value() != 0);
        setBit(m_status, kIsometricSnap, c.take(1070)->int16Value() != 0);
        m_snapIsoPair = c.take(1070)->int16Value();
        m_snapAngle = c.take(1040)->doubleValue();
        m_snapBase.x = c.take(1040)->doubleValue();
        m_snapBase.y = c.take(1040)->doubleValue();
        const double sx = c.take(1040)->doubleValue(), sy = c.take(1040)->doubleValue();
        if (std::fabs(sx) > 1e-10 && std::fabs(sy) > 1e-10 && sx >= 1e-13 && sy >= 1e-13)
            m_snapIncrements = WzGeVector2d(sx, sy);
        m_gridIncrements.x = c.take(1040)->doubleValue();
        m_gridIncrements.y = c.take(1040)->doubleValue();
        setBit(m_status, kHiddenPlot, c.take(1070)->int16Value() != 0);
        c.take(1002);
        WzDbDatabase* pDb = pObject->database();
        while (c.peek(1003))
        {
            const WzString name = c.take(1003)->stringValue();
            if (pDb) addFrozenLayer(findSymbolRecord(pDb->layerTableId(), name));
        }
        for (int closing = 0; closing < 2; ++closing)
        {
            while (!c.done() && c.current()->typeCode() != 1002) c.skip();
            if (!isMarker(c.take(1002), u"}")) throw WzError(eInvalidResBuf);
        }
    }
    catch (const WzError&)
    {
        // The group and all after it go; what was applied stays.
        items.resize(start);
        return chainOf(items);
    }
    items.erase(items.begin() + std::ptrdiff_t(start), items.begin() + std::ptrdiff_t(c.at()));
    return chainOf(items);
}

WzResBufPtr WzDbViewportImpl::takeRoundTripSections(WzDbObject* pObject, WzResBufPtr chain)
{
    auto* pViewport = static_cast<WzDbViewport*>(pObject);
    Items items = itemsOf(chain);
    auto find = [&](const char16_t* name) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->typeCode() == 102 && items[i]->stringValue() == WzString(name)) return i;
        return items.size();
    };
    auto erase = [&](std::size_t from, std::size_t to) {
        items.erase(items.begin() + std::ptrdiff_t(from), items.begin() + std::ptrdiff_t(to));
    };
    WzDbDatabase* pDb = m_pDatabase;

    if (std::size_t at = find(u"UCS"); at < items.size())
    {
        ItemCursor c(items, at + 1);
        try
        {
            m_group74 = c.take(74)->int16Value() != 0;
            m_ucsPerViewport = c.take(71)->int16Value() != 0;
            m_ucsOrigin = c.take(10)->point3dValue<WzGePoint3d>();
            m_ucsXAxis = c.take(10)->point3dValue<WzGeVector3d>();
            m_ucsYAxis = c.take(10)->point3dValue<WzGeVector3d>();
            m_elevation = c.take(146)->doubleValue();
            if (c.peek(340)) m_namedUcsId = c.take(340)->objectId(pDb);
            if (c.peek(341)) m_baseUcsId = c.take(341)->objectId(pDb);
            m_orthographicUcsType = c.take(79)->int16Value();
            if (!isMarker(c.take(102), u"VIEW")) throw WzError(eInvalidResBuf);
            const std::int16_t mode = c.take(281)->int16Value();
            m_renderMode = std::uint8_t(mode > 6 || mode < 0 ? 0 : mode);
            erase(at, c.at());
        }
        catch (const WzError&)
        {
            reportRoundTripCut(pObject, WzString(u"UCS"));
            items.resize(at);
        }
    }
    if (std::size_t at = find(u"NONRECTVIEWCLIP"); at < items.size())
    {
        std::size_t end = at + 1;
        if (end < items.size() && items[end]->typeCode() == 330)
        {
            pViewport->setNonRectClipEntityId(items[end]->objectId(pDb));
            ++end;
        }
        else if (end < items.size() && items[end]->typeCode() != 102)
        {
            // An item of another kind: the section goes without effect.
            reportRoundTripCut(pObject, WzString(u"NONRECTVIEWCLIP"));
            ++end;
        }
        erase(at, end);
    }
    if (std::size_t at = find(u"NEWVIEWCONTROL"); at < items.size())
    {
        std::size_t end = at + 1;
        for (; end < items.size() && items[end]->typeCode() != 102; ++end)
        {
            if (items[end]->typeCode() != 280) continue;
            const std::int16_t flags = items[end]->int16Value();
            if (flags & 1) setBit(m_status, kOff, true);
            if (flags & 2) setBit(m_status, kViewControlA, true);
            if (!(flags & 4)) setBit(m_status, kViewControlB, false);
        }
        erase(at, end);
    }
    struct Section
    {
        const char16_t* name;
        int code;
    };
    static constexpr Section kSections[] = {
        {u"SHADEPLOT", 70},        {u"BACKGROUND", 330},          {u"VISUALSTYLE", 340},
        {u"GRIDDISPLAY", 70},      {u"GRIDMAJOR", 70},            {u"DEFAULTLIGHTING", 280},
        {u"DEFAULTLIGHTINGTYPE", 70}, {u"BRIGHTNESS", 141},       {u"CONTRAST", 142},
        {u"SUNID", 360},           {u"SHADEPLOTID", 330},
    };
    for (const Section& section : kSections)
    {
        const std::size_t at = find(section.name);
        if (at == items.size()) continue;
        const bool has = at + 1 < items.size() && items[at + 1]->typeCode() == section.code;
        if (has)
        {
            const WzResBufPtr& v = items[at + 1];
            const WzString name(section.name);
            if (name == WzString(u"SHADEPLOT"))
                m_shadePlotMode = v->int16Value();
            else if (name == WzString(u"BACKGROUND"))
                m_backgroundId = v->objectId(pDb);
            else if (name == WzString(u"VISUALSTYLE"))
                m_visualStyleId = v->objectId(pDb);
            else if (name == WzString(u"GRIDDISPLAY"))
            {
                const std::int16_t bits = v->int16Value();
                setBit(m_status, kGridDisplay1, (bits & 1) != 0);
                setBit(m_status, kGridDisplay2, (bits & 2) != 0);
                setBit(m_status, kGridDisplay4, (bits & 4) != 0);
                setBit(m_status, kGridDisplay8, (bits & 8) != 0);
            }
            else if (name == WzString(u"GRIDMAJOR"))
                m_gridMajor = std::uint16_t(v->int16Value());
            else if (name == WzString(u"DEFAULTLIGHTING"))
                m_defaultLightingOn = v->int16Value() != 0;
            else if (name == WzString(u"DEFAULTLIGHTINGTYPE"))
                m_defaultLightingType = std::uint8_t(v->int16Value());
            else if (name == WzString(u"BRIGHTNESS"))
                m_brightness = v->doubleValue();
            else if (name == WzString(u"CONTRAST"))
                m_contrast = v->doubleValue();
            else if (name == WzString(u"SUNID"))
                m_sunId = v->objectId(pDb);
            else if (name == WzString(u"SHADEPLOTID"))
                m_shadePlotId = v->objectId(pDb);
        }
        erase(at, at + (has ? 2 : 1));
    }
    return chainOf(items);
}

void WzDbViewportImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    // The R12 view data first.
    if (const WzResBufPtr acad = getXData(WzString(u"ACAD"), false))
    {
        bool hasMview = false;
        for (WzResBufPtr p = acad; p && !hasMview; p = p->next()) hasMview = p->typeCode() == 1000 && isMarker(p, u"MVIEW");
        if (hasMview)
        {
            WzResBufPtr kept = takeMviewData(pObject, acad);
            // A lone 1001 removes the application's data.
            if (!kept) kept = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
            setXData(kept.get(), false, 16384, false);
        }
    }
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    RoundTripXrecord roundTrip(pObject);
    if (roundTrip.isOpen())
    {
        roundTrip.finish(takeRoundTripSections(pObject, roundTrip.chain()));
        // Frozen ids that name no layer go.
        for (std::uint32_t i = m_frozenLayers.length(); i-- > 0;)
        {
            bool layer = false;
            try
            {
                const WzDbObjectPtr pLayer = m_frozenLayers[i].open(WzDb::kForRead, true);
                layer = dynamic_cast<WzDbLayerTableRecord*>(pLayer.get()) != nullptr;
            }
            catch (const WzError&)
            {
            }
            if (!layer) m_frozenLayers.removeAt(i);
        }
    }
    // A clip boundary that is itself a viewport is refused.
    if (!m_clipEntityId.isNull())
    {
        bool refused = m_clipEntityId == pObject->objectId();
        try
        {
            const WzDbObjectPtr pClip = m_clipEntityId.open(WzDb::kForRead, true);
            refused = refused || dynamic_cast<WzDbViewport*>(pClip.get()) != nullptr;
        }
        catch (const WzError&)
        {
        }
        if (refused)
        {
            m_clipEntityId = WzDbObjectId();
            setStatus(kNonRectClip, false);
        }
    }
    assignVisualStyle(pObject, version);
}
