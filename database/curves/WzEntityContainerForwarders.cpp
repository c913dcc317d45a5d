// The owned-entity list passing its owner's property changes and file
// conversions on to every entity it holds (and to the sequence end).

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbSequenceEnd.h"
#include "database/curves/WzEntityContainer.h"
#include "database/curves/WzEntitySeqEndContainer.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzDbProxyEntityData.h"
#include "runtime/values/WzCmColor.h"

// Carries one property change or file conversion from an owner to the entities it holds. Each
// public method wraps its per-entity call in a lambda and hands it to the virtual
// forEachOwnedForWrite, which walks the list and opens each entity for write. Because that walk is
// virtual, a container with a sequence end reaches it through the same methods without overriding
// them. The setters walk erased entities too, while the load and save conversions pass over them.
// The lambdas capture their arguments by reference, which holds because the walk finishes before
// the method returns.
void WzEntityContainer::forEachOwnedForWrite(const std::function<void(WzDbEntity*, bool)>& fn, bool skipErased)
{
    for (WzDbObjectIteratorPtr it = newIterator(true, skipErased); !it->done(); it->step(true, skipErased))
    {
        // The open flag has to mirror the iterator's: with skipErased false the walk stops on
        // erased entities, and they open only because true is passed here. The pointer lives for
        // one pass of the loop, so each entity is let go before the step to the next.
        const WzDbObjectPtr pObject = it->entity(WzDb::kForWrite, !skipErased);
        if (auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get())) fn(pEntity, false);
    }
}

// The base walk is called by its qualified name, since a plain call would dispatch back here and
// recurse without end. The sequence end comes last, flagged true, and is left out when it does not
// open; skipErased has no say in whether it is tried.
void WzEntitySeqEndContainer::forEachOwnedForWrite(const std::function<void(WzDbEntity*, bool)>& fn,
                                                   bool skipErased)
{
    WzEntityContainer::forEachOwnedForWrite(fn, skipErased);
    if (const WzSmartPtr<WzDbSequenceEnd> pEnd = openSequenceEnd(WzDb::kForWrite)) fn(pEnd.get(), true);
}

void WzEntityContainer::setColorIndex(std::uint16_t index)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setColorIndex(index, false); }, false);
}

void WzEntityContainer::setColor(const WzCmColor& color)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setColor(color, false); }, false);
}

void WzEntityContainer::setTransparency(std::uint32_t transparency)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setTransparency(transparency, false); }, false);
}

void WzEntityContainer::setDatabaseDefaults(WzDbDatabase* pDb)
{
    // The flag is inverted: an owned entity gets true and passes the defaults on to its own
    // sub-entities, the sequence end gets false.
    forEachOwnedForWrite([&](WzDbEntity* p, bool isEnd) { p->applyDatabaseDefaults(pDb, !isEnd); }, false);
}

void WzEntityContainer::setColorId(const WzDbObjectId& colorId)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setColorId(colorId, false); }, false);
}

void WzEntityContainer::setLayer(const WzDbObjectId& layerId)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setLayer(layerId, false, true); }, false);
}

void WzEntityContainer::setLinetype(const WzDbObjectId& linetypeId)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setLinetype(linetypeId, false); }, false);
}

void WzEntityContainer::setMaterial(const WzDbObjectId& materialId)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setMaterial(materialId, false); }, false);
}

void WzEntityContainer::setVisualStyle(const WzDbObjectId& id, int index)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setVisualStyle(id, index, false); }, false);
}

void WzEntityContainer::setPlotStyleName(int type, const WzDbObjectId& id)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setPlotStyleName(type, id, false); }, false);
}

void WzEntityContainer::setMaterialMapper(const WzMaterialMapping* pMapping)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setMaterialMapping(pMapping, false); }, false);
}

void WzEntityContainer::setLinetypeScale(double scale)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setLinetypeScale(scale, false); }, false);
}

void WzEntityContainer::setVisibility(int visibility)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setVisibility(visibility, false); }, false);
}

void WzEntityContainer::setLineWeight(int lineweight)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->setLineWeight(lineweight, false); }, false);
}

void WzEntityContainer::copyPropertiesFrom(const WzDbEntity* pSource)
{
    forEachOwnedForWrite([&](WzDbEntity* p, bool) { p->copyPropertiesFrom(pSource, false); }, false);
}

void WzEntityContainer::composeSubentitiesForLoad(int format, int version)
{
    forEachOwnedForWrite(
        [&](WzDbEntity* p, bool) {
            // Composition runs first, so the proxy move is applied to an entity already converted
            // for this format and version.
            p->composeForLoad(format, version);
            // An entity of an application's class may have been moved while it
            // was a proxy: it takes that move back.
            WzDbProxyEntityData::applyAfterLoad(p);
        },
        true);
}

void WzEntityContainer::decomposeSubentitiesForSave(int format, int version)
{
    forEachOwnedForWrite(
        [&](WzDbEntity* p, bool) {
            static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p))->decomposeForSave(p, format, version);
            // Must stay after the conversion, which needs the write access given up here.
            p->downgradeOpen();
        },
        true);
}
