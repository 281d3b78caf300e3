// The strings of a list box or of a combo box's list.
#pragma once

#include "user_service.h"

#include <string>
#include <vector>

namespace win::detail {

struct ListItem {
    std::string text;
    DWORD data { 0 };
    bool selected { false };
};

class ItemList {
public:
    std::vector<ListItem> items;

    int count() const { return static_cast<int>(items.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }

    // Sorted lists keep the order the platform gives (ignoring case); returns the index.
    int add(ListItem item, bool sorted)
    {
        std::size_t at = items.size();
        if (sorted) {
            const auto key = text::to_upper(item.text);
            at = 0;
            while (at < items.size() && text::to_upper(items[at].text) <= key)
                ++at;
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return static_cast<int>(at);
    }

    // -1 appends; past the end fails (-1).
    int insert(int index, ListItem item)
    {
        if (index == -1)
            index = count();
        if (index < 0 || index > count())
            return -1;
        items.insert(items.begin() + index, std::move(item));
        return index;
    }

    // The first item after `start` (from the top for -1), wrapping round,
    // whose text begins with (or, exact, equals) `text`, ignoring case.
    int find(int start, const std::string& text, bool exact) const
    {
        const int n = count();
        if (n == 0)
            return -1;
        if (start < -1 || start >= n)
            start = -1;
        const auto key = text::to_upper(text);
        for (int k = 1; k <= n; ++k) {
            const int i = (start + k) % n;
            const auto candidate = text::to_upper(items[static_cast<std::size_t>(i)].text);
            if (exact ? candidate == key : candidate.compare(0, key.size(), key) == 0)
                return i;
        }
        return -1;
    }
};

} // namespace win::detail
