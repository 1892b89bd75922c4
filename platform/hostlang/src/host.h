// A call site of the host: one per place in the program that calls a host method, reads or
// writes a property, or makes an object. Every call passes through finish(), which writes the
// trace, turns the host exception a plugin raised into one the program meets, stops the program
// on a Cocoa exception that left the plugin, and turns a call the host could not make into the
// host exception of the right class.
#pragma once

#include <hostrt/calls.h>

#include <string>
#include <vector>

#include "value.h"

namespace hostlang {

struct Interp;

class HostCall
{
  public:
    // receiver.name(args): an instance method (or a no-argument property read when
    // `propertyFirst` and the class has a property of that name).
    Value instance(Interp& in, const Value& receiver, const std::string& name,
                   const std::vector<Value>& args, bool propertyFirst);
    // Class.name(args)
    Value shared(Interp& in, const hostrt::ClassInfo* cls, const std::string& name,
                 const std::vector<Value>& args);
    // New Class(args)
    Value make(Interp& in, const hostrt::ClassInfo* cls, const std::vector<Value>& args);
    // receiver.name = value (a property, or a method with a setter);
    // receiver.name(args) = value (a method whose last parameter Assigns).
    void store(Interp& in, const Value& receiver, const std::string& name,
               const std::vector<Value>& args, const Value& value);
};

}  // namespace hostlang
