// Core Foundation over GNUstep's Foundation: strings from bytes and characters, normalisation,
// type IDs and file URLs, as Core Foundation documents them.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <Foundation/Foundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace objc::literals;

// One row of the table: the bytes to decode, their encoding and the text expected, with a label
// for failure messages.
struct Decoding
{
    const char* what;
    std::vector<UInt8> bytes;
    CFStringEncoding encoding;
    const char* utf8;  // null: the bytes are not valid in the encoding
};

TEST(GnustepCoreFoundation, StringsFromBytesDecodeByTheirEncoding)
{
    // In UTF-8, 0xC3 must be followed by a byte from 0x80 to 0xBF: 0xC3 0xBC gives ü, while 0xC3
    // 0x28 is malformed. The same byte can differ between encodings, so the single-byte rows use
    // values above 0x7F, such as 0x80 for the euro sign in Windows Latin 1.
    const Decoding cases[] = {
        {"UTF-8", {0x47, 0x72, 0xC3, 0xBC, 0xC3, 0x9F, 0x65}, kCFStringEncodingUTF8, "Grüße"},
        {"invalid UTF-8", {0x41, 0xC3, 0x28}, kCFStringEncodingUTF8, nullptr},
        {"Mac OS Roman", {0x8A, 0xA5}, kCFStringEncodingMacRoman, "ä•"},
        {"Windows Latin 1", {0x80, 0xE9}, kCFStringEncodingWindowsLatin1, "€é"},
        {"ISO Latin 1", {0xE9, 0xFF}, kCFStringEncodingISOLatin1, "éÿ"},
        {"ASCII", {0x41, 0x42}, kCFStringEncodingASCII, "AB"},
    };
    for (const Decoding& c : cases) {
        // A pool for each row drains its temporaries before the next, also when the row ends early
        // through continue.
        objc::AutoreleasePool pool;
        CFStringRef s = CFStringCreateWithBytes(kCFAllocatorDefault, c.bytes.data(),
                                                CFIndex(c.bytes.size()), c.encoding, false);
        // A failed decoding yields null, so there is nothing to compare or release.
        if (!c.utf8) {
            EXPECT_EQ(s, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(toStdString(s), c.utf8) << c.what;
        CFRelease(s);
    }
}

TEST(GnustepCoreFoundation, NormalisationComposesAndDecomposes)
{
    objc::AutoreleasePool pool;
    // This is a plain e followed by the combining acute accent, two UTF-16 units that display as
    // one character.
    const UniChar decomposed[] = {'e', 0x0301};
    CFStringRef s = CFStringCreateWithCharacters(kCFAllocatorDefault, decomposed, 2);
    // Normalisation works in place and so needs a mutable copy. A maximum length of 0 means no
    // limit, which leaves room for form D to lengthen the string again.
    CFMutableStringRef m = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, s);
    CFStringNormalize(m, kCFStringNormalizationFormC);
    // Form C merges the pair into the single unit U+00E9, and form D below splits it back into
    // two.
    EXPECT_EQ(CFStringGetLength(m), 1);
    EXPECT_EQ(toStdString(m), "é");
    CFStringNormalize(m, kCFStringNormalizationFormD);
    EXPECT_EQ(CFStringGetLength(m), 2);
    CFRelease(m);
    CFRelease(s);
}

TEST(GnustepCoreFoundation, EachKindHasItsOwnTypeID)
{
    objc::AutoreleasePool pool;
    CFStringRef s = CFSTR("text");
    // Foundation objects are passed straight to CFGetTypeID, so the type must be found from the
    // object's class, also for the private subclasses that Foundation hands out.
    id number = objc::send<id>("NSNumber"_cls, "numberWithInt:"_sel, 3);
    id dictionary = objc::send<id>("NSDictionary"_cls, "dictionary"_sel);
    EXPECT_EQ(CFGetTypeID(s), CFStringGetTypeID());
    EXPECT_EQ(CFGetTypeID(number), CFNumberGetTypeID());
    EXPECT_EQ(CFGetTypeID(dictionary), CFDictionaryGetTypeID());
    EXPECT_NE(CFStringGetTypeID(), CFNumberGetTypeID());
    EXPECT_NE(CGContextGetTypeID(), CFStringGetTypeID());
    EXPECT_NE(CFGetTypeID(s), CGContextGetTypeID());
    EXPECT_EQ(CFGetTypeID(nullptr), CFTypeID(_kCFRuntimeNotATypeID));
}

TEST(GnustepCoreFoundation, FileURLsJoinPathComponents)
{
    objc::AutoreleasePool pool;
    // The true marks the path as a directory. The space in it must come back as a space, not as
    // the %20 a URL holds.
    CFURLRef dir = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR("/tmp/a b"),
                                                 kCFURLPOSIXPathStyle, true);
    CFURLRef file =
        CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, dir, CFSTR("c.png"), false);
    UInt8 path[64];
    // The result takes 14 characters and a terminating zero, well within 64 bytes. Stopping here
    // on failure keeps the next line from reading an unfilled buffer.
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(file, true, path, sizeof path));
    EXPECT_STREQ(reinterpret_cast<const char*>(path), "/tmp/a b/c.png");
    // A buffer of 4 bytes cannot hold the path, and the call must report that instead of claiming
    // success with a shortened one.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(file, true, path, 4));
    CFRelease(file);
    CFRelease(dir);
}

}  // namespace
