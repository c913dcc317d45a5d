// Proxy-graphics recorders: records written into a byte block in place of
// drawing.

#include "database/entities/WzGrDataSaver.h"

#include <cstring>

#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gi/WzGiTextStyle.h"
#include "graphics/gi/WzMaterialMapping.h"
#include "runtime/WzDwgVersion.h"
#include "runtime/WzRxSystemServices.h"
#include "runtime/WzString.h"

namespace
{
// Record sizes with their header.
constexpr std::uint32_t kHeaderBytes = 8;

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
    if (!pDrawable || m_depth >= kMaxNesting) return;
    struct Level
    {
        int& depth;
        ~Level() { --depth; }
    } level{++m_depth};
    if (!(pDrawable->setAttributes(this) & 0x10u)) pDrawable->worldDraw(this);
}

// --- records -------------------------------------------------------------------------------

void WzGrDataSaver::setTrait(std::int32_t opcode, std::vector<std::uint8_t> data)
{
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
    flushTraits();
    begin(opcode);
}

void WzGrDataSaver::begin(std::int32_t opcode)
{
    m_recordStart = m_pOut->length();
    appendLittle(*m_pOut, 0, 4);
    appendLittle(*m_pOut, std::uint32_t(opcode), 4);
}

void WzGrDataSaver::end()
{
    const std::uint32_t size = m_pOut->length() - m_recordStart;
    std::uint8_t* p = m_pOut->asArrayPtr() + m_recordStart;
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(size >> (8 * i));
    ++m_count;
}

void WzGrDataSaver::putInt32(std::int32_t value) { appendLittle(*m_pOut, std::uint32_t(value), 4); }

void WzGrDataSaver::putDouble(double value) { appendLittle(*m_pOut, doubleBits(value), 8); }

void WzGrDataSaver::putPoint(const WzGePoint3d& point)
{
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
    if (!(index & 0x8000)) setTrait(kLayer, int32Data(index));
}

void WzGrDataSaver::setLineType(WzDbObjectId linetypeId)
{
    const std::int32_t index = indexInTable(m_pDb ? m_pDb->linetypeTableId() : WzDbObjectId(), linetypeId);
    if (!(index & 0x8000)) setTrait(kLinetype, int32Data(index));
}

void WzGrDataSaver::setSelectionMarker(std::int64_t marker) { setTrait(kMarker, int32Data(std::int32_t(marker))); }

void WzGrDataSaver::setFillType(std::int32_t fillType) { setTrait(kFillType, int32Data(fillType)); }

void WzGrDataSaver::setLineWeight(std::int32_t lineweight) { setTrait(kLineweight, int32Data(lineweight)); }

void WzGrDataSaver::setLineTypeScale(double scale) { setTrait(kLinetypeScale, doubleData(scale)); }

void WzGrDataSaver::setThickness(double thickness) { setTrait(kThickness, doubleData(mapLength(thickness))); }

void WzGrDataSaver::setPlotStyleName(std::int32_t type, WzDbObjectId id)
{
    std::vector<std::uint8_t> data = int32Data(type);
    const std::int32_t index = indexInTable(m_pDb ? m_pDb->plotStyleNameDictionaryId(false) : WzDbObjectId(), id);
    appendLittle(data, std::uint32_t(index), 4);
    setTrait(kPlotStyleName, std::move(data));
}

void WzGrDataSaver::setMaterial(WzDbObjectId materialId)
{
    std::vector<std::uint8_t> data;
    appendLittle(data, materialId.isNull() ? 0 : materialId.handleRef().value(), 8);
    setTrait(kMaterial, std::move(data));
}

void WzGrDataSaver::setMapper(const WzGiMapper* pMapper)
{
    const WzGiMapper plain;
    const WzGiMapper& mapper = pMapper ? *pMapper : plain;
    std::vector<std::uint8_t> data;
    for (std::int32_t value : {0, 0, mapper.m_projection, mapper.m_uTiling, mapper.m_autoTransform, 0})
        appendLittle(data, std::uint32_t(value), 4);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) appendLittle(data, doubleBits(mapper.m_transform(row, column)), 8);
    setTrait(kMapper, std::move(data));
}

// --- geometry ----------------------------------------------------------------------------------

void WzGrDataSaver::pushModelTransform(const WzGeMatrix3d& xfm)
{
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
    putDouble(sweepAngle);
    putInt32(arcType);
    end();
}

void WzGrDataSaver::polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                             std::int64_t)
{
    if (!pPoints) count = 0;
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
    const bool wide = since(m_version, WzDwgVersion::R2007);
    beginPrimitive(wide ? kWideText : kText);
    putPoint(position);
    putVector(normal);
    putVector(direction);
    putDouble(mapLength(height));
    putDouble(width);
    putDouble(oblique);
    // The string with a terminator, padded with zero bytes to whole words.
    if (wide)
        for (int i = 0; i < text.getLength(); ++i) appendLittle(*m_pOut, text.chars()[i], 2);
    else
    {
        // In the drawing's code page, the one its readers convert from.
        WzRxSystemServices* pServices = rxSystemServices();
        const WzCodePageId codePage =
            m_pDb ? WzCodePageId(m_pDb->getDWGCODEPAGE()) : pServices ? pServices->systemCodePage() : kCodePageUndefined;
        const WzAnsiString ansi(text, codePage);
        for (int i = 0; i < ansi.getLength(); ++i) m_pOut->append(std::uint8_t(ansi.chars()[i]));
    }
    m_pOut->append(0);
    if (wide) m_pOut->append(0);
    while ((m_pOut->length() - m_recordStart) % 4 != 0) m_pOut->append(0);
    end();
}

void WzGrDataSaver::text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
                         const char16_t* pText, std::int32_t length, bool, const WzGiTextStyle& style)
{
    // Recorded as plain text with the style's height, width factor and
    // obliquing angle.
    WzString string;
    if (pText) string = length < 0 ? WzString(pText) : WzString(pText, length);
    text(position, normal, direction, style.textSize(), style.xScale(), style.obliquingAngle(), string);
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
    for (int corner = 0; corner < 8; ++corner)
        box.addPoint(mapPoint(WzGePoint3d((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                                          (corner & 4) ? hi.z : lo.z)));
    begin(kExtents);
    for (const WzGePoint3d& p : {box.minPoint(), box.maxPoint()})
    {
        putDouble(p.x);
        putDouble(p.y);
        putDouble(p.z);
    }
    end();
}

// --- transformer and R14 form ----------------------------------------------------------------

WzGePoint3d WzGrDataTransformer::mapPoint(const WzGePoint3d& point) const
{
    return WzGePoint3d(point).transformBy(m_xform);
}

WzGeVector3d WzGrDataTransformer::mapVector(const WzGeVector3d& vector) const
{
    return WzGeVector3d(vector).transformBy(m_xform);
}

double WzGrDataTransformer::mapLength(double length) const
{
    return length * m_xform.scale();
}

void WzGrDataSaverR14::pushModelTransform(const WzGeMatrix3d& xfm)
{
    m_saved.push_back(m_xform);
    m_xform = m_xform * xfm;
}

void WzGrDataSaverR14::pushModelTransform(const WzGeVector3d& normal)
{
    pushModelTransform(WzGeMatrix3d::planeToWorld(normal));
}

void WzGrDataSaverR14::popModelTransform()
{
    if (m_saved.empty()) return;
    m_xform = m_saved.back();
    m_saved.pop_back();
}

// --- the entity's proxy graphics -------------------------------------------------------------

void WzDbEntityImpl::makeProxyGraphics(WzDbEntity* pEntity, WzArray<std::uint8_t>& out, int version)
{
    WzStaticRxObject<WzGrDataSaverR14> r14;
    WzStaticRxObject<WzGrDataSaver> plain;
    WzGrDataSaver& recorder = since(version, WzDwgVersion::R2000) ? static_cast<WzGrDataSaver&>(plain) : r14;
    WzArray<std::uint8_t> block;
    appendLittle(block, 0, 8);  // total size and record count, filled in below
    recorder.prepare(&block, m_pDatabase, version);
    recorder.drawEntity(pEntity);
    const std::uint32_t total = block.length();
    const std::uint32_t count = std::uint32_t(recorder.recordCount());
    for (int i = 0; i < 4; ++i)
    {
        block[std::uint32_t(i)] = std::uint8_t(total >> (8 * i));
        block[std::uint32_t(4 + i)] = std::uint8_t(count >> (8 * i));
    }
    out = block;
}
