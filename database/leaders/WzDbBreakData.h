#pragma once
// The breaks of a dimension's (or multileader's) lines where other objects
// cross them: the break point references, in file order. It lives in the
// annotation's extension dictionary under "ACAD_BREAKDATA"; the block
// rebuild of a dimension reads it to cut the gaps.

#include <cstdint>

#include "database/leaders/WzDbBreakPointRef.h"
#include "runtime/objects/WzArray.h"

class WzDbBreakDataImpl;
class WzGeMatrix3d;

class WzDbBreakData : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBreakData)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbBreakData> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzDbObjectId dimensionId() const;
    void setDimensionId(const WzDbObjectId& id);
    // A copy of the list: the references themselves are shared.
    WzArray<WzDbBreakPointRefPtr> breakPointRefs() const;
    void setBreakPointRefs(const WzArray<WzDbBreakPointRefPtr>& refs);
    // 1 after a break cycle was found, else 0.
    std::int32_t cycleGuard() const;

    // The static breaks' points follow their annotation's transform.
    void transformStaticBreaks(const WzGeMatrix3d& xform);

    // As a reactor of the objects it watches (nothing without an annotation,
    // while a file is read, while dependent updates are suppressed or while
    // the object is undone): erasing or un-erasing one drops the first
    // reference naming it and tells the watcher; a changed one is checked
    // for a break cycle first when it is a dimension (a cycle found swallows
    // the next notice from a dimension) and then told to the watcher.
    void onErase(const WzDbObject* pObject, bool erased) override;
    void onModify(const WzDbObject* pObject) override;

    // A break data that names no dimension that opens is reported and erased
    // when fixing.
    void audit(WzAuditInfo* pAuditInfo) override;

    // A reference count the record cannot hold is refused (83); a reference
    // whose read fails ends the read with its code. In DXF the references
    // follow the count, each from its marker: one without it ends the list.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbBreakData(WzDbBreakDataImpl* pImpl) noexcept;
};
using WzDbBreakDataPtr = WzSmartPtr<WzDbBreakData>;

// The break data in the extension dictionary of an annotation (open for
// read), null when it has none or the entry is no break data.
WzDbBreakDataPtr breakDataOf(const WzDbObject* pAnnotation);
