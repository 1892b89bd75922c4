// Host type names as declarations write them ("integer", "double", "NSRectQOB", "string()"),
// their C types, and the libffi types those are passed as.
#include "calling.h"

namespace hostrt {

// Maps a declared type name to a CType and, for classes, a ClassInfo, and maps each CType to the
// libffi type that describes it. hostType tries the scalar names first, then the array suffix,
// then the known classes. A name that matches none of them is treated as a plain object but
// remembered, so that refresh can settle it once a class of that name exists.
HostType hostType(std::string_view type)
{
    static const struct
    {
        const char* name;
        CType c;
    } scalars[] = {
        {"", CType::Void},         {"integer", CType::Int32},   {"int32", CType::Int32},
        {"uint32", CType::UInt32}, {"int64", CType::Int64},     {"uint64", CType::UInt64},
        {"int16", CType::Int16},   {"uint16", CType::UInt16},   {"int8", CType::Int8},
        {"uint8", CType::UInt8},   {"byte", CType::UInt8},      {"color", CType::UInt32},
        {"single", CType::Single}, {"double", CType::Double},   {"boolean", CType::Boolean},
        {"string", CType::String}, {"variant", CType::Variant}, {"object", CType::AnyObject},
        {"ptr", CType::AnyObject},
    };
    HostType t;
    for (const auto& s : scalars)
        if (sameName(type, s.name)) {
            t.c = s.c;
            return t;
        }
    // The length test keeps size() - 2 from wrapping around on a one-character name. Arrays of any
    // element type end up alike: "string()" misses the scalar "string" and becomes AnyObject here.
    if (type.size() >= 2 && type.substr(type.size() - 2) == "()") {
        t.c = CType::AnyObject;
        return t;
    }
    // "window" and "dictionary" are the built-in classes of those names.
    t.cls = findClass(type);
    t.c = t.cls ? CType::Class : CType::AnyObject;
    if (!t.cls) t.unknownClass = std::string(type);
    return t;
}

// Does nothing for a type already settled; clearing unknownClass on success makes later calls
// return at once.
void refresh(HostType& t)
{
    if (t.unknownClass.empty()) return;
    t.cls = findClass(t.unknownClass);
    if (!t.cls) return;
    t.c = CType::Class;
    t.unknownClass.clear();
}

// Each type must match the Slot member that toSlot fills: Boolean is a signed byte because it is
// written to i8, and strings, variants, classes and other objects share the pointer default.
ffi_type* ffiType(CType c)
{
    switch (c) {
        case CType::Void:
            return &ffi_type_void;
        case CType::Int8:
            return &ffi_type_sint8;
        case CType::Boolean:
            return &ffi_type_sint8;
        case CType::UInt8:
            return &ffi_type_uint8;
        case CType::Int16:
            return &ffi_type_sint16;
        case CType::UInt16:
            return &ffi_type_uint16;
        case CType::Int32:
            return &ffi_type_sint32;
        case CType::UInt32:
            return &ffi_type_uint32;
        case CType::Int64:
            return &ffi_type_sint64;
        case CType::UInt64:
            return &ffi_type_uint64;
        case CType::Single:
            return &ffi_type_float;
        case CType::Double:
            return &ffi_type_double;
        default:
            return &ffi_type_pointer;
    }
}

}  // namespace hostrt
