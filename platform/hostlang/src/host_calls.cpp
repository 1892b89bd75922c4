// The program's calls of the host: values to the host's call layer and back, the trace, and
// exceptions.
#include "host_calls.h"

#include <Foundation/Foundation.h>
#include <objc/runtime.h>
#include <objc/testing.h>

#include <algorithm>
#include <memory>

#include "interp.h"
#include "members.h"

namespace hostlang {

namespace {

using namespace objc::literals;

std::string argList(const std::vector<Value>& args)
{
    if (args.empty()) return "";
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + describe(args[i]);
    return s + ")";
}

std::string utf8(id string)
{
    if (!string) return "";
    const char* s = objc::send<const char*>(string, "UTF8String"_sel);
    return s ? s : "";
}

CocoaEscape escape(const objc::Exception& e, int line)
{
    CocoaEscape c;
    c.line = line;
    if (e.isNSException()) {
        c.name = utf8(objc::send<id>(e.object(), "name"_sel));
        c.reason = utf8(objc::send<id>(e.object(), "reason"_sel));
    } else {
        c.name = objc::runtimeExceptionName(e.object());
        c.reason = objc::runtimeExceptionReason(e.object());
        if (c.name.empty()) c.name = object_getClassName(e.object());
    }
    return c;
}

// The Cocoa messages of one call, recorded while the trace asks for them.
struct CocoaRecording
{
    explicit CocoaRecording(Interp& in) : in(in)
    {
        if (in.options.traceCocoa) objc::trace::start();
    }
    ~CocoaRecording()
    {
        if (in.options.traceCocoa) objc::trace::stop();
    }
    void print()
    {
        if (!in.options.traceCocoa) return;
        for (const objc::TraceRecord& r : objc::trace::records()) {
            in.err << "    " << (r.classSide ? '+' : '-') << '[' << r.receiverClass << ' '
                   << r.selector;
            for (size_t i = 0; i < r.args.size(); ++i)
                in.err << (i ? ", " : " ") << r.args[i];
            in.err << "]\n";
        }
    }
    Interp& in;
};

// What a call answered: a string never set reads as "", as the host's strings do.
Value resultOf(const hostrt::CallResult& r)
{
    if (r.value.isNil()) {
        const std::string* type = r.property ? &r.property->type
                                  : r.method ? &r.method->decl.resultType
                                             : nullptr;
        if (type && hostrt::sameName(*type, "String")) return Value::string("");
    }
    return fromHost(r.value, r.owned);
}

// The trace line of a call, and the Cocoa messages it sent, when the trace asks for them.
template <class What>
void traceCall(Interp& in, const hostrt::CallResult& r, CocoaRecording& rec, const What& what)
{
    // A member the class does not have is no call: the program meets the exception only.
    if (!in.options.trace || r.noMember) return;
    in.err << "trace: " << in.line << ": " << what();
    if (r.method) in.err << " [" << r.method->text << "]";
    // Messages are written on the line with their control characters escaped, as strings are.
    if (!r.called || !r.error.empty())
        in.err << " -> failed: " << objc::escaped(r.error, false);
    else if (r.cocoaException) {
        CocoaEscape c = escape(*r.cocoaException, in.line);
        in.err << " -> Cocoa exception " << objc::escaped(c.name, false) << ": "
               << objc::escaped(c.reason, false);
    } else if (r.exception)
        in.err << " -> raised " << r.exception->className << ": "
               << objc::escaped(r.exception->message, false);
    else if (r.value.isNil() && r.method && r.method->decl.resultType.empty())
        in.err << " -> done";
    else
        in.err << " -> " << describe(resultOf(r));
    in.err << "\n";
    rec.print();
}

const hostrt::ClassInfo* exceptionClass()
{
    static const hostrt::ClassInfo* cls = hostrt::findClass(exc::kRuntime);
    return cls;
}

}  // namespace

void HostCaller::notAnObject(Interp& in, const Value& receiver, const std::string& name) const
{
    const std::string& what = receiverText.empty() ? std::string("the receiver") : receiverText;
    const std::string member =
        receiverText.empty() ? "\"" + name + "\"" : receiverText + "." + name;
    if (receiver.kind == Kind::Null)
        raise(exc::kNilObject, member + ": " + what + " is Nil", in.line);
    raise(exc::kTypeMismatch,
          member + ": " + what + " is " + describe(receiver) + ", which has no members", in.line);
}

Value HostCaller::outcome(Interp& in, const hostrt::CallResult& r, const hostrt::Object* receiver,
                          const std::string& name, bool reading)
{
    if (r.cocoaException) throw escape(*r.cocoaException, in.line);
    if (r.exception) throw Raised{r.exception->object, in.line};
    if (!r.called || !r.error.empty()) {
        if (r.noMember && receiver)
            raise(exc::kUnsupported,
                  hasMember(receiver->cls, name)
                      ? "\"" + name + "\" of " + receiver->cls->name + " cannot be assigned"
                      : noMemberMessage(receiver->cls, name),
                  in.line);
        raise(reading && r.property ? exc::kRuntime : exc::kTypeMismatch, r.error, in.line);
    }
    // A method without a result answers a plain nil.
    if (r.value.isNil() && r.method && r.method->decl.resultType.empty()) return Value();
    return resultOf(r);
}

std::span<const hostrt::Value> HostCaller::marshal(const std::vector<Value>& args,
                                                   const Value* extra)
{
    args_.clear();
    keep_.clear();
    for (const Value& a : args)
        args_.push_back(toHost(a, keep_));
    if (extra) args_.push_back(toHost(*extra, keep_));
    return args_;
}

Value HostCaller::instance(Interp& in, const Value& receiver, const std::string& name,
                           const std::vector<Value>& args, bool bare)
{
    receiverObject(in, receiver, name);
    // Vectors of its own: the caller's hold the arguments of the call that is being prepared.
    std::vector<hostrt::Ref> keep;
    std::vector<hostrt::Value> host;
    for (const Value& a : args)
        host.push_back(toHost(a, keep));
    return finishInstance(in, receiver.ref(), name, bare, host, args);
}

namespace {

// Whether the declared types fix the kind of every evaluation to a number or boolean.
bool isNumber(const Expr& a)
{
    switch (a.known) {
        case Kind::Integer:
        case Kind::Int64:
        case Kind::Single:
        case Kind::Double:
        case Kind::Boolean:
            return true;
        default:
            return false;
    }
}

// The host value of such an argument, straight from its typed evaluation, in `out`.
void evaluateNumber(Interp& in, Expr& a, hostrt::Value& out)
{
    switch (a.known) {
        case Kind::Integer:
            std::construct_at(&out, static_cast<int32_t>(a.evalInt(in)));
            return;
        case Kind::Int64:
            std::construct_at(&out, static_cast<int64_t>(a.evalInt(in)));
            return;
        case Kind::Single:
            std::construct_at(&out, static_cast<float>(a.evalDouble(in)));
            return;
        case Kind::Double:
            std::construct_at(&out, a.evalDouble(in));
            return;
        default:
            std::construct_at(&out, a.evalBool(in));
            return;
    }
}

}  // namespace

void HostCaller::lookAtArguments(Interp& in, Args& args)
{
    // A trace shows the arguments as values, so it evaluates them.
    if (in.tracing) {
        arguments_ = Arguments::Traced;
        return;
    }
    arguments_ = Arguments::Fixed;
    for (auto& a : args) {
        const hostrt::Value* v = a->fixedHostValue();
        if (!v) {
            fixedArgs_.clear();
            arguments_ =
                std::all_of(args.begin(), args.end(), [](const ExprPtr& e) { return isNumber(*e); })
                    ? Arguments::Numbers
                    : Arguments::Evaluated;
            return;
        }
        fixedArgs_.push_back(*v);
    }
}

hostrt::CallResult HostCaller::callNumbers(Interp& in, const Value& receiver,
                                           const std::string& name, Args& args, bool bare)
{
    // The arguments are in use until the call has returned; nothing is made for them.
    Busy inUse(busy_);
    args_.resize(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        evaluateNumber(in, *args[i], args_[i]);
    receiverObject(in, receiver, name);
    return instanceSite(name, bare)(receiver.ref(), args_);
}

hostrt::CallResult HostCaller::callEvaluated(Interp& in, const Value& receiver,
                                             const std::string& name, Args& args, bool bare)
{
    // The arguments and what was made for them are kept until the call has returned.
    ArgumentsInUse inUse(*this);
    args_.clear();
    for (auto& a : args)
        args_.push_back(a->hostValue(in, keep_));
    receiverObject(in, receiver, name);
    return instanceSite(name, bare)(receiver.ref(), args_);
}

Value HostCaller::instanceTraced(Interp& in, const Value& receiver, const std::string& name,
                                 Args& args, bool bare)
{
    // A nested evaluation of this place while its arguments are made (a recursive Function)
    // takes vectors of its own.
    if (busy_) {
        std::vector<Value> values;
        for (auto& a : args)
            values.push_back(a->eval(in));
        return instance(in, receiver, name, values, bare);
    }
    ArgumentsInUse inUse(*this);
    args_.clear();
    for (auto& a : args) {
        if (in.options.trace) {
            shown_.push_back(a->eval(in));
            args_.push_back(toHost(shown_.back(), keep_));
        } else {
            args_.push_back(a->hostValue(in, keep_));
        }
    }
    receiverObject(in, receiver, name);
    return finishInstance(in, receiver.ref(), name, bare, args_, shown_);
}

Value HostCaller::finishInstance(Interp& in, const hostrt::Ref& receiver, const std::string& name,
                                 bool bare, std::span<const hostrt::Value> args,
                                 const std::vector<Value>& shown)
{
    CocoaRecording rec(in);
    hostrt::CallResult r = instanceSite(name, bare)(receiver, args);
    traceCall(in, r, rec,
              [&] { return receiver.object()->cls->name + "." + name + argList(shown); });
    return outcome(in, r, receiver.object(), name, bare);
}

Value HostCaller::shared(Interp& in, const hostrt::ClassInfo* cls, const std::string& name,
                         const std::vector<Value>& args)
{
    if (!site_) site_.emplace(hostrt::CallSite::shared(cls->name, name));
    CocoaRecording rec(in);
    hostrt::CallResult r = (*site_)(nullptr, marshal(args, nullptr));
    keep_.clear();
    traceCall(in, r, rec, [&] { return cls->name + "." + name + argList(args); });
    return outcome(in, r, nullptr, name, false);
}

Value HostCaller::make(Interp& in, const hostrt::ClassInfo* cls, const std::vector<Value>& args)
{
    // The host's own exception classes take an optional message and error number.
    if (cls->builtIn && hostrt::isSubclass(cls, exceptionClass())) {
        Value e = Value::object(hostrt::newInstance(cls->name));
        construct(in, e, cls, args);
        return e;
    }
    if (!site_) site_.emplace(hostrt::CallSite::newObject(cls->name));
    CocoaRecording rec(in);
    hostrt::CallResult r = (*site_)(nullptr, marshal(args, nullptr));
    keep_.clear();
    traceCall(in, r, rec, [&] { return "New " + cls->name + argList(args); });
    return outcome(in, r, nullptr, "", false);
}

void HostCaller::construct(Interp& in, const Value& obj, const hostrt::ClassInfo* cls,
                           const std::vector<Value>& args)
{
    if (cls->builtIn && hostrt::isSubclass(cls, exceptionClass())) {
        if (args.size() > 2 || (args.size() > 0 && args[0].kind != Kind::String) ||
            (args.size() > 1 && !args[1].isInteger()))
            raise(exc::kTypeMismatch,
                  "New " + hostrt::className(obj.obj()) +
                      " takes a message and an error number, not " + argList(args),
                  in.line);
        hostrt::Ref text = hostrt::makeString(args.empty() ? std::string_view() : args[0].text());
        hostrt::PropValue p;
        p.kind = hostrt::PropValue::Kind::String;
        p.s = text.string();
        if (!args.empty()) hostrt::setProperty(obj.obj(), "Message", p);
        p = {};
        p.i = args.size() > 1 ? args[1].i : 0;
        hostrt::setProperty(obj.obj(), "ErrorNumber", p);
        return;
    }
    if (!site_) site_.emplace(hostrt::CallSite::constructor());
    CocoaRecording rec(in);
    hostrt::CallResult r = (*site_)(obj.ref(), marshal(args, nullptr));
    keep_.clear();
    traceCall(in, r, rec,
              [&] { return hostrt::className(obj.obj()) + ".Constructor" + argList(args); });
    outcome(in, r, obj.obj(), "Constructor", false);
}

void HostCaller::store(Interp& in, const Value& receiver, const std::string& name,
                       const std::vector<Value>& args, const Value& value)
{
    hostrt::Object* o = receiverObject(in, receiver, name);
    // receiver.name = value is a member written; receiver.name(args) = value calls the method
    // with the value as its last argument.
    hostrt::CallSite& s =
        site(args.empty() ? &hostrt::CallSite::memberWrite : &hostrt::CallSite::method, name);
    CocoaRecording rec(in);
    hostrt::CallResult r = s(o, marshal(args, &value));
    keep_.clear();
    traceCall(in, r, rec,
              [&] { return o->cls->name + "." + name + argList(args) + " = " + describe(value); });
    outcome(in, r, o, name, false);
}

}  // namespace hostlang
