// Sweeps over everything NSGraphicsQOB registered, read back from the host rather than listed
// here: every constructor, method, shared method and assignment is called with arguments made from
// its declared parameter types
//   - with each host entry that a plain call resolves missing from the start,
//   - with nil, and with an object of each other sibling class, in each object parameter,
//   - with each Cocoa message that a plain call sends made to raise once.
// Every call must complete without a crash and leave the balance even; a Cocoa exception is
// translated into a host exception where the call is guarded and passes out unchanged where it is
// not. Each trial runs in a process of its own, forked from a test that has loaded the plugins but
// not called them, so no entry the plugin resolved and no preparation it made carries over.
#include <Foundation/Foundation.h>
#include <hostrt/model.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "graphics_fixture.h"

using namespace objc::literals;
using objc::send;

namespace graphics_test {
namespace {

// A way to call one registered row.
struct Callable
{
    const hostrt::MethodRow* row;
    enum Kind
    {
        Instance,
        Shared,
        Constructor,
        Assignment
    } kind;

    std::string name() const { return row->declaration; }
    const std::vector<hostrt::Param>& params() const { return row->parsed.params; }
};

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool isConstructor(const hostrt::MethodRow& row)
{
    return lower(row.parsed.name) == "constructor";
}

std::vector<Callable> everyCallable()
{
    const hostrt::RegisteredClass* cls = hostrt::registeredClass("NSGraphicsQOB");
    std::vector<Callable> out;
    if (!cls) return out;
    for (const hostrt::MethodRow& m : cls->methods) {
        out.push_back({&m, isConstructor(m) ? Callable::Constructor : Callable::Instance});
        if (m.setter) out.push_back({&m, Callable::Assignment});
    }
    for (const hostrt::MethodRow& m : cls->sharedMethods)
        out.push_back({&m, Callable::Shared});
    return out;
}

// The calls whose Cocoa messages run outside the guarded call: the constructors, the shared
// factories, graphicsPort and the transforms. A Cocoa exception passes out of them unchanged.
bool unguarded(const Callable& c)
{
    static const std::set<std::string> names = {"graphicsport", "scalecoordinates",
                                                "translatecoordinates", "concattransform",
                                                "settransform"};
    return c.kind == Callable::Constructor || c.kind == Callable::Shared ||
           names.count(lower(c.row->parsed.name)) > 0;
}

// Selectors of memory management and of the runtime's own bookkeeping: Cocoa never raises there.
bool neverRaises(const std::string& selector)
{
    static const std::set<std::string> selectors = {
        "retain", "release", "autorelease",         "dealloc",        "retainCount", "class",
        "alloc",  "init",    "respondsToSelector:", "isKindOfClass:", "hash",        "isEqual:"};
    return selectors.count(selector) > 0;
}

// Entries through which the plugin gives back what it took: without one, what it took stays taken,
// so the balance of those trials is not checked.
bool givesBack(const std::string& entry)
{
    return entry == "REALUnlockObject" || entry == "REALUnlockString" ||
           entry == "PluginDisposeStringData";
}

// Messages that make or raise an exception: what a plain call sends after one of them is the
// handling of that exception, not the call's own work.
bool raisesException(const objc::TraceRecord& t)
{
    return t.selector == "raise" || t.selector == "exceptionWithName:reason:userInfo:" ||
           t.selector == "initWithName:reason:userInfo:";
}

// The sibling classes a parameter can name, each with a maker of a working object.
const char* const kSiblingClasses[] = {
    "NSBezierPathQOB",
    "NSRectQOB",
    "NSSizeQOB",
    "NSPointQOB",
    "NSColorQOB",
    "NSImageQOB",
    "NSBitmapImageRepQOB",
    "NSWindowQOB",
    "NSViewQOB",
    "NSFontQOB",
    "NSAttributedStringQOB",
    "NSAffineTransformQOB",
    "CGContextQOB",
};

// What a trial changes from a plain call.
struct Fault
{
    std::string entry;        // a host entry missing from the start
    int objectParam = -1;     // the parameter given `replacement` instead
    std::string replacement;  // "nil" or a sibling class name
    std::string selector;     // a Cocoa message made to raise once
    static Fault missing(std::string entry)
    {
        Fault f;
        f.entry = std::move(entry);
        return f;
    }
    static Fault given(int param, std::string replacement)
    {
        Fault f;
        f.objectParam = param;
        f.replacement = std::move(replacement);
        return f;
    }
    static Fault raising(std::string selector)
    {
        Fault f;
        f.selector = std::move(selector);
        return f;
    }
    std::string describe() const
    {
        if (!entry.empty()) return "without \"" + entry + "\"";
        if (objectParam >= 0)
            return "parameter " + std::to_string(objectParam) + " given " + replacement;
        if (!selector.empty()) return selector + " raising";
        return "plain";
    }
};

// What a plain call used: the entries it resolved and the messages it sent.
struct Usage
{
    std::vector<std::string> entries;
    std::vector<std::string> selectors;
};

class SweepTest : public GraphicsTest
{
  protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // Font maps and the like are made once, before any trial, so a child inherits them.
        (void)send<NSSize>(nsString("warm"), "sizeWithAttributes:"_sel, nil);
    }

    static id nsString(const char* text)
    {
        return send<id>("NSString"_cls, "stringWithUTF8String:"_sel, text);
    }

    // A working object of a sibling class, held until the trial ends.
    Value sibling(const std::string& cls)
    {
        if (cls == "NSRectQOB") return rect(1, 1, 6, 4);
        if (cls == "NSSizeQOB") return size(8, 8);
        if (cls == "NSPointQOB") return point(2, 3);
        if (cls == "NSColorQOB") return color(0, 0, 1);
        if (cls == "NSBezierPathQOB") return rectPath(2, 2, 5, 3);
        if (cls == "NSImageQOB") {
            id image = send<id>(send<id>("NSImage"_cls, "alloc"_sel), "initWithSize:"_sel,
                                NSMakeSize(4, 4));
            return wrap("NSImageQOB", keep(image));
        }
        if (cls == "NSBitmapImageRepQOB")
            return wrap("NSBitmapImageRepQOB", keep(appkit_testing::makeBitmap(4, 4)));
        if (cls == "NSWindowQOB")
            return wrap("NSWindowQOB", keep(appkit_testing::makeWindow(8, 8)));
        if (cls == "NSViewQOB") {
            NSWindow* window = keep(appkit_testing::makeWindow(8, 8));
            return wrap("NSViewQOB", send<id>(window, "contentView"_sel));
        }
        if (cls == "NSFontQOB")
            return wrap("NSFontQOB",
                        send<id>("NSFont"_cls, "systemFontOfSize:"_sel, static_cast<CGFloat>(9)));
        if (cls == "NSAttributedStringQOB") {
            id text = send<id>(send<id>("NSAttributedString"_cls, "alloc"_sel),
                               "initWithString:"_sel, nsString("Hi"));
            return wrap("NSAttributedStringQOB", keep(text));
        }
        if (cls == "NSAffineTransformQOB")
            return wrap("NSAffineTransformQOB", send<id>("NSAffineTransform"_cls, "transform"_sel));
        if (cls == "CGContextQOB") {
            CGContextRef port = appkit_testing::makeCGContext(8, 8);
            const Ref& holder = wrap("CGContextQOB", reinterpret_cast<id>(port));
            CFRelease(port);  // the holder keeps its own
            return holder;
        }
        ADD_FAILURE() << "no maker for " << cls;
        return Value();
    }

    // The argument for a parameter of its declared type, as a program would pass it.
    Value argument(const hostrt::Param& p)
    {
        std::string type = lower(p.type), name = lower(p.name);
        if (type == "double") return name == "fraction" ? 0.5 : 3.0;
        if (type == "integer") return int32_t(name == "operation" ? 2 : name == "options" ? 0 : 1);
        if (type == "boolean") return true;
        if (type == "string") return hold(hostrt::makeString("Hi"));
        if (type == "dictionary")
            return hold(
                hostrt::makeDictionary({{hostrt::makeVariantString("NSColor"), color(1, 0, 0)}}));
        if (type == "window")
            return hold(hostrt::makeWindow(keep(appkit_testing::makeWindow(8, 8))));
        if (type == "variant")
            return sibling(name.find("cgcontext") != std::string::npos ? "CGContextQOB"
                                                                       : "NSAffineTransformQOB");
        return sibling(p.type);
    }

    bool isObjectParam(const hostrt::Param& p)
    {
        std::string type = lower(p.type);
        return type != "double" && type != "integer" && type != "boolean";
    }

    // Makes the bitmap canvas current and, for an instance call, an NSGraphicsQOB drawing into
    // it; the object's fields are written as the plain constructor would, without the plugin.
    Ref target(const Callable& c)
    {
        NSBitmapImageRep* rep = keep(appkit_testing::makeBitmap(16, 16));
        id context =
            send<id>("NSGraphicsContext"_cls, "graphicsContextWithBitmapImageRep:"_sel, rep);
        send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel, context);
        if (c.kind == Callable::Shared) return Ref();
        Ref object = hold(hostrt::makeObject("NSGraphicsQOB"));
        if (c.kind == Callable::Constructor) return object;
        char* data = static_cast<char*>(hostrt::instanceData(object.object()));
        id handle = objc_retain(context);
        std::memcpy(data, &handle, sizeof handle);
        data[4] = 1;
        return object;
    }

    CallResult call(const Callable& c, const Ref& object, const std::vector<Value>& args)
    {
        switch (c.kind) {
            case Callable::Shared:
                return hostrt::callShared("NSGraphicsQOB", c.name(), args);
            case Callable::Constructor:
                return hostrt::construct(object, args);
            case Callable::Assignment:
                return hostrt::assign(object, c.row->parsed.name,
                                      args.empty() ? Value(true) : args.front());
            case Callable::Instance:
                return hostrt::call(object, c.name(), args);
        }
        return CallResult();
    }

    std::vector<Value> arguments(const Callable& c, const Fault& f)
    {
        if (c.kind == Callable::Assignment)
            return {lower(c.row->parsed.resultType) == "boolean" ? Value(true) : Value(int32_t(2))};
        std::vector<Value> args;
        for (size_t i = 0; i < c.params().size(); ++i) {
            const hostrt::Param& p = c.params()[i];
            if (static_cast<int>(i) != f.objectParam)
                args.push_back(argument(p));
            else if (f.replacement == "nil")
                args.push_back(Value::nilOf(p.type));
            else
                args.push_back(sibling(f.replacement));
        }
        return args;
    }

    // One trial, in this (child) process: checks with EXPECT and ends the test's work.
    void trial(const Callable& c, const Fault& f, Usage* usage)
    {
        if (!f.entry.empty()) hostrt::removeEntry(f.entry);
        Ref object = target(c);
        std::vector<Value> args = arguments(c, f);
        id injected = nil;
        if (!f.selector.empty()) {
            injected = nsException("NSGenericException", "swept");
            objc::faults::inject(f.selector.c_str(), injected);
        }
        hostrt::resetEntryCounts();
        if (usage) objc::trace::start();
        CallResult r = call(c, object, args);
        if (usage) {
            objc::trace::stop();
            for (const std::string& e : hostrt::entryNames())
                if (hostrt::resolutionCount(e) > 0) usage->entries.push_back(e);
            std::set<std::string> seen;
            for (const objc::TraceRecord& t : objc::trace::records()) {
                if (raisesException(t)) break;
                if (t.receiver && !neverRaises(t.selector) && seen.insert(t.selector).second)
                    usage->selectors.push_back(t.selector);
            }
        }
        std::string what = c.name() + ", " + f.describe();
        EXPECT_TRUE(r.called) << what << ": " << r.error;
        if (!f.selector.empty() && r.called) {
            if (unguarded(c)) {
                EXPECT_TRUE(r.cocoaException && r.cocoaException->object() == injected &&
                            !r.raised())
                    << what << ": the Cocoa exception should pass out unchanged";
            } else {
                EXPECT_TRUE(translated(r, "swept")) << what;
                EXPECT_TRUE(r.value.isNil() || r.value.number() == 0 || !r.value.boolean())
                    << what << ": not the default result";
            }
        } else if (r.cocoaException) {
            ADD_FAILURE() << what << ": a Cocoa exception left the call";
        }
        if (r.raised()) {
            static const std::set<std::string> expected = {
                "NilObjectException", "IllegalCastException", "RuntimeException",
                siblings::kExceptionClass};
            EXPECT_TRUE(expected.count(r.exceptionClass()))
                << what << ": raised " << r.exceptionClass() << " " << r.exceptionMessage();
        }
    }

    static int failedParts()
    {
        const ::testing::TestResult* result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int n = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            n += result->GetTestPartResult(i).failed();
        return n;
    }

    // Runs the trial in a child process; the child reports its usage through a pipe and its
    // findings on its own output. Answers whether the trial passed.
    bool forked(const Callable& c, const Fault& f, Usage* usage = nullptr)
    {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::fflush(nullptr);
        int before = failedParts();
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            Usage u;
            trial(c, f, usage ? &u : nullptr);
            std::string lines;
            for (const std::string& e : u.entries)
                lines += "E" + e + "\n";
            for (const std::string& s : u.selectors)
                lines += "S" + s + "\n";
            if (givesBack(f.entry)) {
                ::testing::TestPartResultArray ignored;
                ::testing::ScopedFakeTestPartResultReporter quiet(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                    &ignored);
                TearDown();
            } else {
                TearDown();  // the balance check
            }
            if (write(fds[1], lines.data(), lines.size()) < 0) _exit(3);
            std::fflush(nullptr);
            _exit(failedParts() > before ? 1 : 0);
        }
        close(fds[1]);
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ++trials_;
        bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!passed) {
            ++findings_;
            ADD_FAILURE() << c.name() << ", " << f.describe()
                          << (WIFSIGNALED(status) ? ": the process died of signal " +
                                                        std::to_string(WTERMSIG(status))
                                                  : ": see the lines above");
        }
        if (usage)
            for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                std::string line = out.substr(start + 1, end - start - 1);
                (out[start] == 'E' ? usage->entries : usage->selectors).push_back(line);
            }
        return passed;
    }

    // Every callable, with the faults `faultsOf` names for it after its plain call.
    void sweep(const std::function<std::vector<Fault>(const Callable&, const Usage&)>& faultsOf)
    {
        std::vector<Callable> all = everyCallable();
        ASSERT_GE(all.size(), 60u) << "NSGraphicsQOB is not registered whole";
        for (const Callable& c : all) {
            Usage usage;
            if (!forked(c, Fault{}, &usage)) continue;
            for (const Fault& f : faultsOf(c, usage))
                forked(c, f);
        }
        std::printf("swept %d calls, %d findings\n", trials_, findings_);
        RecordProperty("trials", trials_);
        RecordProperty("findings", findings_);
    }

    int trials_ = 0;
    int findings_ = 0;
};

TEST_F(SweepTest, EveryEntryMissingFromTheStart)
{
    sweep([](const Callable&, const Usage& usage) {
        std::vector<Fault> faults;
        for (const std::string& e : usage.entries)
            faults.push_back(Fault::missing(e));
        return faults;
    });
}

TEST_F(SweepTest, NilAndEveryOtherSiblingClassInEachObjectParameter)
{
    sweep([this](const Callable& c, const Usage&) {
        std::vector<Fault> faults;
        if (c.kind == Callable::Assignment) return faults;
        for (size_t i = 0; i < c.params().size(); ++i) {
            const hostrt::Param& p = c.params()[i];
            if (!isObjectParam(p)) continue;
            faults.push_back(Fault::given(int(i), "nil"));
            // A typed parameter takes only its own class; a variant takes any.
            if (lower(p.type) != "variant") continue;
            for (const char* cls : kSiblingClasses)
                faults.push_back(Fault::given(int(i), cls));
        }
        return faults;
    });
}

TEST_F(SweepTest, EveryCocoaMessageRaisingOnce)
{
    sweep([](const Callable&, const Usage& usage) {
        std::vector<Fault> faults;
        for (const std::string& s : usage.selectors)
            faults.push_back(Fault::raising(s));
        return faults;
    });
}

}  // namespace
}  // namespace graphics_test
