#pragma once
// The faces of the TrueType, OpenType and collection files in the font
// folders, read once and keyed by every family name without regard to case,
// and the table of faces that stand in for missing ones.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wz::platform {

class WzRealPathCache;

struct WzFontCatalogueFace
{
    std::string path;  // native path of the file
    std::int32_t index = 0;  // face in a collection
    std::vector<std::u16string> families;
    // From the OS/2 table when the font has one, else from the subfamily.
    bool bold = false;
    bool italic = false;
    std::uint32_t codePages = 0;  // OS/2 code-page bits
};

class WzFontCatalogue
{
public:
    // At most this many font files are read.
    static constexpr std::size_t kMaxFiles = 20000;

    // Reads every font file directly in the folder (not below it).
    void addFolder(const std::string& folder);
    // Reads one file; a file already read, or one that is no font, adds nothing.
    void addFile(const std::string& path);

    const std::vector<WzFontCatalogueFace>& faces() const noexcept { return m_faces; }
    // True when a bound left files out: a folder past its entry count, or
    // files past kMaxFiles.
    bool leftFilesOut() const noexcept { return m_leftOut || m_files.size() >= kMaxFiles; }
    // Indices into faces() of the faces of a family, in catalogue order.
    std::vector<std::size_t> facesOfFamily(std::u16string_view family) const;
    bool hasFamily(std::u16string_view family) const;

private:
    void addFile(const std::string& path, WzRealPathCache& realPaths);

    std::vector<WzFontCatalogueFace> m_faces;
    std::map<std::u16string, std::vector<std::size_t>> m_byFamily;
    std::map<std::string, bool> m_files;
    bool m_leftOut = false;
};

// The process-wide catalogue: the host's font folders ("FontPaths" of the
// settings file), then the system's font folders, read on first use.
const WzFontCatalogue& fontCatalogue();

// A catalogue that holds every face fontCatalogue() holds and maybe more,
// read without fontconfig's configuration (its files read as text, the
// folders below walked): where it has no face of a kind, neither has the
// catalogue, which then need not be read. Null when that cannot be told
// (see readFontconfigFolders, or a bound of the walk or the catalogue met).
const WzFontCatalogue* fontCatalogueBound();

// Whether fontCatalogue() has a face of the family; false found on the
// bound where it can be, without reading the catalogue.
bool hasInstalledFamily(std::u16string_view family);
// Whether any face of fontCatalogue() passes the test; false found on the
// bound where it can be. The test must not depend on the faces' order nor
// on their files' paths (the bound may reach a file by another path).
template <class Test>
bool anyInstalledFace(const Test& test)
{
    const auto any = [&](const WzFontCatalogue& catalogue) {
        for (const WzFontCatalogueFace& face : catalogue.faces())
            if (test(face))
                return true;
        return false;
    };
    const WzFontCatalogue* pBound = fontCatalogueBound();
    return (!pBound || any(*pBound)) && any(fontCatalogue());
}

// Family names compare in this form.
std::u16string familyKey(std::u16string_view family);

// What stands in for a missing face: a family and, for the file names of
// the common faces, their style.
struct WzFontSubstitute
{
    std::u16string family;
    bool styled = false;  // bold and italic below apply
    bool bold = false;
    bool italic = false;
};

// The substitute for a typeface or a font file name (case ignored, a leading
// "@" of vertical faces ignored): the settings file's "FontSubstitutes"
// entries first, then the compiled-in table. False when none applies.
bool fontSubstituteFor(std::u16string_view name, WzFontSubstitute& substitute);
// The same over the compiled-in table and the given entries ("name=family").
bool fontSubstituteFor(std::u16string_view name, const std::vector<std::pair<std::string, std::string>>& entries,
                       WzFontSubstitute& substitute);

// The faces that hold characters a face lacks, in the order they are tried.
const std::vector<std::u16string>& linkedFallbackFamilies();

} // namespace wz::platform
