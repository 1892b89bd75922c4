// The built-in "Date": its fields as the properties "Year" to "Second", any of which a test can
// make unreadable, and "DateValue", through which a date handed over as a variant answers itself.
#include "internal.h"

#include <cstring>

namespace hostrt {
namespace {

struct DateState final : StateOfKind<DateState>
{
    int32_t fields[6] = {};  // Year, Month, Day, Hour, Minute, Second
    std::string failing;     // the property that cannot be read
};

constexpr const char* kDateFields[6] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};

void construct(Object* obj)
{
    if (!obj->state) obj->state = new DateState;
}

template <int I>
bool getField(Object* obj, PropValue& out)
{
    auto* st = stateOf<DateState>(obj);
    if (!st || sameName(st->failing, kDateFields[I])) return false;
    out = intValue(st->fields[I]);
    return true;
}

template <int I>
bool setField(Object* obj, const PropValue& v)
{
    auto* st = stateOf<DateState>(obj);
    if (!st || v.kind == PropValue::Kind::String || v.kind == PropValue::Kind::Object) return false;
    st->fields[I] = static_cast<int32_t>(v.i);
    return true;
}

bool getDateValue(Object* obj, PropValue& out)
{
    out = objectValue(obj);
    return true;
}

struct Classes
{
    Classes()
    {
        ClassInfo* date = builtInClass("Date");
        date->constructor = &construct;
        addProperty(date, "Year", "Integer", &getField<0>, &setField<0>);
        addProperty(date, "Month", "Integer", &getField<1>, &setField<1>);
        addProperty(date, "Day", "Integer", &getField<2>, &setField<2>);
        addProperty(date, "Hour", "Integer", &getField<3>, &setField<3>);
        addProperty(date, "Minute", "Integer", &getField<4>, &setField<4>);
        addProperty(date, "Second", "Integer", &getField<5>, &setField<5>);
        addProperty(date, "DateValue", "Date", &getDateValue);
    }
} const classes;

}  // namespace

Ref makeDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             std::string_view failingProperty)
{
    auto* st = new DateState;
    int32_t values[6] = {year, month, day, hour, minute, second};
    std::memcpy(st->fields, values, sizeof values);
    st->failing = std::string(failingProperty);
    return Ref::adopt(newBuiltIn("Date", st));
}

}  // namespace hostrt
