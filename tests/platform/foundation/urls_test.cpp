// File URLs: made from paths, extended by a component, and read back as paths and strings.
#include <unistd.h>

#include "fixture.h"

namespace {

// Sends paths through CFURL and NSURL and compares both the escaped URL string and the path read
// back from it. A URL records whether it names a folder, which shows as a final slash in the
// string but not in the path. The CF calls named Create or Copy hand over a reference, which the
// tests release, while results of CFURLGetString and of the NSURL class methods are only borrowed.
class URLs : public FoundationTest
{
};

struct PathURL
{
    const char* path;
    // Used twice: passed in when the URL is made, and expected back from CFURLHasDirectoryPath.
    bool directory;
    const char* url;
    const char* pathBack;
};

TEST_F(URLs, PathsBecomeFileURLsAndBack)
{
    // The folder flag decides the final slash, so "/tmp/dir" and "/tmp/dir/" give the same URL and
    // both read back without the slash; the root alone keeps its own. Repeated slashes collapse to
    // one. The percent sign is itself escaped, so "50%#?" becomes "50%25%23%3F" and can be decoded
    // without ambiguity.
    const PathURL cases[] = {
        {"/tmp/a b.txt", false, "file:///tmp/a%20b.txt", "/tmp/a b.txt"},
        {"/tmp/dir", true, "file:///tmp/dir/", "/tmp/dir"},
        {"/tmp/dir/", true, "file:///tmp/dir/", "/tmp/dir"},
        {"/", true, "file:///", "/"},
        {"/caf\u00E9/50%#?", false, "file:///caf%C3%A9/50%25%23%3F", "/caf\u00E9/50%#?"},
        {"//double//slash", false, "file:///double/slash", "/double/slash"},
    };
    for (const PathURL& c : cases) {
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, NSStr(c.path), kCFURLPOSIXPathStyle,
                                                     c.directory);
        // Stops the test here, because the calls below need a URL.
        ASSERT_NE(url, nullptr) << c.path;
        EXPECT_EQ(toStdString(CFURLGetString(url)), c.url) << c.path;
        CFStringRef back = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
        EXPECT_EQ(toStdString(back), c.pathBack) << c.path;
        EXPECT_EQ(CFURLHasDirectoryPath(url), c.directory) << c.path;
        EXPECT_EQ(CFGetTypeID(url), CFURLGetTypeID());
        CFRelease(back);
        CFRelease(url);
    }
}

TEST_F(URLs, RelativePathsAreTakenFromTheCurrentDirectory)
{
    // The expected path is built from the directory the test really runs in, so the test does not
    // depend on where it is started.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    CFURLRef url =
        CFURLCreateWithFileSystemPath(nullptr, CFSTR("rel/file"), kCFURLPOSIXPathStyle, false);
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    EXPECT_EQ(toStdString(path), std::string(cwd) + "/rel/file");
    CFRelease(path);
    CFRelease(url);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR("a:b"), kCFURLHFSPathStyle, false),
              nullptr)
        << "only POSIX paths";
}

TEST_F(URLs, AppendingAComponentMakesANewURL)
{
    CFURLRef folder =
        CFURLCreateWithFileSystemPath(nullptr, CFSTR("/Users/me"), kCFURLPOSIXPathStyle, true);
    // The component spells its accents as a plain "e" followed by U+0301, which is CC 81 in UTF-8.
    // The URL must keep that spelling; composing the letter first would give C3 A9, and the name
    // would no longer match byte for byte.
    CFURLRef file =
        CFURLCreateCopyAppendingPathComponent(nullptr, folder, CFSTR("Re\u0301sume\u0301"), false);
    EXPECT_EQ(toStdString(CFURLGetString(file)), "file:///Users/me/Re%CC%81sume%CC%81");
    CFStringRef last = CFURLCopyLastPathComponent(file);
    EXPECT_EQ(toStdString(last), "Re\u0301sume\u0301");
    EXPECT_EQ(toStdString(CFURLGetString(folder)), "file:///Users/me/")
        << "the folder is unchanged";
    CFURLRef sub = CFURLCreateCopyAppendingPathComponent(nullptr, folder, CFSTR("sub"), true);
    EXPECT_EQ(toStdString(send<NSString*>((id)sub, "absoluteString"_sel)), "file:///Users/me/sub/");
    // The number is not in the release list below, since numberWithInt: returns an object the
    // caller does not own.
    id number = send<id>("NSNumber"_cls, "numberWithInt:"_sel, 7);
    EXPECT_EQ(CFURLCreateCopyAppendingPathComponent(nullptr, folder, nullptr, false), nullptr);
    EXPECT_EQ(CFURLCreateCopyAppendingPathComponent(nullptr, folder, (CFStringRef)number, false),
              nullptr)
        << "a component that is not a string";
    for (CFTypeRef o : {(CFTypeRef)folder, (CFTypeRef)file, (CFTypeRef)last, (CFTypeRef)sub})
        CFRelease(o);
}

TEST_F(URLs, NSURLMakesTheSameObjects)
{
    // No folder flag is passed here, so the slash has to come from looking at the disk; "/" is
    // used because it exists on every system. The next URL passes the flag itself, so "/x y" need
    // not exist.
    id url = send<id>("NSURL"_cls, "fileURLWithPath:"_sel, NSStr("/"));
    EXPECT_EQ(toStdString(send<NSString*>(url, "absoluteString"_sel)), "file:///")
        << "an existing folder gets its final slash";
    id file = send<id>("NSURL"_cls, "fileURLWithPath:isDirectory:"_sel, NSStr("/x y"), BOOL(NO));
    EXPECT_EQ(describeObject(file), "file:///x%20y");
    EXPECT_EQ(toStdString(send<NSString*>(file, "path"_sel)), "/x y");
    EXPECT_EQ(CFGetTypeID(file), CFURLGetTypeID());
}

}  // namespace
