#pragma once
// The field of a multiline attribute across its split form: before a split
// it waits under "MATT_ATTR_FIELDS" without evaluating, the lines get the
// pieces of its code as fields of their own, and the reassembly makes one
// field of the whole value again.

#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzDbMText;
class WzDbText;

namespace wzattribute
{
// The "TEXT" field of the object (evaluation option 0 for it and its
// children) moves to "MATT_ATTR_FIELDS"; a field there before is replaced.
void setTextFieldAside(WzDbText* pText);
// The code of the field set aside is cut at each "\P": piece k goes to line
// k (0 the object itself, then the ids in order). A piece holding index
// markers gets a text field of its own (option 63) under "TEXT", with
// copies of the children it names renumbered from 0. Lines beyond the
// pieces are erased and leave the ids; the last line left, when it holds a
// field, shows the field's text. Nothing happens without such a field.
void distributeSplitFields(WzDbText* pText, std::vector<WzDbObjectId>& lineIds);
// After the lines are joined: the code of the object's field and of each
// line's field (their markers renumbered and their children copied to the
// first of them) or the line's text, joined by "\P". When it equals the code
// set aside, that field is "TEXT" again with the evaluation option of the
// object's own field; otherwise the first field met takes the joined code
// and evaluates (63). "MATT_ATTR_FIELDS" goes either way; the embedded text
// takes the object's "TEXT" field. firstLine is the object's text as read.
void mergeSplitFields(WzDbText* pText, WzDbMText* pMText, const std::vector<WzDbObjectId>& lineIds,
                      const WzString& firstLine);
} // namespace wzattribute
