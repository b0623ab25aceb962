#pragma once
// Comparators for the C library's sort functions (qsort, qsort_r), ascending, answering -1, 0
// or 1.

// Elements are unsigned indices into an array of 12-byte records (three floats) given as the
// context; ordered by each record's first float. For qsort_r.
int CompareIndicesByFirstFloat(const void* a, const void* b, void* records);

// Records ordered by the unsigned 16-bit key at byte offset 4, 2 or 0.
int CompareByKeyAtByte4(const void* a, const void* b);
int CompareByKeyAtByte2(const void* a, const void* b);
int CompareByKeyAtByte0(const void* a, const void* b);
