// Host call sites: values to the host's call layer and back, the trace, and exceptions.
#include "host.h"

#include <Foundation/Foundation.h>
#include <objc/runtime.h>

#include "interp.h"

namespace hostlang {

namespace {

using namespace objc::literals;

// No arguments give no parentheses at all, so a trace line shows such a call like a property read.
std::string argList(const std::vector<Value>& args)
{
    if (args.empty()) return "";
    std::string s = "(";
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? ", " : "") + describe(args[i]);
    return s + ")";
}

// A nil string, or one without a UTF-8 form, becomes empty text; building a std::string from a
// null pointer would be undefined.
std::string utf8(id string)
{
    if (!string) return "";
    const char* s = objc::send<const char*>(string, "UTF8String"_sel);
    return s ? s : "";
}

// Copies the texts out of the exception, so the result does not depend on the Objective-C object.
// One that is no NSException may have no name, and its class name then stands in.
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
    // Callers create the recording after the receiver is checked and, except in store, after the
    // arguments are converted, so that it covers little beyond the call itself. The destructor
    // stops it even when finish throws.
    explicit CocoaRecording(Interp& in) : in(in)
    {
        if (in.options.traceCocoa) objc::trace::start();
    }
    ~CocoaRecording() { objc::trace::stop(); }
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

// The common end of a host call: it writes the trace, then throws or returns the result. `what` is
// a function so that its text is built only when a trace is wanted, and `failure` is the exception
// class for a call the host could not make.
template <class What>
Value finish(Interp& in, hostrt::CallResult& r, CocoaRecording& rec, const What& what,
             const char* failure)
{
    // Written before anything is thrown, so failed calls appear in the trace as well. The Cocoa
    // messages are printed inside this block and so need the plain trace to be on too.
    if (in.options.trace) {
        in.err << "trace: " << in.line << ": " << what();
        if (r.method) in.err << " [" << r.method->text << "]";
        if (!r.called || !r.error.empty())
            in.err << " -> failed: " << r.error;
        else if (r.cocoaException) {
            CocoaEscape c = escape(*r.cocoaException, in.line);
            in.err << " -> Cocoa exception " << c.name << ": " << c.reason;
        } else if (r.exception)
            in.err << " -> raised " << r.exception->className << ": " << r.exception->message;
        else if (r.value.isNil() && r.method && r.method->decl.resultType.empty())
            in.err << " -> done";
        else
            in.err << " -> " << describe(fromHost(r.value, r.owned));
        in.err << "\n";
        rec.print();
    }
    // A Cocoa exception comes first and leaves as a CocoaEscape, not as a Raised that carries a
    // host exception object.
    if (r.cocoaException) throw escape(*r.cocoaException, in.line);
    if (r.exception) throw Raised{r.exception->object, in.line};
    if (!r.called || !r.error.empty()) raise(failure, r.error, in.line);
    return fromHost(r.value, r.owned);
}

// What is made for the arguments, such as strings, is owned by `keep`, which must live until the
// host call has returned.
std::vector<hostrt::Value> hostArgs(const std::vector<Value>& args, std::vector<hostrt::Ref>& keep)
{
    std::vector<hostrt::Value> out;
    out.reserve(args.size());
    for (const Value& a : args)
        out.push_back(toHost(a, keep));
    return out;
}

// Nil gets an exception class of its own, apart from other values that have no members. The
// pointer returned is borrowed from the receiver.
hostrt::Object* receiverObject(Interp& in, const Value& receiver, const std::string& name)
{
    if (receiver.kind == Kind::Null)
        raise(exc::kNilObject, "Nil has no member \"" + name + "\"", in.line);
    if (receiver.kind != Kind::Object)
        raise(exc::kTypeMismatch, describe(receiver) + " has no member \"" + name + "\"", in.line);
    return receiver.obj();
}

[[noreturn]] void noMember(Interp& in, const hostrt::ClassInfo* cls, const std::string& name)
{
    raise(exc::kUnsupported, cls->name + " has no member \"" + name + "\"", in.line);
}

const hostrt::ClassInfo* exceptionClass()
{
    // Looked up on first use and kept for the rest of the process.
    static const hostrt::ClassInfo* cls = hostrt::findClass(exc::kRuntime);
    return cls;
}

}  // namespace

// A property is read only when the call has no arguments and the class has one of that name;
// everything else is a method call. Their failures differ: kRuntime for a property, kTypeMismatch
// for a method.
Value HostCall::instance(Interp& in, const Value& receiver, const std::string& name,
                         const std::vector<Value>& args, bool propertyFirst)
{
    hostrt::Object* o = receiverObject(in, receiver, name);
    auto what = [&] { return o->cls->name + "." + name + argList(args); };
    if (propertyFirst && args.empty() && hostrt::findProperty(o->cls, name)) {
        CocoaRecording rec(in);
        hostrt::CallResult r = hostrt::readProperty(receiver.ref, name);
        return finish(
            in, r, rec, [&] { return o->cls->name + "." + name; }, exc::kRuntime);
    }
    // Checked beforehand so that an unknown name raises kUnsupported, while a known method whose
    // arguments do not fit raises kTypeMismatch through finish.
    if (hostrt::findMethods(o->cls, name).empty()) noMember(in, o->cls, name);
    std::vector<hostrt::Ref> keep;
    std::vector<hostrt::Value> hargs = hostArgs(args, keep);
    CocoaRecording rec(in);
    hostrt::CallResult r = hostrt::call(o, name, std::move(hargs));
    return finish(in, r, rec, what, exc::kTypeMismatch);
}

Value HostCall::shared(Interp& in, const hostrt::ClassInfo* cls, const std::string& name,
                       const std::vector<Value>& args)
{
    // Superclasses are searched too, so an inherited shared method passes the check.
    bool found = false;
    for (const hostrt::ClassInfo* c = cls; c && !found; c = c->superclass)
        for (const hostrt::MethodInfo& m : c->sharedMethods)
            if (hostrt::sameName(m.decl.name, name)) found = true;
    if (!found) noMember(in, cls, name);
    std::vector<hostrt::Ref> keep;
    std::vector<hostrt::Value> hargs = hostArgs(args, keep);
    CocoaRecording rec(in);
    hostrt::CallResult r = hostrt::callShared(cls->name, name, std::move(hargs));
    return finish(
        in, r, rec, [&] { return cls->name + "." + name + argList(args); }, exc::kTypeMismatch);
}

Value HostCall::make(Interp& in, const hostrt::ClassInfo* cls, const std::vector<Value>& args)
{
    // The host's own exception classes take an optional message and error number.
    if (cls->builtIn && hostrt::isSubclass(cls, exceptionClass())) {
        // At most two arguments are allowed, a string and then an integer, as in New of such a
        // class with ("Disk full", 28).
        if (args.size() > 2 || (args.size() > 0 && args[0].kind != Kind::String) ||
            (args.size() > 1 && !args[1].isInteger()))
            raise(exc::kTypeMismatch,
                  "New " + cls->name + " takes a message and an error number, not " + argList(args),
                  in.line);
        hostrt::Ref e = hostrt::newInstance(cls->name);
        // The string is held in a variable of its own because p only refers to it, and it must
        // last until Message is set.
        hostrt::Ref text = hostrt::makeString(args.empty() ? "" : args[0].s);
        hostrt::PropValue p;
        p.kind = hostrt::PropValue::Kind::String;
        p.s = text.string();
        if (!args.empty()) hostrt::setProperty(e.object(), "Message", p);
        // Clears the string kind and pointer before the same variable carries the number, which is
        // 0 when none was given.
        p = {};
        p.i = args.size() > 1 ? args[1].i : 0;
        hostrt::setProperty(e.object(), "ErrorNumber", p);
        return Value::object(std::move(e));
    }
    std::vector<hostrt::Ref> keep;
    std::vector<hostrt::Value> hargs = hostArgs(args, keep);
    CocoaRecording rec(in);
    hostrt::CallResult r = hostrt::newObject(cls->name, std::move(hargs));
    return finish(
        in, r, rec, [&] { return "New " + cls->name + argList(args); }, exc::kTypeMismatch);
}

// Tries three forms: a property, a method with a setter that takes no other parameters, and, when
// there are arguments, a method that takes the value last.
void HostCall::store(Interp& in, const Value& receiver, const std::string& name,
                     const std::vector<Value>& args, const Value& value)
{
    hostrt::Object* o = receiverObject(in, receiver, name);
    std::vector<hostrt::Ref> keep;
    CocoaRecording rec(in);
    hostrt::CallResult r;
    if (args.empty() && hostrt::findProperty(o->cls, name)) {
        r = hostrt::writeProperty(receiver.ref, name, toHost(value, keep));
    } else if (args.empty()) {
        bool setter = false;
        // One suitable overload among those of the name is enough.
        for (const hostrt::MethodInfo* m : hostrt::findMethods(o->cls, name))
            setter = setter || (m->setter && m->decl.params.empty());
        if (!setter) noMember(in, o->cls, name);
        r = hostrt::assign(receiver.ref, name, toHost(value, keep));
    } else {
        if (hostrt::findMethods(o->cls, name).empty()) noMember(in, o->cls, name);
        std::vector<Value> all = args;
        // obj.Cell(2) = 7 is called as Cell(2, 7).
        all.push_back(value);
        r = hostrt::call(o, name, hostArgs(all, keep));
    }
    // The result is dropped; finish is called for its trace and its exceptions.
    finish(
        in, r, rec,
        [&] { return o->cls->name + "." + name + argList(args) + " = " + describe(value); },
        exc::kTypeMismatch);
}

}  // namespace hostlang
