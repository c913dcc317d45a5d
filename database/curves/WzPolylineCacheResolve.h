#pragma once
// What the 2D and 3D polyline vertex caches share: rebuilding a vertex that
// left memory when its id is opened.

#include <cstdint>

#include "database/curves/WzDbPolylinesImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

// Opens the owning polyline of the stub, makes a vertex of the given class with the polyline's properties, lets
// `fill` set it from entry k of the cache, and binds it to the stub as the unmodified, closed vertex that left.
// The result carries one reference for the caller.
template <class Polyline, class PolylineImpl, class Vertex, class Fill>
WzRxObject* wzRebuildCachedVertex(WzDbStub* pStub, std::uint32_t k, WzDbClass::Id vertexClass, Fill&& fill)
{
    WzDbObjectPtr pOwnerObject;
    if (pStub->ownerId().openObject(pOwnerObject, WzDb::kForRead, false) != eOk || !pOwnerObject)
        throw WzError(eNotThatKindOfClass);
    const WzSmartPtr<Polyline> pPolyline = checkedCast<Polyline>(pOwnerObject.get());
    const auto* c = static_cast<PolylineImpl*>(WzDbObjectImpl::getImpl(pPolyline.get()))->m_pCache;
    if (!c || k >= c->m_points.length()) throw WzError(eInvalidIndex);

    WzDbDatabase* pDb = pStub->database();
    if (pDb) pDb->suspendUndoRecording(true);
    WzRxClass* pVertexClass = wzDbClassDesc(vertexClass);
    const WzRxObjectPtr pMade = pVertexClass ? pVertexClass->createObject() : WzRxObjectPtr();
    const WzSmartPtr<Vertex> pVertex = pMade ? tryCast<Vertex>(pMade.get()) : WzSmartPtr<Vertex>();
    if (!pVertex)
    {
        if (pDb) pDb->suspendUndoRecording(false);
        throw WzError(eNotInitializedYet);
    }
    pVertex->copyPropertiesFrom(pPolyline.get(), true);
    WzDbObjectImpl* v = WzDbObjectImpl::getImpl(pVertex.get());
    fill(v, *c, k);
    // The rebuilt vertex is the one that left: neither modified nor open.
    v->setModified(false);
    v->clearFlags(WzDbObjectImpl::kOpenModeMask | WzDbObjectImpl::kNewlyCreated);
    pStub->clearFlags(WzDbStub::kResolverOther);
    pStub->bindObject(pVertex.get());
    if (pDb) pDb->suspendUndoRecording(false);
    pVertex->addReference();
    return pVertex.get();
}
