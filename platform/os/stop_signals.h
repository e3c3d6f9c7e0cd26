// SIGINT, SIGTERM and SIGHUP caught instead of ending the process, so that a
// program can end at its next safe point with its files in order.
#pragma once

// From now on the three signals are caught and remembered.
void catchStopSignals();

// The first stop signal caught, or 0.
int stopSignal();
