// What the conversions cost against building the same Cocoa objects from C++ values: a
// dictionary of 10,000 string keys and double values, and an array of 10^6 doubles read
// directly from the host's element storage or through the host's element getter.
//
// Goals: the dictionary within 3x of the C++ build, looking the dictionary's two methods up
// once; the array on the direct path within 1.3x of making the NSNumbers directly.
#include <Foundation/Foundation.h>
#include <benchmark/benchmark.h>
#include <hostrt/hostrt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "host/entries.h"
#include "host/registration.h"

using namespace objc::literals;

namespace {

constexpr int kDictionaryItems = 10000;
constexpr int kArrayElements = 1000000;

void useHost(double version)
{
    gResolver = hostrt_resolve;
    hostrt::setHostVersion(version);
    rbversion = version;
}

std::string keyText(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "key%05d", i);
    return b;
}

void BM_DictionaryFromCxxValues(benchmark::State& state)
{
    std::vector<std::string> keys;
    for (int i = 0; i < kDictionaryItems; ++i)
        keys.push_back(keyText(i));
    for (auto _ : state) {
        objc::AutoreleasePool pool;
        id result = objc::send<id>("NSMutableDictionary"_cls, "dictionaryWithCapacity:"_sel,
                                   NSUInteger(kDictionaryItems));
        for (int i = 0; i < kDictionaryItems; ++i) {
            id key = objc::send<id>("NSString"_cls, "stringWithUTF8String:"_sel, keys[i].c_str());
            id value = objc::send<id>("NSNumber"_cls, "numberWithDouble:"_sel, i * 0.5);
            objc::send<void>(result, "setObject:forKey:"_sel, value, key);
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kDictionaryItems);
}

void BM_NewNSDictionary(benchmark::State& state)
{
    useHost(2013.5);
    std::vector<std::pair<hostrt::Ref, hostrt::Ref>> items;
    for (int i = 0; i < kDictionaryItems; ++i)
        items.emplace_back(hostrt::makeVariantString(keyText(i)),
                           hostrt::makeVariantDouble(i * 0.5));
    hostrt::Ref dictionary = hostrt::makeDictionary(items);
    items.clear();
    long lookupsBefore = hostrt::methodLookupCount("Key") + hostrt::methodLookupCount("Value");
    for (auto _ : state) {
        objc::AutoreleasePool pool;
        id result = NewNSDictionary(dictionary.as<REALdictionary>());
        if (objc::send<NSUInteger>(result, "count"_sel) != kDictionaryItems)
            state.SkipWithError("the dictionary lost items");
        benchmark::DoNotOptimize(result);
    }
    state.counters["method lookups"] = double(hostrt::methodLookupCount("Key") +
                                              hostrt::methodLookupCount("Value") - lookupsBefore);
    state.SetItemsProcessed(state.iterations() * kDictionaryItems);
}

void BM_NumbersFromCxxDoubles(benchmark::State& state)
{
    std::vector<double> values(kArrayElements);
    for (int i = 0; i < kArrayElements; ++i)
        values[i] = i * 0.25;
    for (auto _ : state) {
        objc::AutoreleasePool pool;
        id result = objc::send<id>("NSMutableArray"_cls, "array"_sel);
        for (double v : values)
            objc::send<void>(result, "addObject:"_sel,
                             objc::send<id>("NSNumber"_cls, "numberWithDouble:"_sel, v));
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kArrayElements);
}

// version 2013.5 reads the element storage directly; 2014.0 goes through the getter.
void BM_DoubleArray(benchmark::State& state)
{
    useHost(state.range(0) ? 2014.0 : 2013.5);
    std::vector<hostrt::Element> elements;
    elements.reserve(kArrayElements);
    for (int i = 0; i < kArrayElements; ++i)
        elements.emplace_back(i * 0.25);
    hostrt::Ref array = hostrt::makeArray(hostrt::ElementKind::Double, elements);
    elements.clear();
    for (auto _ : state) {
        objc::AutoreleasePool pool;
        id result = GetVariantAsNSObject(array.as<REALobject>());
        if (objc::send<NSUInteger>(result, "count"_sel) != kArrayElements)
            state.SkipWithError("the array lost elements");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kArrayElements);
}

BENCHMARK(BM_DictionaryFromCxxValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewNSDictionary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumbersFromCxxDoubles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubleArray)->ArgName("getter")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
