// Where the controller holds one of its parts: the part that serves it, or a do-nothing
// default of the same interface while none does. GUI thread only.
#pragma once

template <class Part>
class PartSlot {
public:
    PartSlot() : part_(&fallback_) {}
    PartSlot(const PartSlot&) = delete;
    PartSlot& operator=(const PartSlot&) = delete;

    // null puts the default back.
    void set(Part* part) { part_ = part ? part : &fallback_; }
    // Puts the default back only when part still serves (a part leaving must not drop the one
    // that replaced it).
    void clear_if(const Part* part) {
        if (part_ == part) part_ = &fallback_;
    }
    bool served() const { return part_ != &fallback_; }
    Part* operator->() const { return part_; }
    Part& operator*() const { return *part_; }

private:
    mutable Part fallback_;
    Part* part_;
};
