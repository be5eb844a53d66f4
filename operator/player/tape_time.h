// Tape seconds as whole milliseconds and the time text of the player and recorder displays.
#pragma once

#include <cstddef>

// Size of a time text buffer.
constexpr std::size_t TAPE_TIME_TEXT = 64;

// t seconds in whole milliseconds, truncated toward zero; UNTIMED when t is not finite or the
// result lies outside the int range (UNTIMED itself included).
int seconds_to_ms(double t);

// "--:--:--,---" for UNTIMED, else "hh:mm:ss,mmm" with "-" before a negative time; the
// hours take as many digits as they need.
void format_tape_time(int ms, char (&out)[TAPE_TIME_TEXT]);
