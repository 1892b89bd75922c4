// Basic types of GCC's GNU Objective-C runtime (libobjc.so.4), as on i386.
//
// The GNUstep platform's version of <objc/objc.h>: the same names as the stand-in runtime's, with
// the GNU runtime's layouts. An object starts with its class pointer; BOOL is unsigned char.
#pragma once

#include <cstdint>

#define OBJC_EXPORT __attribute__((visibility("default")))

struct objc_class;
struct objc_selector;
typedef objc_class* Class;

struct objc_object
{
    Class class_pointer;  // left alone by C++ construction: the runtime sets it
};

typedef objc_object* id;
typedef const objc_selector* SEL;
typedef void (*IMP)(void);  // cast to the method's own type before a call
typedef unsigned char BOOL;

#define YES ((BOOL)1)
#define NO ((BOOL)0)
#define nil nullptr
#define Nil nullptr
