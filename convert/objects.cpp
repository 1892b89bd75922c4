// Host objects (variant type kTypeObject) to Cocoa objects, by class. The rows are tried in order
// and the first that matches decides: memory blocks become NSData, folder items file URLs,
// dictionaries NSDictionary, sibling wrappers give up what they wrap, sibling values become
// NSValue, and anything else goes to the sibling plugins' wrapper class.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>
#include <Foundation/Foundation.h>

#include <cstring>
#include <iterator>

#include "convert/convert.h"
#include "host/siblings.h"
#include "host/wrappers.h"

using namespace objc::literals;

namespace {

constexpr uint32_t kCFHolderTag = 0x52424346;  // 'RBCF'

struct ObjectRow;
using ObjectConversion = id (*)(REALobject object, const ObjectRow& row);

enum class Match
{
    Class,   // the object is of the class `name`
    Method,  // the object has the method declared as `name`
    Any,     // every object
};

struct ObjectRow
{
    Match match;
    const char* name;
    ObjectConversion convert;
    const char* selector;  // the NSValue class method, for the sibling value rows that send one
};

id memoryBlockData(REALobject block, const ObjectRow&)
{
    rbData held;
    lockInto(held, block);
    int32_t size = REALMemoryBlockGetSize(block);
    if (size < 0) size = 0;
    if (const void* bytes = REALMemoryBlockGetPtr(block)) {
        held.bytes = bytes;
        held.byteLength = static_cast<uint32_t>(size);
    }
    if (held.byteLength == 0) return nil;
    return objc::send<id>("NSData"_cls, "dataWithBytes:length:"_sel, held.bytes,
                          NSUInteger(held.byteLength));
}

// The folder item's own FSRef as a URL, or null.
CFURLRef urlOfItem(REALobject item)
{
    FSRef ref{};
    if (!REALFSRefFromFolderItem(item, &ref, nullptr)) return nullptr;
    return CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
}

// The containing folder's URL with the item's name, decomposed, appended. Answers false, having
// released what it made, when no name string could be made; then `url` is untouched.
bool urlOfFolderAndName(REALobject item, CFURLRef& url)
{
    HFSUniStr255 name;
    std::memset(&name, 0, sizeof name);
    FSRef folderRef{};
    if (!REALFSRefFromFolderItem(item, &folderRef, &name)) return false;
    CFURLRef folder = CFURLCreateFromFSRef(kCFAllocatorDefault, &folderRef);
    if (!folder) return false;
    // A length beyond the buffer is as unusable as none.
    bool usable = name.length != 0 && name.length <= std::size(name.unicode);
    CFStringRef leaf =
        usable ? CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode, name.length)
               : nullptr;
    if (!leaf) {
        CFRelease(folder);
        return false;
    }
    if (CFMutableStringRef decomposed = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, leaf)) {
        CFStringNormalize(decomposed, kCFStringNormalizationFormD);
        CFRelease(leaf);
        leaf = decomposed;
    }
    url = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folder, leaf, false);
    CFRelease(folder);
    CFRelease(leaf);
    return true;
}

// The folder item's FSSpec as a URL, or null.
CFURLRef urlOfFileSpec(REALobject item)
{
    FSSpec spec{};
    if (!REALFSSpecFromFolderItem(&spec, item)) return nullptr;
    FSRef ref{};
    if (FSpMakeFSRef(&spec, &ref) != noErr) return nullptr;
    return CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
}

// The three ways, strictly in order; the URL returned is owned by the autorelease pool alone.
id folderItemURL(REALobject item, const ObjectRow&)
{
    CFURLRef url = urlOfItem(item);
    if (!url && !urlOfFolderAndName(item, url)) url = urlOfFileSpec(item);
    return objc::send<id>((id)url, "autorelease"_sel);
}

id dictionary(REALobject object, const ObjectRow&)
{
    return NewNSDictionary(reinterpret_cast<REALdictionary>(object));
}

// Borrowed: neither retained nor autoreleased.
id firstWord(REALobject object, const ObjectRow&)
{
    return siblingHandle(object);
}

id sizeValue(REALobject object, const ObjectRow&)
{
    return objc::send<id>("NSValue"_cls, "valueWithSize:"_sel, siblingValue<NSSize>(object));
}
id rectValue(REALobject object, const ObjectRow&)
{
    return objc::send<id>("NSValue"_cls, "valueWithRect:"_sel, siblingValue<NSRect>(object));
}
id rangeValue(REALobject object, const ObjectRow&)
{
    return objc::send<id>("NSValue"_cls, "valueWithRange:"_sel, siblingValue<NSRange>(object));
}
id pointValue(REALobject object, const ObjectRow&)
{
    return objc::send<id>("NSValue"_cls, "valueWithPoint:"_sel, siblingValue<NSPoint>(object));
}

// The NSValue class methods that the sibling plugins add, given the host object itself.
id categoryValue(REALobject object, const ObjectRow& row)
{
    return objc::send<id>("NSValue"_cls, sel_registerName(row.selector), object);
}

// Core Foundation holders give their object only when tagged as such; otherwise nil, and the
// conversion ends.
id taggedCFObject(REALobject object, const ObjectRow&)
{
    if (siblingValue<uint32_t>(object, 8) != kCFHolderTag) return nil;
    return siblingHandle(object);
}

// Any other object stands for itself through the wrapper class, when a sibling provides it.
id wrapped(REALobject object, const ObjectRow&)
{
    Class wrapper = objc_getClass("QOBREALobjectWrapper");
    if (!wrapper) return nil;
    return objc::send<id>(wrapper, "wrap:"_sel, object);
}

constexpr ObjectRow kObjectRows[] = {
    {Match::Class, "MemoryBlock", memoryBlockData, nullptr},
    {Match::Method, "TrueItem(Index as integer) as Folderitem", folderItemURL, nullptr},
    {Match::Class, "Dictionary", dictionary, nullptr},
    {Match::Class, "QuartzFilterQOB", firstWord, nullptr},
    {Match::Class, "NSImageQOB", firstWord, nullptr},
    {Match::Class, "NSImageRepQOB", firstWord, nullptr},
    {Match::Class, "NSFontQOB", firstWord, nullptr},
    {Match::Class, "NSResponderQOB", firstWord, nullptr},
    {Match::Class, "NSAttributedStringQOB", firstWord, nullptr},
    {Match::Class, "NSIndexSetQOB", firstWord, nullptr},
    {Match::Class, "NSColorQOB", firstWord, nullptr},
    {Match::Class, "NSToolbarItemQOB", firstWord, nullptr},
    {Match::Class, "NSToolbarQOB", firstWord, nullptr},
    {Match::Class, "NSURLRequestQOB", firstWord, nullptr},
    {Match::Class, "NSCharacterSetQOB", firstWord, nullptr},
    {Match::Class, "NSParagraphStyleQOB", firstWord, nullptr},
    {Match::Class, "NSTextContainerQOB", firstWord, nullptr},
    {Match::Class, "WebUIDelegateQOB", firstWord, nullptr},
    {Match::Class, "WebResourceLoadDelegateQOB", firstWord, nullptr},
    {Match::Class, "WebFrameLoadDelegateQOB", firstWord, nullptr},
    {Match::Class, "WebDownloadDelegateQOB", firstWord, nullptr},
    {Match::Class, "DRBurnQOB", firstWord, nullptr},
    {Match::Class, "PDFAnnotationQOB", firstWord, nullptr},
    {Match::Class, "PDFActionQOB", firstWord, nullptr},
    {Match::Class, "NSSizeQOB", sizeValue, nullptr},
    {Match::Class, "NSRectQOB", rectValue, nullptr},
    {Match::Class, "NSRangeQOB", rangeValue, nullptr},
    {Match::Class, "NSPointQOB", pointValue, nullptr},
    {Match::Class, "QTKitTimeQOB", categoryValue, "valueWithQTTimeQOB:"},
    {Match::Class, "QTKitTimeRangeQOB", categoryValue, "valueWithQTTimeRangeQOB:"},
    {Match::Class, "CMTimeMappingQOB", categoryValue, "valueWithCMTimeMappingQOB:"},
    {Match::Class, "CMTimeRangeQOB", categoryValue, "valueWithCMTimeRangeQOB:"},
    {Match::Class, "CMTimeQOB", categoryValue, "valueWithCMTimeQOB:"},
    {Match::Class, "WebPolicyDelegateQOB", firstWord, nullptr},
    {Match::Class, "CFStringQOB", taggedCFObject, nullptr},
    {Match::Class, "CFNumberQOB", taggedCFObject, nullptr},
    {Match::Class, "CFBinaryDataQOB", taggedCFObject, nullptr},
    {Match::Class, "CFURLQOB", taggedCFObject, nullptr},
    {Match::Class, "CFArrayQOB", taggedCFObject, nullptr},
    {Match::Class, "CFDictionaryQOB", taggedCFObject, nullptr},
    {Match::Class, "CFDateQOB", taggedCFObject, nullptr},
    {Match::Any, nullptr, wrapped, nullptr},
};

bool matches(REALobject object, const ObjectRow& row)
{
    switch (row.match) {
        case Match::Class:
            return isInstanceOf(object, row.name);
        case Match::Method:
            return REALLoadObjectMethod(object, row.name) != nullptr;
        case Match::Any:
            return true;
    }
    return false;
}

}  // namespace

id GetObjectAsNSObject(REALobject object)
{
    for (const ObjectRow& row : kObjectRows)
        if (matches(object, row)) return row.convert(object, row);
    return nil;
}
