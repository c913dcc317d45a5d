#pragma once
// The database interface classes of the class tree (WzDbClassTree.def). An
// interface holds nothing but its implementation link (WzDbVXTableRecord
// also holds two ids); each has a constructor taking its implementation
// record, which the pairing of an interface with its record
// (WzObjectWithImpl) and classes built on it elsewhere call. Descriptors come
// from the class table rows.

#include "database/entities/WzDbEntityClasses.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbShape.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/hatch/WzDbHatch.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/symboltables/WzDbUCSTableRecord.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"


#define WZ_DB_TREE(Class, Base, RtParent, Row, Rec)     \
    class Class : public Base                          \
    {                                                  \
        WZ_RX_DECLARE_MEMBERS(Class)                   \
    protected:                                         \
        explicit Class(Rec* pImpl) noexcept;           \
    };                                                 \
    using Class##Ptr = WzSmartPtr<Class>;
#define WZ_DB_TREE_ALLOC(Class, Base, RtParent, Row, Rec, Alloc) \
    class Class : public Base                                   \
    {                                                           \
        WZ_RX_DECLARE_MEMBERS(Class)                            \
        /* An object owning a record of its own. */             \
        Class();                                                \
                                                                \
    protected:                                                  \
        explicit Class(Rec* pImpl) noexcept;                    \
    };                                                          \
    using Class##Ptr = WzSmartPtr<Class>;
#define WZ_DB_TREE_FILED(Class, Base, RtParent, Row, Rec) \
    class Class : public Base                            \
    {                                                    \
        WZ_RX_DECLARE_MEMBERS(Class)                     \
        WZ_DB_FILES_OWN_STATE(Base)                      \
    protected:                                           \
        explicit Class(Rec* pImpl) noexcept;             \
    };                                                   \
    using Class##Ptr = WzSmartPtr<Class>;
#define WZ_DB_GLUE(Class, Row)
#include "database/registry/WzDbClassTree.def"
#undef WZ_DB_TREE
#undef WZ_DB_TREE_ALLOC
#undef WZ_DB_TREE_FILED
#undef WZ_DB_GLUE

class WzDbVXTableRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbVXTableRecord)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTableRecord)

    bool isViewportOn() const;
    void setViewportOn(bool on);

    // The ids the record files as DXF 338 (the viewport entity) and 348 (the
    // next record in layout order); null at construction.
    WzDbObjectId m_id338;
    WzDbObjectId m_id348;

protected:
    explicit WzDbVXTableRecord(WzDbSymbolTableRecordImpl* pImpl) noexcept;
};
using WzDbVXTableRecordPtr = WzSmartPtr<WzDbVXTableRecord>;

// Creation functions of the classes that the glue makes as one block: a new
// object with one reference (owned by the result), open for write and newly
// created. An allocation failure throws std::bad_alloc; a record whose
// constructor throws leaves nothing allocated.
#define WZ_DB_TREE(Class, Base, RtParent, Row, Rec)
#define WZ_DB_TREE_ALLOC(Class, Base, RtParent, Row, Rec, Alloc)
#define WZ_DB_TREE_FILED(Class, Base, RtParent, Row, Rec)
#define WZ_DB_GLUE(Class, Row) WzRxObjectPtr wzDbCreate_##Row();
#include "database/registry/WzDbClassTree.def"
#undef WZ_DB_TREE
#undef WZ_DB_TREE_ALLOC
#undef WZ_DB_TREE_FILED
#undef WZ_DB_GLUE
