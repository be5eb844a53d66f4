// A pool that owns asynchronous work items (sends in flight). A finished item is deleted only
// when the next one finishes, so an item is never deleted inside its own completion.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <unordered_map>

#include "model/debug_log.h"
#include "net/lock.h"

// Bits of a ForEach visitor's answer.
constexpr int POOL_VISIT_STOP = 1;
constexpr int POOL_VISIT_REMOVE = 2;

template <class T>
class AsyncPool {
public:
    // itemName spells the item's class in the diagnostic labels ("UdpPack").
    explicit AsyncPool(const char* itemName)
        : label_(std::string("AsyncPool<class ") + itemName + ">::") {}
    virtual ~AsyncPool() {
        for (T* item : items_) delete item;
    }
    AsyncPool(const AsyncPool&) = delete;
    AsyncPool& operator=(const AsyncPool&) = delete;

    virtual void OnAdded(T*) {}
    virtual void OnRemoved(T*) {}
    virtual void OnCleared() {}

    bool AddCon(T* item) {
        LockGuard guard(&lock_, (label_ + "AddCon").c_str(), "AsyncPool", this);
        items_.push_back(item);
        index_[item] = std::prev(items_.end());
        OnAdded(item);
        return true;
    }

    // The item has finished: the one that finished before it is deleted now.
    void DeleteMe(T* item) {
        LockGuard guard(&lock_, (label_ + "DeleteMe").c_str(), "AsyncPool", this);
        if (pending_) remCon(pending_);
        pending_ = item;
    }

    void Clear() {
        LockGuard guard(&lock_, (label_ + "Clear").c_str(), "AsyncPool", this);
        index_.clear();
        OnCleared();
        forEach([](T* item) {
            delete item;
            return POOL_VISIT_REMOVE;
        });
        items_.clear();
        pending_ = nullptr;
    }

    // Calls visitor with each item in order; its answer's bit 2 removes the item (the visitor
    // deletes it if it should), bit 1 ends the walk.
    void ForEach(const std::function<int(T*)>& visitor) {
        LockGuard guard(&lock_, (label_ + "ForEach").c_str(), "AsyncPool", this);
        forEach(visitor);
    }

    std::size_t Size() const { return items_.size(); }
    T* Pending() const { return pending_; }

protected:
    // Called with the lock held.
    bool remCon(T* item) {
        auto it = index_.find(item);
        if (it == index_.end()) {
            debug_log((label_ + "remCon").c_str(), DBG_NET,
                      "Trying to delete a con(nection) that doesn't exist.\n");
            return false;
        }
        items_.erase(it->second);
        index_.erase(it);
        if (pending_ == item) pending_ = nullptr;
        OnRemoved(item);
        delete item;
        return true;
    }

    void forEach(const std::function<int(T*)>& visitor) {
        for (auto it = items_.begin(); it != items_.end();) {
            T* item = *it;
            int answer = visitor(item);
            if (answer & POOL_VISIT_REMOVE) {
                index_.erase(item);
                it = items_.erase(it);
            } else {
                ++it;
            }
            if (answer & POOL_VISIT_STOP) break;
        }
    }

    Lockable lock_;
    std::list<T*> items_;
    std::unordered_map<T*, typename std::list<T*>::iterator> index_;
    T* pending_ = nullptr;

private:
    std::string label_;
};
