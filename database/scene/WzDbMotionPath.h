#pragma once
// A motion path: three referenced objects, two counts and a flag, read,
// kept and written as they are.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbMotionPathImpl;

class WzDbMotionPath : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbMotionPath)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbMotionPath> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // A class version other than 1 ends a read with 1 "Make me proxy". A DXF
    // record without the subclass marker reads nothing and succeeds; one whose
    // first group is not the version (90) ends with 67 "Invalid group code".
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbMotionPath(WzDbMotionPathImpl* pImpl) noexcept;
};

class WzDbMotionPathImpl : public WzDbObjectImpl
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    WzDbObjectId m_refs[3];
    std::int32_t m_counts[2] = {30, 30};
    bool m_bFlag = false;
};
