// FreeType's functions as calls into its library, opened on the first call:
// only a drawing that draws TrueType text needs it, and a start that draws
// nothing should not map and relocate it (with the PNG, compression and
// brotli libraries it brings).

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/WzSharedLibrary.h"
#include "platform/WzSharedLibraryForwarders.h"

// Every FreeType function the engine calls, with its parameter count.
#define WZ_FREETYPE_FUNCTIONS(X) \
    X(FT_Done_Face, 1) \
    X(FT_Done_FreeType, 1) \
    X(FT_Get_Char_Index, 2) \
    X(FT_Get_First_Char, 2) \
    X(FT_Get_Next_Char, 3) \
    X(FT_Get_Sfnt_Table, 2) \
    X(FT_Init_FreeType, 1) \
    X(FT_Load_Glyph, 3) \
    X(FT_Load_Sfnt_Table, 5) \
    X(FT_New_Face, 4) \
    X(FT_New_Memory_Face, 5) \
    X(FT_Outline_Decompose, 3) \
    X(FT_Outline_Embolden, 2) \
    X(FT_Outline_Get_CBox, 2) \
    X(FT_Outline_Transform, 2) \
    X(FT_Select_Charmap, 2)

namespace {

struct FreeTypeFunctions
{
    void* pLibrary = wz::platform::openRequiredSharedLibrary("libfreetype.so.6");
    WZ_FREETYPE_FUNCTIONS(WZ_FORWARDED_MEMBER)
};

} // namespace

#define WZ_FREETYPE_FORWARD(name, arity) WZ_FORWARD_FUNCTION(FreeTypeFunctions, name, arity)
WZ_FREETYPE_FUNCTIONS(WZ_FREETYPE_FORWARD)
#undef WZ_FREETYPE_FORWARD
