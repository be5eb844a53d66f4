/*
 * Tests the palette file helpers. parse_hex_color turns "#rrggbb" text into an Fl_Color and falls
 * back to WHITE, and color_to_hex_text writes the reverse. load_palette_file, save_palette_file
 * and CandyColorFile read and write "color_N" keyed entries into a CANDY_SLOTS array. Fixtures
 * come from LUMO_FIXTURES and written files go under LUMO_TEST_OUT, both defined by the build.
 * Failing calls return an error code, print a message on stderr and leave the slots untouched.
 */
#include "model/palette_file.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The expected result for any text the parser rejects; an Fl_Color holds RGB in its top three
// bytes.
constexpr Fl_Color WHITE = 0xFFFFFF00u;

std::string fixture(const char* name) {
    return std::string(LUMO_FIXTURES) + "/palette/" + name;
}

// Reading in binary keeps the file's line ends as written, so the "\n" searches below see the
// exact bytes.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct HexCase {
    const char* text;
    Fl_Color want;
};

TEST(PaletteFile, ParseHexColor) {
    const HexCase cases[] = {
        {"#ff8000", 0xFF800000u},
        {"#000000", 0x00000000u},
        {"#FFFFFF", 0xFFFFFF00u},
        {"#123", 0x00012300u},  // short numbers are right-aligned
        {"#10203040x", WHITE},  // above 0xffffff
        {"#1000000", WHITE},
        {"ff8000", WHITE},  // no "#"
        {"#", WHITE},
        {"blue", WHITE},
        {"#zz", WHITE},
        {"#-1", WHITE},  // negative: no signed shift
        {"#-ffffff", WHITE},
        {"#99999999999999999999", WHITE},  // overflows strtol
        {"# ff", 0x0000FF00u},             // strtol skips blanks
        {"#0x10", 0x00001000u},            // and takes a 0x prefix
        {"#abcdefjunk", 0xABCDEF00u},      // trailing characters ignored
        {"", WHITE},
        {nullptr, WHITE},
    };
    for (const auto& c : cases) {
        // A null text is printed as "(null)" because streaming a null char pointer is undefined.
        EXPECT_EQ(parse_hex_color(c.text), c.want) << (c.text ? c.text : "(null)");
    }
}

TEST(PaletteFile, ColorToHexText) {
    std::string out = "x=";
    color_to_hex_text(out, 0x12345600u);
    EXPECT_EQ(out, "x=#123456");

    // An indexed colour is written as the RGB value it stands for.
    char want[16];
    // Shifting right by 8 drops the low index byte of the packed value, leaving the 24-bit RGB
    // that the writer should print.
    std::snprintf(want, sizeof want, "#%06x", static_cast<unsigned>(Fl::get_color(FL_RED) >> 8));
    std::string red;
    color_to_hex_text(red, FL_RED);
    EXPECT_EQ(red, want);
    EXPECT_EQ(parse_hex_color(red.c_str()), Fl::get_color(FL_RED));
}

TEST(PaletteFile, KeyNames) {
    char key[8];
    CandyColorFile::key_name(0, key);
    EXPECT_STREQ(key, "color_0");
    CandyColorFile::key_name(7, key);
    EXPECT_STREQ(key, "color_7");
}

TEST(PaletteFile, LoadingOneEntryLeavesTheOtherSlots) {
    Fl_Color slots[CANDY_SLOTS] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The return value counts the entries read: only slot 3 is found, so it becomes 0x10203000 and
    // the other slots keep 1..8.
    EXPECT_EQ(load_palette_file(slots, fixture("only_color_3.vxp").c_str()), 1);
    const Fl_Color want[CANDY_SLOTS] = {1, 2, 3, 0x10203000u, 5, 6, 7, 8};
    for (int i = 0; i < CANDY_SLOTS; ++i) EXPECT_EQ(slots[i], want[i]) << i;
}

TEST(PaletteFile, MalformedEntriesBecomeWhite) {
    Fl_Color slots[CANDY_SLOTS] = {};
    CandyColorFile file(slots, fixture("mixed.vxp").c_str());
    // load_color reports success for each slot even when its entry is malformed and stored as
    // white; index 8 is refused.
    for (unsigned i = 0; i < CANDY_SLOTS; ++i) EXPECT_TRUE(file.load_color(i)) << i;
    EXPECT_FALSE(file.load_color(8));
    const Fl_Color want[CANDY_SLOTS] = {0xFF800000u, WHITE, WHITE, WHITE,
                                        0x0000FF00u, WHITE, WHITE, 0x00FF0000u};
    for (int i = 0; i < CANDY_SLOTS; ++i) EXPECT_EQ(slots[i], want[i]) << i;
}

TEST(PaletteFile, SaveWritesRgbAndLoadsBack) {
    const std::string path = std::string(LUMO_TEST_OUT) + "/palette_roundtrip.vxp";
    // Removing a leftover file means the first save creates it afresh.
    std::remove(path.c_str());
    const Fl_Color saved[CANDY_SLOTS] = {FL_RED,      0x11223300u, 0,           255,
                                         0xABCDEF00u, 49,          0xFFFFFF00u, 216};
    ASSERT_EQ(save_palette_file(saved, path.c_str()), ERR_OK);

    const std::string text = read_text(path);
    EXPECT_NE(text.find("color_1:#112233\n"), std::string::npos) << text;
    EXPECT_NE(text.find("color_4:#abcdef\n"), std::string::npos) << text;

    Fl_Color loaded[CANDY_SLOTS] = {};
    ASSERT_EQ(load_palette_file(loaded, path.c_str()), CANDY_SLOTS);
    for (int i = 0; i < CANDY_SLOTS; ++i) {
        // Values below 256 are FLTK colour indices; they come back as the RGB value they stand
        // for, and other values come back unchanged.
        Fl_Color rgb = saved[i] < 256 ? Fl::get_color(saved[i]) : saved[i];
        EXPECT_EQ(loaded[i], rgb) << i;
    }
    // Saving the same colours again succeeds although nothing changes on disk.
    EXPECT_EQ(save_palette_file(saved, path.c_str()), ERR_OK);
}

TEST(PaletteFile, FailuresAreReported) {
    Fl_Color slots[CANDY_SLOTS] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        std::string path;
        bool save;
        int want;
    };
    // Failed saves return ERR_FILE_WRITE, while a failed load returns the negated ERR_FILE_OPEN.
    const Case cases[] = {
        {std::string(LUMO_TEST_OUT), true, ERR_FILE_WRITE},  // a folder cannot be written
        {"", true, ERR_FILE_WRITE},
        {std::string(LUMO_TEST_OUT) + "/no-such-palette.vxp", false, -ERR_FILE_OPEN},
    };
    for (const auto& c : cases) {
        // Capturing stderr per call lets the message check see only what that call printed.
        testing::internal::CaptureStderr();
        int got = c.save ? save_palette_file(slots, c.path.c_str())
                         : load_palette_file(slots, c.path.c_str());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.want) << c.path;
        EXPECT_NE(err.find("Failed to load or save color config!\n"), std::string::npos) << err;
    }
    // After all three failures, the slots still hold 1..8.
    for (int i = 0; i < CANDY_SLOTS; ++i) EXPECT_EQ(slots[i], static_cast<Fl_Color>(i + 1));
}

}  // namespace
