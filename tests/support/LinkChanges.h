// LinkChanges.h — every text one character away from a link: each character replaced
// by each other character a link may hold (the format's version too), for the tests
// that hold a link's decoder to one text per thing it names.
#pragma once

#include <string>
#include <string_view>

namespace quill::testsupport {

// Calls `each` with every one-character change of `link`.
template <typename Each>
void forEachOneCharacterChange(const std::string& link, Each each) {
    constexpr std::string_view kLinkCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (std::size_t i = 0; i < link.size(); ++i)
        for (const char c : kLinkCharacters) {
            if (c == link[i]) continue;
            std::string changed = link;
            changed[i] = c;
            each(changed);
        }
}

}  // namespace quill::testsupport
