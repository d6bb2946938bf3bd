// RateLimiter.cpp — see RateLimiter.h.
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace quill::server {

// Each key's balance is worked out only when that key asks again, so no timer runs; one mutex
// covers the whole map. A burst below 1 is raised to 1, since a bucket that cannot hold a whole
// token would refuse forever.
RateLimiter::RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(std::max(1.0, burst)) {}

double RateLimiter::level(const Bucket& b, double now) const {
    // A `now` earlier than `b.at` adds nothing.
    return std::min(burst_, b.tokens + std::max(0.0, now - b.at) * perSecond_);
}

int RateLimiter::take(const std::string& key, double now) {
    if (perSecond_ <= 0) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = buckets_.find(key);
    if (found == buckets_.end()) {
        if (buckets_.size() >= kMaxRateKeys) {
            for (auto i = buckets_.begin(); i != buckets_.end();)
                i = level(i->second, now) >= burst_ ? buckets_.erase(i) : std::next(i);
            if (buckets_.size() >= kMaxRateKeys) buckets_.clear();
        }
        found = buckets_.emplace(key, Bucket{burst_, now}).first;
    }
    Bucket& b = found->second;
    b.tokens = level(b, now);
    b.at = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    // With 0.25 tokens at 0.5 a second, 0.75 / 0.5 = 1.5 rounds up to 2.
    return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond_)));
}

}  // namespace quill::server
