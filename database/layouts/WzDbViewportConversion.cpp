// What older files keep of a viewport elsewhere, taken back after a load:
// the R12 view data in the "MVIEW" group of the "ACAD" extended data, and
// the sections of the round-trip xrecord. Every item is checked for its
// group code before it is used; a damaged group or section is dropped and
// what follows it kept, so one bad section never stops the load.

#include <cmath>
#include <vector>

#include "database/annotation/WzDbScale.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbXrecord.h"
#include "database/scene/WzDbSun.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewInfoXrecords.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
using Items = std::vector<WzResBufPtr>;

// Each item gets its own smart pointer in the vector, so a chain can be searched, cut and erased
// from by index. The links inside the items stay as they were; changes to the vector reach the
// chain only when chainOf relinks it. A null head gives an empty vector.
Items itemsOf(const WzResBufPtr& head)
{
    Items out;
    // Chains come from xrecords and extended data of bounded size.
    for (WzResBufPtr p = head; p; p = p->next()) out.push_back(p);
    return out;
}

// Rewrites every link from the order of the vector. The last item gets a null link, which cuts off
// whatever followed it in the chain it came from. An empty vector gives a null chain, which
// callers must expect.
WzResBufPtr chainOf(const Items& items)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setNextBuffer(i + 1 < items.size() ? items[i + 1].get() : nullptr);
    return items.empty() ? WzResBufPtr() : items.front();
}

// The code is tested before the text is read, so an item that holds a number or a point is never
// asked for a string. A null item is simply no marker.
bool isMarker(const WzResBufPtr& p, const char16_t* text)
{
    return p && (p->typeCode() == 102 || p->typeCode() == 1002 || p->typeCode() == 1000) &&
           p->stringValue() == WzString(text);
}

// Reads items in order, each of a given code.
class ItemCursor
{
public:
    // The cursor keeps a reference to the caller's vector, not a copy. Erasing from the vector
    // shifts what the position means, so the readers take at() first and erase as their last step.
    ItemCursor(const Items& items, std::size_t at) : m_items(items), m_at(at) {}
    // Running off the end and meeting another code both throw eInvalidResBuf, which the section
    // readers catch to drop a damaged group. The position moves only on success, so optional items
    // must be tested with peek before they are taken.
    const WzResBufPtr& take(int code)
    {
        if (m_at >= m_items.size() || m_items[m_at]->typeCode() != code) throw WzError(eInvalidResBuf);
        return m_items[m_at++];
    }
    bool peek(int code) const { return m_at < m_items.size() && m_items[m_at]->typeCode() == code; }
    std::size_t at() const { return m_at; }
    void skip() { ++m_at; }
    bool done() const { return m_at >= m_items.size(); }
    // There is no range check here, unlike in take; done() has to be false before this is called.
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

// Reads the group strictly in the order in which buildMviewXData writes it, so a change to one of
// the two needs the same change in the other. Values go straight into the fields as they are read,
// and the result is the chain without the group. With fromCaller set, the limits on height and
// snap spacing are looser and the frozen layers are replaced instead of added to.
WzResBufPtr WzDbViewportImpl::takeMviewData(WzDbObject*, const WzResBufPtr& chain, bool fromCaller, bool handleForm)
{
    Items items = itemsOf(chain);
    std::size_t start = 0;
    while (start < items.size() && !(items[start]->typeCode() == 1000 && isMarker(items[start], u"MVIEW"))) ++start;
    // Without the group the chain goes back as it came, with its links untouched.
    if (start == items.size()) return chain;
    ItemCursor c(items, start + 1);
    try
    {
        // The brace and the number after it are checked by group code only; neither the text nor
        // the value is compared.
        c.take(1002);
        c.take(1070);
        m_target = c.take(1010)->point3dValue<WzGePoint3d>();
        m_viewDirection = c.take(1010)->point3dValue<WzGeVector3d>();
        m_twist = c.take(1040)->doubleValue();
        const double height = c.take(1040)->doubleValue();
        // Unless a caller set it on purpose, a zero or negative view height is ignored and the
        // field keeps its earlier value. The item is consumed either way, so the items after it
        // stay in step.
        if (fromCaller || height > 1e-10) m_height = height;
        m_center.x = c.take(1040)->doubleValue();
        m_center.y = c.take(1040)->doubleValue();
        m_lensLength = c.take(1040)->doubleValue();
        m_frontClip = c.take(1040)->doubleValue();
        m_backClip = c.take(1040)->doubleValue();
        // The cast through an unsigned type keeps a negative 16-bit value from spreading its sign
        // over the upper bits. Only the low five bits are replaced in m_status: a stored 33 (0x21)
        // yields 1, and the other status flags survive.
        const std::uint32_t viewMode = std::uint16_t(c.take(1070)->int16Value()) & 0x1Fu;
        m_status = (m_status & ~0x1Fu) | viewMode;
        m_circleZoom = std::uint16_t(c.take(1070)->int16Value());
        setBit(m_status, kFastZoom, c.take(1070)->int16Value() != 0);
        // Two flags share one number: 1 shows the icon, 2 puts it at the origin and 3 does both.
        // buildMviewXData packs them the same way.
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
        // The two spacings are taken together or not at all. With fromCaller unset, (0.5, -0.5) is
        // refused and the old pair stays, while a caller may store it; (0.5, 0) is refused in both
        // cases because one of the two is practically zero.
        if (std::fabs(sx) > 1e-10 && std::fabs(sy) > 1e-10 && (fromCaller || (sx >= 1e-13 && sy >= 1e-13)))
            m_snapIncrements = WzGeVector2d(sx, sy);
        m_gridIncrements.x = c.take(1040)->doubleValue();
        m_gridIncrements.y = c.take(1040)->doubleValue();
        setBit(m_status, kHiddenPlot, c.take(1070)->int16Value() != 0);
        c.take(1002);
        WzDbDatabase* pDb = m_pDatabase;
        // While a clone is made the names belong to the source drawing.
        const bool takeLayers = !fromCaller || (flags() & kCloneInProgress) == 0;
        // A caller's list replaces the frozen layers, so they are emptied before the new ones are
        // added. Without fromCaller the names join those already held.
        if (fromCaller && takeLayers) m_frozenLayers.setLogicalLength(0);
        WzDbObjectIdArray named;
        while (c.peek(1003))
        {
            const WzString name = c.take(1003)->stringValue();
            // Names that are not wanted are still consumed one by one, so that the cursor reaches
            // the closing braces and the group can be removed whole.
            if (!pDb || !takeLayers) continue;
            WzDbObjectId layer;
            if (handleForm)
            {
                // In handle form the text is a hexadecimal handle, not a name. The open accepts
                // erased objects, so an erased layer still counts, while a handle that leads to
                // anything but a layer record leaves the id null.
                const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(hexTextToHandle(name)));
                const WzDbObjectPtr pLayer = id.isNull() ? WzDbObjectPtr() : id.open(WzDb::kForRead, true);
                if (dynamic_cast<WzDbLayerTableRecord*>(pLayer.get())) layer = id;
            }
            else
                layer = findSymbolRecord(pDb->layerTableId(), name);
            named.append(layer);
        }
        // The layers are added in one call after the whole list was read, but before the closing
        // braces are checked; a group that breaks off at its end has still delivered its layers.
        addFrozenLayers(named);
        // The first pass closes the layer list, the second the group. Items of other codes before
        // a brace are skipped, so extra values at the end do no harm, but a further opening brace
        // or the end of the chain counts as damage.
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
    // Only the items from the marker up to the second closing brace go. For an "ACAD" name, the
    // group and one more string, the name and that string remain and are linked to each other.
    items.erase(items.begin() + std::ptrdiff_t(start), items.begin() + std::ptrdiff_t(c.at()));
    return chainOf(items);
}

// Each section found is applied to the fields and erased, and the result is what no reader here
// has claimed. Sections are looked up by name, so their order in the chain does not matter, except
// that VIEW must directly follow the UCS values.
WzResBufPtr WzDbViewportImpl::takeRoundTripSections(WzDbObject* pObject, WzResBufPtr chain)
{
    auto* pViewport = static_cast<WzDbViewport*>(pObject);
    Items items = itemsOf(chain);
    // Returns the index of the first marker with this name, or items.size() when there is none.
    // Indexes go stale after each erase, so every section is looked up afresh.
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
        // The items must come in exactly the order in which writeRoundTripData puts them. Fields
        // read before a mismatch keep their new values.
        ItemCursor c(items, at + 1);
        try
        {
            m_group74 = c.take(74)->int16Value() != 0;
            m_ucsPerViewport = c.take(71)->int16Value() != 0;
            m_ucsOrigin = c.take(10)->point3dValue<WzGePoint3d>();
            m_ucsXAxis = c.take(10)->point3dValue<WzGeVector3d>();
            m_ucsYAxis = c.take(10)->point3dValue<WzGeVector3d>();
            m_elevation = c.take(146)->doubleValue();
            // The two ids are optional, because the writer leaves out null and erased ones. When
            // one is missing, the field is not touched.
            if (c.peek(340)) m_namedUcsId = c.take(340)->objectId(pDb);
            if (c.peek(341)) m_baseUcsId = c.take(341)->objectId(pDb);
            m_orthographicUcsType = c.take(79)->int16Value();
            // VIEW is read as the tail of the UCS section, so both markers and all their values
            // leave the chain in a single erase.
            if (!isMarker(c.take(102), u"VIEW")) throw WzError(eInvalidResBuf);
            const std::int16_t mode = c.take(281)->int16Value();
            // Values outside 0 to 6 fall back to 0 before the narrowing cast; a stored 7 or -1
            // gives 0 instead of an unknown mode.
            m_renderMode = std::uint8_t(mode > 6 || mode < 0 ? 0 : mode);
            erase(at, c.at());
        }
        catch (const WzError&)
        {
            reportRoundTripCut(pObject, WzString(u"UCS"));
            // With the item order lost, nothing tells where the section ends, so everything from
            // its marker on is cut. Sections that stood before it are still found by the searches
            // below.
            items.resize(at);
        }
    }
    if (std::size_t at = find(u"NONRECTVIEWCLIP"); at < items.size())
    {
        // When another marker or the end of the chain follows directly, only the marker itself is
        // erased and the clip entity stays as it is.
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
        // The section runs to the next marker, however many values it holds; items of other codes
        // are passed over and erased with it.
        std::size_t end = at + 1;
        for (; end < items.size() && items[end]->typeCode() != 102; ++end)
        {
            if (items[end]->typeCode() != 280) continue;
            // Each bit works in one direction only: 1 and 2 can set their flags but not clear
            // them, and a missing 4 clears its flag but a present one does not set it. So 5 turns
            // the viewport off and leaves kViewControlB alone, while 2 sets kViewControlA and
            // clears kViewControlB.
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
    // Sections of one marker and one value. The code is what the value must carry to be accepted;
    // a new row also needs a branch in the loop below and a matching call in writeRoundTripData.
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
        // The test covers a marker at the very end of the chain as well as a value of another
        // code. In both cases the field keeps its value and only the marker is erased.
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
                // The writer takes these four bits straight from m_status with a shift by 18, so
                // the flags must stay next to each other in this order. A stored 5 sets
                // kGridDisplay1 and kGridDisplay4 and clears the other two.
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
            {
                // This reverses the end of writeRoundTripData, which hands the sun to the
                // round-trip record.
                m_sunId = v->objectId(pDb);
                // The round-trip record kept the sun; the viewport owns it again.
                if (const WzDbObjectPtr pSun = m_sunId.isNull() ? WzDbObjectPtr() : m_sunId.open(WzDb::kForWrite))
                    pSun->setOwnerId(pObject->objectId());
            }
            else if (name == WzString(u"SHADEPLOTID"))
                m_shadePlotId = v->objectId(pDb);
        }
        erase(at, at + (has ? 2 : 1));
    }
    return chainOf(items);
}

// The order of the steps matters: the extended data and the round-trip sections fill the fields
// first, and the checks on frozen layers, clip entity and sun then work on the final values.
void WzDbViewportImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    // The R12 view data first.
    if (const WzResBufPtr acad = getXData(WzString(u"ACAD"), false))
    {
        bool hasMview = false;
        for (WzResBufPtr p = acad; p && !hasMview; p = p->next()) hasMview = p->typeCode() == 1000 && isMarker(p, u"MVIEW");
        if (hasMview)
        {
            // Once the group's values are in the fields, the stored copy has to go; xData builds
            // the group anew and would otherwise deliver it twice.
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
        // What the section reader did not claim is handed back to the record.
        roundTrip.finish(takeRoundTripSections(pObject, roundTrip.chain()));
    }
    // Frozen ids that name no layer go, whatever file they came from.
    keepOnlyFrozenLayerRecords();
    // A clip boundary that is itself a viewport is refused.
    if (!m_clipEntityId.isNull())
    {
        // The comparison with the viewport's own id comes before the open, so a viewport that
        // names itself is refused even if opening it throws. For other ids a failed open leaves
        // the clip entity in place.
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
            // The id and the flag are cleared together, so the status never claims a clip boundary
            // that has no entity.
            m_clipEntityId = WzDbObjectId();
            setStatus(kNonRectClip, false);
        }
    }
    if (const WzDbObjectPtr pSun = m_sunId.isNull() ? WzDbObjectPtr() : m_sunId.open(WzDb::kForWrite))
        pSun->composeForLoad(format, version);
    assignVisualStyle(pObject, version);
}

// --- the "MVIEW" group as callers see it ----------------------------------------------------

namespace
{
WzResBufPtr viewInt(std::int16_t value) { return WzResBuf::newInt16Buffer(1070, value); }
WzResBufPtr viewReal(double value) { return WzResBuf::newDoubleBuffer(1040, value); }
WzResBufPtr viewBrace(const char16_t* text) { return WzResBuf::newStringBuffer(1002, WzString(text)); }

bool isAcadName(const WzString& name) { return name.compareNoCase(WzString(u"ACAD")) == 0; }

// Gives null for a null chain. The chains from buildMviewXData are never empty, so their last item
// can be used without a test.
WzResBufPtr lastOf(WzResBufPtr p)
{
    while (p && p->next()) p = p->next();
    return p;
}
} // namespace

// The order and the group codes here are what takeMviewData expects, item for item. Nothing is
// stored; the chain is made from the current fields on each call.
WzResBufPtr WzDbViewportImpl::buildMviewXData(bool handleForm) const
{
    const auto bit = [&](std::uint32_t flag) { return std::int16_t(hasStatus(flag) ? 1 : 0); };
    Items items = {
        WzResBuf::newStringBuffer(1000, WzString(u"MVIEW")),
        viewBrace(u"{"),
        viewInt(16),
        WzResBuf::newPointBuffer(1010, m_target.x, m_target.y, m_target.z),
        WzResBuf::newPointBuffer(1010, m_viewDirection.x, m_viewDirection.y, m_viewDirection.z),
        viewReal(m_twist),
        viewReal(m_height),
        viewReal(m_center.x),
        viewReal(m_center.y),
        viewReal(m_lensLength),
        viewReal(m_frontClip),
        viewReal(m_backClip),
        viewInt(std::int16_t(m_status & 0x1Fu)),
        viewInt(std::int16_t(m_circleZoom)),
        viewInt(bit(kFastZoom)),
        viewInt(std::int16_t(bit(kUcsIconVisible) | (bit(kUcsIconAtOrigin) << 1))),
        viewInt(bit(kSnapOn)),
        viewInt(bit(kGridOn)),
        viewInt(bit(kIsometricSnap)),
        viewInt(m_snapIsoPair),
        viewReal(m_snapAngle),
        viewReal(m_snapBase.x),
        viewReal(m_snapBase.y),
        viewReal(m_snapIncrements.x),
        viewReal(m_snapIncrements.y),
        viewReal(m_gridIncrements.x),
        viewReal(m_gridIncrements.y),
        viewInt(bit(kHiddenPlot)),
        viewBrace(u"{"),
    };
    // Null ids and ids that open as something other than a layer are left out. The text is the
    // handle in hexadecimal or the layer name, and takeMviewData must be told the same form to
    // find the layer again.
    for (const WzDbObjectId& id : m_frozenLayers)
    {
        const WzDbObjectPtr pObject = id.isNull() ? WzDbObjectPtr() : id.open(WzDb::kForRead);
        const auto* pLayer = dynamic_cast<const WzDbLayerTableRecord*>(pObject.get());
        if (!pLayer) continue;
        items.push_back(WzResBuf::newStringBuffer(
            1003, handleForm ? handleToHexText(id.handleRef().value()) : pLayer->getName()));
    }
    // The first brace ends the layer list, the second the whole group.
    items.push_back(viewBrace(u"}"));
    items.push_back(viewBrace(u"}"));
    return chainOf(items);
}

// An empty name asks for every application's data, so the group belongs in that answer too. Any
// other name but "ACAD", compared without regard to case, gets only what is stored.
WzResBufPtr WzDbViewportImpl::xData(const WzString& appName, bool handleForm) const
{
    WzResBufPtr stored = getXData(appName, handleForm);
    if (!appName.isEmpty() && !isAcadName(appName)) return stored;
    const WzResBufPtr mview = buildMviewXData(handleForm);
    const WzResBufPtr last = lastOf(mview);
    for (WzResBufPtr p = stored; p; p = p->next())
        if (p->typeCode() == 1001 && isAcadName(p->stringValue()))
        {
            // The tail must be linked to the end of the group before the name item is pointed at
            // the group; the other way round the rest of the chain would be lost. A name item
            // followed by X becomes name item, group, X.
            last->setNextBuffer(p->next().get());
            p->setNextBuffer(mview.get());
            return stored;
        }
    // With no "ACAD" data stored, a new name item and the group go in front, and the data of other
    // applications follows.
    WzResBufPtr head = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    head->setNextBuffer(mview.get());
    last->setNextBuffer(stored.get());
    return head;
}

// A group set by a caller is turned into field values, and only the rest is stored. That way the
// fields remain the one source for the group that xData reports.
void WzDbViewportImpl::setXData(const WzResBuf* pChain, bool handleForm)
{
    bool hasMview = false;
    for (const WzResBuf* p = pChain; p && !hasMview; p = p->next().get())
        hasMview = p->typeCode() == 1000 && p->stringValue() == WzString(u"MVIEW");
    if (!hasMview)
    {
        WzDbObjectImpl::setXData(pChain, handleForm);
        return;
    }
    // The caller's chain stays as it was given.
    const WzResBufPtr kept = takeMviewData(nullptr, copyResBufChain(pChain), true, handleForm);
    WzDbObjectImpl::setXData(kept.get(), handleForm);
}

// --- before saving for an older version -------------------------------------------------------

void WzDbViewportImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    writeRoundTripData(pEntity, format, version);
}

// Brings the viewport into a form the target version can hold. Later versions need less: the
// extended data group is made only before R2000, and the round-trip sections only before R2007.
void WzDbViewportImpl::writeRoundTripData(WzDbObject* pObject, int format, int version)
{
    auto* pViewport = static_cast<WzDbViewport*>(pObject);
    WzDbDatabase* pDb = m_pDatabase;
    if (before(version, WzDwgVersion::AC1007))
    {
        // R12 has viewports in layout blocks only.
        const WzDbObjectPtr pOwner = pObject->ownerId().open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pOwner.get());
        const bool model = pDb && pObject->ownerId() == pDb->modelSpaceBlockId();
        // A viewport that belongs to model space, to no block record or to a block without a
        // layout is erased. One in a paper layout is kept as it is, and nothing further is written
        // for it.
        if (model || !pBlock || !pBlock->isLayout())
        {
            if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
            pObject->erase(true);
        }
        return;
    }
    WzDbEntityImpl::decomposeForSave(pObject, format, version);
    if (const WzDbObjectPtr pSun = m_sunId.isNull() ? WzDbObjectPtr() : m_sunId.open(WzDb::kForWrite))
        if (auto* pSunImpl = dynamic_cast<WzDbSunImpl*>(WzDbObjectImpl::getImpl(pSun.get())))
            pSunImpl->decomposeForSave(pSun.get(), format, version);
    const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    // Without a database or host services, round-trip data counts as wanted.
    const bool roundTrip = !pServices || pServices->getSAVEROUNDTRIP();

    // Older releases show layers of other annotation scales as frozen.
    if (pDb && pServices && pServices->getSAVEFIDELITY() != 0 && before(version, WzDwgVersion::AC1024) &&
        (since(version, WzDwgVersion::R2000) || (since(version, WzDwgVersion::R13) && format == 0)) && !pViewport->isOverallViewport())
        if (const WzSmartPtr<WzDbScale> pScale = pViewport->annotationScale())
        {
            WzDbObjectIdArray layers, frozen;
            const WzDbObjectPtr pTable = pDb->layerTableId().open(WzDb::kForRead);
            if (auto* pLayers = dynamic_cast<WzDbSymbolTable*>(pTable.get()))
                for (WzDbSymbolTableIteratorPtr it = pLayers->newIterator(); !it->done(); it->step())
                    layers.append(it->getRecordId());
            for (const WzDbObjectId& layerId : layers)
            {
                const WzDbObjectPtr pLayer = layerId.open(WzDb::kForRead);
                if (!pLayer || !getOrCreateXrecord(pLayer.get(), WzString(u"ASDK_XREC_ANNO_SCALE_INFO"), false, 1))
                    continue;
                const WzDbAnnotationScalePtr pLayerScale =
                    annotationScaleFromXrecord(pLayer.get(), WzString(u"ASDK_XREC_ANNO_SCALE_INFO"));
                // A layer bound to the viewport's own scale stays visible; one bound to any other
                // scale is added to the frozen ones. Layers without a scale record were passed
                // over above.
                if (pLayerScale && pLayerScale->contextId() != pScale->objectId()) frozen.append(layerId);
            }
            // This has to come before the group is built below, since buildMviewXData writes the
            // frozen layers by name.
            addFrozenLayers(frozen);
        }

    if (before(version, WzDwgVersion::R2000))
    {
        // The "MVIEW" group joins the stored "ACAD" data.
        const WzResBufPtr mview = buildMviewXData(false);
        WzResBufPtr acad = getXData(WzString(u"ACAD"), false);
        if (acad)
        {
            lastOf(mview)->setNextBuffer(acad->next().get());
            acad->setNextBuffer(mview.get());
        }
        else
        {
            acad = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
            acad->setNextBuffer(mview.get());
        }
        // The base class is called directly, because this class's own setXData would take the
        // group out again.
        WzDbObjectImpl::setXData(acad.get(), false, 16384, false);
        // Only format 0 with round-trip data wanted goes on to write the sections as well.
        if (format != 0 || !roundTrip) return;
    }
    if (!roundTrip || since(version, WzDwgVersion::R2007)) return;

    Items sections;
    // A null value writes the marker alone, as for UCS, whose values are added one by one after
    // it.
    const auto section = [&](const char16_t* name, const WzResBufPtr& value) {
        sections.push_back(WzResBuf::newStringBuffer(102, WzString(name)));
        if (value) sections.push_back(value);
    };
    const auto idItem = [&](int code, const WzDbObjectId& id) {
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setObjectId(id);
        return p;
    };
    // Ids that are null or lead to erased objects are left out together with their marker, so the
    // reader leaves the field alone.
    const auto valid = [](const WzDbObjectId& id) { return !id.isNull() && !id.isErased(); };
    const auto byteItem = [](int code, int value) {
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setInt8Value(std::int8_t(value));
        return p;
    };
    if (before(version, WzDwgVersion::R2000))
    {
        if (since(version, WzDwgVersion::AC1013))
        {
            section(u"UCS", WzResBufPtr());
            sections.push_back(WzResBuf::newInt16Buffer(74, m_group74 ? 1 : 0));
            sections.push_back(WzResBuf::newInt16Buffer(71, m_ucsPerViewport ? 1 : 0));
            sections.push_back(WzResBuf::newPointBuffer(10, m_ucsOrigin.x, m_ucsOrigin.y, m_ucsOrigin.z));
            sections.push_back(WzResBuf::newPointBuffer(10, m_ucsXAxis.x, m_ucsXAxis.y, m_ucsXAxis.z));
            sections.push_back(WzResBuf::newPointBuffer(10, m_ucsYAxis.x, m_ucsYAxis.y, m_ucsYAxis.z));
            sections.push_back(WzResBuf::newDoubleBuffer(146, m_elevation));
            if (valid(m_namedUcsId)) sections.push_back(idItem(340, m_namedUcsId));
            if (valid(m_baseUcsId)) sections.push_back(idItem(341, m_baseUcsId));
            sections.push_back(WzResBuf::newInt16Buffer(79, m_orthographicUcsType));
        }
        // VIEW must come right after the UCS values, as the reader of that section demands this
        // marker next.
        section(u"VIEW", byteItem(281, m_renderMode));
        if (!m_clipEntityId.isNull()) section(u"NONRECTVIEWCLIP", idItem(330, m_clipEntityId));
        // A viewport that is turned off and has kViewControlB set gives 1 + 4 = 5.
        const std::int16_t control = std::int16_t((hasStatus(kOff) ? 1 : 0) | (hasStatus(kViewControlA) ? 2 : 0) |
                                                  (hasStatus(kViewControlB) ? 4 : 0));
        section(u"NEWVIEWCONTROL", byteItem(280, control));
    }
    if (before(version, WzDwgVersion::R2004) && m_shadePlotMode != 0) section(u"SHADEPLOT", WzResBuf::newInt16Buffer(70, m_shadePlotMode));
    if (valid(m_backgroundId)) section(u"BACKGROUND", idItem(330, m_backgroundId));
    if (valid(m_visualStyleId)) section(u"VISUALSTYLE", idItem(340, m_visualStyleId));
    section(u"GRIDDISPLAY", WzResBuf::newInt16Buffer(70, std::int16_t((m_status >> 18) & 0xFu)));
    // Values above 32767 turn negative here and are restored by the unsigned cast on reading:
    // 40000 is stored as -25536 and comes back as 40000.
    section(u"GRIDMAJOR", WzResBuf::newInt16Buffer(70, std::int16_t(m_gridMajor)));
    section(u"DEFAULTLIGHTING", byteItem(280, m_defaultLightingOn ? 1 : 0));
    section(u"DEFAULTLIGHTINGTYPE", WzResBuf::newInt16Buffer(70, m_defaultLightingType));
    section(u"BRIGHTNESS", WzResBuf::newDoubleBuffer(141, m_brightness));
    section(u"CONTRAST", WzResBuf::newDoubleBuffer(142, m_contrast));
    if (valid(m_sunId)) section(u"SUNID", idItem(360, m_sunId));
    if (valid(m_shadePlotId)) section(u"SHADEPLOTID", idItem(330, m_shadePlotId));
    // The record hangs on the viewport, so one without an id has nowhere to keep the sections.
    if (pObject->objectId().isNull()) return;
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(pObject, WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
    if (!pXrec) return;
    WzResult status = eOk;
    Items all = itemsOf(pXrec->dataChain(&status));
    // The new sections go behind what the record already holds, so data put there by others is
    // kept.
    all.insert(all.end(), sections.begin(), sections.end());
    pXrec->setDataChain(chainOf(all).get());
    // The sun is kept by the round-trip record in files that cannot own it
    // from a viewport.
    if (!m_sunId.isNull())
        if (const WzDbObjectPtr pSun = m_sunId.open(WzDb::kForWrite)) pSun->setOwnerId(pXrec->objectId());
}
