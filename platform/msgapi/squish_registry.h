// The Squish bases open in this process, found by the identity of their data
// file, and how many of them hold their lock now.
#pragma once

#include <vector>

class SquishBase;

std::vector<SquishBase*>& openSquishBases();
int& lockedSquishBases();
