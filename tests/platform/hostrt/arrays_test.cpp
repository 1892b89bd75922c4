// Arrays: the element storage word at byte 8, element widths, the element getters and the
// upper bound.
#include "host_test.h"

#include <cstring>

using namespace hosttest;
using hostrt::ElementKind;

namespace {

// Reads the word through memcpy, since the object's layout is known here only as bytes. Four bytes
// are copied into a pointer, so the word is whole only where pointers are 32 bits wide. A null
// result means that the array offers no direct storage.
const void* storageWord(const Ref& array)
{
    const void* word;
    std::memcpy(&word, static_cast<const char*>(array.get()) + 8, 4);
    return word;
}

// The getter comes back untyped because its return type depends on the element kind. The caller
// must cast it to the matching signature, and it is null when the array has no getter.
void* getterOf(const Ref& array)
{
    return entry<void* (*)(Object*)>("RuntimeArrayDirectGetGetProc")(array.object());
}

// The values are chosen to expose a wrong width. 1 << 33 does not fit in 32 bits, 1e300 does not
// fit in a Single, and the second element of each array is found only if the first one takes
// exactly its own size. A Boolean takes one byte.
TEST_F(HostTest, DirectStorageHoldsElementsContiguouslyAtTheirWidths)
{
    Ref i32 = hostrt::makeArray(ElementKind::Int32, {1, -2, 3});
    Ref i64 = hostrt::makeArray(ElementKind::Int64, {int64_t{1} << 33, int64_t{-1}});
    Ref f32 = hostrt::makeArray(ElementKind::Single, {1.5f, 2.5f});
    Ref f64 = hostrt::makeArray(ElementKind::Double, {0.25, 1e300});
    Ref b = hostrt::makeArray(ElementKind::Boolean, {true, false, true});

    auto* w = static_cast<const int32_t*>(storageWord(i32));
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[1], -2);
    EXPECT_EQ(w[2], 3);
    auto* l = static_cast<const int64_t*>(storageWord(i64));
    EXPECT_EQ(l[0], int64_t{1} << 33);
    EXPECT_EQ(l[1], -1);
    auto* f = static_cast<const float*>(storageWord(f32));
    EXPECT_EQ(f[1], 2.5f);
    auto* d = static_cast<const double*>(storageWord(f64));
    EXPECT_EQ(d[1], 1e300);
    auto* bytes = static_cast<const uint8_t*>(storageWord(b));
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 1);
}

TEST_F(HostTest, HandleArraysHoldTheElementsWithAReferenceEach)
{
    // The array stores the handle itself, not a copy of the text, so the count becomes 2: one for
    // s1 and one for the array. A null element is allowed and stays null.
    Ref s1 = hostrt::makeString("a");
    Ref date = hostrt::makeDate(2000, 1, 1, 0, 0, 0);
    Ref strings = hostrt::makeArray(ElementKind::String, {s1, nullptr});
    Ref dates = hostrt::makeArray(ElementKind::Date, {date});
    auto* words = static_cast<String* const*>(storageWord(strings));
    EXPECT_EQ(words[0], s1.string());
    EXPECT_EQ(words[1], nullptr);
    EXPECT_EQ(static_cast<Object* const*>(storageWord(dates))[0], date.object());
    EXPECT_EQ(hostrt::references(s1), 2);
    // Assigning an empty Ref drops the only reference to the array, which then releases its
    // elements.
    strings = Ref();
    EXPECT_EQ(hostrt::references(s1), 1) << "the array's reference goes with it";
}

// A reader that finds a zero word must go through the getter. The second array has neither, so
// both ways in answer null and its elements cannot be reached by either.
TEST_F(HostTest, GetterOnlyArraysHaveStorageWordZero)
{
    Ref a = hostrt::makeArray(ElementKind::Double, {1.0}, {.direct = false});
    EXPECT_EQ(storageWord(a), nullptr);
    auto get = reinterpret_cast<double (*)(Object*, int32_t)>(getterOf(a));
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get(a.object(), 0), 1.0);
    Ref none = hostrt::makeArray(ElementKind::Double, {1.0}, {.direct = false, .getter = false});
    EXPECT_EQ(getterOf(none), nullptr);
}

TEST_F(HostTest, GettersAnswerEachKindAndZeroOutOfRange)
{
    Ref i32 = hostrt::makeArray(ElementKind::Int32, {10, 20});
    Ref i64 = hostrt::makeArray(ElementKind::Int64, {int64_t{5}});
    Ref f32 = hostrt::makeArray(ElementKind::Single, {0.5f});
    Ref b = hostrt::makeArray(ElementKind::Boolean, {false, true});
    EXPECT_EQ(reinterpret_cast<int32_t (*)(Object*, int32_t)>(getterOf(i32))(i32.object(), 1), 20);
    // The array has two elements, so index 2 is the first one past the end; like -1 it answers 0
    // instead of reading other memory.
    EXPECT_EQ(reinterpret_cast<int32_t (*)(Object*, int32_t)>(getterOf(i32))(i32.object(), 2), 0);
    EXPECT_EQ(reinterpret_cast<int32_t (*)(Object*, int32_t)>(getterOf(i32))(i32.object(), -1), 0);
    EXPECT_EQ(reinterpret_cast<int64_t (*)(Object*, int32_t)>(getterOf(i64))(i64.object(), 0), 5);
    EXPECT_EQ(reinterpret_cast<float (*)(Object*, int32_t)>(getterOf(f32))(f32.object(), 0), 0.5f);
    EXPECT_EQ(reinterpret_cast<uint8_t (*)(Object*, int32_t)>(getterOf(b))(b.object(), 1), 1);
}

// Whoever calls the getter owns one lock on the result and must give it back: strings through
// REALUnlockString, objects through REALUnlockObject. The array of objects keeps its direct
// storage, which shows that a getter exists beside it.
TEST_F(HostTest, HandleGettersHandOutLockedElements)
{
    auto unlockString = entry<void (*)(String*)>("REALUnlockString");
    auto unlock = entry<void (*)(Object*)>("REALUnlockObject");
    Ref s = hostrt::makeString("x");
    Ref v = hostrt::makeVariantInt32(1);
    Ref strings = hostrt::makeArray(ElementKind::String, {s, nullptr}, {.direct = false});
    Ref objects = hostrt::makeArray(ElementKind::Object, {v});

    auto getS = reinterpret_cast<String* (*)(Object*, int32_t)>(getterOf(strings));
    String* got = getS(strings.object(), 0);
    EXPECT_EQ(got, s.string());
    // Three references: the Ref in this test, the array's own, and the one just handed out.
    EXPECT_EQ(hostrt::references(s), 3);
    unlockString(got);
    // A null element comes back as null, so there is nothing to unlock for it.
    EXPECT_EQ(getS(strings.object(), 1), nullptr);
    auto getO = reinterpret_cast<Object* (*)(Object*, int32_t)>(getterOf(objects));
    Object* o = getO(objects.object(), 0);
    EXPECT_EQ(o, v.object());
    EXPECT_EQ(hostrt::references(v), 3);
    unlock(o);
}

// The bound is the element count less one: 3 elements give 2 and none give -1. Emptiness must be
// read from the bound, because a null storage word means something else, namely an array that has
// only a getter.
TEST_F(HostTest, UpperBoundIsNegativeForAnEmptyArray)
{
    auto ubound = entry<int32_t (*)(Object*)>("RuntimeUBound");
    Ref empty = hostrt::makeArray(ElementKind::Int32, {});
    Ref three = hostrt::makeArray(ElementKind::String, {nullptr, nullptr, nullptr});
    EXPECT_EQ(ubound(empty.object()), -1);
    EXPECT_NE(storageWord(empty), nullptr) << "an empty array still has addressable storage";
    EXPECT_EQ(ubound(three.object()), 2);
}

}  // namespace
