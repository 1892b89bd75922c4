// Shared by the host runtime tests: the balance fixture and typed access to the entries, as a
// plugin reaches them through the resolver.
#pragma once

#include "balance.h"

#include <hostrt/hostrt.h>

#include <gtest/gtest.h>

namespace hosttest {

// The entry of that name as a function of type F, or null when the host does not answer it.
template <typename F>
F entry(const char* name)
{
    return reinterpret_cast<F>(hostrt_resolve(name));
}

using hostrt::Object;
using hostrt::Ref;
using hostrt::String;

}  // namespace hosttest

class HostTest : public BalanceTest
{
};
