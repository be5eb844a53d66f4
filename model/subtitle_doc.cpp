#include "model/subtitle_doc.h"

#include <FL/filename.H>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "model/debug_log.h"
#include "model/text_sink.h"

void content_hash(const std::string& text, unsigned char out[4]) {
    ContentHasher hasher;
    hasher.put(text.data(), text.size());
    hasher.finish(out);
}

namespace {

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

// Temporaries of a save are named TEMP_PREFIX, the saving process's id, "-", a counter, "-"
// and a random number, so that one left by a process that has died can be told and removed.
const char TEMP_PREFIX[] = ".lumo-save-";

// The process id in a name of our temporaries' form, or 0 for any other name.
long temp_owner(const char* name) {
    const std::size_t prefix = sizeof TEMP_PREFIX - 1;
    if (std::strncmp(name, TEMP_PREFIX, prefix) != 0) return 0;
    const char* p = name + prefix;
    long pid = 0;
    int fields = 0;
    while (fields < 3) {
        if (*p < '0' || *p > '9') return 0;
        long value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            if (value > 100000000L) return 0;
            value = value * 10 + (*p - '0');
        }
        if (fields == 0) pid = value;
        ++fields;
        if (fields < 3 && *p++ != '-') return 0;
    }
    return *p == '\0' ? pid : 0;
}

// Removes the temporaries in dir that saves of processes that are gone left behind (a save
// killed half-way). Only our own naming, only regular files, never a live process's.
void remove_stale_temps(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    const long self = static_cast<long>(getpid());
    while (dirent* entry = ::readdir(d)) {
        const long pid = temp_owner(entry->d_name);
        if (pid <= 0 || pid == self) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        if (::fstatat(::dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (::unlinkat(::dirfd(d), entry->d_name, 0) == 0)
            debug_log("SubtitleDoc::save_file", DBG_FILE,
                      "Removed %s%s, left by an earlier save that did not finish\n", dir.c_str(),
                      entry->d_name);
    }
    ::closedir(d);
}

// Creates a new file in dir that nobody else uses; -1 when the folder takes no new file.
int create_temp_in(const std::string& dir, std::string& temp_path) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%ld-%u-%d", TEMP_PREFIX, static_cast<long>(getpid()),
                      ++counter, std::rand() & 0xFFFF);
        temp_path = dir.empty() ? std::string(name) : dir + name;
        int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Ignores SIGXFSZ while it lives, so that a write over the file size limit fails with EFBIG
// instead of ending the program; the old disposition comes back afterwards.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored() {
        struct sigaction ignore;
        std::memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        saved_ = ::sigaction(SIGXFSZ, &ignore, &old_) == 0;
    }
    ~FileSizeSignalIgnored() {
        if (saved_) ::sigaction(SIGXFSZ, &old_, nullptr);
    }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction old_;
    bool saved_;
};

// A file replaced whole: the bytes go to a temporary in the same folder that is renamed over
// the target only once complete; until then (and when the object goes before commit) the old
// file stays and the temporary is removed. SIGXFSZ is ignored while it lives.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // 0, or 101 when no temporary can be made beside the target.
    ErrorCode open(const char* path) {
        if (!path || !*path) return ERR_FILE_OPEN;
        // Replace what a symbolic link points at, not the link.
        target_ = path;
        if (char* real = ::realpath(path, nullptr)) {
            target_ = real;
            std::free(real);
        }
        const char* name = fl_filename_name(target_.c_str());
        const std::string dir = target_.substr(0, static_cast<std::size_t>(name - target_.c_str()));
        remove_stale_temps(dir);
        fd_ = create_temp_in(dir, temp_);
        if (fd_ < 0) {
            temp_.clear();
            return ERR_FILE_OPEN;
        }
        struct stat old;
        if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode))
            (void)::fchmod(fd_, old.st_mode & 07777);  // keep the old file's permissions
        return ERR_OK;
    }
    bool write(const char* data, std::size_t length) {
        ok_ = ok_ && write_all(fd_, data, length);
        return ok_;
    }
    // 0, or 103 when the bytes did not all reach the file or it cannot take the target's place.
    ErrorCode commit() {
        bool ok = ok_ && ::fsync(fd_) == 0;
        ok = ::close(fd_) == 0 && ok;
        fd_ = -1;
        if (!ok || ::rename(temp_.c_str(), target_.c_str()) != 0) return ERR_FILE_WRITE;
        temp_.clear();
        return ERR_OK;
    }

private:
    const FileSizeSignalIgnored over_limit_fails_;
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool ok_ = true;
};

// The serialised text on its way into a file: hashed as it comes, gathered into pieces that are
// cut between characters, encoded in place and written, so that a save never holds the whole
// text. After a failure the rest is dropped.
class SavingSink final : public TextSink {
public:
    SavingSink(ReplacingFile& file, const TextFileFormat& form) : file_(file), form_(form) {}
    void put(const char* bytes, std::size_t length) override {
        hasher_.put(bytes, length);
        if (failed()) return;
        buffer_.append(bytes, length);
        if (buffer_.size() >= PIECE) {
            std::size_t cut = buffer_.size();
            while (cut > 0 && (static_cast<unsigned char>(buffer_[cut - 1]) & 0xC0) == 0x80) --cut;
            if (cut > 0 && static_cast<unsigned char>(buffer_[cut - 1]) >= 0xC0) --cut;
            if (cut > 0) hand_on(cut);
        }
    }
    // Writes the rest; 0 or the first failure (the encoding's, or 103).
    ErrorCode finish() {
        if (!failed() && !buffer_.empty()) hand_on(buffer_.size());
        return encoding_ != ERR_OK ? encoding_ : (written_ ? ERR_OK : ERR_FILE_WRITE);
    }
    const ContentHasher& hasher() const { return hasher_; }

private:
    static constexpr std::size_t PIECE = 64 * 1024;
    bool failed() const { return encoding_ != ERR_OK || !written_; }
    void hand_on(std::size_t length) {
        piece_.assign(buffer_, 0, length);
        buffer_.erase(0, length);
        encoding_ = encode_text_in_place(piece_, form_);
        if (encoding_ == ERR_OK) written_ = file_.write(piece_.data(), piece_.size());
        if (failed()) buffer_ = std::string();
    }

    ReplacingFile& file_;
    const TextFileFormat& form_;
    ContentHasher hasher_;
    std::string buffer_;
    std::string piece_;
    ErrorCode encoding_ = ERR_OK;
    bool written_ = true;
};

// Opens a subtitle file for reading: only a regular file of at most SUBTITLE_FILE_LIMIT
// bytes, and without waiting (a FIFO with no writer would block the open). size receives
// the file's size. -1 with code 100 (no such file) or 101 (cannot be read; logged).
int open_subtitle_file(const char* path, std::size_t& size, ErrorCode& code) {
    const char* refusal = nullptr;
    char reason[160];
    int fd = path ? ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) : -1;
    if (fd < 0) {
        if (!path || errno == ENOENT || errno == ENOTDIR) {
            code = ERR_FILE_NOT_FOUND;
            return -1;
        }
        refusal = std::strerror(errno);
    } else {
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            refusal = std::strerror(errno);
        } else if (!S_ISREG(st.st_mode)) {
            refusal = "not a regular file";
        } else if (static_cast<unsigned long long>(st.st_size) > SUBTITLE_FILE_LIMIT) {
            std::snprintf(reason, sizeof reason,
                          "%lld bytes, more than the %llu a subtitle file may have",
                          static_cast<long long>(st.st_size),
                          static_cast<unsigned long long>(SUBTITLE_FILE_LIMIT));
            refusal = reason;
        } else {
            size = static_cast<std::size_t>(st.st_size);
            code = ERR_OK;
            return fd;
        }
        ::close(fd);
    }
    debug_log("SubtitleDoc::load_file", DBG_FILE, "Cannot read %s: %s\n", path, refusal);
    code = ERR_FILE_OPEN;
    return -1;
}

// Reads up to size bytes into buffer; the count read, or -1.
long long read_up_to(int fd, char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return got > 0 ? static_cast<long long>(got) : -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(got);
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
    // Hashed as it is written: a change test on every key press must not build the text.
    ContentHasher hasher;
    if (serialize_subtitles(*subs, hasher) <= 0) {
        std::memset(out, 0, 4);
        return;
    }
    hasher.finish(out);
}

bool SubtitleDoc::has_unsaved_changes() const {
    unsigned char now[4];
    compute_hash(now);
    return std::memcmp(now, hash, 4) != 0;
}

namespace {

// The end of a parse into list: capped durations (unless the reader capped them already) and
// the list, or null (a list created for the parse destroyed).
SubList* parsed_or_null(SubList* list, bool created, ErrorCode code, bool capped = false) {
    if (code == ERR_OK) {
        if (!capped) list->cap_overlaps();
        return list;
    }
    debug_log("SubtitleDoc::utf8_to_subs2", DBG_FILE, "Failed to parse subtitles! Err: %i\n", code);
    if (created) delete list;
    return nullptr;
}

}  // namespace

SubList* SubtitleDoc::utf8_to_subs2(SubList* list, const char* text,
                                    const ParseOptions& options) const {
    const bool created = list == nullptr;
    if (created) list = new SubList;
    if (!text) return list;
    return parsed_or_null(list, created,
                          SubtitleFormats::Parse(text + utf8_bom_length(text), *list, options));
}

int SubtitleDoc::set_from_utf8(const char* text, const char* name, const ParseOptions& options) {
    subs->clear();
    SubList* parsed = utf8_to_subs2(subs, text, options);
    return finish_set(parsed != nullptr, name);
}

int SubtitleDoc::finish_set(bool parsed, const char* name, const unsigned char* known_hash) {
    set_file_name(name);
    if (!parsed) subs->clear();
    if (parsed && known_hash) {
        std::memcpy(hash, known_hash, 4);
    } else {
        compute_hash(hash);
    }
    return parsed ? subs->count() : -1;
}

int SubtitleDoc::load_file(const char* path, const ParseOptions& options) {
    // Read into a list of its own, so that a file that cannot be read leaves the content.
    SubList read;
    read.flags = subs->flags;
    TextFileFormat form;
    ErrorCode parse = ERR_OK;
    unsigned char read_hash[4];
    bool hashed = false;
    const ErrorCode code = read_subtitle_list(path, read, options, form, parse, read_hash, hashed);
    if (code != ERR_OK) return -code;
    text_form = form;
    *subs = std::move(read);
    return finish_set(parsed_or_null(subs, false, parse, true) != nullptr, path,
                      hashed ? read_hash : nullptr);
}

int SubtitleDoc::save_file(const char* path) {
    if (!path) return -ERR_FILE_OPEN;
    std::string target = path;
    apply_extension(target);
    ReplacingFile file;
    ErrorCode code = file.open(target.c_str());
    if (code != ERR_OK) return -code;
    // Serialised, hashed, encoded and written piece by piece; any failure drops the
    // temporary and keeps the old file.
    SavingSink sink(file, text_form);
    const int count = serialize_subtitles(*subs, sink);
    if (count < 0) return -ERR_COUNT_MISMATCH;
    code = sink.finish();
    if (code == ERR_OK) code = file.commit();
    if (code != ERR_OK) return -code;
    if (count > 0) {
        sink.hasher().finish(hash);
    } else {
        std::memset(hash, 0, 4);
    }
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

namespace {

template <class Out>
int serialize_into(const SubList& list, Out& out) {
    ErrorCode code = (list.flags & LIST_TIMED) ? SubtitleFormats::WriteSrt(list, out)
                                               : SubtitleFormats::WriteTxt(list, out);
    return code != ERR_OK ? -code : list.count();
}

}  // namespace

int serialize_subtitles(const SubList& list, std::string& out) {
    return serialize_into(list, out);
}

int serialize_subtitles(const SubList& list, TextSink& out) {
    return serialize_into(list, out);
}

char* read_whole_file(const char* path, std::size_t& length, ErrorCode& code) {
    length = 0;
    std::size_t size = 0;
    const int fd = open_subtitle_file(path, size, code);
    if (fd < 0) return nullptr;
    char* buffer = static_cast<char*>(std::malloc(size + 1));
    if (!buffer) {
        ::close(fd);
        code = ERR_NO_MEMORY;
        return nullptr;
    }
    const long long got = read_up_to(fd, buffer, size);
    ::close(fd);
    if (got <= 0) {
        std::free(buffer);
        code = ERR_FILE_READ;
        return nullptr;
    }
    buffer[got] = '\0';
    length = static_cast<std::size_t>(got);
    code = ERR_OK;
    return buffer;
}

namespace {

// Up to size bytes of the open file from where it stands, into bytes; 0 or 102 (nothing read)
// or 2.
ErrorCode read_all(int fd, std::size_t size, std::string& bytes) {
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
    const long long got = size ? read_up_to(fd, &bytes[0], size) : 0;
    if (got <= 0) {
        bytes = std::string();
        return ERR_FILE_READ;
    }
    bytes.resize(static_cast<std::size_t>(got));
    return ERR_OK;
}

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// How much of the file is read at a time while it is decoded, and how much decoded text
// gathers before the subtitles complete in it are read.
constexpr std::size_t READ_PIECE = 64 * 1024;
constexpr std::size_t PARSE_STRETCH = 128 * 1024;

}  // namespace

ErrorCode read_subtitle_file(const char* path, std::string& bytes) {
    std::size_t size = 0;
    ErrorCode code = ERR_OK;
    const int fd = open_subtitle_file(path, size, code);
    if (fd < 0) return code;
    const FileCloser closer{fd};
    return read_all(fd, size, bytes);
}

ErrorCode read_subtitle_list(const char* path, SubList& list, const ParseOptions& options,
                             TextFileFormat& form, ErrorCode& parse, unsigned char hash[4],
                             bool& hashed) {
    hashed = false;
    std::size_t size = 0;
    ErrorCode code = ERR_OK;
    const int fd = open_subtitle_file(path, size, code);
    if (fd < 0) return code;
    const FileCloser closer{fd};
    std::unique_ptr<char[]> piece(new (std::nothrow) char[READ_PIECE]);
    if (!piece) return ERR_NO_MEMORY;
    try {
        // Read, decoded and parsed piece by piece while each is fresh in the cache: the text
        // is never held whole, and the subtitles complete in what has arrived are read as
        // soon as a stretch of it has come.
        std::string text;
        text.reserve(std::min(size, 2 * PARSE_STRETCH));
        TextFileDecoder decoder(text);
        ContentHasher hasher;
        SubtitleFormats::PieceParser parser(list, options, true, &hasher);
        std::size_t got = 0;
        while (got < size && !decoder.failed()) {
            const ssize_t n = ::read(fd, piece.get(), std::min(READ_PIECE, size - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            decoder.put(piece.get(), static_cast<std::size_t>(n));
            got += static_cast<std::size_t>(n);
            if (text.size() >= PARSE_STRETCH && !decoder.failed()) parser.take(text, false);
        }
        if (!decoder.failed() && got == 0) return ERR_FILE_READ;
        if (decoder.finish(form)) {
            parser.take(text, true);
            parse = parser.finish();
            hashed = parse == ERR_OK && parser.saved_form_hash(hash);
            return ERR_OK;
        }
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
    // Not plain UTF-8 text: read again whole and decoded as such (converted, or refused).
    list.clear();
    if (::lseek(fd, 0, SEEK_SET) != 0) return ERR_FILE_READ;
    std::string text;
    code = read_all(fd, size, text);
    if (code == ERR_OK) code = decode_text_in_place(text, form);
    if (code != ERR_OK) return code;
    const std::size_t from = utf8_bom_length(text.c_str());
    parse = SubtitleFormats::ParseReleasing(text, from, list, options);
    if (parse == ERR_OK) list.cap_overlaps();
    return ERR_OK;
}

ErrorCode write_whole_file(const char* path, const char* data, std::size_t length) {
    ReplacingFile file;
    ErrorCode code = file.open(path);
    if (code != ERR_OK) return code;
    if (!file.write(data, length)) return ERR_FILE_WRITE;
    return file.commit();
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
