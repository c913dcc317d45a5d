#pragma once
// Registers the line intersection of drawn geometry that the database's
// multileaders ask for: the entity drawn into the intersection vectorizer
// with a drawing context bound to its database.

void registerLineIntersector();
void unregisterLineIntersector();
