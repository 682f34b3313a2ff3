#pragma once
// The bytes a program holds in allocations now, and the most it held at once since the last
// ResetPeakMemory: for the fuzz targets' memory invariants and the benchmarks' memory figures.
// A program that links CountedMemory.cpp has every allocation counted.

long long HeldMemoryBytes();
long long PeakMemoryBytes();
void ResetPeakMemory();
