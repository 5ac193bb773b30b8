/*
 * Stretches the time limits of tests by one factor, worked out at the first call and kept for the
 * whole process, and polls conditions against the stretched limit.
 */
#include "support/wait_bound.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <thread>

#include "support/sanitizer_runtime.h"

namespace {

int Scale()
{
    static const int scale = [] {
        const int default_scale = Address_Sanitizer_Running() ? 4 : 2;
        const char* text = std::getenv("OSTREVANE_WAIT_SCALE");
        if (text == nullptr)
            return default_scale;
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // The whole text must be a number in range: "3" counts, while "3x" or "51" leaves the
        // default.
        return end != text && *end == '\0' && value >= 1 && value <= 50 ? static_cast<int>(value) : default_scale;
    }();
    return scale;
}

} // namespace

int Wait_Bound(int ms)
{
    if (ms <= 0)
        return ms;
    // Dividing first avoids overflow: at scale 2, 1500 gives 3000, and anything above 1073741823
    // gives the largest int.
    return ms > std::numeric_limits<int>::max() / Scale() ? std::numeric_limits<int>::max() : ms * Scale();
}

bool Wait_Until(const std::function<bool()>& condition, int timeout_ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Wait_Bound(timeout_ms));
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
