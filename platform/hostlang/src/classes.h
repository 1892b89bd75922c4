// The objects of the program's own classes: the host class made for each class of the program,
// making an object with its fields, reading the fields, and what a member of such an object
// stands for. A class stays while objects of it live, even past its program (Program's
// destructor keeps it).
#pragma once

#include <hostrt/model.h>

#include <vector>

#include "ast.h"

namespace hostlang {

// Fills in the host class of a class whose base is known: its superclass, where its fields
// block is kept, and the marks by which its objects are told from others.
void prepareClass(ClassDef& c);

// The program's class of the host class or object, or null for any other.
ClassDef* programClassOf(const hostrt::ClassInfo* cls);
inline ClassDef* programClassOf(const hostrt::Object* obj)
{
    return programClassOf(obj->cls);
}

// The fields of a living object of a program's class.
std::vector<Value>& fieldsOf(hostrt::Object* obj, const ClassDef& c);

// A new object of the class with its properties at their initial values; not constructed yet.
Value newProgramObject(Interp& in, ClassDef& c);

}  // namespace hostlang
