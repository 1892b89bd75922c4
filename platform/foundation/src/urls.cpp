// File URLs: NSURL and the Core Foundation URL calls over the same objects. A URL keeps its
// absolute decoded path and whether it names a directory; its text is "file://" and the path,
// percent-encoded as UTF-8, with a final slash for a directory.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "internal.h"

namespace foundation {
namespace {

using objc::send;

Class urlClass()
{
    return classNamed("NSURL");
}

// getcwd can fail, for instance when the directory has been removed; a relative path is then taken
// from the root.
std::string currentDirectory()
{
    char b[PATH_MAX];
    return getcwd(b, sizeof b) ? std::string(b) : std::string("/");
}

// Absolute, with repeated and final slashes removed; empty for an empty path.
std::string normalisedPath(std::string path)
{
    if (path.empty()) return path;
    if (path[0] != '/') path = currentDirectory() + "/" + path;
    std::string out;
    // A slash is dropped when the last character kept is one too, so "/a//b/" becomes "/a/b/" here
    // and "/a/b" after the loop below. "." and ".." stay as they are.
    for (char c : path)
        if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
    // Stops at one character, so the root keeps its slash.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// Works byte by byte, so a character outside ASCII gives one escape per UTF-8 byte: "/a é" becomes
// "/a%20%C3%A9". "%", "?" and "#" are not among the kept characters and are escaped too.
std::string percentEncoded(const std::string& path)
{
    static const char* const kept = "-._~!$&'()*+,;=:@/";
    std::string out;
    char b[4];
    for (unsigned char c : path) {
        if (std::isalnum(c) && c < 0x80) {
            // strchr also finds the terminating NUL of kept, hence the extra test of c.
            out += char(c);
        } else if (std::strchr(kept, c) && c) {
            out += char(c);
        } else {
            std::snprintf(b, sizeof b, "%%%02X", c);
            out += b;
        }
    }
    return out;
}

// Takes the path as it is, so callers pass one already absolute and without a final slash. The
// root counts as a directory whatever the flag says. The caller owns the result.
URLObject* makeURL(std::string path, bool directory)
{
    auto* u = objc::create<URLObject>(urlClass());
    u->path = std::move(path);
    u->directory = directory || u->path == "/";
    return u;
}

const URLObject* checked(CFURLRef url, const char* function)
{
    return static_cast<const URLObject*>(checkedObject(url, urlClass(), function, "a URL"));
}

NSString* urlString(const URLObject* u)
{
    if (!u->string) {
        std::string text = "file://" + percentEncoded(u->path);
        if (u->directory && u->path != "/") text += '/';
        auto units = decodeUTF8(text.data(), text.size());
        u->string = makeString(units ? *units : std::u16string());
    }
    return u->string;
}

// ---------------------------------------------------------------------------------------------
// NSURL.

id fileURLWithPathIsDirectory(Class, SEL op, NSString* path, BOOL isDirectory)
{
    std::string p = normalisedPath(utf8Of(path));
    // A nil path reads as empty text, so it gets this far and raises as an empty one does.
    if (!path || p.empty())
        raiseInvalidArgument("*** +[NSURL " + std::string(sel_getName(op)) +
                             "]: nil or empty string parameter");
    return objc_autorelease(makeURL(p, isDirectory));
}

// Asks the file system whether the path is a directory. stat follows symbolic links, so a link to
// a directory counts as one; a path that does not exist does not. op is handed on so that an
// exception names the selector that was sent.
id fileURLWithPath(Class cls, SEL op, NSString* path)
{
    struct stat st;
    std::string p = normalisedPath(utf8Of(path));
    bool directory = !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return fileURLWithPathIsDirectory(cls, op, path, directory ? YES : NO);
}

id path(URLObject* self, SEL)
{
    return NSStr(self->path);
}
id absoluteString(URLObject* self, SEL)
{
    return urlString(self);
}
BOOL isFileURL(URLObject*, SEL)
{
    return YES;
}

BOOL urlIsEqual(URLObject* self, SEL, id other)
{
    if (!other || !isKind(other, urlClass())) return NO;
    auto* o = static_cast<URLObject*>(other);
    // The same path with a different directory flag is a different URL, just as the two texts
    // differ by the final slash.
    return o->path == self->path && o->directory == self->directory ? YES : NO;
}

// Hashes the text, which depends on the path and the flag alone, so URLs that are equal hash
// alike.
NSUInteger urlHash(URLObject* self, SEL)
{
    return send<NSUInteger>(urlString(self), "hash"_sel);
}

}  // namespace

URLObject::~URLObject()
{
    // Still null when the text was not asked for; releasing null does nothing.
    objc_release(string);
}

// Must run before the first urlClass call, since classNamed aborts on a class that is not
// registered.
void installURLs()
{
    Class url = objc_allocateClassPair(classNamed("NSObject"), "NSURL", 0);
    objc::setInstanceType<URLObject>(url);
    objc_registerClassPair(url);
    objc::addClassMethod<&fileURLWithPath>(url, "fileURLWithPath:");
    objc::addClassMethod<&fileURLWithPathIsDirectory>(url, "fileURLWithPath:isDirectory:");
    // No method here changes a URL's path or flag, so a copy is the same object retained.
    objc::addMethod<&retainedSelf>(url, "copyWithZone:");
    objc::addMethod<&path>(url, "path");
    objc::addMethod<&absoluteString>(url, "absoluteString");
    objc::addMethod<&absoluteString>(url, "description");
    objc::addMethod<&isFileURL>(url, "isFileURL");
    objc::addMethod<&urlIsEqual>(url, "isEqual:");
    objc::addMethod<&urlHash>(url, "hash");
}

}  // namespace foundation

using namespace foundation;

extern "C" {

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory)
{
    // Refusals answer NULL here instead of raising as fileURLWithPath: does. The directory flag is
    // taken from the caller without looking at the disk.
    if (!filePath || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
    std::string p = normalisedPath(toStdString(filePath));
    if (p.empty()) return nullptr;
    return makeURL(p, isDirectory);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url,
                                               CFStringRef pathComponent, Boolean isDirectory)
{
    const URLObject* u = checked(url, "CFURLCreateCopyAppendingPathComponent");
    if (!asString(static_cast<id>(const_cast<NSString*>(pathComponent)))) return nullptr;
    std::string component = toStdString(pathComponent);
    // Slashes at both ends go, so that joining adds exactly one: "/b/" on "/a" gives "/a/b". A
    // component of slashes alone leaves the path unchanged, with the new flag.
    while (!component.empty() && component.back() == '/')
        component.pop_back();
    while (!component.empty() && component.front() == '/')
        component.erase(0, 1);
    if (component.empty()) return makeURL(u->path, isDirectory);
    return makeURL(u->path == "/" ? "/" + component : u->path + "/" + component, isDirectory);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle)
{
    const URLObject* u = checked(url, "CFURLCopyFileSystemPath");
    if (pathStyle != kCFURLPOSIXPathStyle) return nullptr;
    auto units = decodeUTF8(u->path.data(), u->path.size());
    return makeString(units ? *units : std::u16string());
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url)
{
    const URLObject* u = checked(url, "CFURLCopyLastPathComponent");
    // For "/a/b.txt" the last slash is at 2, so the answer starts at 3: "b.txt". The root is set
    // apart because nothing follows its slash.
    std::string last = u->path == "/" ? "/" : u->path.substr(u->path.rfind('/') + 1);
    auto units = decodeUTF8(last.data(), last.size());
    return makeString(units ? *units : std::u16string());
}

// The string belongs to the URL, so the caller does not release it.
CFStringRef CFURLGetString(CFURLRef url)
{
    return urlString(checked(url, "CFURLGetString"));
}

Boolean CFURLHasDirectoryPath(CFURLRef url)
{
    return checked(url, "CFURLHasDirectoryPath")->directory;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
    const URLObject* u = checked(url, "CFURLGetFileSystemRepresentation");
    // The extra one is for the final NUL: "/tmp" needs 5 bytes. Testing maxBufLen below 1 first
    // keeps a negative length from turning into a huge size_t. On failure the buffer is left
    // untouched.
    if (!buffer || maxBufLen < 1 || u->path.size() + 1 > size_t(maxBufLen)) return false;
    std::memcpy(buffer, u->path.c_str(), u->path.size() + 1);
    return true;
}

}  // extern "C"
