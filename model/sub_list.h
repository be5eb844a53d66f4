// The ordered subtitles of one document.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "model/subtitle.h"
#include "model/text_slab.h"

// SubList::flags
constexpr std::uint32_t LIST_TIMED = 1;      // read as SubRip or built by the recorder
constexpr std::uint32_t LIST_CANDY = 2;      // candy colouring is active
constexpr std::uint32_t LIST_ALL_TIMED = 4;  // timed and every subtitle has a start

// A linked list, so that positions and pointers stay valid while others are inserted or
// removed. Beside it an index of positions makes every look-up by index constant time; an
// insertion or removal leaves the index stale and the next look-up rebuilds it (appending keeps
// it). Index operations give nothing outside 0..count-1.
class SubList {
public:
    typedef std::list<Subtitle, SlabAllocator<Subtitle>> Subtitles;
    typedef Subtitles::iterator iterator;
    typedef Subtitles::const_iterator const_iterator;

    SubList() = default;
    SubList(const SubList& other);  // same flags and subtitles
    SubList& operator=(const SubList& other);
    SubList(SubList&& other) noexcept;
    SubList& operator=(SubList&& other) noexcept;

    int count() const { return static_cast<int>(subtitles.size()); }
    // Removes every subtitle; the flags stay.
    void clear();
    void append(const Subtitle& subtitle);
    void append(Subtitle&& subtitle);

    // Position of the subtitle at index, or end() outside 0..count-1.
    iterator iterator_at(int index);
    const_iterator iterator_at(int index) const;
    iterator begin() { return subtitles.begin(); }
    iterator end() { return subtitles.end(); }
    const_iterator begin() const { return subtitles.begin(); }
    const_iterator end() const { return subtitles.end(); }

    // The subtitle at index, or null; valid until that subtitle is removed.
    Subtitle* at(int index);
    const Subtitle* at(int index) const;

    void erase_at(int index);
    // Inserts copies of source's [from, to) before index `before` (-1: at the end; to -1: the
    // source's count). False, changing nothing, for bounds outside the lists.
    bool insert_from(int before, const SubList& source, int from, int to);
    // Adds offset to every timed start in [from, to) (-1: the count), saturating so that no
    // start wraps or becomes UNTIMED; returns how many timed subtitles were shifted.
    int shift_times(int from, int to, std::int32_t offset);
    // Gives every subtitle a start and duration inside [start, end] in proportion to its display
    // text's byte length. False, changing nothing, when end is before start or start is UNTIMED.
    bool spread_times(std::int32_t start, std::int32_t end);
    // Index of the nearest marked subtitle strictly after `from` in the direction, or -1.
    int find_marked(int from, bool forward) const;
    // Index of the nearest subtitle strictly after `from` whose display text contains the
    // needle, ignoring case character by character; -1 when there is none.
    int find_text(const std::string& needle, int from, bool forward) const;
    // Keeps LIST_ALL_TIMED; returns it (false for a list that is not LIST_TIMED).
    bool update_all_timed();
    // Shortens each subtitle that runs into the next one's start; the number changed, or -1
    // for a list that is not LIST_TIMED.
    int cap_overlaps();

    // Packs every subtitle's texts and runs into one block and gives back the room the index
    // holds beyond its size.
    void shrink_to_fit();

    std::uint32_t flags = 0;

private:
    void rebuild_index() const;
    void index_appended();

    Subtitles subtitles;
    // index_[i] is the position of the subtitle at index i while index_valid_.
    mutable std::vector<iterator> index_;
    mutable bool index_valid_ = true;
};
