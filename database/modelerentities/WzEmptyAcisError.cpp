/*
 * Passes on the fixed error code and keeps the entity's id.
 */
#include "database/modelerentities/WzEmptyAcisError.h"

WzEmptyAcisError::WzEmptyAcisError(const WzDbObjectId& entityId) : WzError(eEmptyACISNotAllowed), m_entityId(entityId)
{
}
