// A small class family for the runtime's tests: Animal : NSObject, Dog : Animal, Cat : Animal.
#pragma once

#include <objc/runtime.h>
#include <objc/testing.h>

#include <string>

// Builds a small Objective-C class family out of plain C++ functions, which take the receiver and
// the selector first, as methods do. The named classes exist once cls has run, and make goes
// through cls itself, so a test can begin with either. The count of deallocations is shared by the
// whole process, so a test has to compare it before and after its own work.
struct Animal : objc_object
{
    int legs = 4;
    float weight = 0;
    static inline int deallocs = 0;
};

struct Vec4
{
    float x, y, w, h;
};

template <>
struct objc::Encoding<Vec4>
{
    static constexpr const char* code = "{Vec4=ffff}";
    static std::string describe(Vec4 v)
    {
        return "{" + describeFloat(v.x, 9) + ", " + describeFloat(v.y, 9) + ", " +
               describeFloat(v.w, 9) + ", " + describeFloat(v.h, 9) + "}";
    }
};

namespace zoo {

inline int legs(Animal* a, SEL)
{
    return a->legs;
}
inline void setWeight(Animal* a, SEL, float w)
{
    a->weight = w;
}
inline float weight(Animal* a, SEL)
{
    return a->weight;
}
inline Vec4 box(Animal* a, SEL)
{
    return {1, 2, 3, float(a->legs)};
}
inline id bark(Animal* a, SEL)
{
    return a;
}
inline int kingdomSize(objc_class*, SEL)
{
    return 7;
}
inline void animalDealloc(Animal* a, SEL op)
{
    // Counts before the super call, because NSObject's dealloc frees the object. Dog and Cat
    // inherit this method, so their objects count here too.
    ++Animal::deallocs;
    objc::sendSuper<void>(objc_getClass("NSObject"), a, op);
}

// Defines the family once per process and answers the named class.
inline Class cls(const char* name)
{
    // A static's initializer runs once even when threads race for it; a second
    // objc_allocateClassPair with the same name would answer Nil.
    static bool made = [] {
        Class animal = objc::defineClass<Animal>("Animal", objc_getClass("NSObject"));
        objc::addMethod<&legs>(animal, "legs");
        objc::addMethod<&setWeight>(animal, "setWeight:");
        objc::addMethod<&weight>(animal, "weight");
        objc::addMethod<&box>(animal, "box");
        objc::addMethod<&animalDealloc>(animal, "dealloc");
        objc::addClassMethod<&kingdomSize>(animal, "kingdomSize");
        Class dog = objc_allocateClassPair(animal, "Dog", 0);
        objc_registerClassPair(dog);
        objc::addMethod<&bark>(dog, "bark");
        Class cat = objc_allocateClassPair(animal, "Cat", 0);
        objc_registerClassPair(cat);
        return true;
    }();
    (void)made;
    return objc_getClass(name);
}

inline id make(const char* name)
{
    return objc::send<id>(objc::send<id>(cls(name), objc::cachedSel<"alloc">()),
                          objc::cachedSel<"init">());
}

}  // namespace zoo
