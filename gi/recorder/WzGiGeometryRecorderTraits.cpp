/*
 * Records trait changes into the same stream as the primitives, so a replay meets them in the
 * order they were made. Drawing code gets this object itself as its traits. Most setters append
 * one record, store the value in m_data and raise a bit in m_changed; the matching getters use
 * that bit to choose between the stored value and the traits of the wrapped context. The fill
 * plane and the selection marker keep no copy here. Payload sizes and order are a contract with
 * whatever reads the stream back, so a change to a setter's writes needs the same change on the
 * reading side.
 */
#include "gi/recorder/WzGiGeometryRecorderTraits.h"

#include "gi/recorder/WzGiTraitRecords.h"

// The base is built first with its paged stream; attaching the context writes no record, so a new
// recorder's stream holds nothing from this step.
WzGiGeometryRecorderTraits::WzGiGeometryRecorderTraits(WzGiConveyorContext* pContext, std::uint32_t pageSize)
    : WzGiGeometryRecorder(pageSize)
{
    setContext(pContext);
}

WzGiGeometryRecorderTraits::~WzGiGeometryRecorderTraits() = default;

// Attaches the context whose traits answer for values not set here. May be called again later;
// nothing is written to the stream, so a replay does not see the switch.
void WzGiGeometryRecorderTraits::setContext(WzGiConveyorContext* pContext)
{
    setWrapped(pContext);
    // Keeps the address of the traits object the context returns now. If the context later hands
    // out a different one, this method has to run again.
    if (pContext) m_pTraits = &pContext->subEntityTraits();
    // With the bits cleared, getters stop preferring values set under the earlier context. The
    // base's rewind moves only the stream and does not do this.
    m_changed = 0;
}

// Returns the recorder itself, so that setters called through the geometry land in the stream. The
// method is const but callers need a mutable reference, hence the cast.
WzGiSubEntityTraits& WzGiGeometryRecorderTraits::subEntityTraits() const
{
    return const_cast<WzGiGeometryRecorderTraits&>(*this);
}

// The record is its kind alone, 4 bytes without payload.
void WzGiGeometryRecorderTraits::onTraitsModified()
{
    putKind(kTraitModified);
}

// ------------------------------------------------------------------ setters

void WzGiGeometryRecorderTraits::setColor(std::uint16_t colorIndex)
{
    // Both colour setters share this kind, and the byte after it tells the forms apart: 0 for an
    // index, 1 for a full colour. setColor(3) writes 4 + 1 + 2 = 7 bytes, so later records need
    // not be aligned.
    putKind(kTraitColor);
    put<std::uint8_t>(0);
    put(colorIndex);
    WzCmEntityColor c;
    c.setColorIndex(colorIndex);
    m_data.color = c;
    // Index and full colour share one bit and one field, so the last call wins for color() and
    // trueColor() alike.
    m_changed |= kWzGiColorChanged;
}

void WzGiGeometryRecorderTraits::setTrueColor(const WzCmEntityColor& color)
{
    // Same kind as setColor, with tag 1 announcing the full colour value instead of a 16-bit
    // index.
    putKind(kTraitColor);
    put<std::uint8_t>(1);
    put(color.color());
    m_data.color = color;
    m_changed |= kWzGiColorChanged;
}

// Like the other setters, this does not compare with the current value: setting the same layer
// twice gives two records.
void WzGiGeometryRecorderTraits::setLayer(WzDbObjectId id)
{
    putKind(kTraitLayer);
    putId(id);
    m_data.layer = id;
    m_changed |= kWzGiLayerChanged;
}

void WzGiGeometryRecorderTraits::setLineType(WzDbObjectId id)
{
    putKind(kTraitLinetype);
    putId(id);
    m_data.linetype = id;
    m_changed |= kWzGiLineTypeChanged;
}

void WzGiGeometryRecorderTraits::setSelectionMarker(std::int64_t marker)
{
    // Recorded only: the marker belongs to the replay's destination.
    putKind(kTraitSelectionMarker);
    // Written as a full 64-bit value; neither m_data nor m_changed is touched.
    put(marker);
}

void WzGiGeometryRecorderTraits::setFillType(std::int32_t fillType)
{
    putKind(kTraitFillType);
    put(fillType);
    m_data.fillType = fillType;
    m_changed |= kWzGiFillTypeChanged;
}

// Passed straight to the wrapped traits instead of being kept in m_data, which is why fillPlane()
// asks them and no changed bit exists for it.
void WzGiGeometryRecorderTraits::setFillPlane(const WzGeVector3d* pNormal)
{
    putKind(kTraitFillPlane);
    // The presence byte decides the length: 4 + 1 + 24 = 29 bytes with a normal, 5 without. A
    // reader must test it before reading a vector.
    put<std::uint8_t>(pNormal ? 1 : 0);
    if (pNormal) putVector(*pNormal);
    if (m_pTraits) m_pTraits->setFillPlane(pNormal);
}

void WzGiGeometryRecorderTraits::setLineWeight(std::int32_t lineweight)
{
    putKind(kTraitLineweight);
    put(lineweight);
    m_data.lineweight = lineweight;
    m_changed |= kWzGiLineWeightChanged;
}

void WzGiGeometryRecorderTraits::setLineTypeScale(double scale)
{
    putKind(kTraitLinetypeScale);
    put(scale);
    m_data.linetypeScale = scale;
    m_changed |= kWzGiLineTypeScaleChanged;
}

void WzGiGeometryRecorderTraits::setThickness(double thickness)
{
    putKind(kTraitThickness);
    put(thickness);
    m_data.thickness = thickness;
    m_changed |= kWzGiThicknessChanged;
}

void WzGiGeometryRecorderTraits::setPlotStyleName(std::int32_t type, WzDbObjectId id)
{
    putKind(kTraitPlotStyle);
    put(type);
    putId(id);
    m_data.plotStyleType = type;
    m_data.plotStyleId = id;
    // One bit covers type and id, so both getters switch to the stored pair together and never mix
    // a stored type with a wrapped id.
    m_changed |= kWzGiPlotStyleChanged;
}

void WzGiGeometryRecorderTraits::setMaterial(WzDbObjectId id)
{
    putKind(kTraitMaterial);
    putId(id);
    m_data.material = id;
    m_changed |= kWzGiMaterialChanged;
}

void WzGiGeometryRecorderTraits::setMapper(const WzGiMapper* pMapper)
{
    putKind(kTraitMapper);
    // Only the address is recorded, widened to 64 bits, not the mapper's contents. The mapper must
    // stay alive and unchanged until the last replay. Null is a value too: it raises the bit, and
    // mapper() then returns null rather than the wrapped traits' mapper.
    putPointer(pMapper);
    m_data.pMapper = pMapper;
    m_changed |= kWzGiMapperChanged;
}

void WzGiGeometryRecorderTraits::setVisualStyle(WzDbObjectId id)
{
    putKind(kTraitVisualStyle);
    putId(id);
    m_data.visualStyle = id;
    m_changed |= kWzGiVisualStyleChanged;
}

void WzGiGeometryRecorderTraits::setTransparency(std::uint32_t transparency)
{
    putKind(kTraitTransparency);
    put(transparency);
    m_data.transparency = transparency;
    m_changed |= kWzGiTransparencyChanged;
}

void WzGiGeometryRecorderTraits::setDrawFlags(std::uint32_t flags)
{
    putKind(kTraitDrawFlags);
    put(flags);
    // Replaces the whole flag word; bits from an earlier call are not merged in.
    m_data.drawFlags = flags;
    m_changed |= kWzGiDrawFlagsChanged;
}

void WzGiGeometryRecorderTraits::setSelectionGeom(bool b)
{
    putKind(kTraitSelectionGeom);
    // Written as an explicit 0 or 1 byte, so the record does not depend on the size of bool.
    put<std::uint8_t>(b ? 1 : 0);
    m_data.selectionGeom = b;
    m_changed |= kWzGiSelectionGeomChanged;
}

void WzGiGeometryRecorderTraits::setShadowFlags(std::uint32_t flags)
{
    putKind(kTraitShadowFlags);
    put(flags);
    m_data.shadowFlags = flags;
    m_changed |= kWzGiShadowFlagsChanged;
}

void WzGiGeometryRecorderTraits::setSectionable(bool b)
{
    putKind(kTraitSectionable);
    put<std::uint8_t>(b ? 1 : 0);
    m_data.sectionable = b;
    m_changed |= kWzGiSectionableChanged;
}

void WzGiGeometryRecorderTraits::setSelectionFlags(std::uint8_t flags)
{
    putKind(kTraitSelectionFlags);
    // Widened so the payload is 4 bytes; without the cast, put would deduce one byte and shift
    // everything read after it.
    put(static_cast<std::uint32_t>(flags));
    m_data.selectionFlags = flags;
    m_changed |= kWzGiSelectionFlagsChanged;
}

void WzGiGeometryRecorderTraits::setSecondaryTrueColor(const WzCmEntityColor& color)
{
    putKind(kTraitSecondaryColor);
    // No form byte here, unlike the primary colour, because this trait has only the full colour
    // form.
    put(color.color());
    m_data.secondaryColor = color;
    m_changed |= kWzGiSecondaryColorChanged;
}

void WzGiGeometryRecorderTraits::setLineStyleModifiers(const WzGiLineStyleModifiers* p)
{
    putKind(kTraitLineStyleModifiers);
    putPointer(p);
    m_data.pLineStyleModifiers = p;
    m_changed |= kWzGiLineStyleModifiersChanged;
}

void WzGiGeometryRecorderTraits::setFill(const WzGiFill* p)
{
    putKind(kTraitFill);
    // The fill is held by address both in the record and in m_data, so it must outlive replays as
    // well as calls to fill().
    putPointer(p);
    m_data.pFill = p;
    m_changed |= kWzGiFillChanged;
}

// ------------------------------------------------------------------ getters
// The kept value when set here, else the wrapped traits' answer, else the
// value a fresh record holds.

std::uint16_t WzGiGeometryRecorderTraits::color() const
{
    // After setTrueColor this is whatever index the stored colour reports, since both setters fill
    // the same field.
    if (kept(kWzGiColorChanged)) return m_data.color.colorIndex();
    return m_pTraits ? m_pTraits->color() : m_data.color.colorIndex();
}

WzCmEntityColor WzGiGeometryRecorderTraits::trueColor() const
{
    if (kept(kWzGiColorChanged) || !m_pTraits) return m_data.color;
    return m_pTraits->trueColor();
}

WzDbObjectId WzGiGeometryRecorderTraits::layer() const
{
    // The condition groups as (kept or no wrapped traits), so m_pTraits is dereferenced only when
    // it is non-null. The getters below of this shape rely on the same grouping.
    return kept(kWzGiLayerChanged) || !m_pTraits ? m_data.layer : m_pTraits->layer();
}

WzDbObjectId WzGiGeometryRecorderTraits::lineType() const
{
    return kept(kWzGiLineTypeChanged) || !m_pTraits ? m_data.linetype : m_pTraits->lineType();
}

std::int32_t WzGiGeometryRecorderTraits::fillType() const
{
    return kept(kWzGiFillTypeChanged) || !m_pTraits ? m_data.fillType : m_pTraits->fillType();
}

bool WzGiGeometryRecorderTraits::fillPlane(WzGeVector3d& normal)
{
    // Without wrapped traits the answer is false and normal is left untouched, even after
    // setFillPlane.
    return m_pTraits ? m_pTraits->fillPlane(normal) : false;
}

std::int32_t WzGiGeometryRecorderTraits::lineWeight() const
{
    return kept(kWzGiLineWeightChanged) || !m_pTraits ? m_data.lineweight : m_pTraits->lineWeight();
}

double WzGiGeometryRecorderTraits::lineTypeScale() const
{
    return kept(kWzGiLineTypeScaleChanged) || !m_pTraits ? m_data.linetypeScale : m_pTraits->lineTypeScale();
}

double WzGiGeometryRecorderTraits::thickness() const
{
    return kept(kWzGiThicknessChanged) || !m_pTraits ? m_data.thickness : m_pTraits->thickness();
}

std::int32_t WzGiGeometryRecorderTraits::plotStyleNameType() const
{
    return kept(kWzGiPlotStyleChanged) || !m_pTraits ? m_data.plotStyleType : m_pTraits->plotStyleNameType();
}

WzDbObjectId WzGiGeometryRecorderTraits::plotStyleNameId() const
{
    return kept(kWzGiPlotStyleChanged) || !m_pTraits ? m_data.plotStyleId : m_pTraits->plotStyleNameId();
}

WzDbObjectId WzGiGeometryRecorderTraits::material() const
{
    return kept(kWzGiMaterialChanged) || !m_pTraits ? m_data.material : m_pTraits->material();
}

const WzGiMapper* WzGiGeometryRecorderTraits::mapper() const
{
    return kept(kWzGiMapperChanged) || !m_pTraits ? m_data.pMapper : m_pTraits->mapper();
}

WzDbObjectId WzGiGeometryRecorderTraits::visualStyle() const
{
    return kept(kWzGiVisualStyleChanged) || !m_pTraits ? m_data.visualStyle : m_pTraits->visualStyle();
}

std::uint32_t WzGiGeometryRecorderTraits::transparency() const
{
    return kept(kWzGiTransparencyChanged) || !m_pTraits ? m_data.transparency : m_pTraits->transparency();
}

std::uint32_t WzGiGeometryRecorderTraits::drawFlags() const
{
    return kept(kWzGiDrawFlagsChanged) || !m_pTraits ? m_data.drawFlags : m_pTraits->drawFlags();
}

bool WzGiGeometryRecorderTraits::selectionGeom() const
{
    return kept(kWzGiSelectionGeomChanged) || !m_pTraits ? m_data.selectionGeom : m_pTraits->selectionGeom();
}

std::uint32_t WzGiGeometryRecorderTraits::shadowFlags() const
{
    return kept(kWzGiShadowFlagsChanged) || !m_pTraits ? m_data.shadowFlags : m_pTraits->shadowFlags();
}

bool WzGiGeometryRecorderTraits::sectionable() const
{
    return kept(kWzGiSectionableChanged) || !m_pTraits ? m_data.sectionable : m_pTraits->sectionable();
}

std::uint8_t WzGiGeometryRecorderTraits::selectionFlags() const
{
    return kept(kWzGiSelectionFlagsChanged) || !m_pTraits ? m_data.selectionFlags : m_pTraits->selectionFlags();
}

WzCmEntityColor WzGiGeometryRecorderTraits::secondaryTrueColor() const
{
    if (kept(kWzGiSecondaryColorChanged)) return m_data.secondaryColor;
    // Unlike the other getters, the last fallback is the base class's answer, not the field in
    // m_data.
    return m_pTraits ? m_pTraits->secondaryTrueColor() : WzGiSubEntityTraits::secondaryTrueColor();
}

const WzGiLineStyleModifiers* WzGiGeometryRecorderTraits::lineStyleModifiers() const
{
    return kept(kWzGiLineStyleModifiersChanged) || !m_pTraits ? m_data.pLineStyleModifiers
                                                                : m_pTraits->lineStyleModifiers();
}

const WzGiFill* WzGiGeometryRecorderTraits::fill() const
{
    return kept(kWzGiFillChanged) || !m_pTraits ? m_data.pFill : m_pTraits->fill();
}
