#pragma once
// Views that draw through a vectorizer they borrow for one pass at a time:
// the geometry pass and the screen pass of a device's update, the
// single-step update, selection, extents and depth queries. The view that
// carries its own vectorizer in the same object (the graphics system's
// ready-made view, registered under "WzGsViewImpl") and the join template
// the output devices' views derive from.

#include <cstdint>
#include <vector>

#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"
#include "graphics/gs/view/WzGsViewBase.h"

class WzGsBaseVectorizeView : public WzGsViewImpl
{
public:
    ~WzGsBaseVectorizeView() override;

    void updateView() override;
    void geometryPass() override;
    void screenPass() override;
    void selectByPoints(const WzGePoint2d* pPoints, std::int32_t count, WzRxObject* pReactor,
                        std::int32_t mode) override;
    // The extents of what the view draws, in eye coordinates; true when they
    // are of noticeable size. Drawables standing for another layout object
    // are left out.
    virtual bool viewExtents(WzGeExtents3d& extents);
    // The same measure without bringing the device's geometry up to date
    // first: for a caller that changes the view next, so that geometry
    // made now would be made again.
    bool measureExtents(WzGeExtents3d& extents);
    bool overlayDepthRange(double& maxZ, double& minZ, std::uint32_t overlay) const override;
    using WzGsViewImpl::overlayDepthRange;
    virtual void clearLinetypeCache() = 0;
    virtual void prepareGeometry();

    // How many vectorizers the view can hand out at once.
    std::uint32_t vectorizerCount() const override { return 1; }
    virtual WzGsBaseVectorizer* obtainVectorizer(bool forScreen) = 0;
    virtual void releaseVectorizer(WzGsBaseVectorizer* pVectorizer) = 0;

    // A drawable standing for another layout object (left out of the
    // extents): its layout extension names a record other than itself.
    virtual bool isLayoutDrawable(const DrawableHolder& holder) const;

protected:
    // One borrowed vectorizer: obtained, numbered (screen uses), begun on
    // the view; ended, given id 0 and released on every exit.
    class Borrow
    {
    public:
        Borrow(WzGsBaseVectorizeView& view, bool forScreen, bool numbered, bool begin = true);
        ~Borrow();
        Borrow(const Borrow&) = delete;
        Borrow& operator=(const Borrow&) = delete;
        WzGsBaseVectorizer* get() const noexcept { return m_p; }

    private:
        WzGsBaseVectorizeView& m_view;
        WzGsBaseVectorizer* m_p;
        bool m_begun = false;
    };
};

// A view and one vectorizer in one object.
template <class TVectorizer>
class WzGsBaseVectorizeViewJoin : public WzGsBaseVectorizeView, public TVectorizer
{
public:
    WzGsBaseVectorizeViewJoin() { TVectorizer::setView(this); }
    ~WzGsBaseVectorizeViewJoin() override = default;

    // One count serves every interface of the object: the counted wrapper
    // the object is made through supplies it.
    void addReference() override = 0;
    void releaseReference() override = 0;
    std::uint32_t referenceCount() const override = 0;

    WzGsBaseVectorizer* obtainVectorizer(bool) override { return this; }
    void releaseVectorizer(WzGsBaseVectorizer*) override {}
    void clearLinetypeCache() override { TVectorizer::linetypeRedirection().clearCache(); }
    void prepareGeometry() override {}
    // Names both bases use: the view's answer within the join.
    using WzGsViewImpl::setVisualStyle;
    using WzGsViewImpl::isLayerVisible;
    using WzGsViewImpl::setView;
    using WzGsViewImpl::viewport;
    using WzGsViewImpl::flags;
    using WzGsViewImpl::setFlags;
};

using WzGsBaseVectorizeViewDef = WzGsBaseVectorizeViewJoin<WzGsBaseVectorizer>;

// The vectorizers a view hands out for parallel passes: its own first, then
// the vectorizers of clones of the view (made when first needed, kept, and
// attached to the view), each held by one user at a time whatever order
// they are given back in.
class WzGsVectorizerPool
{
public:
    WzGsVectorizerPool();
    ~WzGsVectorizerPool();
    WzGsVectorizerPool(const WzGsVectorizerPool&) = delete;
    WzGsVectorizerPool& operator=(const WzGsVectorizerPool&) = delete;

    WzGsBaseVectorizer* acquire(WzGsViewImpl& view, WzGsBaseVectorizer* pOwn);
    void release(WzGsBaseVectorizer* pVectorizer);
    std::size_t cloneCount() const noexcept { return m_clones.size(); }
    std::size_t heldCount() const noexcept { return m_held.size(); }
    // 1 unless the device asks for multithreading (options bit 0x1): then its
    // property "MaxRegenThreads" when it has one, else 4.
    static std::uint32_t regenVectorizerCount(const WzGsBaseVectorizeDevice* pDevice);

private:
    std::vector<WzSmartPtr<WzGsViewImpl>> m_clones;
    std::vector<WzGsBaseVectorizer*> m_held;
};

// A join whose view can serve parallel passes with several vectorizers.
template <class TVectorizer>
class WzGsBaseVectorizeViewJoinMT : public WzGsBaseVectorizeViewJoin<TVectorizer>
{
public:
    std::uint32_t vectorizerCount() const override
    {
        return WzGsVectorizerPool::regenVectorizerCount(WzGsViewImpl::device());
    }
    WzGsBaseVectorizer* obtainVectorizer(bool) override { return m_pool.acquire(*this, this); }
    void releaseVectorizer(WzGsBaseVectorizer* pVectorizer) override { m_pool.release(pVectorizer); }
    const WzGsVectorizerPool& vectorizerPool() const noexcept { return m_pool; }

private:
    WzGsVectorizerPool m_pool;
};

using WzGsBaseVectorizeViewMT = WzGsBaseVectorizeViewJoinMT<WzGsBaseVectorizer>;

// The graphics system's ready-made view: it also asks the device for
// geometry before selections and extents.
class WzGsBaseViewVectorizer : public WzGsBaseVectorizeViewJoin<WzGsBaseVectorizer>
{
public:
    void prepareGeometry() override { WzGsBaseVectorizeView::prepareGeometry(); }
};

// The pseudo-constructor of the class registered as "WzGsViewImpl".
WzRxObjectPtr wzGsCreateViewVectorizer();
