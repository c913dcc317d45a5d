// Command-line client of the converter: converts one layout of a drawing to
// an image file, lists the layouts of a drawing, or summarises what the
// engine read (--info).
#include "converter/CConverter.h"
#include "converter/CIMGRender.h"
#include "converter/CQuarvelApp.h"
#include "converter/IConverter.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "database/registry/WzDwgModule.h"
#include "platform/WzFileSystem.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/versions/WzVersion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Exit statuses: 0 done, 1 the conversion (or listing, or reading) failed,
// 2 the command line is wrong.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The ranges in this text are typed by hand, while parse takes the limits of --width, --height and
// --pen-width from CIMGRender::kMaxImageSide and CIMGRenderSettings::kMaxPenWidth, so a change
// there has to be repeated here. Of the image size, parse checks each side but not the product.
const char kUsage[] =
    "usage: wzconvert INPUT -o OUTPUT [options]   convert one layout to an image\n"
    "       wzconvert INPUT --list-views          list the layouts (views) of a drawing\n"
    "       wzconvert --info FILE                 summarise what the engine reads of a drawing\n"
    "       wzconvert --help | -h | --version\n"
    "options (a value may also follow '=': --output=plan.png; '--' ends the options):\n"
    "  -o, --output FILE                image file; an extension of exactly three characters is\n"
    "                                   replaced by the format's own (.bmp .jpg .gif .png .tif)\n"
    "  --format bmp|jpeg|jpg|gif|png|tiff|tif   image format, any case (default gif)\n"
    "  --width N, --height N            image size in pixels, 1..32767 each (default 800 x 600),\n"
    "                                   at most 268435456 pixels in all\n"
    "  --zoom extents|layout            zoom to the drawing's extents (default) or keep the layout's view\n"
    "  --view NAME|INDEX                layout by name or 1-based index (default: the current layout)\n"
    "  --background N                   background colour index 0..255 (default 0, black)\n"
    "  --color-mode N                   non-zero: black on white (BMP also turns grey)\n"
    "  --pen-width INDEX=W              pen width W 0..50 pixels of colour index INDEX 0..255\n"
    "                                   (repeatable; drawing then ignores lineweights)\n"
    "  --dpi N                          size the image from the millimetre sizes at N dots per inch,\n"
    "                                   1..10000; without --dpi the next three options do nothing\n"
    "  --width-mm X, --height-mm X      millimetre sizes (above 0) used with --dpi (the pixel width\n"
    "                                   follows --height-mm, the pixel height --width-mm)\n"
    "  --use-plot-size                  with --dpi: take the size from the layout's plot settings\n"
    "  --quality N                      JPEG quality 0..100 (default 100)\n"
    "  --rotate N                       rotate and flip code 0..15 (default 0)\n"
    "  --font-path DIR                  extra folder searched for fonts (repeatable; must exist)\n"
    "  --exclude-layer NAME             layer left out of the image (repeatable; a name the drawing\n"
    "                                   lacks is warned about)\n"
    "  --password TEXT                  password of an encrypted drawing\n"
    "Warnings (missing fonts, unknown layers) go to stderr. Exit status: 0 done, 1 the drawing\n"
    "could not be read or converted, 2 a wrong command line (the message says what is wrong).\n";

// Printed after errors that main reports itself; a setting refused by the converter inside run
// ends with the same exit status but without this hint.
const char kTryHelp[] = "Try 'wzconvert --help' for the options.\n";

std::string narrow(const std::u16string& s) { return wz::platform::pathToNative(s); }
// Layout names, layer names and passwords go through this too: everything typed on the command
// line is decoded the way paths are.
std::u16string wide(std::string_view s) { return wz::platform::pathFromNative(s); }

WzString widen(const char* text) { return WzString(wz::platform::pathFromNative(text).c_str()); }

// Takes the length from the string instead of stopping at a terminator, so a zero character inside
// the text does not cut it short.
std::string narrowText(const WzString& s)
{
    return wz::platform::utf16ToUtf8(std::u16string(s.chars(), std::size_t(s.getLength())));
}

// Text (not a path) for the terminal.
std::string text8(const std::u16string& s) { return wz::platform::utf16ToUtf8(s); }

// A DWF file is imported as a conversion imports it, and fails as it fails.
int infoOfDwf(const char* path)
{
    // Declared before the database so that, with locals destroyed in reverse order, the database
    // is released while the converter still exists.
    const IConverterPtr c = createConverter();
    auto* pConverter = dynamic_cast<CConverter*>(c.get());
    const std::u16string wide = wz::platform::pathFromNative(path);
    const WzSmartPtr<WzDbDatabase> pDb = pConverter ? pConverter->readOrRecover(wide) : WzSmartPtr<WzDbDatabase>();
    if (!pDb)
    {
        std::u16string reason;
        c->get_Reason(&reason);
        std::fprintf(stderr, "wzconvert: Load file %s failure! (%s)\n", path, text8(reason).c_str());
        return 1;
    }
    const std::string text = formatDrawingSummary(summarizeDrawing(pDb.get()));
    // Written by length and not as a format string: a percent sign in a drawing's own text comes
    // out as it is.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int info(const char* path)
{
    // Decided before any hook is set or the engine is started: the DWF route goes through a
    // converter object, and one call never takes both routes.
    if (CConverter::readsAsDwf(wz::platform::pathFromNative(path))) return infoOfDwf(path);
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    // Lives outside the inner block because the engine is handed its address: it has to exist
    // until engineUninitialize has run.
    WzStaticRxObject<RxSystemServicesImpl> system;
    engineInitialize(&system);
    int status = 0;
    {
        // The inner block ends this object's life before engineUninitialize. Moving it out to
        // function scope would destroy it after the engine is down.
        WzStaticRxObject<HvHostAppServices> services;
        services.setMeterQuiet(true);
        // Dimensions without a block get it at load, as the converter's
        // reads do: the summary lists those blocks too.
        const bool recompute = services.recomputeDimBlocksRequired();
        // Loaded before the read, since the dimension blocks are wanted while the drawing loads;
        // the same flag decides on the unload below, so the two calls stay paired.
        if (recompute) wzLoadRecomputeDimBlockModule();
        try
        {
            // Read as the converter reads: a failed read is recovered.
            WzResult readError = eOk;
            // The pointer is local to the try block, so the drawing is released before the module
            // is unloaded and the services go, on success and on a caught error alike.
            const WzDbDatabasePtr pObject = CConverter::readThroughHost(services, widen(path), WzString(), &readError);
            WzDbDatabase* pDb = pObject.get();
            if (!pDb) throw WzError(eUnknownFileType);
            std::string text = formatDrawingSummary(summarizeDrawing(pDb));
            // A recovered drawing still counts as read: the status stays 0 and this extra last
            // line is what tells it from a clean read.
            if (readError != eOk) text += "recovered after error " + std::to_string(int(readError)) + "\n";
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
        catch (const WzError& e)
        {
            // Sets the status instead of returning, so that the unload and the engine's shutdown
            // below still run after a failed read.
            std::fprintf(stderr, "error %d: %s\n", int(e.code()), narrowText(e.description()).c_str());
            status = 1;
        }
        if (recompute) wzUnloadRecomputeDimBlockModule();
    }
    engineUninitialize();
    return status;
}

template <class T>
bool parseNumber(std::string_view text, T& value)
{
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    // The whole text has to be used up: "12" passes, "12px", " 12" and "+12" do not. A value too
    // large for T fails as well. After "12px" the output already holds 12, so callers must go by
    // the result and not by the value.
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

// parse settles the mode after reading all arguments. main sends kInfo to info; run handles the
// other two and tells them apart once the input file is set.
enum class Mode
{
    kConvert,
    kListViews,
    kInfo
};

struct Options
{
    Mode mode = Mode::kConvert;
    // Empty means that no input has been given yet; parse relies on this both to refuse a second
    // file and to notice a missing one.
    std::string input;
    std::string output;
    bool outputGiven = false;
    // The code of gif in parse's format table, matching the default the usage text promises. run
    // uses it to work out the name of the written file, while the converter gets the format
    // through settings, so --format has to update both.
    int format = 2;
    // Each applies one option to the converter; a refusal ends the run with
    // the converter's prompt as a usage error.
    std::vector<std::function<ConvResult(IConverter&)>> settings;
    // Holds either a 1-based index or a name; left untouched it stands for the current layout, as
    // the usage text says.
    ConvView view;
};

// What went wrong in the command line.
struct UsageError
{
    // Carries neither the program's name nor a line end, because main adds both when it catches
    // this.
    std::string text;
};

// Hands the status back so that a caller can report and leave in one statement, as in return
// fail(...).
int fail(const std::string& text, int status = kExitFailure)
{
    std::fprintf(stderr, "wzconvert: %s\n", text.c_str());
    return status;
}

// The prompt of the converter after a failed call, and the engine's reason
// behind it when it knows more.
std::string promptOf(IConverter& c)
{
    std::u16string prompt, reason;
    c.get_Prompt(&prompt);
    c.get_Reason(&reason);
    // The fallback keeps the message from ending after the program's name when the converter has
    // no prompt. With both texts present the result reads "prompt (reason)".
    std::string text = prompt.empty() ? std::string("the converter gave no reason") : narrow(prompt);
    if (!reason.empty()) text += " (" + narrow(reason) + ")";
    return text;
}

bool isHelp(std::string_view a) { return a == "--help" || a == "-h"; }

// The options that take a value, by every name they go by.
bool takesValue(std::string_view name)
{
    // An option that needs a value must be listed here as well as handled in parse. Left out, its
    // "--name=value" form would be refused and its other form would arrive with an empty value.
    static const char* const kNames[] = {"-o",          "--output",     "--format",     "--width",         "--height",
                                         "--zoom",      "--view",       "--background", "--color-mode",    "--pen-width",
                                         "--dpi",       "--width-mm",   "--height-mm",  "--quality",       "--rotate",
                                         "--font-path", "--exclude-layer", "--password", "--info"};
    for (const char* n : kNames)
        if (name == n) return true;
    return false;
}

// Works in two passes: the loop checks each argument and queues the converter's settings, then the
// part after it settles the mode and what that mode requires. No converter exists yet; the first
// wrong argument ends the parse by throwing UsageError.
Options parse(int argc, char** argv)
{
    Options o;
    bool listViews = false;
    std::string info;
    // These are views into argv, which outlives the parse; whatever Options or a queued setting
    // keeps is copied into a string or a number first.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // Checks in long long before the callers cast to 16 or 32 bits, so a number that would not fit
    // is refused instead of wrapped: for --dpi, 70000 is an error and never reaches the cast.
    auto integer = [](std::string_view name, std::string_view text, long long lo, long long hi) -> long long {
        long long n = 0;
        if (!parseNumber(text, n) || n < lo || n > hi)
            throw UsageError{std::string(name) + ": '" + std::string(text) + "' is not a whole number in " +
                             std::to_string(lo) + ".." + std::to_string(hi)};
        return n;
    };
    auto positive = [](std::string_view name, std::string_view text) -> double {
        double x = 0;
        // The finiteness test is needed because from_chars accepts "inf" and "nan" for a double,
        // and infinity would pass the test for being above 0.
        if (!parseNumber(text, x) || !std::isfinite(x) || !(x > 0.0))
            throw UsageError{std::string(name) + ": '" + std::string(text) + "' is not a number above 0"};
        return x;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        std::string_view a = args[i];
        auto positional = [&](std::string_view text) {
            if (o.input.empty())
                o.input = std::string(text);
            else
                throw UsageError{"more than one input file ('" + o.input + "', '" + std::string(text) + "')"};
        };
        // A lone "-" and an empty argument count as file names, not options. Anything else that
        // starts with a dash is an option until "--" is met, so a file called "-a.dwg" has to
        // follow it.
        if (optionsEnded || a == "-" || a.empty() || a[0] != '-')
        {
            positional(a);
            continue;
        }
        if (a == "--")
        {
            optionsEnded = true;
            continue;
        }
        // "--name=value" for the long options.
        std::string_view name = a, value;
        bool inlineValue = false;
        // Short options are not split, so "-o=x.png" is an unknown option. The cut is at the first
        // equals sign, which lets "--pen-width=3=5" through as the value "3=5" for the second
        // split further down.
        if (a.size() > 2 && a[1] == '-')
            if (const std::size_t eq = a.find('='); eq != std::string_view::npos)
            {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                inlineValue = true;
            }
        if (takesValue(name))
        {
            if (!inlineValue)
            {
                if (i + 1 >= args.size()) throw UsageError{std::string(name) + " needs a value"};
                // The next argument is taken whatever it looks like, so that "--color-mode -1"
                // works. It also means that "-o --list-views" names an output file and does not
                // ask for a listing.
                value = args[++i];
            }
        }
        else if (inlineValue)
            throw UsageError{"option '" + std::string(name) + "' takes no value"};

        if (name == "-o" || name == "--output")
        {
            // A second output is refused, unlike a second --width or --format, which is queued
            // after the first and applied in that order.
            if (o.outputGiven) throw UsageError{"the output is given twice ('" + o.output + "', '" + std::string(value) + "')"};
            if (value.empty()) throw UsageError{std::string(name) + ": the output file name is empty"};
            o.output = std::string(value);
            o.outputGiven = true;
        }
        else if (name == "--list-views")
            listViews = true;
        else if (name == "--info")
        {
            if (!info.empty()) throw UsageError{"--info is given twice"};
            info = std::string(value);
        }
        else if (name == "--format")
        {
            struct Format
            {
                const char* name;
                int code;
            };
            static const Format kFormats[] = {{"bmp", 0}, {"jpeg", 1}, {"jpg", 1}, {"gif", 2},
                                              {"png", 3}, {"tiff", 4}, {"tif", 4}};
            int format = -1;
            // Compares without case and runs through the whole table; the names differ from each
            // other, so one entry at most matches. "PNG" gives 3, and "jpg" and "jpeg" both give
            // 1.
            for (const Format& f : kFormats)
                if (wz::platform::equalNoCase(value, f.name)) format = f.code;
            if (format < 0)
                throw UsageError{"--format: '" + std::string(value) + "' is not one of bmp, jpeg, jpg, gif, png, tiff, tif"};
            o.format = format;
            // Captured by value, as in the other settings: the call is made in run, after parse
            // and its locals are gone.
            o.settings.push_back([format](IConverter& c) { return c.put_ImageFormat(std::int16_t(format)); });
        }
        else if (name == "--width")
        {
            const auto n = std::int32_t(integer(name, value, 1, CIMGRender::kMaxImageSide));
            o.settings.push_back([n](IConverter& c) { return c.put_Width(n); });
        }
        else if (name == "--height")
        {
            const auto n = std::int32_t(integer(name, value, 1, CIMGRender::kMaxImageSide));
            o.settings.push_back([n](IConverter& c) { return c.put_Height(n); });
        }
        else if (name == "--zoom")
        {
            const bool extents = wz::platform::equalNoCase(value, "extents");
            if (!extents && !wz::platform::equalNoCase(value, "layout"))
                throw UsageError{"--zoom: '" + std::string(value) + "' is not extents or layout"};
            const std::int16_t type = extents ? 0 : 1;
            o.settings.push_back([type](IConverter& c) { return c.put_ZoomType(type); });
        }
        else if (name == "--view")
        {
            std::int32_t index = 0;
            // A value that is wholly a 32-bit number is an index: "2" is one, while "2nd floor" is
            // a name. "99999999999" does not fit and is therefore looked up as a name too. The
            // index's range is not checked here.
            if (parseNumber(value, index))
                o.view = index;
            else
                o.view = wide(value);
        }
        else if (name == "--background")
        {
            const auto n = std::int32_t(integer(name, value, 0, 255));
            o.settings.push_back([n](IConverter& c) { return c.put_Background(n); });
        }
        else if (name == "--color-mode")
        {
            // Any 32-bit number is accepted, negative ones included; the limits are there to make
            // the cast exact.
            const auto n = std::int32_t(integer(name, value, INT32_MIN, INT32_MAX));
            o.settings.push_back([n](IConverter& c) { return c.put_ColorMode(n); });
        }
        else if (name == "--pen-width")
        {
            const std::size_t eq = value.find('=');
            if (eq == std::string_view::npos)
                throw UsageError{"--pen-width: '" + std::string(value) + "' is not INDEX=WIDTH"};
            // "7=3" sets colour index 7 to 3 pixels. Both halves go through the same check, so
            // "=3" and "7=" are refused because an empty text is no number.
            const auto index = std::int16_t(integer("--pen-width INDEX", value.substr(0, eq), 0, 255));
            const auto width =
                std::int16_t(integer("--pen-width WIDTH", value.substr(eq + 1), 0, CIMGRenderSettings::kMaxPenWidth));
            o.settings.push_back([index, width](IConverter& c) { return c.put_PenWidth(index, width); });
        }
        else if (name == "--dpi")
        {
            const auto n = std::int16_t(integer(name, value, 1, 10000));
            o.settings.push_back([n](IConverter& c) { return c.put_DPI(n); });
        }
        else if (name == "--width-mm")
        {
            const double x = positive(name, value);
            o.settings.push_back([x](IConverter& c) { return c.put_Widthmm(x); });
        }
        else if (name == "--height-mm")
        {
            const double x = positive(name, value);
            o.settings.push_back([x](IConverter& c) { return c.put_Heightmm(x); });
        }
        else if (name == "--use-plot-size")
            o.settings.push_back([](IConverter& c) { return c.put_UsePlotSize(1); });
        else if (name == "--quality")
        {
            const auto n = std::int32_t(integer(name, value, 0, 100));
            o.settings.push_back([n](IConverter& c) { return c.put_quality(n); });
        }
        else if (name == "--rotate")
        {
            const auto n = std::int16_t(integer(name, value, 0, 15));
            o.settings.push_back([n](IConverter& c) { return c.put_RotateType(n); });
        }
        else if (name == "--font-path")
        {
            // Checked against the path as typed, before the conversion to UTF-16, so a mistyped
            // folder ends the run before a converter is created.
            if (!wz::platform::isDirectory(std::string(value)))
                throw UsageError{"--font-path: '" + std::string(value) + "' is not a folder"};
            const std::u16string dir = wide(value);
            o.settings.push_back([dir](IConverter& c) { return c.AddFontPath(dir); });
        }
        else if (name == "--exclude-layer")
        {
            const std::u16string layer = wide(value);
            o.settings.push_back([layer](IConverter& c) { return c.AddExcudeLayer(layer); });
        }
        else if (name == "--password")
        {
            const std::u16string password = wide(value);
            o.settings.push_back([password](IConverter& c) { return c.put_Password(password); });
        }
        else
            throw UsageError{"unknown option '" + std::string(a) + "'"};
    }
    // Decided after the loop so that the order on the command line does not matter: "--info a.dwg
    // -o b.png" and "-o b.png --info a.dwg" are refused alike.
    if (!info.empty())
    {
        if (!o.input.empty() || o.outputGiven || listViews || !o.settings.empty())
            throw UsageError{"--info takes one file and no other options"};
        o.mode = Mode::kInfo;
        o.input = info;
        return o;
    }
    if (o.input.empty()) throw UsageError{"no input drawing given"};
    // The queued settings are kept, and run applies them before listing, so --password can go with
    // --list-views.
    if (listViews)
    {
        if (o.outputGiven) throw UsageError{"--list-views writes no image: -o does not go with it"};
        o.mode = Mode::kListViews;
        return o;
    }
    if (!o.outputGiven) throw UsageError{"no output file given (-o OUTPUT)"};
    return o;
}

// Expects a converter whose input file has been set successfully, as run ensures. The output is
// one "Key index value" line per property, with the version and units at the end.
int listViews(IConverter& c)
{
    std::int32_t count = 0;
    c.get_ViewCount(&count);
    std::printf("ViewCount %d\n", count);
    // The converter counts layouts from 1, the same numbering --view accepts, so a printed index
    // can be passed straight back.
    for (std::int32_t i = 1; i <= count; ++i)
    {
        std::optional<std::u16string> name;
        c.get_ViewName(i, &name);
        double width = 0, height = 0;
        const ConvView view = i;
        c.get_ViewWidth(&view, &width);
        c.get_ViewHeight(&view, &height);
        // A layout without a name prints an empty one, which keeps three lines for each layout.
        // Sizes carry six significant digits: 420.0 prints as 420, and 1234567 as 1.23457e+06.
        std::printf("ViewName %d %s\nViewWidth %d %.6g\nViewHeight %d %.6g\n", i, text8(name.value_or(u"")).c_str(),
                    i, width, i, height);
    }
    std::u16string version, units;
    c.get_Version(&version);
    c.get_Units(&units);
    std::printf("Version %s\nUnits %s\n", text8(version).c_str(), text8(units).c_str());
    return 0;
}

// Warnings of the engine (missing fonts, unknown layers), one line each on
// stderr; an indented text continues the warning before it.
class WarningPrinter
{
public:
    WarningPrinter()
    {
        // The sink holds this object's address, which is why the class cannot be copied and why
        // the destructor has to take the sink away.
        CQuarvelApp::instance().setWarningSink([this](const std::u16string& text) { add(text); });
    }
    ~WarningPrinter()
    {
        // The sink goes first so that no warning can arrive while the last one is printed, or
        // after the object is gone.
        CQuarvelApp::instance().setWarningSink(nullptr);
        flush();
    }
    WarningPrinter(const WarningPrinter&) = delete;
    WarningPrinter& operator=(const WarningPrinter&) = delete;

    // Prints the warning held back by add. Needed wherever the warnings must come out before other
    // output; with nothing pending it does nothing, so extra calls do no harm.
    void flush()
    {
        if (m_pending.empty()) return;
        std::fprintf(stderr, "wzconvert: warning: %s\n", m_pending.c_str());
        m_pending.clear();
    }

private:
    // Holds each warning until the next one or a flush, because a continuation may still follow;
    // output therefore lags one warning behind.
    void add(const std::u16string& text)
    {
        std::string line = text8(text);
        // Done before the test for indentation, so a text that starts with a line break also
        // counts as a continuation.
        for (char& ch : line)
            if (ch == '\n' || ch == '\r') ch = ' ';
        if (!m_pending.empty() && line.size() > 1 && line[0] == ' ')
        {
            // Keeps one of the leading spaces as the separator: after "Missing font", the text "
            // arial" has its first letter at 3, is cut from 2 and gives "Missing font arial".
            m_pending += line.substr(line.find_first_not_of(' ') - 1);
            return;
        }
        flush();
        m_pending = line;
    }

    std::string m_pending;
};

// Builds that check for leaks keep the converter's whole teardown.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kFullTeardown = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(leak_sanitizer)
// The test sits in a nested #if because a preprocessor without __has_feature could not parse its
// call, even behind a defined() check in the same condition.
constexpr bool kFullTeardown = true;
#else
constexpr bool kFullTeardown = false;
#endif
#else
constexpr bool kFullTeardown = false;
#endif

// Once the image is written and reported, the converter's teardown (the
// engine's, the drawing's, GDI+'s) only gives back memory the system takes
// back at exit anyway, a tenth of converting a small drawing: the process
// ends here, its output flushed.
int leave(int status)
{
    if (kFullTeardown) return status;
    // Flushed by hand because _Exit runs no destructors or exit handlers and need not write out
    // buffered output.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

int run(const Options& o)
{
    // Declared before the warning printer, so on a normal return the printer is destroyed first
    // and the converter's teardown runs with the sink already removed.
    const IConverterPtr c = createConverter();
    // The drawing's teardown is part of the converter's (see leave).
    if (!kFullTeardown)
        if (auto* pConverter = dynamic_cast<CConverter*>(c.get())) pConverter->keepConvertedDrawings(true);
    WarningPrinter warnings;
    // Runs in command-line order and before the input file is set, so a password or font folder is
    // in place by then. The first refusal stops the run with status 2, since it came from an
    // option's value.
    for (const auto& set : o.settings)
        if (!convSucceeded(set(*c))) return fail(promptOf(*c), kExitUsage);
    if (c->put_InputFile(wide(o.input)) != ConvResult::kOk) return fail(promptOf(*c));
    if (o.mode == Mode::kListViews)
    {
        warnings.flush();
        return listViews(*c);
    }
    // Two results leave an image behind: kOk and kPartial. For kPartial the file name is still
    // printed below, but the prompt goes to stderr and the status is 1, so a script must look at
    // the status too.
    const ConvResult r = c->Convert(wide(o.output), &o.view);
    // Puts the warnings ahead of the error or the file name, and must come before leave, which can
    // end the process without running the printer's destructor.
    warnings.flush();
    if (r != ConvResult::kOk && r != ConvResult::kPartial) return leave(fail(promptOf(*c)));
    // The written name can differ from the one asked for: "-o plan.gif --format png" reports
    // plan.png. It is the one line a conversion puts on stdout, so a script can read it from
    // there.
    const std::string written = narrow(imageOutputName(wide(o.output), o.format));
    std::fwrite(written.data(), 1, written.size(), stdout);
    std::fputc('\n', stdout);
    if (r == ConvResult::kPartial) return leave(fail(promptOf(*c)));
    return leave(0);
}
} // namespace

int main(int argc, char** argv)
{
    // Help and the version win wherever they stand, before anything is checked.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    {
        // The scan stops at "--", after which arguments are file names, so a file called "--help"
        // can still be converted. It does not know which arguments are values, so "--view -h"
        // prints the help as well.
        if (isHelp(argv[i]))
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("wzconvert: %s\n", wzVersionLine());
            return 0;
        }
    }
    if (argc == 1)
    {
        std::fprintf(stderr, "wzconvert: no input drawing given\n%s", kTryHelp);
        return kExitUsage;
    }
    try
    {
        const Options o = parse(argc, argv);
        // --info bypasses run and with it the warning printer and the settings; it sets up what it
        // needs itself.
        if (o.mode == Mode::kInfo) return info(o.input.c_str());
        return run(o);
    }
    catch (const UsageError& e)
    {
        std::fprintf(stderr, "wzconvert: %s\n%s", e.text.c_str(), kTryHelp);
        return kExitUsage;
    }
}
