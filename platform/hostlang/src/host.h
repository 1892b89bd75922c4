// A call site of the host: one per place in the program that calls a host method, reads or
// writes a property, or makes an object. It keeps the host's prepared call sites (the overload
// chosen, the libffi interface prepared once per declaration) and what the member's name is in
// the receiver's class, looked up again only when that class changes. Every call ends in one
// outcome step, which turns the host exception a plugin raised into one the program meets, stops
// the program on a Cocoa exception that left the plugin, and turns a call the host could not
// make into the host exception of the right class; the trace, when asked for, is written first.
#pragma once

#include <hostrt/calls.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "value.h"

namespace hostlang {

struct Interp;
struct Expr;

class HostCall
{
  public:
    using Args = std::vector<std::unique_ptr<Expr>>;

    // receiver.name(args): an instance method (or a no-argument property read when
    // `propertyFirst` and the class has a property of that name). The arguments go straight
    // into host values, and the receiver (a variable read in place) is looked at once they are.
    Value instance(Interp& in, const Value& receiver, const std::string& name, Args& args,
                   bool propertyFirst)
    {
        if (!direct(in, args)) return instanceTraced(in, receiver, name, args, propertyFirst);
        Member m;
        hostrt::CallResult r = callDirect(in, receiver, name, args, propertyFirst, m);
        return answer(in, r, m);
    }
    // The same as a statement: the result is dropped.
    void perform(Interp& in, const Value& receiver, const std::string& name, Args& args,
                 bool propertyFirst)
    {
        if (!direct(in, args)) [[unlikely]] {
            instanceTraced(in, receiver, name, args, propertyFirst);
            return;
        }
        Member m;
        hostrt::CallResult r = callDirect(in, receiver, name, args, propertyFirst, m);
        if (!answeredNil(r)) [[unlikely]]
            outcome(in, r, failureOf(m));
    }
    // Class.name(args)
    Value shared(Interp& in, const hostrt::ClassInfo* cls, const std::string& name,
                 const std::vector<Value>& args);
    // New Class(args)
    Value make(Interp& in, const hostrt::ClassInfo* cls, const std::vector<Value>& args);
    // receiver.name = value (a property, or a method with a setter);
    // receiver.name(args) = value (a method whose last parameter Assigns).
    void store(Interp& in, const Value& receiver, const std::string& name,
               const std::vector<Value>& args, const Value& value);

  private:
    // What the name is in the receiver's class.
    enum Member : uint8_t
    {
        None,
        Method,         // receiver.name(args)
        PropertyRead,   // receiver.name
        PropertyWrite,  // receiver.name = value
        Assignment,     // a method with a setter: receiver.name = value
        Assigns,        // receiver.name(args) = value: the method's Assigns overload
        Shared,
        New,
        kSites,
    };
    // How the arguments of an instance call reach the host: not looked at yet; made into host
    // values once, every one being a number or boolean literal; evaluated at each call; or
    // evaluated and shown, when a trace is written.
    enum class Arguments : uint8_t
    {
        Unseen,
        Fixed,
        Evaluated,
        Traced,
    };

    // The receiver's object, or the host exception of a receiver that is none.
    static hostrt::Object* receiverObject(Interp& in, const Value& receiver,
                                          const std::string& name)
    {
        if (receiver.kind != Kind::Object) [[unlikely]]
            notAnObject(in, receiver, name);
        return receiver.obj();
    }
    [[noreturn]] static void notAnObject(Interp& in, const Value& receiver,
                                         const std::string& name);
    [[noreturn]] static void noMember(Interp& in, const hostrt::ClassInfo* cls,
                                      const std::string& name);
    Member member(const hostrt::ClassInfo* cls, const std::string& name, bool store, bool property)
    {
        if (cls == seen_) [[likely]]
            return member_;
        return lookUpMember(cls, name, store, property);
    }
    Member lookUpMember(const hostrt::ClassInfo* cls, const std::string& name, bool store,
                        bool property);
    hostrt::CallSite& site(Member m, const std::string& name, const hostrt::ClassInfo* cls)
    {
        if (sites_[m]) [[likely]]
            return *sites_[m];
        return makeSite(m, name, cls);
    }
    hostrt::CallSite& makeSite(Member m, const std::string& name, const hostrt::ClassInfo* cls);

    // Whether the call goes straight to the host: untraced, and not made again while its own
    // arguments are being made. The arguments are looked at on the first call.
    bool direct(Interp& in, Args& args)
    {
        if (arguments_ == Arguments::Fixed) [[likely]]
            return true;
        if (arguments_ == Arguments::Unseen) lookAtArguments(in, args);
        return arguments_ == Arguments::Fixed || (arguments_ == Arguments::Evaluated && !busy_);
    }
    void lookAtArguments(Interp& in, Args& args);
    // The direct call; `m` is what the name was.
    hostrt::CallResult callDirect(Interp& in, const Value& receiver, const std::string& name,
                                  Args& args, bool propertyFirst, Member& m)
    {
        if (arguments_ != Arguments::Fixed)
            return callEvaluated(in, receiver, name, args, propertyFirst, m);
        return callWith(in, receiver, name, propertyFirst && args.empty(), fixedArgs_, m);
    }
    hostrt::CallResult callEvaluated(Interp& in, const Value& receiver, const std::string& name,
                                     Args& args, bool propertyFirst, Member& m);
    // What `name` is in the receiver's class; a receiver that is no object, or a class without
    // the member, raises the program's exception.
    Member memberOf(Interp& in, const Value& receiver, const std::string& name, bool store,
                    bool property)
    {
        hostrt::Object* o = receiverObject(in, receiver, name);
        Member m = member(o->cls, name, store, property);
        if (m == None) [[unlikely]]
            noMember(in, o->cls, name);
        return m;
    }
    hostrt::CallResult callWith(Interp& in, const Value& receiver, const std::string& name,
                                bool property, std::span<const hostrt::Value> with, Member& m)
    {
        m = memberOf(in, receiver, name, false, property);
        return site(m, name, nullptr)(receiver.ref, with);
    }
    // The call answered the nil of a method without a result, as it did before.
    bool answeredNil(const hostrt::CallResult& r) const
    {
        return r.ok() && r.error.empty() && r.value.isNil() && r.method && r.method == resultless_;
    }
    // A call that is traced, or made again while its arguments are being made; the second
    // with the arguments as values.
    Value instanceTraced(Interp& in, const Value& receiver, const std::string& name, Args& args,
                         bool propertyFirst);
    Value instance(Interp& in, const Value& receiver, const std::string& name,
                   const std::vector<Value>& args, bool propertyFirst);
    std::span<const hostrt::Value> marshal(const std::vector<Value>& args, const Value* extra);
    Value finishInstance(Interp& in, const hostrt::Ref& receiver, Member m, const std::string& name,
                         std::span<const hostrt::Value> args, const std::vector<Value>& shown);
    // The class of the host exception for a call the host could not make.
    static const char* failureOf(Member m)
    {
        return m == PropertyRead ? exc::kRuntime : exc::kTypeMismatch;
    }
    // What the program meets when the call has returned: its result, or the exception.
    Value outcome(Interp& in, const hostrt::CallResult& r, const char* failure);
    // The same, answered at once for the nil of a method without a result.
    Value answer(Interp& in, const hostrt::CallResult& r, Member m)
    {
        if (answeredNil(r)) [[likely]]
            return Value();
        return outcome(in, r, failureOf(m));
    }

    // What every call reads comes first.
    const hostrt::ClassInfo* seen_ = nullptr;  // the class `member_` was looked up in
    Member member_ = None;
    Arguments arguments_ = Arguments::Unseen;
    bool busy_ = false;                               // args_ is in use by a call being prepared
    const hostrt::MethodInfo* resultless_ = nullptr;  // the last overload called without a result
    std::vector<hostrt::Value> fixedArgs_;            // the arguments when they are Fixed
    std::array<std::optional<hostrt::CallSite>, kSites> sites_;

    // Marks args_ in use while a call's arguments are made and the call runs, and gives back
    // what was made for them when it ends.
    struct ArgumentsInUse
    {
        explicit ArgumentsInUse(HostCall& c) : c(c)
        {
            c.busy_ = true;
            c.args_.clear();
            c.keep_.clear();
            c.shown_.clear();
        }
        ~ArgumentsInUse()
        {
            c.busy_ = false;
            c.keep_.clear();
            c.shown_.clear();
        }
        HostCall& c;
    };

    std::vector<hostrt::Value> args_;  // the arguments of the call under way
    std::vector<hostrt::Ref> keep_;    // strings and arrays made for them
    std::vector<Value> shown_;         // and the arguments as values, for the trace
};

}  // namespace hostlang
