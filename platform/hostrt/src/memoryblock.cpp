// The built-in "MemoryBlock": its bytes, the entries "memoryBlockGetPtr" and "memoryBlockGetSize"
// (each of which a test can make answer otherwise than the bytes say), and what host programs
// make and read blocks with: "Constructor(size As Integer)", "Size" and "Byte".
#include "internal.h"

namespace hostrt {
namespace {

struct MemoryBlockState final : StateOfKind<MemoryBlockState>
{
    std::vector<uint8_t> bytes;
    MemoryBlockOptions options;
};

void construct(Object* obj)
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

// New MemoryBlock(size): that many zero bytes, up to 64 MiB.
void constructWithSize(Object* obj, int32_t size)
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

struct Classes
{
    Classes()
    {
        ClassInfo* block = builtInClass("MemoryBlock");
        block->constructor = &construct;
        addProperty(block, "Size", "Integer", &getSize);
        addMethod(block, "Constructor(size As Integer)",
                  reinterpret_cast<void*>(&constructWithSize));
        addMethod(block, "Byte(offset As Integer) As Integer", reinterpret_cast<void*>(&getByte));
        addMethod(block, "Byte(offset As Integer, Assigns value As Integer)",
                  reinterpret_cast<void*>(&setByte));
    }
} const classes;

const EntryGroup entries{{
    entry<&memoryBlockGetPtr>("memoryBlockGetPtr"),
    entry<&memoryBlockGetSize>("memoryBlockGetSize"),
}};

}  // namespace

Ref makeMemoryBlock(std::string_view bytes, MemoryBlockOptions options)
{
    auto* st = new MemoryBlockState;
    st->bytes.assign(bytes.begin(), bytes.end());
    st->options = options;
    return Ref::adopt(newBuiltIn("MemoryBlock", st));
}

}  // namespace hostrt
