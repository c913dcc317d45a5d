#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gi/gsinterface/WzGsView.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDbObjectId.h"

// What the last update could not do; the converter shows it through Prompt.
struct WzGsUpdateFailure
{
    // 0 when the update ran without failure.
    WzResult code = 0;
    WzString text;
    // The views whose pass failed (skipped; later views were still drawn).
    std::vector<WzGsViewPtr> failedViews;
    // Drawables that failed while the views drew (each pass counts its own),
    // and the first few of them with their error.
    struct DrawableFailure
    {
        WzResult code = 0;
        WzDbObjectId drawableId;
    };
    static constexpr std::size_t kKeptDrawableFailures = 8;
    std::uint32_t drawableErrors = 0;
    std::vector<DrawableFailure> firstDrawableErrors;
};
