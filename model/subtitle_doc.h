// One subtitle document: its list, how its file was stored, its names and the hash that
// tells whether it has unsaved changes.
#pragma once

#include <cstddef>
#include <string>

#include "model/error_code.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"
#include "model/text_file_format.h"

class TextSink;

class SubtitleDoc {
public:
    SubtitleDoc();
    ~SubtitleDoc();
    SubtitleDoc(const SubtitleDoc&) = delete;
    SubtitleDoc& operator=(const SubtitleDoc&) = delete;

    // Stores the name; null empties it.
    void set_file_name(const char* name);

    // The content hash of subs, as saved, into out (four bytes).
    void compute_hash(unsigned char out[4]) const;
    // Whether the content differs from when it was last loaded, set or saved.
    bool has_unsaved_changes() const;

    // Replaces the content by the parsed text (a leading byte-order mark is skipped).
    // Returns the subtitle count, or -1 with subs empty when parsing failed; the name and
    // hash are stored either way.
    int set_from_utf8(const char* text, const char* file_name, const ParseOptions& options);

    // Parses into list (a new list when null). Returns the list, or null on failure (a list
    // created here is then destroyed). Overlapping durations are capped.
    SubList* utf8_to_subs2(SubList* list, const char* text, const ParseOptions& options) const;

    // Reads, decodes and parses the file. The subtitle count, or minus an ErrorCode
    // (-1 when parsing failed).
    int load_file(const char* path, const ParseOptions& options);

    // Writes the content to path, its extension forced by the list's timing, in text_form.
    // The subtitle count, or minus an ErrorCode; a failure leaves the old file and the hash.
    int save_file(const char* path);

    // Replaces the file name's extension by "srt" for a timed list, "txt" otherwise.
    void apply_extension(std::string& path) const;

    // Sets save_as_name to name with "-vN" counted up ("unnamed" for null or no base name).
    void set_versioned_name(const char* name);

    SubList* subs;
    TextFileFormat text_form;
    unsigned char hash[4];
    std::string file_name;
    std::string save_as_name;

private:
    // The name and hash after a parse into subs; the count, or -1 (subs emptied).
    // known_hash: the content hash found while reading, or null to compute it.
    int finish_set(bool parsed, const char* name, const unsigned char* known_hash = nullptr);
};

// The list as saved: SubRip when it is timed, plain text otherwise. The subtitle count, or
// minus the writer's ErrorCode.
int serialize_subtitles(const SubList& list, std::string& out);
// The same into a sink.
int serialize_subtitles(const SubList& list, TextSink& out);

// The largest subtitle file that is read; a three-hour show is well under 1 MB.
constexpr unsigned long long SUBTITLE_FILE_LIMIT = 256ull << 20;

// The file's bytes followed by a zero byte, in a new buffer the caller frees with free();
// null with code 100 (no such file), 101 (cannot be read: also anything but a regular file,
// and a file larger than SUBTITLE_FILE_LIMIT, refused before reading; logged), 2 (out of
// memory) or 102 (nothing read). length receives the bytes read. Never waits for a writer.
char* read_whole_file(const char* path, std::size_t& length, ErrorCode& code);
// The same into a string (without the zero byte).
ErrorCode read_subtitle_file(const char* path, std::string& bytes);
// The file read as read_subtitle_file does, decoded as decode_text_in_place does (into form)
// and parsed into list as SubtitleFormats::Parse does (its code into parse), with the
// durations capped as SubList::cap_overlaps does after a parse that succeeded, without holding
// the file's text whole. Returns 0 or the code of the reading or decoding (2 or 200); list
// holds what was read.
// hashed: hash received the content hash of list as read (compute_hash's) on the way.
ErrorCode read_subtitle_list(const char* path, SubList& list, const ParseOptions& options,
                             TextFileFormat& form, ErrorCode& parse, unsigned char hash[4],
                             bool& hashed);

// Replaces the file with the bytes: 0, 101 when it cannot be created, 103 when it cannot be
// written whole (over the file size limit too: SIGXFSZ is ignored meanwhile). The bytes go to
// a temporary file in the same folder, named with this process's id, that is renamed over the
// target only once complete, so a failure keeps the old file; temporaries that saves of
// processes now gone left in that folder are removed first.
ErrorCode write_whole_file(const char* path, const char* data, std::size_t length);

// The four-byte change-detecting hash of a serialised text (up to its first zero byte).
void content_hash(const std::string& text, unsigned char out[4]);

// Directory (up to and including the last separator), base name and extension (after the
// file name's last "."; empty without one).
void split_path(const std::string& path, std::string& dir, std::string& base, std::string& ext);
// dir + "/" (when needed) + base + "." + ext.
std::string join_path(const std::string& dir, const std::string& base, const std::string& ext);
