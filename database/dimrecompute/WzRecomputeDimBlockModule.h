#pragma once
// The module "RecomputeDimBlock": when initialised it attaches the recompute
// protocol to the dimension kinds that have a recomputor (aligned, rotated,
// angular of both kinds, arc-length, ordinate, radial, diametric and jogged
// radial); a kind without one keeps the block it was loaded with. It also
// gives the multileader class its break recompute ("WzDbMLeaderRecomputePE").
// Detaching gives every class back what it had.

#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimrecompute/WzMLeaderBreakRecompute.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/text/WzString.h"

class WzDbDimStyleTableRecord;
class WzDbObjectId;

// What the kinds' extensions share: the measurement update, the rebuild and
// the formatting; each kind only makes its own recomputor. The extensions
// live as long as the module: references change nothing.
class WzDbDimRecomputePEImpl : public WzDbDimensionRecomputePE
{
public:
    void addReference() override {}
    void releaseReference() override {}
    void updateMeasurement(WzDbDimension* pDimension) const override;
    // Abandoned on an error of the geometry steps: the block keeps its
    // contents and the host hears of it with the dimension's id.
    void rebuildDimBlock(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) const override;
    void formatMeasurement(WzDbDimension* pDimension, WzString& text, double value,
                           const WzString& textTemplate) const override;

private:
    // The measurement field of a rebuilt block: the text takes a copy of the
    // dimension's field "TEXT" (and copies of its children) whose code is
    // the measurement formatted with the field's own code as template.
    // Errors are thrown.
    void setMeasurementField(WzDbDimension* pDimension, const WzDbObjectId& textId, double measurement) const;
};

class WzDbAlignedDimRecomputePEImpl : public WzDbDimRecomputePEImpl
{
public:
    WzDimRecomputor* createRecomputor() const override;
};

class WzDbRotatedDimRecomputePEImpl : public WzDbDimRecomputePEImpl
{
public:
    WzDimRecomputor* createRecomputor() const override;
};

class WzDb3PointAngularDimRecomputePEImpl : public WzDbDimRecomputePEImpl
{
public:
    WzDimRecomputor* createRecomputor() const override;
};

class WzDb2LineAngularDimRecomputePEImpl : public WzDbDimRecomputePEImpl
{
public:
    WzDimRecomputor* createRecomputor() const override;
};

class WzDbOrdinateDimRecomputePEImpl : public WzDbDimRecomputePEImpl
{
public:
    WzDimRecomputor* createRecomputor() const override;
};

class WzDbArcDimRecomputePEImpl : public WzDbDimRecomputePEImpl
{
public:
    WzDimRecomputor* createRecomputor() const override;
};

class WzDbRadialDimRecomputePEImpl : public WzDbDimRecomputePEImpl
{
public:
    WzDimRecomputor* createRecomputor() const override;
};

class WzDbDiametricDimRecomputePEImpl : public WzDbDimRecomputePEImpl
{
public:
    WzDimRecomputor* createRecomputor() const override;
};

class WzDbRadialDimLargeRecomputePEImpl : public WzDbDimRecomputePEImpl
{
public:
    WzDimRecomputor* createRecomputor() const override;
};

class WzRecomputeDimBlockModule : public WzRxModule
{
public:
    static constexpr const char16_t* kModuleName = u"RecomputeDimBlock";

    // 255 "Not initialized yet" while the dimension class is not registered.
    void initApp() override;
    void uninitApp() override;

private:
    WzDbAlignedDimRecomputePEImpl m_aligned;
    WzDbRotatedDimRecomputePEImpl m_rotated;
    WzDb3PointAngularDimRecomputePEImpl m_angular3Point;
    WzDb2LineAngularDimRecomputePEImpl m_angular2Line;
    WzDbOrdinateDimRecomputePEImpl m_ordinate;
    WzDbArcDimRecomputePEImpl m_arcLength;
    WzDbRadialDimRecomputePEImpl m_radial;
    WzDbDiametricDimRecomputePEImpl m_diametric;
    WzDbRadialDimLargeRecomputePEImpl m_radialLarge;
    WzDbMLeaderRecomputePEImpl m_mleader;
    bool m_attached = false;
};

// The entry function of the static module table.
WzRxModule* wzRecomputeDimBlockModuleEntry(const WzString& moduleName);
// Loads (and initialises) the module once; null when the runtime is not
// running or the module cannot start.
WzRxModule* wzLoadRecomputeDimBlockModule();
void wzUnloadRecomputeDimBlockModule();

// Replaces, in the effective style of a rebuild, every value that no
// setter would accept (not finite, out of range) by its default; answers how
// many were replaced.
int wzSanitizeRebuildStyle(WzDbDimStyleTableRecord* pStyle, bool metric);
