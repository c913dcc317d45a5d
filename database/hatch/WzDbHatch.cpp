/*
 * Reads and changes a hatch's pattern, gradient, background colour and plane. Most settings are
 * fields of the implementation object, reached through hatchRead or hatchWrite, which check how
 * the entity is opened before a field is touched. Setters whose value affects derived drawing data
 * also drop caches, and the gradient setters work only once setHatchObjectType has set the
 * gradient flag. Background colour and pattern origin are instead looked up in extended data
 * chains on each call.
 */
#include "database/hatch/WzDbHatch.h"

#include "database/hatch/WzDbHatchImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/values/WzCmColor.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbHatch, WzDbEntity, AcDbHatch)
WZ_DB_DEFINE_CREATOR(AcDbHatch, &WzDbHatch::pseudoConstructor)

WzDbHatch::WzDbHatch(WzDbHatchImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbHatch> WzDbHatch::createObject() { return wzCreateObjectWithImpl<WzDbHatch, WzDbHatchImpl>(); }
WzRxObjectPtr WzDbHatch::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
const WzDbHatchImpl* hatchRead(const WzDbHatch* pHatch)
{
    // The cast has no runtime check; it holds because the constructor accepts only a
    // WzDbHatchImpl.
    return static_cast<const WzDbHatchImpl*>(WzDbObject::requireReadOpen(pHatch));
}

WzDbHatchImpl* hatchWrite(WzDbHatch* pHatch)
{
    // The open check comes first, so a setter on a hatch not open for write throws before it has
    // changed a field.
    pHatch->requireWriteOpen(true, true);
    return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(pHatch));
}
} // namespace

WzString WzDbHatch::patternName() const { return hatchRead(this)->m_patternName; }
double WzDbHatch::patternScale() const { return hatchRead(this)->m_patternScale; }
double WzDbHatch::patternAngle() const { return hatchRead(this)->m_patternAngle; }
bool WzDbHatch::patternDouble() const { return hatchRead(this)->m_patternDouble != 0; }
WzDbHatch::PatternType WzDbHatch::patternType() const { return PatternType(hatchRead(this)->m_patternType); }
bool WzDbHatch::associative() const { return hatchRead(this)->m_associative != 0; }
bool WzDbHatch::isSolidFill() const { return hatchRead(this)->m_solidFill != 0; }
bool WzDbHatch::isGradient() const { return hatchRead(this)->m_gradientFill != 0; }
// The plain opposite of isGradient(): a solid fill without a gradient counts as a hatch here.
bool WzDbHatch::isHatch() const { return hatchRead(this)->m_gradientFill == 0; }
std::uint32_t WzDbHatch::numLoops() const { return std::uint32_t(hatchRead(this)->m_loops.size()); }
double WzDbHatch::elevation() const { return hatchRead(this)->m_elevation; }
WzGeVector3d WzDbHatch::normal() const { return hatchRead(this)->m_normal; }
WzDbHatch::HatchStyle WzDbHatch::hatchStyle() const { return HatchStyle(hatchRead(this)->m_hatchStyle); }
std::uint32_t WzDbHatch::numSeedPoints() const { return hatchRead(this)->m_seedPoints.length(); }
std::uint32_t WzDbHatch::numPatternDefinitions() const { return std::uint32_t(hatchRead(this)->m_patternLines.size()); }
WzString WzDbHatch::gradientName() const { return hatchRead(this)->m_gradientName; }
double WzDbHatch::gradientShift() const { return hatchRead(this)->m_gradientShift; }
double WzDbHatch::gradientTint() const { return hatchRead(this)->m_gradientTint; }
bool WzDbHatch::gradientOneColorMode() const { return hatchRead(this)->m_gradientOneColorMode != 0; }

WzGePoint2d WzDbHatch::seedPointAt(std::uint32_t index) const
{
    const WzDbHatchImpl* p = hatchRead(this);
    // The index is unsigned, so this one comparison covers the whole range: with 3 seed points, 0
    // to 2 pass.
    if (index >= p->m_seedPoints.length()) throw WzError(eInvalidIndex);
    return p->m_seedPoints[index];
}

void WzDbHatch::setHatchStyle(HatchStyle style)
{
    WzDbHatchImpl* p = hatchWrite(this);
    p->resetCaches();
    p->m_hatchStyle = std::int16_t(style);
}

// Going to type 1 and back to 0 does not restore the earlier pattern: the hatch stays a solid,
// predefined fill named "SOLID".
void WzDbHatch::setHatchObjectType(int type)
{
    WzDbHatchImpl* p = hatchWrite(this);
    p->m_gradientFill = type == 1 ? 1 : 0;
    if (type != 1) return;
    p->m_solidFill = 1;
    p->m_patternType = WzDbHatchImpl::kPreDefined;
    p->m_patternName = WzString(u"SOLID");
}

void WzDbHatch::setGradientName(const WzString& name)
{
    WzDbHatchImpl* p = hatchWrite(this);
    if (p->m_gradientFill == 0) throw WzError(eNotApplicable);
    p->m_gradientName = name;
    p->resetCaches();
}

void WzDbHatch::setGradientAngle(double angle)
{
    WzDbHatchImpl* p = hatchWrite(this);
    if (p->m_gradientFill == 0) throw WzError(eNotApplicable);
    // Gradient and pattern share one angle field, so patternAngle() returns this value too.
    p->m_patternAngle = angle;
    p->resetCaches();
}

void WzDbHatch::setGradientColors(std::uint32_t count, const WzCmColor* pColors, const double* pValues)
{
    // The order of the tests matters: count < 2 stops the evaluation before pValues[count - 1]
    // could wrap around for a count of 0. The end values are compared exactly, so 0.999 is
    // refused.
    if (count < 2 || !pColors || !pValues || pValues[0] != 0.0 || pValues[count - 1] != 1.0)
        throw WzError(eInvalidInput);
    // Reached only with valid end values: three colours ending at 1.0 give this error, three
    // ending at 0.9 give eInvalidInput above.
    if (count >= 3) throw WzError(eNotImplementedYet);
    if (!isGradient()) throw WzError(eNotApplicable);
    WzDbHatchImpl* p = hatchWrite(this);
    // Both lists are built in locals first, so a failure while copying leaves the stored values
    // and colours as they were.
    WzArray<double> values;
    WzArray<WzCmColor> colors;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        values.append(pValues[i]);
        colors.append(pColors[i]);
    }
    p->m_gradientValues = values;
    p->m_gradientColors = colors;
    p->resetCaches();
}

// Cuts at most one suffix, then tests what remains. "ANSI31,_O" has 9 characters, so the name
// becomes the first 6, "ANSI31", with outer set; a text of just ",_I" leaves an empty name.
WzHatchPatternNameParts parsePatternName(const WzString& text, int patternType)
{
    WzHatchPatternNameParts parts;
    parts.name = text;
    const int length = text.getLength();
    if (length >= 3)
    {
        const WzString tail = text.right(3);
        parts.ignoreIslands = tail == u",_I";
        parts.outer = tail == u",_O";
        if (parts.ignoreIslands || parts.outer) parts.name = text.left(length - 3);
    }
    // Tested on the shortened name and without regard to case, so "solid,_I" is a solid fill that
    // also ignores islands.
    parts.solid = parts.name.compareNoCase(WzString(u"SOLID")) == 0 || parts.name.compareNoCase(WzString(u"_SOLID")) == 0;
    if (parts.solid && patternType != WzDbHatchImpl::kPreDefined) throw WzError(eInvalidInput);
    return parts;
}

namespace
{
// Reader and writer of the background colour share this one name, so they address the same
// extended data.
const WzString& hatchBackgroundApp()
{
    static const WzString name(u"HATCHBACKGROUNDCOLOR");
    return name;
}
} // namespace

WzCmColor WzDbHatch::backgroundColor() const
{
    WzCmColor color;
    color.setColorMethod(WzCmEntityColor::kNone);
    const WzResBufPtr pChain = xData(hatchBackgroundApp());
    // The chain's first item is the application name, so the colour value is expected in the
    // second. A missing or differently typed item returns the colour with method kNone.
    WzResBufPtr p = pChain ? pChain->next() : WzResBufPtr();
    if (!p || p->typeCode() != 1071) return color;
    color.setColor(std::uint32_t(p->int32Value()));
    const WzResBufPtr pName = p->next();
    const WzResBufPtr pBook = pName ? pName->next() : WzResBufPtr();
    // Names are applied only when both strings are present; otherwise the packed value alone is
    // returned.
    if (pName && pBook && pName->typeCode() == 1000 && pBook->typeCode() == 1000)
        color.setNames(pName->stringValue(), pBook->stringValue());
    return color;
}

void WzDbHatch::setBackgroundColor(const WzCmColor& color)
{
    WzDbHatchImpl* p = hatchWrite(this);
    // The application name is registered before data is attached under it; a hatch that is in no
    // database skips this.
    if (p->m_pDatabase) p->m_pDatabase->registerAppName(hatchBackgroundApp());
    const WzResBufPtr pChain = WzResBuf::newStringBuffer(1001, hatchBackgroundApp());
    // The cast only changes the sign interpretation: 0xC2FF0000 is stored as -1023475712, and
    // backgroundColor() casts it back to the same bits.
    const WzResBufPtr pValue = WzResBuf::newInt32Buffer(1071, std::int32_t(color.color()));
    const WzResBufPtr pName = WzResBuf::newStringBuffer(1000, color.colorName());
    const WzResBufPtr pBook = WzResBuf::newStringBuffer(1000, color.bookName());
    pChain->setNextBuffer(pValue.get());
    pValue->setNextBuffer(pName.get());
    pName->setNextBuffer(pBook.get());
    setXData(pChain.get());
    // Only a hatch that is not solid has its strokes marked for rebuilding; the other caches are
    // kept.
    if (p->m_solidFill == 0) p->m_strokesValid = false;
}

WzGePoint2d WzDbHatch::patternOrigin() const
{
    // Without "ACAD" data the loop does not run and the origin falls through to (0, 0). The z of a
    // found point is dropped.
    for (WzResBufPtr p = xData(WzString(u"ACAD")); p; p = p->next())
        if (p->typeCode() == 1010)
        {
            double x = 0.0, y = 0.0, z = 0.0;
            p->point3dValue(x, y, z);
            return WzGePoint2d(x, y);
        }
    return WzGePoint2d(0.0, 0.0);
}

void WzDbHatch::gradientColorsRgb(std::uint32_t rgb[6]) const
{
    const WzDbHatchImpl* p = hatchRead(this);
    if (p->m_gradientColors.isEmpty()) throw WzError(eInvalidIndex);
    WzDbHatchImpl::colorRgb(p->m_gradientColors[0], rgb);
    // Checked only now, so with a single colour rgb[0] to rgb[2] may already be written when this
    // throws.
    if (p->m_gradientColors.length() < 2) throw WzError(eInvalidIndex);
    WzDbHatchImpl::colorRgb(p->m_gradientColors[1], rgb + 3);
}

WzResult WzDbHatch::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbHatchImpl* p = hatchRead(this);
    const WzGeVector3d n = p->m_normal;
    // The plane's point is the normal scaled by the elevation: normal (0, 0, 1) and elevation 5
    // give (0, 0, 5). The elevation equals the distance from the origin only while the normal has
    // unit length.
    plane = WzGePlane(WzGePoint3d(n.x * p->m_elevation, n.y * p->m_elevation, n.z * p->m_elevation), n);
    planarity = 1;
    return eOk;
}
