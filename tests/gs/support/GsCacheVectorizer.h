#pragma once
// A base vectorizer that answers what the node cache asks of a view's
// vectorizer, with switches for the tests: the view, an abort after a number
// of questions, the errors reported, and a geometry that writes down the
// transform and clip pushes replayed or unwound on it.

#include <string>
#include <vector>

#include "gi/WzGiDummyDraw.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "runtime/errors/WzError.h"

namespace gstest
{
// Writes "T+", "T-", "C+", "C+a" (with an abstract boundary) and "C-".
class GsLogGeometry : public WzGiDummyWorldGeometry
{
public:
    void pushModelTransform(const WzGeMatrix3d& xfm) override
    {
        calls.push_back("T+");
        matrices.push_back(xfm);
    }
    void popModelTransform() override { calls.push_back("T-"); }
    void pushClipBoundary(WzGiClipBoundary*, WzGiAbstractClipBoundary* pAbstract) override
    {
        calls.push_back(pAbstract ? "C+a" : "C+");
    }
    void pushClipBoundary(WzGiClipBoundary*) override { calls.push_back("C+"); }
    void popClipBoundary() override { calls.push_back("C-"); }

    std::vector<std::string> calls;
    std::vector<WzGeMatrix3d> matrices;
};

class GsCacheTestVectorizer : public WzGiBaseVectorizer, public WzGsCacheVectorizer
{
public:
    WzGiBaseVectorizer& giVectorizer() override { return *this; }
    WzGsViewImpl* cacheView() const override { return pView; }
    std::uint32_t gsFlags() const override { return flagsWord; }
    void setGsFlags(std::uint32_t bits, bool on) override { flagsWord = on ? (flagsWord | bits) : (flagsWord & ~bits); }
    WzGiDrawableDesc*& drawableDescHead() override { return m_pTop; }
    WzGiWorldGeometry& logTarget() override { return logGeometry; }
    bool passAborted() const override { return abortNow || unitGivenUp(); }
    void reportDrawableError(WzDbObjectId, const WzError& error) override
    {
        const WzString text = error.description();
        errors.emplace_back(text.chars(), std::size_t(text.getLength()));
    }
    void reenterState(WzGsUpdateState&) override { entered.push_back("re"); }
    void enterState(WzGsUpdateState&, WzGsUpdateState*) override { entered.push_back("in"); }
    const WzGiLineweightOverrideEntry* lineweightOverride() const override { return pOverride; }

    WzGsViewImpl* pView = nullptr;
    std::uint32_t flagsWord = 0;
    bool abortNow = false;
    std::vector<std::u16string> errors;
    std::vector<std::string> entered;
    WzStaticRxObject<GsLogGeometry> logGeometry;
    const WzGiLineweightOverrideEntry* pOverride = nullptr;
};
}  // namespace gstest
