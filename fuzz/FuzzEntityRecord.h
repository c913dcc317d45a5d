#pragma once
// What the entity record harnesses (leaders, multilines, wipeouts, meshes)
// share. An input: one byte choosing the class (the harness's own list), one
// the version code (16 to 33), one the form: bit 7 DXF, else DWG (low three
// bits the filer kind), then the record. A DWG record is the bytes as they
// stand; a DXF record is the text of its groups as a file holds them after
// the record's group 0 (code line, value line), so that real records serve
// as seeds. Each input has a drawing of its own with the default objects.
//
// What was read without error is used: drawn for extents and for display
// into a checking geometry (every point, radius and vector finite, counts
// within what was handed over, shells naming their own vertices, at most
// kFuzzMaxPrimitives primitives), measured (finite extents or none), moved
// by a rotation and drawn again, and written as DWG through a file filer of
// the read's version and read back into a new object of its class, which is
// drawn too, and written as DXF groups.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "fuzz/FuzzDwgStream.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiPolyline.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"

namespace fuzzentity
{
[[noreturn]] inline void fail() { std::abort(); }

// Primitives one draw of one record may make.
constexpr std::uint64_t kFuzzMaxPrimitives = 200000;
// Groups one DXF record may hold.
constexpr std::size_t kFuzzMaxGroups = 4096;

inline bool finite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
inline bool finite(const WzGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline void requirePoints(std::uint64_t n, const WzGePoint3d* p)
{
    if (n > 0 && !p) fail();
    for (std::uint64_t i = 0; i < n; ++i)
        if (!finite(p[i])) fail();
}

class CheckingGeometry : public WzGiDummyWorldGeometry
{
public:
    std::uint64_t primitives = 0;

    void circle(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c) override
    {
        const WzGePoint3d p[3] = {a, b, c};
        take(3, p);
    }
    void circle(const WzGePoint3d& centre, double radius, const WzGeVector3d& normal) override
    {
        take(1, &centre);
        if (!std::isfinite(radius) || !finite(normal)) fail();
    }
    void circularArc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t) override
    {
        const WzGePoint3d p[3] = {a, b, c};
        take(3, p);
    }
    void circularArc(const WzGePoint3d& centre, double radius, const WzGeVector3d& normal, const WzGeVector3d& start,
                     double sweep, std::int32_t) override
    {
        take(1, &centre);
        if (!std::isfinite(radius) || !std::isfinite(sweep) || !finite(normal) || !finite(start)) fail();
    }
    void polyline(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, std::int64_t) override { take(n, p); }
    void polygon(std::uint32_t n, const WzGePoint3d* p) override { take(n, p); }
    void pline(const WzGiPolyline& polyline, std::uint32_t, std::uint32_t) override
    {
        for (std::uint32_t i = 0; i < polyline.numVerts(); ++i)
        {
            WzGePoint2d v;
            polyline.getPointAt(i, v);
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) fail();
        }
        take(0, nullptr);
    }
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* p, const WzGiEdgeData*,
              const WzGiFaceData*, const WzGiVertexData*) override
    {
        take(std::uint64_t(rows) * columns, p);
    }
    void shell(std::uint32_t n, const WzGePoint3d* p, std::uint32_t faceListSize, const std::int32_t* pFaces,
               const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*) override
    {
        take(n, p);
        // Each face: a count (negative for a hole), then its vertex indices.
        for (std::uint32_t k = 0; pFaces && k < faceListSize;)
        {
            const std::int64_t count = std::abs(std::int64_t(pFaces[k]));
            if (count > std::int64_t(faceListSize) - k - 1) fail();
            for (std::int64_t i = 1; i <= count; ++i)
                if (pFaces[k + i] < 0 || std::uint32_t(pFaces[k + i]) >= n) fail();
            k += std::uint32_t(count) + 1;
        }
    }
    void xline(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        const WzGePoint3d p[2] = {a, b};
        take(2, p);
    }
    void ray(const WzGePoint3d& a, const WzGePoint3d& b) override
    {
        const WzGePoint3d p[2] = {a, b};
        take(2, p);
    }
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d*, std::int32_t) override
    {
        const WzGePoint3d centre = arc.center();
        take(1, &centre);
    }
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction, const char16_t*,
              std::int32_t, bool, const WzGiTextStyle&) override
    {
        take(1, &position);
        if (!finite(normal) || !finite(direction)) fail();
    }
    void worldLine(const WzGePoint3d p[2]) override { take(2, p); }

private:
    void take(std::uint64_t n, const WzGePoint3d* p)
    {
        requirePoints(n, p);
        if (++primitives > kFuzzMaxPrimitives) fail();
    }
};

class CheckingDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiRegenType regenType() const override { return regen; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.01; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzGiRegenType regen = kWzGiStandardDisplay;
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    mutable WzStaticRxObject<CheckingGeometry> geometry_;
};

// The entity drawn for extents and for display.
inline void drawChecked(WzDbEntity* pEntity)
{
    for (const WzGiRegenType regen : {kWzGiForExtents, kWzGiStandardDisplay})
    {
        CheckingDraw draw;
        draw.regen = regen;
        try
        {
            pEntity->worldDraw(&draw);
        }
        catch (const WzError&)
        {
            // What cannot be drawn is reported by the vectorizer.
        }
    }
}

inline std::string_view trimmedGroupText(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    return text;
}

inline bool parseGroupDouble(std::string_view text, double& value)
{
    text = trimmedGroupText(text);
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

// One value of a group as text, by the kind of its code; false when the text
// is not of that kind (the record then ends there).
inline bool setGroupText(WzResBuf* p, int kind, std::string_view text)
{
    text = trimmedGroupText(text);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    switch (kind)
    {
    case 3: case 4: case 5: case 6: case 18:
    {
        long long v = 0;
        if (std::from_chars(first, last, v).ec != std::errc()) return false;
        if (kind == 3) p->setBoolValue(v != 0);
        else if (kind == 4) p->setInt8Value(std::int8_t(v));
        else if (kind == 5) p->setInt16Value(std::int16_t(v));
        else if (kind == 6) p->setInt32Value(std::int32_t(v));
        else p->setInt64Value(v);
        return true;
    }
    case 7: case 8:
    {
        double v = 0.0;
        if (std::from_chars(first, last, v).ec != std::errc()) return false;
        p->setDoubleValue(v);
        return true;
    }
    case 13: case 14: case 15: case 16: case 17:
    {
        std::uint64_t v = 0;
        if (std::from_chars(first, last, v, 16).ec != std::errc()) return false;
        p->setHandleValue(v);
        return true;
    }
    case 10:
    {
        WzArray<std::uint8_t> bytes;
        for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        {
            unsigned v = 0;
            if (std::from_chars(first + i, first + i + 2, v, 16).ec != std::errc()) return false;
            bytes.append(std::uint8_t(v));
        }
        p->setBinaryChunkValue(bytes);
        return true;
    }
    default:
    {
        std::u16string wide;
        for (const char c : text) wide.push_back(char16_t(static_cast<unsigned char>(c)));
        p->setStringValue(WzString(wide.c_str()));
        return true;
    }
    }
}

// The groups of a record's text (code line, value line; a point's 20 and 30
// join its 10), up to the first group 0, a line that is no group, or
// kFuzzMaxGroups groups.
inline void appendGroupsOfText(WzDxfGroupFiler& f, const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    auto nextLine = [&](std::string_view& line) {
        if (at >= all.size()) return false;
        const std::size_t end = all.find('\n', at);
        line = all.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? all.size() : end + 1;
        return true;
    };
    auto codeOf = [](std::string_view line, int& code) {
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        return std::from_chars(line.data(), line.data() + line.size(), code).ec == std::errc();
    };
    std::string_view codeLine, valueLine;
    int pendingCode = -1;
    std::string_view pendingValue;
    while (f.groups().length() < kFuzzMaxGroups)
    {
        int code = 0;
        if (pendingCode >= 0)
        {
            code = pendingCode;
            valueLine = pendingValue;
            pendingCode = -1;
        }
        else
        {
            if (!nextLine(codeLine) || !codeOf(codeLine, code) || !nextLine(valueLine)) return;
        }
        if (code <= 0 || code > 1071) return;
        const int kind = dxfValueTypeOfGroupCode(code);
        WzResBufPtr p = WzResBuf::newBuffer(code);
        if (kind == 9)
        {
            double xyz[3] = {0.0, 0.0, 0.0};
            if (!parseGroupDouble(valueLine, xyz[0])) return;
            for (int k = 1; k < 3; ++k)
            {
                int next = 0;
                std::string_view nextValue;
                if (!nextLine(codeLine) || !codeOf(codeLine, next) || !nextLine(nextValue)) break;
                if (next != code + 10 * k)
                {
                    pendingCode = next;
                    pendingValue = nextValue;
                    break;
                }
                if (!parseGroupDouble(nextValue, xyz[k])) return;
            }
            p = WzResBuf::newPointBuffer(code, xyz[0], xyz[1], xyz[2]);
        }
        else if (!setGroupText(p.get(), kind, valueLine))
            return;
        f.append(p);
    }
}

struct RecordInput
{
    int version = 23;
    WzDbFiler::Kind kind = WzDbFiler::FileFiler;
    bool dxf = false;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

inline RecordInput recordInput(const std::uint8_t* data, std::size_t size)
{
    static const WzDbFiler::Kind kKinds[] = {WzDbFiler::FileFiler,  WzDbFiler::CopyFiler, WzDbFiler::UndoFiler,
                                             WzDbFiler::PageFiler,  WzDbFiler::FileFiler, WzDbFiler::FileFiler,
                                             WzDbFiler::CopyFiler,  WzDbFiler::FileFiler};
    RecordInput in;
    in.version = 16 + data[1] % 18;
    in.kind = kKinds[data[2] & 7];
    in.dxf = (data[2] & 0x80) != 0;
    in.data = data + 3;
    in.size = size - 3;
    return in;
}

// Reads the record into the entity (added to the drawing): true when it read
// without error.
inline bool readRecord(WzDbEntity* pEntity, WzDbDatabase* pDb, const RecordInput& in)
{
    try
    {
        if (in.dxf)
        {
            WzDxfGroupFiler f;
            f.setDatabase(pDb);
            f.setFileVersion(in.version);
            appendGroupsOfText(f, in.data, in.size);
            f.rewind();
            return pEntity->readDxf(&f) == eOk;
        }
        WzUInt8Array bytes;
        bytes.setLogicalLength(WzUInt8Array::size_type(in.size));
        for (std::size_t i = 0; i < in.size; ++i) bytes[WzUInt8Array::size_type(i)] = in.data[i];
        FuzzDwgStream s;
        s.m_version = in.version;
        s.m_kind = in.kind;
        s.m_pDb = pDb;
        s.openRead(bytes);
        return pEntity->readDwgFields(&s) == eOk;
    }
    catch (const WzError&)
    {
        return false;
    }
}

// What every harness does with an entity read without error; makeNew gives
// a new entity of the same class.
template <class MakeNew>
void useReadEntity(WzDbEntity* pEntity, WzDbDatabase* pDb, int version, MakeNew makeNew)
{
    drawChecked(pEntity);
    WzGeExtents3d box;
    try
    {
        if (pEntity->getGeomExtents(box) == eOk && box.isValidExtents())
            if (!finite(box.minPoint()) || !finite(box.maxPoint())) fail();
    }
    catch (const WzError&)
    {
    }
    try
    {
        pEntity->transformBy(WzGeMatrix3d::rotation(0.5, WzGeVector3d(1, 2, 3), WzGePoint3d(1, 1, 1)));
    }
    catch (const WzError&)
    {
    }
    drawChecked(pEntity);
    WzUInt8Array bytes;
    try
    {
        FuzzDwgStream w;
        w.m_kind = WzDbFiler::FileFiler;
        w.m_version = version < 19 ? 19 : version;
        w.m_pDb = pDb;
        w.openWrite(bytes);
        pEntity->writeDwgFields(&w);
        w.closeWrite();
        FuzzDwgStream r;
        r.m_kind = WzDbFiler::FileFiler;
        r.m_version = w.m_version;
        r.m_pDb = pDb;
        r.openRead(bytes);
        const WzDbObjectPtr pBack = makeNew();
        pDb->addObject(pBack.get());
        if (pBack->readDwgFields(&r) == eOk)
            if (auto* pEntityBack = dynamic_cast<WzDbEntity*>(pBack.get())) drawChecked(pEntityBack);
        pBack->erase();
    }
    catch (const WzError&)
    {
    }
    try
    {
        WzDxfGroupFiler f;
        f.setDatabase(pDb);
        f.setFileVersion(version);
        pEntity->writeDxfFields(&f);
    }
    catch (const WzError&)
    {
    }
}

// The whole engine, once: the records name classes of every part of it.
inline void initializeEngine()
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    engineInitialize(new WzStaticRxObject<RxSystemServicesImpl>());
}

inline WzDbObjectPtr newObjectOf(WzDbClass::Id id)
{
    WzRxClass* pClass = wzDbClassDesc(id);
    if (!pClass) fail();
    const WzRxObjectPtr p = pClass->createObject();
    auto* pObject = dynamic_cast<WzDbObject*>(p.get());
    if (!pObject) fail();
    return WzDbObjectPtr(pObject);
}

// One input of a harness whose first byte chooses among the classes.
template <std::size_t N>
int runEntityRecord(const WzDbClass::Id (&classes)[N], const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    const WzDbClass::Id id = classes[data[0] % N];
    const RecordInput in = recordInput(data, size);
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    pDb->createDefaultObjects(0);
    const WzDbObjectPtr pObject = newObjectOf(id);
    auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get());
    if (!pEntity) fail();
    pDb->addObject(pEntity);
    if (readRecord(pEntity, pDb.get(), in) && !pEntity->isErased())
        useReadEntity(pEntity, pDb.get(), in.version, [id] { return newObjectOf(id); });
    try
    {
        if (!pEntity->isErased()) pEntity->erase();
    }
    catch (const WzError&)
    {
    }
    return 0;
}
} // namespace fuzzentity
