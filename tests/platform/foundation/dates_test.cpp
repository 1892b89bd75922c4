// Dates: NSCalendarDate normalises fields out of range, converts between zones, and reports its
// fields; NSTimeZone's fixed and local zones.
#include <cstdlib>
#include <ctime>
#include <functional>

#include "fixture.h"

namespace {

class Dates : public FoundationTest
{
  protected:
    id zone(int seconds)
    {
        return send<id>("NSTimeZone"_cls, "timeZoneForSecondsFromGMT:"_sel, NSInteger(seconds));
    }
    id date(int y, int mo, int d, int h, int mi, int s, id z)
    {
        return send<id>("NSCalendarDate"_cls,
                        "dateWithYear:month:day:hour:minute:second:timeZone:"_sel, NSInteger(y),
                        NSUInteger(mo), NSUInteger(d), NSUInteger(h), NSUInteger(mi), NSUInteger(s),
                        z);
    }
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

struct Normalised
{
    int y, mo, d, h, mi, s;
    const char* expected;
};

TEST_F(Dates, FieldsOutOfRangeCarryIntoTheNextField)
{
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
    id gmt = zone(0);
    for (const Normalised& c : cases)
        EXPECT_EQ(fields(date(c.y, c.mo, c.d, c.h, c.mi, c.s, gmt)), c.expected)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
}

TEST_F(Dates, TheZoneOffsetSetsTheInstant)
{
    id utc = date(2001, 1, 1, 0, 0, 0, zone(0));
    EXPECT_EQ(send<double>(utc, "timeIntervalSince1970"_sel), 978307200.0);
    EXPECT_EQ(send<double>(utc, "timeIntervalSinceReferenceDate"_sel), 0.0);
    id paris = date(2001, 1, 1, 0, 0, 0, zone(3600));
    EXPECT_EQ(send<double>(paris, "timeIntervalSince1970"_sel), 978307200.0 - 3600);
    EXPECT_EQ(describeObject(paris), "2001-01-01 00:00:00 +0100");
    EXPECT_EQ(send<NSInteger>(utc, "dayOfWeek"_sel), 1) << "2001-01-01 was a Monday";
    EXPECT_EQ(CFGetTypeID(utc), CFDateGetTypeID());
    EXPECT_TRUE(send<BOOL>(utc, "isKindOfClass:"_sel, "NSDate"_cls));
}

TEST_F(Dates, FixedZonesAreNamedByTheirOffset)
{
    EXPECT_EQ(toStdString(send<NSString*>(zone(0), "name"_sel)), "GMT");
    EXPECT_EQ(toStdString(send<NSString*>(zone(3600), "name"_sel)), "GMT+0100");
    EXPECT_EQ(toStdString(send<NSString*>(zone(-19800), "name"_sel)), "GMT-0530");
    EXPECT_EQ(send<NSInteger>(zone(-19800), "secondsFromGMT"_sel), -19800);
    id named = send<id>("NSTimeZone"_cls, "timeZoneWithName:"_sel, NSStr("GMT+0200"));
    EXPECT_EQ(send<NSInteger>(named, "secondsFromGMT"_sel), 7200);
    EXPECT_EQ(send<id>("NSTimeZone"_cls, "timeZoneWithName:"_sel, NSStr("Mars/Olympus")), nullptr);
}

TEST_F(Dates, AnArgumentOfAnotherClassRaisesInsteadOfBeingReadAsADateOrZone)
{
    id text = NSStr("not a date");
    id day = date(2001, 1, 1, 0, 0, 0, zone(0));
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
    EXPECT_EQ(raisedBy([&] { CFDateGetAbsoluteTime((CFDateRef)text); }).second,
              "*** CFDateGetAbsoluteTime() called with an object that is not a date");
    for (const auto& [call, reason] : cases)
        EXPECT_EQ(raisedBy(call),
                  std::make_pair(std::string("NSInvalidArgumentException"), std::string(reason)));
}

TEST_F(Dates, TheLocalZoneFollowsTheMachinesRulesIncludingSummerTime)
{
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    id local = send<id>("NSTimeZone"_cls, "localTimeZone"_sel);
    EXPECT_EQ(local, send<id>("NSTimeZone"_cls, "defaultTimeZone"_sel));
    EXPECT_EQ(toStdString(send<NSString*>(local, "name"_sel)), "CET-1CEST,M3.5.0,M10.5.0/3");

    id winter = date(2010, 1, 15, 12, 0, 0, local);
    id summer = date(2010, 7, 15, 12, 0, 0, local);
    EXPECT_EQ(send<double>(winter, "timeIntervalSince1970"_sel), 1263553200.0);  // 11:00 GMT
    EXPECT_EQ(send<double>(summer, "timeIntervalSince1970"_sel), 1279188000.0);  // 10:00 GMT
    EXPECT_EQ(fields(summer), "2010-07-15 12:00:00");
    EXPECT_EQ(send<NSInteger>(local, "secondsFromGMTForDate:"_sel, summer), 7200);
}

}  // namespace
