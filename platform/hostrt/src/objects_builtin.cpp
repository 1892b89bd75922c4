// The built-in classes "Date", "Window" and "MemoryBlock", the memory block entries, the
// constructors host programs make memory blocks and folder items with, and the exception classes
// that host programs meet beside those of exception_classes.cpp.
#include "internal.h"

#include <cstring>

namespace hostrt {
namespace {

// Dates.

struct DateState final : StateOfKind<DateState>
{
    int32_t fields[6] = {};  // Year, Month, Day, Hour, Minute, Second
    std::string failing;     // the property that cannot be read
};

constexpr const char* kDateFields[6] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};

void constructDate(Object* obj)
{
    if (!obj->state) obj->state = new DateState;
}

template <int I>
bool getDateField(Object* obj, PropValue& out)
{
    auto* st = stateOf<DateState>(obj);
    if (!st || sameName(st->failing, kDateFields[I])) return false;
    out = intValue(st->fields[I]);
    return true;
}

template <int I>
bool setDateField(Object* obj, const PropValue& v)
{
    auto* st = stateOf<DateState>(obj);
    if (!st || v.kind == PropValue::Kind::String || v.kind == PropValue::Kind::Object) return false;
    st->fields[I] = static_cast<int32_t>(v.i);
    return true;
}

// A date handed over as a variant answers itself as its "DateValue".
bool getDateValue(Object* obj, PropValue& out)
{
    out = objectValue(obj);
    return true;
}

// Windows.

struct WindowState final : StateOfKind<WindowState>
{
    id window = nullptr;  // retained
    bool handleReadable = true;
    ~WindowState() override
    {
        if (window) {
            CFRelease(window);
            heldCocoaObjects(-1);
        }
    }
};

void constructWindow(Object* obj)
{
    if (!obj->state) obj->state = new WindowState;
}

bool getHandle(Object* obj, PropValue& out)
{
    auto* st = stateOf<WindowState>(obj);
    if (!st || !st->handleReadable) return false;
    out = intValue(static_cast<int32_t>(reinterpret_cast<uintptr_t>(st->window)));
    return true;
}

// Memory blocks.

struct MemoryBlockState final : StateOfKind<MemoryBlockState>
{
    std::vector<uint8_t> bytes;
    MemoryBlockOptions options;
};

void constructMemoryBlock(Object* obj)
{
    if (!obj->state) obj->state = new MemoryBlockState;
}

int32_t blockSize(Object* obj)
{
    auto* st = stateOf<MemoryBlockState>(obj);
    if (!st) return 0;
    return st->options.reportedSize.value_or(static_cast<int32_t>(st->bytes.size()));
}

bool getSize(Object* obj, PropValue& out)
{
    if (!stateOf<MemoryBlockState>(obj)) return false;
    out = intValue(blockSize(obj));
    return true;
}

int32_t memoryBlockGetSize(Object* obj)
{
    return obj && livingObject(obj) ? blockSize(obj) : 0;
}

void* memoryBlockGetPtr(Object* obj)
{
    auto* st = livingStateOf<MemoryBlockState>(obj);
    if (!st || st->options.nullPointer) return nullptr;
    return st->bytes.data();
}

// A host exception raised by one of the host's own methods, through the host's raise entry:
// the program meets it when the method returns, as with a plugin's.
void raiseInHost(const char* className, const std::string& message)
{
    Ref e = newInstance(className);
    Ref text = makeString(message);
    setProperty(e.object(), "Message", stringValue(text.string()));
    if (auto raise = reinterpret_cast<void (*)(Object*)>(hostrt_resolve("RuntimeRaiseException")))
        raise(e.object());
}

// New MemoryBlock(size): that many zero bytes, up to 64 MiB.
void memoryBlockConstructor(Object* obj, int32_t size)
{
    auto* st = stateOf<MemoryBlockState>(obj);
    if (!st) return;
    if (size < 0 || size > (64 << 20))
        return raiseInHost("OutOfBoundsException",
                           "a MemoryBlock of " + std::to_string(size) + " bytes cannot be made");
    st->bytes.assign(static_cast<size_t>(size), 0);
}

// The byte at the offset, or an OutOfBoundsException for an offset outside the block.
uint8_t* byteAt(Object* obj, int32_t offset)
{
    auto* st = stateOf<MemoryBlockState>(obj);
    if (!st) return nullptr;
    if (offset < 0 || static_cast<size_t>(offset) >= st->bytes.size()) {
        raiseInHost("OutOfBoundsException", "offset " + std::to_string(offset) +
                                                " is outside a MemoryBlock of " +
                                                std::to_string(st->bytes.size()) + " bytes");
        return nullptr;
    }
    return &st->bytes[static_cast<size_t>(offset)];
}

int32_t getByte(Object* obj, int32_t offset)
{
    uint8_t* b = byteAt(obj, offset);
    return b ? *b : 0;
}

void setByte(Object* obj, int32_t offset, int32_t value)
{
    if (uint8_t* b = byteAt(obj, offset)) *b = static_cast<uint8_t>(value);
}

// New FolderItem(path): the item the path names (absolute, or relative to the current
// directory), by every way the host can describe one.
void folderItemConstructor(Object* obj, String* path)
{
    Ref made = makeFolderItem(path ? stringBytes(path) : "");
    std::swap(obj->state, made.object()->state);
}

struct Classes
{
    Classes()
    {
        ClassInfo* date = builtInClass("Date");
        date->constructor = &constructDate;
        addProperty(date, "Year", "Integer", &getDateField<0>, &setDateField<0>);
        addProperty(date, "Month", "Integer", &getDateField<1>, &setDateField<1>);
        addProperty(date, "Day", "Integer", &getDateField<2>, &setDateField<2>);
        addProperty(date, "Hour", "Integer", &getDateField<3>, &setDateField<3>);
        addProperty(date, "Minute", "Integer", &getDateField<4>, &setDateField<4>);
        addProperty(date, "Second", "Integer", &getDateField<5>, &setDateField<5>);
        addProperty(date, "DateValue", "Date", &getDateValue);

        ClassInfo* window = builtInClass("Window");
        window->constructor = &constructWindow;
        addProperty(window, "Handle", "Integer", &getHandle);

        ClassInfo* block = builtInClass("MemoryBlock");
        block->constructor = &constructMemoryBlock;
        addProperty(block, "Size", "Integer", &getSize);
        addMethod(block, "Constructor(size As Integer)",
                  reinterpret_cast<void*>(&memoryBlockConstructor));
        addMethod(block, "Byte(offset As Integer) As Integer", reinterpret_cast<void*>(&getByte));
        addMethod(block, "Byte(offset As Integer, Assigns value As Integer)",
                  reinterpret_cast<void*>(&setByte));

        // "FolderItem" is registered by folderitem.cpp, initialised before this file.
        addMethod(&classNamed("FolderItem"), "Constructor(path As String)",
                  reinterpret_cast<void*>(&folderItemConstructor));

        // The host's run-time errors. "RuntimeException" is registered by exception_classes.cpp,
        // whose objects are initialised before this file's.
        for (const char* name : {"TypeMismatchException", "StackOverflowException",
                                 "DivisionByZeroException", "KeyNotFoundException"})
            builtInClass(name, "RuntimeException");
    }
} const classes;

const EntryGroup entries{{
    entry<&memoryBlockGetPtr>("memoryBlockGetPtr"),
    entry<&memoryBlockGetSize>("memoryBlockGetSize"),
}};

}  // namespace

Ref makeDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             std::string_view failingProperty)
{
    auto* st = new DateState;
    int32_t values[6] = {year, month, day, hour, minute, second};
    std::memcpy(st->fields, values, sizeof values);
    st->failing = std::string(failingProperty);
    return Ref::adopt(newBuiltIn("Date", st));
}

Ref makeWindow(id nsWindow, WindowOptions options)
{
    auto* st = new WindowState;
    if (nsWindow) {
        st->window = static_cast<id>(const_cast<void*>(CFRetain(nsWindow)));
        heldCocoaObjects(+1);
    }
    st->handleReadable = options.handleReadable;
    return Ref::adopt(newBuiltIn("Window", st));
}

Ref makeMemoryBlock(std::string_view bytes, MemoryBlockOptions options)
{
    auto* st = new MemoryBlockState;
    st->bytes.assign(bytes.begin(), bytes.end());
    st->options = options;
    return Ref::adopt(newBuiltIn("MemoryBlock", st));
}

}  // namespace hostrt
