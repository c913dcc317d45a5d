#include "database/curves/WzDbHelix.h"

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/fileio/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/WzDwgVersion.h"

using namespace wzcurves;

// The helix parameters behind the spline part.
struct WzDbHelixParameters
{
    static constexpr std::uint32_t kRightHanded = 0x1;
    // Set by every read: the curve is the parameters' to rebuild.
    static constexpr std::uint32_t kRebuildFromParameters = 0x2;

    std::int32_t m_majorRelease = 27;
    std::int32_t m_maintenanceRelease = 1;
    WzGePoint3d m_axisBasePoint;
    WzGePoint3d m_startPoint;
    WzGeVector3d m_axisVector = WzGeVector3d(0.0, 0.0, 1.0);
    double m_radius = 1.0;
    double m_turns = 1.0;
    double m_turnHeight = 1.0;
    std::uint8_t m_constraint = 0;
    std::uint32_t m_helixFlags = kRightHanded;

    bool parametersFinite() const
    {
        return isFinite(m_axisBasePoint) && isFinite(m_startPoint) && isFinite(m_axisVector) && isFinite(m_radius) &&
               isFinite(m_turns) && isFinite(m_turnHeight);
    }
};

class WzDbHelixImpl : public WzDbSplineImpl, public WzDbHelixParameters
{
};

WZ_DB_DEFINE_MEMBERS(WzDbHelix, WzDbSpline, AcDbHelix)
WZ_DB_DEFINE_CREATOR(AcDbHelix, &WzDbHelix::pseudoConstructor)

WzDbHelix::WzDbHelix(WzDbHelixImpl* pImpl) noexcept : WzDbSpline(pImpl) {}
WzDbHelix::WzDbHelix() : WzDbHelix(new WzDbHelixImpl()) {}
WzSmartPtr<WzDbHelix> WzDbHelix::createObject() { return wzCreateObjectWithImpl<WzDbHelix, WzDbHelixImpl>(); }
WzRxObjectPtr WzDbHelix::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
WzDbHelixImpl* helixRead(const WzDbHelix* p) { return readable<WzDbHelixImpl>(p); }
WzDbHelixImpl* helixWrite(const WzDbHelix* p) { return writable<WzDbHelixImpl>(p); }
} // namespace

WzGePoint3d WzDbHelix::axisPoint() const { return helixRead(this)->m_axisBasePoint; }
WzGePoint3d WzDbHelix::startPoint() const { return helixRead(this)->m_startPoint; }
WzGeVector3d WzDbHelix::axisVector() const { return helixRead(this)->m_axisVector; }
double WzDbHelix::radius() const { return helixRead(this)->m_radius; }
double WzDbHelix::turns() const { return helixRead(this)->m_turns; }
double WzDbHelix::turnHeight() const { return helixRead(this)->m_turnHeight; }
bool WzDbHelix::isRightHanded() const { return (helixRead(this)->m_helixFlags & WzDbHelixParameters::kRightHanded) != 0; }
std::uint8_t WzDbHelix::constraint() const { return helixRead(this)->m_constraint; }

void WzDbHelix::copyContentsFrom(const WzRxObject* pSource)
{
    WzDbSpline::copyContentsFrom(pSource);
    const auto* pHelix = dynamic_cast<const WzDbHelix*>(pSource);
    if (!pHelix) return;
    WzDbHelixImpl* p = helixWrite(this);
    const WzDbHelixImpl* s = helixRead(pHelix);
    static_cast<WzDbHelixParameters&>(*p) = static_cast<const WzDbHelixParameters&>(*s);
}

// --- filing ----------------------------------------------------------------------------------

WzResult WzDbHelix::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbSpline::readDwgFields(pFiler);
    if (result != eOk) return result;
    auto* p = static_cast<WzDbHelixImpl*>(WzDbObjectImpl::getImpl(this));
    WzDbHelixParameters read;
    read.m_majorRelease = pFiler->readInt32();
    read.m_maintenanceRelease = pFiler->readInt32();
    read.m_axisBasePoint = pFiler->readPoint3d();
    read.m_startPoint = pFiler->readPoint3d();
    read.m_axisVector = pFiler->readVector3d();
    read.m_radius = pFiler->readDouble();
    read.m_turns = pFiler->readDouble();
    read.m_turnHeight = pFiler->readDouble();
    const bool rightHanded = pFiler->readBool();
    read.m_constraint = pFiler->readUInt8();
    requireFinite(read.parametersFinite());
    static_cast<WzDbHelixParameters&>(*p) = read;
    p->m_helixFlags = (rightHanded ? WzDbHelixParameters::kRightHanded : 0u) | WzDbHelixParameters::kRebuildFromParameters;
    return eOk;
}

void WzDbHelix::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbSpline::writeDwgFields(pFiler);
    const WzDbHelixImpl* p = helixRead(this);
    pFiler->writeInt32(p->m_majorRelease);
    pFiler->writeInt32(p->m_maintenanceRelease);
    pFiler->writePoint3d(p->m_axisBasePoint);
    pFiler->writePoint3d(p->m_startPoint);
    pFiler->writeVector3d(p->m_axisVector);
    pFiler->writeDouble(p->m_radius);
    pFiler->writeDouble(p->m_turns);
    pFiler->writeDouble(p->m_turnHeight);
    pFiler->writeBool((p->m_helixFlags & WzDbHelixParameters::kRightHanded) != 0);
    pFiler->writeUInt8(p->m_constraint);
}

WzResult WzDbHelix::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbSpline::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbHelix"))) return eOk;
    auto* p = static_cast<WzDbHelixImpl*>(WzDbObjectImpl::getImpl(this));
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 10: p->m_axisBasePoint = pFiler->readPoint3d(); break;
        case 11: p->m_startPoint = pFiler->readPoint3d(); break;
        case 12: p->m_axisVector = pFiler->readVector3d(); break;
        case 40: p->m_radius = pFiler->readDouble(); break;
        case 41: p->m_turns = pFiler->readDouble(); break;
        case 42: p->m_turnHeight = pFiler->readDouble(); break;
        case 90: p->m_majorRelease = pFiler->readInt32(); break;
        case 91: p->m_maintenanceRelease = pFiler->readInt32(); break;
        case 280: p->m_constraint = pFiler->readUInt8(); break;
        case 290:
            if (pFiler->readBool())
                p->m_helixFlags |= WzDbHelixParameters::kRightHanded;
            else
                p->m_helixFlags &= ~WzDbHelixParameters::kRightHanded;
            break;
        default: break;
        }
    }
    if (!p->parametersFinite()) return eObjectImproperlyRead;
    // The spline groups read before stay the curve.
    p->m_helixFlags |= WzDbHelixParameters::kRebuildFromParameters;
    return eOk;
}

void WzDbHelix::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbSpline::writeDxfFields(pFiler);
    if (before(pFiler->fileVersion(), WzDwgVersion::R13)) return;
    const WzDbHelixImpl* p = helixRead(this);
    pFiler->writeSubclassMarker(WzString(u"AcDbHelix"));
    pFiler->writeInt32(90, p->m_majorRelease);
    pFiler->writeInt32(91, p->m_maintenanceRelease);
    pFiler->writePoint3d(10, p->m_axisBasePoint);
    pFiler->writePoint3d(11, p->m_startPoint);
    pFiler->writeVector3d(12, p->m_axisVector);
    pFiler->writeDouble(40, p->m_radius);
    pFiler->writeDouble(41, p->m_turns);
    pFiler->writeDouble(42, p->m_turnHeight);
    pFiler->writeBool(290, (p->m_helixFlags & WzDbHelixParameters::kRightHanded) != 0);
    pFiler->writeUInt8(280, p->m_constraint);
}
