#pragma once
// Default search for a file that a drawing names (fonts, images, external
// references, patterns, plot style tables). What a drawing names is confined
// to the drawing's folder, the host's support folders, the folders of the
// "ACAD" environment variable and the system's font folders: absolute paths,
// ".." segments and drive, device or network names are never opened as given,
// only the bare file name is then looked for. Only readable regular files
// count, and names match without regard to case.

#include <string>
#include <vector>

class WzString;

// Find-file hints (kinds of file, as callers use them).
enum WzFindFileHint : int
{
    kDefault = 0,        // plot style tables and the like
    kFontFile = 1,       // fonts of text styles
    kCompiledShapeFile = 2,
    kTrueTypeFontFile = 3,
    kEmbeddedImageFile = 4,
    kXRefDrawing = 5,
    kPatternFile = 6,
    kUnderlayFile = 9,
    kTextureMapFile = 10, // textures of materials, found beside the drawing
    kPhotometricWebFile = 11  // web files of lights and their tilt files, found beside the drawing
};

struct WzFileSearchContext
{
    // The drawing's own file (empty when the request comes without a database).
    const WzString* pDrawingFileName = nullptr;
    bool hasDatabase = false;
    // Folders the host configures, searched first, in order (native paths).
    std::vector<std::string> supportFolders;
    // Font folders the host configures, searched before anything else when
    // the hint asks for a font (1, 2, 3 and 6), in order (native paths).
    std::vector<std::string> fontFolders;
    // The system's font folders; when null, the platform's list is used.
    const std::vector<std::string>* pFontFolders = nullptr;
};

// The found path (native form, as on disk), or the empty string. Never throws
// for a missing file.
WzString findFileDefault(const WzString& fileName, int hint, const WzFileSearchContext& context);
