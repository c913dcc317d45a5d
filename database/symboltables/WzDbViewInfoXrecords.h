#pragma once
// Small associations kept in xrecords of an object's extension dictionary:
// the view-info record that ties a named view to another object (a layout),
// and the annotation scale an object remembers under a key of its own,
// resolved against the database's annotation-scale collection.

#include "database/annotation/WzDbObjectContext.h"
#include "database/objects/WzDbXrecord.h"

class WzDbScale;

// The "ADSK_XREC_VTRVIEWINFO" xrecord; with create, made (dictionary too)
// when missing, and an empty one gets 290, 292, 293, 294 all false.
WzDbXrecordPtr viewInfoXrecord(WzDbObject* pObject, bool create);
// The id of the first 330 item of the view-info xrecord; null without
// database or xrecord, when a 293 item comes first, or without 330 item.
WzDbObjectId viewInfoLinkedId(const WzDbObject* pView);
// The scale named by the last 340 item (that names a scale) of the xrecord
// under the key, as a context of the annotation-scale collection; without
// one, the collection's unit scale ("1:1" when none), else its current
// context, else its first. Null without database or collection.
WzDbAnnotationScalePtr annotationScaleFromXrecord(const WzDbObject* pObject, const WzString& key);
// The first entry of the scale list that is a unit scale; null for none.
WzSmartPtr<WzDbScale> firstUnitScale(WzDbDatabase* pDb);
