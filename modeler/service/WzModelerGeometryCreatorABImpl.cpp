#include "modeler/service/WzModelerGeometryCreatorABImpl.h"

#include <memory>
#include <new>
#include <string>

#include "modeler/acis/AcisFile.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCurve.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePlaneOfCurves.h"
#include "modeler/acis/builders/AcisBrepBuilder.h"
#include "modeler/acis/builders/AcisPlanarRegion.h"
#include "modeler/acis/builders/AcisModelExtraction.h"
#include "modeler/acis/records/Body.h"
#include "modeler/body/ModelColors.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
WzRxModule* g_pCreatorModule = nullptr;

std::size_t bodyRecordsOf(const ACIS::File& model)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < model.recordCount(); ++i)
        if (dynamic_cast<const ACIS::Body*>(model.recordAt(static_cast<std::int32_t>(i)))) ++n;
    return n;
}

// A SAT model read to the records its header counts stops before its end
// marker: the next model of the stream begins after it.
void skipTextEndMarker(WzStreamBuf& stream)
{
    const std::uint64_t at = stream.position(), size = stream.size();
    std::string word;
    for (std::uint64_t p = at; p < size && word.size() < 16; ++p)
    {
        const char c = static_cast<char>(stream.readByte());
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            if (word.empty()) continue;
            break;
        }
        word += c;
    }
    if (word != "End-of-ACIS-data" && word != "End-of-ASM-data")
        stream.seek(static_cast<std::int64_t>(at), kSeekFromStart);
}

WzResult appendBodyOver(std::vector<WzModelerGeometryPtr>& bodies, WzModelerGeometryCreatorABImpl& creator,
                        std::unique_ptr<ACIS::File> pModel)
{
    const WzModelerGeometryPtr pBody = creator.newModelerBody();
    auto* pImpl = dynamic_cast<WzModelerGeometryImpl*>(pBody.get());
    if (!pImpl) return eOutOfMemory;
    pImpl->setModel(std::move(pModel));
    bodies.push_back(pBody);
    return eOk;
}

using RegionCurves = std::vector<std::unique_ptr<WzGeCurve3d>>;

// The curve's pieces: a composite curve (a polyline) gives its own.
void appendCurvePieces(const WzDbCurve& curve, RegionCurves& out)
{
    WzGeCurve3d* pRaw = nullptr;
    if (curve.getGeCurve(pRaw) != eOk || !pRaw) return;
    std::unique_ptr<WzGeCurve3d> pCurve(pRaw);
    if (pCurve->type() != kCompositeCrv3d)
    {
        out.push_back(std::move(pCurve));
        return;
    }
    WzArray<WzSharedPtr<WzGeCurve3d>> pieces;
    static_cast<const WzGeCompositeCurve3d&>(*pCurve).getCurveList(pieces);
    for (WzArray<WzSharedPtr<WzGeCurve3d>>::size_type i = 0; i < pieces.length(); ++i)
        if (pieces[i]) out.emplace_back(static_cast<WzGeCurve3d*>(pieces[i]->copy()));
}

// A 2D polyline gives the lines and arcs it explodes into, one per segment.
// An exploded arc runs counter-clockwise about the normal, so the arc of a
// clockwise segment starts at the segment's end: a piece that ends at its
// own vertex without starting there is turned round, and the chain runs
// from vertex to vertex. Segments of no length add nothing.
void appendPolylinePieces(const WzDb2dPolyline& polyline, RegionCurves& out)
{
    // The vertices the segments start at: spline frame points are not on
    // the polyline.
    std::vector<WzGePoint3d> vertices;
    for (const WzDbObjectIteratorPtr pIterator = polyline.vertexIterator(); !pIterator->done(); pIterator->step())
    {
        const WzDbObjectPtr pObject = pIterator->entity();
        const auto* pVertex = dynamic_cast<const WzDb2dVertex*>(pObject.get());
        if (pVertex && pVertex->vertexType() != 1) vertices.push_back(polyline.vertexPosition(pVertex));
    }
    WzArray<WzRxObjectPtr> segments;
    if (vertices.empty() || polyline.explode(segments) != eOk) return;
    for (WzArray<WzRxObjectPtr>::size_type i = 0; i < segments.length(); ++i)
    {
        std::unique_ptr<WzGeCurve3d> pPiece;
        if (const auto* pLine = dynamic_cast<const WzDbLine*>(segments[i].get()))
            pPiece = std::make_unique<WzGeLineSeg3d>(pLine->startPoint(), pLine->endPoint());
        else if (const auto* pArc = dynamic_cast<const WzDbArc*>(segments[i].get()))
        {
            // From the arc's start point, over its sweep.
            WzGePoint3d start;
            double from = 0.0, to = 0.0;
            if (pArc->getStartPoint(start) != eOk || pArc->getStartParam(from) != eOk || pArc->getEndParam(to) != eOk)
                continue;
            pPiece = std::make_unique<WzGeCircArc3d>(pArc->center(), pArc->normal(), start - pArc->center(),
                                                     pArc->radius(), 0.0, to - from);
        }
        else
            continue;
        WzGePoint3d start, end;
        if (!pPiece->hasStartPoint(start) || !pPiece->hasEndPoint(end) || start.isEqualTo(end)) continue;
        if (i < vertices.size() && !start.isEqualTo(vertices[i]) && end.isEqualTo(vertices[i]))
            pPiece->reverseParam();
        out.push_back(std::move(pPiece));
    }
}

// The closed loops of the chain; false for a closed loop off every plane.
bool findRegionLoops(const std::vector<const WzDbEntity*>& entities, std::vector<RegionCurves>& loops)
{
    RegionCurves current;
    bool newLoop = true;
    WzGePoint3d loopStart, previousEnd;
    for (const WzDbEntity* pEntity : entities)
    {
        const auto* pCurve = dynamic_cast<const WzDbCurve*>(pEntity);
        if (!pCurve) continue;
        RegionCurves pieces;
        if (const auto* pPolyline = dynamic_cast<const WzDb2dPolyline*>(pCurve))
            appendPolylinePieces(*pPolyline, pieces);
        else
            appendCurvePieces(*pCurve, pieces);
        WzGePoint3d start, end;
        if (pieces.empty() || pCurve->getStartPoint(start) != eOk || pCurve->getEndPoint(end) != eOk) continue;
        if (newLoop) loopStart = start;
        else if (!start.isEqualTo(previousEnd)) return true; // a gap: the loops so far stand
        for (auto& p : pieces) current.push_back(std::move(p));
        if (end.isEqualTo(loopStart))
        {
            std::vector<const WzGeCurve3d*> raw;
            for (const auto& p : current) raw.push_back(p.get());
            WzGePlane plane;
            if (gePlaneOfCurves(raw.data(), static_cast<std::int32_t>(raw.size()), plane,
                                WzGeSettings::defaultTolerance) != kGeOk)
                return false;
            loops.push_back(std::move(current));
            current.clear();
            newLoop = true;
        }
        else
            newLoop = false;
        previousEnd = end;
    }
    return true;
}

// The models merged into one, the first model's bodies first, written in the
// format; nothing reaches the stream unless the merge succeeded. A database
// gives the merged model the millimetres of its measurement (1 metric).
WzResult writeMergedModels(std::vector<std::unique_ptr<ACIS::File>>& models, WzStreamBuf* pStream,
                           std::uint32_t format, bool standardLayout, const WzDbDatabase* pDb)
{
    if (models.empty())
    {
        ACIS::File().write(pStream, format, standardLayout);
        return eOk;
    }
    std::vector<ACIS::File*> others;
    for (std::size_t i = 1; i < models.size(); ++i) others.push_back(models[i].get());
    if (!models.front()->mergeFiles(others, false)) return eExtendedError;
    if (pDb) models.front()->setUnitsScale(pDb->getMEASUREMENT() == 1 ? 1.0 : 25.4);
    models.front()->write(pStream, format, standardLayout);
    return eOk;
}

WzRxObjectPtr newCreatorObject() { return WzRxObjectImpl<WzModelerGeometryCreatorABImpl>::createObject(); }
} // namespace

WZ_RX_DEFINE_MEMBERS_CONS(WzModelerGeometryCreatorABImpl, WzModelerGeometryCreator, &newCreatorObject)

WzModelerGeometryCreatorABImpl::WzModelerGeometryCreatorABImpl() : m_pModule(g_pCreatorModule)
{
    if (m_pModule) m_pModule->addReference();
}

WzModelerGeometryCreatorABImpl::~WzModelerGeometryCreatorABImpl()
{
    if (m_pModule) m_pModule->releaseReference();
}

void WzModelerGeometryCreatorABImpl::setOwningModule(WzRxModule* pModule) noexcept { g_pCreatorModule = pModule; }

WzRxModule* WzModelerGeometryCreatorABImpl::owningModule() noexcept { return g_pCreatorModule; }

WzResult WzModelerGeometryCreatorABImpl::readBodiesFromStream(std::vector<WzModelerGeometryPtr>& bodies,
                                                              WzStreamBuf* pStream, bool standardLayout)
{
    if (!pStream) return eInvalidInput;
    try
    {
        const std::uint64_t start = pStream->position();
        for (;;)
        {
            const std::uint64_t at = pStream->position();
            auto pModel = std::make_unique<ACIS::File>();
            std::uint32_t format = 0;
            if (!pModel->read(pStream, &format, standardLayout, false) || bodyRecordsOf(*pModel) == 0)
            {
                pStream->seek(static_cast<std::int64_t>(at), kSeekFromStart);
                break;
            }
            if ((format & ACIS::File::kFormatSat) != 0) skipTextEndMarker(*pStream);
            // A model whose leading records are several bodies gives one
            // body per body record.
            std::vector<std::unique_ptr<ACIS::File>> parts;
            if (ACIS::splitBodies(*pModel, parts))
            {
                for (std::unique_ptr<ACIS::File>& pPart : parts)
                {
                    const WzResult result = appendBodyOver(bodies, *this, std::move(pPart));
                    if (result != eOk) return result;
                }
            }
            else
            {
                const WzResult result = appendBodyOver(bodies, *this, std::move(pModel));
                if (result != eOk) return result;
            }
            // A read that took nothing would find the same model again.
            if (pStream->position() == at || pStream->position() >= pStream->size()) break;
        }
        if (!bodies.empty()) return eOk;
        auto pModel = std::make_unique<ACIS::File>();
        pStream->seek(static_cast<std::int64_t>(start), kSeekFromStart);
        std::uint32_t format = 0;
        if (!pModel->read(pStream, &format, standardLayout, true) || bodyRecordsOf(*pModel) == 0)
        {
            // Nothing taken: the stream is left where it was.
            pStream->seek(static_cast<std::int64_t>(start), kSeekFromStart);
            return eOk;
        }
        const WzResult result = appendBodyOver(bodies, *this, std::move(pModel));
        return result != eOk ? result : eInvalidInput;
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

namespace
{
// The bodies' models as they read back from what each body writes in its own
// form; empty bodies add nothing. A body's own write result, or 313 when what
// it wrote does not read back.
WzResult modelsOfBodies(const std::vector<WzModelerGeometryPtr>& bodies, bool standardLayout,
                        std::vector<std::unique_ptr<ACIS::File>>& models)
{
    for (const WzModelerGeometryPtr& pBody : bodies)
    {
        if (!pBody) return eInvalidInput;
        const WzMemoryStreamPtr pBuffer = newMemoryStream(2048);
        const WzResult result = pBody->writeModel(pBuffer.get(), 0, standardLayout);
        if (result != eOk) return result;
        // An empty body wrote nothing and adds nothing.
        if (pBuffer->size() == 0) continue;
        pBuffer->rewind();
        auto pModel = std::make_unique<ACIS::File>();
        std::uint32_t read = 0;
        if (!pModel->read(pBuffer.get(), &read, standardLayout, false)) return eExtendedError;
        models.push_back(std::move(pModel));
    }
    return eOk;
}

// What the modeler's failures answer at the creator's boundary.
template <class TWrite>
WzResult answerOfModeler(TWrite&& write)
{
    try
    {
        return write();
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}
} // namespace

WzResult WzModelerGeometryCreatorABImpl::writeBodiesToStream(const std::vector<WzModelerGeometryPtr>& bodies,
                                                             WzStreamBuf* pStream, std::uint32_t format,
                                                             bool standardLayout)
{
    if (!pStream) return eInvalidInput;
    return answerOfModeler([&] {
        std::vector<std::unique_ptr<ACIS::File>> models;
        const WzResult result = modelsOfBodies(bodies, standardLayout, models);
        return result != eOk ? result : writeMergedModels(models, pStream, format, standardLayout, nullptr);
    });
}

void WzModelerGeometryCreatorABImpl::writeBodiesInForms(const std::vector<WzModelerGeometryPtr>& bodies,
                                                        ModelForm* pForms, std::size_t count, bool standardLayout)
{
    if (count == 0) return;
    // What the forms share: the models and their merge (the merged model is
    // the first one, or none for no models). Writing leaves the model's
    // numbering as it found it, so each form writes what a fresh merge would.
    std::vector<std::unique_ptr<ACIS::File>> models;
    const WzResult shared = answerOfModeler([&] {
        const WzResult result = modelsOfBodies(bodies, standardLayout, models);
        if (result != eOk) return result;
        std::vector<ACIS::File*> others;
        for (std::size_t i = 1; i < models.size(); ++i) others.push_back(models[i].get());
        return models.empty() || models.front()->mergeFiles(others, false) ? WzResult(eOk) : WzResult(eExtendedError);
    });
    for (std::size_t i = 0; i < count; ++i)
    {
        ModelForm& form = pForms[i];
        if (!form.pStream)
            form.result = eInvalidInput;
        else if (shared != eOk)
            form.result = shared;
        else
        {
            form.result = answerOfModeler([&] {
                if (models.empty())
                    ACIS::File().write(form.pStream, form.format, standardLayout);
                else
                    models.front()->write(form.pStream, form.format, standardLayout);
                return WzResult(eOk);
            });
            // A write cut short may leave the model's numbering changed.
            if (form.result != eOk)
            {
                for (std::size_t j = i + 1; j < count; ++j)
                    pForms[j].result = writeBodiesToStream(bodies, pForms[j].pStream, pForms[j].format, standardLayout);
                return;
            }
        }
    }
}

WzResult WzModelerGeometryCreatorABImpl::writeEntitiesToStream(const std::vector<const WzDbEntity*>& entities,
                                                               WzStreamBuf* pStream, std::uint32_t format,
                                                               bool standardLayout)
{
    if (!pStream) return eInvalidInput;
    try
    {
        std::vector<std::unique_ptr<ACIS::File>> models;
        const WzDbDatabase* pDb = nullptr;
        for (const WzDbEntity* pEntity : entities)
        {
            if (!pEntity) continue;
            if (!pDb) pDb = pEntity->database();
            // Entities of other classes, and those without a model, are
            // passed by without a word.
            const WzMemoryStreamPtr pBuffer = newMemoryStream(2048);
            if (wzWriteModelerEntityModel(pEntity, pBuffer.get()) != eOk || pBuffer->size() == 0) continue;
            pBuffer->rewind();
            auto pModel = std::make_unique<ACIS::File>();
            std::uint32_t read = 0;
            if (!pModel->read(pBuffer.get(), &read, standardLayout, false)) return eExtendedError;
            // Away from the drawing the model keeps the entity's look: its
            // colour, and index and by-layer colours as the RGB they show.
            // An entity outside a drawing has no layer to resolve by-layer
            // colours by: its model keeps the colours as they are.
            applyModelColor(*pModel, pEntity->colorWithColorBook(), true);
            if (!pEntity->layerId().isNull()) normalizeModelColors(*pModel, pEntity);
            models.push_back(std::move(pModel));
        }
        return writeMergedModels(models, pStream, format, standardLayout, pDb);
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

WzModelerGeometryPtr WzModelerGeometryCreatorABImpl::newModelerBody()
{
    const WzRxClass* pClass = WzModelerGeometryImpl::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzModelerGeometry>(rxCreateObjectOf(pClass).get());
}

WzResult WzModelerGeometryCreatorABImpl::newBrepBuilder(WzRxObjectPtr& rBuilder, int kind)
{
    try
    {
        rBuilder = WzRxObjectImpl<AcisBrepBuilder, WzRxObject>::createObject(kind);
        return eOk;
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
}

WzResult WzModelerGeometryCreatorABImpl::regionsFromCurves(const std::vector<const WzDbEntity*>& curves,
                                                           std::vector<WzModelerGeometryPtr>& regions)
{
    try
    {
        std::vector<RegionCurves> loops;
        if (!findRegionLoops(curves, loops)) return eInvalidInput;
        for (const RegionCurves& loop : loops)
        {
            auto pModel = std::make_unique<ACIS::File>();
            std::vector<const WzGeCurve3d*> raw;
            for (const auto& p : loop) raw.push_back(p.get());
            if (!ACIS::makePlanarRegionBody(*pModel, raw.data(), static_cast<std::int32_t>(raw.size())))
                return eInvalidInput;
            const WzResult result = appendBodyOver(regions, *this, std::move(pModel));
            if (result != eOk) return result;
        }
        return eOk;
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}
