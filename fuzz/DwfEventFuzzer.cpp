// Turns arbitrary bytes into a W2D event sequence (opcodes, operands of
// every kind, image data among them, counts and coordinates at and past
// their bounds, nesting) and imports it as a bare W2D stream into a new
// drawing, both passes; or into a W3D event sequence (segments, attributes,
// geometry with counts that may disagree with their data, non-finite
// numbers) imported as a package's 3D model section; or into the fixed-page
// elements of a DWFx page (canvases nested past their cap, path markup of
// every command with broken numbers, glyph runs naming font parts inside and
// outside the package, image brushes) imported as a DWFx sheet. Every input must end
// with result 0 (a damaged stream keeps what it made), every entity made
// must have finite extents, and the import must stay within its budget of
// entities and records.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitReader.h"
#include "dwfimport/toolkit/W3dKitEvent.h"
#include "dwfimport/toolkit/XpsKitElement.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
WzStaticRxObject<RxSystemServicesImpl>* g_pEventSystem = nullptr;
WzStaticRxObject<HvHostAppServices>* g_pEventServices = nullptr;

// Few entities per input keep each run short; the budget must hold all the same.
constexpr std::uint64_t kEventFuzzRecordLimit = 400;

class EventBytes
{
public:
    EventBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const noexcept { return m_at >= m_size; }
    std::uint8_t byte() noexcept { return m_at < m_size ? m_data[m_at++] : 0; }
    std::int64_t integer()
    {
        // Mostly small values, sometimes the bounds that overflow.
        switch (byte() % 8)
        {
        case 0: return std::int64_t(1) << 31;
        case 1: return std::int64_t(INT32_MAX);
        case 2: return std::int64_t(INT32_MIN);
        case 3: return -1;
        default:
        {
            std::int32_t v = 0;
            for (int i = 0; i < 4; ++i) v = std::int32_t(std::uint32_t(v) << 8 | byte());
            return v;
        }
        }
    }
    double real()
    {
        switch (byte() % 6)
        {
        case 0: return std::nan("");
        case 1: return INFINITY;
        case 2: return -1e308;
        default: return double(integer()) / 64.0;
        }
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

DwfKit::DwfKitValue eventOperand(EventBytes& in)
{
    switch (in.byte() % 6)
    {
    case 0: return DwfKit::DwfKitValue::integer(in.integer());
    case 4:
    {
        std::vector<std::uint8_t> bytes;
        const int n = in.byte() % 64;
        for (int i = 0; i < n; ++i) bytes.push_back(in.byte());
        return DwfKit::DwfKitValue::bytes(std::move(bytes));
    }
    case 1: return DwfKit::DwfKitValue::real(in.real());
    case 2:
    {
        std::u16string text;
        const int n = in.byte() % 12;
        for (int i = 0; i < n; ++i) text.push_back(char16_t(in.byte() % 4 == 0 ? u'\\' : 32 + in.byte() % 95));
        return DwfKit::DwfKitValue::text(text);
    }
    default:
    {
        const bool relative = in.byte() % 2 == 0;
        std::vector<DwfKit::DwfKitPoint> points;
        const int n = in.byte() % 9;
        for (int i = 0; i < n; ++i)
            points.push_back(DwfKit::DwfKitPoint{std::int32_t(in.integer()), std::int32_t(in.integer())});
        return DwfKit::DwfKitValue::points(std::move(points), relative);
    }
    }
}

class EventFuzzReader final : public DwfKit::DwfKitReader
{
public:
    std::unique_ptr<DwfKit::DwfKitPackage> openPackage(DwfKit::DwfKitInputStream&, const std::u16string&) override
    {
        if (page) return std::make_unique<DwfKit::DwfKitPackage>(*page);
        auto pPackage = std::make_unique<DwfKit::DwfKitPackage>();
        DwfKit::DwfKitSection model;
        model.type = DwfKit::DwfKitSection::kEModel;
        DwfKit::DwfKitResource r;
        r.role = DwfKit::kRoleGraphics3d;
        r.mimeType = DwfKit::kMimeW3d;
        r.w3dEvents = std::make_shared<const std::vector<DwfKit::W3dKitEvent>>(w3dEvents);
        model.resources.push_back(std::move(r));
        pPackage->sections.push_back(std::move(model));
        return pPackage;
    }
    std::vector<DwfKit::W3dKitEvent> w3dEvents;
    // A DWFx package to hand out instead of the model (null: none).
    std::unique_ptr<DwfKit::DwfKitPackage> page;
    std::unique_ptr<DwfKit::DwfKitEventStream> openW2dStream(DwfKit::DwfKitInputStream&) override
    {
        return std::make_unique<DwfKit::DwfKitEventStream>(events, cut);
    }
    std::vector<DwfKit::DwfKitEvent> events;
    bool cut = false;
};

EventFuzzReader* g_pEventReader = nullptr;

// Finite extents for every entity of every block.
void checkEventEntities(WzDbDatabase* pDb)
{
    const WzSmartPtr<WzDbSymbolTable> pBlocks =
        checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForRead).get());
    for (WzDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done(); it->step())
    {
        const WzDbBlockTableRecordPtr pBlock =
            checkedCast<WzDbBlockTableRecord>(it->getRecordId().openOrThrow(WzDb::kForRead).get());
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(e->objectId().openOrThrow(WzDb::kForRead).get());
            WzGeExtents3d extents;
            if (pEntity->getGeomExtents(extents) != eOk) continue;
            const WzGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
            if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(lo.z) || !std::isfinite(hi.x) ||
                !std::isfinite(hi.y) || !std::isfinite(hi.z))
                std::abort();
        }
    }
}

// Imports the stream whose leading bytes choose the reader (a W2D stream, a
// DWF package, a DWFx package) into a new drawing, over the events and page
// the stand-in holds. The events are checked before the drawing sees them:
// no engine refusal may come of them, and the records made stay within the
// limit.
template <std::size_t N>
void importEventStream(const char (&header)[N])
{
    const WzRxObjectPtr p = g_pEventServices->createDatabase(true, 0);
    WzDbDatabasePtr db(dynamic_cast<WzDbDatabase*>(p.get()));
    if (!db) std::abort();
    db->createDefaultObjects(0);
    WzFlatMemStreamPtr pStream =
        newFlatMemStream(reinterpret_cast<std::uint8_t*>(const_cast<char*>(header)), N - 1);
    const WzSmartPtr<HV_DWF_IMPORT::DwfImporter> importer = HV_DWF_IMPORT::DwfImporter::createObject();
    importer->properties()->putAt(WzString(u"Database"), db.get());
    importer->properties()->putAt(WzString(u"Stream"), pStream.get());
    importer->recordLimit = kEventFuzzRecordLimit;
    std::int32_t code = -1;
    try
    {
        code = importer->import();
    }
    catch (const WzError& e)
    {
        std::fprintf(stderr, "engine error %d\n", int(e.code()));
        std::abort();
    }
    if (code != 0 || importer->recordsMade > kEventFuzzRecordLimit) std::abort();
    checkEventEntities(db.get());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    g_pEventSystem = new WzStaticRxObject<RxSystemServicesImpl>();
    engineInitialize(g_pEventSystem);
    g_pEventServices = new WzStaticRxObject<HvHostAppServices>();
    g_pEventServices->setMeterQuiet(true);
    g_pEventReader = new EventFuzzReader();
    DwfKit::installDwfKitReader(g_pEventReader);
    return 0;
}

constexpr DwfKit::W3dOpcode kFuzzW3dOpcodes[] = {
#define W3D_KIT_OPCODE(name, code, text) DwfKit::W3dOpcode::k##name,
#include "dwfimport/toolkit/W3dKitOpcodes.def"
#undef W3D_KIT_OPCODE
};

float w3dFuzzFloat(EventBytes& in)
{
    switch (in.byte() % 8)
    {
    case 0: return std::nanf("");
    case 1: return 1e30f;
    default: return float(std::int8_t(in.byte())) / 4.0f;
    }
}

DwfKit::W3dKitEvent w3dFuzzEvent(EventBytes& in)
{
    DwfKit::W3dKitEvent e;
    e.opcode = kFuzzW3dOpcodes[in.byte() % (sizeof(kFuzzW3dOpcodes) / sizeof(kFuzzW3dOpcodes[0]))];
    const int nameLength = in.byte() % 4;
    for (int i = 0; i < nameLength; ++i) e.name.push_back("ab/?_"[in.byte() % 5]);
    const int points = 3 * (in.byte() % 9);
    for (int i = 0; i < points; ++i) e.points.push_back(w3dFuzzFloat(in));
    const int values = in.byte() % 20;
    for (int i = 0; i < values; ++i) e.values.push_back(w3dFuzzFloat(in));
    const int integers = in.byte() % 16;
    for (int i = 0; i < integers; ++i)
        e.integers.push_back(in.byte() % 4 == 0 ? in.integer() : std::int64_t(std::int8_t(in.byte())) % 9);
    const int bytes = in.byte() % 6;
    for (int i = 0; i < bytes; ++i) e.bytes.push_back(in.byte());
    return e;
}

// A package whose one 3D model section holds the events.
void w3dFuzzImport(EventBytes& in)
{
    g_pEventReader->w3dEvents.clear();
    while (!in.done() && g_pEventReader->w3dEvents.size() < 256) g_pEventReader->w3dEvents.push_back(w3dFuzzEvent(in));
    importEventStream("(DWF V06.00)PK");
}

std::u16string xpsFuzzMarkup(EventBytes& in)
{
    static const char* const kTokens[] = {"M", "m", "L", "l", "H", "v", "C", "c", "S", "Q", "A", "a", "Z", "F1",
                                          "F0", "X", " ", ",", "0", "1.5", "-3", "100", "1e308", "nan", "7e2",
                                          "-1e-300", "2147483647", "+", "."};
    std::u16string out;
    const int n = in.byte() % 48;
    for (int i = 0; i < n; ++i)
    {
        const char* t = kTokens[in.byte() % (sizeof(kTokens) / sizeof(kTokens[0]))];
        out.append(t, t + std::strlen(t));
        out.push_back(u' ');
    }
    return out;
}

DwfKit::XpsKitElement xpsFuzzElement(EventBytes& in)
{
    DwfKit::XpsKitElement e;
    e.kind = DwfKit::XpsKitElement::Kind(in.byte() % 4);
    if (in.byte() % 3 == 0)
        for (double& t : e.transform) t = in.real();
    if (in.byte() % 4 == 0) e.clip = xpsFuzzMarkup(in);
    e.data = xpsFuzzMarkup(in);
    if (in.byte() % 2) e.fill = std::uint32_t(in.integer());
    if (in.byte() % 2) e.stroke = std::uint32_t(in.integer());
    e.strokeThickness = in.real();
    static const char16_t* const kParts[] = {u"./f.ttf", u"./{0B1C2D3E-4F50-6172-8394-A5B6C7D8E9FA}.odttf",
                                             u"../../x.ttf", u"./i.png", u"./missing.png", u"a/b.png", u""};
    if (in.byte() % 4 == 0)
    {
        e.imageSource = kParts[in.byte() % 7];
        e.imageColumns = in.integer();
        e.imageRows = in.integer();
    }
    const int n = in.byte() % 8;
    for (int i = 0; i < n; ++i) e.unicodeString.push_back(char16_t(32 + in.byte() % 95));
    e.originX = in.real();
    e.originY = in.real();
    e.fontRenderingEmSize = in.real();
    e.fontUri = kParts[in.byte() % 7];
    return e;
}

// A DWFx package of one sheet whose page holds the elements, with a font
// and an image part of the input's bytes.
void xpsFuzzImport(EventBytes& in)
{
    auto elements = std::make_shared<std::vector<DwfKit::XpsKitElement>>();
    const int canvases = in.byte() % 4 == 0 ? 70 : 0;
    DwfKit::XpsKitElement canvas;
    canvas.kind = DwfKit::XpsKitElement::kCanvasStart;
    for (int i = 0; i < canvases; ++i) elements->push_back(canvas);
    while (!in.done() && elements->size() < 256) elements->push_back(xpsFuzzElement(in));
    auto pPackage = std::make_unique<DwfKit::DwfKitPackage>();
    DwfKit::DwfKitSection sheet;
    sheet.objectId = u"s";
    sheet.paper = DwfKit::DwfKitPaper{420.0, 297.0, DwfKit::DwfKitPaper::kMillimeters, 0xFFFFFF};
    DwfKit::DwfKitResource page;
    page.role = DwfKit::kRoleGraphics2d;
    page.href = u"Pages/1.fpage";
    page.pageElements = elements;
    sheet.resources.push_back(page);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 64; ++i) bytes.push_back(std::uint8_t(i * 37));
    for (const char16_t* href : {u"Pages/f.ttf", u"Pages/{0B1C2D3E-4F50-6172-8394-A5B6C7D8E9FA}.odttf", u"Pages/i.png"})
    {
        DwfKit::DwfKitResource part;
        part.resourceClass = DwfKit::DwfKitResource::kOther;
        part.href = href;
        part.bytes = std::make_shared<const std::vector<std::uint8_t>>(bytes);
        sheet.resources.push_back(part);
    }
    pPackage->sections.push_back(std::move(sheet));
    g_pEventReader->page = std::move(pPackage);
    importEventStream("PK\x03\x04....xxxx");
    g_pEventReader->page = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EventBytes in(data, size);
    g_pEventReader->page = nullptr;
    const std::uint8_t mode = in.byte();
    if (mode % 3 == 0)
    {
        w3dFuzzImport(in);
        return 0;
    }
    if (mode % 6 == 1)
    {
        xpsFuzzImport(in);
        return 0;
    }
    g_pEventReader->events.clear();
    g_pEventReader->cut = in.byte() % 4 == 0;
    while (!in.done() && g_pEventReader->events.size() < 256)
    {
        DwfKit::DwfKitEvent event;
        event.opcode = DwfKit::DwfOpcode(in.byte() % DwfKit::kDwfOpcodeCount);
        const std::uint8_t nest = in.byte();
        event.nesting = nest > 250 ? 65 + nest % 3 : nest % 4;
        const int n = in.byte() % 18;
        for (int i = 0; i < n; ++i) event.operands.push_back(eventOperand(in));
        g_pEventReader->events.push_back(std::move(event));
    }

    importEventStream("(W2D V06.00)");
    return 0;
}
