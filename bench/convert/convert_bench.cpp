// What the conversions cost against building the same Cocoa objects from C++ values: a
// dictionary of string keys and double values (also against a std::unordered_map of the same,
// and at 10^3, 10^4 and 10^5 items to show how the cost per item grows), and an array of 10^6
// doubles read directly from the host's element storage or through the host's element getter.
// The host entry calls of the dictionary's conversion are also timed alone, without the Cocoa
// objects, to show how much of its time is the host's.
// Two footprint cases measure the memory of the 10^6-element conversion and of converting a
// 10^5-item dictionary.
//
// Goals: the dictionary within 3x of the unordered_map and its cost per item at 10^5 within
// 1.3x of that at 10^3; NewNSDictionary within 1.5x of the C++ build, looking the dictionary's
// two methods up once, and its time less that of its host calls alone within 1.2x; the array on the
// direct path within 1.3x of making the NSNumbers directly; each footprint within 2x of the bytes
// of the objects made.
#include <Foundation/Foundation.h>
#include <benchmark/benchmark.h>
#include <hostrt/hostrt.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench.h"
#include "convert/convert.h"
#include "host/entries.h"
#include "host/version.h"
#include "host/wrappers.h"

using namespace objc::literals;

namespace {

constexpr int kDictionaryItems = 10000;
constexpr int kFootprintItems = 100000;
constexpr int kArrayElements = 1000000;

void useHost(double version)
{
    gResolver = hostrt_resolve;
    hostrt::setHostVersion(version);
    rbversion = version;
}

std::vector<std::string> keyTexts(int n)
{
    std::vector<std::string> keys;
    keys.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        char b[16];
        std::snprintf(b, sizeof b, "key%06d", i);
        keys.emplace_back(b);
    }
    return keys;
}

double valueOf(int i)
{
    return i * 0.5;
}

// A host Dictionary of n string keys and double values.
hostrt::Ref hostDictionary(int n)
{
    std::vector<std::pair<hostrt::Ref, hostrt::Ref>> items;
    for (const std::string& key : keyTexts(n))
        items.emplace_back(hostrt::makeVariantString(key),
                           hostrt::makeVariantDouble(valueOf(int(items.size()))));
    return hostrt::makeDictionary(items);
}

// A host array of n doubles, its storage readable directly.
hostrt::Ref hostDoubleArray(int n)
{
    std::vector<hostrt::Element> elements;
    elements.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        elements.emplace_back(i * 0.25);
    return hostrt::makeArray(hostrt::ElementKind::Double, elements);
}

// The two conversions measured, on a host value held by the caller.
id convertArray(const hostrt::Ref& array)
{
    return GetVariantAsNSObject(array.as<REALobject>());
}
id convertDictionary(const hostrt::Ref& dictionary)
{
    return NewNSDictionary(dictionary.as<REALdictionary>());
}
using Conversion = id (*)(const hostrt::Ref&);

// The host value converted once an iteration, in a pool of its own as the host runs each call;
// a result without `count` items fails the benchmark.
void convertEachIteration(benchmark::State& state, const hostrt::Ref& value, Conversion convert,
                          int count)
{
    for (auto _ : state) {
        objc::AutoreleasePool pool;
        id result = convert(value);
        if (objc::send<NSUInteger>(result, "count"_sel) != NSUInteger(count))
            return state.SkipWithError("the conversion lost items");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void DictionaryFromCxxValues(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<std::string> keys = keyTexts(n);
    for (auto _ : state) {
        objc::AutoreleasePool pool;
        id result =
            objc::send<id>("NSMutableDictionary"_cls, "dictionaryWithCapacity:"_sel, NSUInteger(n));
        for (int i = 0; i < n; ++i) {
            id key = objc::send<id>("NSString"_cls, "stringWithUTF8String:"_sel, keys[i].c_str());
            id value = objc::send<id>("NSNumber"_cls, "numberWithDouble:"_sel, valueOf(i));
            objc::send<void>(result, "setObject:forKey:"_sel, value, key);
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The same keys, made from the same C strings, and values in a hashed C++ map.
void UnorderedMap(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<std::string> keys = keyTexts(n);
    for (auto _ : state) {
        std::unordered_map<std::string, double> result;
        result.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            result.emplace(keys[i].c_str(), valueOf(i));
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void NewNSDictionaryBenchmark(benchmark::State& state)
{
    useHost(2013.5);
    // Converting another dictionary first leaves the method cache holding that one, so the
    // count below starts from nothing cached, whatever handle the host gives this dictionary.
    hostrt::Ref other = hostDictionary(1);
    hostrt::Ref dictionary = hostDictionary(kDictionaryItems);
    {
        objc::AutoreleasePool pool;
        convertDictionary(other);
    }
    const long lookupsBefore =
        hostrt::methodLookupCount("Key") + hostrt::methodLookupCount("Value");
    convertEachIteration(state, dictionary, convertDictionary, kDictionaryItems);
    state.counters["method lookups"] = double(hostrt::methodLookupCount("Key") +
                                              hostrt::methodLookupCount("Value") - lookupsBefore);
}

// The host entry calls NewNSDictionary makes for each item of that dictionary, alone, in the same
// order and on the same handles, with no Cocoa object made: what the host's side of the
// conversion costs. A host call that answers other than the conversion expects fails the
// benchmark.
void NewNSDictionaryHostCalls(benchmark::State& state)
{
    useHost(2013.5);
    hostrt::Ref dictionary = hostDictionary(kDictionaryItems);
    auto* object = dictionary.as<REALobject>();
    REALproc keyGetter = REALLoadObjectMethod(object, "Key(index As Integer) As Variant");
    REALproc valueGetter = REALLoadObjectMethod(object, "Value(key As Variant) As Variant");
    for (auto _ : state) {
        for (int32_t i = 0; i < kDictionaryItems; ++i) {
            auto key = hostentry::callProc<REALobject(REALobject, int32_t)>(keyGetter, object, i);
            auto value =
                hostentry::callProc<REALobject(REALobject, REALobject)>(valueGetter, object, key);
            bool expected = GetVariantType(key) == 8;
            REALstring text = GetVariantString(key);
            expected = expected && !REALGetStringCFString(text, 0) &&
                       !REALGetStringCFString(text, 0) && REALGetStringEncoding(text) != 0;
            REALstringData data = {};
            if (PluginGetStringData(text, 0xFFFF, &data))
                PluginDisposeStringData(&data);
            else
                expected = false;
            REALUnlockString(text);
            expected = expected && GetVariantType(value) == 5;
            benchmark::DoNotOptimize(GetVariantDouble(value));
            REALUnlockObject(key);
            REALUnlockObject(value);
            if (!expected) return state.SkipWithError("a host call answered otherwise");
        }
    }
    state.SetItemsProcessed(state.iterations() * kDictionaryItems);
}

void NumbersFromCxxDoubles(benchmark::State& state)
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
void DoubleArray(benchmark::State& state)
{
    useHost(state.range(0) ? 2014.0 : 2013.5);
    convertEachIteration(state, hostDoubleArray(kArrayElements), convertArray, kArrayElements);
}

BENCHMARK(DictionaryFromCxxValues)
    ->Arg(1000)
    ->Arg(kDictionaryItems)
    ->Arg(kFootprintItems)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UnorderedMap)->Arg(kDictionaryItems)->Unit(benchmark::kMillisecond);
BENCHMARK(NewNSDictionaryBenchmark)->Name("NewNSDictionary")->Unit(benchmark::kMillisecond);
BENCHMARK(NewNSDictionaryHostCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(NumbersFromCxxDoubles)->Unit(benchmark::kMillisecond);
BENCHMARK(DoubleArray)->ArgName("getter")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One conversion of the host value between the meter's start and stop, its result alive; a
// result without `count` items fails the child.
void meterConversion(bench::Meter& meter, const hostrt::Ref& value, Conversion convert, int count)
{
    objc::AutoreleasePool pool;
    meter.start();
    id result = convert(value);
    meter.stop();
    if (objc::send<NSUInteger>(result, "count"_sel) != NSUInteger(count)) std::exit(1);
}

// The 10^6-element conversion on the direct path, in a child process of its own.
void doubleArrayFootprint(bench::Meter& meter)
{
    useHost(2013.5);
    meterConversion(meter, hostDoubleArray(kArrayElements), convertArray, kArrayElements);
}
BENCH_FOOTPRINT(DoubleArray, doubleArrayFootprint);

// NewNSDictionary of a 10^5-item host Dictionary, in a child process of its own.
void dictionaryFootprint(bench::Meter& meter)
{
    useHost(2013.5);
    meterConversion(meter, hostDictionary(kFootprintItems), convertDictionary, kFootprintItems);
}
BENCH_FOOTPRINT(Dictionary, dictionaryFootprint);

}  // namespace
