#pragma once
// The shared steps of cloning between drawings: the first pairs that map one
// drawing's standard objects onto another's, the owner pass and translation
// that end every clone, and the numbered names arriving scales take.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbIdMapping;
class WzDbIdMappingImpl;

// Pairs the standard objects of the mapping's source with the destination's
// (not cloned, owner settled): the tables, layer "0" and "Defpoints", the
// model and paper space blocks (paper space not in context 11), the standard
// linetypes, RegApp "ACAD", the named objects dictionary and its standard
// dictionaries. Nothing when the destination is none or the source, or when
// the source drawing itself is mapped as cloned; 122 without source.
// fixedOnly pairs what binding an external drawing shares with its host, in
// that order: the tables, layer "0" and "Defpoints", the standard linetypes
// and the named objects dictionary.
void wzMapStandardObjects(WzDbIdMappingImpl& mapping, bool fixedOnly = false);
// After a bind's translation: forgets the pairs of the fixed objects the
// external drawing keeps for itself (its tables, the standard linetypes and
// the named objects dictionary), so that they go on standing for themselves.
// Layer "0" and "Defpoints" stay paired. 122 without source.
void wzUnmapFixedObjects(WzDbIdMappingImpl& mapping);

// The owner pass: every clone not yet placed goes into its owner's clone (or
// its owner, when that is in the destination). A clone whose owner has no
// place is left out of the mapping and collected in pUnplaced; 187 for an
// owner outside the destination.
void wzTranslateOwners(WzDbIdMapping& mapping, WzArray<WzDbObjectPtr>* pUnplaced);
// The owner pass, then the translation of every clone's ids; the clones
// that found no place are removed (what they own is left without owner).
void wzTranslateIdMapping(WzDbIdMappingImpl& mapping);

// The candidate name of an arriving scale: for an external reference
// "B_XREF" (counter below 2) or "B_XREF(n)"; otherwise B (below 2) or
// "B_(n-1)".
WzString wzMakeNumberedName(const WzString& base, bool xref, std::int32_t counter);
// Splits base + suffix + "(" digits ")" or base + suffix (bracketed), or base
// + suffix + digits (plain). False, with the whole name as base, when the
// name has neither form, the base would be empty, or the number has more
// than nine digits.
bool wzSplitNumberedName(const WzString& name, const WzString& suffix, bool bracketed, WzString& base,
                         WzString& digits);
