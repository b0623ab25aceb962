#pragma once
// The local date-and-time record, the session text that names session directories, and the
// per-run error log path. The clock is a seam so tests can fix the time.

#include <string>

struct LocalClockReadingC {
  int year = 1970;
  int month = 1;      // 1 to 12
  int day = 1;        // day of the month
  int dayOfWeek = 4;  // Sunday 0
  int hour = 0;
  int minute = 0;
  int second = 0;
};

using LocalClockFn = LocalClockReadingC (*)();

// Reads the machine's local wall clock.
LocalClockReadingC ReadSystemLocalClock();
// Replaces the clock used by GetLocalDateTime and MakeErrorLogPath; returns the previous one.
LocalClockFn SetLocalClock(LocalClockFn clock);

struct DateTimeC {
  std::string dayName;
  std::string monthName;
  int dayOfMonth = 0;
  int month = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int year = 0;

  std::string ToString() const;
};

void GetLocalDateTime(DateTimeC& dateTime);
std::string GetDayName(unsigned int index);
std::string GetMonthName(unsigned int index);
std::string MakeErrorLogPath();

// Rebuilds the run's error log path from the current clock. The engine builds it once at start;
// tests call this after fixing the clock.
void ResetErrorLogPath();
