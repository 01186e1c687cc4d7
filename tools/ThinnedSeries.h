// A series that keeps at most a given number of items of a long run, evenly
// spread: every stride-th item offered is kept, and when the list is full
// every second item goes and the stride doubles.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
class ThinnedSeries {
public:
    explicit ThinnedSeries(size_t max) : max_(max < 2 ? 2 : max) {}

    // true when the item was kept.
    bool Offer(const T &item) {
        const size_t index = offered_++;
        if (index % stride_ != 0) return false;
        if (items_.size() >= max_) {
            size_t n = 0;
            for (size_t i = 0; i < items_.size(); i += 2) items_[n++] = items_[i];
            items_.resize(n);
            stride_ *= 2;
            if (index % stride_ != 0) return false;
        }
        items_.push_back(item);
        return true;
    }
    const std::vector<T> &Items() const { return items_; }

private:
    size_t max_;
    size_t offered_ = 0, stride_ = 1;
    std::vector<T> items_;
};
