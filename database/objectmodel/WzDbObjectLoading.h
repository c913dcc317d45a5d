#pragma once
// The operations on objects that only the readers of drawing files need:
// they make objects outside the usual open and close, so they set what a
// read leaves (closed, not new, extended data, proxy graphics, owner) without
// the notifications, undo or open checks of the public setters.

#include <cstdint>

#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDwgFiler;
class WzDbObject;

class WzDbObjectLoading
{
public:
    // As after a file read: not open and no longer new; with `unchanged`
    // also neither modified nor with changed extended data.
    static void closeAsRead(WzDbObject* pObject, bool unchanged = false) noexcept;

    // The extended data at the start of a DWG record, and their removal when
    // the rest of the record fails.
    static void readXDataDwg(WzDbObject* pObject, WzDbDwgFiler* pFiler);
    static void deleteXData(WzDbObject* pObject) noexcept;

    // Whether the object's record keeps the proxy graphics of its file record
    // (entities do), and storage for that many bytes of them.
    static bool holdsGraphics(const WzDbObject* pObject) noexcept;
    static std::uint8_t* setGraphicsDataSize(WzDbObject* pObject, std::uint32_t byteCount);
    // An entity standing in for another takes its proxy graphics and its
    // place in the entity chain of its block (files before 2004 walk it).
    // Nothing unless both are entities.
    static void takeGraphicsAndLinks(WzDbObject* pTo, const WzDbObject* pFrom);

    // Whether the object is a region, body or solid that holds no model yet,
    // and the model it keeps as the file stored it (SAT or SAB bytes) until
    // the modeler makes a body of it.
    static bool awaitsModelData(const WzDbObject* pObject) noexcept;
    static void setModelData(WzDbObject* pObject, const WzStreamBufPtr& pData);

    // Erased or not, without notification or undo.
    static void setErasedRaw(WzDbObject* pObject, bool erased) noexcept;
    // The id and the owner as stored, whether or not the object is open.
    static WzDbObjectId objectIdRaw(const WzDbObject* pObject) noexcept;
    static WzDbObjectId ownerIdRaw(const WzDbObject* pObject) noexcept;
    static void setOwnerIdRaw(WzDbObject* pObject, const WzDbObjectId& ownerId);
};
