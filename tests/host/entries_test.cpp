// The host entries as the plugin reaches them: each wrapper calls its own entry, answers zero
// while the host lacks it, asks again at the next use, and keeps an entry once found. Also the
// class test and the readers of sibling objects.
#include <CoreServices/CoreServices.h>
#include <gtest/gtest.h>
#include <hostrt/hostrt.h>
#include <siblings/siblings.h>

#include <functional>
#include <string>

#include "balance.h"
#include "host/siblings.h"
#include "host/wrappers.h"
#include "host_answers.h"

namespace {

using hostrt::Ref;

// Runs the plugin's wrappers against a test host whose entries can be removed and restored by
// name, and judges them by the host's counts of resolutions and calls. The wrappers look entries
// up through gResolver, so the fixture sets it after the base set-up. EveryWrapper adds sample
// objects and a table of callables, which one test runs with entries removed and restored and
// another runs repeatedly with them present. Because a found entry is kept, removing it has an
// effect only before its wrapper first succeeds, so the order of removal, use and restoring
// matters throughout.
class HostEntries : public BalanceTest
{
  protected:
    void SetUp() override
    {
        BalanceTest::SetUp();
        gResolver = hostrt::resolver();
    }
};

TEST_F(HostEntries, MissingEntryIsAskedForAgainAtEachUseAndKeptOnceFound)
{
    // Ten bytes, so the size read once the entry is back cannot be confused with the zero answered
    // without it.
    Ref block = hostrt::makeMemoryBlock("0123456789");
    auto* b = block.as<REALobject>();
    hostrt::removeEntry("memoryBlockGetSize");

    EXPECT_EQ(REALMemoryBlockGetSize(b), 0);
    EXPECT_EQ(REALMemoryBlockGetSize(b), 0);
    // Both failed uses went to the resolver: a failed lookup is not remembered, which is what lets
    // an entry that appears later be found.
    EXPECT_EQ(hostrt::resolutionCount("memoryBlockGetSize"), 2);

    hostrt::restoreEntry("memoryBlockGetSize");
    EXPECT_EQ(REALMemoryBlockGetSize(b), 10);
    EXPECT_EQ(REALMemoryBlockGetSize(b), 10);
    // The first use after restoring made the third request and the next one took the kept entry,
    // so four uses give 2 + 1 = 3 resolutions.
    EXPECT_EQ(hostrt::resolutionCount("memoryBlockGetSize"), 3);
    // The two uses without the entry never reached the host function; only the two that answered
    // 10 did.
    EXPECT_EQ(hostrt::callCount("memoryBlockGetSize"), 2);
}

TEST_F(HostEntries, HostHasTellsAMissingEntryFromAZeroAnswerWithoutCallingIt)
{
    hostrt::removeEntry("VariantToInt32");
    EXPECT_FALSE(hostHas(HostEntry::VariantToInt32));
    hostrt::restoreEntry("VariantToInt32");
    EXPECT_TRUE(hostHas(HostEntry::VariantToInt32));

    // A variant that really holds 0 reads the same as a missing entry, so the getter alone cannot
    // tell the two apart and hostHas is needed.
    Ref zero = hostrt::makeVariantInt32(0);
    EXPECT_EQ(GetVariantInt32(zero.as<REALobject>()), 0);
    // The single call is the getter's. A hostHas that called the entry to probe it would raise
    // this count.
    EXPECT_EQ(hostrt::callCount("VariantToInt32"), 1);
}

// Each wrapper, run once with its entry removed and once with it present: `zero` tells whether
// the wrapper answered the zero of its result (and left its outputs alone).
struct WrapperCase
{
    // The name as the resolver knows it, used to remove and restore the entry, to read its counts
    // and to label failures.
    const char* entry;
    // Run several times per test, with and without the entry, so the callables unlock the objects
    // and strings they receive before answering.
    std::function<bool()> answeredZero;
};

class EveryWrapper : public HostEntries
{
  protected:
    // Marked UTF-8, whose constant is not zero, so the encoding case can tell a real answer from
    // the 0 of a missing entry.
    Ref string_ = hostrt::makeString("text", kCFStringEncodingUTF8, {.cfString = true});
    Ref dictionary_ = hostrt::makeDictionary({});
    // 2.5 is non-zero as a double, a single and either integer width, so one variant serves all
    // the numeric getters.
    Ref variant_ = hostrt::makeVariantDouble(2.5);
    Ref stringVariant_ = hostrt::makeVariantString("v");
    Ref block_ = hostrt::makeMemoryBlock("abcd");
    // Two elements are needed: with one, the upper bound would be 0 and look like a missing entry.
    // Here the bound is 1 and element 1 is 5.
    Ref array_ = hostrt::makeArray(hostrt::ElementKind::Int32, {int32_t(4), int32_t(5)});
    Ref folder_ = hostrt::makeFolderItem("/tmp");
    Ref date_ = hostrt::makeDate(2001, 2, 3, 4, 5, 6);
    Ref exception_ = hostrt::newInstance("RuntimeException");

    REALobject obj(const Ref& r) { return r.as<REALobject>(); }
    REALstring str() { return string_.as<REALstring>(); }

    // The callables capture `this`, not copies of the sample objects, so they may be run only
    // while the fixture lives.
    std::vector<WrapperCase> cases()
    {
        return {
            {"PluginNewInstance",
             [&] {
                 REALobject o = REALnewInstance("Dictionary");
                 if (o) REALUnlockObject(o);
                 return o == nullptr;
             }},
            {"pluginObjectType", [&] { return REALGetClassRef("Dictionary") == nullptr; }},
            {"RuntimeObjectIsa",
             [&] {
                 // This case also calls REALGetClassRef, so the pluginObjectType case has to stay
                 // ahead of it. The other way round, that entry would already be kept when the
                 // test removes it, and its wrapper would not answer zero.
                 REALclassRef cls = REALGetClassRef("Dictionary");
                 return !REALObjectIsA(obj(dictionary_), cls);
             }},
            {"REALLoadGlobalMethod",
             [&] { return !REALLoadFrameworkMethod("LenB( s as string ) as integer"); }},
            {"REALLoadObjectMethod",
             [&] {
                 return !REALLoadObjectMethod(obj(dictionary_), "Key(index As Integer) As Variant");
             }},
            {"REALGetPropValueInt",
             [&] {
                 // Starting at -1 separates an output left alone from one overwritten with 0. The
                 // case counts as zero only if the call also reports failure; a successful read
                 // gives 2001.
                 int32_t v = -1;
                 bool read = REALGetPropValueInt32(obj(date_), "Year", &v);
                 return !read && v == -1;
             }},
            {"REALGetPropValueInt64",
             [&] {
                 int64_t v = -1;
                 return !REALGetPropValueInt64(obj(variant_), "LongValue", &v) && v == -1;
             }},
            {"REALGetPropValueSingle",
             [&] {
                 float v = -1;
                 return !REALGetPropValueSingle(obj(variant_), "SingleValue", &v) && v == -1;
             }},
            {"REALGetPropValueDouble",
             [&] {
                 double v = -1;
                 return !REALGetPropValueDouble(obj(variant_), "DoubleValue", &v) && v == -1;
             }},
            {"REALGetPropValueString",
             [&] {
                 REALstring s = nullptr;
                 bool read = REALGetPropValueString(obj(stringVariant_), "StringValue", &s);
                 if (s) REALUnlockString(s);
                 return !read && !s;
             }},
            {"REALGetPropValueObject",
             [&] {
                 // Made anew at each run around the shared date; the object read out of it is
                 // unlocked separately.
                 Ref dateVariant = hostrt::makeVariantDate(date_.object());
                 REALobject d = nullptr;
                 bool read = REALGetPropValueObject(obj(dateVariant), "DateValue", &d);
                 if (d) REALUnlockObject(d);
                 return !read && !d;
             }},
            {"REALSetPropValueInt",
             [&] { return !REALSetPropValueInt32(obj(exception_), "ErrorNumber", 3); }},
            {"REALSetPropValueString",
             [&] { return !REALSetPropValueString(obj(exception_), "Message", str()); }},
            {"REALBuildString",
             [&] {
                 REALstring s = REALBuildString("abc", 3);
                 if (s) REALUnlockString(s);
                 return !s;
             }},
            {"REALGetStringEncoding", [&] { return REALGetStringEncoding(str()) == 0; }},
            {"REALGetStringCFString",
             [&] {
                 // Copy in the name means the caller owns the result, and CFRelease does not
                 // accept null, hence the check.
                 CFStringRef cf = REALCopyStringCFString(str());
                 if (cf) CFRelease(cf);
                 return !cf;
             }},
            {"PluginGetStringData",
             [&] {
                 // Cleared first, so a null data pointer afterwards shows that a failed call left
                 // the structure alone. Only a successful read is disposed of.
                 REALstringData data{};
                 bool got = PluginGetStringData(str(), 0xFFFF, &data);
                 if (got) PluginDisposeStringData(&data);
                 return !got && !data.data;
             }},
            {"StringGetCString", [&] { return StringGetCString(str()) == nullptr; }},
            {"RuntimeUBound", [&] { return REALGetArrayUBound(array_.as<REALarray>()) == 0; }},
            {"RuntimeArrayDirectGetGetProc",
             [&] { return REALGetArrayValueInt32(array_.as<REALarray>(), 1) == 0; }},
            {"VariantToString",
             [&] {
                 REALstring s = GetVariantString(obj(stringVariant_));
                 if (s) REALUnlockString(s);
                 return !s;
             }},
            {"VariantToSingle", [&] { return GetVariantSingle(obj(variant_)) == 0; }},
            {"VariantToDouble", [&] { return GetVariantDouble(obj(variant_)) == 0; }},
            {"VariantToInt64", [&] { return GetVariantInt64(obj(variant_)) == 0; }},
            {"VariantToInt32", [&] { return GetVariantInt32(obj(variant_)) == 0; }},
            {"memoryBlockGetPtr", [&] { return REALMemoryBlockGetPtr(obj(block_)) == nullptr; }},
            {"memoryBlockGetSize", [&] { return REALMemoryBlockGetSize(obj(block_)) == 0; }},
            {"REALFSRefFromFolderItem",
             [&] {
                 FSRef ref{};
                 return !REALFSRefFromFolderItem(obj(folder_), &ref, nullptr);
             }},
            {"REALFSSpecFromFolderItem",
             [&] {
                 FSSpec fsSpec{};
                 return !REALFSSpecFromFolderItem(&fsSpec, obj(folder_));
             }},
        };
    }
};

TEST_F(EveryWrapper, AnswersZeroWithoutItsEntryAndCallsItsOwnEntryOnceThere)
{
    for (const WrapperCase& c : cases()) {
        SCOPED_TRACE(c.entry);
        hostrt::removeEntry(c.entry);
        // Taken as a starting point instead of assuming zero, so the checks hold whatever calls
        // came before this case.
        long before = hostrt::callCount(c.entry);
        EXPECT_TRUE(c.answeredZero());
        EXPECT_EQ(hostrt::callCount(c.entry), before);
        // Restoring also serves later cases that lean on this entry, as the RuntimeObjectIsa case
        // leans on pluginObjectType.
        hostrt::restoreEntry(c.entry);
        EXPECT_FALSE(c.answeredZero());
        EXPECT_GT(hostrt::callCount(c.entry), before);
    }
}

TEST_F(HostEntries, LocksAndEncodingsReachTheHost)
{
    Ref dictionary = hostrt::makeDictionary({});
    REALobject d = dictionary.as<REALobject>();
    REALLockObject(d);
    // The Ref holds one reference and the lock adds one. A wrapper that did nothing would leave 1
    // here.
    EXPECT_EQ(hostrt::references(dictionary), 2);
    REALUnlockObject(d);
    EXPECT_EQ(hostrt::references(dictionary), 1);

    // Starting without an encoding means the ASCII mark read later can only come from
    // REALSetStringEncoding.
    Ref text = hostrt::makeString("abc", hostrt::kNoEncoding);
    REALstring s = text.as<REALstring>();
    EXPECT_EQ(REALGetStringEncoding(s), 0xFFFFu);
    REALSetStringEncoding(s, kCFStringEncodingASCII);
    EXPECT_EQ(REALGetStringEncoding(s), uint32_t(kCFStringEncodingASCII));
    REALLockString(s);
    EXPECT_EQ(hostrt::references(text), 2);
    REALUnlockString(s);
    EXPECT_EQ(hostrt::references(text), 1);
}

TEST_F(HostEntries, ArrayGetterAnswersEachElementKind)
{
    // 2^40 does not fit in 32 bits; a getter that cut the value down would answer 0. The -3 makes
    // the upper bound 1.
    Ref ints = hostrt::makeArray(hostrt::ElementKind::Int64, {int64_t(1) << 40, int64_t(-3)});
    EXPECT_EQ(REALGetArrayUBound(ints.as<REALarray>()), 1);
    EXPECT_EQ(REALGetArrayValueInt64(ints.as<REALarray>(), 0), int64_t(1) << 40);
    // These fractions are exact in binary, so plain equality is enough here and for the single
    // below.
    Ref doubles = hostrt::makeArray(hostrt::ElementKind::Double, {0.25, 1.5});
    EXPECT_EQ(REALGetArrayValueDouble(doubles.as<REALarray>(), 1), 1.5);
    Ref singles = hostrt::makeArray(hostrt::ElementKind::Single, {0.5f});
    EXPECT_EQ(REALGetArrayValueSingle(singles.as<REALarray>(), 0), 0.5f);

    Ref element = hostrt::makeString("e");
    Ref strings = hostrt::makeArray(hostrt::ElementKind::String, {element});
    REALstring s = REALGetArrayValueString(strings.as<REALarray>(), 0);
    // The pointer comparison shows that the array's own string comes back, not a copy. The getter
    // hands over a reference, which the unlock returns.
    EXPECT_EQ(reinterpret_cast<void*>(s), element.get());
    REALUnlockString(s);
}

// The class test, through "pluginObjectType" and "RuntimeObjectIsa".
TEST_F(HostEntries, ClassTestFollowsSuperclassesAndAsksForTheClassEachTime)
{
    Ref nilException = hostrt::newInstance("NilObjectException");
    REALobject e = nilException.as<REALobject>();
    EXPECT_TRUE(isInstanceOf(e, "NilObjectException"));
    EXPECT_TRUE(isInstanceOf(e, "RuntimeException"));
    EXPECT_FALSE(isInstanceOf(e, "IllegalCastException"));
    EXPECT_FALSE(isInstanceOf(e, "NoSuchClass"));
    EXPECT_FALSE(isInstanceOf(nullptr, "RuntimeException"));
    // Five checks but four requests: a null object is refused before its class is asked for, and
    // the class reference is not kept between checks.
    EXPECT_EQ(hostrt::callCount("pluginObjectType"), 4);
    // One fewer again, since "NoSuchClass" yields no class reference to test against.
    EXPECT_EQ(hostrt::callCount("RuntimeObjectIsa"), 3);
}

TEST_F(HostEntries, ClassTestFailsWhileAnEntryIsMissing)
{
    Ref nilException = hostrt::newInstance("NilObjectException");
    REALobject e = nilException.as<REALobject>();
    hostrt::removeEntry("pluginObjectType");
    EXPECT_FALSE(isInstanceOf(e, "NilObjectException"));
    // With no class reference the check ends early and does not even look for the second entry.
    // That also leaves RuntimeObjectIsa unkept, so removing it below still has an effect.
    EXPECT_EQ(hostrt::resolutionCount("RuntimeObjectIsa"), 0);
    hostrt::restoreEntry("pluginObjectType");
    hostrt::removeEntry("RuntimeObjectIsa");
    EXPECT_FALSE(isInstanceOf(e, "NilObjectException"));
    hostrt::restoreEntry("RuntimeObjectIsa");
    EXPECT_TRUE(isInstanceOf(e, "NilObjectException"));
}

TEST_F(HostEntries, SiblingReadersSeeTheInstanceData)
{
    // A plain NSObject will do, as only its pointer is compared. It is released after the inner
    // block, so the wrapper goes first.
    id color = objc::send<id>(objc_getClass("NSObject"), sel_registerName("new"));
    {
        Ref wrapper = siblings::makeWrapper("NSColorQOB", color);
        EXPECT_EQ(siblingHandle(wrapper.as<REALobject>()), color);

        Ref rect = siblings::makeRect(NSRect{{1, 2}, {3, 4}});
        NSRect r = siblingValue<NSRect>(rect.as<REALobject>());
        EXPECT_EQ(r.origin.x, 1.0f);
        EXPECT_EQ(r.size.height, 4.0f);
        // The last argument is a byte offset: the origin's two 4-byte floats take bytes 0 to 7, so
        // writing at 8 replaces the size and turns the width from 3 into 7.
        setSiblingValue(rect.as<REALobject>(), NSSize{7, 8}, 8);
        EXPECT_EQ(siblings::valueOf<NSRect>(rect.object()).size.width, 7.0f);

        Ref holder = siblings::makeCFHolder("CFStringQOB", NSStr("s"));
        EXPECT_EQ(siblingValue<uint32_t>(holder.as<REALobject>(), 8), siblings::kCFHolderTag);
    }
    objc_release(color);

    // A null object gives nil, a null pointer or a zeroed value instead of being read through.
    EXPECT_EQ(siblingHandle(nullptr), nil);
    EXPECT_EQ(siblingData(nullptr), nullptr);
    EXPECT_EQ(siblingValue<NSRect>(nullptr).size.width, 0.0f);
}

// Once the host has given an entry, it is kept: the resolver is asked for each entry once.
TEST_F(EveryWrapper, EachWrapperAsksForItsEntryOnceAndKeepsIt)
{
    for (const WrapperCase& c : cases()) {
        SCOPED_TRACE(c.entry);
        for (int use = 0; use < 3; ++use)
            EXPECT_FALSE(c.answeredZero());
        EXPECT_EQ(hostrt::resolutionCount(c.entry), 1);
    }
}

TEST_F(HostEntries, EveryEntryIsAskedForOnceAndKept)
{
    // Generated from the entry list and read by index beside HostEntry, so the names must stay in
    // the order of the enumerators.
    static const char* const names[] = {
#define QOB_TEST_ENTRY_NAME(name, result, params) #name,
        QOB_HOST_ENTRIES(QOB_TEST_ENTRY_NAME)
#undef QOB_TEST_ENTRY_NAME
    };
    for (size_t i = 0; i < static_cast<size_t>(HostEntry::count); ++i) {
        SCOPED_TRACE(names[i]);
        for (int use = 0; use < 3; ++use)
            EXPECT_TRUE(hostHas(static_cast<HostEntry>(i)));
        EXPECT_EQ(hostrt::resolutionCount(names[i]), 1);
    }
}

// A host whose booleans are any non-zero byte for true: 0x80 here.
RBBoolean byteOf(RBBoolean answer)
{
    // 0x80 has its lowest bit clear and differs from 1, so code that compares with 1 or looks at
    // the low bit would take this true for false.
    return answer ? 0x80 : 0;
}
// Forwards to the host's own entry and changes just the form of the answer, so class relations
// remain the real ones.
RBBoolean objectIsaAnswering0x80(REALobject o, REALclassRef c)
{
    return byteOf(
        host_answers::hostEntry<RBBoolean(REALobject, REALclassRef)>("RuntimeObjectIsa")(o, c));
}
RBBoolean propValueIntAnswering0x80(REALobject o, const char* name, int32_t* value)
{
    return byteOf(host_answers::hostEntry<RBBoolean(REALobject, const char*, int32_t*)>(
        "REALGetPropValueInt")(o, name, value));
}
RBBoolean stringDataAnswering0x80(REALstring s, uint32_t encoding, REALstringData* data)
{
    return byteOf(host_answers::hostEntry<RBBoolean(REALstring, uint32_t, REALstringData*)>(
        "PluginGetStringData")(s, encoding, data));
}

TEST_F(HostEntries, AnyNonZeroByteIsTrue)
{
    host_answers::answering("RuntimeObjectIsa", &objectIsaAnswering0x80);
    host_answers::answering("REALGetPropValueInt", &propValueIntAnswering0x80);
    // Only the resolver from the last call is installed, and it has to serve all three
    // replacements. It must be in place before the wrappers' first use, or they would keep the
    // ordinary entries.
    gResolver = host_answers::answering("PluginGetStringData", &stringDataAnswering0x80);
    Ref nilException = hostrt::newInstance("NilObjectException");
    EXPECT_TRUE(isInstanceOf(nilException.as<REALobject>(), "RuntimeException"));
    // A false answer stays 0, which shows the wrapper does not simply treat every answer as true.
    EXPECT_FALSE(isInstanceOf(nilException.as<REALobject>(), "IllegalCastException"));
    Ref date = hostrt::makeDate(2001, 2, 3, 4, 5, 6);
    int32_t year = 0;
    EXPECT_TRUE(REALGetPropValueInt32(date.as<REALobject>(), "Year", &year));
    EXPECT_EQ(year, 2001);
    Ref text = hostrt::makeString("abc");
    REALstringData data{};
    // Asserted, so the disposal below is not reached with a structure that was never filled.
    ASSERT_TRUE(PluginGetStringData(text.as<REALstring>(), 0xFFFF, &data));
    PluginDisposeStringData(&data);
}

// Before REALPluginMain has kept the resolver, every entry is missing and asked for again.
TEST_F(HostEntries, WithoutAResolverEveryEntryIsMissing)
{
    gResolver = nullptr;
    Ref block = hostrt::makeMemoryBlock("abc");
    EXPECT_FALSE(hostHas(HostEntry::memoryBlockGetSize));
    EXPECT_EQ(REALMemoryBlockGetSize(block.as<REALobject>()), 0);
    // Setting the resolver is all it takes to recover: the failed lookup above was not kept, so
    // the same wrapper now finds its entry and reads 3 bytes.
    gResolver = hostrt::resolver();
    EXPECT_EQ(REALMemoryBlockGetSize(block.as<REALobject>()), 3);
}

}  // namespace
