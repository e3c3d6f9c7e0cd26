#include "squish_registry.h"

std::vector<SquishBase*>& openSquishBases() {
    // Never destroyed: a handle that outlives the program's statics still closes.
    static auto* bases = new std::vector<SquishBase*>;
    return *bases;
}

int& lockedSquishBases() {
    static int count = 0;
    return count;
}
