// The class test for host objects of sibling and built-in classes.
#include "host/siblings.h"
#include "host/wrappers.h"

bool isInstanceOf(REALobject o, const char* className)
{
    if (!o) return false;
    REALclassRef cls = REALGetClassRef(className);
    if (!cls) return false;
    return REALObjectIsA(o, cls);
}
