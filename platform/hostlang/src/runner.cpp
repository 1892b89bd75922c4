// Running a program: starting the plugins in the host stand-in, reading the program, the canvas,
// the run itself with its uncaught exceptions, and the balance check at the end.
#include <AppKit/AppKit.h>
#include <AppKit/AppKitTesting.h>
#include <hostlang/hostlang.h>
#include <objc/runtime.h>
#include <objc/testing.h>
#include <siblings/siblings.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "interp.h"
#include "lexer.h"

namespace hostlang {

namespace {

using namespace objc::literals;

std::ostream& outOf(const Options& o)
{
    return o.out ? *o.out : std::cout;
}
std::ostream& errOf(const Options& o)
{
    return o.err ? *o.err : std::cerr;
}

long cocoaLive()
{
    return objc::liveObjectCount() - hostrt::cocoaObjectsHeld();
}

std::string messageOf(const hostrt::Ref& exception)
{
    return hostrt::getStringBytes(exception.object(), "Message").value_or("");
}

// A bitmap made current before the program starts, written when it ends.
class Canvas
{
  public:
    explicit Canvas(const Options& o) : options_(o)
    {
        if (o.canvasWidth <= 0 || o.canvasHeight <= 0) return;
        bitmap_ = appkit_testing::makeBitmap(o.canvasWidth, o.canvasHeight);
        id context = objc::send<id>("NSGraphicsContext"_cls,
                                    "graphicsContextWithBitmapImageRep:"_sel, bitmap_);
        objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
    }
    // Writes the picture; false with a message when it cannot.
    bool finish(std::ostream& err)
    {
        bool ok = true;
        if (bitmap_ && !options_.canvasOut.empty()) {
            std::string why;
            ok = appkit_testing::writePNG(bitmap_, options_.canvasOut, &why);
            if (!ok) err << "cannot write " << options_.canvasOut << ": " << why << "\n";
        }
        appkit_testing::resetThreadState();
        if (bitmap_) objc_release(bitmap_);
        bitmap_ = nil;
        return ok;
    }
    ~Canvas()
    {
        if (bitmap_) objc_release(bitmap_);
    }

  private:
    const Options& options_;
    NSBitmapImageRep* bitmap_ = nil;
};

void showSyntaxError(std::ostream& err, const Program* program, std::string_view source,
                     const std::string& file, const SyntaxError& e)
{
    err << file << ":" << e.line << ":" << e.col << ": " << e.what() << "\n";
    std::string text;
    int line = 1;
    for (char c : source) {
        if (c == '\n') {
            if (line == e.line) break;
            ++line;
            text.clear();
        } else if (c != '\r') {
            text += c;
        }
    }
    if (line != e.line) return;
    err << "    " << text << "\n    ";
    for (int i = 1; i < e.col && i <= static_cast<int>(text.size()); ++i)
        err << (text[static_cast<size_t>(i - 1)] == '\t' ? '\t' : ' ');
    err << "^\n";
    (void)program;
}

int report(std::ostream& err, const std::string& file, long cocoaBefore)
{
    int status = kOk;
    for (const hostrt::Imbalance& i : hostrt::balance()) {
        err << file << ": balance: the plugins "
            << (i.count > 0 ? "kept " + std::to_string(i.count) + " lock(s) on "
                            : "gave back " + std::to_string(-i.count) + " lock(s) too many on ")
            << i.what << (i.origin.empty() ? "" : " (taken through " + i.origin + ")") << "\n";
        status = kImbalance;
    }
    long made = cocoaLive() - cocoaBefore;
    if (made != 0) {
        err << file << ": balance: " << made << " Cocoa object(s) still alive at the end\n";
        status = kImbalance;
    }
    return status;
}

}  // namespace

bool startHost(const Options& options)
{
    static bool started = false, ok = false;
    if (started) return ok;
    started = true;
    std::ostream& err = errOf(options);
    if (options.hostVersion > 0) hostrt::setHostVersion(options.hostVersion);
    for (const std::string& e : options.withoutEntries) {
        if (!hostrt::hasEntry(e)) {
            err << "the host has no entry \"" << e << "\"\n";
            return false;
        }
        hostrt::removeEntry(e);
    }
    if (options.siblings && !siblings::loadSiblings()) {
        err << "cannot load the sibling plugin " << siblings::modulePath() << "\n";
        return false;
    }
    hostrt::LoadResult loaded = hostrt::loadPlugin(HOSTLANG_PLUGIN_PATH);
    if (!loaded) {
        err << "cannot load the plugin: " << loaded.error << "\n";
        return false;
    }
    ok = true;
    return true;
}

int runSource(std::string_view source, const std::string& file, const Options& options)
{
    std::ostream& out = outOf(options);
    std::ostream& err = errOf(options);
    if (!startHost(options)) return kSetupError;
    source = withoutByteOrderMark(source);
    std::unique_ptr<Program> program;
    try {
        program = parse(source, file);
    } catch (const SyntaxError& e) {
        showSyntaxError(err, nullptr, source, file, e);
        return kSyntaxError;
    }

    hostrt::resetBalance();
    const long cocoaBefore = cocoaLive();
    int status = kOk;
    {
        objc::AutoreleasePool pool;
        Canvas canvas(options);
        {
            Interp in(*program, options, out, err);
            in.globals.resize(static_cast<size_t>(program->globalCount));
            in.frame = in.globals.data();
            try {
                runGuarded(in, program->main);
            } catch (const Raised& r) {
                err << file << ":" << r.line << ": uncaught "
                    << hostrt::className(r.exception.object()) << ": " << messageOf(r.exception)
                    << "\n";
                status = kUncaught;
            } catch (const CocoaEscape& c) {
                err << file << ":" << c.line << ": Cocoa exception " << c.name
                    << " left the plugin: " << c.reason << "\n";
                status = kCocoaEscape;
            }
        }
        program.reset();  // the literals and host callers let go of their values
        if (!canvas.finish(err) && status == kOk) status = kSetupError;
    }
    out.flush();
    int balance = report(err, file, cocoaBefore);
    return status == kOk ? balance : status;
}

int runFile(const std::string& path, const Options& options)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errOf(options) << "cannot read " << path << "\n";
        return kSetupError;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return runSource(text.str(), path, options);
}

namespace {

int usage(std::ostream& err)
{
    err << "usage: hostlang [--trace[=cocoa]] [--host-version V] [--without ENTRY]... "
           "[--no-siblings] [--canvas WxH --out FILE.png] [--seed N] FILE [ARGS...]\n";
    return kSetupError;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    std::ostream& err = std::cerr;
    int i = 1;
    auto value = [&](const std::string& option) -> const char* {
        if (i + 1 >= argc) {
            err << "hostlang: " << option << " needs a value\n";
            return nullptr;
        }
        return argv[++i];
    };
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) break;
        if (a == "--trace") {
            o.trace = true;
        } else if (a == "--trace=cocoa") {
            o.trace = o.traceCocoa = true;
        } else if (a == "--no-siblings") {
            o.siblings = false;
        } else if (a == "--host-version" || a == "--without" || a == "--canvas" || a == "--out" ||
                   a == "--seed") {
            const char* v = value(a);
            if (!v) return usage(err);
            char* end = nullptr;
            if (a == "--host-version") {
                o.hostVersion = std::strtod(v, &end);
                if (*end || o.hostVersion <= 0) return usage(err);
            } else if (a == "--without") {
                o.withoutEntries.push_back(v);
            } else if (a == "--out") {
                o.canvasOut = v;
            } else if (a == "--seed") {
                o.seed = static_cast<uint32_t>(std::strtoul(v, &end, 10));
                if (*end) return usage(err);
            } else if (std::sscanf(v, "%dx%d", &o.canvasWidth, &o.canvasHeight) != 2 ||
                       o.canvasWidth <= 0 || o.canvasHeight <= 0 || o.canvasWidth > 16384 ||
                       o.canvasHeight > 16384) {
                err << "hostlang: --canvas takes WIDTHxHEIGHT, e.g. 480x300\n";
                return kSetupError;
            }
        } else {
            err << "hostlang: unknown option " << a << "\n";
            return usage(err);
        }
    }
    if (i >= argc) return usage(err);
    if (!o.canvasOut.empty() && o.canvasWidth == 0) {
        err << "hostlang: --out needs --canvas\n";
        return kSetupError;
    }
    std::string file = argv[i++];
    for (; i < argc; ++i)
        o.args.push_back(argv[i]);
    return runFile(file, o);
}

}  // namespace hostlang
