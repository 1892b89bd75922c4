// Dates: NSCalendarDate normalises fields out of range, converts between zones, and reports its
// fields; NSTimeZone's fixed and local zones.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "fixture.h"

namespace {

// This has no tie to the test fixture, so the plain and the parameterised test classes can both
// mix it in beside `FoundationTest`.
class DateFields
{
  protected:
    id zone(int seconds)
    {
        return send<id>("NSTimeZone"_cls, "timeZoneForSecondsFromGMT:"_sel, NSInteger(seconds));
    }
    // The arguments are plain ints although the message takes unsigned fields. A minute of -1 is
    // thus passed as a huge unsigned number, which the date has to read as -1 again for the 23:59
    // case below to hold.
    id date(int y, int mo, int d, int h, int mi, int s, id z)
    {
        return send<id>("NSCalendarDate"_cls,
                        "dateWithYear:month:day:hour:minute:second:timeZone:"_sel, NSInteger(y),
                        NSUInteger(mo), NSUInteger(d), NSUInteger(h), NSUInteger(mi), NSUInteger(s),
                        z);
    }
    // The fields are read back one message at a time, in the date's own zone, and padded with
    // zeros so that a whole date compares as one string.
    std::string fields(id d)
    {
        char b[64];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d",
                      send<NSInteger>(d, "yearOfCommonEra"_sel),
                      send<NSInteger>(d, "monthOfYear"_sel), send<NSInteger>(d, "dayOfMonth"_sel),
                      send<NSInteger>(d, "hourOfDay"_sel), send<NSInteger>(d, "minuteOfHour"_sel),
                      send<NSInteger>(d, "secondOfMinute"_sel));
        return b;
    }
};

class Dates : public FoundationTest, protected DateFields
{
};

// The ints are passed on as they stand, in range or not; `expected` is in the format `fields`
// writes.
struct Normalised
{
    int y, mo, d, h, mi, s;
    const char* expected;
};

TEST_F(Dates, FieldsOutOfRangeCarryIntoTheNextField)
{
    // February 2001 has 28 days, so day 30 is two past its end and gives March 2; in 2000 it has
    // 29 and gives March 1. Month 0 is the December before, and day 0 the last day of the month
    // before. Second 60 on New Year's Eve carries through every field up to the year.
    const Normalised cases[] = {
        {2001, 2, 30, 0, 0, 0, "2001-03-02 00:00:00"},
        {2000, 2, 30, 0, 0, 0, "2000-03-01 00:00:00"},  // a leap year
        {2001, 13, 1, 0, 0, 0, "2002-01-01 00:00:00"},
        {2001, 0, 15, 0, 0, 0, "2000-12-15 00:00:00"},
        {2001, 3, 0, 0, 0, 0, "2001-02-28 00:00:00"},
        {2001, 12, 31, 23, 59, 60, "2002-01-01 00:00:00"},
        {2001, 1, 1, 24, 0, 0, "2001-01-02 00:00:00"},
        {2001, 1, 1, 0, -1, 0, "2000-12-31 23:59:00"},
        {1969, 12, 31, 12, 30, 15, "1969-12-31 12:30:15"},
    };
    // GMT has no summer time, so only the carrying can move a field.
    id gmt = zone(0);
    for (const Normalised& c : cases)
        EXPECT_EQ(fields(date(c.y, c.mo, c.d, c.h, c.mi, c.s, gmt)), c.expected)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
}

TEST_F(Dates, TheZoneOffsetSetsTheInstant)
{
    // This moment is Cocoa's reference date, so the interval since it is 0, while 11323 days of
    // 86400 seconds since 1970 make 978307200.
    id utc = date(2001, 1, 1, 0, 0, 0, zone(0));
    EXPECT_EQ(send<double>(utc, "timeIntervalSince1970"_sel), 978307200.0);
    EXPECT_EQ(send<double>(utc, "timeIntervalSinceReferenceDate"_sel), 0.0);
    // A zone east of GMT reaches the same clock time sooner, so midnight at +3600 is the instant
    // 3600 seconds earlier. The description still prints midnight, with the offset after it.
    id paris = date(2001, 1, 1, 0, 0, 0, zone(3600));
    EXPECT_EQ(send<double>(paris, "timeIntervalSince1970"_sel), 978307200.0 - 3600);
    EXPECT_EQ(describeObject(paris), "2001-01-01 00:00:00 +0100");
    // Days of the week count from Sunday as 0, so Monday is 1.
    EXPECT_EQ(send<NSInteger>(utc, "dayOfWeek"_sel), 1) << "2001-01-01 was a Monday";
    EXPECT_EQ(CFGetTypeID(utc), CFDateGetTypeID());
    EXPECT_TRUE(send<BOOL>(utc, "isKindOfClass:"_sel, "NSDate"_cls));
}

TEST_F(Dates, FixedZonesAreNamedByTheirOffset)
{
    EXPECT_EQ(toStdString(send<NSString*>(zone(0), "name"_sel)), "GMT");
    EXPECT_EQ(toStdString(send<NSString*>(zone(3600), "name"_sel)), "GMT+0100");
    // -19800 seconds is 5 hours and 30 minutes west. The sign is written once, in front, and the
    // minutes stay positive.
    EXPECT_EQ(toStdString(send<NSString*>(zone(-19800), "name"_sel)), "GMT-0530");
    EXPECT_EQ(send<NSInteger>(zone(-19800), "secondsFromGMT"_sel), -19800);
    // The name form is read back as well: +0200 gives 2 * 3600 = 7200. A name that is not known
    // gives nil and does not raise.
    id named = send<id>("NSTimeZone"_cls, "timeZoneWithName:"_sel, NSStr("GMT+0200"));
    EXPECT_EQ(send<NSInteger>(named, "secondsFromGMT"_sel), 7200);
    EXPECT_EQ(send<id>("NSTimeZone"_cls, "timeZoneWithName:"_sel, NSStr("Mars/Olympus")), nullptr);
}

TEST_F(Dates, AnArgumentOfAnotherClassRaisesInsteadOfBeingReadAsADateOrZone)
{
    id text = NSStr("not a date");
    id day = date(2001, 1, 1, 0, 0, 0, zone(0));
    // Each call is wrapped in a lambda so that it runs only inside `raisedBy`. The reasons name
    // the receiver's class and selector, with + for the class message and - for instances, then
    // the class that was passed and the one wanted.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { date(2001, 1, 1, 0, 0, 0, text); },
         "+[NSCalendarDate dateWithYear:month:day:hour:minute:second:timeZone:]: NSString is not "
         "an NSTimeZone"},
        {[&] { send<double>(day, "timeIntervalSinceDate:"_sel, text); },
         "-[NSCalendarDate timeIntervalSinceDate:]: NSString is not an NSDate"},
        {[&] { send<NSInteger>(day, "compare:"_sel, text); },
         "-[NSCalendarDate compare:]: NSString is not an NSDate"},
        {[&] { send<NSInteger>(zone(0), "secondsFromGMTForDate:"_sel, text); },
         "-[NSTimeZone secondsFromGMTForDate:]: NSString is not an NSDate"},
    };
    // The CF function reports in its own style, naming itself and not a method.
    EXPECT_EQ(raisedBy([&] { CFDateGetAbsoluteTime((CFDateRef)text); }).second,
              "*** CFDateGetAbsoluteTime() called with an object that is not a date");
    for (const auto& [call, reason] : cases)
        EXPECT_EQ(raisedBy(call),
                  std::make_pair(std::string("NSInvalidArgumentException"), std::string(reason)));
}

TEST_F(Dates, TheLocalZoneFollowsTheMachinesRulesIncludingSummerTime)
{
    // In a POSIX TZ string the offset counts westward, so CET-1 is one hour east of GMT. M3.5.0 is
    // the last Sunday of March and M10.5.0/3 that of October, at 3:00. The variable must be set
    // before `tzset` and before the local zone is asked for.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    id local = send<id>("NSTimeZone"_cls, "localTimeZone"_sel);
    // These are pointers, so both messages must return the same object.
    EXPECT_EQ(local, send<id>("NSTimeZone"_cls, "defaultTimeZone"_sel));
    EXPECT_EQ(toStdString(send<NSString*>(local, "name"_sel)), "CET-1CEST,M3.5.0,M10.5.0/3");

    id winter = date(2010, 1, 15, 12, 0, 0, local);
    id summer = date(2010, 7, 15, 12, 0, 0, local);
    EXPECT_EQ(send<double>(winter, "timeIntervalSince1970"_sel), 1263553200.0);  // 11:00 GMT
    EXPECT_EQ(send<double>(summer, "timeIntervalSince1970"_sel), 1279188000.0);  // 10:00 GMT
    EXPECT_EQ(fields(summer), "2010-07-15 12:00:00");
    // The offset is the one in force at the date passed, not today's: 3600 for the zone plus 3600
    // for summer time.
    EXPECT_EQ(send<NSInteger>(local, "secondsFromGMTForDate:"_sel, summer), 7200);
}

// Local time in zones of the tz database, over the whole range the database describes: local
// mean time before a zone's first change, the rule of its footer after 2038, and the clock
// times that summer time skips or shows twice. A skipped time moves forward by the gap; a time
// shown twice is its first, earlier instant. The offsets are the database's (tzdata's
// northamerica, europe and australasia files).
struct WallClock
{
    int y, mo, d, h, mi, s;  // asked for
    const char* shown;       // the local time the date reads back as
    int offset;              // seconds east of GMT in force at that instant
};

// One of these is one test parameter: the zone goes into TZ, and its cases run in turn under it.
struct ZoneCases
{
    const char* zone;
    std::vector<WallClock> cases;
};

// Seconds since 1970 of a local time text at an offset: the documented rule UTC = local - offset.
double instantOf(const char* shown, int offset)
{
    int y, mo, d, h, mi, s;
    // `%d` reads zero-padded fields such as 08 as decimal, where `%i` would take them for octal.
    std::sscanf(shown, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    using namespace std::chrono;
    // This counts days from 1970 and is negative for earlier dates, so the 1800 case needs no
    // special path.
    auto day = sys_days(year(y) / month(unsigned(mo)) / d).time_since_epoch();
    // For "2010-07-15 12:00:00" at -4 * 3600 the day gives 1279152000, noon adds 43200, and
    // subtracting the negative offset adds 14400: 1279209600.
    return double(duration_cast<seconds>(day).count()) + h * 3600 + mi * 60 + s - offset;
}

class LocalTime : public FoundationTest,
                  protected DateFields,
                  public ::testing::WithParamInterface<ZoneCases>
{
};

TEST_P(LocalTime, WallClockTimesGetTheInstantTheZonesRulesGiveThem)
{
    // The zone is chosen through the process environment, so this has to come before
    // `localTimeZone` for the date and offset checks to use the right rules.
    setenv("TZ", GetParam().zone, 1);
    tzset();
    id local = send<id>("NSTimeZone"_cls, "localTimeZone"_sel);
    for (const WallClock& c : GetParam().cases) {
        id d = date(c.y, c.mo, c.d, c.h, c.mi, c.s, local);
        std::string asked = std::to_string(c.y) + "-" + std::to_string(c.mo) + "-" +
                            std::to_string(c.d) + " " + std::to_string(c.h) + ":" +
                            std::to_string(c.mi);
        // The expected instant is worked out from the time shown, not the one asked for, because
        // the two differ when the clock skips. The text in `asked` only labels a failure.
        EXPECT_EQ(send<double>(d, "timeIntervalSince1970"_sel), instantOf(c.shown, c.offset))
            << asked;
        EXPECT_EQ(fields(d), c.shown) << asked;
        EXPECT_EQ(send<NSInteger>(local, "secondsFromGMTForDate:"_sel, d), c.offset) << asked;
    }
}

// New York's 02:30 on 2010-03-14 does not exist. It reads back as 03:30 at -4 hours, which is
// 07:30 GMT, just as 02:30 at -5 hours would be. Lord Howe moves its clock by only half an hour,
// so 02:15 becomes 02:45 there. For a time shown twice, the summer offset marks the earlier
// instant; New York's 02:00 the same night is already at -5 hours.
INSTANTIATE_TEST_SUITE_P(
    Zones, LocalTime,
    ::testing::Values(
        ZoneCases{"America/New_York",
                  {
                      {2010, 7, 15, 12, 0, 0, "2010-07-15 12:00:00", -4 * 3600},
                      {2038, 7, 1, 12, 0, 0, "2038-07-01 12:00:00", -4 * 3600},
                      {2038, 1, 19, 12, 0, 0, "2038-01-19 12:00:00", -5 * 3600},
                      {2100, 8, 1, 0, 0, 0, "2100-08-01 00:00:00", -4 * 3600},
                      {1800, 1, 1, 0, 0, 0, "1800-01-01 00:00:00", -(4 * 3600 + 56 * 60 + 2)},
                      {1883, 11, 18, 11, 0, 0, "1883-11-18 11:00:00", -(4 * 3600 + 56 * 60 + 2)},
                      {1883, 11, 18, 13, 0, 0, "1883-11-18 13:00:00", -5 * 3600},
                      {2010, 3, 14, 2, 30, 0, "2010-03-14 03:30:00", -4 * 3600},  // skipped
                      {2010, 11, 7, 1, 30, 0, "2010-11-07 01:30:00", -4 * 3600},  // twice
                      {2010, 11, 7, 2, 0, 0, "2010-11-07 02:00:00", -5 * 3600},
                  }},
        ZoneCases{"Europe/Berlin",
                  {
                      {2040, 7, 1, 12, 0, 0, "2040-07-01 12:00:00", 2 * 3600},
                      {1850, 6, 1, 12, 0, 0, "1850-06-01 12:00:00", 53 * 60 + 28},
                      {2010, 3, 28, 2, 30, 0, "2010-03-28 03:30:00", 2 * 3600},   // skipped
                      {2010, 10, 31, 2, 30, 0, "2010-10-31 02:30:00", 2 * 3600},  // twice
                      {2010, 10, 31, 3, 0, 0, "2010-10-31 03:00:00", 1 * 3600},
                  }},
        ZoneCases{"Australia/Lord_Howe",
                  {
                      {2038, 7, 1, 12, 0, 0, "2038-07-01 12:00:00", 10 * 3600 + 1800},
                      {2039, 1, 15, 12, 0, 0, "2039-01-15 12:00:00", 11 * 3600},
                      {1890, 1, 1, 0, 0, 0, "1890-01-01 00:00:00", 10 * 3600 + 36 * 60 + 20},
                      {2010, 10, 3, 2, 15, 0, "2010-10-03 02:45:00", 11 * 3600},  // skipped
                      {2011, 4, 3, 1, 45, 0, "2011-04-03 01:45:00", 11 * 3600},   // twice
                  }}),
    [](const ::testing::TestParamInfo<ZoneCases>& info) {
        // Names of parameterised tests may hold only letters, digits and underscores, so
        // America/New_York becomes America_New_York. The cast to unsigned char matters because
        // `isalnum` is undefined for negative values.
        std::string name = info.param.zone;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
