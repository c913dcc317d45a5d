// Proxy-graphics recorders: records written into a byte block in place of
// drawing.

#include "database/entities/WzGrDataSaver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/curves/WzDbPolyline.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/proxies/WzGrDataPolylineStream.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiImageBGRA32.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzMaterialMapping.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/text/WzString.h"

namespace
{
// Record sizes with their header.
constexpr std::uint32_t kHeaderBytes = 8;

// The lowest byte goes first, whatever the machine's own byte order: 0x0102 in 4 bytes becomes 02
// 01 00 00. Signed values are cast to an unsigned type of their width by the callers.
void appendLittle(WzArray<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.append(std::uint8_t(value >> (8 * i)));
}

void appendLittle(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

std::uint64_t doubleBits(double value)
{
    // Copying the bytes is the defined way to see a double as an integer; a pointer cast would
    // break the aliasing rules.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::vector<std::uint8_t> int32Data(std::int32_t value)
{
    std::vector<std::uint8_t> data;
    appendLittle(data, std::uint32_t(value), 4);
    return data;
}

std::vector<std::uint8_t> doubleData(double value)
{
    std::vector<std::uint8_t> data;
    appendLittle(data, doubleBits(value), 8);
    return data;
}
} // namespace

void WzGrDataSaver::prepare(WzArray<std::uint8_t>* pOut, WzDbDatabase* pDb, int version)
{
    // The block is kept by pointer and must outlive the recording. It may already hold bytes,
    // because records are located by their absolute start. Clearing both trait lists makes the
    // first value of each trait be written again for a new block.
    m_pOut = pOut;
    m_pDb = pDb;
    m_version = version;
    m_count = 0;
    m_depth = 0;
    m_pendingTraits.clear();
    m_writtenTraits.clear();
}

void WzGrDataSaver::drawEntity(WzDbEntity* pEntity)
{
    draw(pEntity);
}

void WzGrDataSaver::draw(WzGiDrawable* pDrawable)
{
    // The depth limit ends drawables that contain themselves, directly or through others. What
    // lies deeper is left out without an error.
    if (!pDrawable || m_depth >= kMaxNesting) return;
    // The destructor lowers the depth on each way out, including an exception such as the one
    // checkedSize throws, so the recorder's nesting count stays right.
    struct Level
    {
        int& depth;
        ~Level() { --depth; }
    } level{++m_depth};
    // Traits are set before the drawing, so they are pending when the first primitive comes. Bit
    // 0x10 in the answer suppresses the geometry. The result of worldDraw is not used, and no
    // viewport drawing follows here.
    if (!(pDrawable->setAttributes(this) & 0x10u)) pDrawable->worldDraw(this);
}

// --- records -------------------------------------------------------------------------------

void WzGrDataSaver::setTrait(std::int32_t opcode, std::vector<std::uint8_t> data)
{
    // A trait waits until a primitive needs it. Setting it again replaces the waiting value but
    // keeps its place, so the traits are written in the order in which they were first set.
    for (auto& pending : m_pendingTraits)
        if (pending.first == opcode)
        {
            pending.second = std::move(data);
            return;
        }
    m_pendingTraits.emplace_back(opcode, std::move(data));
}

void WzGrDataSaver::flushTraits()
{
    // Only changes are written. After colour 1 and a circle, setting colour 2 and then 1 again
    // before the next circle adds no colour record, because the last value waiting equals the last
    // one written.
    for (auto& [opcode, data] : m_pendingTraits)
    {
        auto written = m_writtenTraits.begin();
        while (written != m_writtenTraits.end() && written->first != opcode) ++written;
        if (written != m_writtenTraits.end() && written->second == data) continue;
        begin(opcode);
        for (std::uint8_t b : data) m_pOut->append(b);
        end();
        if (written == m_writtenTraits.end())
            m_writtenTraits.emplace_back(opcode, data);
        else
            written->second = data;
    }
    m_pendingTraits.clear();
}

void WzGrDataSaver::beginPrimitive(std::int32_t opcode)
{
    // The traits are records themselves and must be complete before the primitive's record begins:
    // there is just one record start, so records cannot nest.
    flushTraits();
    begin(opcode);
}

void WzGrDataSaver::begin(std::int32_t opcode)
{
    // The size is not known yet. Four zero bytes hold its place until end() fills them in, so each
    // begin needs its end before the next one.
    m_recordStart = m_pOut->length();
    appendLittle(*m_pOut, 0, 4);
    appendLittle(*m_pOut, std::uint32_t(opcode), 4);
}

void WzGrDataSaver::end()
{
    // The size covers the 8 header bytes too, so a record without data, like the pop records, has
    // size 8.
    const std::uint32_t size = checkedSize(std::uint64_t(m_pOut->length()) - m_recordStart);
    // The address is taken only now, since appending may have moved the array's storage.
    std::uint8_t* p = m_pOut->asArrayPtr() + m_recordStart;
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(size >> (8 * i));
    ++m_count;
}

void WzGrDataSaver::putInt32(std::int32_t value) { appendLittle(*m_pOut, std::uint32_t(value), 4); }

void WzGrDataSaver::putDouble(double value) { appendLittle(*m_pOut, doubleBits(value), 8); }

void WzGrDataSaver::putPoint(const WzGePoint3d& point)
{
    // Points, vectors and lengths pass through the map functions, which a transforming recorder
    // overrides. Values written with putDouble alone are recorded as they are.
    const WzGePoint3d p = mapPoint(point);
    putDouble(p.x);
    putDouble(p.y);
    putDouble(p.z);
}

void WzGrDataSaver::putVector(const WzGeVector3d& vector)
{
    const WzGeVector3d v = mapVector(vector);
    putDouble(v.x);
    putDouble(v.y);
    putDouble(v.z);
}

std::int32_t WzGrDataSaver::indexInTable(const WzDbObjectId& tableId, const WzDbObjectId& id) const
{
    // The index is the entry's position in the iteration, counted from 0, so a reader has to walk
    // the table in the same order. A null id, a table that does not open and an entry not found
    // all give -1.
    if (id.isNull() || tableId.isNull()) return -1;
    WzDbObjectPtr pObject;
    if (tableId.openObject(pObject, WzDb::kForRead) != eOk || !pObject) return -1;
    std::int32_t index = 0;
    if (const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pObject.get()))
    {
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true), ++index)
            if (it->getRecordId() == id) return index;
        return -1;
    }
    if (const auto* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get()))
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next(), ++index)
            if (it->objectId() == id) return index;
    return -1;
}

// --- traits ------------------------------------------------------------------------------------

void WzGrDataSaver::setColor(std::uint16_t colorIndex) { setTrait(kColor, int32Data(colorIndex)); }

void WzGrDataSaver::setTrueColor(const WzCmEntityColor& color)
{
    setTrait(kTrueColor, int32Data(std::int32_t(color.color())));
}

void WzGrDataSaver::setLayer(WzDbObjectId layerId)
{
    // A layer beyond the 15 bits an index holds is not recorded.
    const std::int32_t index = indexInTable(m_pDb ? m_pDb->layerTableId() : WzDbObjectId(), layerId);
    // An entry not found is -1, whose bits are all set, so it fails this test just as index 32768
    // does. The layer trait set before then stays in force.
    if (!(index & 0x8000)) setTrait(kLayer, int32Data(index));
}

void WzGrDataSaver::setLineType(WzDbObjectId linetypeId)
{
    const std::int32_t index = indexInTable(m_pDb ? m_pDb->linetypeTableId() : WzDbObjectId(), linetypeId);
    if (!(index & 0x8000)) setTrait(kLinetype, int32Data(index));
}

// The record has room for the low 32 bits of the marker.
void WzGrDataSaver::setSelectionMarker(std::int64_t marker) { setTrait(kMarker, int32Data(std::int32_t(marker))); }

void WzGrDataSaver::setFillType(std::int32_t fillType) { setTrait(kFillType, int32Data(fillType)); }

void WzGrDataSaver::setLineWeight(std::int32_t lineweight) { setTrait(kLineweight, int32Data(lineweight)); }

void WzGrDataSaver::setLineTypeScale(double scale) { setTrait(kLinetypeScale, doubleData(scale)); }

// A thickness is a length, so it scales with the mapping; the linetype scale above is a plain
// factor and does not.
void WzGrDataSaver::setThickness(double thickness) { setTrait(kThickness, doubleData(mapLength(thickness))); }

void WzGrDataSaver::setPlotStyleName(std::int32_t type, WzDbObjectId id)
{
    // The data is the type followed by the index, 8 bytes together. Unlike a layer, a plot style
    // that is not found is still recorded, with index -1, because the type has a meaning of its
    // own.
    std::vector<std::uint8_t> data = int32Data(type);
    const std::int32_t index = indexInTable(m_pDb ? m_pDb->plotStyleNameDictionaryId(false) : WzDbObjectId(), id);
    appendLittle(data, std::uint32_t(index), 4);
    setTrait(kPlotStyleName, std::move(data));
}

void WzGrDataSaver::setMaterial(WzDbObjectId materialId)
{
    std::vector<std::uint8_t> data;
    // Materials are named by handle, in 8 bytes, not by a table position; a null id gives 0.
    appendLittle(data, materialId.isNull() ? 0 : materialId.handleRef().value(), 8);
    setTrait(kMaterial, std::move(data));
}

void WzGrDataSaver::setMapper(const WzGiMapper* pMapper)
{
    // A null mapper is recorded as a default one, so it replaces a mapper set earlier instead of
    // leaving that in force.
    const WzGiMapper plain;
    const WzGiMapper& mapper = pMapper ? *pMapper : plain;
    std::vector<std::uint8_t> data;
    // Six integers and the 16 matrix values, row by row, make 24 + 128 = 152 bytes.
    for (std::int32_t value : {0, 0, mapper.m_projection, mapper.m_uTiling, mapper.m_autoTransform, 0})
        appendLittle(data, std::uint32_t(value), 4);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) appendLittle(data, doubleBits(mapper.m_transform(row, column)), 8);
    setTrait(kMapper, std::move(data));
}

// --- geometry ----------------------------------------------------------------------------------

void WzGrDataSaver::pushModelTransform(const WzGeMatrix3d& xfm)
{
    // This starts with begin, not beginPrimitive: traits still waiting are not flushed and come
    // out after this record, before the next primitive. The matrix goes out unmapped, as it is
    // itself the transform.
    begin(kPushModelTransform);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) putDouble(xfm(row, column));
    end();
}

void WzGrDataSaver::pushModelTransform(const WzGeVector3d& normal)
{
    begin(kPushModelTransformNormal);
    putDouble(normal.x);
    putDouble(normal.y);
    putDouble(normal.z);
    end();
}

void WzGrDataSaver::popModelTransform()
{
    begin(kPopModelTransform);
    end();
}

void WzGrDataSaver::circle(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third)
{
    beginPrimitive(kCircle3Points);
    putPoint(first);
    putPoint(second);
    putPoint(third);
    end();
}

void WzGrDataSaver::circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal)
{
    beginPrimitive(kCircle);
    putPoint(center);
    // The centre and the normal are mapped as they are put, but a radius is a bare number and has
    // to be scaled here.
    putDouble(mapLength(radius));
    putVector(normal);
    end();
}

void WzGrDataSaver::circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& endPoint,
                                std::int32_t arcType)
{
    beginPrimitive(kCircularArc3Points);
    putPoint(start);
    putPoint(point);
    putPoint(endPoint);
    putInt32(arcType);
    end();
}

void WzGrDataSaver::circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType)
{
    beginPrimitive(kCircularArc);
    putPoint(center);
    putDouble(mapLength(radius));
    putVector(normal);
    putVector(startVector);
    // An angle is recorded as given; only the points, the vectors and the radius are mapped.
    putDouble(sweepAngle);
    putInt32(arcType);
    end();
}

void WzGrDataSaver::polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                             std::int64_t)
{
    // A null array is taken as no points: the record is still written, with count 0.
    if (!pPoints) count = 0;
    // Versions before R2000 get the plain record, and a given normal is dropped.
    const bool withNormal = pNormal && since(m_version, WzDwgVersion::R2000);
    beginPrimitive(withNormal ? kPolylineWithNormal : kPolyline);
    putInt32(std::int32_t(count));
    for (std::uint32_t i = 0; i < count; ++i) putPoint(pPoints[i]);
    if (withNormal) putVector(*pNormal);
    end();
}

void WzGrDataSaver::polygon(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!pPoints) count = 0;
    beginPrimitive(kPolygon);
    putInt32(std::int32_t(count));
    for (std::uint32_t i = 0; i < count; ++i) putPoint(pPoints[i]);
    end();
}

void WzGrDataSaver::text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
                         double height, double width, double oblique, const WzString& text)
{
    // From R2007 on strings are written in 16-bit units under an opcode of their own; older
    // versions get bytes in a code page. The opcode and the string form must be chosen by the same
    // test.
    const bool wide = since(m_version, WzDwgVersion::R2007);
    beginPrimitive(wide ? kWideText : kText);
    putPoint(position);
    putVector(normal);
    putVector(direction);
    putDouble(mapLength(height));
    // Width and obliquing are a ratio and an angle, so only the height above is scaled.
    putDouble(width);
    putDouble(oblique);
    putString(text, wide);
    end();
}

void WzGrDataSaver::putString(const WzString& text, bool wide)
{
    // The string with a terminator, padded with zero bytes to whole words.
    if (wide)
        for (int i = 0; i < text.getLength(); ++i) appendLittle(*m_pOut, text.chars()[i], 2);
    else
    {
        const WzAnsiString ansi = narrowForm(text);
        for (int i = 0; i < ansi.getLength(); ++i) m_pOut->append(std::uint8_t(ansi.chars()[i]));
    }
    // One zero byte ends a narrow string, two end a wide one. "AB" narrow takes 3 bytes and is
    // padded to 4; wide it takes 6 and is padded to 8. The padding counts from the record's start,
    // not the block's, because an earlier polyline record may have left the block at an odd
    // length.
    m_pOut->append(0);
    if (wide) m_pOut->append(0);
    while ((m_pOut->length() - m_recordStart) % 4 != 0) m_pOut->append(0);
}

WzAnsiString WzGrDataSaver::narrowForm(const WzString& text) const
{
    // In the drawing's code page, the one its readers convert from.
    WzRxSystemServices* pServices = rxSystemServices();
    // Without a database the system's code page serves, and without system services an undefined
    // one.
    const WzCodePageId codePage =
        m_pDb ? WzCodePageId(m_pDb->getDWGCODEPAGE()) : pServices ? pServices->systemCodePage() : kCodePageUndefined;
    return WzAnsiString(text, codePage);
}

void WzGrDataSaver::text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
                         const char16_t* pText, std::int32_t length, bool raw, const WzGiTextStyle& style)
{
    WzString string;
    // A negative length means the text ends at its terminator; a null pointer gives an empty
    // string.
    if (pText) string = length < 0 ? WzString(pText) : WzString(pText, length);
    const bool wide = since(m_version, WzDwgVersion::R2007);
    beginPrimitive(wide ? kWideStyledText : kStyledText);
    putPoint(position);
    putVector(normal);
    putVector(direction);
    putString(string, wide);
    // This is the length in the form just written. In a multi-byte code page the narrow form can
    // hold more bytes than the string has characters.
    putInt32(wide ? string.getLength() : narrowForm(string).getLength());
    putInt32(raw ? 1 : 0);
    putDouble(mapLength(style.textSize()));
    putDouble(style.xScale());
    putDouble(style.obliquingAngle());
    putDouble(style.trackingPercent());
    // Each flag takes a full 4-byte word, in this fixed order.
    for (const bool flag : {style.isBackward(), style.isUpsideDown(), style.isVertical(), style.isUnderlined(),
                            style.isOverlined()})
        putInt32(flag ? 1 : 0);
    if (wide)
    {
        // Only the wide record has room for the font description; its order is bold, italic,
        // charset, pitch, typeface, font file.
        WzString typeface;
        bool bold = false, italic = false;
        int charset = 0, pitch = 0;
        style.font(typeface, bold, italic, charset, pitch);
        putInt32(bold ? 1 : 0);
        putInt32(italic ? 1 : 0);
        putInt32(charset);
        putInt32(pitch);
        putString(typeface, true);
        putString(style.fileName(), true);
    }
    else
    {
        // A TrueType style names its typeface where the font file goes.
        const bool trueType = !style.isShxFont() && !style.typeface().isEmpty();
        putString(trueType ? style.typeface() : style.fileName(), false);
    }
    putString(style.bigFontFileName(), wide);
    end();
}

void WzGrDataSaver::pline(const WzGiPolyline& source, std::uint32_t fromIndex, std::uint32_t numSegs)
{
    // Newer versions keep the whole polyline as its own fields.
    if (since(m_version, WzDwgVersion::R2000))
    {
        WzGiDrawable* pSource = source.sourceDrawable();
        WzSmartPtr<WzGiDrawable> held;
        // The pointer from sourceDrawable is attached, so this holder takes over its reference and
        // releases it on every way out.
        held.attach(pSource);
        if (auto* pLight = dynamic_cast<WzDbPolyline*>(pSource))
        {
            WzSmartPtr<WzDbPolyline> pRecorded(pLight);
            if (!mappingMatrix().isEqualTo(WzGeMatrix3d::kIdentity))
            {
                // The mapping is applied to a clone so that the drawing's own polyline stays
                // unchanged. If cloning or transforming fails, pRecorded becomes null and the
                // segments below are recorded instead.
                const WzRxObjectPtr pClone = pLight->cloneObject();
                auto* pCopy = dynamic_cast<WzDbPolyline*>(pClone.get());
                if (!pCopy || pCopy->transformBy(mappingMatrix()) != eOk) pCopy = nullptr;
                pRecorded = pCopy;
            }
            if (pRecorded)
            {
                WzUInt8Array bytes;
                WzGrDataPolylineStream stream(m_version, m_pDb);
                stream.openWrite(bytes);
                pRecorded->writeOwnDwgFields(&stream);
                // The fields are a bit stream, so the position is read before closing and rounded
                // up to whole bytes: 13 bits need 2 bytes.
                const std::uint64_t bits = stream.bitPosition();
                stream.closeWrite();
                const std::uint64_t c = (bits + 7) / 8;
                beginPrimitive(kLwPolyline);
                putInt32(std::int32_t(checkedSize(c)));
                // Should the stream have delivered fewer bytes than the count promises, zeros fill
                // the rest, so the count always matches the data.
                for (std::uint64_t i = 0; i < c; ++i) m_pOut->append(i < bytes.length() ? bytes[std::uint32_t(i)] : 0);
                // Three zero bytes follow whatever the length, so with 10 data bytes the record
                // has 8 + 4 + 10 + 3 = 25 bytes and the next one starts off a word boundary.
                for (int i = 0; i < 3; ++i) m_pOut->append(0);
                end();
                return;
            }
        }
    }
    // Otherwise its segments: straight runs as polylines, arcs as arcs.
    const std::uint32_t n = source.numVerts();
    // A closed polyline has as many segments as vertices, an open one has one less. The test for 0
    // keeps the unsigned subtraction from wrapping round.
    const std::uint32_t last = source.isClosed() ? n : (n ? n - 1 : 0);
    // A numSegs of 0 means all up to the end. With 5 vertices, open, from index 1 and 2 segments,
    // the loop handles segments 1 and 2.
    const std::uint32_t stop = numSegs ? std::min(last, fromIndex + numSegs) : last;
    std::vector<WzGePoint3d> run;
    const auto flush = [&] {
        // A single point makes no line, so a shorter run is dropped.
        if (run.size() >= 2) polyline(std::uint32_t(run.size()), run.data(), nullptr, -1);
        run.clear();
    };
    for (std::uint32_t i = fromIndex; i < stop; ++i)
    {
        const WzGiPolyline::SegType type = source.segType(i);
        if (type == WzGiPolyline::kArc)
        {
            // The straight run so far has to go out before the arc to keep the drawing order.
            flush();
            WzGeCircArc3d arc;
            source.getArcSegAt(i, arc);
            circularArc(arc.center(), arc.radius(), arc.normal(), arc.refVec(), arc.endAng() - arc.startAng(), 0);
            continue;
        }
        if (type != WzGiPolyline::kLine && type != WzGiPolyline::kCoincident) continue;
        WzGeLineSeg3d segment;
        source.getLineSegAt(i, segment);
        // Segments are joined while each starts where the last one ended, so three connected lines
        // become one polyline of 4 points. A gap begins a new run.
        if (run.empty() || !run.back().isEqualTo(segment.startPoint()))
        {
            flush();
            run.push_back(segment.startPoint());
        }
        run.push_back(segment.endPoint());
    }
    flush();
}

std::uint32_t WzGrDataSaver::checkedSize(std::uint64_t size)
{
    // Sizes and counts are stored as signed 32-bit numbers. Large primitives call this with an
    // estimate before their first byte, so an oversized one throws without leaving half a record
    // in the block.
    if (size > 0x7FFFFFFFull) throw WzError(eInvalidInput);
    return std::uint32_t(size);
}

void WzGrDataSaver::putShellAttributes(std::uint64_t edges, std::uint64_t faces, std::uint64_t vertices,
                                       const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                       const WzGiVertexData* pVertexData)
{
    const auto shorts = [&](const std::int16_t* p, std::uint64_t n) {
        for (std::uint64_t i = 0; i < n; ++i) appendLittle(*m_pOut, std::uint16_t(p[i]), 2);
        // An odd number of shorts is followed by one more, to end on a word: 3 colours take 6
        // bytes and 2 of padding.
        if (n % 2) appendLittle(*m_pOut, 0, 2);
    };
    const auto indexes = [&](const WzDbObjectId* p, std::uint64_t n, bool layers) {
        const WzDbObjectId table = m_pDb ? (layers ? m_pDb->layerTableId() : m_pDb->linetypeTableId()) : WzDbObjectId();
        for (std::uint64_t i = 0; i < n; ++i)
        {
            const std::int32_t index = indexInTable(table, p[i]);
            // The array has one slot for each edge or face, so an entry that is not found cannot
            // be left out as a single trait is. It is recorded as 0.
            appendLittle(*m_pOut, std::uint16_t(index < 0 || index > 0x7FFF ? 0 : index), 2);
        }
        if (n % 2) appendLittle(*m_pOut, 0, 2);
    };
    // The parameter is generic because markers and visibilities have different element types; both
    // are cut to 32 bits.
    const auto words = [&](auto p, std::uint64_t n) {
        for (std::uint64_t i = 0; i < n; ++i) putInt32(std::int32_t(p[i]));
    };
    const auto normals = [&](const WzGeVector3d* p, std::uint64_t n) {
        for (std::uint64_t i = 0; i < n; ++i)
            for (const double d : {p[i].x, p[i].y, p[i].z}) putDouble(d);
    };
    // Edges, faces and vertices each give a flag word and then the arrays it announces. Missing
    // data still gives a flag word of 0, which a reader needs to find the next group.
    std::uint32_t flags = 0;
    if (pEdgeData)
    {
        if (pEdgeData->colors()) flags |= 1;
        if (pEdgeData->layerIds()) flags |= 2;
        if (pEdgeData->linetypeIds()) flags |= 4;
        if (pEdgeData->selectionMarkers()) flags |= 0x20;
        if (pEdgeData->visibility()) flags |= 0x40;
    }
    putInt32(std::int32_t(flags));
    if (flags & 1) shorts(pEdgeData->colors(), edges);
    if (flags & 2) indexes(pEdgeData->layerIds(), edges, true);
    if (flags & 4) indexes(pEdgeData->linetypeIds(), edges, false);
    if (flags & 0x20) words(pEdgeData->selectionMarkers(), edges);
    if (flags & 0x40) words(pEdgeData->visibility(), edges);
    flags = 0;
    if (pFaceData)
    {
        if (pFaceData->colors()) flags |= 1;
        if (pFaceData->layerIds()) flags |= 2;
        if (pFaceData->selectionMarkers()) flags |= 0x20;
        if (pFaceData->normals()) flags |= 0x80;
        if (pFaceData->visibility()) flags |= 0x40;
    }
    putInt32(std::int32_t(flags));
    if (flags & 1) shorts(pFaceData->colors(), faces);
    if (flags & 2) indexes(pFaceData->layerIds(), faces, true);
    if (flags & 0x20) words(pFaceData->selectionMarkers(), faces);
    // Normals come before visibility although their bit is the higher one: the sequence of these
    // lines fixes the layout, not the value of the bits.
    if (flags & 0x80) normals(pFaceData->normals(), faces);
    if (flags & 0x40) words(pFaceData->visibility(), faces);
    flags = 0;
    if (pVertexData)
    {
        if (pVertexData->normals()) flags |= 0x80;
        if (pVertexData->orientationFlag()) flags |= 0x400;
    }
    putInt32(std::int32_t(flags));
    if (flags & 0x80) normals(pVertexData->normals(), vertices);
    // The orientation is one value for the whole shell or mesh, not one for each vertex.
    if (flags & 0x400) putInt32(pVertexData->orientationFlag());
}

void WzGrDataSaver::mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                         const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData)
{
    if (!pVertices || rows == 0 || columns == 0) return;
    // The product is formed in 64 bits; in 32 bits 65536 rows by 65536 columns would come out as
    // 0.
    const std::uint64_t r = rows, c = columns, n = r * c;
    // A vertex takes three doubles, 24 bytes.
    checkedSize(n * 24);
    beginPrimitive(kMesh);
    putInt32(std::int32_t(checkedSize(r)));
    putInt32(std::int32_t(checkedSize(c)));
    for (std::uint64_t i = 0; i < n; ++i) putPoint(pVertices[i]);
    // A grid of 3 rows and 4 columns has 3 * 3 + 4 * 2 = 17 edges, 2 * 3 = 6 faces and 12
    // vertices. The attribute arrays must have these lengths.
    putShellAttributes(r * (c - 1) + c * (r - 1), (r - 1) * (c - 1), n, pEdgeData, pFaceData, pVertexData);
    end();
}

void WzGrDataSaver::shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                          const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                          const WzGiVertexData* pVertexData)
{
    if (!pVertices || !pFaceList || numVertices == 0 || faceListSize == 0) return;
    // Only a list that holds is recorded: its loops inside it, its indexes
    // naming vertices.
    std::uint64_t edges = 0, faces = 0;
    for (std::uint64_t i = 0; i < faceListSize;)
    {
        const std::int64_t count = pFaceList[i];
        // The count was widened to 64 bits first, so that negating the smallest 32-bit number does
        // not overflow.
        const std::uint64_t m = std::uint64_t(count < 0 ? -count : count);
        // The loop must fit into what is left after its count. As i is below the list size, the
        // subtraction cannot go below zero.
        if (m == 0 || m > faceListSize - i - 1) return;
        for (std::uint64_t k = 1; k <= m; ++k)
            if (pFaceList[i + k] < 0 || std::uint32_t(pFaceList[i + k]) >= numVertices) return;
        // A negative count is a hole: its edges count, but it makes no face. The list 4 0 1 2 3 -3
        // 4 5 6 has 7 edges and 1 face.
        edges += m;
        if (count > 0) ++faces;
        i += m + 1;
    }
    checkedSize(std::uint64_t(numVertices) * 24 + std::uint64_t(faceListSize) * 4);
    beginPrimitive(kShell);
    putInt32(std::int32_t(checkedSize(numVertices)));
    for (std::uint32_t i = 0; i < numVertices; ++i) putPoint(pVertices[i]);
    putInt32(std::int32_t(checkedSize(faceListSize)));
    for (std::uint32_t i = 0; i < faceListSize; ++i) putInt32(pFaceList[i]);
    putShellAttributes(edges, faces, numVertices, pEdgeData, pFaceData, pVertexData);
    end();
}

void WzGrDataSaver::nurbs(const WzGeNurbCurve3d& curve)
{
    // No record of its own: its samples, 8 a control point span.
    const int controls = curve.numControlPoints();
    if (controls <= 0) return;
    WzArray<WzGePoint3d> points;
    // Four control points give 8 * 3 + 1 = 25 samples. The limits keep at least the two ends and
    // stop a huge curve from filling the block.
    curve.getSamplePoints(std::max(2, std::min(8 * (controls - 1) + 1, 100000)), points);
    if (points.length() >= 2) polyline(points.length(), points.asArrayPtr(), nullptr, -1);
}

void WzGrDataSaver::ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::int32_t arcType)
{
    if (!since(m_version, WzDwgVersion::R2000) || pEndPointOverrides)
    {
        WzArray<WzGePoint3d> points;
        const double sweep = std::fabs(arc.endAng() - arc.startAng());
        // Eight steps a quarter turn: a full ellipse gives 32 + 1.5, cut to 33 points, and a
        // quarter gives 9.
        const int count = std::max(2, int(std::min(8.0 * sweep / (M_PI / 2) + 1.5, 4096.0)));
        arc.getSamplePoints(count, points);
        // The given end points replace the first and last samples, so the recorded curve ends
        // exactly on them.
        if (pEndPointOverrides && points.length() >= 2)
        {
            points[0] = pEndPointOverrides[0];
            points[points.length() - 1] = pEndPointOverrides[1];
        }
        if (points.length() >= 2) polyline(points.length(), points.asArrayPtr(), nullptr, -1);
        return;
    }
    // Centre, normal, radii, angles, the major axis's angle from the
    // normal's perpendicular, the arc type. The record's axes are recorded
    // as mapped, so a transform that is no similarity skews nothing only
    // for circles; radii scale by the mapping's scale.
    WzGeVector3d normal = mapVector(arc.normal()), major = mapVector(arc.majorAxis());
    // Without a normal or a major axis there is no plane or angle to record, and the divisions
    // below would be by zero.
    if (normal.isZeroLength() || major.isZeroLength()) return;
    normal = normal / normal.length();
    major = major / major.length();
    const WzGeVector3d reference = normal.perpVector();
    // The reference and its cross product with the normal span the ellipse's plane, so atan2 gets
    // the sine and cosine parts: a major axis along the reference gives 0, one along the cross
    // product a quarter turn.
    const double rotation = std::atan2(normal.crossProduct(reference).dotProduct(major), reference.dotProduct(major));
    beginPrimitive(kEllipticalArc);
    putPoint(arc.center());
    // The normal was mapped above, so it goes out as plain numbers; putVector would map it a
    // second time. The centre has not been mapped yet and needs putPoint.
    for (const double d : {normal.x, normal.y, normal.z}) putDouble(d);
    putDouble(mapLength(arc.majorRadius()));
    putDouble(mapLength(arc.minorRadius()));
    putDouble(arc.startAng());
    putDouble(arc.endAng());
    putDouble(rotation);
    putInt32(arcType);
    end();
}

void WzGrDataSaver::pushClipBoundary(WzGiClipBoundary* pBoundary)
{
    if (!pBoundary) return;
    const std::uint32_t n = pBoundary->m_Points.length();
    // A boundary point takes two doubles, 16 bytes. The 344 are the header's 8, two triples of 48,
    // the count's 4, two matrices of 256 and 28 for the flags and depths.
    checkedSize(std::uint64_t(n) * 16 + 344);
    begin(kPushClipBoundary);
    // All of the boundary's values are recorded as they stand, without the mapping.
    for (const double d : {pBoundary->m_vNormal.x, pBoundary->m_vNormal.y, pBoundary->m_vNormal.z}) putDouble(d);
    for (const double d : {pBoundary->m_ptPoint.x, pBoundary->m_ptPoint.y, pBoundary->m_ptPoint.z}) putDouble(d);
    putInt32(std::int32_t(n));
    for (std::uint32_t i = 0; i < n; ++i)
    {
        putDouble(pBoundary->m_Points[i].x);
        putDouble(pBoundary->m_Points[i].y);
    }
    for (const WzGeMatrix3d* m : {&pBoundary->m_xToClipSpace, &pBoundary->m_xInverseBlockRefXForm})
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) putDouble((*m)(row, column));
    putInt32(pBoundary->m_bClippingFront ? 1 : 0);
    putInt32(pBoundary->m_bClippingBack ? 1 : 0);
    putDouble(pBoundary->m_dFrontClipZ);
    putDouble(pBoundary->m_dBackClipZ);
    putInt32(pBoundary->m_bDrawBoundary ? 1 : 0);
    end();
}

void WzGrDataSaver::popClipBoundary()
{
    begin(kPopClipBoundary);
    end();
}

void WzGrDataSaver::image(const WzGiImageBGRA32& img, const WzGePoint3d& origin, const WzGeVector3d& uVec,
                          const WzGeVector3d& vVec, std::int32_t transparencyMode)
{
    const std::uint64_t w = img.width(), h = img.height();
    if (!img.image() || w == 0 || h == 0) return;
    // A pixel takes 4 bytes. Header, size, origin, two vectors and mode need 92 more, which the
    // 100 covers.
    checkedSize(w * h * 4 + 100);
    beginPrimitive(kImage);
    putInt32(std::int32_t(w));
    putInt32(std::int32_t(h));
    for (std::uint64_t i = 0; i < w * h; ++i) putInt32(std::int32_t(img.image()[i].value));
    putPoint(origin);
    // The record's vectors span the whole image.
    putVector(uVec * double(w));
    // The vectors arrive for one pixel: with a height of 200 and a step of 0.5 the recorded vector
    // is 100 long.
    putVector(vVec * double(h));
    putInt32(transparencyMode);
    end();
}

void WzGrDataSaver::xline(const WzGePoint3d& first, const WzGePoint3d& second)
{
    beginPrimitive(kXline);
    putPoint(first);
    putPoint(second);
    end();
}

void WzGrDataSaver::ray(const WzGePoint3d& base, const WzGePoint3d& through)
{
    beginPrimitive(kRay);
    putPoint(base);
    putPoint(through);
    end();
}

void WzGrDataSaver::setExtents(const WzGeExtents3d& extents)
{
    // The box of the corners as recorded.
    WzGeExtents3d box;
    const WzGePoint3d& lo = extents.minPoint();
    const WzGePoint3d& hi = extents.maxPoint();
    // The bits of the corner number choose low or high: 5 takes the high x, the low y and the high
    // z. All eight are needed under a rotation: turned by 45 degrees, the corners (0, 0) and (1,
    // 1) alone would land on one vertical line and give a box without width.
    for (int corner = 0; corner < 8; ++corner)
        box.addPoint(mapPoint(WzGePoint3d((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                                          (corner & 4) ? hi.z : lo.z)));
    begin(kExtents);
    for (const WzGePoint3d& p : {box.minPoint(), box.maxPoint()})
    {
        // The corners are mapped already, so they are written without putPoint.
        putDouble(p.x);
        putDouble(p.y);
        putDouble(p.z);
    }
    end();
}

// --- transformer and R14 form ----------------------------------------------------------------

WzGePoint3d WzGrDataTransformer::mapPoint(const WzGePoint3d& point) const
{
    // transformBy changes the object it is called on, so a copy is transformed and the caller's
    // point stays as it was.
    return WzGePoint3d(point).transformBy(m_xform);
}

WzGeVector3d WzGrDataTransformer::mapVector(const WzGeVector3d& vector) const
{
    return WzGeVector3d(vector).transformBy(m_xform);
}

double WzGrDataTransformer::mapLength(double length) const
{
    // One factor serves for a length in any direction.
    return length * m_xform.scale();
}

void WzGrDataSaverR14::pushModelTransform(const WzGeMatrix3d& xfm)
{
    // No record is written here: the transform is folded into the mapping, and the previous one is
    // kept for the matching pop.
    m_saved.push_back(m_xform);
    // The new matrix stands on the right, so it acts first. Inside a move by (10, 0, 0), a scaling
    // by 2 takes the point (1, 0, 0) to (12, 0, 0).
    m_xform = m_xform * xfm;
}

void WzGrDataSaverR14::pushModelTransform(const WzGeVector3d& normal)
{
    pushModelTransform(WzGeMatrix3d::planeToWorld(normal));
}

void WzGrDataSaverR14::popModelTransform()
{
    // A pop without a push is ignored and leaves the mapping alone.
    if (m_saved.empty()) return;
    m_xform = m_saved.back();
    m_saved.pop_back();
}

// --- the entity's proxy graphics -------------------------------------------------------------

void WzDbEntityImpl::makeProxyGraphics(WzDbEntity* pEntity, WzArray<std::uint8_t>& out, int version)
{
    WzStaticRxObject<WzGrDataSaverR14> r14;
    WzStaticRxObject<WzGrDataSaver> plain;
    // From R2000 on the transforms are records of their own. For older versions the other recorder
    // applies them to the geometry and writes none.
    WzGrDataSaver& recorder = since(version, WzDwgVersion::R2000) ? static_cast<WzGrDataSaver&>(plain) : r14;
    // The records are collected in a local block and handed over at the end, so an exception on
    // the way leaves the caller's array unchanged.
    WzArray<std::uint8_t> block;
    appendLittle(block, 0, 8);  // total size and record count, filled in below
    recorder.prepare(&block, m_pDatabase, version);
    recorder.drawEntity(pEntity);
    // The total includes the 8 leading bytes, so an entity that draws nothing gives a block of
    // size 8 with count 0. The count includes trait records as well as primitives.
    const std::uint32_t total = block.length();
    const std::uint32_t count = std::uint32_t(recorder.recordCount());
    for (int i = 0; i < 4; ++i)
    {
        block[std::uint32_t(i)] = std::uint8_t(total >> (8 * i));
        block[std::uint32_t(4 + i)] = std::uint8_t(count >> (8 * i));
    }
    out = block;
}
