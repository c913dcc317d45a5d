#pragma once
// The reading library's entry: opens a package (with a password) or a bare
// W2D stream from an input stream. This build has no reader of the package
// and W2D formats: the built-in reader refuses every input with
// kDwfKitMissingMessage. A reader of those formats (or, in tests, one that
// hands out packages built in memory) is installed behind the same interface.

#include <memory>
#include <string>

#include "dwfimport/toolkit/DwfKitEventStream.h"
#include "dwfimport/toolkit/DwfKitInputStream.h"
#include "dwfimport/toolkit/DwfKitPackage.h"

namespace DwfKit {

class DwfKitReader
{
public:
    virtual ~DwfKitReader() = default;

    // The package the stream holds; DwfKitError when it cannot be opened.
    virtual std::unique_ptr<DwfKitPackage> openPackage(DwfKitInputStream& stream, const std::u16string& password) = 0;
    // The events of the W2D stream the stream holds; DwfKitError when it
    // cannot be read.
    virtual std::unique_ptr<DwfKitEventStream> openW2dStream(DwfKitInputStream& stream) = 0;
};

// The installed reader: the built-in one unless another was installed.
DwfKitReader& dwfKitReader() noexcept;
// Installs a reader (null: the built-in one again); returns the one before,
// null for the built-in one. The caller keeps the reader alive while it is
// installed.
DwfKitReader* installDwfKitReader(DwfKitReader* pReader) noexcept;

} // namespace DwfKit
