#pragma once
// Taking one item off a list of pointers (or any values) by equality.
#include <algorithm>

// Erases the first element equal to item; false when list does not hold it.
template <typename List, typename T>
bool EraseOne(List& list, const T& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
