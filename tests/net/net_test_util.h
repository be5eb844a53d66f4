// Small helpers shared by the network tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

typedef std::vector<std::uint8_t> Bytes;

inline Bytes bytes(std::initializer_list<int> list) {
    Bytes out;
    for (int b : list) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes repeat(int value, int count) {
    return Bytes(count, static_cast<std::uint8_t>(value));
}

// Everything the code under test writes to the diagnostic log while f runs.
template <class F>
std::string captured_log(F&& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
}
