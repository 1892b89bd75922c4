// The members a class has by name, for the messages of a member it lacks (with the nearest names
// it has) and for the check made before a run of the members named on variables of a plugin's
// class.
#pragma once

#include <hostrt/model.h>

#include <string>
#include <string_view>
#include <vector>

namespace hostlang {

// The instance members of the class and its superclasses: methods and properties.
bool hasMember(const hostrt::ClassInfo* cls, std::string_view name);
std::vector<std::string> memberNames(const hostrt::ClassInfo* cls);
// Its shared methods and constants.
std::vector<std::string> sharedMemberNames(const hostrt::ClassInfo* cls);

// "; did you mean fillRect?": the one to three names nearest to `name` (by edit distance,
// ignoring case) among `names`, or "" when none is near.
std::string didYouMean(std::string_view name, const std::vector<std::string>& names);

// `Class has no member "name"`, with the nearest names the class has.
std::string noMemberMessage(const hostrt::ClassInfo* cls, std::string_view name);

}  // namespace hostlang
