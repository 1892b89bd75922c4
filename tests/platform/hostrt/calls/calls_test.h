// The fixture of the calling tests: the fixture classes registered, a CallsQOB object made, and
// the balance checked at teardown.
#pragma once

#include "fixture_class.h"

#include <balance.h>
#include <hostrt/calls.h>

class CallsTest : public BalanceTest
{
  protected:
    void SetUp() override
    {
        BalanceTest::SetUp();
        fixture::registerAll();
        obj = hostrt::makeObject("CallsQOB");
        ASSERT_TRUE(obj);
    }

    hostrt::Ref obj;
};
