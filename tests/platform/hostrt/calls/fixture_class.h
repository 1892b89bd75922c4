// A small plugin class family written the way a plugin writes one: static tables of records,
// free functions, host services reached only through the resolver. BaseQOB <- CallsQOB <-
// LeafQOB, an unrelated OtherQOB, and LegacyQOB, CallsQOB's tables registered in the legacy
// layout.
#pragma once

#include <hostrt/sdk.h>

#include <cstdint>
#include <string>

namespace fixture {

namespace sdk = hostrt::sdk;

struct Data
{
    int32_t count;     // 0
    signed char flag;  // 4
    double ratio;      // 8
    void* owner;       // 16
    int32_t level;     // 20
    int64_t big;       // 24
    float scale;       // 32: set by the constructor callback
};
static_assert(offsetof(Data, ratio) == 8 && offsetof(Data, owner) == 16 &&
              offsetof(Data, scale) == 32);

Data* data(void* object);

// What the last fixture function received.
struct LastCall
{
    std::string method;
    void* self = nullptr;
    int32_t i = 0;
    double d = 0;
    float f = 0;
    int64_t l = 0;
    signed char b = 0;
    void* p[4] = {};
    long liveDuring = 0;  // Cocoa objects alive inside the call
};
extern LastCall last;
extern int destroyed;  // destructor callbacks run

extern sdk::Definition baseClass, callsClass, leafClass, otherClass;
extern sdk::LegacyDefinition legacyClass;

// Announces control version 12 and registers the current-layout classes, then announces 9 and
// registers LegacyQOB; once per process.
void registerAll();

}  // namespace fixture
