// Error codes shared by every subsystem and their fixed (never translated) texts.
#pragma once

typedef int ErrorCode;

constexpr ErrorCode ERR_OK = 0;
constexpr ErrorCode ERR_FAILED = 1;
constexpr ErrorCode ERR_NO_MEMORY = 2;
constexpr ErrorCode ERR_ASSERTION = 3;
constexpr ErrorCode ERR_NO_DATA = 4;
constexpr ErrorCode ERR_FILE_NOT_FOUND = 100;
constexpr ErrorCode ERR_FILE_OPEN = 101;
constexpr ErrorCode ERR_FILE_READ = 102;
constexpr ErrorCode ERR_FILE_WRITE = 103;
constexpr ErrorCode ERR_COUNT_MISMATCH = 104;
constexpr ErrorCode ERR_UNKNOWN_ENCODING = 200;
constexpr ErrorCode ERR_UNKNOWN_FORMAT = 300;
constexpr ErrorCode ERR_NONSENSE = 301;
constexpr ErrorCode ERR_BAD_TIMING = 302;
constexpr ErrorCode ERR_TIME_RANGE = 303;
constexpr ErrorCode ERR_NUMBER_RANGE = 304;

// The fixed text of a code; a static string, never freed. Negative and unknown codes get
// texts of their own.
const char* error_code_text(int code);
