// NSDate, NSCalendarDate and NSTimeZone, and the Core Foundation date calls. Dates are seconds
// since 2001-01-01 00:00:00 GMT; calendar fields use the proleptic Gregorian calendar. The
// machine's time zone comes from the C library (TZ or the system setting), fixed zones from
// their offset. This file is built with 64-bit time_t (see CMakeLists.txt), so the C library
// answers for every instant its zone database describes, not only those of 1901 to 2038.
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "internal.h"

static_assert(sizeof(time_t) == 8, "dates.cpp is built with -D_TIME_BITS=64");

namespace foundation {
namespace {

using namespace objc::literals;
using objc::send;

constexpr double kSince1970 = 978307200.0;

// Classes never go away: the class literals look each up by name once.
Class dateClass()
{
    return "NSDate"_cls;
}
Class timeZoneClass()
{
    return "NSTimeZone"_cls;
}

// Days since 1970-01-01 of a Gregorian date; month and day need not be in range.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Carry months into years first, so February 30 and month 13 land where they should.
    int64_t m0 = m - 1;
    int64_t carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);  // floor(m0 / 12)
    y += carry;
    m = m0 - carry * 12 + 1;
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (d - 1);
}

struct Civil
{
    int64_t year, month, day, hour, minute, second, weekday;
};

Civil civilFromSeconds(int64_t t)
{
    int64_t days = t >= 0 ? t / 86400 : -((86399 - t) / 86400);
    int64_t rest = t - days * 86400;
    Civil c{};
    c.weekday = ((days % 7) + 11) % 7;  // 1970-01-01 was a Thursday
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    c.day = doy - (153 * mp + 2) / 5 + 1;
    c.month = mp < 10 ? mp + 3 : mp - 9;
    c.year = yoe + era * 400 + (c.month <= 2);
    c.hour = rest / 3600;
    c.minute = rest / 60 % 60;
    c.second = rest % 60;
    return c;
}

std::string offsetText(int seconds, bool colonless = true)
{
    char b[16];
    int a = std::abs(seconds);
    std::snprintf(b, sizeof b, colonless ? "%c%02d%02d" : "%c%02d:%02d", seconds < 0 ? '-' : '+',
                  a / 3600, a / 60 % 60);
    return b;
}

std::string formatDate(double sinceReference, const TimeZoneObject* zone)
{
    double t1970 = sinceReference + kSince1970;
    int offset = zone ? zone->offsetAt(t1970) : 0;
    Civil c = civilFromSeconds(int64_t(std::floor(t1970)) + offset);
    char b[64];
    std::snprintf(b, sizeof b, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld ",
                  static_cast<long long>(c.year), static_cast<long long>(c.month),
                  static_cast<long long>(c.day), static_cast<long long>(c.hour),
                  static_cast<long long>(c.minute), static_cast<long long>(c.second));
    return b + offsetText(offset);
}

std::string systemZoneName()
{
    if (const char* tz = std::getenv("TZ"); tz && *tz) return tz[0] == ':' ? tz + 1 : tz;
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file && std::getline(file, name) && !name.empty()) return name;
    char link[512];
    ssize_t n = readlink("/etc/localtime", link, sizeof link - 1);
    if (n > 0) {
        std::string target(link, size_t(n));
        auto at = target.find("zoneinfo/");
        if (at != std::string::npos) return target.substr(at + 9);
    }
    return "GMT";
}

TimeZoneObject* systemZone()
{
    static TimeZoneObject* const zone = [] {
        auto* z = objc::create<TimeZoneObject>(timeZoneClass());
        z->system = true;
        z->name = systemZoneName();
        return static_cast<TimeZoneObject*>(immortal(z));
    }();
    return zone;
}

id fixedZone(int offset, std::string name)
{
    auto* z = objc::create<TimeZoneObject>(timeZoneClass());
    z->fixedOffset = offset;
    z->name = std::move(name);
    return objc_autorelease(z);
}

DateObject* makeDate(Class cls, double sinceReference, TimeZoneObject* zone)
{
    auto* d = objc::create<DateObject>(cls);
    d->sinceReference = sinceReference;
    d->zone = static_cast<TimeZoneObject*>(objc_retain(zone));
    return d;
}

// The date or zone an argument holds; anything else raises instead of being read as one.
DateObject* dateArgument(id self, SEL op, NSDate* date)
{
    if (!date) raiseInvalidArgument(methodLabel(self, op) + ": nil argument");
    if (!isKind(date, dateClass()))
        raiseInvalidArgument(methodLabel(self, op) + ": " + object_getClassName(date) +
                             " is not an NSDate");
    return static_cast<DateObject*>(static_cast<id>(date));
}

TimeZoneObject* zoneArgument(id self, SEL op, NSTimeZone* zone)
{
    if (zone && !isKind(zone, timeZoneClass()))
        raiseInvalidArgument(methodLabel(self, op) + ": " + object_getClassName(zone) +
                             " is not an NSTimeZone");
    return static_cast<TimeZoneObject*>(static_cast<id>(zone));
}

double now()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return double(tv.tv_sec) + tv.tv_usec / 1e6 - kSince1970;
}

// ---------------------------------------------------------------------------------------------
// NSTimeZone.

id defaultTimeZone(Class, SEL)
{
    return systemZone();
}

id timeZoneForSecondsFromGMT(Class, SEL, NSInteger seconds)
{
    return fixedZone(seconds, seconds ? "GMT" + offsetText(seconds) : "GMT");
}

id timeZoneWithName(Class, SEL, NSString* name)
{
    std::string n = toStdString(name);
    if (n == "GMT" || n == "UTC") return fixedZone(0, n);
    if (n.size() == 8 && n.compare(0, 3, "GMT") == 0 && (n[3] == '+' || n[3] == '-')) {
        int h = std::atoi(n.substr(4, 2).c_str()), m = std::atoi(n.substr(6, 2).c_str());
        int offset = (h * 3600 + m * 60) * (n[3] == '-' ? -1 : 1);
        return fixedZone(offset, n);
    }
    if (n == systemZone()->name) return systemZone();
    return nullptr;  // other zones are not known to this Foundation
}

id zoneName(TimeZoneObject* self, SEL)
{
    return NSStr(self->name);
}

NSInteger secondsFromGMT(TimeZoneObject* self, SEL)
{
    return self->offsetAt(now() + kSince1970);
}

NSInteger secondsFromGMTForDate(TimeZoneObject* self, SEL op, NSDate* date)
{
    double t = date ? dateArgument(self, op, date)->sinceReference : now();
    return self->offsetAt(t + kSince1970);
}

BOOL zoneIsEqual(TimeZoneObject* self, SEL, id other)
{
    if (!other || !isKind(other, timeZoneClass())) return NO;
    auto* o = static_cast<TimeZoneObject*>(other);
    return o->name == self->name && o->system == self->system && o->fixedOffset == self->fixedOffset
               ? YES
               : NO;
}

id zoneDescription(TimeZoneObject* self, SEL)
{
    return NSStr(self->name + " offset " + std::to_string(self->offsetAt(now() + kSince1970)));
}

// ---------------------------------------------------------------------------------------------
// NSDate.

id date(Class self, SEL)
{
    return objc_autorelease(makeDate(self, now(), nullptr));
}

id dateWithTimeIntervalSince1970(Class self, SEL, NSTimeInterval t)
{
    return objc_autorelease(makeDate(self, t - kSince1970, nullptr));
}

id dateWithTimeIntervalSinceReferenceDate(Class self, SEL, NSTimeInterval t)
{
    return objc_autorelease(makeDate(self, t, nullptr));
}

NSTimeInterval timeIntervalSince1970(DateObject* self, SEL)
{
    return self->sinceReference + kSince1970;
}

NSTimeInterval timeIntervalSinceReferenceDate(DateObject* self, SEL)
{
    return self->sinceReference;
}

NSTimeInterval timeIntervalSinceDate(DateObject* self, SEL op, NSDate* other)
{
    return self->sinceReference - dateArgument(self, op, other)->sinceReference;
}

BOOL dateIsEqual(DateObject* self, SEL, id other)
{
    if (!other || !isKind(other, dateClass())) return NO;
    return static_cast<DateObject*>(other)->sinceReference == self->sinceReference ? YES : NO;
}

NSUInteger dateHash(DateObject* self, SEL)
{
    return NSUInteger(int64_t(self->sinceReference));
}

NSInteger dateCompare(DateObject* self, SEL op, NSDate* other)
{
    double d = timeIntervalSinceDate(self, op, other);
    return d < 0 ? NSOrderedAscending : d > 0 ? NSOrderedDescending : NSOrderedSame;
}

id dateDescription(DateObject* self, SEL)
{
    return NSStr(formatDate(self->sinceReference, nullptr));
}

// ---------------------------------------------------------------------------------------------
// NSCalendarDate.

// The instant at which the zone's clocks show `wall` (local clock seconds since 1970). A time
// the clocks skip (the gap when summer time starts) moves forward by the length of the gap; a
// time they show twice (the overlap when it ends) is the first, earlier instant. Offsets in
// force a day either side of the instant bound every change near it.
int64_t instantShowing(const TimeZoneObject* zone, int64_t wall)
{
    int before = zone->offsetAt(double(wall - 86400));
    int after = zone->offsetAt(double(wall + 86400));
    int64_t early = wall - before, late = wall - after;
    bool earlyShowsWall = zone->offsetAt(double(early)) == before;
    bool lateShowsWall = zone->offsetAt(double(late)) == after;
    if (earlyShowsWall && lateShowsWall) return std::min(early, late);
    if (lateShowsWall) return late;
    return early;  // also the gap: read with the offset before it, it shows wall + the gap after
}

// Fields out of their ranges carry into the next larger one (second 60 is the next minute,
// February 30 is March 2 or 1). The unsigned fields are read as the signed values they carry, so
// a day of 0 is the last day of the month before.
id dateWithFields(Class self, SEL op, NSInteger year, NSUInteger month, NSUInteger day,
                  NSUInteger hour, NSUInteger minute, NSUInteger second, NSTimeZone* zone)
{
    TimeZoneObject* z = zone ? zoneArgument(self, op, zone) : systemZone();
    int64_t days = daysFromCivil(year, int32_t(month), int32_t(day));
    int64_t wall = days * 86400 + int64_t(int32_t(hour)) * 3600 + int64_t(int32_t(minute)) * 60 +
                   int64_t(int32_t(second));
    return objc_autorelease(makeDate(self, double(instantShowing(z, wall)) - kSince1970, z));
}

Civil fieldsOf(DateObject* d)
{
    double t1970 = d->sinceReference + kSince1970;
    int offset = d->zone ? d->zone->offsetAt(t1970) : systemZone()->offsetAt(t1970);
    return civilFromSeconds(int64_t(std::floor(t1970)) + offset);
}

NSInteger yearOfCommonEra(DateObject* self, SEL)
{
    return NSInteger(fieldsOf(self).year);
}
NSInteger monthOfYear(DateObject* self, SEL)
{
    return NSInteger(fieldsOf(self).month);
}
NSInteger dayOfMonth(DateObject* self, SEL)
{
    return NSInteger(fieldsOf(self).day);
}
NSInteger hourOfDay(DateObject* self, SEL)
{
    return NSInteger(fieldsOf(self).hour);
}
NSInteger minuteOfHour(DateObject* self, SEL)
{
    return NSInteger(fieldsOf(self).minute);
}
NSInteger secondOfMinute(DateObject* self, SEL)
{
    return NSInteger(fieldsOf(self).second);
}
NSInteger dayOfWeek(DateObject* self, SEL)
{
    return NSInteger(fieldsOf(self).weekday);
}
id calendarZone(DateObject* self, SEL)
{
    return self->zone ? self->zone : systemZone();
}

id calendarDescription(DateObject* self, SEL)
{
    return NSStr(formatDate(self->sinceReference, self->zone ? self->zone : systemZone()));
}

}  // namespace

int TimeZoneObject::offsetAt(double secondsSince1970) const
{
    if (!system) return fixedOffset;
    // Local mean time before the zone's first change, its footer rule after the last. Beyond
    // some ten million years either way localtime's year overflows; those take the offset there.
    constexpr double kReach = 3e14;
    time_t t = time_t(std::floor(std::fmax(std::fmin(secondsSince1970, kReach), -kReach)));
    tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return int(local.tm_gmtoff);
}

DateObject::~DateObject()
{
    objc_release(zone);
}

void installDates()
{
    Class root = classNamed("NSObject");
    Class zone = objc_allocateClassPair(root, "NSTimeZone", 0);
    objc::setInstanceType<TimeZoneObject>(zone);
    objc_registerClassPair(zone);
    objc::addClassMethod<&defaultTimeZone>(zone, "defaultTimeZone");
    objc::addClassMethod<&defaultTimeZone>(zone, "localTimeZone");
    objc::addClassMethod<&defaultTimeZone>(zone, "systemTimeZone");
    objc::addClassMethod<&timeZoneForSecondsFromGMT>(zone, "timeZoneForSecondsFromGMT:");
    objc::addClassMethod<&timeZoneWithName>(zone, "timeZoneWithName:");
    objc::addMethod<&retainedSelf>(zone, "copyWithZone:");
    objc::addMethod<&zoneName>(zone, "name");
    objc::addMethod<&secondsFromGMT>(zone, "secondsFromGMT");
    objc::addMethod<&secondsFromGMTForDate>(zone, "secondsFromGMTForDate:");
    objc::addMethod<&zoneIsEqual>(zone, "isEqual:");
    objc::addMethod<&zoneDescription>(zone, "description");

    Class dt = objc_allocateClassPair(root, "NSDate", 0);
    objc::setInstanceType<DateObject>(dt);
    objc_registerClassPair(dt);
    objc::addClassMethod<&date>(dt, "date");
    objc::addClassMethod<&dateWithTimeIntervalSince1970>(dt, "dateWithTimeIntervalSince1970:");
    objc::addClassMethod<&dateWithTimeIntervalSinceReferenceDate>(
        dt, "dateWithTimeIntervalSinceReferenceDate:");
    objc::addMethod<&retainedSelf>(dt, "copyWithZone:");
    objc::addMethod<&timeIntervalSince1970>(dt, "timeIntervalSince1970");
    objc::addMethod<&timeIntervalSinceReferenceDate>(dt, "timeIntervalSinceReferenceDate");
    objc::addMethod<&timeIntervalSinceDate>(dt, "timeIntervalSinceDate:");
    objc::addMethod<&dateIsEqual>(dt, "isEqual:");
    objc::addMethod<&dateIsEqual>(dt, "isEqualToDate:");
    objc::addMethod<&dateHash>(dt, "hash");
    objc::addMethod<&dateCompare>(dt, "compare:");
    objc::addMethod<&dateDescription>(dt, "description");

    Class cal = objc_allocateClassPair(dt, "NSCalendarDate", 0);
    objc_registerClassPair(cal);
    objc::addClassMethod<&dateWithFields>(cal,
                                          "dateWithYear:month:day:hour:minute:second:timeZone:");
    objc::addMethod<&yearOfCommonEra>(cal, "yearOfCommonEra");
    objc::addMethod<&monthOfYear>(cal, "monthOfYear");
    objc::addMethod<&dayOfMonth>(cal, "dayOfMonth");
    objc::addMethod<&hourOfDay>(cal, "hourOfDay");
    objc::addMethod<&minuteOfHour>(cal, "minuteOfHour");
    objc::addMethod<&secondOfMinute>(cal, "secondOfMinute");
    objc::addMethod<&dayOfWeek>(cal, "dayOfWeek");
    objc::addMethod<&calendarZone>(cal, "timeZone");
    objc::addMethod<&calendarDescription>(cal, "description");
}

}  // namespace foundation

using namespace foundation;

extern "C" {

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void)
{
    return now();
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at)
{
    return makeDate(dateClass(), at, nullptr);
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date)
{
    checkedObject(date, dateClass(), "CFDateGetAbsoluteTime", "a date");
    return static_cast<const DateObject*>(date)->sinceReference;
}

}  // extern "C"
