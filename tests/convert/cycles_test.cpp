// Containers met again on the path of a conversion, and nesting deeper than the conversion goes.
#include <objc/runtime.h>

#include <string_view>

#include "convert_test.h"
#include "host/wrappers.h"

using namespace objc::literals;
using hostrt::ElementKind;
using hostrt::Ref;

namespace {

// The stand-in makes dictionaries and arrays whole, their items given at creation, while a host
// program can later store a container inside itself (d.Value("self") = d). This host answers,
// for one dictionary or object array, `loopTo` as its every value or element.
REALobject loopFrom = nullptr;
REALobject loopTo = nullptr;

// Takes one host lock on loopTo before handing it out, because the conversion gives back a lock on
// each value or element it fetches. Without it each fetch would cost the container a reference of
// its own.
REALobject lockedLoopTo()
{
    reinterpret_cast<void (*)(REALobject)>(hostrt_resolve("REALLockObject"))(loopTo);
    return loopTo;
}
REALobject loopValue(REALobject, REALobject)
{
    return lockedLoopTo();
}
REALobject loopElement(REALarray, int32_t)
{
    return lockedLoopTo();
}

// Only the Value declaration on loopFrom is diverted. Its Key method and the methods of other
// objects come from the real entry, so the keys stay those given at creation.
REALproc loadObjectMethod(REALobject o, const char* declaration)
{
    if (o == loopFrom && std::string_view(declaration) == "Value(key As Variant) As Variant")
        return reinterpret_cast<REALproc>(&loopValue);
    auto load = reinterpret_cast<REALproc (*)(REALobject, const char*)>(
        hostrt_resolve("REALLoadObjectMethod"));
    return load(o, declaration);
}
REALproc arrayGetter(REALarray a)
{
    if (reinterpret_cast<REALobject>(a) == loopFrom)
        return reinterpret_cast<REALproc>(&loopElement);
    return reinterpret_cast<REALproc (*)(REALarray)>(
        hostrt_resolve("RuntimeArrayDirectGetGetProc"))(a);
}
// The two replacements call hostrt_resolve directly and not through gResolver, which would lead
// them back to themselves.
void* resolveWithLoop(const char* name)
{
    std::string_view entry(name);
    if (entry == "REALLoadObjectMethod") return reinterpret_cast<void*>(&loadObjectMethod);
    if (entry == "RuntimeArrayDirectGetGetProc") return reinterpret_cast<void*>(&arrayGetter);
    return hostrt_resolve(name);
}

class ConversionCycleTest : public ConvertTest
{
  protected:
    // The base SetUp stores hostrt_resolve in gResolver, so the looping resolver has to be set
    // after it.
    void SetUp() override
    {
        ConvertTest::SetUp();
        gResolver = resolveWithLoop;
    }
    // Keeps bare handles without a lock, so both references must outlive the conversion.
    void loop(const Ref& from, const Ref& to)
    {
        loopFrom = from.as<REALobject>();
        loopTo = to.as<REALobject>();
    }
};

Ref str(const char* utf8)
{
    return hostrt::makeVariantString(utf8);
}

TEST_F(ConversionCycleTest, DictionaryHoldingItselfHoldsNSNullThere)
{
    Ref d = hostrt::makeDictionary({{str("self"), str("placeholder")}, {str("n"), str("x")}});
    // loopValue ignores the key, so 'n' also answers d and becomes null, not 'x'.
    loop(d, d);
    EXPECT_EQ(summary(NewNSDictionary(d.as<REALdictionary>())), "{'n': null, 'self': null}");
}

TEST_F(ConversionCycleTest, ObjectArrayHoldingItselfHoldsNSNullThere)
{
    Ref placeholder = str("placeholder");
    // With direct off the elements are read through the getter that arrayGetter replaces, so the
    // placeholders only set the length of two.
    Ref a = hostrt::makeArray(ElementKind::Object, {placeholder, placeholder}, {.direct = false});
    loop(a, a);
    EXPECT_EQ(summary(GetVariantAsNSObject(a.as<REALobject>())), "[null, null]");
}

TEST_F(ConversionCycleTest, CycleThroughAnArrayEndsWhereItMeetsTheDictionaryAgain)
{
    Ref placeholder = str("placeholder");
    Ref a = hostrt::makeArray(ElementKind::Object, {placeholder}, {.direct = false});
    Ref d = hostrt::makeDictionary({{str("list"), a}, {str("n"), str("x")}});
    // Only the array is diverted, so the path is d, a, d: the null stands inside the list and 'n'
    // keeps its own value.
    loop(a, d);
    EXPECT_EQ(summary(NewNSDictionary(d.as<REALdictionary>())), "{'list': [null], 'n': 'x'}");
}

// A value met twice, but not on the path to itself, converts both times.
TEST_F(ConversionCycleTest, SameContainerInTwoPlacesConvertsInBoth)
{
    Ref inner = hostrt::makeDictionary({{str("k"), str("v")}});
    Ref a = hostrt::makeArray(ElementKind::Object, {inner, inner});
    Ref d = hostrt::makeDictionary({{str("a"), a}, {str("b"), inner}});
    EXPECT_EQ(summary(NewNSDictionary(d.as<REALdictionary>())),
              "{'a': [{'k': 'v'}, {'k': 'v'}], 'b': {'k': 'v'}}");
}

TEST_F(ConversionCycleTest, NestingDeeperThanTheLimitEndsInNSNull)
{
    Ref d = hostrt::makeDictionary({{str("leaf"), str("x")}});
    // The leaf dictionary plus kMaxConversionDepth wrappers make one level more than the limit.
    // With a limit of 3 there would be 4 dictionaries: the outer 3 convert and the leaf dictionary
    // becomes NSNull.
    for (int depth = 1; depth <= kMaxConversionDepth; ++depth)
        d = hostrt::makeDictionary({{str("d"), d}});
    id level = NewNSDictionary(d.as<REALdictionary>());
    int dictionaries = 0;
    // Walks down by the key 'd'. Had the leaf dictionary been converted too, the count would be
    // one higher and the walk would end on nil, as it has no such key.
    while (isKindOf(level, "NSDictionary")) {
        ++dictionaries;
        level = objectForKey(level, (id)NSStr("d"));
    }
    EXPECT_EQ(dictionaries, kMaxConversionDepth);
    EXPECT_TRUE(isKindOf(level, "NSNull")) << summary(level);
}

}  // namespace
