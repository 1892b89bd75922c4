// The @try trampoline: the one Objective-C function of the platform layer, compiled by clang with
// the GNU runtime's exception model (-fobjc-runtime=gcc -fobjc-exceptions). An Objective-C
// exception raised inside body stops here and is answered to the C++ caller, which raises it on
// as objc::Exception; C++ code cannot catch the object itself.
typedef struct objc_object* id;

__attribute__((visibility("default"))) id objc_gnustep_try(void (*body)(void*), void* context)
{
    @try {
        body(context);
    } @catch (id e) {
        return e;
    }
    return (id)0;
}
