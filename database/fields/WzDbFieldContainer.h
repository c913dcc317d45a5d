#pragma once
// Fields of objects without an id: kept in a run-time container until the
// object joins a database, then moved into its field dictionary.

class WzDbObject;

// Run when an object gets its id: the fields its container holds go into the
// "ACAD_FIELD" dictionary of its (new) extension dictionary, under the same
// names, and the container goes. Nothing happens without a container.
void wzMoveFieldsToDatabase(WzDbObject* pObject);
