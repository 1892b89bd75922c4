// Basic types of the Cocoa object runtime, as on the 32-bit Intel target.
#pragma once

#include <cstdint>

#define OBJC_EXPORT __attribute__((visibility("default")))

struct objc_object;
struct objc_class;
struct objc_selector;

typedef objc_object* id;
typedef objc_class* Class;
typedef const objc_selector* SEL;
typedef void (*IMP)(void);
typedef signed char BOOL;

#define YES ((BOOL)1)
#define NO ((BOOL)0)
#define nil nullptr
#define Nil nullptr
