// A call site of the host: one per place in the program that calls a host method, reads or
// writes a property, or makes an object. It keeps the host's prepared call sites (the overload
// chosen, the libffi interface prepared once per declaration) and what the member's name is in
// the receiver's class, looked up again only when that class changes. Every call passes through
// one finish step, which writes the trace, turns the host exception a plugin raised into one the
// program meets, stops the program on a Cocoa exception that left the plugin, and turns a call
// the host could not make into the host exception of the right class.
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
    // receiver.name(args): an instance method (or a no-argument property read when
    // `propertyFirst` and the class has a property of that name).
    Value instance(Interp& in, const Value& receiver, const std::string& name,
                   const std::vector<Value>& args, bool propertyFirst);
    // The same with the arguments still to evaluate: they go straight into host values, and
    // the receiver (a variable read in place) is looked at once they are.
    Value instance(Interp& in, const Value& receiver, const std::string& name,
                   std::vector<std::unique_ptr<Expr>>& args, bool propertyFirst);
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
    Member member(const hostrt::ClassInfo* cls, const std::string& name, bool store, bool property)
    {
        return cls == seen_ ? member_ : lookUpMember(cls, name, store, property);
    }
    Member lookUpMember(const hostrt::ClassInfo* cls, const std::string& name, bool store,
                        bool property);
    hostrt::CallSite& site(Member m, const std::string& name, const hostrt::ClassInfo* cls)
    {
        return sites_[m] ? *sites_[m] : makeSite(m, name, cls);
    }
    hostrt::CallSite& makeSite(Member m, const std::string& name, const hostrt::ClassInfo* cls);
    std::span<const hostrt::Value> marshal(const std::vector<Value>& args, const Value* extra);

    std::array<std::optional<hostrt::CallSite>, kSites> sites_;
    const hostrt::ClassInfo* seen_ = nullptr;  // the class `member_` was looked up in
    Member member_ = None;
    Value finishInstance(Interp& in, const hostrt::Ref& receiver, Member m, const std::string& name,
                         std::span<const hostrt::Value> args, const std::vector<Value>& shown);

    // The arguments as host values made once, when every one is a number or boolean literal.
    bool fixedLookedAt_ = false;
    bool fixed_ = false;
    std::vector<hostrt::Value> fixedArgs_;

    std::vector<hostrt::Value> args_;  // the arguments of the call under way
    std::vector<hostrt::Ref> keep_;    // strings and arrays made for them
    std::vector<Value> shown_;         // and the arguments as values, for the trace
    bool busy_ = false;                // args_ is in use by a call being prepared
};

}  // namespace hostlang
