/*
 * Adapts the toolkit to the network ports: posted work travels as a heap copy through Fl::awake,
 * and timeouts pass straight to the toolkit.
 */
#include "operator/control/fl_net_ports.h"

#include <FL/Fl.H>

namespace {

// Runs on the GUI thread and frees the copy that post allocated.
void run_posted(void* data) {
    std::function<void()>* work = static_cast<std::function<void()>*>(data);
    (*work)();
    delete work;
}

}  // namespace

bool FlPoster::post(std::function<void()> work) {
    std::function<void()>* copy = new std::function<void()>(std::move(work));
    // A nonzero result means the message was not queued, so the copy is freed here.
    if (Fl::awake(&run_posted, copy) != 0) {
        delete copy;
        return false;
    }
    return true;
}

void FlTimers::add_timeout(double seconds, Handler handler, void* data) {
    Fl::add_timeout(seconds, handler, data);
}

void FlTimers::repeat_timeout(double seconds, Handler handler, void* data) {
    Fl::repeat_timeout(seconds, handler, data);
}

void FlTimers::remove_timeout(Handler handler, void* data) {
    Fl::remove_timeout(handler, data);
}
