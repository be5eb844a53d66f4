// The middle stages of the transformation chain. Each factory gives the chain a fresh stage
// for one run; a stage that this build lacks is null and the chain skips it.
#include "model/sub_morph.h"

std::unique_ptr<SubMorph> make_multi_format() {
    return nullptr;
}

std::unique_ptr<SubMorph> make_candy_format() {
    return nullptr;
}

std::unique_ptr<SubMorph> make_srt_tag_format() {
    return nullptr;
}
