// A fresh HOME for one test, so that settings go to a throw-away folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class TempHome {
public:
    TempHome() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::string(LUMO_TEST_OUT) + "/home-" + info->test_suite_name() + "-" + info->name();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        std::filesystem::create_directories(dir_, ec);
        const char* old = std::getenv("HOME");
        had_old_ = old != nullptr;
        if (old) old_ = old;
        setenv("HOME", dir_.c_str(), 1);
    }
    ~TempHome() {
        if (had_old_)
            setenv("HOME", old_.c_str(), 1);
        else
            unsetenv("HOME");
    }
    const std::string& dir() const { return dir_; }
    std::string settings_file() const { return dir_ + "/.fltk/Brimwell/Lumoquill.prefs"; }
    std::string key_file() const { return dir_ + "/.fltk/Brimwell/Lumoquill.key"; }

    // Writes a settings file holding the given "key:value" lines.
    void write_settings(const std::vector<std::string>& lines) const {
        std::error_code ec;
        std::filesystem::create_directories(dir_ + "/.fltk/Brimwell", ec);
        std::ofstream out(settings_file(), std::ios::binary);
        out << "; FLTK preferences file format 1.0\n; vendor: Brimwell\n; application: "
               "Lumoquill\n\n";
        for (const auto& l : lines) out << l << "\n";
    }

private:
    std::string dir_;
    std::string old_;
    bool had_old_ = false;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The "key" of every "key:value" line of a settings file, in file order.
inline std::vector<std::string> settings_keys(const std::string& text) {
    std::vector<std::string> keys;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';' || line[0] == '[') continue;
        keys.push_back(line.substr(0, line.find(':')));
    }
    return keys;
}

// The value of one key in a settings file text, or "<absent>".
inline std::string settings_value(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size() + 1, key + ":") != 0) continue;
        std::string value = line.substr(key.size() + 1);
        // Long values go on over "+" lines.
        while (in.peek() == '+' && std::getline(in, line)) value += line.substr(1);
        return value;
    }
    return "<absent>";
}
