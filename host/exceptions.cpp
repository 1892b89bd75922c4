// Host exceptions: RaiseException for the plugin's own checks, and the translation of Cocoa
// exceptions caught by the guarded call (RaiseNSExceptionQOB). CocoaInit lets the sibling
// support on the NSException class prepare itself.
#include <Foundation/Foundation.h>

#include <cstring>
#include <string>

#include "host/exceptions.h"
#include "host/wrappers.h"

using namespace objc::literals;
using objc::send;

id instances = nil;
bool ExceptionsInitialized = false;

namespace {

// Every host exception the plugin raises leaves through here: the host takes the object, and
// the plugin drops the lock it was given with it.
void raiseHostException(REALobject exception)
{
    REALRaiseException(exception);
    REALUnlockObject(exception);
}

bool exceptionClassAnswers(SEL selector)
{
    return send<BOOL>("NSException"_cls, "respondsToSelector:"_sel, selector) != NO;
}

// The plugin's own messages are ASCII; a translated exception's text may hold any UTF-8.
CFStringEncoding encodingOf(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return kCFStringEncodingUTF8;
    return kCFStringEncodingASCII;
}

std::string utf8(id string)
{
    const char* text = send<const char*>(string, "UTF8String"_sel);
    return text ? text : "";
}

}  // namespace

void RaiseException(const char* className, const char* message, unsigned long errorNumber)
{
    REALstring messageString = nullptr;
    size_t length = message ? std::strlen(message) : 0;
    if (length >= 1 && length < 0x7FFFFFFF) {
        messageString = REALBuildString(message, static_cast<int32_t>(length));
        if (messageString) REALSetStringEncoding(messageString, encodingOf(message, length));
    }

    REALobject exception = REALnewInstance(className);
    if (!exception) exception = REALnewInstance("RuntimeException");
    if (exception) {
        REALSetPropValueString(exception, "Message", messageString);
        REALSetPropValueInt32(exception, "ErrorNumber", static_cast<int32_t>(errorNumber));
        raiseHostException(exception);
    }

    if (messageString) REALUnlockString(messageString);
}

void RaiseNSExceptionQOB(id exception)
{
    id name = send<id>(exception, "name"_sel);
    id reason = send<id>(exception, "reason"_sel);
    id userInfo = send<id>(exception, "userInfo"_sel);
    NSLog(const_cast<NSString*>(CFSTR("A %@: %@, Info: %@\n")), name, reason, userInfo);

    // Without the sibling support the host program still learns of the failure. Asked of the
    // runtime, so the messages sent stay those of the translation.
    Class exceptionClass = "NSException"_cls;
    if (!class_respondsToSelector(object_getClass(exceptionClass), "NewNSExceptionQOB:"_sel)) {
        std::string text = utf8(name) + ": " + utf8(reason);
        RaiseException("RuntimeException", text.c_str(), 0);
        return;
    }

    REALobject hostException =
        send<REALobject>(exceptionClass, "NewNSExceptionQOB:"_sel, exception);
    if (!hostException) return;
    raiseHostException(hostException);
}

void CocoaInit()
{
    if (!instances && exceptionClassAnswers("GetInstancesDictionaryQOB"_sel))
        instances = send<id>("NSException"_cls, "GetInstancesDictionaryQOB"_sel);
    if (!ExceptionsInitialized && exceptionClassAnswers("PrepareNSExceptionQOB"_sel)) {
        send<void>("NSException"_cls, "PrepareNSExceptionQOB"_sel);
        ExceptionsInitialized = true;
    }
}
