#pragma once
// The materials dictionary and its default materials: what the database's
// default-materials hook does, and the materials' after-load step.

class WzDbDatabase;

// The materials dictionary of a new drawing with "ByLayer", "ByBlock" and
// "Global" in grey; ByLayer becomes the current material. Throws what
// opening the dictionaries throws.
void wzCreateDefaultMaterials(WzDbDatabase* pDb);
// The materials dictionary and the three default materials of a read
// drawing: what is missing is made (black), what exists is kept; the
// database keeps their ids. An entry of another class throws
// WzError_NotThatKindOfClass.
void wzEnsureDefaultMaterials(WzDbDatabase* pDb);

// Makes the default materials of a database: a new drawing without
// materials dictionary gets it with the grey defaults, a drawing with one or
// being read gets what is missing. Failures are reported to the host (the
// ids stay null), never thrown.
void wzDbDefaultMaterialsHook(WzDbDatabase* pDb);

// After a drawing was read: every material of the materials dictionary
// takes back the data kept for older versions, then the dictionary and the
// three default materials are made where missing. A materials entry that is
// not a dictionary is reported and leaves the three ids null.
void wzRestoreMaterialsAfterLoad(WzDbDatabase* pDb);
