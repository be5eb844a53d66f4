#include "model/subtitle_doc.h"

#include <FL/filename.H>
#include <FL/fl_utf8.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/debug_log.h"

void content_hash(const std::string& text, unsigned char out[4]) {
    uint8_t h0 = 0, h1 = 0, h2 = 0, h3 = 0;
    uint32_t i = 0;
    for (char ch : text) {
        const uint8_t a = static_cast<uint8_t>(ch);
        if (a == 0) break;
        const uint32_t c = static_cast<uint32_t>(a) * i;
        h0 ^= static_cast<uint8_t>(c & 0xFF);
        h1 ^= static_cast<uint8_t>((c >> 8) & 0xFF);
        h2 ^= static_cast<uint8_t>(((c >> 16) & 0xFF) ^ a);
        h3 = static_cast<uint8_t>((h3 ^ (c >> 24)) + a);
        ++i;
    }
    out[0] = h0;
    out[1] = h1;
    out[2] = h2;
    out[3] = h3;
}

namespace {

// The hash of a serialised text; four zero bytes when it holds no subtitles or failed.
void hash_serialized(int count, const std::string& text, unsigned char out[4]) {
    if (count <= 0) {
        std::memset(out, 0, 4);
        return;
    }
    content_hash(text, out);
}

bool write_all(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates a new file in dir that nobody else uses; -1 when the folder takes no new file.
int create_temp_in(const std::string& dir, std::string& temp_path) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, ".lumo-save-%ld-%u-%d", static_cast<long>(getpid()),
                      ++counter, std::rand() & 0xFFFF);
        temp_path = dir.empty() ? std::string(name) : dir + name;
        int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

SubtitleDoc::SubtitleDoc() : subs(new SubList) {
    std::memset(hash, 0, sizeof hash);
}

SubtitleDoc::~SubtitleDoc() {
    delete subs;
}

void SubtitleDoc::set_file_name(const char* name) {
    file_name = name ? name : "";
}

void SubtitleDoc::compute_hash(unsigned char out[4]) const {
    std::string text;
    hash_serialized(serialize_subtitles(*subs, text), text, out);
}

bool SubtitleDoc::has_unsaved_changes() const {
    unsigned char now[4];
    compute_hash(now);
    return std::memcmp(now, hash, 4) != 0;
}

SubList* SubtitleDoc::utf8_to_subs2(SubList* list, const char* text,
                                    const ParseOptions& options) const {
    const bool created = list == nullptr;
    if (created) list = new SubList;
    if (!text) return list;
    if (static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text += 3;
    ErrorCode code = SubtitleFormats::Parse(text, *list, options);
    if (code == ERR_OK) {
        list->cap_overlaps();
        return list;
    }
    debug_log("SubtitleDoc::utf8_to_subs2", DBG_FILE, "Failed to parse subtitles! Err: %i\n", code);
    if (created) delete list;
    return nullptr;
}

int SubtitleDoc::set_from_utf8(const char* text, const char* name, const ParseOptions& options) {
    subs->clear();
    SubList* parsed = utf8_to_subs2(subs, text, options);
    set_file_name(name);
    if (!parsed) subs->clear();
    compute_hash(hash);
    return parsed ? subs->count() : -1;
}

int SubtitleDoc::load_file(const char* path, const ParseOptions& options) {
    std::size_t length = 0;
    ErrorCode code = ERR_OK;
    char* bytes = read_whole_file(path, length, code);
    if (!bytes) return -code;
    TextFileFormat form;
    std::string text;
    code = decode_text_file(bytes, length, form, text);
    std::free(bytes);
    if (code != ERR_OK) return -code;
    text_form = form;
    return set_from_utf8(text.c_str(), path, options);
}

int SubtitleDoc::save_file(const char* path) {
    if (!path) return -ERR_FILE_OPEN;
    std::string target = path;
    apply_extension(target);
    std::string text;
    const int count = serialize_subtitles(*subs, text);
    if (count < 0) return -ERR_COUNT_MISMATCH;
    unsigned char saved_hash[4];
    hash_serialized(count, text, saved_hash);
    std::string bytes;
    ErrorCode code = encode_text_file(text, text_form, bytes);
    if (code != ERR_OK) return -code;
    code = write_whole_file(target.c_str(), bytes.data(), bytes.size());
    if (code != ERR_OK) return -code;
    std::memcpy(hash, saved_hash, 4);
    return count;
}

void SubtitleDoc::apply_extension(std::string& path) const {
    std::string dir, base, ext;
    split_path(path, dir, base, ext);
    path = join_path(dir, base, (subs->flags & LIST_TIMED) ? "srt" : "txt");
}

void SubtitleDoc::set_versioned_name(const char* name) {
    std::string dir, base, ext;
    split_path(name ? name : "unnamed", dir, base, ext);
    if (base.empty()) split_path("unnamed", dir, base, ext);
    ext = (subs->flags & LIST_TIMED) ? "srt" : "txt";
    const std::size_t dash = base.rfind('-');
    if (dash != std::string::npos && dash + 2 < base.size() && base[dash + 1] == 'v') {
        unsigned long number = 0;
        for (std::size_t i = dash + 2; i < base.size() && base[i] >= '0' && base[i] <= '9'; ++i) {
            number = number * 10 + static_cast<unsigned long>(base[i] - '0');
            if (number > 0x7FFFFFFE) break;  // keeps "%i" of number + 1 in range
        }
        if (number == 0) {
            base += "-v1";
        } else {
            base.resize(dash);
            base += "-v" + std::to_string(number + 1);
        }
    } else {
        base += "-v1";
    }
    save_as_name = join_path(dir, base, ext);
}

int serialize_subtitles(const SubList& list, std::string& out) {
    ErrorCode code = (list.flags & LIST_TIMED) ? SubtitleFormats::WriteSrt(list, out)
                                               : SubtitleFormats::WriteTxt(list, out);
    return code != ERR_OK ? -code : list.count();
}

char* read_whole_file(const char* path, std::size_t& length, ErrorCode& code) {
    length = 0;
    struct stat st;
    if (!path || fl_stat(path, &st) != 0) {
        code = ERR_FILE_NOT_FOUND;
        return nullptr;
    }
    FILE* f = fl_fopen(path, "r");
    if (!f) {
        code = ERR_FILE_OPEN;
        return nullptr;
    }
    const std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    char* buffer = static_cast<char*>(std::malloc(size + 1));
    if (!buffer) {
        std::fclose(f);
        code = ERR_NO_MEMORY;
        return nullptr;
    }
    const std::size_t got = size ? std::fread(buffer, 1, size, f) : 0;
    std::fclose(f);
    if (got == 0) {
        std::free(buffer);
        code = ERR_FILE_READ;
        return nullptr;
    }
    buffer[got] = '\0';
    length = got;
    code = ERR_OK;
    return buffer;
}

ErrorCode write_whole_file(const char* path, const char* data, std::size_t length) {
    if (!path || !*path) return ERR_FILE_OPEN;
    // Replace what a symbolic link points at, not the link.
    std::string target = path;
    if (char* real = ::realpath(path, nullptr)) {
        target = real;
        std::free(real);
    }
    const char* name = fl_filename_name(target.c_str());
    const std::string dir = target.substr(0, static_cast<std::size_t>(name - target.c_str()));
    std::string temp;
    const int fd = create_temp_in(dir, temp);
    if (fd < 0) return ERR_FILE_OPEN;
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(fd, old.st_mode & 07777);  // keep the old file's permissions
    bool ok = write_all(fd, data, length) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return ERR_FILE_WRITE;
    }
    return ERR_OK;
}

void split_path(const std::string& path, std::string& dir, std::string& base, std::string& ext) {
    const char* start = path.c_str();
    const char* name = fl_filename_name(start);
    const char* dot = fl_filename_ext(name);
    dir.assign(start, name);
    base.assign(name, dot);
    ext = *dot == '.' ? std::string(dot + 1) : std::string();
}

std::string join_path(const std::string& dir, const std::string& base, const std::string& ext) {
    std::string out = dir;
    if (!out.empty() && out.back() != '/') out += '/';
    out += base;
    out += '.';
    out += ext;
    return out;
}
