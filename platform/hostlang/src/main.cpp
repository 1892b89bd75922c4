// hostlang: runs a host-language program against the plugin and the sibling plugin.
//   hostlang [options] FILE [ARGS...]   (hostlang with no arguments lists the options)
#include <hostlang/hostlang.h>

int main(int argc, char** argv)
{
    return hostlang::main(argc, argv);
}
