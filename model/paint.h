// Style runs of a display text.
#pragma once

#include <cstddef>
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

// A read-only view of runs: of a PaintList, or of the runs a packed subtitle holds. Valid while
// what it views is unchanged.
class PaintSpan {
public:
    PaintSpan() = default;
    PaintSpan(const Paint* runs, std::size_t count) : runs_(runs), count_(count) {}
    // Implicit: a list is viewed wherever runs are only read.
    PaintSpan(const PaintList& runs) : runs_(runs.data()), count_(runs.size()) {}
    PaintSpan(const PaintSpan&) = default;
    // Only named views are assigned, so that writing through an accessor fails to compile.
    PaintSpan& operator=(const PaintSpan&) & = default;

    const Paint* begin() const { return runs_; }
    const Paint* end() const { return runs_ + count_; }
    const Paint* data() const { return runs_; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Paint& operator[](std::size_t i) const { return runs_[i]; }
    const Paint& front() const { return runs_[0]; }
    const Paint& back() const { return runs_[count_ - 1]; }
    PaintList to_list() const { return PaintList(begin(), end()); }

private:
    const Paint* runs_ = nullptr;
    std::size_t count_ = 0;
};

// Adjusts runs for the deletion of `length` bytes at `position`: runs inside collapse to one at
// `position`, runs behind move back. Returns the index of the first run at or after
// `position` (the run count when there is none).
int shift_paints_for_cut(PaintList& runs, int position, int length);
