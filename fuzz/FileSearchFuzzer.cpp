// Feeds arbitrary names, as a drawing would give them, to the default file
// search and the path helpers. A small folder tree (support, font, drawing
// and "ACAD" folders, with links that lead out of them) is made once in a
// temporary folder. A name is found only as a regular file inside one of
// those folders, whatever it holds ("..", absolute, drive or device names,
// links).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/WzFileSystem.h"
#include "runtime/streams/WzFileSearch.h"
#include "runtime/streams/WzPathHelpers.h"
#include "runtime/text/WzString.h"

namespace
{
namespace fs = std::filesystem;

[[noreturn]] void fail() { std::abort(); }

struct Tree
{
    std::string root;
    std::vector<std::string> allowed;
    std::vector<std::string> fontFolders;
    WzString drawing;

    Tree()
    {
        char pattern[] = "/tmp/wzfuzzsearchXXXXXX";
        if (!::mkdtemp(pattern))
            fail();
        root = pattern;
        const fs::path r(root);
        for (const char* dir : {"support/sub", "fonts", "hostfonts", "acad", "jobs/a/sub", "outside"})
            fs::create_directories(r / dir);
        for (const char* file : {"support/mono.ctb", "support/sub/plan.dwg", "fonts/arial.ttf", "hostfonts/romans.shx",
                                 "acad/txt.shx", "jobs/a/main.dwg", "jobs/a/pic.png", "jobs/a/sub/x.dwg",
                                 "outside/secret.png", "outside/romans.shx"})
            std::ofstream(r / file) << "x";
        fs::create_symlink(r / "outside/secret.png", r / "jobs/a/evil.png");
        fs::create_directory_symlink(r / "outside", r / "support/out");
        fs::create_symlink("/etc/passwd", r / "acad/passwd.shx");
        fs::create_symlink("/dev/zero", r / "fonts/zero.ttf");
        // Links between allowed folders count; a relay through one to outside does not.
        fs::create_symlink("../../support/mono.ctb", r / "jobs/a/brand.png");
        fs::create_symlink(r / "support/out/secret.png", r / "jobs/a/relay.png");
        fs::create_symlink("/proc/self/status", r / "support/status.ctb");
        ::setenv("ACAD", (root + "/acad;;" + root + "/acad/").c_str(), 1);
        const std::u16string name = wz::platform::utf8ToUtf16(root + "/jobs/a/main.dwg");
        drawing = WzString(name.c_str(), static_cast<int>(name.size()));
        fontFolders = {root + "/fonts"};
        allowed = {root + "/support", root + "/fonts", root + "/hostfonts", root + "/acad", root + "/jobs/a"};
    }
    ~Tree()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

Tree& tree()
{
    static Tree t;
    return t;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 1024)
        return 0;
    Tree& t = tree();
    const int hint = data[0] % 12;
    const bool withDatabase = (data[1] & 1) != 0;
    // The name: pairs of bytes as UTF-16 code units (any value, zero included).
    std::u16string name;
    for (std::size_t i = 2; i + 1 < size; i += 2)
        name += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    const WzString fileName(name.c_str(), static_cast<int>(name.size()));

    WzFileSearchContext context;
    context.hasDatabase = withDatabase;
    context.pDrawingFileName = withDatabase ? &t.drawing : nullptr;
    context.supportFolders = {t.root + "/support"};
    context.fontFolders = {t.root + "/hostfonts"};
    context.pFontFolders = &t.fontFolders;
    const WzString found = findFileDefault(fileName, hint, context);
    if (!found.isEmpty())
    {
        const std::string path =
            wz::platform::utf16ToUtf8(std::u16string(found.chars(), static_cast<std::size_t>(found.getLength())));
        bool inside = false;
        for (const std::string& folder : t.allowed)
            inside = inside || wz::platform::isInsideFolder(path, folder);
        if (!inside || !wz::platform::isReadableRegularFile(path))
            fail();
    }

    // The path helpers on the same text: collapsing never lengthens it, and
    // a relative form is found for a path against itself.
    std::u16string collapsed = name;
    collapseDotSegments(collapsed);
    if (collapsed.size() > name.size())
        fail();
    std::u16string relative;
    if (!name.empty() && relativeDirectory(name, name, relative) &&
        (relative.empty() || (relative.back() != u'\\' && relative.back() != u'/')))
        fail();
    return 0;
}
