// The batch bound of the test program tulmex_faults.
#include "batch_bounds.h"

#include <cstdlib>

std::size_t batchMessages() {
    // Worked out once on the first call; later changes to the environment are ignored.
    static const std::size_t bound = [] {
        const char* text = std::getenv("TULM_BATCH_MESSAGES");
        if (!text) return BATCH_MESSAGES;
        char* end = nullptr;
        unsigned long value = std::strtoul(text, &end, 10);
        // Empty text, trailing characters, 0 or values above BATCH_MESSAGES fall back to it: "12"
        // gives 12, "12x" gives 256.
        return *text != '\0' && *end == '\0' && value >= 1 && value <= BATCH_MESSAGES ? static_cast<std::size_t>(value)
                                                                                      : BATCH_MESSAGES;
    }();
    return bound;
}
