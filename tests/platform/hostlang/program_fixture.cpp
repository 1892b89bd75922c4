// The host-language test fixture.
#include "program_fixture.h"

#include <sstream>

namespace hostlang_test {

// The options arrive by value, so setting the two streams here leaves the caller's own set
// unchanged and ready for another run.
Outcome ProgramTest::run(const std::string& source, hostlang::Options options)
{
    std::ostringstream out, err;
    options.out = &out;
    options.err = &err;
    Outcome o;
    o.status = hostlang::runSource(source, "test.rbs", options);
    o.out = out.str();
    o.err = err.str();
    return o;
}

}  // namespace hostlang_test
