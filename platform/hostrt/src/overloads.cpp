// Choosing the overload. The host finds the methods of a name, keeps those the arguments fit,
// and picks the one they fit best (an exact class before a superclass before a variant; an
// exact number type before a conversion); missing arguments take their declared defaults.
#include "calling.h"

#include <algorithm>

namespace hostrt {
namespace {

// How well a value fits a parameter: 0 not at all; 30 exactly; 20 a wider number; 20 less the
// distance for a superclass; 10 a number conversion or any object; 5 a variant or an untyped nil.

constexpr int kExact = 30, kNear = 20, kConversion = 10, kLoose = 5;

int classDistance(const ClassInfo* cls, const ClassInfo* ancestor)
{
    int d = 0;
    for (; cls; cls = cls->superclass, ++d)
        if (cls == ancestor) return d;
    return -1;
}

int classFit(const ClassInfo* cls, const ClassInfo* ancestor)
{
    int d = classDistance(cls, ancestor);
    return d < 0 ? 0 : d == 0 ? kExact : std::max(kNear - d, kConversion + 1);
}

int numberFit(CType exact, CType near, CType t)
{
    return t == exact ? kExact : t == near ? kNear : isNumber(t) ? kConversion : 0;
}

}  // namespace

int fit(const Value& v, const HostType& t)
{
    using K = Value::Kind;
    if (t.c == CType::Variant) return kLoose;
    switch (v.kind()) {
        case K::None: {
            if (!isPointer(t.c)) return 0;
            bool isString = sameName(v.staticType(), "string");
            if (v.staticType().empty()) return kLoose;
            if (t.c == CType::String) return isString ? kExact : 0;
            if (t.c == CType::AnyObject) return isString ? 0 : kConversion;
            return classFit(findClass(v.staticType()), t.cls);
        }
        case K::Integer:
            return numberFit(CType::Int32, CType::Int64, t.c);
        case K::Int64:
            return numberFit(CType::Int64, CType::Int32, t.c);
        case K::Double:
            return numberFit(CType::Double, CType::Single, t.c);
        case K::Single:
            return numberFit(CType::Single, CType::Double, t.c);
        case K::Boolean:
            return t.c == CType::Boolean ? kExact : 0;
        case K::String:
            return t.c == CType::String ? kExact : 0;
        case K::Object:
            if (t.c == CType::AnyObject) return kConversion;
            return t.c == CType::Class ? classFit(v.object()->cls, t.cls) : 0;
    }
    return 0;
}

namespace {

std::string describeArgs(std::span<const Value> args)
{
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + args[i].describe();
    return s + ")";
}

// Scores the fit of the arguments, with the defaults of those left out; -1 when they do not fit.
int score(const MethodInfo& m, std::span<const Value> given, std::vector<Ref>& keep,
          std::string& error)
{
    PreparedMethod& pm = prepared(m);
    if (given.size() > pm.params.size()) return -1;
    int total = 0;
    for (size_t i = 0; i < pm.params.size(); ++i) {
        PreparedParam& param = pm.params[i];
        Value def;
        if (i >= given.size()) {
            if (!param.hasDefault) return -1;
            if (!param.def.usable) {
                error = "cannot use the default \"" + m.decl.params[i].defaultText + "\" of \"" +
                        m.text + "\"";
                return -1;
            }
            def = defaultArgument(param.def, keep);
        }
        refresh(param.type);
        int f = fit(i < given.size() ? given[i] : def, param.type);
        if (f == 0) return -1;
        total += i < given.size() ? f : 0;
    }
    return total;
}

}  // namespace

Choice choose(const std::vector<const MethodInfo*>& candidates, std::string_view name,
              std::span<const Value> given)
{
    Choice c;
    if (candidates.empty()) {
        c.error = "no method \"" + std::string(name) + "\"";
        return c;
    }
    for (size_t i = 0; i < given.size(); ++i)
        if ((given[i].object() && !isLive(given[i].object())) ||
            (given[i].string() && !isLiveString(given[i].string()))) {
            c.error = "argument " + std::to_string(i + 1) + " is not a living host value";
            return c;
        }
    std::vector<Ref> keep;  // strings made for defaults
    int best = -1;
    std::vector<const MethodInfo*> tied;
    for (const MethodInfo* m : candidates) {
        std::string why;
        int s = score(*m, given, keep, why);
        if (!why.empty()) c.error = why;
        if (s < 0 || s < best) continue;
        if (s > best) {
            best = s;
            tied.clear();
            c.method = m;
        }
        tied.push_back(m);
    }
    if (tied.size() > 1) {
        c.error = "ambiguous call " + std::string(name) + describeArgs(given) + ":";
        for (const MethodInfo* m : tied)
            c.error += " \"" + m->text + "\"";
        c.method = nullptr;
        return c;
    }
    if (!c.method && c.error.empty()) {
        c.error = "no overload of \"" + std::string(name) + "\" fits " + describeArgs(given) + ":";
        for (const MethodInfo* m : candidates)
            c.error += " \"" + m->text + "\"";
    }
    return c;
}

std::vector<const MethodInfo*> candidates(const ClassInfo* cls, std::string_view name,
                                          const std::optional<Declaration>& exact, bool shared)
{
    std::vector<const MethodInfo*> out;
    for (; cls; cls = cls->superclass)
        for (const MethodInfo& m : shared ? cls->sharedMethods : cls->methods)
            if (exact ? sameSignature(m.decl, *exact) : sameName(m.decl.name, name))
                out.push_back(&m);
    return out;
}

}  // namespace hostrt
