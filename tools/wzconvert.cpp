// Command-line client of the converter: converts one layout of a drawing to
// an image file, lists the layouts of a drawing, or summarises what the
// engine read (--info).
#include "converter/CIMGRender.h"
#include "converter/IConverter.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "database/registry/WzDwgModule.h"
#include "platform/WzFileSystem.h"
#include "runtime/WzDbHostAppServices.h"
#include "runtime/WzError.h"
#include "runtime/WzFileStreams.h"
#include "runtime/WzVersion.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
const char kUsage[] =
    "usage: wzconvert INPUT -o OUTPUT [options]   convert one layout to an image\n"
    "       wzconvert INPUT --list-views          list the layouts (views) of a drawing\n"
    "       wzconvert --info FILE                 summarise what the engine reads of a drawing\n"
    "       wzconvert --help\n"
    "options:\n"
    "  --format bmp|jpeg|gif|png|tiff   image format (default gif; the extension is appended)\n"
    "  --width N, --height N            image size in pixels (default 800 x 600)\n"
    "  --zoom extents|layout            zoom to the drawing's extents (default) or keep the layout's view\n"
    "  --view NAME|INDEX                layout by name or 1-based index (default: the current layout)\n"
    "  --background N                   background colour index 0..255 (default 0, black)\n"
    "  --color-mode N                   non-zero: black on white (BMP also turns grey)\n"
    "  --pen-width INDEX=W              pen width in pixels of a colour index (repeatable)\n"
    "  --dpi N                          size the image from the millimetre sizes at N dots per inch\n"
    "  --width-mm X, --height-mm X      millimetre sizes used with --dpi (the pixel width follows\n"
    "                                   --height-mm, the pixel height --width-mm)\n"
    "  --use-plot-size                  take the size from the layout's plot settings\n"
    "  --quality N                      JPEG quality 0..100 (default 100)\n"
    "  --rotate N                       rotate and flip code 0..15\n"
    "  --font-path DIR                  extra folder searched for fonts (repeatable)\n"
    "  --exclude-layer NAME             layer left out of the image (repeatable)\n"
    "  --password TEXT                  password of an encrypted drawing\n";

std::string narrow(const std::u16string& s) { return wz::platform::utf16ToUtf8(s); }
std::u16string wide(std::string_view s) { return wz::platform::utf8ToUtf16(s); }

WzString widen(const char* text) { return WzString(wz::platform::utf8ToUtf16(text).c_str()); }

std::string narrowText(const WzString& s)
{
    return wz::platform::utf16ToUtf8(std::u16string(s.chars(), std::size_t(s.getLength())));
}

int info(const char* path)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    WzStaticRxObject<RxSystemServicesImpl> system;
    engineInitialize(&system);
    int status = 0;
    {
        WzStaticRxObject<HvHostAppServices> services;
        services.setMeterQuiet(true);
        try
        {
            // Read as the converter reads: a failed read is recovered.
            WzResult readError = eOk;
            WzRxObjectPtr pObject = services.readFileOrRecover(widen(path), WzString(), &readError);
            WzDbDatabase* pDb = dynamic_cast<WzDbDatabase*>(pObject.get());
            if (!pDb) throw WzError(eUnknownFileType);
            std::string text = formatDrawingSummary(summarizeDrawing(pDb));
            if (readError != eOk) text += "recovered after error " + std::to_string(int(readError)) + "\n";
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
        catch (const WzError& e)
        {
            std::fprintf(stderr, "error %d: %s\n", int(e.code()), narrowText(e.description()).c_str());
            status = 1;
        }
    }
    engineUninitialize();
    return status;
}

template <class T>
bool parseNumber(std::string_view text, T& value)
{
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

struct Options
{
    std::string input;
    std::string output;
    bool listViews = false;
    int format = 2;
    // Each applies one option to the converter; false stops with its message.
    std::vector<std::function<ConvResult(IConverter&)>> settings;
    ConvView view;
};

// What went wrong in the command line.
struct UsageError
{
    std::string text;
};

int fail(const std::string& text, int status = 1)
{
    std::fprintf(stderr, "wzconvert: %s\n", text.c_str());
    return status;
}

// The prompt of the converter after a failed call.
std::string promptOf(IConverter& c)
{
    std::u16string prompt;
    c.get_Prompt(&prompt);
    return prompt.empty() ? std::string("the converter gave no reason") : narrow(prompt);
}

Options parse(int argc, char** argv)
{
    Options o;
    auto value = [&](int& i, const char* name) -> std::string_view {
        if (i + 1 >= argc) throw UsageError{std::string(name) + " needs a value"};
        return argv[++i];
    };
    auto integer = [&](int& i, const char* name, long long lo, long long hi) -> long long {
        const std::string_view text = value(i, name);
        long long n = 0;
        if (!parseNumber(text, n) || n < lo || n > hi)
            throw UsageError{std::string(name) + ": '" + std::string(text) + "' is not a whole number in " +
                             std::to_string(lo) + ".." + std::to_string(hi)};
        return n;
    };
    auto real = [&](int& i, const char* name) -> double {
        const std::string_view text = value(i, name);
        double x = 0;
        if (!parseNumber(text, x)) throw UsageError{std::string(name) + ": '" + std::string(text) + "' is not a number"};
        return x;
    };
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view a = argv[i];
        if (a == "-o" || a == "--output")
            o.output = value(i, "-o");
        else if (a == "--list-views")
            o.listViews = true;
        else if (a == "--format")
        {
            const std::string_view f = value(i, "--format");
            static const char* const kFormats[] = {"bmp", "jpeg", "gif", "png", "tiff"};
            int format = -1;
            for (int k = 0; k < 5; ++k)
                if (wz::platform::equalNoCase(f, kFormats[k])) format = k;
            if (f == "jpg" || f == "JPG") format = 1;
            if (f == "tif" || f == "TIF") format = 4;
            if (format < 0) throw UsageError{"--format: '" + std::string(f) + "' is not one of bmp, jpeg, gif, png, tiff"};
            o.format = format;
            o.settings.push_back([format](IConverter& c) { return c.put_ImageFormat(std::int16_t(format)); });
        }
        else if (a == "--width")
        {
            const auto n = std::int32_t(integer(i, "--width", INT32_MIN, INT32_MAX));
            o.settings.push_back([n](IConverter& c) { return c.put_Width(n); });
        }
        else if (a == "--height")
        {
            const auto n = std::int32_t(integer(i, "--height", INT32_MIN, INT32_MAX));
            o.settings.push_back([n](IConverter& c) { return c.put_Height(n); });
        }
        else if (a == "--zoom")
        {
            const std::string_view z = value(i, "--zoom");
            if (z != "extents" && z != "layout")
                throw UsageError{"--zoom: '" + std::string(z) + "' is not extents or layout"};
            const std::int16_t type = z == "extents" ? 0 : 1;
            o.settings.push_back([type](IConverter& c) { return c.put_ZoomType(type); });
        }
        else if (a == "--view")
        {
            const std::string_view v = value(i, "--view");
            std::int32_t index = 0;
            if (parseNumber(v, index))
                o.view = index;
            else
                o.view = wide(v);
        }
        else if (a == "--background")
        {
            const auto n = std::int32_t(integer(i, "--background", INT32_MIN, INT32_MAX));
            o.settings.push_back([n](IConverter& c) { return c.put_Background(n); });
        }
        else if (a == "--color-mode")
        {
            const auto n = std::int32_t(integer(i, "--color-mode", INT32_MIN, INT32_MAX));
            o.settings.push_back([n](IConverter& c) { return c.put_ColorMode(n); });
        }
        else if (a == "--pen-width")
        {
            const std::string_view v = value(i, "--pen-width");
            const std::size_t eq = v.find('=');
            std::int16_t index = 0, width = 0;
            if (eq == std::string_view::npos || !parseNumber(v.substr(0, eq), index) ||
                !parseNumber(v.substr(eq + 1), width))
                throw UsageError{"--pen-width: '" + std::string(v) + "' is not INDEX=WIDTH"};
            o.settings.push_back([index, width](IConverter& c) { return c.put_PenWidth(index, width); });
        }
        else if (a == "--dpi")
        {
            const auto n = std::int16_t(integer(i, "--dpi", INT16_MIN, INT16_MAX));
            o.settings.push_back([n](IConverter& c) { return c.put_DPI(n); });
        }
        else if (a == "--width-mm")
        {
            const double x = real(i, "--width-mm");
            o.settings.push_back([x](IConverter& c) { return c.put_Widthmm(x); });
        }
        else if (a == "--height-mm")
        {
            const double x = real(i, "--height-mm");
            o.settings.push_back([x](IConverter& c) { return c.put_Heightmm(x); });
        }
        else if (a == "--use-plot-size")
            o.settings.push_back([](IConverter& c) { return c.put_UsePlotSize(1); });
        else if (a == "--quality")
        {
            const auto n = std::int32_t(integer(i, "--quality", INT32_MIN, INT32_MAX));
            o.settings.push_back([n](IConverter& c) { return c.put_quality(n); });
        }
        else if (a == "--rotate")
        {
            const auto n = std::int16_t(integer(i, "--rotate", INT16_MIN, INT16_MAX));
            o.settings.push_back([n](IConverter& c) { return c.put_RotateType(n); });
        }
        else if (a == "--font-path")
        {
            const std::u16string dir = wide(value(i, "--font-path"));
            o.settings.push_back([dir](IConverter& c) { return c.AddFontPath(dir); });
        }
        else if (a == "--exclude-layer")
        {
            const std::u16string layer = wide(value(i, "--exclude-layer"));
            o.settings.push_back([layer](IConverter& c) { return c.AddExcudeLayer(layer); });
        }
        else if (a == "--password")
        {
            const std::u16string password = wide(value(i, "--password"));
            o.settings.push_back([password](IConverter& c) { return c.put_Password(password); });
        }
        else if (a.size() > 1 && a[0] == '-')
            throw UsageError{"unknown option '" + std::string(a) + "'"};
        else if (o.input.empty())
            o.input = std::string(a);
        else
            throw UsageError{"more than one input file ('" + o.input + "', '" + std::string(a) + "')"};
    }
    if (o.input.empty()) throw UsageError{"no input drawing given"};
    if (!o.listViews && o.output.empty()) throw UsageError{"no output file given (-o OUTPUT)"};
    return o;
}

int listViews(IConverter& c)
{
    std::int32_t count = 0;
    c.get_ViewCount(&count);
    std::printf("ViewCount %d\n", count);
    for (std::int32_t i = 1; i <= count; ++i)
    {
        std::optional<std::u16string> name;
        c.get_ViewName(i, &name);
        double width = 0, height = 0;
        const ConvView view = i;
        c.get_ViewWidth(&view, &width);
        c.get_ViewHeight(&view, &height);
        std::printf("ViewName %d %s\nViewWidth %d %.6g\nViewHeight %d %.6g\n", i, narrow(name.value_or(u"")).c_str(),
                    i, width, i, height);
    }
    std::u16string version, units;
    c.get_Version(&version);
    c.get_Units(&units);
    std::printf("Version %s\nUnits %s\n", narrow(version).c_str(), narrow(units).c_str());
    return 0;
}

int run(const Options& o)
{
    const IConverterPtr c = createConverter();
    for (const auto& set : o.settings)
        if (!convSucceeded(set(*c))) return fail(promptOf(*c), 2);
    if (c->put_InputFile(wide(o.input)) != ConvResult::kOk) return fail(promptOf(*c));
    if (o.listViews) return listViews(*c);
    const ConvResult r = c->Convert(wide(o.output), &o.view);
    if (r != ConvResult::kOk && r != ConvResult::kPartial) return fail(promptOf(*c));
    std::printf("%s\n", narrow(imageOutputName(wide(o.output), o.format)).c_str());
    if (r == ConvResult::kPartial) return fail(promptOf(*c));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--info") == 0) return info(argv[2]);
    if (argc == 1)
    {
        std::printf("%s\n", wzVersionLine());
        std::fputs(kUsage, stdout);
        return 0;
    }
    try
    {
        return run(parse(argc, argv));
    }
    catch (const UsageError& e)
    {
        std::fprintf(stderr, "wzconvert: %s\n%s", e.text.c_str(), kUsage);
        return 2;
    }
}
