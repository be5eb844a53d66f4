// Style runs of a display text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

// Attribute bits of Paint::values and Paint::mask.
constexpr int PAINT_BOLD = 1;
constexpr int PAINT_ITALIC = 2;
constexpr int PAINT_UNDERLINE = 4;
constexpr int PAINT_STRIKE = 8;
constexpr int PAINT_COLOR = 16;
constexpr int PAINT_ALL = 0x1f;

// Paint::color: the default text colour of whatever draws the text. 0..7 are candy palette
// slots; any other value is a toolkit colour.
constexpr int PAINT_DEFAULT_COLOR = 255;

// From byte `position` on, sets the attributes in `mask` to their bits in `values` (and the
// colour to `color` when PAINT_COLOR is in the mask). A style is held in a Paint too; its
// position is not used.
struct Paint {
    int position = 0;
    int values = 0;
    int mask = 0;
    int color = PAINT_DEFAULT_COLOR;

    // Applies one run to a style.
    static void merge_into(Paint& style, const Paint& run);
    // Fills the attributes the style leaves open from defaults; the colour value is not copied.
    static void complete(const Paint& defaults, Paint& style);
    // A run that sets only the colour.
    static Paint color_run(int position, int color) {
        Paint run;
        run.position = position;
        run.mask = PAINT_COLOR;
        run.color = color;
        return run;
    }
};

// Runs in non-decreasing position order; runs at one position apply in list order.
typedef std::vector<Paint> PaintList;

// A run as a packed subtitle holds it when its colour fits 16 bits and its bits 8: half the
// room of a Paint.
struct SmallPaint {
    std::int32_t position;
    std::int16_t color;
    std::uint8_t values;
    std::uint8_t mask;

    static bool fits(const Paint& run) {
        return run.color >= INT16_MIN && run.color <= INT16_MAX && run.values >= 0 &&
               run.values <= UINT8_MAX && run.mask >= 0 && run.mask <= UINT8_MAX;
    }
    Paint expand() const { return Paint{position, values, mask, color}; }
};

// A read-only view of runs: of a PaintList, or of the runs a packed subtitle holds (Paints or
// SmallPaints). Elements are given by value. Valid while what it views is unchanged.
class PaintSpan {
public:
    class iterator {
    public:
        typedef std::input_iterator_tag iterator_category;
        typedef Paint value_type;
        typedef std::ptrdiff_t difference_type;
        typedef const Paint* pointer;
        typedef Paint reference;

        iterator(const Paint* runs, const SmallPaint* small, std::size_t i)
            : runs_(runs), small_(small), i_(i) {}
        Paint operator*() const { return small_ ? small_[i_].expand() : runs_[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const iterator& other) const { return i_ == other.i_; }
        bool operator!=(const iterator& other) const { return i_ != other.i_; }

    private:
        // Copies of the view's pointers: an iterator outlives the view it came from.
        const Paint* runs_;
        const SmallPaint* small_;
        std::size_t i_;
    };

    PaintSpan() = default;
    PaintSpan(const Paint* runs, std::size_t count) : runs_(runs), count_(count) {}
    PaintSpan(const SmallPaint* runs, std::size_t count) : small_(runs), count_(count) {}
    // Implicit: a list is viewed wherever runs are only read.
    PaintSpan(const PaintList& runs) : runs_(runs.data()), count_(runs.size()) {}
    PaintSpan(const PaintSpan&) = default;
    // Only named views are assigned, so that writing through an accessor fails to compile.
    PaintSpan& operator=(const PaintSpan&) & = default;

    iterator begin() const { return iterator(runs_, small_, 0); }
    iterator end() const { return iterator(runs_, small_, count_); }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Paint operator[](std::size_t i) const { return small_ ? small_[i].expand() : runs_[i]; }
    Paint front() const { return (*this)[0]; }
    Paint back() const { return (*this)[count_ - 1]; }
    PaintList to_list() const { return PaintList(begin(), end()); }
    // What is viewed: small runs (a packed subtitle's), or else full ones (null when empty).
    const SmallPaint* small_data() const { return small_; }
    const Paint* full_data() const { return runs_; }

private:
    const Paint* runs_ = nullptr;
    const SmallPaint* small_ = nullptr;
    std::size_t count_ = 0;
};

// Adjusts runs for the deletion of `length` bytes at `position`: runs inside collapse to one at
// `position`, runs behind move back. Returns the index of the first run at or after
// `position` (the run count when there is none).
int shift_paints_for_cut(PaintList& runs, int position, int length);
