#pragma once
// The "ACAD_XREC_ROUNDTRIP" xrecord of an object's extension dictionary, as
// the load conversions of the view records take their entries out of it:
// opened for write when present, and afterwards left with what remains, or
// erased (with an extension dictionary left empty) when nothing does.

#include "database/objects/WzDbXrecord.h"
#include "runtime/values/WzResBuf.h"

class WzDbObject;

class RoundTripXrecord
{
public:
    explicit RoundTripXrecord(WzDbObject* pObject);
    bool isOpen() const noexcept { return m_pXrecord != nullptr; }
    // The xrecord's data (null when empty or unreadable).
    WzResBufPtr chain() const;
    // An iterator over the xrecord's data, for a step that only reads its
    // entries; null when there is no xrecord or an item is malformed (where
    // chain() answers null too).
    WzDbXrecordIteratorPtr items() const;
    // Stores what remains, or erases the xrecord when nothing does.
    void finish(const WzResBufPtr& remaining);

private:
    WzDbObject* m_pObject;
    WzDbXrecordPtr m_pXrecord;
};

// A malformed round-trip entry was cut out: reported to the host's warnings
// (68 "Invalid ResBuf"), the load goes on.
void reportRoundTripCut(const WzDbObject* pObject, const WzString& entry);

// The first group 102 item of the chain whose text is the entry's name, and
// the item before it (null when it is the head); null when there is none.
WzResBufPtr findRoundTripEntry(const WzResBufPtr& head, const WzString& name, WzResBufPtr& before);
