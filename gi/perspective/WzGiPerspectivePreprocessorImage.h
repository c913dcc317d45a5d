#pragma once
// A raster image that passed a perspective preprocessor: the image itself,
// plus the preprocessor's shared context, which the perspective resampling
// asks for through the preprocessor's class.

#include "gi/perspective/WzGiPerspectivePreprocessorContext.h"
#include "gi/raster/WzGiRasterImageWrapper.h"

class WzGiPerspectivePreprocessorImage : public WzGiRasterImageWrapper
{
public:
    void setContext(WzGiPerspectivePreprocessorContext* pContext) { m_pContext = pContext; }
    WzGiPerspectivePreprocessorContext* context() const noexcept { return m_pContext.get(); }

    // For the preprocessor's class: the context, its thread pool looked up
    // (null when none is held).
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;
    // Same wrapped image, same context.
    WzRxObjectPtr cloneObject() const override;

private:
    WzGiPerspectivePreprocessorContextPtr m_pContext;
};

// The context an image carries when it passed a preprocessor, else null.
WzGiPerspectivePreprocessorContextPtr wzGiPerspectiveContextOf(const WzRxObject* pImage);
