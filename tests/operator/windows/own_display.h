// A display server of the test's own (no window manager), the program started on it, and the
// few X calls that look at what it put on the screen. Everything is bounded in time.
#pragma once

#include <gtest/gtest.h>  // before X11: its headers define None

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/operator/run_program.h"

namespace lumo_test {

struct WindowBox {
    Window id = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

class OwnDisplay {
public:
    // screens: the Xvfb screen arguments, e.g. "-screen 0 1024x768x24"; xinerama joins them.
    OwnDisplay(const std::string& screens, bool xinerama) {
        const std::string out = std::string(LUMO_TEST_OUT) + "/display-" + std::to_string(getpid());
        std::remove(out.c_str());
        server_ = fork();
        if (server_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that died
            std::string cmd = "exec Xvfb -displayfd 3 -nolisten tcp -noreset " +
                              std::string(xinerama ? "+xinerama " : "") + screens + " 3>" + out +
                              " 2>/dev/null";
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && name_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream in(out);
            std::string n;
            if (in >> n) name_ = ":" + n;
        }
        if (!name_.empty()) x_ = XOpenDisplay(name_.c_str());
        // A window may go between listing it and asking for its attributes; Xlib's own handler
        // would end the test process and leave the server and the program running.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~OwnDisplay() {
        if (program_ > 0) {
            kill(program_, SIGKILL);
            waitpid(program_, nullptr, 0);
        }
        if (x_) XCloseDisplay(x_);
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }
    bool ok() const { return x_ != nullptr; }
    const std::string& name() const { return name_; }
    Display* x() const { return x_; }

    // Starts the built program with HOME=home on this display.
    void start(const std::string& home, std::vector<std::string> args) {
        program_ = fork();
        if (program_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setenv("HOME", home.c_str(), 1);
            setenv("DISPLAY", name_.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(LUMO_PROGRAM)};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(LUMO_PROGRAM, argv.data());
            _exit(127);
        }
    }
    // The exit code once the program ended within seconds; -1 while it runs, -2 after a signal.
    int wait_exit(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 20); ++i) {
            int status = 0;
            if (waitpid(program_, &status, WNOHANG) == program_) {
                program_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    // The mapped top-level windows, in stacking order (bottom first).
    std::vector<WindowBox> top_windows() {
        std::vector<WindowBox> out;
        Window root = DefaultRootWindow(x_), parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(x_, root, &root, &parent, &kids, &n)) return out;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(x_, kids[i], &a) || a.map_state != IsViewable) continue;
            out.push_back({kids[i], a.x, a.y, a.width, a.height});
        }
        if (kids) XFree(kids);
        return out;
    }
    // Waits (bounded) until count top-level windows are mapped.
    std::vector<WindowBox> wait_windows(size_t count, double seconds = 10) {
        std::vector<WindowBox> w;
        for (int i = 0; i < static_cast<int>(seconds * 20); ++i) {
            w = top_windows();
            if (w.size() >= count) {
                // Let them settle: the program may still move or resize them.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return top_windows();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return w;
    }
    // Pixels of the rectangle (root coordinates) whose colour is rgb.
    int count_colour(int x, int y, int w, int h, unsigned long rgb) {
        XImage* img = XGetImage(x_, DefaultRootWindow(x_), x, y, static_cast<unsigned>(w),
                                static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!img) return -1;
        int n = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if ((XGetPixel(img, i, j) & 0xFFFFFF) == rgb) ++n;
        XDestroyImage(img);
        return n;
    }
    // Runs xdotool on this display; true when it succeeded.
    bool xdotool(const std::string& args) {
        const std::string cmd =
            "DISPLAY=" + name_ + " timeout 10 xdotool " + args + " >/dev/null 2>&1";
        const bool done = std::system(cmd.c_str()) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return done;
    }
    // The close request a window manager would send.
    void ask_to_close(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x_, w, False, NoEventMask, &e);
        XFlush(x_);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // The mapped child windows of w (the question window inside the main window), in root
    // coordinates.
    std::vector<WindowBox> child_windows(Window w) {
        std::vector<WindowBox> out;
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(x_, w, &root, &parent, &kids, &n)) return out;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(x_, kids[i], &a) || a.map_state != IsViewable) continue;
            int rx = 0, ry = 0;
            Window child = 0;
            XTranslateCoordinates(x_, kids[i], root, 0, 0, &rx, &ry, &child);
            out.push_back({kids[i], rx, ry, a.width, a.height});
        }
        if (kids) XFree(kids);
        return out;
    }

private:
    pid_t server_ = -1;
    pid_t program_ = -1;
    std::string name_;
    Display* x_ = nullptr;
};

}  // namespace lumo_test
