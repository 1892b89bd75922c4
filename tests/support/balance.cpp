// The balance fixture: host references and string data from hostrt, live Cocoa objects from
// the object runtime.
#include "balance.h"

#include <hostrt/hostrt.h>
#include <objc/runtime.h>
#include <objc/testing.h>

#include <sstream>

namespace {

// Objects the host holds for its own live values are taken off, so 10 live objects with 4 held by
// the host count as 6.
long cocoaLive()
{
    return objc::liveObjectCount() - hostrt::cocoaObjectsHeld();
}

}  // namespace

void BalanceTest::SetUp()
{
    hostrt::resetBalance();
    // Both baselines are read before the pool opens, so whatever the test makes is counted as a
    // difference from here.
    stringDataBaseline_ = hostrt::stringDataOutstanding();
    cocoaBaseline_ = cocoaLive();
    pool_ = std::make_unique<objc::AutoreleasePool>();
}

void BalanceTest::drainPool()
{
    // The old pool must go before the new one is made. Assigning directly would build the new pool
    // while the old one was still open.
    pool_.reset();
    pool_ = std::make_unique<objc::AutoreleasePool>();
}

long BalanceTest::cocoaObjectsMade() const
{
    return cocoaLive() - cocoaBaseline_;
}

std::string BalanceTest::imbalanceReport()
{
    std::ostringstream out;
    for (const hostrt::Imbalance& i : hostrt::balance()) {
        // The sign tells the direction: 2 reports two references kept, -1 reports one given back
        // too many.
        if (i.count > 0)
            out << "the plugin kept " << i.count << " reference(s) on " << i.what
                << " (taken through " << i.origin << ")\n";
        else
            out << "the plugin gave back " << -i.count << " reference(s) more than it took on "
                << i.what << "\n";
    }
    return out.str();
}

void BalanceTest::TearDown()
{
    // Drained first, because objects waiting in the pool, and the references they hold, would
    // otherwise be reported as leaks.
    pool_.reset();
    std::string report = imbalanceReport();
    EXPECT_TRUE(report.empty()) << report;
    long data = hostrt::stringDataOutstanding() - stringDataBaseline_;
    EXPECT_EQ(data, 0) << data
                       << " string data record(s) from PluginGetStringData were not given back";
    long made = cocoaObjectsMade();
    EXPECT_EQ(made, 0)
        << made << " Cocoa object(s) made during the test are still alive after its pool drained";
}
