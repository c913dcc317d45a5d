#pragma once
// Embedded images written beside a drawing when it is saved: each image a
// file of its own in the drawing's folder, its definition then pointing at
// the file. Names come only from the drawing's path, the image's name and
// its extension; a file already there is never replaced.

#include <string>

#include "runtime/text/WzString.h"

namespace HV_DWF_IMPORT {

struct W2dEmbeddedImage;

// Names hold at most this many characters.
constexpr std::size_t kW2dImageFileNameLimit = 1023;
// The numbered names tried before giving up.
constexpr int kW2dImageFileNumberLimit = 100000;

// The name the image would be written under beside the drawing: with an
// image name "<folder><drawing>_<name><extension>", else the first free
// "<folder>image<n><extension>". Empty when the path is empty, the name or
// extension could leave the folder (a separator, "..", a control
// character), the name is too long, the stable name is taken or no number
// is free. With pNumber the numbers are tried from *pNumber, which then
// moves past the one taken: a save of many images of one extension goes
// through the names once instead of once per image.
WzString w2dImageFileName(const W2dEmbeddedImage& image, const WzString& drawingPath, int* pNumber = nullptr);

// Writes the image's bytes to a new file of that name and points its
// definition at it (a definition holding only the image's size loads the
// file). Failures leave the image embedded only: false, and no file.
bool writeEmbeddedImage(const W2dEmbeddedImage& image, const WzString& drawingPath, int* pNumber = nullptr);

} // namespace HV_DWF_IMPORT
