// The program's side of its calls of the host: one caller per place in the program that calls a
// host method, reads or writes a member, or makes an object. It makes the arguments into host
// values (those of number and boolean literals once), calls through the host's call site, which
// remembers what the name is in the receiver's class, the overload and the libffi interface, and
// turns what came back into the program's value or exception: the host exception a plugin
// raised becomes one the program meets, a Cocoa exception that left the plugin stops the
// program, and a call the host could not make becomes the host exception of the right class.
// The trace, when asked for, is written first.
#pragma once

#include <hostrt/calls.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "value.h"

namespace hostlang {

struct Interp;
struct Expr;

class HostCaller
{
  public:
    using Args = std::vector<std::unique_ptr<Expr>>;

    // receiver.name(args): an instance method; receiver.name when `bare` (no parentheses, no
    // arguments): the property of that name, or the method. The arguments go straight into host
    // values, and the receiver (a variable read in place) is looked at once they are.
    Value instance(Interp& in, const Value& receiver, const std::string& name, Args& args,
                   bool bare)
    {
        if (!direct(in, args)) return instanceTraced(in, receiver, name, args, bare);
        hostrt::CallResult r = callDirect(in, receiver, name, args, bare);
        if (answeredNil(r)) [[likely]]
            return Value();
        return outcome(in, r, receiver.obj(), name, bare);
    }
    // The same as a statement: the result is dropped.
    void perform(Interp& in, const Value& receiver, const std::string& name, Args& args, bool bare)
    {
        if (!direct(in, args)) [[unlikely]] {
            instanceTraced(in, receiver, name, args, bare);
            return;
        }
        hostrt::CallResult r = callDirect(in, receiver, name, args, bare);
        if (!answeredNil(r)) [[unlikely]]
            outcome(in, r, receiver.obj(), name, bare);
    }
    // Class.name(args)
    Value shared(Interp& in, const hostrt::ClassInfo* cls, const std::string& name,
                 const std::vector<Value>& args);
    // New Class(args)
    Value make(Interp& in, const hostrt::ClassInfo* cls, const std::vector<Value>& args);
    // The part of a new object of a program's class that its host base `cls` makes: the
    // message and error number of an exception, or the host class's Constructor.
    void construct(Interp& in, const Value& obj, const hostrt::ClassInfo* cls,
                   const std::vector<Value>& args);
    // receiver.name = value (a property, or a method with a setter);
    // receiver.name(args) = value (a method whose last parameter Assigns).
    void store(Interp& in, const Value& receiver, const std::string& name,
               const std::vector<Value>& args, const Value& value);

    // The receiver as the program wrote it ("r", "shapes(i).frame"), for the message when it
    // is Nil or no object.
    std::string receiverText;

  private:
    // How the arguments of an instance call reach the host: not looked at yet; made into host
    // values once, every one being a number or boolean literal; evaluated at each call straight
    // into host values, every one being a number or boolean whose kind the declared types fix,
    // so nothing is kept for them; evaluated at each call; or evaluated and shown, when a trace
    // is written.
    enum class Arguments : uint8_t
    {
        Unseen,
        Fixed,
        Numbers,
        Evaluated,
        Traced,
    };

    // The receiver's object, or the host exception of a receiver that is none.
    hostrt::Object* receiverObject(Interp& in, const Value& receiver, const std::string& name) const
    {
        if (receiver.kind != Kind::Object) [[unlikely]]
            notAnObject(in, receiver, name);
        return receiver.obj();
    }
    [[noreturn, gnu::cold]] void notAnObject(Interp& in, const Value& receiver,
                                             const std::string& name) const;

    // The host's call site of this place, made at the first call. A place makes one kind of
    // call, so the kind of the first is the kind of every one.
    hostrt::CallSite& site(hostrt::CallSite (*make)(std::string_view), const std::string& name)
    {
        if (site_) [[likely]]
            return *site_;
        return site_.emplace(make(name));
    }
    // The site of an instance call: a member read when bare, a method call otherwise.
    hostrt::CallSite& instanceSite(const std::string& name, bool bare)
    {
        return site(bare ? &hostrt::CallSite::memberRead : &hostrt::CallSite::method, name);
    }

    // Whether the call goes straight to the host: untraced, and not made again while its own
    // arguments are being made. The arguments are looked at on the first call.
    bool direct(Interp& in, Args& args)
    {
        if (arguments_ == Arguments::Fixed) [[likely]]
            return true;
        if (arguments_ == Arguments::Unseen) lookAtArguments(in, args);
        return arguments_ == Arguments::Fixed ||
               ((arguments_ == Arguments::Numbers || arguments_ == Arguments::Evaluated) && !busy_);
    }
    void lookAtArguments(Interp& in, Args& args);
    hostrt::CallResult callDirect(Interp& in, const Value& receiver, const std::string& name,
                                  Args& args, bool bare)
    {
        if (arguments_ == Arguments::Numbers) [[likely]]
            return callNumbers(in, receiver, name, args, bare);
        if (arguments_ != Arguments::Fixed) return callEvaluated(in, receiver, name, args, bare);
        receiverObject(in, receiver, name);
        return instanceSite(name, bare)(receiver.ref(), fixedArgs_);
    }
    hostrt::CallResult callNumbers(Interp& in, const Value& receiver, const std::string& name,
                                   Args& args, bool bare);
    hostrt::CallResult callEvaluated(Interp& in, const Value& receiver, const std::string& name,
                                     Args& args, bool bare);
    // The call answered the nil of a method without a result.
    static bool answeredNil(const hostrt::CallResult& r)
    {
        return r.ok() && r.error.empty() && r.value.isNil() && r.method &&
               r.method->decl.resultType.empty();
    }
    // A call that is traced, or made again while its arguments are being made; the second
    // with the arguments as values.
    Value instanceTraced(Interp& in, const Value& receiver, const std::string& name, Args& args,
                         bool bare);
    Value instance(Interp& in, const Value& receiver, const std::string& name,
                   const std::vector<Value>& args, bool bare);
    std::span<const hostrt::Value> marshal(const std::vector<Value>& args, const Value* extra);
    Value finishInstance(Interp& in, const hostrt::Ref& receiver, const std::string& name,
                         bool bare, std::span<const hostrt::Value> args,
                         const std::vector<Value>& shown);
    // What the program meets when the call has returned: its result, or the exception. A call
    // the host could not make raises UnsupportedOperationException when the receiver's class
    // has no member of the name, RuntimeException when a property could not be read, and
    // TypeMismatchException otherwise.
    static Value outcome(Interp& in, const hostrt::CallResult& r, const hostrt::Object* receiver,
                         const std::string& name, bool reading);

    // What every call reads comes first.
    Arguments arguments_ = Arguments::Unseen;
    bool busy_ = false;                     // args_ is in use by a call being prepared or made
    std::vector<hostrt::Value> fixedArgs_;  // the arguments when they are Fixed
    std::optional<hostrt::CallSite> site_;

    // Marks args_ in use while a call's arguments are made and the call runs.
    struct Busy
    {
        explicit Busy(bool& busy) : busy(busy) { busy = true; }
        ~Busy() { busy = false; }
        bool& busy;
    };
    // The same, and gives back what was made for the arguments when it ends.
    struct ArgumentsInUse : Busy
    {
        explicit ArgumentsInUse(HostCaller& c) : Busy(c.busy_), c(c)
        {
            c.keep_.clear();
            c.shown_.clear();
        }
        ~ArgumentsInUse()
        {
            c.keep_.clear();
            c.shown_.clear();
        }
        HostCaller& c;
    };

    std::vector<hostrt::Value> args_;  // the arguments of the call under way (or the last)
    std::vector<hostrt::Ref> keep_;    // strings and arrays made for them
    std::vector<Value> shown_;         // and the arguments as values, for the trace
};

}  // namespace hostlang
