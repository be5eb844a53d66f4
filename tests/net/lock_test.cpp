// Labelled scoped locks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "net/lock.h"

namespace {

// A Lockable whose Bump takes the lock through a LockGuard on itself, so the tests can see from
// outside whether the lock is held.
struct Shared : Lockable {
    int value = 0;

    // Returns early while holding the guard; the lock must still be released.
    int Bump(bool early) {
        // The guard holds the lock for the whole body, across both returns.
        LockGuard guard(this, "Shared::Bump", "Shared", this);
        if (early) return -1;
        return ++value;
    }
};

}  // namespace

TEST(Lock, GuardRecordsWhoHoldsIt) {
    Shared s;
    {
        LockGuard g(&s, "NodeConPool<class ClientCon>::AddCon", "NodeConPool<class ClientCon>", &s);
        EXPECT_STREQ("NodeConPool<class ClientCon>::AddCon", g.label());
        EXPECT_STREQ("NodeConPool<class ClientCon>", g.className());
        EXPECT_EQ(&s, g.object());
        EXPECT_EQ(&s, g.lockable());
        // While g lives the lock is held, so try_lock fails. After the scope it succeeds and must
        // be undone with unlock.
        EXPECT_FALSE(s.try_lock());
    }
    EXPECT_TRUE(s.try_lock());
    s.unlock();
}

TEST(Lock, GuardsOnDifferentObjectsDoNotBlockEachOther) {
    Shared a, b;
    LockGuard holdA(&a, "Shared::Test", "Shared", &a);
    // A guard on a keeps its lock while another thread locks b. The five-second wait would time
    // out if one blocked the other.
    auto other = std::async(std::launch::async, [&] { return b.Bump(false); });
    ASSERT_EQ(std::future_status::ready, other.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(1, other.get());
}

TEST(Lock, EarlyReturnReleasesAndAWaiterProceeds) {
    Shared s;
    // The early return still releases: the lock is free right after it.
    EXPECT_EQ(-1, s.Bump(true));
    EXPECT_TRUE(s.try_lock());
    s.unlock();

    std::future<int> waiter;
    {
        LockGuard hold(&s, "Shared::Test", "Shared", &s);
        waiter = std::async(std::launch::async, [&] { return s.Bump(false); });
        // The waiter cannot get in while the guard lives.
        EXPECT_EQ(std::future_status::timeout, waiter.wait_for(std::chrono::milliseconds(50)));
    }
    // Once the guard's scope ends, the waiter gets the lock and bumps value from 0 to 1.
    ASSERT_EQ(std::future_status::ready, waiter.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(1, waiter.get());
}
