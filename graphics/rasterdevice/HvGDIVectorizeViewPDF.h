#pragma once
// The view of the raster device: a view and its vectorizer in one object,
// whose conveyor ends in the device's geometry output. Before its drawables
// are drawn it attaches that output to itself and clips it to the view's
// rectangle; every traits change is turned into the output's colour,
// lineweight, linetype and fill style; layouts and viewports met inside
// another drawable are not drawn; render modes above 1 run as 1.
//
// With display lists on, drawables are recorded once and played back. A
// TrueType text recorded into a list carries a box of its extents: when the
// list is played and the text is under one pixel high, the box is drawn
// filled instead of the glyphs.

#include <utility>
#include <vector>

#include "gi/WzGiVisualStyle.h"
#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/conveyor/WzGiXform.h"
#include "gi/perspective/WzGiPerspectivePreprocessor.h"
#include "graphics/vectorizer/metafile/WzGiGeometryMetafile.h"
#include "graphics/vectorizer/metafile/WzGiMetafiler.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"

class WzGiPlotGenerator;
class CIMGRenderSurface;
class WzRxClass;
class HvGiGDIGeometryPDF;
class HvGsGDIVectorizeDevicePDF;

class HvGDIVectorizeViewPDF : public WzGsBaseViewVectorizer
{
public:
    HvGDIVectorizeViewPDF();
    ~HvGDIVectorizeViewPDF() override;

    // The surface the view draws into; handed to the device's geometry too.
    void setRenderContext(CIMGRenderSurface* pSurface);
    CIMGRenderSurface* renderContext() const noexcept { return m_pRenderContext; }

    void setMode(std::int32_t mode) override;
    void beginViewPass() override;
    void endViewPass() override;
    void onTraitsApplied() override;
    void draw(WzGiDrawable* pDrawable) override;
    // Owner-draw objects (eye coordinates) go to the device geometry, which
    // draws them only onto a device context; not at all with reduced output.
    // Recorded into a display list, they are handed on when it plays.
    void ownerDrawDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                     const WzGiSelfGdiDrawable* pDrawable) override;
    // The object handed to the device geometry, eye coordinates taken to the
    // device by this view.
    void handOwnerDraw(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v);
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle& style) override;
    using WzGsBaseViewVectorizer::text;

    // Display lists are made while this is on (off at construction).
    void setRecordsDisplayLists(bool on) noexcept { m_recordsDisplayLists = on; }
    bool recordsDisplayLists() const noexcept { return m_recordsDisplayLists; }
    WzRxObjectPtr metafileCreate() override;
    void metafileBegin(WzRxObject* pList) override;
    void metafileEnd(WzRxObject* pList) override;
    void metafilePlay(WzRxObject* pList) override;
    // A view clipped in depth clips before its output: a recording made in
    // one place says nothing of what the clip leaves of it in another.
    bool acceptsSharedReferences() const override;
    // 1 unless the device's "EnableMultithread" is on, then its
    // "MaxRegenThreads". Regeneration still runs on the caller's thread
    // unless a thread-pool service is registered and the device's
    // regeneration flags ask for workers.
    std::uint32_t maxRegenThreads() const;
    std::uint32_t vectorizerCount() const override { return maxRegenThreads(); }
    // Vectorizers for regeneration: the view's own first; each further one
    // held at the same time is the vectorizer of a clone of the view, made
    // when first needed and kept for later use.
    // A clone lent not for the screen (a regeneration worker) only records:
    // its passes leave the device's geometry and the surface alone.
    WzGsBaseVectorizer* acquireVectorizer(bool forScreen = true);
    WzGsBaseVectorizer* obtainVectorizer(bool forScreen) override { return acquireVectorizer(forScreen); }
    void releaseVectorizer(WzGsBaseVectorizer*) override;
    std::uint32_t vectorizersInUse() const noexcept { return static_cast<std::uint32_t>(m_heldVectorizers.size()); }
    std::size_t extraViewCount() const noexcept { return m_extraViews.size(); }

    // What the records of a display list do when played.
    void playTrueTypeState(bool on);
    void playHighlightState(bool on);
    void playTraitsAgain();

private:
    HvGsGDIVectorizeDevicePDF* gdiDevice() const;
    // The TrueType state of what is drawn: the list's while one is
    // recorded (written before the next primitive), else the geometry's.
    void setTrueTypeState(bool on);
    void beginDepthClip(HvGiGDIGeometryPDF& geometry);
    void endDepthClip();
    void recordTrueTypeState();
    // Fading of the geometry's GDI colours from the fade word.
    void applyFading(HvGiGDIGeometryPDF& geometry, const HvGsGDIVectorizeDevicePDF& device) const;
    // The entity's colour, and the colour index whose pen width it draws
    // with: that of the colour it is drawn in after ByLayer and ByBlock.
    void applyEntityColor(HvGiGDIGeometryPDF& geometry, const WzCmEntityColor& color);
    // The colour index of a true colour: the index of the layer it came
    // from (layers hand their colour on as RGB), else the nearest index.
    std::uint16_t penIndexOfTrueColor(std::uint32_t rgb);
    // The index of the layer's colour when it is an indexed colour, else -1.
    std::int32_t layerColorIndex(const WzDbObjectId& layerId);
    // What draw does with a drawable of the class met inside another.
    enum class Nested : std::uint8_t
    {
        kDrawn,
        kLeftOut,    // a layout
        kSheetOnly,  // a viewport: drawn when the sheet holds it, not from inside an entity
    };
    Nested nestedClass(const WzRxClass* pClass);

    CIMGRenderSurface* m_pRenderContext = nullptr;
    std::vector<WzSmartPtr<HvGDIVectorizeViewPDF>> m_extraViews;
    // Handed out and not given back, in the order handed out.
    std::vector<WzGsBaseVectorizer*> m_heldVectorizers;
    bool m_clipPushed = false;
    // The plot generator the chain ends in during a pass, else null.
    WzGiPlotGenerator* m_pPlotGenerator = nullptr;
    // The classes met by draw this pass and what draw does with each, so
    // that each name is compared once a pass.
    std::vector<std::pair<const WzRxClass*, Nested>> m_drawnClasses;
    bool m_recordsDisplayLists = false;
    bool m_recordOnly = false;
    WzGiMetafilerPtr m_pMetafiler;
    WzGiGeometryMetafile* m_pRecording = nullptr;
    // Views clipped in depth (front or back clip, and every perspective view
    // in front of 0.9 of its focal distance) draw through these: the
    // vectorizer's output in eye coordinates, clipped, then mapped to the
    // device. In perspective the preprocessor between them reduces curves,
    // text and wide polylines to points the projection carries exactly.
    WzGiOrthoClipperPtr m_pDepthClipper;
    WzGiPerspectivePreprocessorPtr m_pPerspective;
    WzGiXformPtr m_pEyeToDevice;
    bool m_depthClipped = false;
    bool m_currentTrueType = false;
    bool m_recordedTrueType = false;
    bool m_recordedHighlight = false;
    // The last layer asked for its colour index.
    WzDbObjectId m_lastIndexedLayer;
    std::int32_t m_lastLayerIndex = -1;
};
