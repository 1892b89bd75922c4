// Descriptions ("%@"), printf-style formatting with Cocoa's directives, and NSLog with the sink
// that tests read.
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include "Foundation/FoundationTesting.h"
#include "internal.h"

namespace foundation {
namespace {

using objc::send;

// Strings print bare in collections when made only of these characters, quoted otherwise.
bool needsQuotes(const std::string& s)
{
    // An empty string is quoted, so that it shows as "" in a collection instead of leaving a gap.
    if (s.empty()) return true;
    // Bytes are read as unsigned char because isalnum is undefined for negative values. Every byte
    // from 0x80 up forces quotes, so text outside ASCII is quoted whatever the locale says.
    for (unsigned char c : s)
        if (!(std::isalnum(c) || std::strchr("_$+/:.-", c)) || c >= 0x80) return true;
    return false;
}

// Backslashes and double quotes get a backslash before them and a newline becomes the two
// characters \n, which keeps a string on one line of the listing. Other bytes pass through
// unchanged.
std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// The fallback for classes without a description of their own: class name and address, in the form
// <Name: 0x1234>.
id objectDescription(id self, SEL)
{
    char b[32];
    std::snprintf(b, sizeof b, ": %p>", static_cast<void*>(self));
    return NSStr("<" + std::string(object_getClassName(self)) + b);
}

id classDescription(Class self, SEL)
{
    return NSStr(class_getName(self));
}

// The lock guards both lines and echo; every function here that touches either holds it.
struct LogSink
{
    std::mutex lock;
    std::vector<std::string> lines;
    bool echo = true;
};

LogSink& sink()
{
    static LogSink* const s = new LogSink;  // never destroyed: NSLog works until the very end
    return *s;
}

// The prefix NSLog writes before each message: date, process name, process and thread IDs.
std::string logPrefix()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    time_t secs = tv.tv_sec;
    tm local{};
    localtime_r(&secs, &local);
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    char b[160];
    // tv_usec / 1000 lies between 0 and 999, so three padded digits are enough: 45678 microseconds
    // print as .045.
    std::snprintf(b, sizeof b, "%s.%03ld %s[%ld:%ld] ", date, long(tv.tv_usec / 1000),
                  program_invocation_short_name, long(getpid()), long(syscall(SYS_gettid)));
    return b;
}

}  // namespace

// The opening bracket gets no indent because the caller has already written one. Elements are
// indented by inner and the closing bracket by pad: at level 1 that is 8 and 4 spaces.
std::string describeNested(id object, int level)
{
    std::string pad(size_t(level) * 4, ' ');
    std::string inner(size_t(level + 1) * 4, ' ');
    if (!object) return "(null)";
    // Strings are handled before the general case at the end, since only here can quotes be added
    // around them.
    if (asString(object)) {
        std::string s = utf8Of(object);
        return needsQuotes(s) ? quoted(s) : s;
    }
    if (isKind(object, "NSArray"_cls)) {
        auto* a = static_cast<ArrayObject*>(object);
        std::string out = "(\n";
        for (size_t i = 0; i < a->items.size(); ++i)
            out += inner + describeNested(a->items[i], level + 1) +
                   (i + 1 < a->items.size() ? ",\n" : "\n");
        return out + pad + ")";
    }
    if (isKind(object, "NSDictionary"_cls)) {
        std::string out = "{\n";
        static_cast<DictionaryObject*>(object)->table.forEach([&](const KeyTable::Entry& e) {
            out += inner + describeNested(e.key, level + 1) + " = " +
                   describeNested(e.value, level + 1) + ";\n";
        });
        return out + pad + "}";
    }
    if (isKind(object, "NSSet"_cls)) {
        std::string out = "{(";
        // forEach gives no index, so the separator itself remembers whether a member has been
        // written: a bare newline before the first, a comma and newline before each later one.
        const char* separator = "\n";
        static_cast<SetObject*>(object)->table.forEach([&](const KeyTable::Entry& e) {
            out += separator + inner + describeNested(e.key, level + 1);
            separator = ",\n";
        });
        return out + "\n" + pad + ")}";
    }
    // Any other object describes itself. The level is not passed on, so a description of several
    // lines is not indented further.
    return describeObject(object);
}

// Rebuilds each directive and hands it to snprintf with one argument, whose type is chosen from
// the length and conversion. The arguments must match the format in order and type, because each
// va_arg moves on to the next.
std::string formatString(const std::string& format, va_list args)
{
    std::string out;
    const char* f = format.c_str();
    while (*f) {
        if (*f != '%') {
            out += *f++;
            continue;
        }
        const char* start = f++;
        std::string directive = "%";
        // The test for the end of the string is needed because strchr also finds the terminating
        // zero of its own list.
        while (*f && std::strchr("-+ #0'", *f))
            directive += *f++;
        // Reads a width or precision. A star takes its int from the arguments, ahead of the value,
        // and is written out as digits: "%*d" with 5 and 42 becomes "%5d" with 42.
        auto number = [&] {
            if (*f == '*') {
                directive += std::to_string(va_arg(args, int));
                ++f;
            }
            while (*f >= '0' && *f <= '9')
                directive += *f++;
        };
        number();
        if (*f == '.') {
            directive += *f++;
            number();
        }
        std::string length;
        while (*f && std::strchr("hlqzjtL", *f))
            length += *f++;
        // A format that ends inside a directive gives a zero here without moving past the end, and
        // the default case then copies the fragment.
        char conv = *f ? *f++ : '\0';
        char b[512];
        // Reads conv when called, so a case may change it first. snprintf returns the full length
        // even when it truncates: up to 511 characters fit in b, and anything longer is formatted
        // again in a buffer of n + 1.
        auto put = [&](auto v) {
            std::string s = directive + conv;
            int n = std::snprintf(b, sizeof b, s.c_str(), v);
            if (n >= int(sizeof b)) {
                std::string big(size_t(n) + 1, '\0');
                std::snprintf(big.data(), big.size(), s.c_str(), v);
                out += big.c_str();
            } else if (n > 0) {
                out += b;
            }
        };
        switch (conv) {
            case '%':
                out += '%';
                break;
            case '@': {
                std::string d = describeObject(va_arg(args, id));
                conv = 's';  // width and precision apply as to %s
                put(d.c_str());
                break;
            }
            case 'd':
            case 'i':
            case 'c':
                if (conv == 'c') {
                    // A char argument is promoted to int when passed through an ellipsis, so int
                    // is the type to read.
                    put(va_arg(args, int));
                } else if (length == "ll" || length == "q" || length == "j") {
                    directive += "ll";
                    put(va_arg(args, long long));
                } else if (length == "l" || length == "z" || length == "t") {
                    directive += "l";
                    put(va_arg(args, long));
                } else {
                    // hh and h values also arrive as int. The length stays in the directive so
                    // that snprintf narrows the value: "%hhd" with 300 prints 44.
                    directive += length == "hh" ? "hh" : length == "h" ? "h" : "";
                    put(va_arg(args, int));
                }
                break;
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                if (length == "ll" || length == "q" || length == "j") {
                    directive += "ll";
                    put(va_arg(args, unsigned long long));
                } else if (length == "l" || length == "z" || length == "t") {
                    directive += "l";
                    put(va_arg(args, unsigned long));
                } else {
                    directive += length == "hh" ? "hh" : length == "h" ? "h" : "";
                    put(va_arg(args, unsigned));
                }
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                // A float is promoted to double, so only L changes the type to read.
                if (length == "L") {
                    directive += "L";
                    put(va_arg(args, long double));
                } else {
                    put(va_arg(args, double));
                }
                break;
            case 's': {
                const char* text = va_arg(args, const char*);
                // Passing a null pointer to snprintf for %s is undefined, hence the substitute
                // text.
                put(text ? text : "(null)");
                break;
            }
            case 'p':
                put(va_arg(args, void*));
                break;
            default:
                out.append(start, f);
                break;  // not a directive: copied as written
        }
    }
    return out;
}

void installDescriptions()
{
    Class root = classNamed("NSObject");
    objc::addMethod<&objectDescription>(root, "description");
    objc::addClassMethod<&classDescription>(root, "description");
}

}  // namespace foundation

using namespace foundation;

std::string describeObject(id obj)
{
    if (!obj) return "(null)";
    id d = send<id>(obj, "description"_sel);
    return d ? utf8Of(d) : "(null)";
}

NSString* NSStringWithFormatv(NSString* format, va_list args)
{
    // A nil format raises here, whereas NSLogv logs "(null)" for it.
    if (!format) raiseInvalidArgument("*** +[NSString stringWithFormat:]: nil argument");
    return NSStr(formatString(utf8Of(format), args));
}

NSString* NSStringWithFormat(NSString* format, ...)
{
    va_list args;
    va_start(args, format);
    NSString* s = NSStringWithFormatv(format, args);
    va_end(args);
    return s;
}

std::vector<std::string> NSLogLines()
{
    // The lines are copied while the lock is held, so the caller can walk the result while other
    // threads log.
    std::lock_guard guard(sink().lock);
    return sink().lines;
}

void NSLogClear()
{
    std::lock_guard guard(sink().lock);
    sink().lines.clear();
}

void NSLogSetEcho(bool on)
{
    std::lock_guard guard(sink().lock);
    sink().echo = on;
}

extern "C" {

void NSLogv(NSString* format, va_list args)
{
    // The message is formatted before the lock is taken: a description method may itself call
    // NSLog, and the mutex is not recursive.
    std::string message = format ? formatString(utf8Of(format), args) : "(null)";
    // One trailing newline is dropped because the echo adds its own; "done" and "done\n" are
    // recorded alike.
    if (!message.empty() && message.back() == '\n') message.pop_back();
    std::lock_guard guard(sink().lock);
    sink().lines.push_back(message);
    if (sink().echo) {
        // The prefix goes only to stderr, not into the recorded lines. Writing under the lock
        // keeps both in the same order.
        std::string line = logPrefix() + message + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

void NSLog(NSString* format, ...)
{
    va_list args;
    va_start(args, format);
    NSLogv(format, args);
    va_end(args);
}

NSString* NSStringFromPoint(NSPoint p)
{
    return NSStr(objc::Encoding<NSPoint>::describe(p));
}
NSString* NSStringFromSize(NSSize s)
{
    return NSStr(objc::Encoding<NSSize>::describe(s));
}
NSString* NSStringFromRect(NSRect r)
{
    return NSStr(objc::Encoding<NSRect>::describe(r));
}
NSString* NSStringFromRange(NSRange r)
{
    return NSStr(objc::Encoding<NSRange>::describe(r));
}

}  // extern "C"
