// Small helpers shared by the subtitle-format tests.
#pragma once

#include <string>
#include <vector>

#include "model/sub_list.h"

// Collects each subtitle's source text in list order, so a whole list can be checked against one
// Texts vector; an empty list gives an empty vector.
inline std::vector<std::string> source_texts(const SubList& list) {
    std::vector<std::string> out;
    for (const Subtitle& s : list) out.push_back(s.source_text().str());
    return out;
}

// Same walk as source_texts, reading display_text instead.
inline std::vector<std::string> display_texts(const SubList& list) {
    std::vector<std::string> out;
    for (const Subtitle& s : list) out.push_back(s.display_text().str());
    return out;
}

// Builds a list where only the source text of each subtitle is set, through open(); display text,
// flags and times keep the Subtitle defaults.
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

// A list as text, every field of every subtitle, for comparing whole lists.
inline std::string describe_list(const SubList& list) {
    // The list flags come first, then one bracketed line per subtitle with its paints in stored
    // order, so two equal strings mean the lists match field by field.
    std::string out = "flags " + std::to_string(list.flags) + "\n";
    for (const Subtitle& s : list) {
        out += "[" + s.source_text().str() + "|" + s.display_text().str() + "|" +
               std::to_string(s.flags) + " " + std::to_string(s.start) + " " +
               std::to_string(s.duration);
        for (const Paint& p : s.paints()) {
            out += " " + std::to_string(p.position) + ":" + std::to_string(p.values) + "/" +
                   std::to_string(p.mask) + "/" + std::to_string(p.color);
        }
        out += "]\n";
    }
    return out;
}
