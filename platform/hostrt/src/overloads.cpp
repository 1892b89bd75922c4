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

std::string describeArgs(const std::vector<Value>& args)
{
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + args[i].describe();
    return s + ")";
}

// Fills in the defaults and scores the fit; -1 when the arguments do not fit.
int score(const MethodInfo& m, const std::vector<Value>& given, std::vector<Value>& args,
          std::vector<Ref>& keep, std::string& error)
{
    const auto& params = m.decl.params;
    if (given.size() > params.size()) return -1;
    args = given;
    int total = 0;
    for (size_t i = 0; i < params.size(); ++i) {
        if (i >= given.size()) {
            Value def;
            if (!params[i].hasDefault) return -1;
            if (!defaultValue(params[i].defaultText, def, keep)) {
                error = "cannot use the default \"" + params[i].defaultText + "\" of \"" + m.text +
                        "\"";
                return -1;
            }
            args.push_back(def);
        }
        int f = fit(args[i], hostType(params[i].type));
        if (f == 0) return -1;
        total += i < given.size() ? f : 0;
    }
    return total;
}

}  // namespace

Choice choose(const std::vector<const MethodInfo*>& candidates, std::string_view name,
              const std::vector<Value>& given, std::vector<Ref>& keep)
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
    int best = -1;
    std::vector<const MethodInfo*> tied;
    for (const MethodInfo* m : candidates) {
        std::vector<Value> args;
        std::string why;
        int s = score(*m, given, args, keep, why);
        if (!why.empty()) c.error = why;
        if (s < 0 || s < best) continue;
        if (s > best) {
            best = s;
            tied.clear();
            c.method = m;
            c.args = std::move(args);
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

std::vector<const MethodInfo*> candidates(const ClassInfo* cls, std::string_view name, bool shared,
                                          std::string& error)
{
    std::vector<const MethodInfo*> out;
    std::optional<Declaration> exact;
    if (name.find('(') != std::string_view::npos || name.find(' ') != std::string_view::npos) {
        ParsedDeclaration p = parseDeclaration(name);
        if (!p) {
            error = p.error;
            return out;
        }
        exact = *p;
    }
    for (; cls; cls = cls->superclass)
        for (const MethodInfo& m : shared ? cls->sharedMethods : cls->methods)
            if (exact ? sameSignature(m.decl, *exact) : sameName(m.decl.name, name))
                out.push_back(&m);
    return out;
}

}  // namespace hostrt
