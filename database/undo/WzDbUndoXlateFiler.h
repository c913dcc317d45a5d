#pragma once
// The id translation filer of undo: re-files an object with every id it reads
// back replaced through a map (an id without an entry stays as it is). The
// undo of a check-in's identity exchange puts back the references it moved.

#include <map>

#include "database/filing/WzFlatFiler.h"

class WzDbObject;

// Writes the object whole through the filer and reads it back, recording no
// undo for the read-back (the caller records its own) and keeping the
// object's graphics-changed mark as it was; a failed read throws.
void wzRefileWithoutUndo(WzDbDwgFilerWithStreamBuf& filer, WzDbObject* pObject);

class WzDbUndoXlateFiler : public WzDbDwgFilerWithStreamBuf
{
public:
    explicit WzDbUndoXlateFiler(WzDbDatabase* pDb) : WzDbDwgFilerWithStreamBuf(nullptr, pDb) {}
    Kind kind() const override { return IdTranslationFiler; }

    // Ids read back as `from` become `to`; a later pair of the same id wins.
    void addPair(const WzDbObjectId& from, const WzDbObjectId& to) { m_map[from] = to; }
    // The pairs in ascending order of the id translated.
    const std::map<WzDbObjectId, WzDbObjectId>& pairs() const noexcept { return m_map; }

    // Writes the object whole and reads it back through the map. Extended
    // data does not travel through a filer of this kind; the object's
    // graphics-changed mark stays as it was.
    void translateObject(WzDbObject* pObject);

    WzDbObjectId readSoftOwnershipId() override { return translate(WzDbDwgFilerWithStreamBuf::readSoftOwnershipId()); }
    WzDbObjectId readHardOwnershipId() override { return translate(WzDbDwgFilerWithStreamBuf::readHardOwnershipId()); }
    WzDbObjectId readHardPointerId() override { return translate(WzDbDwgFilerWithStreamBuf::readHardPointerId()); }
    WzDbObjectId readSoftPointerId() override { return translate(WzDbDwgFilerWithStreamBuf::readSoftPointerId()); }

private:
    WzDbObjectId translate(const WzDbObjectId& id) const
    {
        const auto it = m_map.find(id);
        return it == m_map.end() ? id : it->second;
    }

    std::map<WzDbObjectId, WzDbObjectId> m_map;
};
