#pragma once
// The DXF load resolvers of entities: a layer name the tables did not define,
// and a colour-book colour whose colour object is read later.

#include "database/filing/DxfLoadResolver.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class MissingLayerReferenceResolver : public DxfLoadResolver
{
public:
    MissingLayerReferenceResolver(const WzString& layerName, const WzDbObjectId& entityId)
        : m_layerName(layerName), m_entityId(entityId)
    {
    }
    // Makes the layer when it is still missing and puts the entity on it
    // (a hidden layer is refused and the entity keeps its layer).
    void resolve() override;

    WzString m_layerName;
    WzDbObjectId m_entityId;
};

class ColorNameDxfLoadResolver : public DxfLoadResolver
{
public:
    ColorNameDxfLoadResolver(const WzDbObjectId& entityId, const WzString& key) : m_entityId(entityId), m_key(key) {}
    // Binds the colour object of the key to the entity when its colour is the
    // entity's colour.
    void resolve() override;

    WzDbObjectId m_entityId;
    WzString m_key;
};

DxfLoadResolverPtr newMissingLayerResolver(const WzString& layerName, const WzDbObjectId& entityId);
DxfLoadResolverPtr newColorNameResolver(const WzDbObjectId& entityId, const WzString& key);

class WzDbDatabase;
class WzDbEntityImpl;
class WzCmEntityColor;
// The colour-book colour of a "book$colour" key: the colour object of that
// name in the "ACAD_COLOR" dictionary when its colour equals the entity colour,
// else none. A key without "$" leaves the entity as it is.
void resolveColorBookColor(WzDbEntityImpl* pImpl, WzDbDatabase* pDb, const WzString& key);
// The colour object of a "book$colour" key in "ACAD_COLOR"; for a true
// colour one missing is made with that colour and the names of the key (the
// dictionary too when missing). Null when there is none.
WzDbObjectId findOrAddColorBookColor(WzDbDatabase* pDb, const WzString& key, const WzCmEntityColor& entityColor);
