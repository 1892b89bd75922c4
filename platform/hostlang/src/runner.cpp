// Running a program: starting the plugins in the host stand-in, reading the program, the canvas,
// the run itself with its uncaught exceptions, and the balance check at the end.
#include <AppKit/AppKit.h>
#include <AppKit/AppKitTesting.h>
#include <hostlang/hostlang.h>
#include <objc/runtime.h>
#include <objc/testing.h>
#include <siblings/siblings.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "interp.h"
#include "lexer.h"

namespace hostlang {

namespace {

using namespace objc::literals;

// The caller's stream is borrowed, so it has to live as long as the run; a null one falls back to
// the process's own.
std::ostream& outOf(const Options& o)
{
    return o.out ? *o.out : std::cout;
}
std::ostream& errOf(const Options& o)
{
    return o.err ? *o.err : std::cerr;
}

// The objects that the host runtime itself holds are taken out of the count. report works with the
// difference between two of these readings.
long cocoaLive()
{
    return objc::liveObjectCount() - hostrt::cocoaObjectsHeld();
}

// An exception without a message gives an empty text, so the report of it still goes out.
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
        // Without a size no bitmap is made, and finish then just resets the thread's state. The
        // options are kept by reference and must outlive the canvas.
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
        // Without an output file the program still draws into the bitmap, and the picture is
        // dropped.
        if (bitmap_ && !options_.canvasOut.empty()) {
            std::string why;
            ok = appkit_testing::writePNG(bitmap_, options_.canvasOut, &why);
            if (!ok) err << "cannot write " << options_.canvasOut << ": " << why << "\n";
        }
        // The context made current in the constructor was built on the bitmap, so the thread's
        // state is reset before this object's reference is released. Setting bitmap_ to nil keeps
        // the destructor from releasing it a second time.
        appkit_testing::resetThreadState();
        if (bitmap_) objc_release(bitmap_);
        bitmap_ = nil;
        return ok;
    }
    // Needed when an exception leaves the run before finish is reached.
    ~Canvas()
    {
        if (bitmap_) objc_release(bitmap_);
    }

  private:
    const Options& options_;
    NSBitmapImageRep* bitmap_ = nil;
};

// Asks the running program to stop once the time limit has run out, unless the run ends first.
class Watchdog
{
  public:
    // Zero or less means no limit and starts no thread. The thread is started in the body, once
    // the mutex, the condition and the flag it uses have been constructed.
    explicit Watchdog(double seconds)
    {
        if (seconds <= 0) return;
        thread_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate covers a wake-up without cause, and a run that ended before the thread
            // began to wait: done_ is then already true and no stop is asked for.
            if (!ended_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [this] { return done_; }))
                stopRequest.store(StopReason::TimeLimit);
        });
    }
    ~Watchdog()
    {
        if (!thread_.joinable()) return;
        {
            // The flag is set under the mutex so that the waiting thread cannot test it, find it
            // false and then miss the notification. After the join no late stop can come from this
            // thread.
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

// The folder the canvas is to be written to exists and can be written: found out before the
// program runs rather than after.
bool canWriteCanvas(const Options& o, std::ostream& err)
{
    if (o.canvasOut.empty()) return true;
    std::filesystem::path folder = std::filesystem::path(o.canvasOut).parent_path();
    // A bare file name such as 'picture.png' has an empty parent path, which stat could not look
    // up; the current folder is meant.
    if (folder.empty()) folder = ".";
    struct stat st;
    std::string why;
    // An existing file is judged by its own permission, and the folder matters just when the file
    // has still to be created. The first obstacle found gives the message.
    if (::stat(o.canvasOut.c_str(), &st) == 0) {  // written over
        if (S_ISDIR(st.st_mode))
            why = "it is a folder";
        else if (::access(o.canvasOut.c_str(), W_OK) != 0)
            why = "it is not writable";
    } else if (::stat(folder.c_str(), &st) != 0) {
        why = "the folder " + folder.string() + " does not exist";
    } else if (!S_ISDIR(st.st_mode)) {
        why = folder.string() + " is not a folder";
    } else if (::access(folder.c_str(), W_OK) != 0) {
        why = "the folder " + folder.string() + " is not writable";
    }
    if (why.empty()) return true;
    err << "cannot write " << o.canvasOut << ": " << why << "\n";
    return false;
}

void showSyntaxError(std::ostream& err, const Program* program, std::string_view source,
                     const std::string& file, const SyntaxError& e)
{
    err << file << ":" << e.line << ":" << e.col << ": " << e.what() << "\n";
    std::string text;
    int line = 1;
    // Walks the source up to the line of the error, clearing text at each line end, so that text
    // holds that line when the loop stops.
    for (char c : source) {
        if (c == '\n') {
            if (line == e.line) break;
            ++line;
            text.clear();
        } else if (c != '\r') {
            text += c;
        }
    }
    // The source ended before the line was reached, so the message stands without an excerpt.
    if (line != e.line) return;
    err << "    " << text << "\n    ";
    // Pads with col - 1 characters, so column 5 puts four in front of the caret. A tab is repeated
    // as a tab, which keeps the caret under its character at whatever tab width. A column past the
    // end of the line puts the caret just after its text.
    for (int i = 1; i < e.col && i <= static_cast<int>(text.size()); ++i)
        err << (text[static_cast<size_t>(i - 1)] == '\t' ? '\t' : ' ');
    err << "^\n";
    (void)program;
}

// The balance at the end of a run. What the plugins kept (locks, and the Cocoa objects alive with
// them) fails the run; host objects alive with no lock of the plugins' on any are the program's
// own (a cycle of references it made, such as two Dictionaries holding each other), reported
// with the Cocoa objects they hold but leaving the status as it is: the host leaks such a cycle
// without a word, and the status is the verdict on the plugins.
int report(std::ostream& err, const std::string& file, long cocoaBefore, size_t objectsBefore)
{
    int status = kOk;
    const std::vector<hostrt::Imbalance> kept = hostrt::balance();
    long made = cocoaLive() - cocoaBefore;
    // The subtraction is unsigned and wraps when fewer objects are alive than before; the cast
    // brings it back to a small negative number. From 12 down to 10 it gives -2, which the test
    // for a cycle below does not take for kept objects.
    long ownObjects = static_cast<long>(hostrt::liveObjectCount() - objectsBefore);
    // The lenient answer depends on kept being empty. As soon as a lock of the plugins' is out of
    // balance, the program's own objects are not mentioned and the run fails.
    if (kept.empty() && ownObjects > 0) {
        err << file << ": balance: the program itself still holds " << ownObjects
            << " host object(s) at the end (the values inside them counted)";
        if (made > 0) err << ", and with them " << made << " Cocoa object(s)";
        err << ", through a cycle of references it made (a Dictionary holding itself, or two "
               "holding each other); the plugins kept none\n";
        return kOk;
    }
    for (const hostrt::Imbalance& i : kept) {
        // The sign tells the two faults apart: a count of 2 reads 'kept 2 lock(s) on', and -1
        // reads 'gave back 1 lock(s) too many on'.
        err << file << ": balance: the plugins "
            << (i.count > 0 ? "kept " + std::to_string(i.count) + " lock(s) on "
                            : "gave back " + std::to_string(-i.count) + " lock(s) too many on ")
            << i.what << (i.origin.empty() ? "" : " (taken through " + i.origin + ")") << "\n";
        status = kImbalance;
    }
    if (made != 0) {
        err << file << ": balance: " << made << " Cocoa object(s) still alive at the end\n";
        status = kImbalance;
    }
    return status;
}

}  // namespace

// The host is set up once per process. A second call returns the first result and ignores its own
// options, and a failed start stays failed, as ok is still false then.
bool startHost(const Options& options)
{
    static bool started = false, ok = false;
    if (started) return ok;
    started = true;
    std::ostream& err = errOf(options);
    // The version and the removed entries have to be in place before the first plugin is loaded,
    // for the plugins meet the host as it is at that moment.
    if (options.hostVersion > 0) hostrt::setHostVersion(options.hostVersion);
    for (const std::string& e : options.withoutEntries) {
        // An unknown name is refused, since a misspelt one would otherwise leave the host complete
        // without a word.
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

// Goes from setting up to reading, running and checking the balance. A failure of the run itself
// decides the status; the verdict of the balance counts when the run ended with kOk.
int runSource(std::string_view source, const std::string& file, const Options& options)
{
    std::ostream& out = outOf(options);
    std::ostream& err = errOf(options);
    if (!startHost(options)) return kSetupError;
    // Removed here as well as in parse, so that the excerpt of a syntax error is taken from the
    // same text in which the columns were counted.
    source = withoutByteOrderMark(source);
    std::unique_ptr<Program> program;
    try {
        program = parse(source, file);
    } catch (const SyntaxError& e) {
        showSyntaxError(err, nullptr, source, file, e);
        return kSyntaxError;
    }

    if (!canWriteCanvas(options, err)) return kSetupError;

    // The readings are taken after the plugins have started, so what they hold from their start is
    // not charged to this program.
    hostrt::resetBalance();
    const long cocoaBefore = cocoaLive();
    const size_t objectsBefore = hostrt::liveObjectCount();
    int status = kOk;
    {
        // The pool is the first object in this block and so the last to go, after the canvas.
        // Objects autoreleased during the run are thus let go before report counts.
        objc::AutoreleasePool pool;
        Canvas canvas(options);
        {
            // The interpreter refers to the program and holds its variables. Its inner block ends
            // before program.reset() and before the balance is taken, so neither finds it still
            // alive.
            Interp in(*program, options, out, err);
            // The slots of scalar globals get the default of their type at once; the others keep
            // an empty value until a statement sets them.
            in.globals.resize(static_cast<size_t>(program->globalCount));
            for (const auto& [slot, type] : program->scalarGlobals)
                in.globals[static_cast<size_t>(slot)] = defaultValue(type);
            // In the main program the globals serve as the frame. This is a pointer into the
            // vector, so it is taken after the resize, and a later resize could leave it dangling.
            in.frame = in.globals.data();
            try {
                // Lives inside the try, so it is gone and its thread joined before a handler below
                // runs. The time limit can then no longer ask for a stop.
                Watchdog watchdog(options.timeLimit);
                runGuarded(in, program->main);
            } catch (const Interrupted& i) {
                // What the program has printed goes out first, so that it stands before the
                // message where both streams share a terminal.
                out.flush();
                err << file << ":" << i.line << ": interrupted";
                if (i.reason == StopReason::TimeLimit)
                    err << ": the time limit of " << options.timeLimit << " second(s) ran out";
                err << "\n";
                status = kInterrupted;
            } catch (const Raised& r) {
                err << file << ":" << r.line << ": uncaught "
                    << hostrt::className(r.exception.object()) << ": " << messageOf(r.exception)
                    << "\n";
                status = kUncaught;
            } catch (const Quitting& q) {
                // The program chose to end, and its own status is passed on. If that equals kOk,
                // the balance is still checked against the plugins.
                status = q.status;
            } catch (const CocoaEscape& c) {
                err << file << ":" << c.line << ": Cocoa exception " << c.name
                    << " left the plugin: " << c.reason << "\n";
                status = kCocoaEscape;
            } catch (const StepLimit& s) {
                err << file << ":" << s.line << ": stopped after " << options.maxSteps
                    << " steps, the limit of the run\n";
                status = kStepLimit;
            }
        }
        // A stop that came too late for this run is not left for the next.
        stopRequest.store(StopReason::None);
        program.reset();  // the literals and host callers let go of their values
        // finish stands first in the condition because it has to run after a failed run too: the
        // picture so far is written and the thread's state reset. Its failure changes the status
        // just when the run was good.
        if (!canvas.finish(err) && status == kOk) status = kSetupError;
    }
    out.flush();
    int balance = report(err, file, cocoaBefore, objectsBefore);
    return status == kOk ? balance : status;
}

// A file that cannot be read gives the same status as a run that could not be prepared, and
// runSource is not called for it.
int runFile(const std::string& path, const Options& options)
{
    // Why the file cannot be read, where it cannot.
    std::string why;
    struct stat st;
    std::ifstream in;
    // stat is asked first because opening a folder for reading can succeed on Unix and fail later,
    // at the read. errno is read straight after the call that failed, before something else can
    // change it.
    if (::stat(path.c_str(), &st) != 0)
        why = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        why = "it is a folder";
    else {
        in.open(path, std::ios::binary);
        if (!in) why = std::strerror(errno);
    }
    std::string text;
    if (why.empty()) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Reading through the iterators just stops at an error, so bad() is what tells a broken
        // read from the end of the file.
        if (in.bad()) why = std::strerror(errno);
    }
    if (!why.empty()) {
        errOf(options) << "cannot read " << path << ": " << why << "\n";
        return kSetupError;
    }
    return runSource(text, path, options);
}

namespace {

constexpr int kCanvasLimit = 16384;  // pixels across and down

const char kUsage[] = "usage: hostlang [OPTIONS] FILE [ARGS...]\n";
const char kOptions[] =
    "Runs the host-language program FILE against the plugin and the sibling plugin.\n"
    "  --trace           every host call, its arguments and its result, on standard error\n"
    "  --trace=cocoa     and the Cocoa messages each call sent\n"
    "  --host-version V  the host version the plugins see, e.g. 2013.9\n"
    "  --without ENTRY   removes a host entry before the plugins start (may be repeated)\n"
    "  --no-siblings     leaves the sibling plugin out\n"
    "  --canvas WxH      makes a bitmap of W by H pixels (up to 16384x16384) the current\n"
    "                    graphics context\n"
    "  --out FILE.png    writes the canvas there when the program ends\n"
    "  --seed N          the seed of Rnd, 0 to 4294967295 (the clock's without it)\n"
    "  --time-limit S    stops the program after S seconds\n"
    "  --help            this text\n"
    "Exit status: 0 done, 1 an uncaught exception, 2 a syntax error (nothing ran), 3 a Cocoa\n"
    "exception left the plugin, 4 the plugins left locks or Cocoa objects behind, 5 the run\n"
    "could not be prepared, 130 interrupted (SIGINT, SIGTERM or the time limit).\n";

// A refused command line: the reason, then the usage.
int refuse(const std::string& why)
{
    // An empty reason prints the usage alone, as for a command line without a file.
    if (!why.empty()) std::cerr << "hostlang: " << why << "\n";
    std::cerr << kUsage << "(hostlang --help lists the options)\n";
    return kSetupError;
}

std::string quoted(const char* v)
{
    return "\"" + std::string(v) + "\"";
}

// The value of an option, read whole: false when any of it is left over or it is out of range.
bool readNumber(const char* v, double& out)
{
    char* end = nullptr;
    // strtod sets errno on a failure but does not clear it on success, so an older value would
    // look like an overflow.
    errno = 0;
    out = std::strtod(v, &end);
    // The tests refuse in turn an empty text, leftovers as in '2013.9x', a number out of range,
    // and 'inf' or 'nan', which strtod accepts as numbers.
    return end != v && !*end && errno == 0 && std::isfinite(out);
}

bool readSeed(const char* v, std::optional<uint32_t>& out)
{
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(v, &end, 10);
    // strtoull accepts a minus sign and wraps: '-18446744073709551615' would come out as 1 and
    // pass the range test, hence the look at the first character. On a refusal out is left as it
    // was.
    if (end == v || *end || errno != 0 || *v == '-' || n > UINT32_MAX) return false;
    out = static_cast<uint32_t>(n);
    return true;
}

bool readCanvas(const char* v, int& width, int& height)
{
    int used = 0;
    // %n stores how many characters were read and does not count towards the 2. For '480x300' used
    // is 7 and v[7] ends the text; '480x300px' stops at the 'p' and is refused. The digit test
    // rules out a leading space or sign, which %d would skip or accept.
    return std::sscanf(v, "%dx%d%n", &width, &height, &used) == 2 && v[used] == '\0' &&
           std::isdigit(static_cast<unsigned char>(v[0]));
}

// SIGINT and SIGTERM ask the program to stop at its next statement; a second one, while a
// plugin call has not returned, ends the process at once.
void onInterrupt(int)
{
    // exchange sets the request and reads the previous one in a single step, so a second signal is
    // recognised by finding Interrupt already there. _exit may be called from a signal handler,
    // whereas exit, which runs cleanup code, may not.
    if (stopRequest.exchange(StopReason::Interrupt) == StopReason::Interrupt) _exit(kInterrupted);
}

void catchInterrupts()
{
    // Cleared to zero, so no flags are set. In particular the handler stays installed after the
    // first signal, which the second one depends on.
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The picture would be written over the program.
bool samePath(const std::string& a, const std::string& b)
{
    std::error_code ec;
    // equivalent sees through links and differing spellings, but it needs files that exist, and
    // the picture often does not yet. The normalised absolute paths cover that case, so that
    // './a/../prog' and 'prog' still match. The error code keeps a missing file from throwing.
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return std::filesystem::absolute(a, ec).lexically_normal() ==
           std::filesystem::absolute(b, ec).lexically_normal();
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        // The first argument without '--' is the program file and ends the options. What comes
        // after it goes to the program, even where it starts with '--'.
        if (a.rfind("--", 0) != 0) break;
        if (a == "--help") {
            std::cout << kUsage << kOptions;
            return kOk;
        }
        if (a == "--trace") {
            o.trace = true;
            continue;
        }
        if (a == "--trace=cocoa") {
            o.trace = o.traceCocoa = true;
            continue;
        }
        if (a == "--no-siblings") {
            o.siblings = false;
            continue;
        }
        // The name is checked before the value is fetched, so an unknown option at the end of the
        // line is called unknown and not said to lack a value.
        if (a != "--host-version" && a != "--without" && a != "--canvas" && a != "--out" &&
            a != "--seed" && a != "--time-limit")
            return refuse("unknown option " + a);
        if (i + 1 >= argc) return refuse(a + " needs a value");
        const char* v = argv[++i];
        if (a == "--host-version") {
            // Zero is refused and not passed on, because startHost takes a version of 0 as none
            // given. The time limit below is treated alike, as Watchdog reads 0 as no limit.
            if (!readNumber(v, o.hostVersion) || o.hostVersion <= 0)
                return refuse("--host-version takes a version number such as 2013.9, not " +
                              quoted(v));
        } else if (a == "--without") {
            o.withoutEntries.push_back(v);
        } else if (a == "--out") {
            o.canvasOut = v;
        } else if (a == "--seed") {
            if (!readSeed(v, o.seed))
                return refuse("--seed takes a whole number from 0 to 4294967295, not " + quoted(v));
        } else if (a == "--time-limit") {
            if (!readNumber(v, o.timeLimit) || o.timeLimit <= 0)
                return refuse("--time-limit takes a number of seconds above 0, not " + quoted(v));
        } else if (!readCanvas(v, o.canvasWidth, o.canvasHeight) || o.canvasWidth <= 0 ||
                   o.canvasHeight <= 0) {
            return refuse("--canvas takes WIDTHxHEIGHT, e.g. 480x300, not " + quoted(v));
        } else if (o.canvasWidth > kCanvasLimit || o.canvasHeight > kCanvasLimit) {
            return refuse("--canvas " + std::string(v) + " is beyond the limit of " +
                          std::to_string(kCanvasLimit) + "x" + std::to_string(kCanvasLimit));
        }
    }
    if (i >= argc) return refuse("");
    // Tested after the loop, since --out and --canvas may come in either order.
    if (!o.canvasOut.empty() && o.canvasWidth == 0) return refuse("--out needs --canvas");
    std::string file = argv[i++];
    // Caught before anything runs, because writing the picture at the end would destroy the
    // program's text.
    if (!o.canvasOut.empty() && samePath(file, o.canvasOut))
        return refuse("--out " + o.canvasOut + " names the program file itself");
    for (; i < argc; ++i)
        o.args.push_back(argv[i]);
    // Installed once the command line has been accepted; until then the two signals keep the
    // effect they had when the process started.
    catchInterrupts();
    return runFile(file, o);
}

}  // namespace hostlang
