/*
 * Converts candy colours to and from "#rrggbb" text and keeps them in a toolkit preferences file,
 * one entry per slot. CandyColorFile pairs the caller's slot array with an open preferences
 * object: load_color and save_color move one slot between them, and flush_checked writes the file
 * and then reopens it to compare the entries. load_palette_file first checks that the file can be
 * opened at all, and save_palette_file works on a copy of the slots. Both log their failures.
 */
#include "model/palette_file.h"

#include <FL/Fl.H>
#include <FL/Fl_Preferences.H>
#include <FL/fl_utf8.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/debug_log.h"

namespace {

constexpr Fl_Color WHITE_RGB = 0xFFFFFF00u;
const char* const PALETTE_VENDOR = "Brimwell";

void report_failure(const char* label) {
    debug_log(label, DBG_COLOR, "Failed to load or save color config!\n");
}

}  // namespace

void color_to_hex_text(std::string& out, Fl_Color color) {
    // get_color gives the map entry as 0xRRGGBB00, the same layout as a direct colour.
    if (color < 256) color = Fl::get_color(color);
    char text[16];
    // The low byte is dropped, so 0xFF800000 gives "#ff8000".
    std::snprintf(text, sizeof text, "%s%06x", "#", static_cast<unsigned>(color >> 8));
    out += text;
}

Fl_Color parse_hex_color(const char* text) {
    if (!text || text[0] != '#') return WHITE_RGB;
    const char* digits = text + 1;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(digits, &end, 16);
    // end == digits means no hex digit followed the "#", as in "#zz".
    if (end == digits || errno == ERANGE) return WHITE_RGB;
    // A negative value ("#-1") would otherwise be shifted as a signed number.
    if (value < 0 || value > 0xFFFFFF) return WHITE_RGB;
    // For example, "#ff8000" reads as 0xFF8000 and becomes 0xFF800000.
    return static_cast<Fl_Color>(static_cast<unsigned long>(value) << 8);
}

CandyColorFile::CandyColorFile(Fl_Color* slots, const char* path)
    : slots_(slots),
      file_(new Fl_Preferences(path, PALETTE_VENDOR, nullptr)),
      path_(path ? path : "") {}

CandyColorFile::~CandyColorFile() {
    delete file_;
}

void CandyColorFile::key_name(int slot, char* out) {
    // The slot is reduced to one digit so that "color_", the digit and the terminating zero fit in
    // 8 bytes.
    std::snprintf(out, 8, "color_%c", static_cast<char>('0' + (slot % 10)));
}

bool CandyColorFile::load_color(unsigned slot) {
    if (slot >= CANDY_SLOTS) return false;
    char key[8];
    key_name(static_cast<int>(slot), key);
    if (!file_->entryExists(key)) return false;
    char* value = nullptr;
    // This form of get allocates the string it returns, which is why it is freed below.
    file_->get(key, value, "");
    slots_[slot] = parse_hex_color(value);
    std::free(value);
    return true;
}

void CandyColorFile::save_color(unsigned slot) {
    if (slot >= CANDY_SLOTS) return;
    char key[8];
    key_name(static_cast<int>(slot), key);
    std::string text;
    color_to_hex_text(text, slots_[slot]);
    file_->set(key, text.c_str());
}

ErrorCode CandyColorFile::flush_checked() {
    file_->flush();
    // The toolkit does not say whether its write succeeded; read the file again instead.
    Fl_Preferences written(path_.c_str(), PALETTE_VENDOR, nullptr);
    for (int slot = 0; slot < CANDY_SLOTS; ++slot) {
        char key[8];
        key_name(slot, key);
        // Only entries held in memory are compared; a slot that was never loaded or saved is
        // skipped.
        if (!file_->entryExists(key)) continue;
        char* want = nullptr;
        char* got = nullptr;
        file_->get(key, want, "");
        // Zero when the reread file lacks the key; that counts as a mismatch.
        char found = written.get(key, got, "");
        bool same = found && std::strcmp(want, got) == 0;
        std::free(want);
        std::free(got);
        if (!same) return ERR_FILE_WRITE;
    }
    return ERR_OK;
}

int load_palette_file(Fl_Color* slots, const char* path) {
    // The toolkit silently starts an empty file when it cannot read one; tell that apart.
    FILE* probe = path ? fl_fopen(path, "rb") : nullptr;
    if (!probe) {
        report_failure("load_palette_file");
        // The negative sign keeps this failure apart from a slot count of 0..8.
        return -ERR_FILE_OPEN;
    }
    std::fclose(probe);
    CandyColorFile file(slots, path);
    int found = 0;
    for (unsigned slot = 0; slot < CANDY_SLOTS; ++slot) {
        if (file.load_color(slot)) ++found;
    }
    return found;
}

ErrorCode save_palette_file(const Fl_Color* slots, const char* path) {
    if (!path || !*path) {
        report_failure("save_palette_file");
        return ERR_FILE_WRITE;
    }
    Fl_Color copy[CANDY_SLOTS];
    // CandyColorFile takes writable slots, so the const input is copied instead of cast.
    std::memcpy(copy, slots, sizeof copy);
    CandyColorFile file(copy, path);
    for (unsigned slot = 0; slot < CANDY_SLOTS; ++slot) file.save_color(slot);
    ErrorCode code = file.flush_checked();
    if (code != ERR_OK) report_failure("save_palette_file");
    return code;
}
