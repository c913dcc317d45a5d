#pragma once
// A conveyor context for the selection nodes: a stack of drawable
// descriptors the test pushes and pops, and a view whose render mode the
// test sets.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiDrawableDesc.h"
#include "gi/WzGiViewport.h"
#include "gi/gsinterface/WzGsSelectionReactor.h"
#include "graphics/simplifier/SimplifierFixture.h"

class SelectContext : public simplifier_test::FakeConveyorContext
{
public:
    const WzGiDrawableDesc* currentDrawableDesc() const override { return pHead; }
    const WzGiPathNode* currentGiPath() const override { return pHead; }
    const WzGiViewport* giViewport() const override { return pViewport; }
    // A drawable of its own: a fresh descriptor nested in the current one.
    WzGiDrawableDesc& push(std::uint32_t drawableFlags = 0, std::uint64_t id = 0)
    {
        descs.push_back(std::make_unique<WzGiDrawableDesc>());
        WzGiDrawableDesc& d = *descs.back();
        d.m_pParent = pHead;
        d.m_flags = drawableFlags;
        // Ids only compared here: stubs of no database, never opened (ids
        // compare through their stubs' databases, so they must be real stubs).
        static std::vector<std::unique_ptr<WzDbStub>> stubs = [] {
            std::vector<std::unique_ptr<WzDbStub>> made;
            for (std::uint64_t h = 1; h <= 64; ++h) made.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(h)));
            return made;
        }();
        if (id) d.m_id = WzDbObjectId(stubs[id % 64].get());
        pHead = &d;
        return d;
    }
    void pop() { pHead = pHead ? pHead->m_pParent : nullptr; }
    WzGiDrawableDesc* pHead = nullptr;
    std::vector<std::unique_ptr<WzGiDrawableDesc>> descs;
    const WzGiViewport* pViewport = nullptr;
};

// A view's viewport whose model transform the test moves per drawable.
class MovableViewport : public WzGiWrapperViewport
{
public:
    WzGeMatrix3d modelToEyeTransform() const override { return worldToEye * modelToWorld; }
    WzGeMatrix3d worldToEyeTransform() const override { return worldToEye; }
    WzGeMatrix3d eyeToWorldTransform() const override { return worldToEye.inverse(); }
    WzGeMatrix3d worldToEye = WzGeMatrix3d::translation(WzGeVector3d(0, 0, -10));
    WzGeMatrix3d modelToWorld;
};

// Tells, in order, which descriptors were selected (by path or by
// descriptor) and answers what the test asks.
class RecordingReactor : public WzGsSelectionReactor
{
public:
    std::uint32_t selected(const WzGiPathNode& path, const WzGiViewport* pViewport) override
    {
        ++pathCalls;
        viewports.push_back(pViewport);
        if (pViewport) modelToEye.push_back(pViewport->modelToEyeTransform());
        if (path.persistentDrawableId().isNull() && !path.parent() && !path.selectionMarker() && probing)
        {
            probing = false;
            return paths ? answer : kNotImplemented;
        }
        if (!paths) return kNotImplemented;
        hits.push_back(&path);
        ids.push_back(path.persistentDrawableId());
        markers.push_back(path.selectionMarker());
        if (onHit) onHit(path);
        return answer;
    }
    bool selectedDrawable(const WzGiDrawableDesc& desc) override
    {
        hits.push_back(&desc);
        return true;
    }
    bool paths = true;
    bool probing = true;
    std::uint32_t answer = kContinue;
    int pathCalls = 0;
    std::vector<const WzGiPathNode*> hits;
    // Kept as told: saved paths live only while they are reported.
    std::vector<WzDbObjectId> ids;
    std::vector<std::int64_t> markers;
    std::function<void(const WzGiPathNode&)> onHit;
    // What each call (the probe included) was given.
    std::vector<const WzGiViewport*> viewports;
    std::vector<WzGeMatrix3d> modelToEye;
};
