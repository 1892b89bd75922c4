// NewNSString over arbitrary bytes, every encoding a host string can carry, the host versions
// that change the way it is read, and what the host can hand out (a ready Core Foundation string,
// string data). The result is nil or a string whose UTF-8 form can be read; the host string keeps
// the lock its maker gave it, nothing more.
#include <Foundation/Foundation.h>
#include <hostrt/hostrt.h>
#include <objc/runtime.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "convert/convert.h"
#include "host/entries.h"
#include "host/registration.h"
#include "input.h"

namespace {

const uint32_t kEncodings[] = {
    kCFStringEncodingMacRoman,
    kCFStringEncodingWindowsLatin1,
    kCFStringEncodingISOLatin1,
    kCFStringEncodingNextStepLatin,
    kCFStringEncodingASCII,
    kCFStringEncodingUTF8,
    kCFStringEncodingNonLossyASCII,
    kCFStringEncodingUTF16,
    kCFStringEncodingUTF16BE,
    kCFStringEncodingUTF16LE,
    kCFStringEncodingUTF32,
    kCFStringEncodingUTF32BE,
    kCFStringEncodingUTF32LE,
    hostrt::kNoEncoding,
    0x7FFF0000u /* none the host knows */,
};

// Around the thresholds the conversion reads: 2012.0, 2013.0 and the variant change at 2013.9.
const double kHostVersions[] = {0.0, 2011.4, 2012.0, 2012.9, 2013.0, 2013.5, 2013.9, 2019.0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    gResolver = hostrt_resolve;
    double version = kHostVersions[in.choice(std::size(kHostVersions))];
    hostrt::setHostVersion(version);
    rbversion = version;
    uint32_t encoding = kEncodings[in.choice(std::size(kEncodings))];
    uint8_t ways = in.byte();
    hostrt::StringOptions options{.cfString = (ways & 1) != 0, .stringData = (ways & 2) == 0};

    objc::AutoreleasePool pool;
    hostrt::Ref string = hostrt::makeString(in.rest(), encoding, options);
    int32_t before = hostrt::references(string.string());
    id converted = NewNSString(string.as<REALstring>());
    if (converted) (void)toStdString(reinterpret_cast<NSString*>(converted));
    if (hostrt::references(string.string()) != before) std::abort();
    return 0;
}
