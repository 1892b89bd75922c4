// AppKit's start on GNUstep. Cocoa programs have a running NSApplication before anything draws;
// gnustep-gui needs one too (it opens the X display and loads the back-end), so loading this
// library makes it, and installs the repairs of GNUstep defects.
#include <AppKit/AppKit.h>

#include <cstdio>
#include <cstdlib>

#include "bitmap_context.h"

using namespace objc::literals;

namespace {

[[gnu::constructor]] void startAppKit()
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "GNUstep's AppKit needs an X server and DISPLAY is not set: run through "
                     "platform/gnustep/tools/with-gnustep (./run program --platform gnustep)\n");
        std::exit(2);
    }
    objc::AutoreleasePool pool;
    try {
        objc::send<id>("NSApplication"_cls, "sharedApplication"_sel);
        gnustep::installBitmapContextRepair();
    } catch (const objc::Exception& e) {
        std::fprintf(stderr, "GNUstep's AppKit did not start: %s\n",
                     describeObject(e.object()).c_str());
        std::exit(2);
    }
}

}  // namespace
