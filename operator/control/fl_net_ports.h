// The network controller's GUI-thread outlets on the toolkit: work posted with Fl::awake and
// the toolkit's timeouts.
//
// Threads: FlPoster::post is called from the node's and the tunnel's threads (Fl::awake is
// the toolkit's one call that is safe there); the posted work and every timeout run on the GUI
// thread, which is the only one that adds or removes timeouts. The toolkit's thread support
// must have been switched on (Fl::lock once on the GUI thread) before anything is posted.
#pragma once

#include "net/net_ports.h"

class FlPoster : public GuiPoster {
public:
    // A heap copy of the work goes with the message; the handler runs and frees it. False,
    // with the copy freed, when the toolkit's message queue is full.
    bool post(std::function<void()> work) override;
};

class FlTimers : public GuiTimers {
public:
    void add_timeout(double seconds, Handler handler, void* data) override;
    void repeat_timeout(double seconds, Handler handler, void* data) override;
    void remove_timeout(Handler handler, void* data) override;
};
