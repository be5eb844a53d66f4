#include "net/lock.h"

#include <cstdio>

LockGuard::LockGuard(Lockable* lockable, const char* label, const char* className,
                     const void* object)
    : lockable_(lockable), object_(object) {
    // Fixed buffers keep a guard allocation-free; over-long names are only cut for display.
    std::snprintf(className_, sizeof className_, "%s", className ? className : "");
    std::snprintf(label_, sizeof label_, "%s", label ? label : "");
    if (lockable_) lockable_->lock();
}

LockGuard::~LockGuard() {
    if (lockable_) lockable_->unlock();
}
