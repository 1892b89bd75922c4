// The fixture of the conversion tests: the plugin reaches the host stand-in through its
// resolver, at a chosen host version, with the balance of host references and Cocoa objects
// checked after every test, and no host exception raised: conversions answer nil instead.
#pragma once

#include <Foundation/Foundation.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <hostrt/hostrt.h>
#include <objc/testing.h>
#include <siblings/siblings.h>

#include <string>

#include "balance.h"
#include "convert/convert.h"
#include "host/entries.h"
#include "host/version.h"

class ConvertTest : public BalanceTest
{
  protected:
    void SetUp() override
    {
        BalanceTest::SetUp();
        gResolver = hostrt_resolve;
        useHost(2013.5);
    }

    void TearDown() override
    {
        EXPECT_EQ(hostrt::raiseCount(), 0) << "a conversion raised a host exception";
        BalanceTest::TearDown();
    }

    // The host version the plugin sees (as REALPluginMain would have stored it).
    static void useHost(double version)
    {
        hostrt::setHostVersion(version);
        rbversion = version;
    }
};

// Readers of Cocoa results.
inline std::string text(id s)
{
    return toStdString(reinterpret_cast<NSString*>(s));
}
inline std::string className(id o)
{
    return o ? object_getClassName(o) : "nil";
}
bool isKindOf(id o, const char* className);
std::string objCType(id number);  // an NSNumber's or NSValue's objCType
id elementAt(id array, unsigned index);
unsigned countOf(id collection);
id objectForKey(id dictionary, id key);
unsigned countOfBytes(id data);
// A short text of a converted value, for comparing results in tables: 'text', l:5, d:2.5,
// null, date:2020-01-02 03:04:05, data:bytes, value:objCType, url:path, [elements],
// {key: value} (keys sorted), or the class name.
std::string summary(id o);
