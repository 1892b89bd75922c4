// The sibling plugin's entry: registers the sibling host classes, with the host-language members
// of those that have them, through the host's resolver, as any plugin of the family does, and
// adds its Cocoa class methods and classes.
#include <cstring>
#include <iterator>

#include "plugin.h"
#include "siblings/types.h"

namespace siblings {
namespace {

void* (*gResolver)(const char*) = nullptr;

enum class Layout
{
    Wrapper,    // word 0: the wrapped object, one retain owned by the host object
    Value,      // a structure, byte for byte
    CFHolder,   // CFHolderData; the CF object is owned like a wrapper's
    Exception,  // word 0: the NSException, retained
};

struct SiblingClass
{
    const char* name;
    const char* superName;
    Layout layout;
    uint32_t dataSize;
    const Members* members = nullptr;  // the host-language methods, when it has some
};

constexpr uint32_t kWord = 4;

// Superclasses come before their subclasses.
const SiblingClass kClasses[] = {
    {"NSResponderQOB", nullptr, Layout::Wrapper, kWord},
    {"NSViewQOB", "NSResponderQOB", Layout::Wrapper, kWord, &kViewMembers},
    {"NSWindowQOB", "NSResponderQOB", Layout::Wrapper, kWord, &kWindowMembers},
    {"NSImageRepQOB", nullptr, Layout::Wrapper, kWord},
    {"NSBitmapImageRepQOB", "NSImageRepQOB", Layout::Wrapper, kWord, &kBitmapImageRepMembers},
    {"NSBezierPathQOB", nullptr, Layout::Wrapper, kWord, &kBezierPathMembers},
    {"NSColorQOB", nullptr, Layout::Wrapper, kWord, &kColorMembers},
    {"NSImageQOB", nullptr, Layout::Wrapper, kWord, &kImageMembers},
    {"NSFontQOB", nullptr, Layout::Wrapper, kWord, &kFontMembers},
    {"NSAffineTransformQOB", nullptr, Layout::Wrapper, kWord, &kAffineTransformMembers},
    {"NSAttributedStringQOB", nullptr, Layout::Wrapper, kWord, &kAttributedStringMembers},
    {"CGContextQOB", nullptr, Layout::Wrapper, kWord, &kCGContextMembers},
    {"QuartzFilterQOB", nullptr, Layout::Wrapper, kWord},
    {"NSIndexSetQOB", nullptr, Layout::Wrapper, kWord},
    {"NSToolbarItemQOB", nullptr, Layout::Wrapper, kWord},
    {"NSToolbarQOB", nullptr, Layout::Wrapper, kWord},
    {"NSURLRequestQOB", nullptr, Layout::Wrapper, kWord},
    {"NSCharacterSetQOB", nullptr, Layout::Wrapper, kWord},
    {"NSParagraphStyleQOB", nullptr, Layout::Wrapper, kWord},
    {"NSTextContainerQOB", nullptr, Layout::Wrapper, kWord},
    {"WebUIDelegateQOB", nullptr, Layout::Wrapper, kWord},
    {"WebResourceLoadDelegateQOB", nullptr, Layout::Wrapper, kWord},
    {"WebFrameLoadDelegateQOB", nullptr, Layout::Wrapper, kWord},
    {"WebDownloadDelegateQOB", nullptr, Layout::Wrapper, kWord},
    {"WebPolicyDelegateQOB", nullptr, Layout::Wrapper, kWord},
    {"DRBurnQOB", nullptr, Layout::Wrapper, kWord},
    {"PDFAnnotationQOB", nullptr, Layout::Wrapper, kWord},
    {"PDFActionQOB", nullptr, Layout::Wrapper, kWord},
    {"NSRectQOB", nullptr, Layout::Value, 16, &kRectMembers},
    {"NSSizeQOB", nullptr, Layout::Value, 8, &kSizeMembers},
    {"NSPointQOB", nullptr, Layout::Value, 8, &kPointMembers},
    {"NSRangeQOB", nullptr, Layout::Value, 8, &kRangeMembers},
    {"QTKitTimeQOB", nullptr, Layout::Value, sizeof(QTTime)},
    {"QTKitTimeRangeQOB", nullptr, Layout::Value, sizeof(QTTimeRange)},
    {"CMTimeQOB", nullptr, Layout::Value, sizeof(CMTime)},
    {"CMTimeRangeQOB", nullptr, Layout::Value, sizeof(CMTimeRange)},
    {"CMTimeMappingQOB", nullptr, Layout::Value, sizeof(CMTimeMapping)},
    {"CFStringQOB", nullptr, Layout::CFHolder, sizeof(CFHolderData)},
    {"CFNumberQOB", nullptr, Layout::CFHolder, sizeof(CFHolderData)},
    {"CFBinaryDataQOB", nullptr, Layout::CFHolder, sizeof(CFHolderData)},
    {"CFURLQOB", nullptr, Layout::CFHolder, sizeof(CFHolderData)},
    {"CFArrayQOB", nullptr, Layout::CFHolder, sizeof(CFHolderData)},
    {"CFDictionaryQOB", nullptr, Layout::CFHolder, sizeof(CFHolderData)},
    {"CFDateQOB", nullptr, Layout::CFHolder, sizeof(CFHolderData)},
    {kExceptionClass, "RuntimeException", Layout::Exception, kWord},
};

// The host keeps the definitions for the life of the process.
hostrt::sdk::Definition definitions[std::size(kClasses)];

// Destructor of the classes that own what word 0 holds.
void releaseFirstWord(void* object)
{
    id* held = reinterpret_cast<id*>(static_cast<char*>(object) + kDataOffset);
    objc_release(*held);
    *held = nil;
}

}  // namespace

void* hostEntry(const char* name)
{
    return gResolver ? gResolver(name) : nullptr;
}

}  // namespace siblings

extern "C" __attribute__((visibility("default"))) void REALPluginMain(
    void* (*resolver)(const char*))
{
    using namespace siblings;
    gResolver = resolver;
    constexpr int32_t kControlVersion = 10;  // the current layout
    callEntry<void(int32_t)>("RegisterPluginVersion", kControlVersion);
    for (size_t i = 0; i < std::size(kClasses); ++i) {
        const SiblingClass& c = kClasses[i];
        hostrt::sdk::Definition& d = definitions[i];
        d = {};
        d.version = kControlVersion;
        d.name = c.name;
        d.superclassName = c.superName;
        d.dataSize = c.dataSize;
        if (c.layout != Layout::Value) d.destructor = releaseFirstWord;
        if (const Members* m = c.members) {
            d.properties = m->properties;
            d.propertyCount = m->propertyCount;
            d.methods = m->methods;
            d.methodCount = m->methodCount;
            d.sharedMethods = m->sharedMethods;
            d.sharedMethodCount = m->sharedMethodCount;
            d.constants = m->constants;
            d.constantCount = m->constantCount;
        }
        callEntry<void(hostrt::sdk::Definition*)>("PluginRegisterClass", &d);
    }
    addExceptionMethods();
    addValueMethods();
    defineObjectWrapperClass();
}
