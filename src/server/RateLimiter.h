// RateLimiter.h — token buckets, one a key (a client's address, a player): each holds up
// to `burst` tokens and gains `perSecond` a second; a request takes one, and without one
// is refused with the seconds until the next (429, Retry-After). The keys kept are
// bounded: past kMaxRateKeys the buckets that have filled up again are forgotten (and,
// in a flood of new keys, every bucket).
//
// Called by the API on each request, with the time from its clock.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace quill::server {

constexpr std::size_t kMaxRateKeys = 100000;

class RateLimiter {
public:
    // perSecond <= 0: no limit.
    RateLimiter(double perSecond, double burst);

    // Takes a token of `key` at `now` (seconds, a steady clock): 0 when there was one,
    // else the whole seconds to wait for one (at least 1).
    int take(const std::string& key, double now);

private:
    struct Bucket {
        double tokens;
        double at;
    };
    double level(const Bucket& b, double now) const;

    double perSecond_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace quill::server
