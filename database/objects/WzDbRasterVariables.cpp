/*
 * Holds the drawing-wide raster image settings and gives access to them. Getters and setters first
 * pass the open-state check, then work on the implementation record that rasterImpl reaches.
 * openRasterVariables finds the settings object of a database or has it made, with
 * prepareRasterVariables filling in the image units from INSUNITS. Reading and writing go through
 * the field rows and the filing record that the last line ties to the class.
 */
#include "database/objects/WzDbRasterVariables.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbNamedSettingsObject.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbRasterVariables, WzDbObject, AcDbRasterVariables)
WZ_DB_DEFINE_CREATOR(AcDbRasterVariables, &WzDbRasterVariables::pseudoConstructor)

namespace
{
WzDbRasterVariablesImpl* rasterImpl(const WzDbRasterVariables* p)
{
    return static_cast<WzDbRasterVariablesImpl*>(WzDbObjectImpl::getImpl(p));
}

// The rows of WzDbRasterVariables.fields.def as one visit.
#define WZ_ROWS RasterVariablesFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbRasterVariables.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// Writes the record directly instead of calling setImageUnits, so the setter's write-open step
// does not run on the object being made.
void prepareRasterVariables(WzDbObject* pObject, WzDbDatabase* pDb)
{
    rasterImpl(static_cast<WzDbRasterVariables*>(pObject))->m_imageUnits =
        std::int16_t(WzDbRasterVariables::imageUnitsOfInsUnits(int(pDb->getINSUNITS())));
}
} // namespace

WzDbRasterVariables::WzDbRasterVariables(WzDbRasterVariablesImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbRasterVariables> WzDbRasterVariables::createObject()
{
    return wzCreateObjectWithImpl<WzDbRasterVariables, WzDbRasterVariablesImpl>();
}

WzRxObjectPtr WzDbRasterVariables::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

int WzDbRasterVariables::imageFrame() const
{
    requireReadOpen();
    return rasterImpl(this)->m_imageFrame;
}

// Refuses -1 before the write-open step, so a refused call leaves the object as it was.
void WzDbRasterVariables::setImageFrame(int value)
{
    if (value == -1) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    rasterImpl(this)->m_imageFrame = std::int16_t(value);
}

int WzDbRasterVariables::imageQuality() const
{
    requireReadOpen();
    return rasterImpl(this)->m_imageQuality;
}

void WzDbRasterVariables::setImageQuality(int value)
{
    requireWriteOpen(true, true);
    rasterImpl(this)->m_imageQuality = std::int16_t(value);
}

int WzDbRasterVariables::imageUnits() const
{
    requireReadOpen();
    return rasterImpl(this)->m_imageUnits;
}

void WzDbRasterVariables::setImageUnits(int value)
{
    requireWriteOpen(true, true);
    rasterImpl(this)->m_imageUnits = std::int16_t(value);
}

int WzDbRasterVariables::imageUnitsOfInsUnits(int insUnits) noexcept
{
    // Indexed by the INSUNITS value: 4 gives 1 (millimetre) and 10 gives 7. Slot 0 only fills the
    // place before 1, as the test below starts at 1. Values 11 to 20 have the same number in both
    // lists; others, such as 0, 21 or a negative one, give 0 (none).
    static const int kLow[] = {0, 5, 6, 8, 1, 2, 3, 4, 9, 10, 7};
    if (insUnits >= 1 && insUnits <= 10) return kLow[insUnits];
    if (insUnits >= 11 && insUnits <= 20) return insUnits;
    return 0;
}

WzDbRasterVariablesPtr WzDbRasterVariables::openRasterVariables(WzDbDatabase* pDb, int mode)
{
    const WzDbObjectPtr p = openNamedSettingsObject(pDb, WzString(u"ACAD_IMAGE_VARS"), mode, desc(), true, true,
                                                    &prepareRasterVariables);
    // A null answer is passed on as null; the cast is made only when there is an object.
    return p ? checkedCast<WzDbRasterVariables>(p.get()) : nullptr;
}

const WzRxClass* WzDbRasterVariables::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

namespace
{
// The raster settings' filing for their entry points (WzDbFiledClass.h).
struct RasterVariablesFiledClass
{
    using Impl = WzDbRasterVariablesImpl;
    using Rows = RasterVariablesFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbRasterVariables";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
};
} // namespace

WZ_FILED_OBJECT(WzDbRasterVariables, WzDbObject, RasterVariablesFiledClass)
