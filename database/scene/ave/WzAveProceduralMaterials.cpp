// The legacy procedural materials (granite, marble, wood) and the global
// material: their classes and the fields of their parameter blocks, in the
// blocks' order.

#include "database/scene/ave/WzAveGlobalMaterial.h"
#include "database/scene/ave/WzAveGraniteMaterial.h"
#include "database/scene/ave/WzAveMarbleMaterial.h"
#include "database/scene/ave/WzAveMaterialFiler.h"
#include "database/scene/ave/WzAveWoodMaterial.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS_CONS(WzAveGraniteMaterial, WzAveMaterial, &rxCreateCounted<WzAveGraniteMaterial>)
WZ_RX_DEFINE_MEMBERS_CONS(WzAveMarbleMaterial, WzAveMaterial, &rxCreateCounted<WzAveMarbleMaterial>)
WZ_RX_DEFINE_MEMBERS_CONS(WzAveWoodMaterial, WzAveMaterial, &rxCreateCounted<WzAveWoodMaterial>)
WZ_RX_DEFINE_MEMBERS_CONS(WzAveGlobalMaterial, WzAveMaterial, &rxCreateCounted<WzAveGlobalMaterial>)

namespace
{
// Creates through the class descriptor, not with the constructor. A class without a descriptor and
// a descriptor that makes nothing end in the same error, so the cast below does not meet a null
// object.
template <class T>
WzSmartPtr<T> aveProceduralCreate()
{
    const WzRxObjectPtr pNew = T::desc() ? T::desc()->createObject() : WzRxObjectPtr();
    if (!pNew) throw WzError(eNotInitializedYet);
    return checkedCast<T>(pNew.get());
}

// The materials keep colours as plain arrays while the filer deals in points; x, y and z become
// elements 0, 1 and 2, in 24 bytes of the block.
void aveReadPoint(WzAveMaterialFiler& filer, double (&rgb)[3])
{
    const WzGePoint3d p = filer.readPoint3d();
    rgb[0] = p.x, rgb[1] = p.y, rgb[2] = p.z;
}

void aveWritePoint(WzAveMaterialFiler& filer, const double (&rgb)[3])
{
    filer.writePoint3d(WzGePoint3d(rgb[0], rgb[1], rgb[2]));
}

// The length of the array decides how many reals are taken, so resizing a member passed here also
// changes the layout of the block.
template <std::size_t N>
void aveReadReals(WzAveMaterialFiler& filer, double (&values)[N])
{
    for (double& v : values) v = filer.readDouble();
}

template <std::size_t N>
void aveWriteReals(WzAveMaterialFiler& filer, const double (&values)[N])
{
    for (double v : values) filer.writeDouble(v);
}
} // namespace

WzSmartPtr<WzAveGraniteMaterial> WzAveGraniteMaterial::createObject()
{
    return aveProceduralCreate<WzAveGraniteMaterial>();
}
std::int32_t WzAveGraniteMaterial::materialKind() const { return 1; }
const char16_t* WzAveGraniteMaterial::parameterBlockName() const { return u"GRANITE"; }

// Fields are stored as they are read, and a short block throws midway with the earlier ones
// already replaced. With 40 bytes, the first colour and weight take 32, and the second colour
// fails after its first coordinate.
void WzAveGraniteMaterial::readParameterFields(WzAveMaterialFiler& filer)
{
    for (int i = 0; i < 4; ++i)
    {
        aveReadPoint(filer, m_colors[i]);
        m_weights[i] = filer.readDouble();
    }
    aveReadReals(filer, m_reals);
    aveReadReals(filer, m_scales);
    // Both integers are dropped, but reading them makes a block that lacks them count as too
    // short.
    filer.readInt32();
    filer.readInt32();
}

// Must follow the order of readParameterFields step by step, since nothing in the block marks
// where a field begins.
void WzAveGraniteMaterial::writeParameterFields(WzAveMaterialFiler& filer) const
{
    for (int i = 0; i < 4; ++i)
    {
        aveWritePoint(filer, m_colors[i]);
        filer.writeDouble(m_weights[i]);
    }
    aveWriteReals(filer, m_reals);
    aveWriteReals(filer, m_scales);
    // Constants, not the integers read before: a block that ended in 5 and 7 is written back
    // ending in 1 and 0.
    filer.writeInt32(1);
    filer.writeInt32(0);
}

WzSmartPtr<WzAveMarbleMaterial> WzAveMarbleMaterial::createObject()
{
    return aveProceduralCreate<WzAveMarbleMaterial>();
}
std::int32_t WzAveMarbleMaterial::materialKind() const { return 2; }
const char16_t* WzAveMarbleMaterial::parameterBlockName() const { return u"MARBLE"; }

void WzAveMarbleMaterial::readParameterFields(WzAveMaterialFiler& filer)
{
    aveReadPoint(filer, m_colorA);
    m_weightA = filer.readDouble();
    aveReadPoint(filer, m_colorB);
    m_weightB = filer.readDouble();
    m_value = filer.readInt32();
    // Not kept; the writer puts 0 in its place. It has to be read so that the scales start at the
    // right byte, 72 bytes into the block.
    filer.readInt32();
    aveReadReals(filer, m_scales);
    filer.readInt32();
    filer.readInt32();
}

void WzAveMarbleMaterial::writeParameterFields(WzAveMaterialFiler& filer) const
{
    aveWritePoint(filer, m_colorA);
    filer.writeDouble(m_weightA);
    aveWritePoint(filer, m_colorB);
    filer.writeDouble(m_weightB);
    filer.writeInt32(m_value);
    filer.writeInt32(0);
    aveWriteReals(filer, m_scales);
    filer.writeInt32(1);
    filer.writeInt32(0);
}

WzSmartPtr<WzAveWoodMaterial> WzAveWoodMaterial::createObject() { return aveProceduralCreate<WzAveWoodMaterial>(); }
std::int32_t WzAveWoodMaterial::materialKind() const { return 3; }
const char16_t* WzAveWoodMaterial::parameterBlockName() const { return u"WOOD"; }

void WzAveWoodMaterial::readParameterFields(WzAveMaterialFiler& filer)
{
    aveReadPoint(filer, m_colorA);
    m_weightA = filer.readDouble();
    aveReadPoint(filer, m_colorB);
    m_weightB = filer.readDouble();
    aveReadReals(filer, m_reals);
    // Three reals the renderer writes as 0 and never reads.
    double unused[3];
    // The values are thrown away, but the read moves the filer the 24 bytes on to the scales.
    aveReadReals(filer, unused);
    aveReadReals(filer, m_scales);
    filer.readInt32();
    filer.readInt32();
}

void WzAveWoodMaterial::writeParameterFields(WzAveMaterialFiler& filer) const
{
    aveWritePoint(filer, m_colorA);
    filer.writeDouble(m_weightA);
    aveWritePoint(filer, m_colorB);
    filer.writeDouble(m_weightB);
    aveWriteReals(filer, m_reals);
    // The braced list makes N three, the length of the array the reader discards; one zero fewer
    // would shift the scales by 8 bytes.
    aveWriteReals(filer, {0.0, 0.0, 0.0});
    aveWriteReals(filer, m_scales);
    // Wood ends in 0 and 1, where granite and marble end in 1 and 0.
    filer.writeInt32(0);
    filer.writeInt32(1);
}
