// Host objects to Cocoa objects, by class: memory blocks, folder items, dictionaries, the
// sibling wrappers, values and Core Foundation holders, and the wrapper class for the rest.
#include <objc/runtime.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "convert_test.h"

using namespace objc::literals;
using hostrt::Ref;

namespace {

// The sibling plugin is loaded once per process, before the balance baseline is taken.
class ObjectConversionTest : public ConvertTest
{
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(siblings::loadSiblings()); }
};

REALobject handle(const Ref& r)
{
    return r.as<REALobject>();
}

id convert(const Ref& r)
{
    return GetVariantAsNSObject(handle(r));
}

NSUInteger retainCount(id o)
{
    return objc::send<NSUInteger>(o, "retainCount"_sel);
}

// ---------------------------------------------------------------------------------------------
// Memory blocks.

TEST_F(ObjectConversionTest, MemoryBlockGivesACopyOfItsBytes)
{
    // The length is given because the text holds zero bytes, at which a plain C string would end:
    // 4 digits, 3 zeros and \x07 make 8, and the second literal adds 8 more. The literal is split
    // because the digits 89abcdef would otherwise be read as part of the hex escape.
    const std::string bytes(
        "0123\0\0\0\x07"
        "89abcdef",
        16);
    Ref block = hostrt::makeMemoryBlock(bytes);
    // Making the block may use the same entries, so the counts start again just before the
    // conversion.
    hostrt::resetEntryCounts();
    id data = convert(block);
    ASSERT_TRUE(isKindOf(data, "NSData"));
    EXPECT_EQ(summary(data), "data:" + bytes);
    EXPECT_EQ(hostrt::callCount("REALLockObject"), 1);
    EXPECT_EQ(hostrt::callCount("REALUnlockObject"), 1);
    // The one reference left is the one held by block, so the lock was given back and the NSData
    // does not keep the block alive.
    EXPECT_EQ(hostrt::references(block), 1);
}

TEST_F(ObjectConversionTest, MemoryBlockWithoutBytesGivesNil)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        hostrt::MemoryBlockOptions options;
    } cases[] = {
        {"empty", "", {}},
        {"no address", "abcd", {.nullPointer = true}},
        {"negative size", "abcd", {.reportedSize = -4}},
        {"size 0", "abcd", {.reportedSize = 0}},
    };
    // In each case the block is locked before its address and size are looked at, so the nil
    // answer must still give back one lock. The size of -4 must be refused and not reach the copy
    // as a huge unsigned length.
    for (const Case& c : cases) {
        Ref block = hostrt::makeMemoryBlock(c.bytes, c.options);
        hostrt::resetEntryCounts();
        EXPECT_EQ(convert(block), nil) << c.name;
        EXPECT_EQ(hostrt::callCount("REALUnlockObject"), 1) << c.name;
        EXPECT_EQ(hostrt::references(block), 1) << c.name;
    }
}

TEST_F(ObjectConversionTest, MemoryBlockIsUnlockedWhenTheCopyRaises)
{
    Ref block = hostrt::makeMemoryBlock("abcd");
    // The copy is the step between lock and unlock. A reference count of 1 afterwards shows that
    // the unlock also runs when an exception leaves the conversion.
    objc::faults::inject("dataWithBytes:length:", (id)NSStr("raised"), 1);
    EXPECT_THROW(convert(block), objc::Exception);
    objc::faults::clear();
    EXPECT_EQ(hostrt::references(block), 1);
}

// A lock that could not be taken is not given back: the caller's own reference stays.
TEST_F(ObjectConversionTest, MemoryBlockIsNotUnlockedWithoutTheLockEntry)
{
    hostrt::removeEntry("REALLockObject");
    Ref block = hostrt::makeMemoryBlock("abcd");
    hostrt::resetEntryCounts();
    // The lock is not a condition for the copy: the bytes are converted even when no lock could be
    // taken.
    EXPECT_EQ(summary(convert(block)), "data:abcd");
    EXPECT_EQ(hostrt::callCount("REALUnlockObject"), 0);
    EXPECT_EQ(hostrt::references(block), 1);
}

// ---------------------------------------------------------------------------------------------
// Folder items.

class ObjectConversionFolderItemTest : public ObjectConversionTest
{
  protected:
    void SetUp() override
    {
        ObjectConversionTest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/convert-folder-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder_ = dir;
        item_ = folder_ / "caf\xC3\xA9.txt";  // precomposed é, as the file system stores it
        // The temporary stream is closed at the end of the statement, so the file exists with its
        // content before a test uses it.
        std::ofstream(item_) << "x";
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder_);
        ObjectConversionTest::TearDown();
    }

    std::filesystem::path folder_, item_;
};

std::string pathOf(id url)
{
    return text(objc::send<id>(url, "path"_sel));
}

// One combination of the ways the test host offers for getting at a folder item, with the outcome
// expected. The ways left out of an initializer stay available, so an empty one offers all three.
struct Way
{
    const char* name;
    hostrt::FolderItemWays ways;
    const char* expectedLeaf;  // null: nil
    long specCalls;            // calls of "REALFSSpecFromFolderItem"
};

// The spelling of the leaf tells which way was taken: the parent with the name appended gives the
// decomposed form (e followed by CC 81), while the item itself and the file specification give the
// precomposed C3 A9. The call count tells how far the search went: it is 0 while an earlier way
// succeeds, and 1 once the third is tried, even if that fails too. An empty name makes the second
// way fail, so the search goes on to the third.
const Way kWays[] = {
    {"ItemItself", {}, "caf\xC3\xA9.txt", 0},
    {"FolderAndDecomposedName", {.fsRef = false, .fsSpec = false}, "cafe\xCC\x81.txt", 0},
    {"FileSpecification", {.fsRef = false, .parentAndName = false}, "caf\xC3\xA9.txt", 1},
    {"EmptyNameFallsThrough", {.fsRef = false, .emptyName = true}, "caf\xC3\xA9.txt", 1},
    {"EmptyNameWithoutSpecification",
     {.fsRef = false, .emptyName = true, .fsSpec = false},
     nullptr,
     1},
    {"NoWay", {.fsRef = false, .parentAndName = false, .fsSpec = false}, nullptr, 1},
};

TEST_F(ObjectConversionFolderItemTest, TriesTheThreeWaysInOrder)
{
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        Ref item = hostrt::makeFolderItem(item_.string(), way.ways);
        // Reset for each row, since the expected number of specification calls is that of a single
        // conversion.
        hostrt::resetEntryCounts();
        id url = convert(item);
        EXPECT_EQ(hostrt::callCount("REALFSSpecFromFolderItem"), way.specCalls);
        if (!way.expectedLeaf) {
            EXPECT_EQ(url, nil);
            // Without a URL there is nothing to ask for a path or a retain count, so the remaining
            // checks are left out for this row.
            continue;
        }
        ASSERT_TRUE(isKindOf(url, "NSURL"));
        EXPECT_EQ(pathOf(url), folder_.string() + "/" + way.expectedLeaf);
        EXPECT_FALSE(CFURLHasDirectoryPath(reinterpret_cast<CFURLRef>(url)))
            << "the item is a file, and the name is appended as one";
        // The URL is the pool's alone.
        EXPECT_EQ(retainCount(url), 1u);
        // The pool holds the only reference to the URL, so it is gone after this line and must not
        // be used again. The count of objects means something only once the pool is empty.
        drainPool();
        EXPECT_EQ(cocoaObjectsMade(), 0) << "every Core Foundation object made was released";
    }
}

TEST_F(ObjectConversionFolderItemTest, MissingFileSpecificationEntryGivesNil)
{
    // With the first two ways turned off, the specification is the last one left. An entry the
    // host does not have counts as a way that failed, and the conversion answers nil.
    hostrt::removeEntry("REALFSSpecFromFolderItem");
    Ref item = hostrt::makeFolderItem(item_.string(), {.fsRef = false, .parentAndName = false});
    EXPECT_EQ(convert(item), nil);
}

TEST_F(ObjectConversionFolderItemTest, TheTrueItemMethodDecidesWhatIsAFolderItem)
{
    // Folder items are recognised by having this method, not by a class test. With it hidden, the
    // item matches none of the rows and ends up in the wrapper.
    hostrt::hideMethod("FolderItem", "TrueItem");
    Ref item = hostrt::makeFolderItem(item_.string());
    id result = convert(item);
    ASSERT_TRUE(isKindOf(result, "QOBREALobjectWrapper"));
    EXPECT_EQ(objc::send<REALobject>(result, "hostObject"_sel), handle(item));
}

// A failed folder item does not go on to the later rows: no wrapper.
TEST_F(ObjectConversionFolderItemTest, FolderItemWithoutURLEndsTheConversion)
{
    Ref item = hostrt::makeFolderItem(item_.string(),
                                      {.fsRef = false, .parentAndName = false, .fsSpec = false});
    // The trace shows whether the wrapper was asked at all, which a nil result alone would not
    // tell.
    objc::trace::start();
    EXPECT_EQ(convert(item), nil);
    objc::trace::stop();
    EXPECT_TRUE(objc::trace::of("wrap:").empty());
}

// ---------------------------------------------------------------------------------------------
// Dictionaries.

TEST_F(ObjectConversionTest, DictionaryValuesConvertBackThroughTheVariants)
{
    Ref rect = siblings::makeRect(NSMakeRect(1, 2, 3, 4));
    Ref inner =
        hostrt::makeArray(hostrt::ElementKind::Object, {rect, hostrt::makeMemoryBlock("m")});
    // The items of the list go through the same conversion as a single object: the rectangle
    // becomes an NSValue and the memory block an NSData, two levels below the dictionary.
    Ref d = hostrt::makeDictionary({{hostrt::makeVariantString("list"), inner}});
    EXPECT_EQ(summary(convert(d)), "{'list': [value:{_NSRect={_NSPoint=ff}{_NSSize=ff}}, data:m]}");
}

// ---------------------------------------------------------------------------------------------
// Sibling wrappers: the object they wrap, borrowed.

class ObjectConversionFirstWordTest : public ObjectConversionTest,
                                      public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ObjectConversionFirstWordTest, GivesTheWrappedObjectBorrowed)
{
    id wrapped = (id)NSStr("wrapped");
    Ref sibling = siblings::makeWrapper(GetParam(), wrapped);
    // Settles releases still pending from the setup, so that the count taken next can change only
    // through the conversion.
    drainPool();
    NSUInteger before = retainCount(wrapped);
    EXPECT_EQ(convert(sibling), wrapped);
    // Empties the pool again before comparing: a retain would show as one more than before, and an
    // autorelease without a retain as one less.
    drainPool();
    EXPECT_EQ(retainCount(wrapped), before) << "neither retained nor autoreleased";
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ObjectConversionFirstWordTest,
    ::testing::Values("QuartzFilterQOB", "NSImageQOB", "NSImageRepQOB", "NSBitmapImageRepQOB",
                      "NSFontQOB", "NSResponderQOB", "NSViewQOB", "NSWindowQOB",
                      "NSAttributedStringQOB", "NSIndexSetQOB", "NSColorQOB", "NSToolbarItemQOB",
                      "NSToolbarQOB", "NSURLRequestQOB", "NSCharacterSetQOB", "NSParagraphStyleQOB",
                      "NSTextContainerQOB", "WebUIDelegateQOB", "WebResourceLoadDelegateQOB",
                      "WebFrameLoadDelegateQOB", "WebDownloadDelegateQOB", "DRBurnQOB",
                      "PDFAnnotationQOB", "PDFActionQOB", "WebPolicyDelegateQOB"),
    [](const auto& info) { return std::string(info.param); });

TEST_F(ObjectConversionTest, EmptyWrapperGivesNilNotTheWrapperClass)
{
    // The class row matches even though the wrapper holds nil. The match ends the conversion, so
    // the sibling object itself must not come back inside a QOBREALobjectWrapper.
    Ref sibling = siblings::makeWrapper("NSColorQOB", nil);
    objc::trace::start();
    EXPECT_EQ(convert(sibling), nil);
    objc::trace::stop();
    EXPECT_TRUE(objc::trace::of("wrap:").empty());
}

// ---------------------------------------------------------------------------------------------
// Value classes.

TEST_F(ObjectConversionTest, GeometryValuesBecomeNSValues)
{
    // Each row pairs a sibling with the NSValue method that must make its value and a reader that
    // checks the content. Fractions such as 5.5 and 0.25 are exact in binary floating point, so
    // plain equality is enough.
    struct Case
    {
        Ref sibling;
        const char* selector;
        std::function<bool(id)> holds;
    } cases[] = {
        {siblings::makeRect(NSMakeRect(1, 2, 3, 4)), "valueWithRect:",
         [](id v) {
             return NSEqualRects(objc::send<NSRect>(v, "rectValue"_sel), NSMakeRect(1, 2, 3, 4));
         }},
        {siblings::makeSize(NSMakeSize(5.5f, 6)), "valueWithSize:",
         [](id v) {
             return NSEqualSizes(objc::send<NSSize>(v, "sizeValue"_sel), NSMakeSize(5.5f, 6));
         }},
        {siblings::makePoint(NSMakePoint(-1, 0.25f)), "valueWithPoint:",
         [](id v) {
             return NSEqualPoints(objc::send<NSPoint>(v, "pointValue"_sel), NSMakePoint(-1, 0.25f));
         }},
        {siblings::makeRange(NSMakeRange(7, 0xFFFFFFF0u)), "valueWithRange:",
         [](id v) {
             // The length lies above the signed 32-bit range, where it would read as -16, so the
             // range has to stay unsigned all the way through.
             return NSEqualRanges(objc::send<NSRange>(v, "rangeValue"_sel),
                                  NSMakeRange(7, 0xFFFFFFF0u));
         }},
    };
    for (const Case& c : cases) {
        objc::trace::start();
        id value = convert(c.sibling);
        objc::trace::stop();
        // Only the conversion is traced, and the method must be sent exactly once; a right value
        // made by some other route would not pass.
        EXPECT_EQ(objc::trace::of(c.selector).size(), 1u) << c.selector;
        ASSERT_TRUE(isKindOf(value, "NSValue")) << c.selector;
        EXPECT_TRUE(c.holds(value)) << c.selector;
    }
}

TEST_F(ObjectConversionTest, RectangleIsPassedAsFourByteFloats)
{
    Ref rect = siblings::makeRect(NSMakeRect(1, 2, 3, 4));
    objc::trace::start();
    id value = convert(rect);
    objc::trace::stop();
    EXPECT_EQ(objCType(value), "{_NSRect={_NSPoint=ff}{_NSSize=ff}}");
    auto sends = objc::trace::of("valueWithRect:");
    ASSERT_EQ(sends.size(), 1u);
    // The encoding only tells the type of the finished value. The traced argument shows that the
    // four numbers also arrived in the call in the right order.
    EXPECT_THAT(sends[0].args, ::testing::ElementsAre("{{1, 2}, {3, 4}}"));
}

// One sibling class whose value is made by a class method that the sibling plugin adds to NSValue.
// The size is that of the structure in bytes and must fit the encoding; a range is two times (24 +
// 24 = 48) and a mapping two ranges (48 + 48 = 96).
struct Category
{
    const char* className;
    const char* selector;
    const char* encoding;
    size_t size;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Category. Without it, the parameter would be printed as raw bytes.
void PrintTo(const Category& c, std::ostream* os)
{
    *os << c.className;
}

class ObjectConversionCategoryValueTest : public ObjectConversionTest,
                                          public ::testing::WithParamInterface<Category>
{
};

TEST_P(ObjectConversionCategoryValueTest, IsMadeByTheSiblingsNSValueMethodFromTheHostObject)
{
    const Category& c = GetParam();
    std::vector<unsigned char> bytes(c.size);
    // Gives 1, 8, 15 and so on, modulo 256. As 7 is odd, no value repeats within 256 bytes, so a
    // copy that starts at the wrong offset or stops early cannot compare equal.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    // The conversion hands the host object itself to the NSValue method, which finds the structure
    // at the start of the instance data. That is why the bytes are placed there.
    Ref sibling = siblings::makeValueObject(c.className, bytes.data(), bytes.size());
    objc::trace::start();
    id value = convert(sibling);
    objc::trace::stop();

    auto sends = objc::trace::of(c.selector);
    ASSERT_EQ(sends.size(), 1u);
    // The method must be sent to the class NSValue and not to an instance, as valueOfStructure is
    // added as a class method.
    EXPECT_TRUE(sends[0].classSide);
    EXPECT_EQ(sends[0].receiverClass, "NSValue");
    EXPECT_EQ(objCType(value), c.encoding);
    std::vector<unsigned char> back(c.size);
    // getValue: writes the whole structure and takes no length here, so the buffer must already
    // have its full size.
    objc::send<void>(value, "getValue:"_sel, static_cast<void*>(back.data()));
    EXPECT_EQ(back, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ObjectConversionCategoryValueTest,
    ::testing::Values(
        Category{"QTKitTimeQOB", "valueWithQTTimeQOB:", siblings::kQTTimeEncoding, 16},
        Category{"QTKitTimeRangeQOB", "valueWithQTTimeRangeQOB:", siblings::kQTTimeRangeEncoding,
                 32},
        Category{"CMTimeMappingQOB", "valueWithCMTimeMappingQOB:", siblings::kCMTimeMappingEncoding,
                 96},
        Category{"CMTimeRangeQOB", "valueWithCMTimeRangeQOB:", siblings::kCMTimeRangeEncoding, 48},
        Category{"CMTimeQOB", "valueWithCMTimeQOB:", siblings::kCMTimeEncoding, 24}),
    [](const auto& info) { return std::string(info.param.className); });

// ---------------------------------------------------------------------------------------------
// Core Foundation holders.

class ObjectConversionCFHolderTest : public ObjectConversionTest,
                                     public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ObjectConversionCFHolderTest, GoodTagGivesTheObjectBorrowed)
{
    CFStringRef cf = CFSTR("held");
    Ref holder = siblings::makeCFHolder(GetParam(), cf, true);
    // Compares pointers: the answer is the held object itself, not a copy of it.
    EXPECT_EQ(convert(holder), (id)cf);
}

TEST_P(ObjectConversionCFHolderTest, BadTagGivesNilWithoutTryingTheWrapper)
{
    // The holder contains a real object and differs from a good one only in its tag, so a nil
    // answer can come only from the tag check.
    Ref holder = siblings::makeCFHolder(GetParam(), CFSTR("held"), false);
    // Makes sure the wrapper class exists. Otherwise the empty trace below would prove nothing, as
    // wrap: could not have been sent anyway.
    ASSERT_NE(objc_getClass("QOBREALobjectWrapper"), nullptr);
    objc::trace::start();
    EXPECT_EQ(convert(holder), nil);
    objc::trace::stop();
    EXPECT_TRUE(objc::trace::of("wrap:").empty());
}

INSTANTIATE_TEST_SUITE_P(Classes, ObjectConversionCFHolderTest,
                         ::testing::Values("CFStringQOB", "CFNumberQOB", "CFBinaryDataQOB",
                                           "CFURLQOB", "CFArrayQOB", "CFDictionaryQOB",
                                           "CFDateQOB"),
                         [](const auto& info) { return std::string(info.param); });

// ---------------------------------------------------------------------------------------------
// The wrapper, and the order of the tests.

TEST_F(ObjectConversionTest, AnyOtherObjectIsWrapped)
{
    // A host class that has no row of its own in the conversion, so the wrapper at the end is all
    // that is left.
    Ref other = hostrt::newInstance("RuntimeException");
    id result = convert(other);
    ASSERT_TRUE(isKindOf(result, "QOBREALobjectWrapper"));
    EXPECT_EQ(objc::send<REALobject>(result, "hostObject"_sel), handle(other));
}

// Each conversion asks for the class references afresh, one per class test up to the row that
// matches; the method lookup of the folder item test comes after the memory block test.
TEST_F(ObjectConversionTest, TestsRunInOrderUntilOneMatches)
{
    // The counts give the place of each row. A memory block matches at the first class test. A
    // folder item adds a method lookup but no class test, so a dictionary, the second class
    // tested, has 2 and 1. CFStringQOB is the 34th and CFDateQOB the 40th and last, so an unknown
    // object also costs 40 tests before it is wrapped. A new or moved row changes the numbers of
    // the rows after it.
    struct Case
    {
        const char* name;
        std::function<Ref()> make;
        long classTests;
        long methodLookups;
    } cases[] = {
        {"MemoryBlock", [] { return hostrt::makeMemoryBlock("m"); }, 1, 0},
        {"FolderItem", [] { return hostrt::makeFolderItem("/"); }, 1, 1},
        {"Dictionary", [] { return hostrt::makeDictionary({}); }, 2, 1},
        {"QuartzFilterQOB", [] { return siblings::makeWrapper("QuartzFilterQOB", nil); }, 3, 1},
        {"NSViewQOB", [] { return siblings::makeWrapper("NSViewQOB", nil); }, 7, 1},
        {"NSSizeQOB", [] { return siblings::makeSize(NSMakeSize(1, 1)); }, 24, 1},
        {"NSPointQOB", [] { return siblings::makePoint(NSMakePoint(1, 1)); }, 27, 1},
        {"CMTimeQOB",
         [] {
             return siblings::makeValueObject("CMTimeQOB",
                                              "\0\0\0\0\0\0\0\0"
                                              "\0\0\0\0\0\0\0\0"
                                              "\0\0\0\0\0\0\0\0",
                                              24);
         },
         32, 1},
        {"WebPolicyDelegateQOB", [] { return siblings::makeWrapper("WebPolicyDelegateQOB", nil); },
         33, 1},
        {"CFStringQOB", [] { return siblings::makeCFHolder("CFStringQOB", CFSTR("s")); }, 34, 1},
        {"CFDateQOB", [] { return siblings::makeCFHolder("CFDateQOB", CFSTR("s")); }, 40, 1},
        {"Unknown", [] { return hostrt::newInstance("RuntimeException"); }, 40, 1},
    };
    for (const Case& c : cases) {
        // The object is made before the counts are reset, because making it may call the counted
        // entries too.
        Ref object = c.make();
        hostrt::resetEntryCounts();
        convert(object);
        EXPECT_EQ(hostrt::callCount("pluginObjectType"), c.classTests) << c.name;
        EXPECT_EQ(hostrt::callCount("RuntimeObjectIsa"), c.classTests) << c.name;
        EXPECT_EQ(hostrt::callCount("REALLoadObjectMethod"), c.methodLookups) << c.name;
    }
}

TEST_F(ObjectConversionTest, WithoutClassTestsOnlyFolderItemsAndTheWrapperRemain)
{
    // Without this entry no class reference can be had, so even a memory block matches no row and
    // is wrapped as it is.
    hostrt::removeEntry("pluginObjectType");
    Ref block = hostrt::makeMemoryBlock("m");
    id result = convert(block);
    ASSERT_TRUE(isKindOf(result, "QOBREALobjectWrapper"));
    EXPECT_EQ(objc::send<REALobject>(result, "hostObject"_sel), handle(block));

    // A folder item is found by its method, which needs no class reference, so it still converts
    // to a URL.
    Ref item = hostrt::makeFolderItem("/");
    EXPECT_TRUE(isKindOf(convert(item), "NSURL"));
}

TEST_F(ObjectConversionTest, WithoutObjectIsaNoClassTestMatches)
{
    // The class references can still be had here, but an object cannot be compared with them, so
    // each class test counts as not matched.
    hostrt::removeEntry("RuntimeObjectIsa");
    Ref rect = siblings::makeRect(NSMakeRect(1, 2, 3, 4));
    EXPECT_TRUE(isKindOf(convert(rect), "QOBREALobjectWrapper"));
}

// Without the sibling plugin its classes are unknown to the host and there is no wrapper.
using ObjectConversionWithoutSiblingsTest = ConvertTest;

TEST_F(ObjectConversionWithoutSiblingsTest, UnknownClassesDoNotMatchAndNothingIsWrapped)
{
    // The plugin stays loaded for the life of the process, so this test needs a process in which
    // no earlier suite has called loadSiblings.
    ASSERT_FALSE(siblings::siblingsLoaded());
    Ref other = hostrt::newInstance("RuntimeException");
    hostrt::resetEntryCounts();
    EXPECT_EQ(convert(other), nil);
    // A reference is asked for once per class row, but the comparison follows only where the host
    // knows the class, hence 40 against 2.
    EXPECT_EQ(hostrt::callCount("pluginObjectType"), 40);
    EXPECT_EQ(hostrt::callCount("RuntimeObjectIsa"), 2) << "MemoryBlock and Dictionary only";

    Ref block = hostrt::makeMemoryBlock("still");
    EXPECT_EQ(summary(convert(block)), "data:still");
}

// A wrapper class that appears later is found by the next conversion.
id wrapAsMarker(objc_class*, SEL, REALobject)
{
    // Answers a recognisable string and not a wrapper, so the summary shows that the method of the
    // newly added class was the one called.
    return (id)NSStr("wrapped later");
}

TEST_F(ObjectConversionWithoutSiblingsTest, WrapperClassIsLookedUpAtEachConversion)
{
    Ref other = hostrt::newInstance("RuntimeException");
    // This first conversion must fail without the failure being remembered; otherwise the class
    // registered below would not be found.
    EXPECT_EQ(convert(other), nil);
    // The class stays registered after the test, and the sibling plugin does not define its own
    // when one of this name exists. Suites that need the real wrapper therefore cannot run later
    // in the same process.
    Class wrapper = objc_allocateClassPair("NSObject"_cls, "QOBREALobjectWrapper", 0);
    objc_registerClassPair(wrapper);
    objc::addClassMethod<&wrapAsMarker>(wrapper, "wrap:");
    EXPECT_EQ(summary(convert(other)), "'wrapped later'");
}

}  // namespace
