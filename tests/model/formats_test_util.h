// Small helpers shared by the subtitle-format tests.
#pragma once

#include <string>
#include <vector>

#include "model/sub_list.h"

inline std::vector<std::string> source_texts(const SubList& list) {
    std::vector<std::string> out;
    for (const Subtitle& s : list) out.push_back(s.source_text().str());
    return out;
}

inline std::vector<std::string> display_texts(const SubList& list) {
    std::vector<std::string> out;
    for (const Subtitle& s : list) out.push_back(s.display_text().str());
    return out;
}

inline SubList list_of(const std::vector<std::string>& texts) {
    SubList list;
    for (const std::string& t : texts) {
        Subtitle s;
        s.open().source_text = t;
        list.append(s);
    }
    return list;
}

typedef std::vector<std::string> Texts;
