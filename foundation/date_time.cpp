/*
 * Turns one reading of the local clock into day and month names, a session text and an error log
 * file name. The clock is a function pointer that starts at the system clock; SetLocalClock swaps
 * it, and GetLocalDateTime and MakeErrorLogPath each take one reading through it.
 */
#include "foundation/date_time.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "foundation/streams.h"

namespace {

LocalClockFn gLocalClock = &ReadSystemLocalClock;

// Indexed by dayOfWeek with Sunday as 0, so the days fill entries 0 to 6.
const char* const kDayNames[8] = {"Sun", "Mon", "Tues", "Wed", "Thus", "Fri", "Sat", "NAD1"};
// Indexed by month 1 to 12; entries 0 and 13 lie outside that range.
const char* const kMonthNames[14] = {"NAM0", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul",  "Aug", "Sep", "Oct", "Nov", "Dec", "NAM1"};

}  // namespace

LocalClockReadingC ReadSystemLocalClock() {
  const boost::posix_time::ptime now = boost::posix_time::microsec_clock::local_time();
  const boost::gregorian::date date = now.date();
  const boost::posix_time::time_duration time = now.time_of_day();
  LocalClockReadingC reading;
  reading.year = date.year();
  reading.month = date.month();
  reading.day = date.day();
  reading.dayOfWeek = date.day_of_week();
  reading.hour = static_cast<int>(time.hours());
  reading.minute = static_cast<int>(time.minutes());
  reading.second = static_cast<int>(time.seconds());
  return reading;
}

LocalClockFn SetLocalClock(LocalClockFn clock) {
  LocalClockFn previous = gLocalClock;
  // A null argument restores the system clock, so gLocalClock is never null when it is called.
  gLocalClock = clock ? clock : &ReadSystemLocalClock;
  return previous;
}

std::string GetDayName(unsigned int index) {
  // An out-of-range index logs an error and returns fallback text instead of reading the table.
  if (index < 8) return kDayNames[index];
  gErrorStream << "ERROR: GetDayName has index over 8" << LineEnd;
  return "NAD";
}

std::string GetMonthName(unsigned int index) {
  if (index < 14) return kMonthNames[index];
  gErrorStream << "ERROR: GetMonthName has index over 13" << LineEnd;
  return "NAM";
}

void GetLocalDateTime(DateTimeC& dateTime) {
  // One reading feeds every field, so the names and the numbers describe the same instant.
  const LocalClockReadingC now = gLocalClock();
  dateTime.dayName = GetDayName(static_cast<unsigned int>(now.dayOfWeek));
  dateTime.monthName = GetMonthName(static_cast<unsigned int>(now.month));
  dateTime.dayOfMonth = now.day;
  dateTime.month = now.month;
  dateTime.hour = now.hour;
  dateTime.minute = now.minute;
  dateTime.second = now.second;
  dateTime.year = now.year;
}

std::string DateTimeC::ToString() const {
  // Numbers carry no zero padding: hour 9, minute 7 and second 3 end the text in __9-7-3.
  return dayName + "_" + monthName + "_" + std::to_string(dayOfMonth) + "_" + std::to_string(year) +
         "__" + std::to_string(hour) + "-" + std::to_string(minute) + "-" + std::to_string(second);
}

std::string MakeErrorLogPath() {
  const LocalClockReadingC now = gLocalClock();
  return "Engine Error Logs/log" + std::to_string(now.month) + "-" + std::to_string(now.day) + "-" +
         std::to_string(now.year) + "___" + std::to_string(now.hour) + "-" +
         std::to_string(now.minute) + "-" + std::to_string(now.second) + ".txt";
}
