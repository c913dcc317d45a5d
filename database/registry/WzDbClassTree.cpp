#include "database/registry/WzDbClassTree.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTreeImpl.h"

// --- descriptors, class queries and constructors ------------------------------

#define WZ_DB_GLUE(Class, Row)
#define WZ_DB_TREE(Class, Base, RtParent, Row, Rec)          \
    WZ_DB_DEFINE_MEMBERS(Class, RtParent, Row)              \
    Class::Class(Rec* pImpl) noexcept : Base(pImpl) {}
#define WZ_DB_TREE_ALLOC(Class, Base, RtParent, Row, Rec, Alloc) \
    WZ_DB_TREE(Class, Base, RtParent, Row, Rec)                 \
    Class::Class() : Class(static_cast<Rec*>(new Alloc())) {}
#define WZ_DB_TREE_FILED(Class, Base, RtParent, Row, Rec) WZ_DB_TREE(Class, Base, RtParent, Row, Rec)
#include "database/registry/WzDbClassTree.def"
#undef WZ_DB_TREE
#undef WZ_DB_TREE_ALLOC
#undef WZ_DB_TREE_FILED
#undef WZ_DB_GLUE

WZ_DB_DEFINE_MEMBERS(WzDbVXTableRecord, WzDbSymbolTableRecord, AcDbVXTableRecord)

// The allocating constructors of classes declared with the entity classes.
WzDbEntity::WzDbEntity() : WzDbEntity(new WzDbEntityImpl()) {}

WzDbVXTableRecord::WzDbVXTableRecord(WzDbSymbolTableRecordImpl* pImpl) noexcept : WzDbSymbolTableRecord(pImpl) {}

// --- creation: one block holding the interface and its record -----------------------

#define WZ_DB_GLUE(Class, Row) WZ_DB_DEFINE_CREATOR(Row, (&wzCreateObjectWithImpl<Class, Class##Impl>))
#define WZ_DB_TREE(Class, Base, RtParent, Row, Rec)
#define WZ_DB_TREE_ALLOC(Class, Base, RtParent, Row, Rec, Alloc)
#define WZ_DB_TREE_FILED(Class, Base, RtParent, Row, Rec)
#include "database/registry/WzDbClassTree.def"
#undef WZ_DB_TREE
#undef WZ_DB_TREE_ALLOC
#undef WZ_DB_TREE_FILED
#undef WZ_DB_GLUE
