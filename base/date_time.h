#pragma once
// A calendar date and a time of day, in whatever zone the producer says: the one form in which
// the system clock, ZIP entry times, the manifest's creation time, backup folder names and the
// window's times are handed around.

struct TDateTime {
  int Year = 1970;
  int Month = 1;
  int Day = 1;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};
