// One mutex per shared network object, taken through a guard that records who holds it.
#pragma once

#include <mutex>

// The lock of one shared object. Not recursive: locking it twice from one thread blocks for
// ever. Never copied: every shared object owns exactly one.
class Lockable {
public:
    Lockable() = default;
    Lockable(const Lockable&) = delete;
    Lockable& operator=(const Lockable&) = delete;

    // For a stretch in the middle of an operation where no label is worth recording.
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool try_lock() { return mutex_.try_lock(); }

private:
    std::mutex mutex_;
};

// Scoped lock that also tells a debugger (or a crash dump) which operation of which object
// holds it. Writes nothing to the log and allocates nothing.
class LockGuard {
public:
    // label: "Class::Method" of the locking operation, as passed to debug_log;
    // className: the locked object's class; object: the locked object.
    LockGuard(Lockable* lockable, const char* label, const char* className, const void* object);
    ~LockGuard();

    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    LockGuard(LockGuard&&) = delete;
    LockGuard& operator=(LockGuard&&) = delete;

    Lockable* lockable() const { return lockable_; }
    const char* className() const { return className_; }
    const char* label() const { return label_; }
    const void* object() const { return object_; }

private:
    Lockable* lockable_;
    char className_[96];
    char label_[160];
    const void* object_;
};
