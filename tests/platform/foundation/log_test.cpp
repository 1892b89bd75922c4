// NSLog and formatting: the directives, descriptions through %@, one line per call.
#include <Foundation/FoundationTesting.h>

#include "fixture.h"

namespace {

// Checks the text that NSLog and NSStringWithFormat produce from a format and its arguments. Echo
// is turned off and the lines are read back with NSLogLines, one vector entry per call. Collected
// lines outlast the call, so SetUp clears them before each test.
class Log : public FoundationTest
{
  protected:
    void SetUp() override
    {
        FoundationTest::SetUp();
        NSLogSetEcho(false);
        NSLogClear();
    }
};

TEST_F(Log, DirectivesFormatTheirArguments)
{
    NSLog(NSStr("%d %i %u %x %X %o|%5d|%-4d|%03d"), -5, 6, 4000000000u, 255u, 255u, 8u, 42, 7, 9);
    // 65537 is 0x10001, and %hd keeps the low 16 bits, which print as 1.
    NSLog(NSStr("%ld %lld %qd %lu %hd"), -7L, -8LL, 9LL, 10UL, 65537);
    // 2.25 is exact in binary, so one decimal is a tie that rounds to the even digit, 2.2, padded
    // to five columns.
    NSLog(NSStr("%f %.2f %g %e %5.1f"), 1.5, 3.14159, 0.0001, 12345.0, 2.25);
    NSLog(NSStr("%s %s %c %% %p"), "text", static_cast<const char*>(nullptr), 'A',
          reinterpret_cast<void*>(0x1234));
    // A nil object prints as (null), and %10@ pads the five letters of right with five spaces on
    // the left.
    NSLog(NSStr("%@ %@ %@ %10@|"), NSStr("obj"), nullptr,
          send<id>("NSNumber"_cls, "numberWithDouble:"_sel, 2.5), NSStr("right"));
    EXPECT_EQ(NSLogLines(), (std::vector<std::string>{
                                "-5 6 4000000000 ff FF 10|   42|7   |009",
                                "-7 -8 9 10 1",
                                "1.500000 3.14 0.0001 1.234500e+04   2.2",
                                "text (null) A % 0x1234",
                                "obj (null) 2.5      right|",
                            }));
}

TEST_F(Log, OneLineEachWithTheFinalLineFeedDropped)
{
    id e = send<id>("NSException"_cls, "exceptionWithName:reason:userInfo:"_sel,
                    NSInvalidArgumentException, NSStr("bad"), nullptr);
    NSLog(NSStr("A %@: %@, Info: %@\n"), send<id>(e, "name"_sel), send<id>(e, "reason"_sel),
          send<id>(e, "userInfo"_sel));
    NSLog(NSStr("two\nlines"));
    EXPECT_EQ(NSLogLines(), (std::vector<std::string>{
                                "A NSInvalidArgumentException: bad, Info: (null)",
                                "two\nlines",
                            }));
    NSLogClear();
    EXPECT_TRUE(NSLogLines().empty());
}

TEST_F(Log, UnknownDirectivesAreCopiedAsWritten)
{
    // No arguments follow the format, so %! and %y must be copied without reading one.
    NSLog(NSStr("100%! %y"));
    EXPECT_EQ(NSLogLines(), std::vector<std::string>{"100%! %y"});
}

TEST_F(Log, FormattedStringsUseTheSameDirectives)
{
    NSString* s = NSStringWithFormat(NSStr("%@=%d"), NSStr("n"), 3);
    EXPECT_EQ(toStdString(s), "n=3");
    EXPECT_EQ(toStdString(NSStringFromRect(NSMakeRect(1.5f, 2, 3, 4))), "{{1.5, 2}, {3, 4}}");
}

}  // namespace
